/*
 * Checks the database tables for sample results and quality-control data against a fixture
 * database, together with the scatter files that belong to their rows. A test fills a record,
 * writes it through a table class, and reads it back through the same class or with plain SQL.
 * Inserts that write scatter files and deletes that drop them report to a PendingFileRemovals
 * object, and its commit, rollback or committed call then decides which files stay on disk. That
 * call has to come after the table calls, because the file checks depend on it. Tests that touch
 * the database build their own fixture, so no rows or files pass from one to the next.
 */
#include "BaseDatabaseFixture.h"
#include "QueryScalar.h"
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "common/ParaIndex.h"
#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjEditTable.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "database/QcOutControlTable.h"
#include "database/QcXbResultTable.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleCusParaTable.h"
#include "database/SampleEditTable.h"
#include "database/SampleResultTable.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {
using StorageFixture = BaseDatabaseFixture;

// The null default lets queries without a placeholder leave out the bound value; queries with a
// "?" pass it as the third argument.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariant &bound = QVariant())
{
    return queryScalar(db, sql, bound);
}

// Reads the names straight from the table, so the tests can find a row's file without going
// through the class under test. Ordering by Id makes position follow insertion order, and callers
// rely on that: names.at(2) is the file of the third inserted row.
QStringList storedFileNames(QSqlDatabase db, const QString &table)
{
    QStringList names;
    QSqlQuery query(db);
    // A table name cannot be a bound parameter in SQL, so it is placed into the text; callers pass
    // fixed names only.
    query.exec(QStringLiteral("select DiffDataFileName from %1 order by Id").arg(table));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// A result whose every stored field holds a value of its own.
SampleResultData fullResult(int sampleId, int deviceType)
{
    // Callers change single fields of the returned record to build their special case.
    // DiffDataFileName stays unset here, which makes an insert write a new scatter file and choose
    // its name.
    SampleResultData r;
    r.SampleId = sampleId;
    // Gives 1.25, 4.75, 8.25 and so on, so two swapped parameters cannot compare equal. These are
    // multiples of 0.25, which a double holds exactly, and that matters where whole vectors are
    // compared without tolerance.
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i)
        r.Para.Values[i] = 1.25 + i * 3.5;
    // 29 characters, the length of the current layout, so reading must hand the text back
    // unchanged. A shorter text of the older layout would be widened on the way out.
    r.Para.ValueFlag = QStringLiteral("23202323202323202323202323202");
    // Commas and both kinds of quote are included on purpose: they would break SQL put together
    // from strings, or a list split at the wrong place.
    r.Para.RefRange = QStringLiteral("4.0-10.0,it's \"quoted\"");
    r.Para.ValueUnit = QStringLiteral("10^9/L,g/L,'fL'");
    r.Para.BaseType = 1;
    r.Para.DeviceType = deviceType;
    // The tiny and the negative value show whether the stored form of a histogram keeps full
    // precision and sign. A fixed number of decimals would turn 1e-9 into 0.
    r.WbcChart = {0.5, 1.5, 2.25, 1e-9, -3.0};
    r.RbcChart = {10, 20, 30, 40};
    r.PltChart = {7.75};
    // The markers are all different, so a mix-up between two of the eight columns shows in the
    // comparison.
    r.WbcLd = 11;
    r.WbcT1 = 12;
    r.WbcT2 = 13;
    r.WbcUd = 14;
    r.RbcLd = 21;
    r.RbcUd = 22;
    r.PltLd = 31;
    r.PltUd = 32;
    r.WbcChartPix = QStringLiteral("wbc'pix");
    r.RbcChartPix = QStringLiteral("rbc\"pix");
    r.PltChartPix = QStringLiteral("plt pix");
    r.DiffChartPix = QStringLiteral("diff'pix");
    r.BasoChartPix = QStringLiteral("baso'pix");
    // The scatter points do not travel in the row itself: they are written to the result's own
    // file, and the row keeps that file's name.
    r.DiffX = {1, 2, 3};
    r.DiffY = {4, 5, 6};
    r.DiffZ = {7, 8, 9};
    r.DiffType = {1, 2, 3};
    r.BasoX = {25, 30};
    r.BasoY = {60, 70};
    return r;
}

// Builds a run for the QC file with this id. The result inside carries sample id -1, since a run
// belongs to a QC file and not to a sample; the time is passed to insert separately.
QcLjResultInfo ljRun(int ljId)
{
    QcLjResultInfo run;
    run.LjId = ljId;
    run.Result = fullResult(-1, 3);
    return run;
}

// Inserts results in one transaction and commits it.
bool insertCommitted(QSqlDatabase db, const QList<SampleResultData> &results)
{
    // One tracker covers the whole batch, so a failure at any record also takes back the files
    // written for the records before it.
    PendingFileRemovals files;
    db.transaction();
    SampleResultTable table(db);
    for (const SampleResultData &r : results) {
        if (!table.insert(r, files)) {
            // Rolls back the rows and removes the files already written for them. Failure is
            // returned as a bool because a QVERIFY in here would leave only this helper, not the
            // test that called it.
            files.rollback(db);
            return false;
        }
    }
    // Commits the database and then settles the files; the result is false if that fails.
    return files.commit(db);
}

// The state text of the older layout, with a letter per position so that
// every move can be seen; and the 29-character form it must be read as.
const QString kOldFlag = QStringLiteral("abcdefghijklmnopqrstuvw");
// The 23 characters grow to 29 by inserting "000" after the third and again after the sixth: abc +
// 000 + def + 000 + the remaining 17. The inserted positions read as state '0'.
const QString kWidenedFlag = QStringLiteral("abc000def000ghijklmnopqrstuvw");
} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data supplies
// the rows for the slot of the same name, which then runs once per row and picks up its values
// with QFETCH.
class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void fullResultRoundTrip_data();
    void fullResultRoundTrip();
    void basoFallback_data();
    void basoFallback();
    void editKeepsValuesFromBeforeFirstEdit();
    void shortStateTextIsWidened();
    void deleteRemovesFilesOnlyAfterCommit();
    void rolledBackInsertRemovesWrittenFiles();
    void unwritableScatterFileInsertsNothing();
    void tamperedFileNameRemovesNothing_data();
    void tamperedFileNameRemovesNothing();
    void selectsEmptyOrAppendAsEachTableSays();
    void researchValuesEachInOwnColumn();
    void customParameterResults();
    void ljFilesRoundTrip();
    void ljRunsFoundByFileAndTime();
    void ljRunReadById();
    void ljRunDeletesSettleFiles();
    void xbRuns();
    void outOfControlReasonsAsIntBlob();
};

// Both device types are run because reading a five-part result takes a path of its own for BASO
// points, and the device type itself must survive storage.
void TestStorage::fullResultRoundTrip_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::newRow("three-part") << 3;
    QTest::newRow("five-part") << 5;
}

