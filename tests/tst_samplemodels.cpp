/*
 * Checks the sample lists and the repeat list against a database that is built afresh for each
 * test run. Most tests store samples through addSample or plain SQL, load a model with query, act
 * through the model, then compare three things: the stored rows, the rows the model holds and the
 * signals it sent. The paging and refresh tests instead hold the model against a second, simpler
 * way of getting the same rows. Failures are provoked with failOn, which makes one kind of
 * statement fail, to show that a refused change leaves database, files and model as they were.
 */
#include "DefaultParaUnits.h"
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "app/ResultIntake.h"
#include "common/ParaIndex.h"
#include "common/SetupRecords.h"
#include "common/ValueSets.h"
#include "database/PendingFileRemovals.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleCusParaTable.h"
#include "database/SampleEditTable.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "sample/SampleModel.h"
#include "sample/SampleRepeatModel.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
const QDate kDay(2024, 3, 1);
// The tables with rows that belong to a sample. addSample puts one row in each of the four, so
// dependentRows gives 4 for an intact sample and 0 once it is deleted completely.
const QString kTables[] = {"E_SampleResult", "E_SampleEdit", "E_SampleCusPara", "E_ResearchParaResult"};

// Local time, as the day ranges of the conditions are built from plain dates. The text must be
// "hh:mm:ss"; an hour without its leading zero does not fit the pattern.
QDateTime onDay(const QString &time, const QDate &day = kDay)
{
    return QDateTime(day, QTime::fromString(time, "hh:mm:ss"), Qt::LocalTime);
}

// A match of -1 puts no demand on the Match column, so the repeats of a number are selected too; 1
// leaves just the measurement that counts for its number. An empty number selects every number of
// kDay.
SampleCondition dayCondition(const QString &sampleNo = QString(), int match = -1)
{
    SampleCondition condition;
    condition.setDayRange(kDay, kDay);
    condition.SampleNo = sampleNo;
    condition.Match = match;
    return condition;
}

// The rows of a stored column per sample Id, "id:value".
QStringList column(HubDatabaseFixture &db, const QString &name)
{
    // Ordered by Id, so expected lists are written in the order the samples were stored. The
    // column name is put into the text because SQL cannot bind a name as a parameter. A query that
    // fails gives an empty list, which the comparison then shows.
    QStringList values;
    QSqlQuery query(db.db());
    query.exec(QStringLiteral("select Id, %1 from E_Sample order by Id").arg(name));
    while (query.next())
        values << query.value(0).toString() + ":" + query.value(1).toString();
    return values;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot named like a test with
// "_data" at its end is not a test itself: it fills the table of rows the test is repeated for,
// and init and cleanup run around each of those rows. A new test therefore needs its declaration
// here, and a data slot must keep the exact name of its test.
class TestSampleModels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sampleList();
    void reviewList();
    void pagesByKeyMatchOffsets_data();
    void pagesByKeyMatchOffsets();
    void pagesMatchOffsetsAsRowsChange_data();
    void pagesMatchOffsetsAsRowsChange();
    void refreshMatchesFullLoad_data();
    void refreshMatchesFullLoad();
    void selection();
    void stateMarks_data();
    void stateMarks();
    void otherTypesAndEmptySelection();
    void failedStateMarkChangesNothing();
    void deletion_data();
    void deletion();
    void failedDeletionKeepsEverything();
    void deletionHandsTheMatchOn_data();
    void deletionHandsTheMatchOn();
    void updateSample();
    void repeatMatchMove();
    void repeatMatchMoveRolledBack();
    void repeatStateMarks();
    void repeatResultRows();

private:
    // A stored sample with a result (and its scatter-data file), an edit
    // row, a custom-parameter result and research values.
    int addSample(const QString &sampleNo, const QDateTime &time, int match = 1, int state = 0);
    // Counts over kTables; says nothing about the E_Sample row itself.
    int dependentRows(int sampleId) const;

    // Replaced by init for each run, so no sample, setting or trigger reaches the next test.
    std::unique_ptr<HubDatabaseFixture> m_db;
    QMap<int, QString> m_files; // sample Id -> its scatter-data file
};

// A failed check in here makes Qt Test skip the test function, so the tests need not ask again
// whether the database opened. User 7 is made the current user because audits write the current
// user's name as Checker; the tests expect "Dr. Chen" there.
void TestSampleModels::init()
{
    m_db = std::make_unique<HubDatabaseFixture>();
    QVERIFY(m_db->isValid());
    UserInfo user;
    user.ID = 7;
    user.UserName = QStringLiteral("Dr. Chen");
    m_db->settings()->setUsers({user});
    m_db->settings()->setCurrentUser(7);
    m_db->settings()->setParaUnits(defaultParaUnits());
    // One test object serves all runs, so members outlive a run. Ids start over with each new
    // database, and an old entry would point to a file of the run before.
    m_files.clear();
}

void TestSampleModels::cleanup()
{
    // The models are locals of the test functions and are gone by now, so none of them outlives
    // the database it reads from.
    m_db.reset();
}

// Returns the new Id, or -1 as soon as one of the inserts fails. The sample row comes first
// because the insert fills in info.Id, which the four dependent rows then refer to.
int TestSampleModels::addSample(const QString &sampleNo, const QDateTime &time, int match, int state)
{
    QSqlDatabase db = m_db->db();
    SampleInfo info;
    info.SampleNo = sampleNo;
    info.OperateTime = time;
    info.Match = match;
    info.State = state;
    info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    info.BloodPattern = TEST_MODE_CBC_DIFF;
    if (!SampleTable(db).insert(info))
        return -1;

    SampleResultData result;
    result.SampleId = info.Id;
    // One scatter point is enough to have a data file written for the result, which the deletion
    // tests look for on disk.
    result.DiffX = {1};
    result.DiffY = {2};
    result.DiffZ = {3};
    result.DiffType = {1};
    PendingFileRemovals files;
    // The result is stored inside a transaction that files.commit ends, since replaced data files
    // may be removed only once the database change holds. The remaining inserts below need no such
    // pairing and run on their own.
    db.transaction();
    if (!SampleResultTable(db).insert(result, files) || !files.commit(db))
        return -1;
    SampleCusParaInfo custom;
    custom.SampleId = info.Id;
    custom.ParaName = QStringLiteral("CRP");
    ResearchParaResultInfo research;
    research.SampleId = info.Id;
    if (!SampleEditTable(db).insert(info.Id, SampleParameter()) || !SampleCusParaTable(db).insert(custom)
        || !ResearchParaResultTable(db).insert(research))
        return -1;
    // The file name is chosen when the result is stored, so it has to be read back. It is kept
    // here because after a deletion the row that held it is gone.
    m_files[info.Id]
        = m_db->scalar("select DiffDataFileName from E_SampleResult where SampleId = ?", info.Id).toString();
    return info.Id;
}

int TestSampleModels::dependentRows(int sampleId) const
{
    int rows = 0;
    for (const QString &table : kTables)
        rows += m_db->scalar(QStringLiteral("select count(*) from %1 where SampleId = ?").arg(table), sampleId).toInt();
    // The table name is inserted as text, the Id is bound. A table without rows for the sample
    // adds 0.
    return rows;
}

