/*
 * Checks the shared record types for exact default values, for how they copy, and for surviving
 * containers and queued signals. The building block is filledSample(), which derives a whole
 * record from its Id; isWhole() rebuilds that record and compares, so a record with parts of
 * another is recognised from its own content. checkContainer() uses both to run one operation on
 * five records and compare the remaining Ids in order. The thread test emits this object's own
 * signals from a worker and receives them on the test thread.
 */
#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/SetupRecords.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>
#include <QVector>
#include <QtTest>

#include <algorithm>

// Defaults of the shared records, the SampleInfo assignment rule, records in
// containers, and records crossing threads through queued signals.
class TestRecords : public QObject
{
    Q_OBJECT

signals:
    void sampleReady(const SampleData &data);
    void samplesReady(const QList<SampleData> &list);
    void qcRunReady(const QcResultData &run);

private slots:
    void textDefaults_data();
    void textDefaults();
    void scalarDefaults_data();
    void scalarDefaults();
    void valueAndTimeDefaults();
    void sampleInfoAssignmentKeepsIdAndState();
    void sampleInfoConstructionAndSwapTakeAll();
    void containersKeepRecordsWhole_data();
    void containersKeepRecordsWhole();
    void recordsCrossThreadsQueued();
};

namespace {

// A sample whose every field is derived from its Id, so that a record mixed
// from two others is detected by filledSample(s.Id) != s.
SampleInfo filledSample(int id)
{
    const QString tag = QString::number(id);
    SampleInfo s;
    s.Id = id;
    s.SampleNo = "no-" + tag;
    s.PatientNo = "pid-" + tag;
    s.Name = "name-" + tag;
    s.Gender = "gender-" + tag;
    s.BirthDay = QDate(1950, 1, 1).addDays(id);
    s.Age = id + 1;
    // The small-range fields wrap, so different Ids can share a value: Id 7 gives AgeType 3, Mode
    // 1, BloodPattern 0, State 7 and Match 1, while Id 10 gives 2, 0, 1, 2 and 0. Tests that need
    // two records to differ in such a field must pick their Ids accordingly.
    s.AgeType = id % 4;
    s.PatientType = "type-" + tag;
    s.Department = "dept-" + tag;
    s.BedNo = "bed-" + tag;
    s.Ward = "ward-" + tag;
    s.Clinician = "doc-" + tag;
    const QDateTime base(QDate(2024, 3, 1), QTime(8, 0));
    // The four times use different multiples of the Id, so exchanging two of them is noticed. Id
    // 10 gives 08:00:10, 08:00:20, 08:00:30 and 08:00:40; with Id 0 they would all be equal.
    s.DrawTime = base.addSecs(id);
    s.DeliveryTime = base.addSecs(2 * id);
    s.ReportTime = base.addSecs(3 * id);
    s.OperateTime = base.addSecs(4 * id);
    s.Mode = id % 2;
    s.BloodPattern = (id + 1) % 2;
    s.Operator = "op-" + tag;
    s.Checker = "checker-" + tag;
    s.RefGroup = id + 2;
    s.Comment = "comment-" + tag;
    s.State = id % 8;
    s.Match = id % 2;
    s.ClinicalDiagnosis = "diag-" + tag;
    return s;
}

// Every field but Id and State, in declaration order.
QVariantList payload(const SampleInfo &s)
{
    // Id and State are left out because assignment is expected to keep them, so they are compared
    // separately. A field added to SampleInfo has to be added here and in filledSample(), or
    // losing it goes unnoticed. Null and empty strings compare equal in this list.
    return {s.SampleNo, s.PatientNo, s.Name, s.Gender, s.BirthDay, s.Age, s.AgeType, s.PatientType, s.Department,
        s.BedNo, s.Ward, s.Clinician, s.DrawTime, s.DeliveryTime, s.ReportTime, s.OperateTime, s.Mode, s.BloodPattern,
        s.Operator, s.Checker, s.RefGroup, s.Comment, s.Match, s.ClinicalDiagnosis};
}

bool isWhole(const SampleInfo &s)
{
    // The Id is the key to the rest. If an operation moved the contents of record 2 but left Id 1
    // behind, the expected SampleNo would be "no-1" against an actual "no-2", and the record
    // counts as mixed.
    const SampleInfo expected = filledSample(s.Id);
    return s.State == expected.State && payload(s) == payload(expected);
}

// Declared without a general body, so only the element types specialised below can be used in
// checkContainer(); another type fails to build.
template<typename T> T makeElement(int id);

template<> SampleInfo makeElement<SampleInfo>(int id)
{
    return filledSample(id);
}

template<> SampleData makeElement<SampleData>(int id)
{
    SampleData d;
    SampleInfo info = filledSample(id);
    // A swap needs two objects it can modify, hence the named local; it is left with the default
    // record and dropped.
    swap(d.Info, info); // assigning would keep the default Id and State
    d.Result.SampleId = id;
    d.FlagWarnings = {QString::number(id)};
    return d;
}

const SampleInfo &infoOf(const SampleInfo &s)
{
    // The two overloads let checkContainer() read the Id of either element type with the same
    // call. They return a reference into the argument, so the element has to outlive its use.
    return s;
}

const SampleInfo &infoOf(const SampleData &d)
{
    return d.Info;
}

bool isWhole(const SampleData &d)
{
    // The Id is stored in three places, so the check also covers the parts outside Info. For Id 3
    // it expects a whole Info of 3, SampleId 3 and the single warning "3".
    return isWhole(d.Info) && d.Result.SampleId == d.Info.Id
        && d.FlagWarnings == QVector<QString> {QString::number(d.Info.Id)};
}

// The values travel through the test data as int and are cast back in
// containersKeepRecordsWhole(), so each needs a case in checkContainer() and a row with the Ids
// expected afterwards.
enum ContainerOp {
    RemoveMiddle,
    InsertMiddle,
    InsertWhileShared,
    Prepend,
    TakeMiddle,
    Move,
    SwapItems,
    EraseRange,
    Reverse,
    Grow,
};

// The QVERIFY2 calls return from this function only. After a failure in one container the caller
// still goes on to the next, so containerName in the message is what tells them apart.
template<typename C> void checkContainer(const char *containerName, ContainerOp op, const QVector<int> &expectedIds)
{
    using T = typename C::value_type;
    C c;
    for (int id = 1; id <= 5; ++id)
        c.append(makeElement<T>(id));
    // Stays empty except for InsertWhileShared, where it becomes the second owner of the data.
    C untouched;

    switch (op) {
    case RemoveMiddle:
        // Positions count from 0 while Ids count from 1, so index 2 is Id 3 and 1, 2, 4, 5 remain.
        c.removeAt(2);
        break;
    case InsertMiddle:
        c.insert(2, makeElement<T>(9));
        break;
    case InsertWhileShared:
        // After this copy both containers share one block of data. The insert has to detach c
        // first, which copies the records instead of shifting them, and untouched must keep the
        // old five.
        untouched = c;
        c.insert(2, makeElement<T>(9));
        break;
    case Prepend:
        c.prepend(makeElement<T>(9));
        break;
    case TakeMiddle: {
        // The taken record is constructed from the element rather than assigned to an existing
        // one, so it must bring its Id 2 along.
        const T taken = c.takeAt(1);
        QVERIFY2(infoOf(taken).Id == 2 && isWhole(taken), containerName);
        break;
    }
    case Move:
        // Id 1 ends up at index 3 and the three behind it close up: 2, 3, 4, 1, 5.
        c.move(0, 3);
        break;
    case SwapItems:
#if QT_VERSION >= QT_VERSION_CHECK(5, 13, 0)
        c.swapItemsAt(1, 3);
#else
        c.swap(1, 3);
#endif
        break;
    case EraseRange:
        // The end of the range is exclusive, so indexes 1 and 2 go, which are Ids 2 and 3, and the
        // two at the end move down.
        c.erase(c.begin() + 1, c.begin() + 3);
        break;
    case Reverse:
        // Reversing exchanges 1 with 5 and 2 with 4 and leaves 3 alone. It depends on an exchange
        // that carries the whole record: one built from assignments would leave the Ids in place
        // and move only the rest.
        std::reverse(c.begin(), c.end());
        break;
    case Grow:
        // Another 35 records make the storage grow past what five needed, so the existing ones
        // have to survive being relocated.
        for (int id = 6; id <= 40; ++id)
            c.append(makeElement<T>(id));
        break;
    }

    QVector<int> ids;
    for (const T &element : qAsConst(c)) {
        ids.append(infoOf(element).Id);
        // Wholeness is checked before the order below, so a mixed record is reported as such even
        // when it also leads to wrong Ids.
        QVERIFY2(isWhole(element),
            qPrintable(QStringLiteral("%1: record %2 mixed up").arg(containerName).arg(infoOf(element).Id)));
    }
    QStringList idTexts;
    for (int id : qAsConst(ids))
        idTexts.append(QString::number(id));
    QVERIFY2(ids == expectedIds, qPrintable(QStringLiteral("%1: ids %2").arg(containerName, idTexts.join(','))));
    // The insert must not show through in the copy taken before it: still five records, Ids 1 to
    // 5, each whole.
    if (op == InsertWhileShared) {
        QCOMPARE(untouched.size(), 5);
        for (int i = 0; i < untouched.size(); ++i)
            QVERIFY2(infoOf(untouched.at(i)).Id == i + 1 && isWhole(untouched.at(i)), containerName);
    }
}

} // namespace