// Stores one full record and compares it field by field after the read. It then checks the
// narrower parameter select, which must agree on values and states but leaves other fields alone,
// and last a sample that has no result.
void TestStorage::fullResultRoundTrip()
{
    QFETCH(int, deviceType);
    StorageFixture fx;
    QVERIFY(fx.isValid());
    const SampleResultData in = fullResult(42, deviceType);
    QVERIFY(insertCommitted(fx.db(), {in}));

    QList<SampleResultData> out;
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(42, out));
    QCOMPARE(out.size(), 1);
    const SampleResultData &r = out.first();
    QVERIFY(r.Id > 0);
    QCOMPARE(r.SampleId, 42);
    // Only the first STORED_RESULT_COUNT values have columns in this table, so the comparison
    // stops there.
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        QCOMPARE(r.Para.Values.at(i), in.Para.Values.at(i));
    // The input did hold numbers for these two, but they are not stored with the result and come
    // back as -1, the mark for no value.
    QCOMPARE(r.Para.Values.at(PARA_NLR), -1.0);
    QCOMPARE(r.Para.Values.at(PARA_PLR), -1.0);
    QCOMPARE(r.Para.ValueFlag, in.Para.ValueFlag);
    QCOMPARE(r.Para.RefRange, in.Para.RefRange);
    QCOMPARE(r.Para.ValueUnit, in.Para.ValueUnit);
    QCOMPARE(r.Para.BaseType, 1);
    QCOMPARE(r.Para.DeviceType, deviceType);
    QCOMPARE(r.WbcChart, in.WbcChart);
    QCOMPARE(r.RbcChart, in.RbcChart);
    QCOMPARE(r.PltChart, in.PltChart);
    QCOMPARE(QVector<int>({r.WbcLd, r.WbcT1, r.WbcT2, r.WbcUd, r.RbcLd, r.RbcUd, r.PltLd, r.PltUd}),
        QVector<int>({11, 12, 13, 14, 21, 22, 31, 32}));
    QCOMPARE(r.WbcChartPix, in.WbcChartPix);
    QCOMPARE(r.RbcChartPix, in.RbcChartPix);
    QCOMPARE(r.PltChartPix, in.PltChartPix);
    QCOMPARE(r.DiffChartPix, in.DiffChartPix);
    QCOMPARE(r.BasoChartPix, in.BasoChartPix);
    // The points come back from the result's own file in the data folder.
    QVERIFY(PendingFileRemovals::isScatterFileName(r.DiffDataFileName));
    QVERIFY(fx.dataFileExists(r.DiffDataFileName));
    QCOMPARE(r.DiffX, in.DiffX);
    QCOMPARE(r.DiffY, in.DiffY);
    QCOMPARE(r.DiffZ, in.DiffZ);
    QCOMPARE(r.DiffType, in.DiffType);
    QCOMPARE(r.BasoX, in.BasoX);
    QCOMPARE(r.BasoY, in.BasoY);

    QList<SampleParameter> params;
    QVERIFY(SampleResultTable(fx.db()).selectParamsBySampleId(42, params));
    QCOMPARE(params.size(), 1);
    QCOMPARE(params.first().Values.mid(0, STORED_RESULT_COUNT), in.Para.Values.mid(0, STORED_RESULT_COUNT));
    QCOMPARE(params.first().ValueFlag, in.Para.ValueFlag);
    // This select does not fetch the reference range or the device type. The type therefore reads
    // 3 even in the five-part row, where 5 was stored, so callers must not use it to tell the
    // devices apart.
    QVERIFY(params.first().RefRange.isNull());
    QCOMPARE(params.first().DeviceType, 3);

    QList<SampleResultData> none;
    // Finding no row counts as success with nothing added; false is kept for a query that fails.
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(43, none));
    QVERIFY(none.isEmpty());
}

// Only a five-part result without BASO points gets the fallback. The other two rows pin down its
// limits: real points are not replaced, and a three-part result without points stays empty.
void TestStorage::basoFallback_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<bool>("withBaso");
    QTest::addColumn<bool>("expectHistogram");
    QTest::newRow("five-part without BASO points") << 5 << false << true;
    QTest::newRow("five-part with BASO points") << 5 << true << false;
    QTest::newRow("three-part") << 3 << false << false;
}

// When a five-part result has no BASO points, reading fills BasoX with the WBC histogram. Sample
// results and QC runs are read by different classes, so the same record goes through both tables
// and must come out alike.
void TestStorage::basoFallback()
{
    QFETCH(int, deviceType);
    QFETCH(bool, withBaso);
    QFETCH(bool, expectHistogram);
    StorageFixture fx;
    QVERIFY(fx.isValid());
    SampleResultData in = fullResult(7, deviceType);
    if (!withBaso) {
        in.BasoX.clear();
        in.BasoY.clear();
    }
    QVERIFY(insertCommitted(fx.db(), {in}));
    PendingFileRemovals files;
    QcLjResultInfo run = ljRun(1);
    run.Result = in;
    QVERIFY(QcLjResultTable(fx.db()).insert(run, QDateTime(QDate(2024, 3, 5), QTime(8, 0)), files));
    // This insert ran outside an explicit transaction, so the row is already in the database.
    // committed() settles the files without issuing a commit, where commit(db) would do both.
    files.committed();

    QList<SampleResultData> out;
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(7, out));
    SampleResultData qc;
    QVERIFY(QcLjResultTable(fx.db()).selectById(run.Id, qc));
    // value(0) gives a default record if the list is empty, so a missing row shows up as a failed
    // comparison instead of an out-of-range access.
    for (const SampleResultData &r : {out.value(0), qc}) {
        if (expectHistogram)
            QCOMPARE(r.BasoX, in.WbcChart);
        else
            QCOMPARE(r.BasoX, in.BasoX);
    }
}

