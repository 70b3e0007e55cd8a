#include "database/SampleTable.h"

#include "common/CommonFunctions.h"
#include "common/ValueSets.h"
#include "database/BoundStatements.h"
#include "database/ResultColumns.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <functional>
#include <limits>

namespace {
// The 26 columns of a full row, in the order readRow takes them.
const QString kColumns = QStringLiteral(
    "Id, SampleNo, PatientNo, Name, Gender, BirthDay, Age, AgeType, PatientType, Department, BedNo, Ward, "
    "Clinician, DrawTime, DeliveryTime, ReportTime, OperateTime, Operator, Checker, Mode, BloodPattern, RefGroup, "
    "Comment, State, Match, ClinicalDiagnosis");

struct WhereClause
{
    QString text; // empty, or " WHERE ..."
    QVariantList values;
};

// The state filters that have a partial index. SQLite uses such an index only
// when the query spells its condition as the index does, so these two are
// written out as fixed text; every other mask is bound.
QString indexedStateTerm(int stateClear)
{
    if (stateClear == SAMPLE_STATE_AUDITED)
        return QStringLiteral("(State & 1) = 0");
    if (stateClear == SAMPLE_STATE_PRINTED)
        return QStringLiteral("(State & 2) = 0");
    return QString();
}

// The stored bounds of the condition's time range. Rows without a time (or
// with one stored as a negative number) are in no range: the bounds are kept
// within [0, NO_TIME - 1].
void timeBounds(const SampleCondition &condition, qint64 &from, qint64 &to)
{
    const qint64 lowest = 0;
    const qint64 highest = static_cast<qint64>(SampleTable::NO_TIME) - 1;
    from = condition.OperateFrom.isValid() ? std::max(condition.OperateFrom.toSecsSinceEpoch(), lowest) : lowest;
    to = condition.OperateTo.isValid() ? std::min(condition.OperateTo.toSecsSinceEpoch(), highest) : highest;
}

bool hasTimeRange(const SampleCondition &condition)
{
    return condition.OperateFrom.isValid() || condition.OperateTo.isValid();
}

// A condition that selects by its time range alone, as a search by days does.
bool isTimeRangeOnly(const SampleCondition &condition)
{
    SampleCondition rest = condition;
    rest.OperateFrom = QDateTime();
    rest.OperateTo = QDateTime();
    return hasTimeRange(condition) && rest.isEmpty();
}

// Only fixed fragments go into the text; every value of the condition is
// bound. extra, when not empty, is one more term with its values. With
// timeByIdOrder the time terms are written so that SQLite cannot take the
// OperateTime index for them ("+OperateTime"): it then walks the Id order
// and tests each row's time, instead of sorting every row of the range.
WhereClause whereClause(const SampleCondition &condition, const QString &extra = QString(),
    const QVariantList &extraValues = {}, bool timeByIdOrder = false)
{
    WhereClause where;
    if (condition.NoRows) {
        where.text = QStringLiteral(" WHERE 0");
        return where;
    }
    QStringList parts;
    if (hasTimeRange(condition)) {
        // The guard against rows without a time is folded into the two bound
        // values, so that SQLite reads only the range of the OperateTime index.
        qint64 from = 0;
        qint64 to = 0;
        timeBounds(condition, from, to);
        const QString column = timeByIdOrder ? QStringLiteral("+OperateTime") : QStringLiteral("OperateTime");
        parts << column + QStringLiteral(" >= ?") << column + QStringLiteral(" <= ?");
        where.values << from << to;
    }
    if (condition.StateClear != 0) {
        const QString indexed = indexedStateTerm(condition.StateClear);
        if (!indexed.isEmpty()) {
            parts << indexed;
        } else {
            parts << QStringLiteral("(State & ?) = 0");
            where.values << condition.StateClear;
        }
    }
    if (condition.Match != -1) {
        parts << QStringLiteral("Match = ?");
        where.values << condition.Match;
    }
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("SampleNo = ?"), condition.SampleNo},
        {QStringLiteral("PatientNo = ?"), condition.PatientNo},
        {QStringLiteral("Name = ?"), condition.Name},
        {QStringLiteral("BedNo = ?"), condition.BedNo},
    };
    for (const auto &text : texts) {
        if (text.second.isEmpty())
            continue;
        parts << text.first;
        where.values << text.second;
    }
    if (!extra.isEmpty()) {
        parts << extra;
        where.values << extraValues;
    }
    if (!parts.isEmpty())
        where.text = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return where;
}