// The row name is made from the variable and the field, such as "info.SampleNo", so the local
// variable names in textDefaults_data() are what tell the records apart in the test report.
#define TEXT_ROW(record, field, expectNull) QTest::newRow(#record "." #field) << record.field << expectNull

void TestRecords::textDefaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expectNull");

    const SampleInfo info;
    TEXT_ROW(info, SampleNo, false);
    TEXT_ROW(info, PatientNo, false);
    TEXT_ROW(info, Name, false);
    TEXT_ROW(info, Gender, false);
    TEXT_ROW(info, PatientType, false);
    TEXT_ROW(info, Department, false);
    TEXT_ROW(info, BedNo, false);
    TEXT_ROW(info, Ward, false);
    TEXT_ROW(info, Clinician, false);
    TEXT_ROW(info, Operator, false);
    TEXT_ROW(info, Checker, false);
    TEXT_ROW(info, Comment, false);
    TEXT_ROW(info, ClinicalDiagnosis, false);

    // What a default result inserts: NULL for these five, "" for the other three.
    const SampleResultData result;
    TEXT_ROW(result, Para.RefRange, true);
    TEXT_ROW(result, Para.ValueUnit, true);
    TEXT_ROW(result, WbcChartPix, true);
    TEXT_ROW(result, RbcChartPix, true);
    TEXT_ROW(result, PltChartPix, true);
    TEXT_ROW(result, DiffChartPix, false);
    TEXT_ROW(result, BasoChartPix, false);
    TEXT_ROW(result, DiffDataFileName, false);

    const ResultItemInfo item;
    TEXT_ROW(item, Name, true);
    TEXT_ROW(item, Result, true);
    TEXT_ROW(item, Unit, true);
    TEXT_ROW(item, Flag, true);
    TEXT_ROW(item, EditFlag, true);
    TEXT_ROW(item, Range, true);

    const SampleCusParaInfo cusResult;
    TEXT_ROW(cusResult, ParaName, false);
    // The text defaults are not uniform within a record: here Result starts null while its
    // neighbours start as empty strings. Each row pins down one field for that reason.
    TEXT_ROW(cusResult, Result, true);
    TEXT_ROW(cusResult, Unit, false);
    TEXT_ROW(cusResult, Range, false);

    const CustomParaResultInfo cusRow;
    TEXT_ROW(cusRow, ParaName, false);
    TEXT_ROW(cusRow, Result, false);
    TEXT_ROW(cusRow, Unit, false);
    TEXT_ROW(cusRow, Extra, false);
    TEXT_ROW(cusRow, Lower, false);
    TEXT_ROW(cusRow, Upper, false);

    const QcLjInfo ljFile;
    TEXT_ROW(ljFile, LotNo, false);
    TEXT_ROW(ljFile, SampleId, false);

    const QcStatisticsInfo statistics;
    TEXT_ROW(statistics, Mean, false);
    TEXT_ROW(statistics, SD, false);
    TEXT_ROW(statistics, CV, false);

    const UserInfo user;
    TEXT_ROW(user, UserID, true);
    TEXT_ROW(user, UserName, true);
    TEXT_ROW(user, Password, true);

    const DictionaryInfo dictionary;
    TEXT_ROW(dictionary, Key, true);
    TEXT_ROW(dictionary, Value1, true);
    TEXT_ROW(dictionary, Value2, true);

    const RefGroupInfo group;
    TEXT_ROW(group, GroupName, true);
    TEXT_ROW(group, Gender, true);

    const RefRangeInfo range;
    TEXT_ROW(range, Lower, false);
    TEXT_ROW(range, Upper, false);

    const CustomParaInfo cusPara;
    TEXT_ROW(cusPara, ParaName, true);
    TEXT_ROW(cusPara, ParaUnit, true);

    const CusParaRangeInfo cusRange;
    TEXT_ROW(cusRange, Lower, false);
    TEXT_ROW(cusRange, Upper, false);
}