// Follows an edited result through its life: the values from before the first edit are copied to a
// table of their own, later edits change the result only, and a restore writes the copy back and
// deletes it.
void TestStorage::editKeepsValuesFromBeforeFirstEdit()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    SampleResultData original = fullResult(5, 3);
    // The three states are set by hand so that the later read of WBC, RBC and PLT meets two valid
    // states and one invalid one.
    original.Para.ValueFlag[PARA_WBC] = QLatin1Char('2');
    original.Para.ValueFlag[PARA_RBC] = QLatin1Char('0');
    original.Para.ValueFlag[PARA_PLT] = QLatin1Char('3');
    QVERIFY(insertCommitted(fx.db(), {original}));
    QList<SampleResultData> stored;
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(5, stored));
    const int resultId = stored.value(0).Id;

    // First edit: the pre-edit values go to E_SampleEdit with the new ones.
    SampleParameter edited = original.Para;
    edited.Values[PARA_WBC] = 99.5;
    edited.ValueFlag[PARA_WBC] = QLatin1Char('3');
    // A marker that must not reach the database: updateValues writes values and states, and the
    // stored reference range is checked below to be the original one.
    edited.RefRange = QStringLiteral("not written");
    // The copy and the update share one transaction. If only the update were kept, the original
    // values would be lost; if only the copy were kept, the sample would look edited when it is
    // not.
    QVERIFY(fx.db().transaction());
    QVERIFY(SampleEditTable(fx.db()).insert(5, original.Para));
    QVERIFY(SampleResultTable(fx.db()).updateValues(resultId, edited));
    QVERIFY(fx.db().commit());
    // A second edit changes the result only.
    edited.Values[PARA_RBC] = 7.25;
    // No second insert into E_SampleEdit goes with this one. A further row would hold already
    // edited values and make it unclear which one to restore.
    QVERIFY(SampleResultTable(fx.db()).updateValues(resultId, edited));

    QList<SampleParameter> kept;
    QVERIFY(SampleEditTable(fx.db()).selectBySampleId(5, kept));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().Values.mid(0, STORED_RESULT_COUNT), original.Para.Values.mid(0, STORED_RESULT_COUNT));
    QCOMPARE(kept.first().Values.at(PARA_NLR), -1.0);
    QCOMPARE(kept.first().Values.at(PARA_PLR), -1.0);
    QCOMPARE(kept.first().ValueFlag, original.Para.ValueFlag);

    // The edit touched values and states only.
    stored.clear();
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(5, stored));
    QCOMPARE(stored.first().Para.Values.at(PARA_WBC), 99.5);
    QCOMPARE(stored.first().Para.Values.at(PARA_RBC), 7.25);
    QCOMPARE(stored.first().Para.RefRange, original.Para.RefRange);
    QCOMPARE(stored.first().Para.ValueUnit, original.Para.ValueUnit);
    QCOMPARE(stored.first().WbcChart, original.WbcChart);
    QCOMPARE(stored.first().WbcChartPix, original.WbcChartPix);

    // WBC ('2') and PLT ('3', valid and edited) are valid in the kept state
    // text; RBC ('0') is not and gives 0.
    double wbc = -5, rbc = -5, plt = -5;
    QVERIFY(SampleEditTable(fx.db()).selectWbcRbcPlt(5, wbc, rbc, plt));
    QCOMPARE(wbc, original.Para.Values.at(PARA_WBC));
    QCOMPARE(rbc, 0.0);
    QCOMPARE(plt, original.Para.Values.at(PARA_PLT));
    // Sample 6 has no kept row. The call still succeeds and sets the three values to 0, replacing
    // those left over from the call above.
    QVERIFY(SampleEditTable(fx.db()).selectWbcRbcPlt(6, wbc, rbc, plt));
    QCOMPARE(QVector<double>({wbc, rbc, plt}), QVector<double>({0, 0, 0}));

    // Restore: the kept values go back and the kept row goes.
    QVERIFY(SampleResultTable(fx.db()).updateValues(resultId, kept.first()));
    QVERIFY(SampleEditTable(fx.db()).deleteBySampleId(5));
    stored.clear();
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(5, stored));
    QCOMPARE(stored.first().Para.Values.mid(0, STORED_RESULT_COUNT), original.Para.Values.mid(0, STORED_RESULT_COUNT));
    QCOMPARE(stored.first().Para.ValueFlag, original.Para.ValueFlag);
    kept.clear();
    QVERIFY(SampleEditTable(fx.db()).selectBySampleId(5, kept));
    QVERIFY(kept.isEmpty());
}

// Stores the 23-character state text through three tables and reads it back by each route. The
// widening happens on reading, not on writing: one of the reads below still returns the short text
// from the database.
void TestStorage::shortStateTextIsWidened()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    SampleResultData old = fullResult(9, 3);
    old.Para.ValueFlag = kOldFlag;
    QVERIFY(insertCommitted(fx.db(), {old}));
    QVERIFY(SampleEditTable(fx.db()).insert(9, old.Para));
    PendingFileRemovals files;
    QcLjResultInfo run = ljRun(3);
    run.Result.Para.ValueFlag = kOldFlag;
    QVERIFY(QcLjResultTable(fx.db()).insert(run, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), files));
    QVERIFY(QcLjEditTable(fx.db()).insert(run));
    files.committed();

    QList<SampleResultData> results;
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(9, results));
    QCOMPARE(results.value(0).Para.ValueFlag, kWidenedFlag);
    QList<SampleParameter> params;
    QVERIFY(SampleResultTable(fx.db()).selectParamsBySampleId(9, params));
    QCOMPARE(params.value(0).ValueFlag, kWidenedFlag);
    params.clear();
    QVERIFY(SampleEditTable(fx.db()).selectBySampleId(9, params));
    QCOMPARE(params.value(0).ValueFlag, kWidenedFlag);

    SampleResultData qc;
    QVERIFY(QcLjResultTable(fx.db()).selectById(run.Id, qc));
    QCOMPARE(qc.Para.ValueFlag, kWidenedFlag);
    QList<QcLjResultInfo> runs;
    QVERIFY(QcLjResultTable(fx.db()).selectByLjId(3, runs));
    QCOMPARE(runs.value(0).Result.Para.ValueFlag, kWidenedFlag);
    QcLjResultInfo edit;
    // The lookup goes by the run's own Id, which the caller sets in the record beforehand and the
    // call then fills in. LjId is not set here and plays no part.
    edit.Id = run.Id;
    QVERIFY(QcLjEditTable(fx.db()).selectByLjId(edit));
    QCOMPARE(edit.Result.Para.ValueFlag, kWidenedFlag);
    // This read hands the state text over as stored.
    double wbc = 0, rbc = 0, plt = 0;
    QString flag;
    // A caller of this read has to index the text by the older layout when it is short: 'd' stands
    // at position 3 here, but at position 6 in the widened form.
    QVERIFY(QcLjEditTable(fx.db()).selectWbcRbcPlt(run.Id, wbc, rbc, plt, flag));
    QCOMPARE(flag, kOldFlag);

    // A text of the current layout is read unchanged.
    const QString current = QStringLiteral("abcdefghijklmnopqrstuvwxyz012");
    // The lambda runs at once and gives updateValues a copy of the parameters with only the state
    // text replaced, leaving the old record as it was.
    QVERIFY(SampleResultTable(fx.db()).updateValues(results.value(0).Id, [&] {
        SampleParameter p = old.Para;
        p.ValueFlag = current;
        return p;
    }()));
    results.clear();
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(9, results));
    QCOMPARE(results.value(0).Para.ValueFlag, current);
}