// Four samples are stored, but the list shows two: the second S1 is not the match and S3 lies on
// the next day.
void TestSampleModels::sampleList()
{
    const int first = addSample("S1", onDay("08:00:00"));
    addSample("S1", onDay("09:00:00"), 0); // a repeat, not the match
    const int second = addSample("S2", onDay("10:00:00"), 1, SAMPLE_STATE_AUDITED | SAMPLE_STATE_COMMUNICATED);
    addSample("S3", onDay("10:00:00", kDay.addDays(1)));

    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(dayCondition(QString(), 1), 0, false);
    QCOMPARE(model.rows().size(), 2);
    QCOMPARE(model.totalCount(), 2);
    QCOMPARE(model.rows().at(0).Id, second); // newest first
    QCOMPARE(model.rows().at(1).Id, first);
    // Two samples, yet the row count is the minimum: the model fills the table up with blank
    // lines. Code that walks the model's rows must therefore use rows().size(), not rowCount().
    QCOMPARE(model.rowCount(), SampleModel::MIN_SAMPLE_LIST_LINES);
    QCOMPARE(model.columnCount(), 6);

    const QStringList titles = {"Sample No", "Mode", "Inspection Date", "Audit State", "Print State", "Comm State"};
    for (int column = 0; column < titles.size(); ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), titles.at(column));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    QStringList cells;
    for (int column = 0; column < 6; ++column)
        cells << model.data(model.index(0, column)).toString();
    QCOMPARE(cells, QStringList({"S2", "Whole Blood-CBC+DIFF", "2024-03-01", "Audited", "No Printed", "Communicated"}));
    // The cell carries a QDate rather than a text, so that a view can format it. The "2024-03-01"
    // compared above is merely what QVariant makes of a date.
    QCOMPARE(model.data(model.index(0, 2)).userType(), int(QMetaType::QDate));
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    // Filler lines show nothing and cannot be selected.
    QCOMPARE(model.flags(model.index(1, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(model.index(2, 0)), Qt::NoItemFlags);
    QVERIFY(!model.data(model.index(2, 0)).isValid());

    // 60 samples of a day are all listed.
    for (int i = 0; i < 60; ++i)
        addSample(QStringLiteral("M%1").arg(i), onDay("11:00:00"));
    model.query(dayCondition(QString(), 1), 0, false);
    // 2 + 60 samples exceed the minimum number of lines, so the row count now is the number of
    // samples and no blank line is left.
    QCOMPARE(model.rowCount(), 62);
}

namespace {
// A received measurement as the intake takes it from the hub; the list
// shows none of its results.
SampleData received(const QString &sampleNo, const QDateTime &time)
{
    SampleData data;
    data.Info.SampleNo = sampleNo;
    data.Info.OperateTime = time;
    return data;
}

// What a list shows of its rows: Id, number, match and state.
QStringList listed(const QList<SampleInfo> &rows)
{
    QStringList texts;
    for (const SampleInfo &row : rows)
        texts << QStringLiteral("%1 %2 m%3 s%4").arg(row.Id).arg(row.SampleNo).arg(row.Match).arg(row.State);
    return texts;
}
} // namespace

// Ten situations, each with a short and a long list, so twenty runs. The samples the texts refer
// to, S1 to S4, are stored by the test itself.
void TestSampleModels::refreshMatchesFullLoad_data()
{
    QTest::addColumn<int>("stateClear");
    // "number@hh:mm:ss" on the day listed, "number@+1d hh:mm:ss" on another
    // (a later day is then listed); "|" ends a batch.
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QString>("selected"); // the number of the row selected before
    QTest::addColumn<int>("moreRows"); // matched samples listed besides

    // A list past its blank lines tells its views row by row what changed.
    for (int more : {0, 60}) {
        const char *length = more == 0 ? "" : ", long list";
        // Returns the row by reference so that the values can be streamed into it. addRow formats
        // the name at once, so nothing has to keep the suffix alive.
        const auto row = [length](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", name, length);
        };
        row("new numbers") << 0 << QStringList {"S5@09:00:00", "S6@09:10:00"} << "S1" << more;
        row("a repeat takes the match") << 0 << QStringList {"S1@09:00:00"} << "S2" << more;
        row("the repeat of the selected row") << 0 << QStringList {"S2@09:00:00"} << "S2" << more;
        // S3 is stored as audited. An audited match is not displaced by a later measurement, so
        // this row covers a repeat that arrives without changing which Id is listed.
        row("a repeat of an audited match") << 0 << QStringList {"S3@09:00:00"} << "S3" << more;
        row("one number twice in a batch") << 0 << QStringList {"S7@09:00:00", "S7@09:05:00"} << "S1" << more;
        row("batch after batch") << 0
                                 << QStringList {"S5@09:00:00", "|", "S5@09:10:00", "S1@09:20:00", "|", "S5@09:30:00"}
                                 << "S1" << more;
        // StateClear hides samples that carry the given mark, so S3 is not in this list at all;
        // its repeat must be handled although the match it belongs to is not shown.
        row("repeats under NoAudit") << int(SAMPLE_STATE_AUDITED) << QStringList {"S3@09:00:00", "S1@09:05:00"} << "S4"
                                     << more;
        row("a printed match repeated under NoPrint")
            << int(SAMPLE_STATE_PRINTED) << QStringList {"S4@09:00:00"} << "S1" << more;
        row("other days only") << 0 << QStringList {"S1@-1d 09:00:00", "S8@-2d 10:00:00"} << "S1" << more;
        // The second batch moves the listed day on by one, so the refresh gets a condition
        // different from the one the model was loaded with and has to drop the rows of the old
        // day.
        row("a day change at midnight") << 0 << QStringList {"S9@23:59:59", "|", "S9@+1d 00:00:00", "S1@+1d 00:00:01"}
                                        << "S1" << more;
    }
}

// Loads a list, brings it up to date with refresh after each batch, and compares it with a second
// model that loads the same condition from scratch. The full load is the yardstick, so the test
// needs no expected rows of its own.
void TestSampleModels::refreshMatchesFullLoad()
{
    QFETCH(int, stateClear);
    QFETCH(QStringList, batches);
    QFETCH(QString, selected);
    QFETCH(int, moreRows);

    const qint64 early = onDay("07:00:00").toSecsSinceEpoch();
    // The short circuit matters: the recursive query starts with i = 1 before it looks at the
    // limit, so it would insert one row even for 0. For 60 it gives L1 to L60 at 07:00:01 to
    // 07:01:00. They are stored first, so they have the lowest Ids and fill the foot of the list.
    QVERIFY(moreRows == 0
        || m_db->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                     "insert into E_Sample (SampleNo, OperateTime, State, Match) "
                                     "select 'L' || i, %2 + i, 0, 1 from n")
                          .arg(moreRows)
                          .arg(early)));
    addSample("S1", onDay("08:00:00", kDay.addDays(-1)));
    addSample("S1", onDay("08:00:00"));
    // The repeat of S2 that is not the match; only the one at 08:20 is listed.
    addSample("S2", onDay("08:10:00"), 0);
    addSample("S2", onDay("08:20:00"));
    addSample("S3", onDay("08:30:00"), 1, SAMPLE_STATE_AUDITED);
    addSample("S4", onDay("08:40:00"), 1, SAMPLE_STATE_PRINTED);

    SampleCondition condition = dayCondition(QString(), 1);
    condition.StateClear = stateClear;
    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(condition, 0, false);
    int selectedRow = -1;
    for (int i = 0; i < model.rows().size(); ++i) {
        // With Match 1 a number occurs once in the list of a day, so the loop finds a single row.
        if (model.rows().at(i).SampleNo == selected)
            selectedRow = i;
    }
    QVERIFY(selectedRow != -1);
    model.updateTableViewSelected({model.index(selectedRow, 0)});
    // Stands for a view's current cell. The persistent index follows its sample only if the model
    // reports insertions, removals and moves properly, or maps the persistent indexes itself when
    // the layout changes; the model's own list of selected Ids would not reveal a mistake there.
    const QPersistentModelIndex current = model.index(selectedRow, 0);
    const int selectedId = model.rows().at(selectedRow).Id;

    ResultIntake intake;
    // Each batch is stored, then the list of the day it ends on is brought up
    // to date (as the page follows the last sample received).
    QList<SampleData> batch;
    QDate day = kDay;
    // Captures by reference, as batch, day and condition change between the calls. The samples
    // pass through the hub's queue and the intake, as received ones do, and only then is the model
    // refreshed; before dataUpdate there is nothing new to read.
    const auto store = [&] {
        for (const SampleData &data : qAsConst(batch))
            m_db->hub()->enqueueSample(data);
        intake.dataUpdate(DATA_UPDATE_SAMPLES);
        batch.clear();
        condition.setDayRange(day, day);
        model.refresh(condition);

        SampleModel fresh(SampleModel::MODE_SAMPLE_LIST);
        fresh.query(condition, 0, false);
        QCOMPARE(listed(model.rows()), listed(fresh.rows()));
        QCOMPARE(model.totalCount(), fresh.totalCount());
    };
    // "S1@-1d 09:00:00" is cut at "@" and then at the blank: "-1d" loses its last character and
    // gives -1, which makes the date 2024-02-29, and "09:00:00" remains as the time. An entry
    // without a blank lies on kDay.
    for (const QString &entry : qAsConst(batches)) {
        if (entry == "|") {
            store();
            continue;
        }
        const QStringList parts = entry.split('@');
        QString time = parts.at(1);
        QDate onDate = kDay;
        if (time.contains(' ')) {
            onDate = kDay.addDays(time.section(' ', 0, 0).chopped(1).toInt());
            time = time.section(' ', 1);
        }
        // The listed day only moves forward. Samples of earlier days, as in "other days only", are
        // stored while the list stays on kDay; the one with "+1d" takes it to 2024-03-02.
        day = std::max(day, onDate);
        batch << received(parts.at(0), onDay(time, onDate));
    }
    // The last batch has no "|" behind it.
    store();

    // The selection keeps its sample while the list shows it.
    if (day != kDay)
        return;
    // Finds the sample by Id, not by number. If a repeat took over the match, the number is still
    // listed but the selected measurement is not; the result is then -1, and both the selection
    // and the persistent index must be empty.
    const int selectedAt = [&] {
        for (int i = 0; i < model.rows().size(); ++i) {
            if (model.rows().at(i).Id == selectedId)
                return i;
        }
        return -1;
    }();
    QCOMPARE(model.selectedIds(), selectedAt == -1 ? QList<int>() : QList<int>({selectedId}));
    QCOMPARE(current.isValid() ? current.row() : -1, selectedAt);
}