// A NULL text column reads as an empty text.
QString textValue(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("") : value.toString();
}

QVariant storedDay(const QDate &date)
{
    return date.isValid() ? daysSince1900(date) : -1;
}

QDate dayFromStored(const QVariant &value)
{
    if (value.isNull() || value.toInt() == -1)
        return QDate();
    return dateFromDays1900(value.toInt());
}

QDateTime timeFromStored(const QVariant &value)
{
    return value.isNull() ? QDateTime() : SampleTable::fromStoredTime(value.toLongLong());
}

QVariant storedTime(const QDateTime &time)
{
    return static_cast<qint64>(SampleTable::toStoredTime(time));
}

// Sets every field from a full row, Id and State included (which the
// assignment of SampleInfo would keep).
void readRow(const QSqlQuery &query, SampleInfo &info)
{
    const SampleInfo defaults;
    info.Id = columnInt(query.value(0), defaults.Id);
    info.SampleNo = textValue(query.value(1));
    info.PatientNo = textValue(query.value(2));
    info.Name = textValue(query.value(3));
    info.Gender = textValue(query.value(4));
    info.BirthDay = dayFromStored(query.value(5));
    info.Age = columnInt(query.value(6), defaults.Age);
    info.AgeType = columnInt(query.value(7), defaults.AgeType);
    info.PatientType = textValue(query.value(8));
    info.Department = textValue(query.value(9));
    info.BedNo = textValue(query.value(10));
    info.Ward = textValue(query.value(11));
    info.Clinician = textValue(query.value(12));
    info.DrawTime = timeFromStored(query.value(13));
    info.DeliveryTime = timeFromStored(query.value(14));
    info.ReportTime = timeFromStored(query.value(15));
    info.OperateTime = timeFromStored(query.value(16));
    info.Operator = textValue(query.value(17));
    info.Checker = textValue(query.value(18));
    info.Mode = columnInt(query.value(19), defaults.Mode);
    info.BloodPattern = columnInt(query.value(20), defaults.BloodPattern);
    info.RefGroup = columnInt(query.value(21), defaults.RefGroup);
    info.Comment = textValue(query.value(22));
    info.State = columnInt(query.value(23), defaults.State);
    info.Match = columnInt(query.value(24), defaults.Match);
    info.ClinicalDiagnosis = textValue(query.value(25));
}

// The columns that insert and update both write, in the order of the
// statements: SampleNo to Comment, then ClinicalDiagnosis.
QVariantList patientColumnValues(const SampleInfo &info)
{
    return {info.SampleNo, info.PatientNo, info.Name, info.Gender, storedDay(info.BirthDay), info.Age, info.AgeType,
        info.PatientType, info.Department, info.BedNo, info.Ward, info.Clinician, storedTime(info.DrawTime),
        storedTime(info.DeliveryTime), storedTime(info.ReportTime), storedTime(info.OperateTime), info.Operator,
        info.Checker, info.Mode, info.BloodPattern, info.RefGroup, info.Comment, info.ClinicalDiagnosis};
}

const char *const kPatientPlaceholders[]
    = {":sampleNo", ":patientNo", ":name", ":gender", ":birthDay", ":age", ":ageType", ":patientType", ":department",
        ":bedNo", ":ward", ":clinician", ":drawTime", ":deliveryTime", ":reportTime", ":operateTime", ":operator",
        ":checker", ":mode", ":bloodPattern", ":refGroup", ":comment", ":clinicalDiagnosis"};

void bindPatientColumns(QSqlQuery &query, const SampleInfo &info)
{
    const QVariantList values = patientColumnValues(info);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(QLatin1String(kPatientPlaceholders[i]), values.at(i));
}
} // namespace

SampleTable::SampleTable(QSqlDatabase db) : DbTable(db) { }

quint32 SampleTable::toStoredTime(const QDateTime &time)
{
    if (!time.isValid())
        return NO_TIME;
    const qint64 seconds = time.toSecsSinceEpoch();
    if (seconds < 0 || seconds >= static_cast<qint64>(NO_TIME))
        return NO_TIME;
    return static_cast<quint32>(seconds);
}

QDateTime SampleTable::fromStoredTime(qint64 stored)
{
    const auto low = static_cast<quint32>(stored);
    if (low == NO_TIME)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(low, Qt::LocalTime);
}

