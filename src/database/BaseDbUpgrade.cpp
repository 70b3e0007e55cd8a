#include "database/BaseDbUpgrade.h"

#include "common/ParaIndex.h"
#include "common/ProgramDir.h"
#include "database/SampleTable.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace {
// One column the older layout lacks and the statement that adds it.
struct AddedColumn
{
    QString table;
    QString column;
    QString statement;
};

void addColumns(QVector<AddedColumn> &out, const QString &table, const QStringList &columns, const QString &form)
{
    for (const QString &column : columns)
        out.append({table, column, form.arg(table, column)});
}

// The columns in the order they are added: table by table, and within a
// table in the order the newer program appended them.
const QVector<AddedColumn> &addedColumns()
{
    static const QVector<AddedColumn> columns = [] {
        const QString real = QStringLiteral("ALTER TABLE %1 ADD COLUMN '%2' real DEFAULT -1;");
        const QString text = QStringLiteral("ALTER TABLE %1 ADD COLUMN '%2' TEXT ;");
        const QString baseType = QStringLiteral("ALTER TABLE %1 ADD COLUMN '%2' INTEGER DEFAULT 0;");
        const QString deviceType = QStringLiteral("ALTER TABLE %1 ADD COLUMN '%2' INTEGER DEFAULT 3;");
        const QStringList counts = {"Mon", "Eos", "Bas", "Monper", "Eosper", "Basper"};
        const QStringList percents = {"Monper", "Eosper", "Basper"};
        const QStringList qcValues = {"Monper", "Eosper", "Basper", "Mon", "Eos", "Bas"};
        const QStringList pictures = {"DiffChartPix", "BasoChartPix", "DiffDataFileName"};

        QVector<AddedColumn> all;
        addColumns(all, "E_SampleResult", counts, real);
        addColumns(all, "E_SampleResult", pictures, text);
        addColumns(all, "E_SampleResult", {"BaseType"}, baseType);
        addColumns(all, "E_SampleResult", {"DeviceType"}, deviceType);
        addColumns(all, "E_SampleEdit", counts, real);

        addColumns(all, "E_Sample", {"Ward"}, QStringLiteral("ALTER TABLE %1 ADD COLUMN '%2' TEXT;"));
        addColumns(
            all, "E_Sample", {"BloodPattern"}, QStringLiteral("ALTER TABLE %1 ADD COLUMN '%2' integer DEFAULT -1;"));

        // Reference-range stems with the defaults of their lower and upper
        // limits, written as they appear in the statement; empty: no default.
        struct Stem
        {
            const char *name;
            const char *lower;
            const char *upper;
        };
        QVector<Stem> stems = {{"Mon", "0.12", "1.2"}, {"Eos", "0.02", "0.5"}, {"Bas", "0.0", "0.1"},
            {"Monper", "3.0", "12.0"}, {"Eosper", "0.5", "5.0"}, {"Basper", "0.0", "1.0"}};
        for (const char *name :
            {"Aly", "Alyer", "Lic", "Licer", "Blast", "Blaster", "NRBC", "NRBCer", "PLTClump", "PLTClumper", "Lip",
                "Liper", "NLR5", "PLR5", "NeuX", "NeuY", "NeuZ", "LymX", "LymY", "LymZ", "MonX", "MonY", "MonZ"})
            stems.append({name, "", ""});
        stems.append({"MI", "13.0", ""});
        stems.append({"RDWI", "220.0", ""});
        stems.append({"GKI", "65.0", ""});
        for (const bool lower : {true, false}) {
            for (const Stem &stem : qAsConst(stems)) {
                const QString column = QString::fromLatin1(stem.name) + (lower ? "_Lower" : "_Upper");
                const QString value = QString::fromLatin1(lower ? stem.lower : stem.upper);
                const QString statement = value.isEmpty()
                    ? QStringLiteral("ALTER TABLE E_RefRange ADD COLUMN '%1' real;").arg(column)
                    : QStringLiteral("ALTER TABLE E_RefRange ADD COLUMN '%1' real DEFAULT %2;").arg(column, value);
                all.append({QStringLiteral("E_RefRange"), column, statement});
            }
        }

        addColumns(all, "E_QcLjResult", qcValues, real);
        addColumns(all, "E_QcLjResult", pictures, text);
        addColumns(all, "E_QcLjResult", {"BaseType"}, baseType);
        addColumns(all, "E_QcLjResult", {"DeviceType"}, deviceType);
        addColumns(all, "E_QcLjEdit", percents, real);
        return all;
    }();
    return columns;
}