// The review list shows fixed pages, and its second argument to query is the offset of the first
// row, not a page number.
void TestSampleModels::reviewList()
{
    for (int i = 0; i < 5; ++i)
        addSample(QStringLiteral("R%1").arg(i), onDay(QStringLiteral("0%1:00:00").arg(i + 1)));
    SampleModel model(SampleModel::MODE_REVIEW_LIST);
    QSignalSpy layout(&model, &SampleModel::layoutChanged);
    model.setPageSize(2);
    // The page size alone sets the number of lines: the table has 2 even before the first query,
    // which is why views must be told at once.
    QCOMPARE(layout.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Inspection Time"));

    // Newest first, the five samples form the pages R4 R3, R2 R1 and R0. Offset 4 is thus the
    // third page, with one sample and one blank line.
    model.query(SampleCondition(), 4, false); // the last page: one row
    QCOMPARE(model.totalCount(), 5);
    QCOMPARE(model.rows().size(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("R0"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), m_db->settings()->dateTimeText(onDay("01:00:00")));
    QCOMPARE(model.flags(model.index(1, 0)), Qt::NoItemFlags);

    // The empty search changes nothing, not even the selection.
    model.query(SampleCondition(), 0, false);
    model.updateTableViewSelected({model.index(1, 0)});
    SampleCondition none;
    none.NoRows = true;
    // The last argument marks a query from the search list. There a condition with NoRows leaves
    // the loaded page and the selection alone, while the same condition without the mark empties
    // the list.
    model.query(none, 0, true);
    QCOMPARE(model.rows().size(), 2);
    QCOMPARE(model.selectedIds().size(), 1);
    // Outside the search list it is an ordinary query.
    model.query(none, 0, false);
    QVERIFY(model.rows().isEmpty());
    QCOMPARE(model.totalCount(), 0);

    model.query(SampleCondition(), 0, false);
    model.setCurrentPage(2);
    model.clear();
    QVERIFY(model.rows().isEmpty());
    QCOMPARE(model.currentPage(), 0);
    QCOMPARE(model.totalCount(), 0);
}

// Each row filters on one mark or none, because a filter makes the number of rows between two Ids
// unpredictable and so puts reading by key to the test.
void TestSampleModels::pagesByKeyMatchOffsets_data()
{
    QTest::addColumn<int>("stateClear");
    QTest::addColumn<bool>("oneDay");

    QTest::newRow("all samples") << 0 << false;
    QTest::newRow("not audited") << int(SAMPLE_STATE_AUDITED) << false;
    QTest::newRow("not printed") << int(SAMPLE_STATE_PRINTED) << false;
    QTest::newRow("not sent") << int(SAMPLE_STATE_COMMUNICATED) << false;
    QTest::newRow("one day, not audited") << int(SAMPLE_STATE_AUDITED) << true;
}

// Whichever way a review page is read (by offset, from the page next to it,
// or from the oldest row), it holds the rows of that offset.
void TestSampleModels::pagesByKeyMatchOffsets()
{
    QFETCH(int, stateClear);
    QFETCH(bool, oneDay);
    SampleTable table(m_db->db());
    for (int i = 0; i < 70; ++i) {
        SampleInfo info;
        info.SampleNo = QString::number(i);
        // Every fourth sample is dated a day later, so the order of the times differs from the
        // order of the Ids. That keeps a page read from depending on the two agreeing.
        info.OperateTime = onDay("08:00:00", kDay.addDays(i % 4 == 0 ? 1 : 0)).addSecs(i);
        // 5 and 8 have no common factor, so eight samples in a row get the states 0, 5, 2, 7, 4,
        // 1, 6, 3: every combination of the three marks occurs equally often.
        info.State = (i * 5) % 8;
        info.Match = 1;
        QVERIFY(table.insert(info));
    }
    // Deleted rows leave gaps between the Ids of a page.
    for (const int id : {3, 4, 5, 17, 30, 31, 44, 60, 69})
        QVERIFY(table.deleteById(id));

    SampleCondition condition;
    condition.StateClear = stateClear;
    if (oneDay)
        condition.setDayRange(kDay, kDay);
    constexpr int size = 4;
    // The reference: the table reads the slice directly by its offset and remembers nothing
    // between calls.
    const auto idsAt = [&](int offset) {
        QList<SampleInfo> rows;
        table.selectPageWhere(condition, rows, offset, size);
        QList<int> ids;
        for (const SampleInfo &row : rows)
            ids << row.Id;
        return ids;
    };
    SampleModel model(SampleModel::MODE_REVIEW_LIST);
    model.setPageSize(size);
    // The model, by contrast, may start from the page it holds, so the result can depend on the
    // page read before. The same model has to be used throughout, and the order of pageOrder is
    // part of the test.
    const auto pageIds = [&](int page) {
        model.query(condition, page * size, false);
        QList<int> ids;
        for (const SampleInfo &row : model.rows())
            ids << row.Id;
        return ids;
    };
    model.query(condition, 0, false);
    const int pages = (model.totalCount() + size - 1) / size;
    // Fewer pages would leave the jumps below without meaning. The tightest case is "one day, not
    // audited": 17 samples qualify, two of them are deleted, and 15 rows at 4 a page make exactly
    // 4 pages.
    QVERIFY(pages >= 4);

    QList<int> pageOrder;
    for (int page = 0; page < pages; ++page)
        pageOrder << page; // forwards, each page next to the one before
    for (int page = pages - 1; page >= 0; --page)
        pageOrder << page; // and back
    // Jumps between distant pages. For 16 pages these are 8, 15, 1, 9, 16 and 0, where 16 is past
    // the end and must come back empty, and page 0 must load again after it.
    pageOrder << pages / 2 << pages - 1 << 1 << pages / 2 + 1 << pages << 0;
    for (const int page : qAsConst(pageOrder)) {
        const QList<int> expected = idsAt(page * size);
        QCOMPARE(expected.isEmpty(), page == pages);
        QCOMPARE(pageIds(page), expected);
    }
}

// The list number picks the condition in the test's switch; 0 means no condition. The two flags
// are what measureWhere must report, so that a row cannot pass while quietly reading its pages in
// another way than intended.
void TestSampleModels::pagesMatchOffsetsAsRowsChange_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("alongIds"); // read along the Id order
    QTest::addColumn<bool>("everyRow"); // through the Id blocks

    // The lists of the Review page, and the day ranges of its search: every
    // stored day, the older days, days in the middle, one day, and a range
    // with a sample number.
    QTest::newRow("all samples") << 0 << 100 << false << true;
    QTest::newRow("all samples, pages of 37") << 0 << 37 << false << true;
    QTest::newRow("not audited") << 1 << 100 << false << false;
    QTest::newRow("not sent") << 2 << 100 << false << false;
    QTest::newRow("every stored day") << 3 << 100 << true << false;
    QTest::newRow("every stored day, pages of 37") << 3 << 37 << true << false;
    // The same range as list 3, but the two samples without a usable time are left as they were.
    // Only then does the range take in every stored row, which is why idBlocks is expected here
    // and not for list 3.
    QTest::newRow("every stored day, every sample timed") << 8 << 100 << true << true;
    QTest::newRow("the older days") << 4 << 100 << true << false;
    QTest::newRow("days in the middle") << 7 << 100 << true << false;
    QTest::newRow("one day") << 5 << 20 << false << false;
    QTest::newRow("days and a sample number") << 6 << 3 << false << false;
}

// Whichever way a review page is read (by offset, by key from the page read
// before, or from either end of the list), it holds the rows that the offset
// gives, and the count is that of the rows, also when rows are added,
// deleted or change state between two loads.
void TestSampleModels::pagesMatchOffsetsAsRowsChange()
{
    QFETCH(int, list);
    QFETCH(int, size);
    QFETCH(bool, alongIds);
    QFETCH(bool, everyRow);
    // 8,000 samples over 32 days, 250 a day; the Ids of whole blocks and
    // every seventh are gone; one sample has no time and one a NULL time.
    const QDate first = kDay.addDays(-40);
    const qint64 start = onDay("08:00:00", first).toSecsSinceEpoch();
    // i / 250 is the day and i % 250 the place in it, five minutes apart. The last of a day, i =
    // 249, comes 20 h 45 min after 08:00, at 04:45 the next morning and still before i = 250 at
    // 08:00. Times therefore rise with the Ids, which reading along the Ids relies on.
    QVERIFY(m_db->exec(QStringLiteral(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 7999) "
        "insert into E_Sample (SampleNo, OperateTime, State, Match) "
        "select printf('%04d', i % 250), %1 + (i / 250) * 86400 + (i % 250) * 300, (i * 5) % 8, 1 from n")
                           .arg(start)));
    // Leaves two lone rows, 1500 and 2048, inside a wide gap, and takes out 1,024 consecutive Ids
    // in one piece. Counting or paging by Id arithmetic alone would go wrong here.
    QVERIFY(m_db->exec("delete from E_Sample where (Id between 1100 and 2300 and Id not in (1500, 2048)) "
                       "or Id between 4096 and 5119 or Id % 7 = 0"));
    if (list != 8) {
        // Neither row falls into a day range: 4294967295 lies far behind the end of each range and
        // NULL satisfies no comparison. Both Ids survived the deletion above, as neither is a
        // multiple of 7.
        QVERIFY(m_db->exec("update E_Sample set OperateTime = 4294967295 where Id = 3001"));
        QVERIFY(m_db->exec("update E_Sample set OperateTime = NULL where Id = 3002"));
    }

    SampleCondition condition;
    switch (list) {
    case 1:
        condition.StateClear = SAMPLE_STATE_AUDITED;
        break;
    case 2:
        condition.StateClear = SAMPLE_STATE_COMMUNICATED;
        break;
    case 3:
    case 8:
        condition.setDayRange(first, first.addDays(40));
        break;
    case 4:
        condition.setDayRange(first.addDays(-3), first.addDays(16));
        break;
    case 7:
        condition.setDayRange(first.addDays(10), first.addDays(30));
        break;
    case 5:
        condition.setDayRange(first.addDays(20), first.addDays(20));
        break;
    // One sample in 250 has the number 0042. Of the 28 in these days 16 survive the deletions,
    // which makes six pages of 3.
    case 6:
        condition.setDayRange(first.addDays(2), first.addDays(29));
        condition.SampleNo = QStringLiteral("0042");
        break;
    default:
        break;
    }

    SampleTable table(m_db->db());
    SampleTable::ListExtent extent;
    QVERIFY(table.measureWhere(condition, extent));
    QCOMPARE(extent.byIdOrder, alongIds);
    QCOMPARE(extent.idBlocks, everyRow);
    SampleModel model(SampleModel::MODE_REVIEW_LIST);
    model.setPageSize(size);
    int pages = 0;
    // Compares page `page` as the model reads it with the slice of every Id
    // of the condition, newest first.
    const auto check = [&](int page) {
        QList<int> all;
        QVERIFY(table.selectIdsWhere(condition, all));
        std::sort(all.begin(), all.end(), std::greater<int>());
        model.query(condition, page * size, false);
        QList<int> ids;
        for (const SampleInfo &row : model.rows())
            ids << row.Id;
        QCOMPARE(model.totalCount(), all.size());
        QCOMPARE(ids, all.mid(page * size, size));
        pages = (all.size() + size - 1) / size;
    };
    // Sets pages, which the move lists below are built from.
    check(0);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

    QList<int> moves;
    for (int page = 1; page < pages; ++page)
        moves << page; // forwards, each page next to the one before
    for (int page = pages - 2; page >= 0; --page)
        moves << page; // and back
    // Alternates between both ends: with four pages it reads 0 3 1 2 2 1 3 0.
    for (int page = 0; page < pages; ++page)
        moves << page << pages - 1 - page; // every page from afar
    // Moves of five pages, jumps, and a page past the last one.
    moves << 5 << 10 << 5 << 0 << pages / 2 << pages - 1 << 1 << pages / 2 + 1 << pages << pages - 6 << 0;
    for (const int page : qAsConst(moves)) {
        // Keeps short lists within bounds. The one-day list has 63 rows and four pages of 20, so
        // pages - 6 is -2 and becomes page 0. The upper limit is pages, not pages - 1, so the
        // empty page behind the last one is read as well.
        check(std::max(0, std::min(page, pages)));
        // A failed check inside the lambda returns from the lambda only, so the loop has to ask
        // for the failure itself. The message adds the page, which the lambda does not report.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("page %1 of %2").arg(page).arg(pages)));
    }

    // Between two loads: new samples; an older one deleted and a new one
    // added, which keeps the count; a sample of a day before the others;
    // audits and a state cleared; a block of Ids deleted.
    const auto onListDay = [&](int day) {
        return onDay("08:00:00", first.addDays(day)).toSecsSinceEpoch();
    };
    // Each change is aimed at something a model could remember from the last load: its first and
    // last Ids, its count, or the agreement of Ids and times. The changes add up; the database is
    // not set back between them.
    const QList<QStringList> changes = {
        {QStringLiteral("insert into E_Sample (SampleNo, OperateTime, State, Match) select SampleNo, OperateTime + "
                        "60, 0, 1 from E_Sample where Id in (select Id from E_Sample order by Id desc limit 3)")},
        {QStringLiteral("delete from E_Sample where Id = (select min(Id) from E_Sample where (State & 5) = 0 and "
                        "OperateTime between %1 and %2)")
                .arg(onListDay(5))
                .arg(onListDay(13)),
            QStringLiteral("insert into E_Sample (SampleNo, OperateTime, State, Match) values ('0042', %1, 0, 1)")
                .arg(onListDay(10))},
        {QStringLiteral("insert into E_Sample (SampleNo, OperateTime, State, Match) values ('0042', %1, 0, 1)")
                .arg(onListDay(-5))},
        {QStringLiteral("update E_Sample set State = State | 1 where Id % 11 = 0")},
        {QStringLiteral("update E_Sample set State = State & 3 where Id % 13 = 0")},
        {QStringLiteral("delete from E_Sample where Id between 6144 and 7167")},
    };
    int page = pages / 2;
    for (const QStringList &change : changes) {
        // Loads a page before the change, so that the model enters the next reads with keys and a
        // count that no longer hold.
        check(page);
        for (const QString &statement : change)
            QVERIFY(m_db->exec(statement));
        // The list is built once, from the page count before the change, but check renews pages,
        // and the limit below uses the new value.
        for (const int next : {page + 1, page, page - 1, page + 5, page, 0, pages - 1, page}) {
            check(std::max(0, std::min(next, pages)));
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(
                    QStringLiteral("after \"%1\": page %2 of %3").arg(change.join("; ")).arg(next).arg(pages)));
        }
        // Starts the next change three pages nearer to the newest rows, but not on page 0, so that
        // page - 1 stays a real page.
        page = std::max(1, page - 3);
    }
}