bool SampleTable::dayWindow(const QDateTime &time, quint32 &from, quint32 &to)
{
    if (!time.isValid() || toStoredTime(time) == NO_TIME)
        return false;
    SampleCondition day;
    day.setDayRange(time.date(), time.date());
    from = toStoredTime(day.OperateFrom);
    to = toStoredTime(day.OperateTo);
    return from != NO_TIME && to != NO_TIME;
}

bool SampleDayWindows::window(const QDateTime &time, quint32 &from, quint32 &to)
{
    if (!time.isValid())
        return false;
    // Every time of a day whose bounds both have a stored form has one too,
    // and a day with a bound out of range has no window: the answer is the
    // day's, whichever of its times asked first.
    auto day = m_days.constFind(time.date());
    if (day == m_days.constEnd()) {
        Day bounds;
        bounds.known = SampleTable::dayWindow(time, bounds.from, bounds.to);
        day = m_days.insert(time.date(), bounds);
    }
    from = day->from;
    to = day->to;
    return day->known;
}

bool SampleTable::insert(SampleInfo &info)
{
    // Kept for the life of this object: the intake inserts whole batches.
    static const QString statement = QStringLiteral(
        "insert into E_Sample (SampleNo, PatientNo, Name, Gender, BirthDay, Age, AgeType, PatientType, "
        "Department, BedNo, Ward, Clinician, DrawTime, DeliveryTime, ReportTime, OperateTime, Operator, Checker, "
        "Mode, BloodPattern, RefGroup, Comment, State, Match, ClinicalDiagnosis) values (:sampleNo, :patientNo, "
        ":name, :gender, :birthDay, :age, :ageType, :patientType, :department, :bedNo, :ward, :clinician, "
        ":drawTime, :deliveryTime, :reportTime, :operateTime, :operator, :checker, :mode, :bloodPattern, "
        ":refGroup, :comment, :state, :match, :clinicalDiagnosis)");
    // In the placeholders' order: State and Match come before the diagnosis.
    QVariantList values = patientColumnValues(info);
    values.insert(values.size() - 1, info.State);
    values.insert(values.size() - 1, info.Match);
    qint64 id = -1;
    if (!insertBound(statement, values, id))
        return false;
    info.Id = static_cast<int>(id);
    return true;
}

bool SampleTable::update(const SampleInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral(
            "update E_Sample set SampleNo = :sampleNo, PatientNo = :patientNo, Name = :name, Gender = :gender, "
            "BirthDay = :birthDay, Age = :age, AgeType = :ageType, PatientType = :patientType, "
            "Department = :department, BedNo = :bedNo, Ward = :ward, Clinician = :clinician, "
            "DrawTime = :drawTime, DeliveryTime = :deliveryTime, ReportTime = :reportTime, "
            "OperateTime = :operateTime, Operator = :operator, Checker = :checker, Mode = :mode, "
            "BloodPattern = :bloodPattern, RefGroup = :refGroup, Comment = :comment, "
            "ClinicalDiagnosis = :clinicalDiagnosis where Id = :id")))
        return false;
    bindPatientColumns(query, info);
    query.bindValue(QStringLiteral(":id"), info.Id);
    return query.exec();
}

bool SampleTable::deleteById(int id)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("delete from E_Sample where Id = ?"), {id});
}

bool SampleTable::deleteWhere(const SampleCondition &condition)
{
    const WhereClause where = whereClause(condition);
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("delete from E_Sample") + where.text, where.values);
}

bool SampleTable::setChecker(int id, const QString &checker)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("update E_Sample set Checker = ? where Id = ?"), {checker, id});
}

bool SampleTable::setCheckerWhere(const QString &checker, const SampleCondition &condition)
{
    const WhereClause where = whereClause(condition);
    QSqlQuery query(m_db);
    return execBound(
        query, QStringLiteral("update E_Sample set Checker = ?") + where.text, QVariantList {checker} + where.values);
}

bool SampleTable::setReportTime(int id, quint32 seconds)
{
    QSqlQuery query(m_db);
    return execBound(
        query, QStringLiteral("update E_Sample set ReportTime = ? where Id = ?"), {static_cast<qint64>(seconds), id});
}

bool SampleTable::setReportTimeWhere(quint32 seconds, const SampleCondition &condition)
{
    const WhereClause where = whereClause(condition);
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("update E_Sample set ReportTime = ?") + where.text,
        QVariantList {static_cast<qint64>(seconds)} + where.values);
}