// A delete removes rows inside the transaction but only notes their files. A file cannot be
// brought back by a database rollback, so it may go only once the commit has succeeded.
void TestStorage::deleteRemovesFilesOnlyAfterCommit()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    // In Id order, names 0 and 1 belong to sample 1 and name 2 to sample 2; the checks below use
    // these positions.
    QVERIFY(insertCommitted(fx.db(), {fullResult(1, 3), fullResult(1, 5), fullResult(2, 3)}));
    const QStringList names = storedFileNames(fx.db(), "E_SampleResult");
    QCOMPARE(names.size(), 3);
    for (const QString &name : names)
        QVERIFY(fx.dataFileExists(name));

    // Rolled back: rows and files both stay.
    {
        PendingFileRemovals files;
        QVERIFY(fx.db().transaction());
        QVERIFY(SampleResultTable(fx.db()).deleteBySampleId(1, files));
        // Sample 1 has two results, so two files are noted, and sample 2's file is not among them.
        QCOMPARE(files.removalsOnCommit().size(), 2);
        files.rollback(fx.db());
    }
    QCOMPARE(storedFileNames(fx.db(), "E_SampleResult"), names);
    for (const QString &name : names)
        QVERIFY(fx.dataFileExists(name));
    QList<SampleResultData> back;
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(1, back));
    QCOMPARE(back.size(), 2);
    // The points are read from the file again, which shows that its content survived and not just
    // its name.
    QCOMPARE(back.first().DiffX, fullResult(1, 3).DiffX);

    // Committed: the sample's rows and files go, the other sample's stay.
    {
        PendingFileRemovals files;
        QVERIFY(fx.db().transaction());
        QVERIFY(SampleResultTable(fx.db()).deleteBySampleId(1, files));
        // Between delete and commit the row is already gone for this connection, but the file must
        // still be there.
        QVERIFY(fx.dataFileExists(names.at(0)));
        QVERIFY(files.commit(fx.db()));
        QVERIFY(files.isEmpty());
    }
    QCOMPARE(storedFileNames(fx.db(), "E_SampleResult"), QStringList {names.at(2)});
    QVERIFY(!fx.dataFileExists(names.at(0)));
    QVERIFY(!fx.dataFileExists(names.at(1)));
    QVERIFY(fx.dataFileExists(names.at(2)));

    // A sample without results deletes nothing and succeeds.
    PendingFileRemovals files;
    QVERIFY(SampleResultTable(fx.db()).deleteBySampleId(77, files));
    QVERIFY(files.isEmpty());

    // Deleting everything lists the remaining file, newest row first.
    QVERIFY(insertCommitted(fx.db(), {fullResult(3, 3)}));
    QStringList listed;
    // The remaining row of sample 2 is older than the one just added for sample 3, so its file
    // comes second in the list.
    QVERIFY(SampleResultTable(fx.db()).listDiffDataFileNames(listed));
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(1), names.at(2));
    QVERIFY(SampleResultTable(fx.db()).deleteAll(files));
    // deleteAll ran without an explicit transaction, so its rows are gone already and the noted
    // files can be removed now.
    files.committed();
    QCOMPARE(scalar(fx.db(), "select count(*) from E_SampleResult").toInt(), 0);
    for (const QString &name : listed)
        QVERIFY(!fx.dataFileExists(name));
}

// The reverse of the delete case: an insert writes its file before the commit, so a rollback has
// to remove that file again. Files that were there before the insert must stay.
void TestStorage::rolledBackInsertRemovesWrittenFiles()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    // Opening a file for writing does not create missing folders, so the data folder has to exist
    // before the test places a file in it.
    QDir(fx.dataFile("")).mkpath(".");
    // A record that already names a file of its own keeps it on rollback.
    const QString ownName = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    QFile own(fx.dataFile(ownName));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.close();

    SampleResultData named = fullResult(2, 3);
    named.DiffDataFileName = ownName;
    const SampleResultData fresh = fullResult(1, 5);
    // A single tracker takes the files of both tables, as they share one transaction and must be
    // settled together.
    PendingFileRemovals files;
    QVERIFY(fx.db().transaction());
    QVERIFY(SampleResultTable(fx.db()).insert(fresh, files));
    QVERIFY(SampleResultTable(fx.db()).insert(named, files));
    QcLjResultInfo run = ljRun(4);
    QVERIFY(QcLjResultTable(fx.db()).insert(run, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), files));
    // The caller's records keep no new name: a retry writes fresh files.
    QVERIFY(fresh.DiffDataFileName.isEmpty());
    QVERIFY(run.Result.DiffDataFileName.isEmpty());
    const QStringList written = files.removalsOnRollback();
    // Three records went in but only two files were written, since the named one already had its
    // file. Listing that one here would delete a file the insert did not create.
    QCOMPARE(written.size(), 2);
    for (const QString &name : written)
        QVERIFY(fx.dataFileExists(name));
    files.rollback(fx.db());

    QCOMPARE(scalar(fx.db(), "select count(*) from E_SampleResult").toInt(), 0);
    QCOMPARE(scalar(fx.db(), "select count(*) from E_QcLjResult").toInt(), 0);
    for (const QString &name : written)
        QVERIFY(!fx.dataFileExists(name));
    QVERIFY(fx.dataFileExists(ownName));
    // Looks at the whole folder and not just the known names, so a stray or temporary file left by
    // the rollback would show too.
    QCOMPARE(QDir(fx.dataFile("")).entryList(QDir::Files), QStringList {ownName});

    // Committed, the written files belong to their rows.
    QVERIFY(insertCommitted(fx.db(), {fresh}));
    QVERIFY(fx.dataFileExists(storedFileNames(fx.db(), "E_SampleResult").value(0)));
}

// If the scatter file cannot be written, the insert must fail before a row is stored; otherwise
// the row would name a file that does not exist.
void TestStorage::unwritableScatterFileInsertsNothing()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    // A plain file where the data folder belongs: no scatter file can be written.
    QFile blocker(fx.programFile("/data"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    PendingFileRemovals files;
    QVERIFY(fx.db().transaction());
    QVERIFY(!SampleResultTable(fx.db()).insert(fullResult(1, 3), files));
    QcLjResultInfo run = ljRun(4);
    // A preset id shows whether a failed insert changes the caller's record. It must still be 77
    // afterwards, as only a stored run gets a new id.
    run.Id = 77;
    QVERIFY(!QcLjResultTable(fx.db()).insert(run, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), files));
    QCOMPARE(run.Id, 77);
    QCOMPARE(scalar(fx.db(), "select count(*) from E_SampleResult").toInt(), 0);
    QCOMPARE(scalar(fx.db(), "select count(*) from E_QcLjResult").toInt(), 0);

    // A result that names its file already writes none and is stored.
    SampleResultData named = fullResult(2, 3);
    named.DiffDataFileName = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    // The same transaction goes on after the two failed inserts and can still be committed, so a
    // failed file write does not spoil it.
    QVERIFY(SampleResultTable(fx.db()).insert(named, files));
    QVERIFY(files.commit(fx.db()));
    QCOMPARE(storedFileNames(fx.db(), "E_SampleResult"), QStringList {named.DiffDataFileName});
    QVERIFY(QFileInfo(fx.programFile("/data")).isFile());
}