// The list shows B in row 0 and A in row 1, as the newest comes first.
void TestSampleModels::selection()
{
    const int a = addSample("A", onDay("08:00:00"));
    const int b = addSample("B", onDay("09:00:00"));
    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(dayCondition(), 0, false);

    // Several cells of a row count once, and row 10 holds no sample and is passed over. The Ids
    // come in the order their rows first appear in the selection, so A stands before B.
    model.updateTableViewSelected(
        {model.index(1, 0), model.index(0, 3), model.index(1, 2), model.index(10, 0), model.index(0, 0)});
    QCOMPARE(model.selectedIds(), QList<int>({a, b}));
    model.query(dayCondition(), 0, false);
    QVERIFY(model.selectedIds().isEmpty());

    // setRowInfo takes the edited fields into the row but keeps the row's own Id and State. An
    // editor that holds an outdated state thus cannot overwrite a mark in the list.
    SampleInfo edited;
    edited.Id = 999;
    edited.State = 4;
    edited.SampleNo = QStringLiteral("A-edited");
    model.setRowInfo(1, edited);
    QCOMPARE(model.rows().at(1).SampleNo, QString("A-edited"));
    QCOMPARE(model.rows().at(1).Id, a);
    QCOMPARE(model.rows().at(1).State, 0);
    model.setRowInfo(5, edited); // no such row
}