namespace {
QString stateChange(int mode)
{
    return mode == 1 ? QStringLiteral("update E_Sample set State = State | ?")
                     : QStringLiteral("update E_Sample set State = State & ?");
}
} // namespace

bool SampleTable::setState(int id, int mask, int mode)
{
    QSqlQuery query(m_db);
    return execBound(query, stateChange(mode) + QStringLiteral(" where Id = ?"), {mask, id});
}

bool SampleTable::setStateWhere(int mask, int mode, const SampleCondition &condition)
{
    const WhereClause where = whereClause(condition);
    QSqlQuery query(m_db);
    return execBound(query, stateChange(mode) + where.text, QVariantList {mask} + where.values);
}

bool SampleTable::setMatch(int id, int match)
{
    QSqlQuery *query = preparedQuery(QStringLiteral("update E_Sample set Match = ? where Id = ?"));
    if (!query)
        return false;
    query->addBindValue(match);
    query->addBindValue(id);
    return query->exec();
}

bool SampleTable::findMatched(const QString &sampleNo, quint32 from, quint32 to, int &id, int &state)
{
    QSqlQuery *query = preparedQuery(QStringLiteral(
        "select Id, State from E_Sample where SampleNo = ? and OperateTime >= ? and OperateTime <= ? and Match = 1"));
    if (!query)
        return false;
    query->addBindValue(sampleNo);
    query->addBindValue(static_cast<qint64>(from));
    query->addBindValue(static_cast<qint64>(to));
    if (!query->exec())
        return false;
    if (query->next()) {
        id = query->value(0).toInt();
        state = query->value(1).toInt();
    }
    // The statement is kept for the next call; a finished one holds no lock.
    query->finish();
    return true;
}

bool SampleTable::restoreMatch(const QString &sampleNo, quint32 from, quint32 to, int &id)
{
    // The match itself comes first when there still is one.
    QSqlQuery query(m_db);
    if (!execBound(query,
            QStringLiteral("select Id, Match from E_Sample where SampleNo = ? and OperateTime >= ? and "
                           "OperateTime <= ? order by Match = 1 desc, (State & 1) desc, OperateTime desc, "
                           "Id desc limit 1"),
            {sampleNo, static_cast<qint64>(from), static_cast<qint64>(to)}))
        return false;
    if (!query.next() || query.value(1).toInt() == 1)
        return true;
    const int chosen = query.value(0).toInt();
    query.finish();
    if (!setMatch(chosen, 1))
        return false;
    id = chosen;
    return true;
}

bool SampleTable::selectMatchedWhere(const SampleCondition &condition, QList<SampleInfo> &rows)
{
    const WhereClause where = whereClause(condition, QStringLiteral("Match = ?"), {1});
    QSqlQuery query(m_db);
    if (!execBound(query, QStringLiteral("select SampleNo, OperateTime from E_Sample") + where.text, where.values))
        return false;
    QList<SampleInfo> found;
    while (query.next()) {
        SampleInfo info;
        info.SampleNo = textValue(query.value(0));
        info.OperateTime = timeFromStored(query.value(1));
        info.Match = 1;
        found << info;
    }
    rows << found;
    return true;
}

bool SampleTable::selectLatestBySampleNo(const QString &sampleNo, SampleInfo &info)
{
    // A row without an OperateTime holds the all-ones value, which would
    // otherwise sort as the newest.
    QSqlQuery query(m_db);
    if (!execBound(query,
            QStringLiteral("select ") + kColumns
                + QStringLiteral(" from E_Sample where SampleNo = ? order by (OperateTime & %1) = %1, "
                                 "OperateTime desc, Id desc limit 1")
                      .arg(NO_TIME),
            {sampleNo}))
        return false;
    if (query.next())
        readRow(query, info);
    return true;
}

bool SampleTable::countWhere(const SampleCondition &condition, int &count)
{
    ListExtent extent;
    if (!measureWhere(condition, extent))
        return false;
    count = extent.total;
    return true;
}