// Lists names as they might stand in a DiffDataFileName column, with whether each is a plain
// scatter file name. Only a bare UUID counts.
void TestStorage::tamperedFileNameRemovesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("uuid") << "0f8fad5b-d9cb-469f-a165-70867728950e" << true;
    QTest::newRow("parent folder") << "../x" << false;
    // Begins like a valid name, so checking only the start would accept it. By its text the path
    // climbs out of the data folder: data/uuid/../../x comes down to x beside data.
    QTest::newRow("uuid then parent folder") << "0f8fad5b-d9cb-469f-a165-70867728950e/../../x" << false;
    QTest::newRow("absolute path") << "/tmp/0f8fad5b-d9cb-469f-a165-70867728950e" << false;
    QTest::newRow("braces") << "{0f8fad5b-d9cb-469f-a165-70867728950e}" << false;
    // In many regular expression dialects "$" also matches before a final newline, so a pattern
    // ending that way would accept this name.
    QTest::newRow("trailing newline") << "0f8fad5b-d9cb-469f-a165-70867728950e\n" << false;
    QTest::newRow("empty") << "" << false;
}

// Names that fail the check are stored and their rows can be deleted, but the delete must not
// touch the path they point to. The valid name needs no more than the check itself.
void TestStorage::tamperedFileNameRemovesNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(PendingFileRemovals::isScatterFileName(name), plain);
    if (plain)
        return;

    StorageFixture fx;
    QVERIFY(fx.isValid());
    // A file beside the data folder, which "../x" reaches from inside it.
    QVERIFY(QDir().mkpath(fx.dataFile("")));
    QFile victim(fx.programFile("/x"));
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.close();
    SampleResultData r = fullResult(1, 3);
    r.DiffDataFileName = name;
    QcLjResultInfo run = ljRun(1);
    run.Result.DiffDataFileName = name;
    QVERIFY(insertCommitted(fx.db(), {r}));
    PendingFileRemovals files;
    // The same name goes into both tables because each has its own delete that collects file
    // names.
    QVERIFY(QcLjResultTable(fx.db()).insert(run, QDateTime(QDate(2024, 1, 1), QTime(1, 1)), files));
    QVERIFY(SampleResultTable(fx.db()).deleteBySampleId(1, files));
    QVERIFY(QcLjResultTable(fx.db()).deleteByLjId(1, files));
    files.committed();
    QCOMPARE(scalar(fx.db(), "select count(*) from E_SampleResult").toInt(), 0);
    QVERIFY(QFile::exists(fx.programFile("/x")));
}

// Fixes which selects add to the caller's list and which replace its content. Callers depend on
// the difference: one that reuses a list for sample results has to clear it first.
void TestStorage::selectsEmptyOrAppendAsEachTableSays()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    QVERIFY(insertCommitted(fx.db(), {fullResult(1, 3)}));
    PendingFileRemovals files;
    QcLjResultInfo run = ljRun(1);
    QVERIFY(QcLjResultTable(fx.db()).insert(run, QDateTime(QDate(2024, 1, 1), QTime(1, 1)), files));
    files.committed();
    QcXbResultInfo xb;
    QVERIFY(QcXbResultTable(fx.db()).insert(xb));

    // Sample results append to what the list holds.
    QList<SampleResultData> results {SampleResultData()};
    QVERIFY(SampleResultTable(fx.db()).selectBySampleId(1, results));
    QCOMPARE(results.size(), 2);
    QList<SampleParameter> params {SampleParameter()};
    QVERIFY(SampleResultTable(fx.db()).selectParamsBySampleId(1, params));
    QCOMPARE(params.size(), 2);
    // QC lists are emptied first.
    QList<QcLjResultInfo> runs {QcLjResultInfo(), QcLjResultInfo()};
    QVERIFY(QcLjResultTable(fx.db()).selectByLjId(1, runs));
    QCOMPARE(runs.size(), 1);
    // The list still holds the run from the call above, so an empty list here shows that it is
    // cleared even when no row matches.
    QVERIFY(QcLjResultTable(fx.db()).selectByLjId(2, runs));
    QVERIFY(runs.isEmpty());
    QList<QcXbResultInfo> xbs {QcXbResultInfo(), QcXbResultInfo()};
    QVERIFY(QcXbResultTable(fx.db()).selectAll(xbs));
    QCOMPARE(xbs.size(), 1);
    QList<QcLjInfo> ljs {QcLjInfo()};
    QVERIFY(QcLjTable(fx.db()).selectAll(ljs));
    QVERIFY(ljs.isEmpty());

    // A failed select leaves the list as it was.
    QVERIFY(QSqlQuery(fx.db()).exec("drop table E_QcXbResult"));
    QVERIFY(!QcXbResultTable(fx.db()).selectAll(xbs));
    QCOMPARE(xbs.size(), 1);
}

// Pairs column names with member pointers, so one loop can set, read and compare the whole record.
// A new parameter needs its pair here, or the count check below fails.
void TestStorage::researchValuesEachInOwnColumn()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    // Every value distinct, named after the column it must land in.
    const QList<QPair<QString, double ResearchParaResultInfo::*>> fields
        = {{"Aly", &ResearchParaResultInfo::Aly}, {"AlyPer", &ResearchParaResultInfo::AlyPer},
            {"Lic", &ResearchParaResultInfo::Lic}, {"LicPer", &ResearchParaResultInfo::LicPer},
            {"Blast", &ResearchParaResultInfo::Blast}, {"BlastPer", &ResearchParaResultInfo::BlastPer},
            {"NRBC", &ResearchParaResultInfo::NRBC}, {"NRBCPer", &ResearchParaResultInfo::NRBCPer},
            {"PLTClump", &ResearchParaResultInfo::PLTClump}, {"PLTClumpPer", &ResearchParaResultInfo::PLTClumpPer},
            {"Lip", &ResearchParaResultInfo::Lip}, {"LipPer", &ResearchParaResultInfo::LipPer},
            {"NLR", &ResearchParaResultInfo::NLR}, {"PLR", &ResearchParaResultInfo::PLR},
            {"NeuX", &ResearchParaResultInfo::NeuX}, {"NeuY", &ResearchParaResultInfo::NeuY},
            {"NeuZ", &ResearchParaResultInfo::NeuZ}, {"LymX", &ResearchParaResultInfo::LymX},
            {"LymY", &ResearchParaResultInfo::LymY}, {"LymZ", &ResearchParaResultInfo::LymZ},
            {"MonX", &ResearchParaResultInfo::MonX}, {"MonY", &ResearchParaResultInfo::MonY},
            {"MonZ", &ResearchParaResultInfo::MonZ}, {"MI", &ResearchParaResultInfo::MI},
            {"RDWI", &ResearchParaResultInfo::RDWI}, {"GKI", &ResearchParaResultInfo::GKI}};
    QCOMPARE(fields.size(), RESEARCH_PARA_COUNT);
    ResearchParaResultInfo in;
    in.SampleId = 12;
    // Aly gets 100.5, AlyPer 101.5, and so on up to GKI with 125.5.
    for (int i = 0; i < fields.size(); ++i)
        in.*fields.at(i).second = 100.5 + i;
    QVERIFY(ResearchParaResultTable(fx.db()).insert(in));
    QVERIFY(in.ID > 0);

    // Reads the columns by name with plain SQL. If insert and select swapped the same two columns,
    // their round trip would still match, and only this loop would show it.
    for (int i = 0; i < fields.size(); ++i) {
        const QString sql
            = QStringLiteral("select %1 from E_ResearchParaResult where SampleId = 12").arg(fields.at(i).first);
        QCOMPARE(scalar(fx.db(), sql).toDouble(), 100.5 + i);
    }
    ResearchParaResultInfo out;
    QVERIFY(ResearchParaResultTable(fx.db()).selectBySampleId(12, out));
    QCOMPARE(out.ID, in.ID);
    QCOMPARE(out.SampleId, 12);
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(out.*fields.at(i).second, 100.5 + i);

    // No row: the caller's values stay.
    ResearchParaResultInfo preset;
    preset.ID = 5;
    preset.MonZ = 3.0;
    QVERIFY(ResearchParaResultTable(fx.db()).selectBySampleId(13, preset));
    QCOMPARE(preset.ID, 5);
    QCOMPARE(preset.MonZ, 3.0);
    QVERIFY(ResearchParaResultTable(fx.db()).deleteBySampleId(12));
    QCOMPARE(scalar(fx.db(), "select count(*) from E_ResearchParaResult").toInt(), 0);
}