// An audit changes the Checker and a print the report time, so both send
// checkerOrPrintTimeChanged; a transmission changes neither. Only the audit sends
// auditStateChanged.
void TestSampleModels::stateMarks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("byCondition");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("auditSignals");
    QTest::addColumn<int>("timeSignals");

    for (bool byCondition : {false, true}) {
        const char *how = byCondition ? "by condition" : "by ids";
        QTest::addRow("audit %s", how) << int(OPERATE_AUDIT) << byCondition << 1 << 1 << 1;
        QTest::addRow("print %s", how) << int(OPERATE_PRINT) << byCondition << 2 << 0 << 1;
        QTest::addRow("comm %s", how) << int(OPERATE_COMM) << byCondition << 4 << 0 << 0;
    }
}

void TestSampleModels::stateMarks()
{
    QFETCH(int, type);
    QFETCH(bool, byCondition);
    QFETCH(int, bit);
    QFETCH(int, auditSignals);
    QFETCH(int, timeSignals);

    // The other two bits are set already and must survive.
    const int others = 7 & ~bit;
    const int marked = addSample("S1", onDay("08:00:00"), 1, others);
    const int untouched = addSample("S2", onDay("09:00:00"), 1, others);
    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(dayCondition(), 0, false);
    QSignalSpy audits(&model, &SampleModel::auditStateChanged);
    QSignalSpy times(&model, &SampleModel::checkerOrPrintTimeChanged);
    QSignalSpy layout(&model, &SampleModel::layoutChanged);
    // Selects S1 alone, the same sample as the Id passed along, so both ways must give the same
    // result and leave S2 untouched.
    const SampleCondition condition = dayCondition("S1");

    // Cut to whole seconds because the report time is stored that way. With milliseconds, a print
    // in the same second could seem to lie before the start.
    const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    QVERIFY(model.setSampleState({marked}, OperateType(type), true, byCondition, condition));
    QCOMPARE(column(*m_db, "State"),
        QStringList({QString("%1:%2").arg(marked).arg(7), QString("%1:%2").arg(untouched).arg(others)}));
    const SampleInfo &row = model.rows().at(1);
    QCOMPARE(row.Id, marked);
    QCOMPARE(row.State, 7);
    QCOMPARE(audits.count(), auditSignals);
    QCOMPARE(times.count(), timeSignals);
    QCOMPARE(layout.count(), 1);
    const QString checker = m_db->scalar("select Checker from E_Sample where Id = ?", marked).toString();
    const QDateTime reportTime = SampleTable::fromStoredTime(
        m_db->scalar("select ReportTime from E_Sample where Id = ?", marked).toLongLong());
    if (type == OPERATE_AUDIT) {
        QCOMPARE(checker, QString("Dr. Chen"));
        QCOMPARE(row.Checker, checker);
    } else {
        QCOMPARE(checker, QString());
    }
    if (type == OPERATE_PRINT) {
        QVERIFY(reportTime >= before && reportTime <= QDateTime::currentDateTime());
        QCOMPARE(row.ReportTime, reportTime);
    } else {
        QVERIFY(!reportTime.isValid());
    }

    // Clearing takes only that bit away; an audit's Checker is emptied, a
    // print's ReportTime stays.
    QVERIFY(model.setSampleState({marked}, OperateType(type), false, byCondition, condition));
    QCOMPARE(m_db->scalar("select State from E_Sample where Id = ?", marked).toInt(), others);
    QCOMPARE(model.rows().at(1).State, others);
    QCOMPARE(m_db->scalar("select Checker from E_Sample where Id = ?", marked).toString(), QString());
    QCOMPARE(
        SampleTable::fromStoredTime(m_db->scalar("select ReportTime from E_Sample where Id = ?", marked).toLongLong()),
        reportTime);
    // Clearing a mark sends the same signals as setting it, so each count doubles.
    QCOMPARE(audits.count(), 2 * auditSignals);
    QCOMPARE(times.count(), 2 * timeSignals);
}