namespace {
const QString kBlockTable = QStringLiteral("E_SampleBlock");
const QString kBlockTriggers[] = {QStringLiteral("E_SampleBlock_Insert"), QStringLiteral("E_SampleBlock_Delete"),
    QStringLiteral("E_SampleBlock_Move")};
// The number of every row of E_Sample, from its Id blocks.
const QString kBlockRowsSum = QStringLiteral("select coalesce(sum(Rows), 0) from E_SampleBlock");

// The one number a statement selects.
bool selectNumber(QSqlQuery &query, const QString &statement, const QVariantList &values, qint64 &number)
{
    if (!execBound(query, statement, values) || !query.next())
        return false;
    number = query.value(0).toLongLong();
    query.finish();
    return true;
}
} // namespace

const QStringList &SampleTable::idBlockSchema()
{
    static const QStringList statements = [] {
        QStringList all;
        for (const QString &trigger : kBlockTriggers)
            all << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger);
        const QString block = QStringLiteral("%1.Id >> %2");
        const QString addOne = QStringLiteral("INSERT INTO E_SampleBlock (Block, Rows) VALUES (%1, 1) "
                                              "ON CONFLICT (Block) DO UPDATE SET Rows = Rows + 1;")
                                   .arg(block.arg(QStringLiteral("new")).arg(ID_BLOCK_SHIFT));
        const QString takeOne = QStringLiteral("UPDATE E_SampleBlock SET Rows = Rows - 1 WHERE Block = %1;")
                                    .arg(block.arg(QStringLiteral("old")).arg(ID_BLOCK_SHIFT));
        // Rows carries no constraint: one that could fail would make every
        // insert into E_Sample keep a statement journal, which costs several
        // times the insert itself.
        all << QStringLiteral("DROP TABLE IF EXISTS E_SampleBlock")
            << QStringLiteral("CREATE TABLE E_SampleBlock (Block INTEGER PRIMARY KEY, Rows INTEGER)")
            << QStringLiteral("INSERT INTO E_SampleBlock (Block, Rows) SELECT Id >> %1, count(*) FROM E_Sample "
                              "GROUP BY Id >> %1")
                   .arg(ID_BLOCK_SHIFT)
            << QStringLiteral("CREATE TRIGGER E_SampleBlock_Insert AFTER INSERT ON E_Sample BEGIN %1 END").arg(addOne)
            << QStringLiteral("CREATE TRIGGER E_SampleBlock_Delete AFTER DELETE ON E_Sample BEGIN %1 END").arg(takeOne)
            << QStringLiteral("CREATE TRIGGER E_SampleBlock_Move AFTER UPDATE OF Id ON E_Sample BEGIN %1 %2 END")
                   .arg(takeOne, addOne);
        return all;
    }();
    return statements;
}

bool SampleTable::hasIdBlocks()
{
    QSqlQuery query(m_db);
    qint64 found = 0;
    return selectNumber(query,
               QStringLiteral("select count(*) from sqlite_master where (type = 'table' and name = ?) or "
                              "(type = 'trigger' and tbl_name = 'E_Sample' and name in (?, ?, ?))"),
               {kBlockTable, kBlockTriggers[0], kBlockTriggers[1], kBlockTriggers[2]}, found)
        && found == 4;
}