// Custom parameters are keyed by sample and name, and both are free of the fixed parameter list.
// The quotes in name, unit and result check that these texts reach the database as values and not
// as part of the SQL.
void TestStorage::customParameterResults()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    SampleCusParaTable table(fx.db());
    SampleCusParaInfo info;
    info.SampleId = 3;
    info.ParaName = QStringLiteral("O'Brien index");
    info.Result = QStringLiteral("1.5");
    info.Unit = QStringLiteral("g/'L");
    info.Range = QStringLiteral("1-2");
    QVERIFY(table.insert(info));
    QVERIFY(info.Id > 0);

    // The return value says whether the query ran; the answer itself comes in the last argument.
    bool found = false;
    QVERIFY(table.exists(3, info.ParaName, found));
    QVERIFY(found);
    QVERIFY(table.exists(3, QStringLiteral("other"), found));
    QVERIFY(!found);
    QVERIFY(table.updateResult(3, info.ParaName, QStringLiteral("it's 2")));
    // No row has this name. The update succeeds without adding one, so a caller has to use exists
    // to choose between insert and update.
    QVERIFY(table.updateResult(3, QStringLiteral("other"), QStringLiteral("9")));

    QVector<SampleCusParaInfo> rows;
    QVERIFY(table.selectBySampleId(3, rows));
    // Reading twice into the same vector gives the single row twice, which shows that this select
    // appends. It also proves the update above created no second row, as that would make four.
    QVERIFY(table.selectBySampleId(3, rows));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).Id, info.Id);
    QCOMPARE(rows.at(1).SampleId, 3);
    QCOMPARE(rows.at(1).ParaName, info.ParaName);
    QCOMPARE(rows.at(1).Result, QStringLiteral("it's 2"));
    QCOMPARE(rows.at(1).Unit, info.Unit);
    QCOMPARE(rows.at(1).Range, info.Range);
    QVERIFY(table.deleteBySampleId(3));
    rows.clear();
    QVERIFY(table.selectBySampleId(3, rows));
    QVERIFY(rows.isEmpty());
}

// Takes a QC file through insert, lookup by file number, update, listing and delete. The file
// number is the one users see, while Id is the database key that insert writes back into the
// record.
void TestStorage::ljFilesRoundTrip()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    QcLjTable table(fx.db());
    QcLjInfo in;
    in.FileNo = 17;
    in.LotNo = QStringLiteral("L'01");
    in.SampleId = QStringLiteral("S-9");
    in.Level = QC_LEVEL_HIGH;
    in.Mode = BLOOD_MODE_PRE_DILUTED;
    in.UsedCount = 4;
    in.ExpDate = QDate(2025, 12, 31);
    in.OperateDate = QDateTime(QDate(2024, 6, 1), QTime(9, 30, 15));
    in.TargetVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    in.TargetVec[0] = 7.5;
    in.LimitVec = QVector<double>(STANDARD_PARA_COUNT, 0.25);
    QVERIFY(table.insert(in));
    QVERIFY(in.Id > 0);

    // -7 is no possible row id, so it shows whether the lookup wrote to the variable. An unknown
    // file number succeeds and leaves it alone, so callers must start from a value they can
    // recognise.
    int id = -7;
    QVERIFY(table.findIdByFileNo(17, id));
    QCOMPARE(id, in.Id);
    id = -7;
    QVERIFY(table.findIdByFileNo(18, id));
    QCOMPARE(id, -7);

    QcLjInfo changed = in;
    // The update must not write the used count: 99 is passed, but 4 has to come back, while the
    // new lot number is stored.
    changed.UsedCount = 99;
    changed.LotNo = QStringLiteral("L02");
    QVERIFY(table.update(changed));
    QList<QcLjInfo> all;
    QVERIFY(table.selectAll(all));
    QCOMPARE(all.size(), 1);
    const QcLjInfo &out = all.first();
    QCOMPARE(out.Id, in.Id);
    QCOMPARE(out.FileNo, 17);
    QCOMPARE(out.LotNo, QStringLiteral("L02"));
    QCOMPARE(out.SampleId, in.SampleId);
    QCOMPARE(out.Level, in.Level);
    QCOMPARE(out.Mode, in.Mode);
    QCOMPARE(out.UsedCount, 4);
    QCOMPARE(out.ExpDate, in.ExpDate);
    QCOMPARE(out.OperateDate, in.OperateDate);
    QCOMPARE(out.TargetVec, in.TargetVec);
    QCOMPARE(out.LimitVec, in.LimitVec);

    QVERIFY(table.deleteById(in.Id));
    QVERIFY(table.selectAll(all));
    QVERIFY(all.isEmpty());
}