// Types that mark nothing succeed without a write, a signal or a message. An empty selection is
// refused with a message, but only when the samples are named by Ids; by condition an empty list
// of Ids is normal.
void TestSampleModels::otherTypesAndEmptySelection()
{
    // Stands ready before the model can show a message, and collects the texts for the comparison
    // below.
    DialogAnswerer answerer;
    const int id = addSample("S1", onDay("08:00:00"));
    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(dayCondition(), 0, false);
    QSignalSpy layout(&model, &SampleModel::layoutChanged);

    for (OperateType type : {OPERATE_PRINT_PREVIEW, OPERATE_DELETE, OPERATE_EXPORT})
        QVERIFY(model.setSampleState({id}, type, true, false, SampleCondition()));
    QCOMPARE(layout.count(), 0);
    QCOMPARE(answerer.shownCount(), 0);

    QVERIFY(!model.setSampleState({}, OPERATE_AUDIT, true, false, SampleCondition()));
    QVERIFY(!model.deleteSamples({}, false, SampleCondition()));
    QCOMPARE(answerer.texts(),
        QStringList({"Please select the sample before operating", "Please select the sample before operating"}));
    QCOMPARE(column(*m_db, "State"), QStringList(QString("%1:0").arg(id)));
    QCOMPARE(m_db->count("E_Sample"), 1);
}

// The refused update concerns the second sample, so in the call by Ids the first may already be
// marked when the failure comes. Both must end unmarked, which takes one transaction around them,
// and the rows in memory may change only after it has succeeded.
void TestSampleModels::failedStateMarkChangesNothing()
{
    DialogAnswerer answerer;
    const int first = addSample("S1", onDay("08:00:00"));
    const int second = addSample("S2", onDay("09:00:00"));
    QVERIFY(m_db->failOn("refuse", "update", "E_Sample", QStringLiteral("old.Id = %1").arg(second)));
    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(dayCondition(), 0, false);
    QSignalSpy audits(&model, &SampleModel::auditStateChanged);
    QSignalSpy layout(&model, &SampleModel::layoutChanged);

    QVERIFY(!model.setSampleState({first, second}, OPERATE_AUDIT, true, false, SampleCondition()));
    QVERIFY(!model.setSampleState({}, OPERATE_COMM, true, true, dayCondition()));

    QCOMPARE(answerer.texts(), QStringList({"Update failed!", "Update failed!"}));
    QCOMPARE(column(*m_db, "State"), QStringList({QString("%1:0").arg(first), QString("%1:0").arg(second)}));
    QCOMPARE(model.rows().at(0).State, 0);
    QCOMPARE(model.rows().at(1).State, 0);
    QCOMPARE(model.rows().at(1).Checker, QString());
    QCOMPARE(audits.count(), 0);
    QCOMPARE(layout.count(), 0);
}

void TestSampleModels::deletion_data()
{
    QTest::addColumn<bool>("byCondition");
    QTest::newRow("by ids") << false;
    QTest::newRow("by condition") << true;
}

// Deletes both measurements of S1, by their Ids or by a condition that selects the same two. The
// condition leaves Match open, as the first one is not the match.
void TestSampleModels::deletion()
{
    QFETCH(bool, byCondition);
    const int first = addSample("S1", onDay("08:00:00"), 0);
    const int repeat = addSample("S1", onDay("09:00:00"));
    const int kept = addSample("S2", onDay("10:00:00"));
    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(dayCondition(), 0, false);
    QSignalSpy deleted(&model, &SampleModel::itemDelete);

    QVERIFY(model.deleteSamples({first, repeat}, byCondition, dayCondition("S1")));

    QCOMPARE(m_db->count("E_Sample"), 1);
    for (int id : {first, repeat}) {
        QCOMPARE(dependentRows(id), 0);
        QVERIFY(!QFile::exists(m_db->programPath() + "/data/" + m_files.value(id)));
    }
    // The rows and the file of the other sample show that the deletion reached no further than it
    // was told.
    QCOMPARE(dependentRows(kept), 4);
    QCOMPARE(m_db->dataFiles(), QStringList(m_files.value(kept)));
    QCOMPARE(deleted.count(), 1);
    if (byCondition) {
        QVERIFY(model.rows().isEmpty()); // the page reloads on itemDelete
    } else {
        QCOMPARE(model.rows().size(), 1);
        QCOMPARE(model.rows().first().Id, kept);
    }

    // A condition that selects nothing deletes nothing and says nothing.
    QVERIFY(model.deleteSamples({}, true, dayCondition("none")));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(m_db->count("E_Sample"), 1);
}

void TestSampleModels::failedDeletionKeepsEverything()
{
    const int first = addSample("S1", onDay("08:00:00"));
    const int second = addSample("S2", onDay("09:00:00"));
    // The refusal comes from a dependent table, not from E_Sample, and for one of the two samples
    // only, so every row deleted up to then has to return.
    QVERIFY(m_db->failOn("refuse", "delete", "E_SampleCusPara", QStringLiteral("old.SampleId = %1").arg(second)));
    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(dayCondition(), 0, false);
    QSignalSpy deleted(&model, &SampleModel::itemDelete);

    QVERIFY(!model.deleteSamples({first, second}, false, SampleCondition()));
    // By condition the Ids may be empty; this call selects both samples and fails on the same row.
    QVERIFY(!model.deleteSamples({}, true, dayCondition()));

    QCOMPARE(m_db->count("E_Sample"), 2);
    QCOMPARE(dependentRows(first), 4);
    QCOMPARE(dependentRows(second), 4);
    QCOMPARE(m_db->dataFiles().size(), 2); // the files outlive a rolled-back delete
    QCOMPARE(model.rows().size(), 2);
    QCOMPARE(deleted.count(), 0);
}