bool SampleTable::measureWhere(const SampleCondition &condition, ListExtent &extent)
{
    ListExtent measured;
    QSqlQuery query(m_db);
    qint64 number = 0;
    // The rows of the condition, counted themselves.
    const auto countRows = [&](qint64 &rows) {
        const WhereClause where = whereClause(condition);
        return selectNumber(query, QStringLiteral("select count(*) from E_Sample") + where.text, where.values, rows);
    };
    if (condition.isEmpty() && hasIdBlocks()) {
        measured.idBlocks = true;
        if (!selectNumber(query, kBlockRowsSum, {}, number))
            return false;
        measured.total = static_cast<int>(number);
        extent = measured;
        return true;
    }
    if (isTimeRangeOnly(condition)) {
        // A narrow range is counted and sorted through the OperateTime
        // index. A wide one is counted from the rows outside it, which the
        // index also finds, and its pages are read along the Id order.
        qint64 from = 0;
        qint64 to = 0;
        timeBounds(condition, from, to);
        if (!selectNumber(query,
                QStringLiteral("select count(*) from (select 1 from E_Sample where OperateTime >= ? and "
                               "OperateTime <= ? limit ?)"),
                {from, to, WIDE_RANGE_ROWS + 1}, number))
            return false;
        measured.total = static_cast<int>(number);
        if (measured.total <= WIDE_RANGE_ROWS) {
            extent = measured;
            return true;
        }
        qint64 newer = 0;
        qint64 older = 0;
        qint64 all = 0;
        qint64 noTime = 0;
        if (!selectNumber(query, QStringLiteral("select count(*) from E_Sample where OperateTime > ?"), {to}, newer)
            || !selectNumber(
                query, QStringLiteral("select count(*) from E_Sample where OperateTime < ?"), {from}, older))
            return false;
        measured.newer = static_cast<int>(newer);
        measured.older = static_cast<int>(older);
        // Every row is newer, older, in the range or without a time. The
        // count of every row comes from the Id blocks; without them (or should
        // they disagree) the range's rows are counted themselves.
        bool counted = hasIdBlocks() && selectNumber(query, kBlockRowsSum, {}, all)
            && selectNumber(
                query, QStringLiteral("select count(*) from E_Sample where OperateTime is null"), {}, noTime)
            && all - newer - older - noTime > WIDE_RANGE_ROWS;
        if (counted) {
            measured.total = static_cast<int>(all - newer - older - noTime);
            // A range that leaves no row out selects every row.
            measured.idBlocks = measured.total == all;
        } else {
            if (!countRows(all))
                return false;
            measured.total = static_cast<int>(all);
        }
        // Along the Id order a page costs the rows passed on the way to it;
        // through the index every page costs a sort of the whole range.
        measured.byIdOrder = std::min(newer, older) <= qint64(ID_ORDER_RATIO) * measured.total;
        extent = measured;
        return true;
    }
    if (!countRows(number))
        return false;
    measured.total = static_cast<int>(number);
    extent = measured;
    return true;
}

bool SampleTable::maxId(int &id)
{
    QSqlQuery query(m_db);
    qint64 greatest = 0;
    if (!selectNumber(query, QStringLiteral("select coalesce(max(Id), 0) from E_Sample"), {}, greatest))
        return false;
    id = static_cast<int>(greatest);
    return true;
}

bool SampleTable::selectIdsWhere(const SampleCondition &condition, QList<int> &ids)
{
    const WhereClause where = whereClause(condition);
    QSqlQuery query(m_db);
    if (!execBound(query, QStringLiteral("select Id from E_Sample") + where.text, where.values))
        return false;
    QList<int> found;
    while (query.next())
        found << query.value(0).toInt();
    ids << found;
    return true;
}

namespace {
// Appends the rows in the statement's order, or in the reverse one.
bool selectRows(QSqlQuery &query, const QString &statement, const QVariantList &values, QList<SampleInfo> &rows,
    bool reversed = false)
{
    if (!execBound(query, statement, values))
        return false;
    QList<SampleInfo> found;
    while (query.next()) {
        SampleInfo info;
        readRow(query, info);
        found.append(info);
    }
    if (reversed)
        std::reverse(found.begin(), found.end());
    rows << found;
    return true;
}
} // namespace

bool SampleTable::selectById(int id, QList<SampleInfo> &rows)
{
    QSqlQuery query(m_db);
    return selectRows(
        query, QStringLiteral("select ") + kColumns + QStringLiteral(" from E_Sample where Id = ?"), {id}, rows);
}

bool SampleTable::selectWhere(const SampleCondition &condition, QList<SampleInfo> &rows)
{
    const WhereClause where = whereClause(condition);
    QSqlQuery query(m_db);
    return selectRows(query,
        QStringLiteral("select ") + kColumns + QStringLiteral(" from E_Sample") + where.text
            + QStringLiteral(" order by Id desc"),
        where.values, rows);
}

bool SampleTable::selectPageWhere(const SampleCondition &condition, QList<SampleInfo> &rows, int offset, int count)
{
    const WhereClause where = whereClause(condition);
    QSqlQuery query(m_db);
    return selectRows(query,
        QStringLiteral("select ") + kColumns + QStringLiteral(" from E_Sample") + where.text
            + QStringLiteral(" order by Id desc limit ? offset ?"),
        where.values + QVariantList {count, offset}, rows);
}