// The default contents of E_ParaUnit (one row per parameter index) and
// E_FlagWarning (one row per rule), written positionally.
const QStringList &defaultRows()
{
    static const QStringList rows = [] {
        QStringList all;
        for (int para = 0; para < PARA_COUNT; ++para) {
            // Mid#, Mid%, NLR, PLR and the research parameters start hidden.
            const int shown = para == PARA_MID_NUM || para == PARA_MID_PER || para >= PARA_NLR ? 0 : 1;
            int unitCategory = 0;
            if (para >= PARA_NLR)
                unitCategory = 3;
            else if (para >= PARA_RDW_SD)
                unitCategory = 2;
            else if (para >= PARA_MON_PER)
                unitCategory = 1;
            all << QStringLiteral("INSERT INTO E_ParaUnit VALUES (%1, 0, %2, 0, %3);")
                       .arg(para)
                       .arg(shown)
                       .arg(unitCategory);
        }
        // ID, FlagCategory, ParaID, IsUpper, Value, as the rule table has them.
        const char *const flagRules[] = {"0, 0, 0, 1, 2.5", "1, 0, 0, 0, 18.0", "2, 0, 1, 1, 0.8", "3, 0, 1, 0, 4.0",
            "4, 0, 2, 0, 1.8", "5, 0, 3, 0, 1.5", "6, 0, 4, 0, 0.7", "7, 0, 5, 0, 0.2", "8, 0, 6, 1, 1.0",
            "9, 0, 6, 0, 11.0", "10, 0, -1, -1, -1", "11, 1, 13, 0, 6.5", "12, 1, 16, 1, 70.0", "13, 1, 16, 0, 110.0",
            "14, 1, 14, 1, 90.0", "15, 1, 18, 0, 380.0", "16, 2, 21, 1, 60.0", "17, 2, 21, 0, 600.0"};
        for (const char *rule : flagRules)
            all << QStringLiteral("INSERT INTO E_FlagWarning VALUES (%1);").arg(QLatin1String(rule));
        return all;
    }();
    return rows;
}

// Every index the table scripts create. A database made before an index was
// added to its script gets it at start-up, and one whose index of that name
// has another definition (made by an older script) gets it made anew.
struct TableIndex
{
    const char *name;
    const char *statement;
};
const TableIndex kIndexes[] = {
    {"E_Sample_OperateTime", "CREATE INDEX IF NOT EXISTS E_Sample_OperateTime ON E_Sample (OperateTime)"},
    {"E_Sample_SampleNo", "CREATE INDEX IF NOT EXISTS E_Sample_SampleNo ON E_Sample (SampleNo)"},
    // The intake's match look-up: a sample number within one day.
    {"E_Sample_SampleNo_OperateTime",
        "CREATE INDEX IF NOT EXISTS E_Sample_SampleNo_OperateTime ON E_Sample (SampleNo, OperateTime)"},
    // The Review page's search by a name, a patient number or a bed number,
    // which many samples share (a common name, a bed over years): the rows of
    // one value in the list's Id order, each with its time, so that the
    // search counts its rows and skips to its page in the index without
    // reading the rows.
    {"E_Sample_Name", "CREATE INDEX IF NOT EXISTS E_Sample_Name ON E_Sample (Name, Id, OperateTime)"},
    {"E_Sample_PatientNo", "CREATE INDEX IF NOT EXISTS E_Sample_PatientNo ON E_Sample (PatientNo, Id, OperateTime)"},
    {"E_Sample_BedNo", "CREATE INDEX IF NOT EXISTS E_Sample_BedNo ON E_Sample (BedNo, Id, OperateTime)"},
    {"E_Sample_NoAudit", "CREATE INDEX IF NOT EXISTS E_Sample_NoAudit ON E_Sample (Id) WHERE (State & 1) = 0"},
    {"E_Sample_NoPrint", "CREATE INDEX IF NOT EXISTS E_Sample_NoPrint ON E_Sample (Id) WHERE (State & 2) = 0"},
    {"E_SampleEdit_SampleId", "CREATE INDEX IF NOT EXISTS E_SampleEdit_SampleId ON E_SampleEdit (SampleId)"},
    {"E_SampleResult_SampleId", "CREATE INDEX IF NOT EXISTS E_SampleResult_SampleId ON E_SampleResult (SampleId)"},
    {"E_SampleCusPara_SampleId", "CREATE INDEX IF NOT EXISTS E_SampleCusPara_SampleId ON E_SampleCusPara (SampleId)"},
    {"E_ResearchParaResult_SampleId",
        "CREATE INDEX IF NOT EXISTS E_ResearchParaResult_SampleId ON E_ResearchParaResult (SampleId)"},
    {"E_QcLjResult_LjId", "CREATE INDEX IF NOT EXISTS E_QcLjResult_LjId ON E_QcLjResult (LjId)"},
    {"E_QcLjEdit_LjId", "CREATE INDEX IF NOT EXISTS E_QcLjEdit_LjId ON E_QcLjEdit (LjId)"},
};

// An index definition as it compares: SQLite keeps the statement that made an
// index as it was written, without "IF NOT EXISTS"; letter case and spaces
// do not count.
QString definitionKey(QString statement)
{
    statement.remove(QStringLiteral("IF NOT EXISTS"), Qt::CaseInsensitive);
    statement.remove(QRegularExpression(QStringLiteral("\\s")));
    return statement.toLower();
}
} // namespace