// The numbers in the columns are places in the list of times, not Ids; the test translates them.
// The successor is an audited repeat if there is one, then the latest time, and for equal times
// the higher Id. In the second row the audited one of 08:00 thus goes before the one of 09:00.
void TestSampleModels::deletionHandsTheMatchOn_data()
{
    // Three measurements of S11 on kDay at these times; the last is the match.
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QList<int>>("audited"); // measurements carrying the audit mark
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<bool>("byCondition"); // deletes the match of the day by condition
    QTest::addColumn<int>("expected"); // the measurement holding Match 1 afterwards, -1: none left

    const QStringList times = {"08:00:00", "09:00:00", "10:00:00"};
    QTest::newRow("match deleted: newest repeat") << times << QList<int>() << QList<int> {2} << false << 1;
    QTest::newRow("match deleted: audited repeat first") << times << QList<int> {0} << QList<int> {2} << false << 0;
    QTest::newRow("match deleted: same time, higher Id")
        << QStringList({"09:00:00", "09:00:00", "10:00:00"}) << QList<int>() << QList<int> {2} << false << 1;
    // The list of deleted measurements stays empty, as the condition finds the match, the third
    // one, itself.
    QTest::newRow("match deleted by condition") << times << QList<int>() << QList<int>() << true << 1;
    QTest::newRow("repeat deleted: match stays") << times << QList<int>() << QList<int> {1} << false << 2;
    QTest::newRow("all deleted") << times << QList<int>() << QList<int> {0, 1, 2} << false << -1;
}

void TestSampleModels::deletionHandsTheMatchOn()
{
    QFETCH(QStringList, times);
    QFETCH(QList<int>, audited);
    QFETCH(QList<int>, deleted);
    QFETCH(bool, byCondition);
    QFETCH(int, expected);
    QList<int> ids;
    // The comparison with the last place gives the Match value: 0 for the repeats and 1 for the
    // last.
    for (int i = 0; i < times.size(); ++i)
        ids << addSample(
            "S11", onDay(times.at(i)), i == times.size() - 1, audited.contains(i) ? int(SAMPLE_STATE_AUDITED) : 0);
    // Matches of another day and of another number are none of this deletion's business.
    const int otherDay = addSample("S11", onDay("07:00:00", kDay.addDays(1)), 1);
    const int otherNo = addSample("S12", onDay("07:00:00"), 1);

    SampleModel review(SampleModel::MODE_REVIEW_LIST);
    review.setPageSize(10);
    // The model has all samples loaded before the deletion, so the new match can be checked in its
    // rows without another query.
    review.query(SampleCondition(), 0, false);
    QList<int> deletedIds;
    for (int i : deleted)
        deletedIds << ids.at(i);
    QVERIFY(review.deleteSamples(deletedIds, byCondition, dayCondition("S11", 1)));

    QStringList matches;
    for (int i = 0; i < ids.size(); ++i) {
        // Builds the expected column in Id order: deleted measurements are left out, including the
        // last one when the condition removed it, and only the expected successor has 1.
        if (!deleted.contains(i) && !(byCondition && i == times.size() - 1))
            matches << QStringLiteral("%1:%2").arg(ids.at(i)).arg(i == expected ? 1 : 0);
    }
    matches << QStringLiteral("%1:1").arg(otherDay) << QStringLiteral("%1:1").arg(otherNo);
    QCOMPARE(column(*m_db, "Match"), matches);
    // By Ids the model updates the rows it holds, so the successor must already show Match 1.
    // After a deletion by condition the rows wait for the page to reload and are not looked at.
    if (!byCondition && expected != -1) {
        const auto row = std::find_if(review.rows().cbegin(), review.rows().cend(),
            [&](const SampleInfo &info) { return info.Id == ids.at(expected); });
        QVERIFY(row != review.rows().cend());
        QCOMPARE(row->Match, 1);
    }

    // The Sample page lists the number again, through the measurement that holds the match.
    SampleModel samplePage(SampleModel::MODE_SAMPLE_LIST);
    samplePage.query(dayCondition(QString(), 1), 0, false);
    QStringList listed;
    for (const SampleInfo &info : samplePage.rows())
        listed << QStringLiteral("%1:%2").arg(info.SampleNo).arg(info.Id);
    // S12 comes first although its 07:00 is the earliest time: it was stored last and has the
    // highest Id, and the list runs by Id downwards. S11 is missing only when no measurement of it
    // is left.
    QStringList shown = {QStringLiteral("S12:%1").arg(otherNo)};
    if (expected != -1)
        shown.append(QStringLiteral("S11:%1").arg(ids.at(expected)));
    QCOMPARE(listed, shown);
}

// An edit writes the patient's data but not the marks or the match, which have their own
// operations. The edited copy carries State 0 and Match 0, and neither may reach the database or
// the row in the list.
void TestSampleModels::updateSample()
{
    const int id = addSample("S1", onDay("08:00:00"), 1, SAMPLE_STATE_PRINTED);
    SampleModel model(SampleModel::MODE_SAMPLE_LIST);
    model.query(dayCondition(), 0, false);

    SampleInfo edited = model.rows().first();
    edited.Name = QStringLiteral("Li Wei");
    edited.State = 0; // never written by the update
    edited.Match = 0;
    QVERIFY(model.updateSample(edited));
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", id).toString(), QString("Li Wei"));
    QCOMPARE(m_db->scalar("select State from E_Sample where Id = ?", id).toInt(), int(SAMPLE_STATE_PRINTED));
    QCOMPARE(m_db->scalar("select Match from E_Sample where Id = ?", id).toInt(), 1);
    QCOMPARE(model.rows().first().Name, QString("Li Wei"));
    QCOMPARE(model.rows().first().State, int(SAMPLE_STATE_PRINTED));

    // The condition "1" is true for each row, so any update of E_Sample fails from here on.
    QVERIFY(m_db->failOn("refuse", "update", "E_Sample", "1"));
    edited.Name = QStringLiteral("Wang Fang");
    QVERIFY(!model.updateSample(edited));
    // The row keeps the name of the last successful update, so the list never shows an edit that
    // was not stored.
    QCOMPARE(model.rows().first().Name, QString("Li Wei"));
}