// Runs are looked up by QC file and exact time and listed newest first. The time that counts is
// insert's own argument, not the one in the record.
void TestStorage::ljRunsFoundByFileAndTime()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    QcLjResultTable table(fx.db());
    PendingFileRemovals files;
    const QDateTime t1(QDate(2024, 3, 5), QTime(8, 0, 0));
    const QDateTime t2(QDate(2024, 3, 5), QTime(14, 22, 33));
    const QDateTime t3(QDate(2024, 11, 1), QTime(0, 0, 1));
    // Inserted out of order; the record's own time is not what is stored.
    for (const QDateTime &t : {t2, t3, t1}) {
        QcLjResultInfo run = ljRun(1);
        run.OperateDate = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        // The hour marks the run: 14 for t2, 0 for t3, 8 for t1. This ties the values in the list
        // to the right time.
        run.Result.Para.Values[PARA_WBC] = t.time().hour();
        QVERIFY(table.insert(run, t, files));
    }
    QcLjResultInfo other = ljRun(2);
    QVERIFY(table.insert(other, t1, files));
    files.committed();

    bool found = false;
    QVERIFY(table.exists(1, t2, found));
    QVERIFY(found);
    // File 2 has a run at t1 only, so a lookup that ignored the file id would wrongly find the t2
    // run of file 1.
    QVERIFY(table.exists(2, t2, found));
    QVERIFY(!found);
    // One second off is no match, so times are compared to the full second.
    QVERIFY(table.exists(1, t2.addSecs(1), found));
    QVERIFY(!found);

    QList<QcLjResultInfo> runs;
    QVERIFY(table.selectByLjId(1, runs));
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs.at(0).OperateDate, t3);
    QCOMPARE(runs.at(1).OperateDate, t2);
    QCOMPARE(runs.at(2).OperateDate, t1);
    QCOMPARE(runs.at(1).Result.Para.Values.at(PARA_WBC), 14.0);
    QCOMPARE(runs.at(1).LjId, 1);
    // The list carries values and states, not histograms or points.
    const QcLjResultInfo sample = ljRun(1);
    // Starts at 1 because the loop above replaced the WBC value with the hour.
    for (int i = 1; i < STORED_RESULT_COUNT; ++i)
        QCOMPARE(runs.at(0).Result.Para.Values.at(i), sample.Result.Para.Values.at(i));
    QCOMPARE(runs.at(0).Result.Para.BaseType, 1);
    QVERIFY(runs.at(0).Result.WbcChart.isEmpty());
    QVERIFY(runs.at(0).Result.DiffX.isEmpty());
    QVERIFY(runs.at(0).Result.DiffDataFileName.isEmpty());
}

// Reads one run in full, then follows an edit of it: copy to E_QcLjEdit, change the run, read the
// copy back, delete the copy. Marker values show which fields the reads leave alone.
void TestStorage::ljRunReadById()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    QcLjResultTable table(fx.db());
    PendingFileRemovals files;
    QcLjResultInfo run = ljRun(1);
    QVERIFY(table.insert(run, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)), files));
    files.committed();

    SampleResultData out;
    // -9 is in none of the stored values, so an entry still at -9 afterwards was not written by
    // the select.
    out.Para.Values.fill(-9.0);
    out.SampleId = 55;
    QVERIFY(table.selectById(run.Id, out));
    QCOMPARE(out.Id, run.Id);
    // A run has no sample, so the caller's own sample id must survive the read.
    QCOMPARE(out.SampleId, 55);
    const SampleResultData &in = run.Result;
    for (int index : QcLjResultTable::runValueIndexes())
        QCOMPARE(out.Para.Values.at(index), in.Para.Values.at(index));
    QCOMPARE(out.Para.Values.at(PARA_EOS_PER), in.Para.Values.at(PARA_EOS_PER));
    QCOMPARE(out.Para.Values.at(PARA_BAS_PER), in.Para.Values.at(PARA_BAS_PER));
    // The other eleven values are not read by this select.
    QCOMPARE(out.Para.Values.at(PARA_MCV), -9.0);
    QCOMPARE(out.WbcChart, in.WbcChart);
    QCOMPARE(out.PltChart, in.PltChart);
    QCOMPARE(out.RbcUd, in.RbcUd);
    QCOMPARE(out.BasoChartPix, in.BasoChartPix);
    QCOMPARE(out.DiffX, in.DiffX);
    QCOMPARE(out.BasoY, in.BasoY);
    QCOMPARE(out.Para.ValueFlag, in.Para.ValueFlag);

    SampleResultData untouched;
    untouched.WbcLd = 123;
    // Unlike the list selects, this one reports a missing row as false. The record stays as it
    // was, so a caller has to check the result before using it.
    QVERIFY(!table.selectById(run.Id + 100, untouched));
    QCOMPARE(untouched.WbcLd, 123);
    QCOMPARE(untouched.Id, -1);

    // Editing: the values from before go to E_QcLjEdit, and come back.
    QcLjResultInfo before;
    before.Id = run.Id;
    before.Result = out;
    // The copy is taken before the run is updated, as in the sample edit; afterwards the old
    // values would no longer be in the database.
    QVERIFY(QcLjEditTable(fx.db()).insert(before));
    SampleParameter edited = out.Para;
    edited.Values[PARA_HGB] = 150.0;
    QVERIFY(table.updateValues(run.Id, edited));
    QcLjResultInfo restored;
    restored.Id = run.Id;
    QVERIFY(QcLjEditTable(fx.db()).selectByLjId(restored));
    for (int index : QcLjResultTable::runValueIndexes())
        QCOMPARE(restored.Result.Para.Values.at(index), in.Para.Values.at(index));
    // The record handed to insert had -9 here, yet -1 comes back: the edit table does not return
    // this value, and the record keeps its default.
    QCOMPARE(restored.Result.Para.Values.at(PARA_MCV), -1.0);
    double wbc = 0, rbc = 0, plt = 0;
    QString flag;
    QVERIFY(QcLjEditTable(fx.db()).selectWbcRbcPlt(run.Id, wbc, rbc, plt, flag));
    QCOMPARE(QVector<double>({wbc, rbc, plt}),
        QVector<double>({in.Para.Values.at(PARA_WBC), in.Para.Values.at(PARA_RBC), in.Para.Values.at(PARA_PLT)}));
    QVERIFY(QcLjEditTable(fx.db()).deleteByLjId(run.Id));
    QcLjResultInfo gone;
    gone.Id = run.Id;
    QVERIFY(QcLjEditTable(fx.db()).selectByLjId(gone));
    // Without a kept copy the read succeeds and leaves the default values, so success alone does
    // not mean that the run was edited.
    QCOMPARE(gone.Result.Para.Values, QcLjResultInfo().Result.Para.Values);
}