void TestRecords::textDefaults()
{
    QFETCH(QString, text);
    QFETCH(bool, expectNull);
    // Null and "" are both empty and compare equal as QString, so isEmpty() alone could not tell
    // the two defaults apart; isNull() on the next line does.
    QVERIFY(text.isEmpty());
    QCOMPARE(text.isNull(), expectNull);
}

// Both sides go into a QVariant so that one table can hold int and bool fields together. The
// expected literal must have the field's type, because scalarDefaults() compares types too.
#define SCALAR_ROW(record, field, expected)                                                                            \
    QTest::newRow(#record "." #field) << QVariant(record.field) << QVariant(expected)

void TestRecords::scalarDefaults_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // -1 for "none", but some fields start at 0.
    const SampleInfo info;
    SCALAR_ROW(info, Id, -1);
    SCALAR_ROW(info, Age, -1);
    SCALAR_ROW(info, AgeType, 0);
    SCALAR_ROW(info, Mode, -1);
    SCALAR_ROW(info, BloodPattern, -1);
    SCALAR_ROW(info, RefGroup, -1);
    SCALAR_ROW(info, State, 0);
    SCALAR_ROW(info, Match, 0);

    const SampleResultData result;
    SCALAR_ROW(result, Para.BaseType, 0);
    SCALAR_ROW(result, Para.DeviceType, 3);
    SCALAR_ROW(result, WbcLd, -1);
    SCALAR_ROW(result, WbcT1, -1);
    SCALAR_ROW(result, WbcT2, -1);
    SCALAR_ROW(result, WbcUd, -1);
    SCALAR_ROW(result, RbcLd, -1);
    SCALAR_ROW(result, RbcUd, -1);
    SCALAR_ROW(result, PltLd, -1);
    SCALAR_ROW(result, PltUd, -1);

    const QcLjInfo ljFile;
    SCALAR_ROW(ljFile, Id, -1);
    SCALAR_ROW(ljFile, FileNo, 0);
    SCALAR_ROW(ljFile, Level, -1);
    SCALAR_ROW(ljFile, Mode, -1);
    SCALAR_ROW(ljFile, Spare, -1);
    SCALAR_ROW(ljFile, UsedCount, 0);

    const ParaUnitInfo unit;
    SCALAR_ROW(unit, ParaID, 0);
    SCALAR_ROW(unit, CurrentIndex, 0);
    SCALAR_ROW(unit, IsShow, true);
    SCALAR_ROW(unit, ParaCategory, 0);
    SCALAR_ROW(unit, UnitCategory, 3);

    const PatientInfoSettingInfo field;
    SCALAR_ROW(field, ID, 0);
    SCALAR_ROW(field, IsShow, true);
    SCALAR_ROW(field, DefaultShow, true);
    SCALAR_ROW(field, Sequence, 0);

    const UserInfo user;
    SCALAR_ROW(user, ID, 0);
    SCALAR_ROW(user, GroupID, 0);
    SCALAR_ROW(user, IsSuper, false);

    const RefRangeInfo range;
    SCALAR_ROW(range, ParaIndex, -1);

    const CusParaRangeInfo cusRange;
    SCALAR_ROW(cusRange, ID, 0);
    SCALAR_ROW(cusRange, CusParaId, -1);
}