bool SampleTable::selectWhereIds(const SampleCondition &condition, const QList<int> &ids, QList<SampleInfo> &rows)
{
    // A statement takes a few hundred Ids, well within SQLite's limit of
    // bound values; the parts run from the greatest Ids down, so the rows
    // come newest first overall. (SampleInfo records are not sorted: their
    // assignment keeps Id and State.)
    constexpr int kIdsAStatement = 500;
    QList<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    QList<SampleInfo> found;
    for (int first = 0; first < sorted.size(); first += kIdsAStatement) {
        const QList<int> part = sorted.mid(first, kIdsAStatement);
        QStringList marks;
        QVariantList idValues;
        for (int id : part) {
            marks << QStringLiteral("?");
            idValues << id;
        }
        const WhereClause where = whereClause(
            condition, QStringLiteral("Id in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), idValues);
        QSqlQuery query(m_db);
        if (!selectRows(query,
                QStringLiteral("select ") + kColumns + QStringLiteral(" from E_Sample") + where.text
                    + QStringLiteral(" order by Id desc"),
                where.values, found))
            return false;
    }
    rows << found;
    return true;
}

bool SampleTable::selectPageNextTo(const SampleCondition &condition, const ListExtent &extent, QList<SampleInfo> &rows,
    IdSide side, int id, int skip, int count)
{
    const bool below = side == IdSide::Below;
    const WhereClause where
        = whereClause(condition, below ? QStringLiteral("Id < ?") : QStringLiteral("Id > ?"), {id}, extent.byIdOrder);
    QSqlQuery query(m_db);
    return selectRows(query,
        QStringLiteral("select ") + kColumns + QStringLiteral(" from E_Sample") + where.text
            + (below ? QStringLiteral(" order by Id desc limit ? offset ?")
                     : QStringLiteral(" order by Id asc limit ? offset ?")),
        where.values + QVariantList {count, skip}, rows, !below);
}

bool SampleTable::idBlockPosition(int position, bool newest, qint64 &bound, int &skip)
{
    // The blocks are few (one per 1024 Ids): they are summed here until the
    // one that holds the row at the position.
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(newest ? QStringLiteral("select Block, Rows from E_SampleBlock where Rows > 0 order by Block desc")
                           : QStringLiteral("select Block, Rows from E_SampleBlock where Rows > 0 order by Block asc")))
        return false;
    qint64 before = 0;
    while (query.next()) {
        const qint64 block = query.value(0).toLongLong();
        const qint64 blockRows = query.value(1).toLongLong();
        if (before + blockRows > position) {
            bound = newest ? (block + 1) << ID_BLOCK_SHIFT : block << ID_BLOCK_SHIFT;
            skip = static_cast<int>(position - before);
            return true;
        }
        before += blockRows;
    }
    // Past the last row: a bound beyond every Id.
    bound = newest ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    skip = 0;
    return !query.lastError().isValid();
}

bool SampleTable::selectPageAt(
    const SampleCondition &condition, const ListExtent &extent, QList<SampleInfo> &rows, int offset, int count)
{
    if (offset < 0 || count <= 0)
        return selectPageWhere(condition, rows, offset, count);
    if (offset >= extent.total)
        return true;
    // The page is reached from the end of the list that passes fewer rows on
    // the way: the newest end walks the rows before the page, the oldest end
    // those after it (and, along the Id order, the rows outside the range).
    const int end = std::min(offset + count, extent.total);
    const qint64 fromNewest = offset + (extent.byIdOrder ? qint64(extent.newer) : 0);
    const qint64 fromOldest = (extent.total - end) + (extent.byIdOrder ? qint64(extent.older) : 0);
    const bool newest = fromNewest <= fromOldest;
    const int position = newest ? offset : extent.total - end;
    const int wanted = newest ? count : end - offset;

    const QString order = newest ? QStringLiteral(" order by Id desc limit ? offset ?")
                                 : QStringLiteral(" order by Id asc limit ? offset ?");
    QSqlQuery query(m_db);
    if (extent.idBlocks) {
        // Every row: the Id blocks tell where the page starts, so that only
        // the rest of one block is walked.
        qint64 bound = 0;
        int skip = 0;
        if (!idBlockPosition(position, newest, bound, skip))
            return false;
        return selectRows(query,
            QStringLiteral("select ") + kColumns + QStringLiteral(" from E_Sample where Id ")
                + (newest ? QStringLiteral("< ?") : QStringLiteral(">= ?")) + order,
            {bound, wanted, skip}, rows, !newest);
    }
    const WhereClause where = whereClause(condition, QString(), {}, extent.byIdOrder);
    return selectRows(query,
        QStringLiteral("select ") + kColumns + QStringLiteral(" from E_Sample") + where.text + order,
        where.values + QVariantList {wanted, position}, rows, !newest);
}