// Covers the deletes of QC runs by file, by id list and for the whole table. Whichever is used,
// the scatter files must follow the rows: kept on rollback, removed after commit.
void TestStorage::ljRunDeletesSettleFiles()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    QcLjResultTable table(fx.db());
    PendingFileRemovals inserts;
    QList<int> ids;
    for (int i = 0; i < 4; ++i) {
        // Runs 0 to 2 go to file 1 and run 3 to file 2, so deleting by file leaves one run that
        // must not be touched.
        QcLjResultInfo run = ljRun(i < 3 ? 1 : 2);
        QVERIFY(table.insert(run, QDateTime(QDate(2024, 1, 1), QTime(i, 0)), inserts));
        ids << run.Id;
    }
    inserts.committed();
    const QStringList names = storedFileNames(fx.db(), "E_QcLjResult");
    QCOMPARE(names.size(), 4);

    // A rolled-back delete of the file's runs keeps rows and files.
    {
        PendingFileRemovals files;
        QVERIFY(fx.db().transaction());
        QVERIFY(table.deleteByLjId(1, files));
        files.rollback(fx.db());
    }
    QCOMPARE(storedFileNames(fx.db(), "E_QcLjResult"), names);
    for (const QString &name : names)
        QVERIFY(fx.dataFileExists(name));

    // Deleting listed runs removes exactly their files.
    {
        PendingFileRemovals files;
        QVERIFY(fx.db().transaction());
        QVERIFY(table.deleteByIds({ids.at(0), ids.at(2)}, files));
        // An empty id list succeeds and deletes nothing; if it dropped the condition instead, the
        // table would be emptied.
        QVERIFY(table.deleteByIds({}, files));
        QVERIFY(files.commit(fx.db()));
    }
    QCOMPARE(storedFileNames(fx.db(), "E_QcLjResult"), QStringList({names.at(1), names.at(3)}));
    QVERIFY(!fx.dataFileExists(names.at(0)));
    QVERIFY(fx.dataFileExists(names.at(1)));
    QVERIFY(!fx.dataFileExists(names.at(2)));

    // Deleting a file's runs removes all of its runs' files.
    {
        PendingFileRemovals files;
        QVERIFY(fx.db().transaction());
        // Only run 1 of file 1 is left by now, since runs 0 and 2 went in the step before.
        QVERIFY(table.deleteByLjId(1, files));
        QVERIFY(files.commit(fx.db()));
    }
    QCOMPARE(storedFileNames(fx.db(), "E_QcLjResult"), QStringList {names.at(3)});
    QVERIFY(!fx.dataFileExists(names.at(1)));
    QVERIFY(fx.dataFileExists(names.at(3)));

    // The entry already in the list stays in front, so names from several tables can be gathered
    // in one list.
    QStringList listed {QStringLiteral("kept")};
    QVERIFY(table.listDiffDataFileNames(listed));
    QCOMPARE(listed, QStringList({QStringLiteral("kept"), names.at(3)}));
    PendingFileRemovals files;
    QVERIFY(table.deleteAll(files));
    files.committed();
    QVERIFY(!fx.dataFileExists(names.at(3)));
}

// These runs have no scatter files, so their inserts and deletes take no file tracker.
void TestStorage::xbRuns()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    QcXbResultTable table(fx.db());
    const QDateTime t1(QDate(2024, 4, 1), QTime(10, 0, 0));
    const QDateTime t2(QDate(2024, 4, 2), QTime(11, 30, 45));
    QcXbResultInfo a;
    a.OperateDate = t1;
    a.MCV = 90.5;
    a.MCH = 30.25;
    a.MCHC = 340.0;
    QcXbResultInfo b = a;
    b.OperateDate = t2;
    b.MCV = 88.0;
    QVERIFY(table.insert(a));
    QVERIFY(table.insert(b));
    // This insert does not write the new id back. To delete a run, its id has to come from
    // selectAll, as is done below.
    QCOMPARE(a.XbId, -1);

    bool found = false;
    QVERIFY(table.exists(t2, found));
    QVERIFY(found);
    QVERIFY(table.exists(t2.addSecs(60), found));
    QVERIFY(!found);

    QList<QcXbResultInfo> runs;
    QVERIFY(table.selectAll(runs));
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).OperateDate, t1);
    QCOMPARE(runs.at(0).MCV, 90.5);
    QCOMPARE(runs.at(0).MCH, 30.25);
    QCOMPARE(runs.at(0).MCHC, 340.0);
    QCOMPARE(runs.at(1).MCV, 88.0);
    // The test set no state text, and the run comes back with '2', a valid state, for each
    // standard parameter.
    QCOMPARE(runs.at(1).ValueFlag, QString(STANDARD_PARA_COUNT, QLatin1Char('2')));

    // The empty list is tried first: had it removed anything, the count of 1 after the next delete
    // would not hold.
    QVERIFY(table.deleteByIds({}));
    QVERIFY(table.deleteByIds({runs.at(0).XbId}));
    QVERIFY(table.selectAll(runs));
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).OperateDate, t2);
}

// The reasons are stored as raw integers in a blob, so the byte layout is part of the database
// format. The test therefore checks the bytes as well as the round trip, because changing both
// directions together would still break existing data.
void TestStorage::outOfControlReasonsAsIntBlob()
{
    StorageFixture fx;
    QVERIFY(fx.isValid());
    QcOutControlTable table(fx.db());
    // Starts as true, so that false afterwards must have been written by the call.
    bool found = true;
    QVERIFY(table.exists(8, found));
    QVERIFY(!found);

    QcOutControlInfo info;
    info.ResultId = 8;
    info.Reason = {0, 2, 5};
    info.OtherReason = QStringLiteral("lot's reagent");
    // No row yet: the update changes nothing.
    QVERIFY(table.update(info));
    QVERIFY(table.exists(8, found));
    QVERIFY(!found);
    QVERIFY(table.insert(info));
    // Each reason takes four bytes, lowest byte first: 0 is 00000000, 2 is 02000000 and 5 is
    // 05000000, twelve bytes together with no count in front.
    QCOMPARE(scalar(fx.db(), "select Reason from E_QcOutControl where ResultId = ?", 8).toByteArray(),
        QByteArray::fromHex("000000000200000005000000"));

    QcOutControlInfo out;
    out.ResultId = 8;
    QVERIFY(table.selectByResultId(out));
    QVERIFY(out.Id > 0);
    QCOMPARE(out.Reason, info.Reason);
    QCOMPARE(out.OtherReason, info.OtherReason);

    info.Reason.clear();
    info.OtherReason = QString();
    QVERIFY(table.update(info));
    // No reasons must give a blob of length 0, not NULL. In SQL, joining text with the length of
    // NULL gives NULL, so the comparison would fail in that case.
    QCOMPARE(
        scalar(fx.db(), "select typeof(Reason) || length(Reason) from E_QcOutControl where ResultId = ?", 8).toString(),
        QStringLiteral("blob0"));
    // The record still holds three reasons from the read above, so the call has to replace them
    // with an empty list, not skip the empty blob.
    QVERIFY(table.selectByResultId(out));
    QVERIFY(out.Reason.isEmpty());
    QVERIFY(out.OtherReason.isEmpty());

    QcOutControlInfo none;
    none.ResultId = 9;
    // A preset reason shows that a missing row leaves the record alone, in contrast to a row with
    // an empty blob, which clears it.
    none.Reason = {4};
    QVERIFY(table.selectByResultId(none));
    QCOMPARE(none.Reason, QVector<int> {4});
    // Starts with two entries and ends with the one stored row, so this list is emptied first like
    // the other QC lists.
    QList<QcOutControlInfo> all {none, none};
    QVERIFY(table.selectAll(all));
    QCOMPARE(all.size(), 1);
}

// Supplies main and runs the slots. The .moc include after it is needed because a Q_OBJECT class
// declared in a source file gets its generated code only by being included there.
QTEST_MAIN(TestStorage)
#include "tst_storage.moc"