void TestRecords::scalarDefaults()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // QVariant converts when it compares different types, so true and 1 could pass as equal.
    // Checking the type first catches a bool field that has become an int.
    QCOMPARE(value.userType(), expected.userType());
    QCOMPARE(value, expected);
}

void TestRecords::valueAndTimeDefaults()
{
    const SampleParameter para;
    QCOMPARE(para.Values, QVector<double>(29, -1.0));
    QCOMPARE(para.ValueFlag, QStringLiteral("00000000000000000000000000000"));

    const ResearchParaResultInfo research;
    QCOMPARE(research.ID, -1);
    QCOMPARE(research.SampleId, -1);
    // The list holds copies of the values without their names, so a failure shows the wrong number
    // but not which field it came from.
    for (double v :
        {research.Aly, research.Lic, research.Blast, research.NRBC, research.PLTClump, research.Lip, research.AlyPer,
            research.LicPer, research.BlastPer, research.NRBCPer, research.PLTClumpPer, research.LipPer, research.NLR,
            research.PLR, research.NeuX, research.NeuY, research.NeuZ, research.LymX, research.LymY, research.LymZ,
            research.MonX, research.MonY, research.MonZ, research.MI, research.RDWI, research.GKI})
        QCOMPARE(v, -1.0);

    // Sample times start as a null date at midnight local time: not valid.
    const SampleInfo info;
    QVERIFY(info.BirthDay.isNull());
    for (const QDateTime &t : {info.DrawTime, info.DeliveryTime, info.ReportTime, info.OperateTime}) {
        QVERIFY(!t.isValid());
        QVERIFY(t.date().isNull());
        // A plain QDateTime() has a null time as well as a null date, and a null time is not equal
        // to midnight. This line tells the two kinds of invalid time apart.
        QCOMPARE(t.time(), QTime(0, 0));
    }

    const QcLjInfo ljFile;
    QVERIFY(ljFile.ExpDate.isNull());
    QVERIFY(!ljFile.OperateDate.isValid());
    QCOMPARE(ljFile.OperateDate.time(), QTime(0, 0));
    QVERIFY(ljFile.TargetVec.isEmpty() && ljFile.LimitVec.isEmpty());
    QVERIFY(QcLjResultInfo().OperateDate.isNull());

    // An X-B run is stamped when it is built and counts all values valid.
    const QDateTime before = QDateTime::currentDateTime();
    const QcXbResultInfo xb;
    const QDateTime after = QDateTime::currentDateTime();
    // The stamp cannot be compared with a fixed value, so the clock is read before and after the
    // construction. The bounds are inclusive because all three readings can fall in the same
    // millisecond.
    QVERIFY(before <= xb.OperateDate && xb.OperateDate <= after);
    QCOMPARE(xb.ValueFlag, QStringLiteral("22222222222222222222222222222"));
    QCOMPARE(xb.MCV, -1.0);

    const SampleData data;
    QVERIFY(data.Items.isEmpty() && data.FlagWarnings.isEmpty());
    QVERIFY(data.Result.WbcChart.isEmpty() && data.Result.BasoColor.isEmpty());
    QVERIFY(ResultItemInfo().Picture.isNull());
}