BaseDbUpgrade::BaseDbUpgrade(QSqlDatabase db) : m_db(std::move(db)) { }

bool BaseDbUpgrade::isCurrent() const
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(E_SampleResult);")))
        return false;
    while (query.next()) {
        if (query.value(1).toString() == QLatin1String("DeviceType"))
            return true;
    }
    return false;
}

bool BaseDbUpgrade::run(const std::function<void()> &beforeChanges)
{
    const bool current = isCurrent();
    QStringList indexes;
    if (!indexChanges(indexes))
        return false;
    // The count of E_Sample's rows per block of Ids, made from its rows when
    // it (or any of its triggers) is missing.
    if (!SampleTable(m_db).hasIdBlocks())
        indexes << SampleTable::idBlockSchema();
    // A current database with every index is not written to at all.
    if (current && indexes.isEmpty())
        return true;
    if (beforeChanges)
        beforeChanges();

    if (!current)
        makeBackup();

    // Without a transaction a failure could not be undone and would leave a
    // half-changed database, so nothing is changed when it cannot begin.
    if (!m_db.transaction()) {
        qWarning() << "base database upgrade: cannot begin a transaction:" << m_db.lastError().text();
        return false;
    }
    bool applied = current || applyChanges();
    for (int i = 0; applied && i < indexes.size(); ++i)
        applied = exec(indexes.at(i));
    if (!applied) {
        m_db.rollback();
        return false;
    }
    if (!m_db.commit()) {
        qWarning() << "base database upgrade: commit failed:" << m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

bool BaseDbUpgrade::indexChanges(QStringList &statements)
{
    statements.clear();
    QSqlQuery query(m_db);
    const QString check = QStringLiteral("select name, sql from sqlite_master where type = 'index'");
    if (!query.exec(check)) {
        qWarning() << "base database upgrade failed:" << check << query.lastError().text();
        return false;
    }
    // SQLite index names ignore letter case.
    QHash<QString, QString> existing; // lower-case name -> definition
    while (query.next())
        existing.insert(query.value(0).toString().toLower(), definitionKey(query.value(1).toString()));
    for (const TableIndex &index : kIndexes) {
        const QString statement = QString::fromLatin1(index.statement);
        const auto found = existing.constFind(QString::fromLatin1(index.name).toLower());
        if (found != existing.constEnd() && found.value() == definitionKey(statement))
            continue;
        if (found != existing.constEnd())
            statements << QStringLiteral("DROP INDEX %1").arg(QLatin1String(index.name));
        statements << statement;
    }
    return true;
}

bool BaseDbUpgrade::applyChanges()
{
    // A database left with part of the new layout (an interrupted older
    // upgrade, a hand-made file) keeps what it has: an existing row or column
    // would otherwise fail the whole upgrade again at every start.
    {
        QSqlQuery query(m_db);
        const QString check = QStringLiteral("select count(*) from E_PatientInfoSetting where ID = 18");
        if (!query.exec(check) || !query.next()) {
            qWarning() << "base database upgrade failed:" << check << query.lastError().text();
            return false;
        }
        if (query.value(0).toInt() == 0
            && !exec(QStringLiteral("INSERT INTO E_PatientInfoSetting VALUES (18, 1, 1, 18);")))
            return false;
    }

    QString table;
    QStringList existing;
    for (const AddedColumn &added : addedColumns()) {
        if (added.table != table) {
            table = added.table;
            if (!columnsOf(table, existing))
                return false;
        }
        // SQLite column names ignore letter case.
        if (existing.contains(added.column, Qt::CaseInsensitive))
            continue;
        if (!exec(added.statement))
            return false;
    }

    if (!exec(QStringLiteral("delete from E_FlagWarning")) || !exec(QStringLiteral("delete from E_ParaUnit")))
        return false;
    for (const QString &row : defaultRows()) {
        if (!exec(row))
            return false;
    }
    return true;
}

bool BaseDbUpgrade::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    qWarning() << "base database upgrade failed:" << statement << query.lastError().text();
    return false;
}

bool BaseDbUpgrade::columnsOf(const QString &table, QStringList &names)
{
    names.clear();
    QSqlQuery query(m_db);
    const QString statement = QStringLiteral("PRAGMA table_info(%1);").arg(table);
    if (!query.exec(statement)) {
        qWarning() << "base database upgrade failed:" << statement << query.lastError().text();
        return false;
    }
    while (query.next())
        names << query.value(1).toString();
    return true;
}

void BaseDbUpgrade::makeBackup() const
{
    // The copy is a safeguard only: the upgrade runs without it when it fails.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    const QString target = programPath(QStringLiteral("/base_%1.db").arg(stamp));
    if (!QFile::copy(programPath(QStringLiteral("/base.db")), target))
        qWarning() << "base database upgrade: no backup written to" << target;
}