// S6 is stored to show that the move stays within one number; it is left out of the comparison by
// taking the first three rows.
void TestSampleModels::repeatMatchMove()
{
    const int oldest = addSample("S5", onDay("08:00:00"), 0);
    const int middle = addSample("S5", onDay("09:00:00"), 0);
    const int newest = addSample("S5", onDay("10:00:00"), 1);
    addSample("S6", onDay("10:00:00"), 1);
    SampleRepeatModel model;
    model.query(dayCondition("S5"));
    QSignalSpy checked(&model, &SampleRepeatModel::rowChecked);

    QCOMPARE(model.repeats().size(), 3);
    QCOMPARE(model.repeats().at(0).Id, newest);
    QCOMPARE(model.rowCount(), SampleRepeatModel::MIN_LINES);
    QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Column 0 is a bare check box: it has a check state but no text. It alone can be checked, and
    // lines without a measurement refuse both flags and data.
    QVERIFY(!model.data(model.index(0, 0)).isValid());
    QCOMPARE(model.data(model.index(2, 2)).toDateTime(), onDay("08:00:00"));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable));
    QCOMPARE(model.flags(model.index(3, 0)), Qt::NoItemFlags);
    QVERIFY(!model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole));

    // Checking the oldest moves the match to it.
    QVERIFY(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.at(0).at(0).toInt(), 2);
    QCOMPARE(column(*m_db, "Match").mid(0, 3),
        QStringList({QString("%1:1").arg(oldest), QString("%1:0").arg(middle), QString("%1:0").arg(newest)}));
    QList<SampleInfo> matched;
    model.matchedSamples(matched);
    QCOMPARE(matched.size(), 1);
    QCOMPARE(matched.first().Id, oldest);

    // Unchecking the match does nothing.
    QVERIFY(model.setData(model.index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(checked.count(), 1);

    // An audited match is not displaced.
    QVERIFY(model.setSampleState({oldest}, OPERATE_AUDIT, 1));
    // Row 0 is the newest measurement. The audited one keeps the match, and neither the database
    // nor the signal moves.
    model.setMatched(0);
    QCOMPARE(checked.count(), 1);
    QCOMPARE(m_db->scalar("select Match from E_Sample where Id = ?", oldest).toInt(), 1);
    QCOMPARE(m_db->scalar("select Match from E_Sample where Id = ?", newest).toInt(), 0);

    model.clear();
    QCOMPARE(model.rowCount(), SampleRepeatModel::MIN_LINES);
    QVERIFY(model.repeats().isEmpty());
}

// If the first write stayed in place, the number would have two matches. The rollback must undo it
// in the database, and the rows in memory must show the old match as well.
void TestSampleModels::repeatMatchMoveRolledBack()
{
    const int older = addSample("S5", onDay("08:00:00"), 0);
    const int newer = addSample("S5", onDay("09:00:00"), 1);
    // The new match is written first; the old one's reset fails.
    QVERIFY(m_db->failOn("refuse", "update", "E_Sample", QStringLiteral("old.Id = %1").arg(newer)));
    SampleRepeatModel model;
    model.query(dayCondition("S5"));
    QSignalSpy checked(&model, &SampleRepeatModel::rowChecked);

    model.setMatched(1);

    // The signal is sent although the move failed, unlike the refusal for an audited match, which
    // sends none.
    QCOMPARE(checked.count(), 1);
    QCOMPARE(column(*m_db, "Match"), QStringList({QString("%1:0").arg(older), QString("%1:1").arg(newer)}));
    QCOMPARE(model.repeats().at(0).Match, 1);
    QCOMPARE(model.repeats().at(1).Match, 0);
}

void TestSampleModels::repeatStateMarks()
{
    DialogAnswerer answerer;
    const int id = addSample("S5", onDay("08:00:00"));
    SampleRepeatModel model;
    model.query(dayCondition("S5"));
    QSignalSpy audits(&model, &SampleRepeatModel::auditStateChanged);

    QVERIFY(model.setSampleState({id}, OPERATE_AUDIT, 1));
    QCOMPARE(m_db->scalar("select Checker from E_Sample where Id = ?", id).toString(), QString("Dr. Chen"));
    QCOMPARE(model.repeats().first().State, int(SAMPLE_STATE_AUDITED));
    QVERIFY(model.setSampleState({id}, OPERATE_PRINT, 1));
    QVERIFY(model.repeats().first().ReportTime.isValid());
    QVERIFY(model.setSampleState({id}, OPERATE_AUDIT, 0));
    QCOMPARE(m_db->scalar("select Checker from E_Sample where Id = ?", id).toString(), QString());
    QCOMPARE(m_db->scalar("select State from E_Sample where Id = ?", id).toInt(), int(SAMPLE_STATE_PRINTED));
    // Here each successful mark sends auditStateChanged, the print included; SampleModel sends it
    // for audits only.
    QCOMPARE(audits.count(), 3);

    QVERIFY(model.setSampleState({id}, OPERATE_PRINT_PREVIEW, 1));
    QCOMPARE(audits.count(), 3);
    // The empty selection is refused before the type is looked at, so even a preview, which marks
    // nothing, asks for a sample.
    QVERIFY(!model.setSampleState({}, OPERATE_PRINT_PREVIEW, 1));
    QVERIFY(m_db->failOn("refuse", "update", "E_Sample", "1"));
    QVERIFY(!model.setSampleState({id}, OPERATE_COMM, 1));
    QCOMPARE(model.repeats().first().State, int(SAMPLE_STATE_PRINTED));
    QCOMPARE(audits.count(), 3);
    QCOMPARE(answerer.texts(), QStringList({"Please select the sample before operating", "Update failed!"}));

    // The row is found by its Id and takes over the State alone; the number in the argument is
    // ignored.
    SampleInfo changed;
    changed.Id = id;
    changed.State = 5;
    changed.SampleNo = QStringLiteral("other");
    model.updateSampleState(changed);
    QCOMPARE(model.repeats().first().State, 5);
    QCOMPARE(model.repeats().first().SampleNo, QString("S5"));
}

void TestSampleModels::repeatResultRows()
{
    QSqlDatabase db = m_db->db();
    // The results need no row in E_Sample, so plain numbers serve as sample Ids.
    auto storeResult = [&](int sampleId, const QString &wbcState) {
        SampleResultData result;
        result.SampleId = sampleId;
        // One character for each standard parameter: '3' stands for an edited value here and '2'
        // for one that is not. Only the WBC differs between the two samples, so any difference in
        // the rows comes from it.
        result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
        result.Para.ValueFlag[PARA_WBC] = wbcState.at(0);
        result.Para.Values[PARA_WBC] = 10.0;
        result.Para.Values[PARA_LYMPH_NUM] = 2.0; // stale against the edited WBC
        result.Para.Values[PARA_LYMPH_PER] = 30.0;
        result.Para.Values[PARA_NEUT_NUM] = 6.0;
        result.Para.Values[PARA_PLT] = 300.0;
        PendingFileRemovals files;
        db.transaction();
        return SampleResultTable(db).insert(result, files) && files.commit(db);
    };
    QVERIFY(storeResult(1, "3"));
    QVERIFY(storeResult(2, "2"));
    QVector<ParaUnitInfo> units = m_db->settings()->paraUnits();
    // The list of units is indexed with the parameter constants, so its order must stay that of
    // the parameters. Hiding one parameter must cost exactly one row.
    units[PARA_MID_NUM].IsShow = false;
    m_db->settings()->setParaUnits(units);

    auto rowsOf = [](int sampleId) {
        // Starts with one empty entry and takes it away afterwards. If loadResultRows replaced the
        // contents, a real row would be lost and the counts below would be one short.
        QVector<ResultItemInfo> rows(1); // appended to, not replaced
        SampleRepeatModel::loadResultRows(sampleId, -1, rows);
        rows.removeFirst();
        QMap<int, QString> results;
        for (const ResultItemInfo &row : rows)
            results[row.ParaIndex] = row.Result;
        return qMakePair(rows.size(), results);
    };
    // Edited WBC: the counts follow it.
    const auto edited = rowsOf(1);
    QCOMPARE(edited.first, STANDARD_PARA_COUNT - 1);
    QVERIFY(!edited.second.contains(PARA_MID_NUM));
    // 30 % of a WBC of 10.0 is 3.00, in place of the stored 2.0.
    QCOMPARE(edited.second.value(PARA_LYMPH_NUM), QString("3.00"));
    // Not edited: the stored counts, with NLR and PLR computed.
    const auto plain = rowsOf(2);
    QCOMPARE(plain.second.value(PARA_LYMPH_NUM), QString("2.00"));
    // 6.0 / 2.0 gives an NLR of 3.00, and 300.0 / 2.0 a PLR of 150.00; neither is stored by
    // storeResult.
    QCOMPARE(plain.second.value(PARA_NLR), QString("3.00"));
    QCOMPARE(plain.second.value(PARA_PLR), QString("150.00"));
    // A sample without a result adds no rows at all, not even empty ones.
    QCOMPARE(rowsOf(99).first, 0);
}

QTEST_MAIN(TestSampleModels)
#include "tst_samplemodels.moc"