void TestRecords::sampleInfoAssignmentKeepsIdAndState()
{
    SampleInfo target = filledSample(7);
    const SampleInfo source = filledSample(10);
    // Guards the choice of Ids: 7 and 10 give State 7 and 2, Match 1 and 0. With equal States the
    // test could not see whether State was kept, and with equal Matches not whether Match was
    // copied.
    QVERIFY(target.State != source.State && target.Match != source.Match);

    target = source;
    QCOMPARE(target.Id, 7);
    QCOMPARE(target.State, 7);
    QCOMPARE(payload(target), payload(source));

    // The link client resets its working record this way.
    target = SampleInfo();
    QCOMPARE(target.Id, 7);
    QCOMPARE(target.State, 7);
    QCOMPARE(payload(target), payload(SampleInfo()));
    // The comparison above treats null and "" alike, so the reset could leave a null SampleNo
    // unnoticed without this check.
    QVERIFY(!target.SampleNo.isNull());

    SampleInfo named = filledSample(12);
    target = std::move(named);
    QCOMPARE(target.Id, 7);
    QCOMPARE(target.State, 7);
    // The source has been moved from and its content is no longer defined, so the expected payload
    // is built afresh from Id 12.
    QCOMPARE(payload(target), payload(filledSample(12)));

    const SampleInfo &alias = target;
    // Assigns the record to itself through a second name. An assignment that cleared the target
    // before reading the source would lose the texts here.
    target = alias;
    QCOMPARE(target.Id, 7);
    QCOMPARE(payload(target), payload(filledSample(12)));

    // Member-wise assignment of a SampleData follows the same rule for Info.
    SampleData data = makeElement<SampleData>(3);
    data = makeElement<SampleData>(4);
    // The record is now deliberately mixed: Info keeps Id 3 and State 3 but has the texts of 4,
    // and the result belongs to sample 4. isWhole() would reject it, which is why makeElement()
    // swaps Info instead.
    QCOMPARE(data.Info.Id, 3);
    QCOMPARE(data.Info.State, 3);
    QCOMPARE(data.Info.SampleNo, QStringLiteral("no-4"));
    QCOMPARE(data.Result.SampleId, 4);
}

void TestRecords::sampleInfoConstructionAndSwapTakeAll()
{
    const SampleInfo source = filledSample(10);
    const SampleInfo copy(source);
    QCOMPARE(copy.Id, 10);
    // Construction has no earlier Id or State to keep, so both come from the source; State is 10 %
    // 8 = 2.
    QCOMPARE(copy.State, 2);
    QCOMPARE(payload(copy), payload(source));

    SampleInfo temp = filledSample(11);
    const SampleInfo moved(std::move(temp));
    QCOMPARE(moved.Id, 11);
    QVERIFY(isWhole(moved));

    SampleInfo a = filledSample(1);
    SampleInfo b = filledSample(2);
    using std::swap;
    // The unqualified call with std::swap in reach picks a swap written for the type if there is
    // one. qSwap() below must give the same result, since Qt's own code may use it.
    swap(a, b);
    QCOMPARE(a.Id, 2);
    QCOMPARE(b.Id, 1);
    QVERIFY(isWhole(a) && isWhole(b));
    qSwap(a, b);
    QCOMPARE(a.Id, 1);
    QVERIFY(isWhole(a) && isWhole(b));

    SampleData x = makeElement<SampleData>(1);
    SampleData y = makeElement<SampleData>(2);
    // Swapping two SampleData has to carry the Info inside as a whole. Swapping by assignment
    // would give x the result of 2 with the Id of 1.
    swap(x, y);
    QCOMPARE(x.Info.Id, 2);
    QVERIFY(isWhole(x) && isWhole(y));
}

void TestRecords::containersKeepRecordsWhole_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QVector<int>>("expectedIds");

    QVector<int> grown;
    for (int id = 1; id <= 40; ++id)
        grown.append(id);

    QTest::newRow("remove middle") << int(RemoveMiddle) << QVector<int> {1, 2, 4, 5};
    QTest::newRow("insert middle") << int(InsertMiddle) << QVector<int> {1, 2, 9, 3, 4, 5};
    QTest::newRow("insert while shared") << int(InsertWhileShared) << QVector<int> {1, 2, 9, 3, 4, 5};
    QTest::newRow("prepend") << int(Prepend) << QVector<int> {9, 1, 2, 3, 4, 5};
    QTest::newRow("take middle") << int(TakeMiddle) << QVector<int> {1, 3, 4, 5};
    QTest::newRow("move") << int(Move) << QVector<int> {2, 3, 4, 1, 5};
    QTest::newRow("swap items") << int(SwapItems) << QVector<int> {1, 4, 3, 2, 5};
    QTest::newRow("erase range") << int(EraseRange) << QVector<int> {1, 4, 5};
    QTest::newRow("std::reverse") << int(Reverse) << QVector<int> {5, 4, 3, 2, 1};
    QTest::newRow("grow") << int(Grow) << grown;
}

void TestRecords::containersKeepRecordsWhole()
{
    QFETCH(int, op);
    QFETCH(QVector<int>, expectedIds);
    const auto containerOp = static_cast<ContainerOp>(op);

    // In Qt 5 a QList keeps records of this size behind pointers while a QVector keeps them side
    // by side, so the same operation moves them by different means. Both are run with the bare and
    // the enclosing record.
    checkContainer<QList<SampleInfo>>("QList<SampleInfo>", containerOp, expectedIds);
    checkContainer<QVector<SampleInfo>>("QVector<SampleInfo>", containerOp, expectedIds);
    checkContainer<QList<SampleData>>("QList<SampleData>", containerOp, expectedIds);
    checkContainer<QVector<SampleData>>("QVector<SampleData>", containerOp, expectedIds);
}

void TestRecords::recordsCrossThreadsQueued()
{
    QList<SampleData> received;
    QList<QList<SampleData>> receivedLists;
    QList<QcResultData> receivedRuns;
    // The queued type makes Qt copy the argument at the emit and run the lambda later on the
    // thread of this object. If an argument type were unknown to the meta-type system, nothing
    // would be queued and the size checks below would fail.
    connect(
        this, &TestRecords::sampleReady, this, [&](const SampleData &d) { received.append(d); }, Qt::QueuedConnection);
    connect(
        this, &TestRecords::samplesReady, this, [&](const QList<SampleData> &l) { receivedLists.append(l); },
        Qt::QueuedConnection);
    connect(
        this, &TestRecords::qcRunReady, this, [&](const QcResultData &r) { receivedRuns.append(r); },
        Qt::QueuedConnection);

    // Built and emitted on another thread, like a record read by a LIS client;
    // the sender's record is changed after the emit and must not leak through.
    QThread *worker = QThread::create([this] {
        SampleData data = makeElement<SampleData>(42);
        data.Result.Para.Values[PARA_WBC] = 6.5;
        ResultItemInfo row;
        row.ParaIndex = PARA_WBC;
        row.Name = QStringLiteral("WBC");
        data.Items.append(row);
        emit sampleReady(data);
        emit samplesReady({data, makeElement<SampleData>(43)});
        // The signals already hold their own copies, so the receiver must still see "no-42" and
        // 6.5 although both are overwritten here.
        data.Info.SampleNo = QStringLiteral("changed");
        data.Result.Para.Values[PARA_WBC] = 0.0;

        QcResultData run;
        run.Info.FileNo = 7;
        run.Info.LotNo = QStringLiteral("QC-XB");
        run.Result.Para.ValueFlag = QString(29, QLatin1Char('2'));
        emit qcRunReady(run);
        run.Info.FileNo = 8;
    });
    worker->start();
    // Waiting blocks this thread without running its events, so all three deliveries are posted
    // but none has been handled. The empty list below proves that they are queued and not direct
    // calls.
    QVERIFY(worker->wait());
    delete worker;
    QVERIFY(received.isEmpty());
    // Delivers the posted calls right here without an event loop, while the lists captured by
    // reference are still alive.
    QCoreApplication::sendPostedEvents();

    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).Info.Id, 42);
    QVERIFY(isWhole(received.at(0)));
    QCOMPARE(received.at(0).Result.Para.Values.at(PARA_WBC), 6.5);
    QCOMPARE(received.at(0).Items.size(), 1);
    QCOMPARE(received.at(0).Items.at(0).Name, QStringLiteral("WBC"));

    QCOMPARE(receivedLists.size(), 1);
    QCOMPARE(receivedLists.at(0).size(), 2);
    QCOMPARE(receivedLists.at(0).at(1).Info.Id, 43);
    QVERIFY(isWhole(receivedLists.at(0).at(0)) && isWhole(receivedLists.at(0).at(1)));

    QCOMPARE(receivedRuns.size(), 1);
    // 7 was set at the emit and 8 straight after it, so 8 here would mean that the receiver saw
    // the sender's own record.
    QCOMPARE(receivedRuns.at(0).Info.FileNo, 7);
    QCOMPARE(receivedRuns.at(0).Info.LotNo, QStringLiteral("QC-XB"));
    QCOMPARE(receivedRuns.at(0).Result.Para.ValueFlag, QString(29, QLatin1Char('2')));
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc file has to be included after it;
// otherwise its signals and meta-object have no definition at link time.
QTEST_MAIN(TestRecords)
#include "tst_records.moc"
