#include "DefaultParaUnits.h"
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "RefGroupFactory.h"
#include "app/MainWindow.h"
#include "app/ResultIntake.h"
#include "app/Startup.h"
#include "common/CommonFunctions.h"
#include "common/FileSync.h"
#include "common/LisObsCode.h"
#include "common/ParaIndex.h"
#include "common/ReceiveSpool.h"
#include "common/SetupRecords.h"
#include "common/ValueSets.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleTable.h"
#include "lis/LisClient.h"
#include "lis/LisMonitor.h"
#include "lis/MllpFrame.h"
#include "lis/MllpReceiver.h"
#include "widgets/Messagebox.h"

#include <QApplication>
#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {
constexpr int kYear = 8760;
constexpr int kOld = 150 * kYear;

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A measured sample with a WBC value and a few scatter points, so that a
// scatter-data file is written for it.
SampleData sample(const QString &sampleNo, const QDateTime &time)
{
    SampleData data;
    data.Info.SampleNo = sampleNo;
    data.Info.OperateTime = time;
    data.Result.Para.Values[PARA_WBC] = 7.5;
    data.Result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
    data.Result.DiffX = {10, 20};
    data.Result.DiffY = {30, 40};
    data.Result.DiffZ = {50, 60};
    data.Result.DiffType = {1, 2};
    data.Research.Aly = 0.25;
    return data;
}

QcResultData qcRun(const QString &lotNo, int fileNo, const QDateTime &time, double mcv = 90.0)
{
    QcResultData run;
    run.Info.LotNo = lotNo;
    run.Info.FileNo = fileNo;
    run.Info.OperateDate = time;
    run.Result.Para.Values[PARA_WBC] = 6.0;
    run.Result.Para.Values[PARA_MCV] = mcv;
    run.Result.Para.Values[PARA_MCH] = 30.0;
    run.Result.Para.Values[PARA_MCHC] = 340.0;
    run.Result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
    return run;
}

// A built-in default group, groups by age and gender, a deleted group that
// fits everyone, and one whose name a group in use took over.
QVector<RefGroupInfo> refGroups(bool withDefault)
{
    return {makeRefGroup(0, "General", 0, kOld, QString(), withDefault), makeRefGroup(1, "Infant", 0, kYear),
        makeRefGroup(2, "Child", kYear, 14 * kYear), makeRefGroup(6, "Adult male", 18 * kYear, kOld, "", false, true),
        makeRefGroup(3, "Adult male", 14 * kYear, kOld, "Male"),
        makeRefGroup(4, "Adult female", 14 * kYear, kOld, "Female"),
        makeRefGroup(5, "Retired", 0, kOld * 2, "", false, true)};
}

// One measurement of a match sequence: "no@yyyy-MM-dd hh:mm:ss" (no time
// after "@": not valid), "+" in front starts a new batch, "!" at the end
// audits the stored row after its batch.
struct Step
{
    QString sampleNo;
    QDateTime time;
    bool newBatch = false;
    bool audit = false;
};

// ---- The analyzer software's side of the link ----

QByteArray frameOf(const QStringList &segments)
{
    QByteArray message;
    for (const QString &segment : segments)
        message += segment.toUtf8() + '\r';
    return mllpFrame(message);
}

QString header(const QString &controlId, const QString &processingId)
{
    return QStringLiteral("MSH|^~\\&|RV-27|LAB|||20240301093010||ORU^R01|%1|%2|2.3.1||||||UNICODE||")
        .arg(controlId, processingId);
}

// A sample result: age in years, WBC in 10^2/uL, HGB in g/dL and a DIFF
// scattergram of two points (x, y, z and class, little-endian doubles).
QByteArray analyzerSample(
    const QString &controlId, const QString &sampleNo, int age, const QString &time, int deviceCode)
{
    const QString points = doubleVectorToBase64({11, 12, 21, 22, 31, 32, 1, 2});
    return frameOf({header(controlId, "P"), "PID|1||P-" + sampleNo + "||Zhang||19800517000000|Male",
        "PV1|1|Inpatient|Hematology^W3^12",
        QStringLiteral("OBR|1||%1|00001^Automated Count^99KTV||%2|%2").arg(sampleNo, time),
        QStringLiteral("OBX|1|NM|30525-0^Age^LN||%1|0|||||F").arg(age), "OBX|2|NM|6690-2^WBC^LN||55|10^2/uL|40-100|||F",
        "OBX|3|NM|718-7^HGB^LN||14.5|g/dL|11.0-16.0|||F",
        "OBX|4|NM|15203^WBC DIFF Scattergram. Meta len^99KTV||4||||||F",
        "OBX|5|ED|15201^WBC DIFF Scattergram. BIN^99KTV||^Application^Octet-stream^Base64^" + points + "||||||F",
        QStringLiteral("OBX|6|IS|64-001^Device Type^99KTV||%1||||||F").arg(deviceCode)});
}

// An L-J run; withPoints: with the DIFF scattergram of analyzerSample.
QByteArray analyzerQcRun(
    const QString &controlId, int fileNo, const QString &time, int deviceCode, bool withPoints = false)
{
    QStringList segments {header(controlId, "Q"), "PID|1||LOT-1||||20251231",
        QStringLiteral("OBR|1||%1|00002^LJ QCR^99KTV|||%2|||1").arg(fileNo).arg(time),
        "OBX|1|NM|6690-2^WBC^LN||6.25|10^9/L||||F"};
    if (withPoints) {
        segments << "OBX|2|NM|15203^WBC DIFF Scattergram. Meta len^99KTV||4||||||F"
                 << "OBX|3|ED|15201^WBC DIFF Scattergram. BIN^99KTV||^Application^Octet-stream^Base64^"
                + doubleVectorToBase64({11, 12, 21, 22, 31, 32, 1, 2}) + "||||||F";
    }
    segments
        << QStringLiteral("OBX|%1|IS|64-001^Device Type^99KTV||%2||||||F").arg(segments.size() - 2).arg(deviceCode);
    return frameOf(segments);
}

// MSH-10 and MSA-1 of every message received on the socket.
class AnalyzerPeer
{
public:
    explicit AnalyzerPeer(QTcpSocket *socket) : m_socket(socket)
    {
        QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] {
            m_receiver.feed(m_socket->readAll());
            for (const QByteArray &message : m_receiver.takeMessages())
                m_replies << summary(message);
        });
    }
    void send(const QByteArray &frame)
    {
        m_socket->write(frame);
        m_socket->flush();
    }
    QStringList replies() const { return m_replies; }

private:
    static QString summary(const QByteArray &message)
    {
        QString type;
        QString code;
        for (const QString &segment : QString::fromUtf8(message).split('\r')) {
            const QStringList fields = segment.split('|');
            if (fields.first() == "MSH")
                type = fields.value(8);
            else if (fields.first() == "MSA")
                code = fields.value(1) + " " + fields.value(2) + " " + fields.value(6);
        }
        return type + " " + code;
    }

    std::unique_ptr<QTcpSocket> m_socket;
    MllpReceiver m_receiver;
    QStringList m_replies;
};

Step parseStep(QString text)
{
    Step step;
    step.newBatch = text.startsWith('+');
    step.audit = text.endsWith('!');
    text.remove('+').remove('!');
    const int at = text.indexOf('@');
    step.sampleNo = text.left(at);
    step.time = QDateTime::fromString(text.mid(at + 1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return step;
}
} // namespace

class TestIntake : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void matchRule_data();
    void matchRule();
    void referenceGroup_data();
    void referenceGroup();
    void sampleRowsInBaseUnits();
    void researchValuesKeepTheirParameter();
    void refreshOfTheShownPage_data();
    void refreshOfTheShownPage();
    void refreshWaitsForModalWindows_data();
    void refreshWaitsForModalWindows();
    void qcBatches();
    void qcCapacityFull();
    void ljRunsWithoutRoomFromTheAnalyzer();
    void ljRunBurstsNeverPassTheCapacity_data();
    void ljRunBurstsNeverPassTheCapacity();
    void ljRunsWaitingKeepTheirPlaces_data();
    void ljRunsWaitingKeepTheirPlaces();
    void failingSampleBatch();
    void batchAfterTheConnectionReopened();
    void failingQcRunStaysQueuedAsItsKind();
    void unwritableScatterFileKeepsRecordsQueued();
    void noticesDoNotStackAndIntakeGoesOn();
    void reentrantCallRunsAfterTheCurrent();
    void endToEndFromTheAnalyzer();

    // Results acknowledged and not yet stored
    void spooledResultsAreStoredAtTheNextStartOnce();
    void unspooledResultIsAnsweredAe207();
    void resendIsAcknowledgedAndStoredOnce_data();
    void resendIsAcknowledgedAndStoredOnce();
    void waitingRecordsAreRetriedWithBackOff();
    void fullDiskIsLoggedOncePerBatch_data();
    void fullDiskIsLoggedOncePerBatch();
    void leavingTellsHowManyWait_data();
    void leavingTellsHowManyWait();
    void storedResultsOutlastAPowerCutAfterTheirSpoolFileWent();
    void scattergramsOutlastAPowerCut_data();
    void scattergramsOutlastAPowerCut();
    void nextStartCountsOnlyWhatItStores_data();
    void nextStartCountsOnlyWhatItStores();

private:
    void storeSamples(const QList<SampleData> &samples);
    void addQcFile(int fileNo);
    // Stores runs into the file, one a minute from 2024-01-01 00:01.
    void fillQcFile(int fileNo, int runs);
    // The analyzer software's side of the outbound link, connected.
    std::unique_ptr<AnalyzerPeer> connectAnalyzer(QTcpServer &analyzer);
    // The program ends and starts again on its folder (a new hub, the
    // settings read, the receive spool restored); the analyzer then
    // connects again as peer.
    bool restartProgram(QTcpServer &analyzer, std::unique_ptr<AnalyzerPeer> &peer);
    int deviceCode() const;
    QStringList spoolFiles() const;

    std::unique_ptr<HubDatabaseFixture> m_db;
    std::unique_ptr<ResultIntake> m_intake;
};

void TestIntake::init()
{
    m_db = std::make_unique<HubDatabaseFixture>();
    QVERIFY(m_db->isValid());
    m_db->settings()->setRefGroups(refGroups(true));
    m_db->settings()->setParaUnits(defaultParaUnits());
    m_intake = std::make_unique<ResultIntake>();
}

void TestIntake::cleanup()
{
    m_intake.reset();
    m_db.reset();
}

void TestIntake::storeSamples(const QList<SampleData> &samples)
{
    for (const SampleData &data : samples)
        m_db->hub()->enqueueSample(data);
    m_intake->dataUpdate(DATA_UPDATE_SAMPLES);
}

void TestIntake::addQcFile(int fileNo)
{
    QcLjInfo file;
    file.FileNo = fileNo;
    file.LotNo = QStringLiteral("LOT-%1").arg(fileNo);
    file.OperateDate = at("2024-03-01 08:00:00");
    QVERIFY(QcLjTable(m_db->db()).insert(file));
}

void TestIntake::fillQcFile(int fileNo, int runs)
{
    QVERIFY(m_db->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into E_QcLjResult(LjId, OperateDate) select (select Id from E_QcLj "
                                      "where FileNo = %2), datetime('2024-01-01', '+' || i || ' minutes') from n")
                           .arg(runs)
                           .arg(fileNo)));
}

std::unique_ptr<AnalyzerPeer> TestIntake::connectAnalyzer(QTcpServer &analyzer)
{
    if (!analyzer.isListening() && !analyzer.listen(QHostAddress::LocalHost, 0))
        return nullptr;
    m_db->hub()->lisMonitor()->reconnectToServer(QStringLiteral("127.0.0.1"), analyzer.serverPort());
    if (!analyzer.waitForNewConnection(5000))
        return nullptr;
    auto peer = std::make_unique<AnalyzerPeer>(analyzer.nextPendingConnection());
    if (!QTest::qWaitFor([this] { return m_db->hub()->lisMonitor()->isConnected(); }, 5000))
        return nullptr;
    return peer;
}

bool TestIntake::restartProgram(QTcpServer &analyzer, std::unique_ptr<AnalyzerPeer> &peer)
{
    peer.reset();
    if (!m_db->restartHub())
        return false;
    m_db->settings()->loadSettings();
    restoreReceivedResults();
    peer = connectAnalyzer(analyzer);
    return peer != nullptr;
}

QStringList TestIntake::spoolFiles() const
{
    return QDir(m_db->programPath() + "/spool").entryList(QDir::Files);
}

int TestIntake::deviceCode() const
{
    return m_db->settings()->deviceType() == DEVICE_MODEL_RV64Z ? 5 : 3;
}

void TestIntake::matchRule_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("matches");

    const QString day = QStringLiteral("5@2024-03-01 ");
    QTest::newRow("two in one batch: the latest")
        << QStringList {day + "10:00:00", day + "11:00:00"} << QList<int> {0, 1};
    QTest::newRow("a later batch takes over")
        << QStringList {day + "10:00:00", "+" + day + "11:00:00"} << QList<int> {0, 1};
    QTest::newRow("an audited match stays")
        << QStringList {day + "10:00:00!", "+" + day + "11:00:00", "+" + day + "12:00:00"} << QList<int> {1, 0, 0};
    QTest::newRow("audited after a take-over")
        << QStringList {day + "10:00:00", "+" + day + "11:00:00!", "+" + day + "12:00:00"} << QList<int> {0, 1, 0};
    QTest::newRow("other numbers are independent")
        << QStringList {day + "10:00:00", "6@2024-03-01 10:30:00", day + "11:00:00"} << QList<int> {0, 1, 1};
    QTest::newRow("midnight parts the days")
        << QStringList {"7@2024-03-01 23:59:59", "7@2024-03-02 00:00:00"} << QList<int> {1, 1};
    QTest::newRow("back to the first day in one batch")
        << QStringList {"7@2024-03-01 23:00:00", "7@2024-03-02 01:00:00", "7@2024-03-01 23:30:00"}
        << QList<int> {0, 1, 1};
    QTest::newRow("both ends of a day belong to it")
        << QStringList {"7@2024-03-02 00:00:00", "7@2024-03-02 23:59:59"} << QList<int> {0, 1};
    QTest::newRow("no valid time pairs with nothing")
        << QStringList {"8@2024-03-01 10:00:00", "8@", "+8@"} << QList<int> {1, 1, 1};
}

void TestIntake::matchRule()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, matches);

    QList<QList<Step>> batches;
    for (const QString &text : steps) {
        const Step step = parseStep(text);
        if (batches.isEmpty() || step.newBatch)
            batches.append(QList<Step>());
        batches.last().append(step);
    }
    int stored = 0;
    for (const QList<Step> &batch : batches) {
        QList<SampleData> samples;
        for (const Step &step : batch)
            samples << sample(step.sampleNo, step.time);
        storeSamples(samples);
        for (const Step &step : batch) {
            ++stored;
            if (step.audit)
                QVERIFY(m_db->exec(QStringLiteral("update E_Sample set State = State | 1 where Id = %1").arg(stored)));
        }
    }

    QList<int> found;
    QSqlQuery query(m_db->db());
    QVERIFY(query.exec("select Match from E_Sample order by Id"));
    while (query.next())
        found << query.value(0).toInt();
    QCOMPARE(found, matches);
}

void TestIntake::referenceGroup_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("ageType");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<int>("group");

    // The group in use of that name, not the deleted one before it.
    QTest::newRow("adult male, sent group replaced") << 30 << int(AGE_UNIT_YEAR) << "Male" << true << 3;
    QTest::newRow("infant by months") << 6 << int(AGE_UNIT_MONTH) << "" << true << 1;
    QTest::newRow("child by years") << 10 << int(AGE_UNIT_YEAR) << "Female" << true << 2;
    QTest::newRow("age 0: gender only") << 0 << int(AGE_UNIT_YEAR) << "Female" << true << 4;
    QTest::newRow("age -1: gender only") << -1 << int(AGE_UNIT_YEAR) << "Male" << true << 3;
    QTest::newRow("no group fits: the default") << 200 << int(AGE_UNIT_YEAR) << "Male" << true << 0;
    QTest::newRow("no group fits, no default") << 200 << int(AGE_UNIT_YEAR) << "Male" << false << -1;
}

void TestIntake::referenceGroup()
{
    QFETCH(int, age);
    QFETCH(int, ageType);
    QFETCH(QString, gender);
    QFETCH(bool, withDefault);
    QFETCH(int, group);

    m_db->settings()->setRefGroups(refGroups(withDefault));
    SampleData data = sample("R1", at("2024-03-01 10:00:00"));
    data.Info.Age = age;
    data.Info.AgeType = ageType;
    data.Info.Gender = gender;
    data.Info.RefGroup = 4; // whatever came with the message is replaced
    storeSamples({data});

    QCOMPARE(m_db->scalar("select RefGroup from E_Sample").toInt(), group);
}

void TestIntake::sampleRowsInBaseUnits()
{
    SampleData data = sample("U1", at("2024-03-01 10:00:00"));
    QStringList units;
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i)
        units << QString();
    units[PARA_WBC] = "10^2/uL"; // factor 10
    units[PARA_HGB] = "g/dL"; // factor 0.1
    units[PARA_MCV] = "no such unit";
    data.Result.Para.ValueUnit = units.join(',');
    data.Result.Para.Values[PARA_WBC] = 75;
    data.Result.Para.Values[PARA_HGB] = 14.5;
    data.Result.Para.Values[PARA_MCV] = 90.25;
    storeSamples({data});

    const int id = m_db->scalar("select Id from E_Sample where SampleNo = 'U1'").toInt();
    QVERIFY(id > 0);
    QCOMPARE(m_db->scalar("select Wbc from E_SampleResult where SampleId = ?", id).toDouble(), 7.5);
    QCOMPARE(m_db->scalar("select Hgb from E_SampleResult where SampleId = ?", id).toDouble(), 145.0);
    QCOMPARE(m_db->scalar("select Mcv from E_SampleResult where SampleId = ?", id).toDouble(), 90.25);
    QCOMPARE(m_db->scalar("select Aly from E_ResearchParaResult where SampleId = ?", id).toDouble(), 0.25);

    // The scatter points are in the file the row names.
    const QStringList files = m_db->storedDataFiles("E_SampleResult");
    QCOMPARE(files.size(), 1);
    QCOMPARE(m_db->dataFiles(), files);
    QFile file(m_db->programPath() + "/data/" + files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("10,30,50,20,40,60\n\n1,2\n"));
}

void TestIntake::researchValuesKeepTheirParameter()
{
    // Each of the 26 research values distinct, received under the
    // observation of its parameter: it stays at that parameter's index when
    // read from the message, in its column of the stored row, read back and
    // on the result rows.
    SampleData data = sample("R1", at("2024-03-01 10:00:00"));
    data.Research = ResearchParaResultInfo();
    QVector<double> sent;
    for (int i = 0; i < RESEARCH_PARA_COUNT; ++i) {
        const QString name = SettingInterface::parameterName(STANDARD_PARA_COUNT + i);
        sent << 10.0 + i;
        LisClient::parseObx(
            QStringLiteral("OBX|%1|NM|%2||%3||||||F").arg(i + 1).arg(lisObsCodeTextByName(name)).arg(sent.last()),
            data.Items);
    }
    LisClient::applySampleObservations(data);
    QCOMPARE(SettingInterface::researchValues(data.Research), sent);

    storeSamples({data});
    const int id = m_db->scalar("select Id from E_Sample where SampleNo = 'R1'").toInt();
    QVERIFY(id > 0);
    for (int i = 0; i < RESEARCH_PARA_COUNT; ++i) {
        const QString column = QString::fromLatin1(paraIndexEntry(STANDARD_PARA_COUNT + i)->column);
        QCOMPARE(column + " "
                + m_db->scalar("select " + column + " from E_ResearchParaResult where SampleId = ?", id).toString(),
            column + " " + QString::number(sent.at(i)));
    }
    ResearchParaResultInfo back;
    QVERIFY(ResearchParaResultTable(m_db->db()).selectBySampleId(id, back));
    QCOMPARE(SettingInterface::researchValues(back), sent);

    QVector<ResultItemInfo> rows;
    m_db->settings()->researchResultItems(data.Result.Para, back, rows, 1);
    QCOMPARE(rows.size(), int(RESEARCH_PARA_COUNT));
    for (int i = 0; i < RESEARCH_PARA_COUNT; ++i) {
        QCOMPARE(rows.at(i).Name, SettingInterface::parameterName(STANDARD_PARA_COUNT + i));
        QCOMPARE(rows.at(i).Result.toDouble(), sent.at(i));
    }
}

void TestIntake::refreshOfTheShownPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("calls");

    // X-B: a new run, the same run again, a run of another lot only.
    const QStringList xb = {"xb", "xb", "xb"};
    QTest::newRow("sample page") << 0 << QStringList {"sample S2 2024-03-01 11:00:00"} + xb;
    QTest::newRow("review page") << 1 << QStringList {"review"} + xb;
    QTest::newRow("QC page") << 2 << QStringList {"lj"} + xb;
    QTest::newRow("setting page") << 3 << xb;
}

void TestIntake::refreshOfTheShownPage()
{
    QFETCH(int, page);
    QFETCH(QStringList, calls);

    QStringList made;
    ResultIntake::PageHooks hooks;
    hooks.currentPage = [page] {
        return page;
    };
    hooks.showSample = [&made](const QDateTime &time, const QString &sampleNo) {
        made << QStringLiteral("sample %1 %2").arg(sampleNo, time.toString("yyyy-MM-dd hh:mm:ss"));
    };
    hooks.refreshReview = [&made] {
        made << "review";
    };
    hooks.ljResultsStored = [&made] {
        made << "lj";
    };
    hooks.xbResultsStored = [&made] {
        made << "xb";
    };
    m_intake->setPageHooks(hooks);
    addQcFile(1);

    storeSamples({sample("S1", at("2024-03-01 10:00:00")), sample("S2", at("2024-03-01 11:00:00"))});
    m_db->hub()->enqueueQcResult(qcRun("LOT-1", 1, at("2024-03-01 12:00:00")), false);
    m_intake->dataUpdate(DATA_UPDATE_QC_LJ);
    m_db->hub()->enqueueQcResult(qcRun("QC-XB", 0, at("2024-03-01 12:00:00")), true);
    m_intake->dataUpdate(DATA_UPDATE_QC_XB);
    // Batches that store nothing new but do not fail refresh as well.
    m_db->hub()->enqueueQcResult(qcRun("QC-XB", 0, at("2024-03-01 12:00:00")), true);
    m_intake->dataUpdate(DATA_UPDATE_QC_XB);
    m_db->hub()->enqueueQcResult(qcRun("XB-7", 0, at("2024-03-01 12:30:00")), true);
    m_intake->dataUpdate(DATA_UPDATE_QC_XB);
    QCOMPARE(m_db->count("E_QcXbResult"), 1);
    // An empty queue stores nothing and refreshes nothing.
    m_intake->dataUpdate(DATA_UPDATE_SAMPLES);
    m_intake->dataUpdate(7);

    QCOMPARE(made, calls);
}

void TestIntake::refreshWaitsForModalWindows_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("sample page") << 0 << QStringList {"sample S2", "xb"};
    QTest::newRow("review page") << 1 << QStringList {"review", "xb"};
    QTest::newRow("QC page") << 2 << QStringList {"lj", "xb"};
}

void TestIntake::refreshWaitsForModalWindows()
{
    QFETCH(int, page);
    QFETCH(QStringList, calls);

    QStringList made;
    ResultIntake::PageHooks hooks;
    hooks.currentPage = [page] {
        return page;
    };
    hooks.showSample = [&made](const QDateTime &, const QString &sampleNo) {
        made << QStringLiteral("sample %1").arg(sampleNo);
    };
    hooks.refreshReview = [&made] {
        made << "review";
    };
    hooks.ljResultsStored = [&made] {
        made << "lj";
    };
    hooks.xbResultsStored = [&made] {
        made << "xb";
    };
    m_intake->setPageHooks(hooks);
    addQcFile(1);

    // Batches that arrive while a question is open are stored at once; the
    // pages are refreshed once it has closed, each once, the latest sample.
    DialogAnswerer answerer;
    QStringList madeWhileOpen;
    answerer.answerWith([&](QWidget *) {
        storeSamples({sample("S1", at("2024-03-01 10:00:00"))});
        storeSamples({sample("S2", at("2024-03-01 11:00:00"))});
        m_db->hub()->enqueueQcResult(qcRun("LOT-1", 1, at("2024-03-01 12:00:00")), false);
        m_intake->dataUpdate(DATA_UPDATE_QC_LJ);
        m_db->hub()->enqueueQcResult(qcRun("QC-XB", 0, at("2024-03-01 12:00:00")), true);
        m_intake->dataUpdate(DATA_UPDATE_QC_XB);
        madeWhileOpen = made;
        return int(QDialog::Accepted);
    });
    Messagebox question;
    question.setCancelVisible(true);
    question.setText("Confirm deletion?");
    question.exec();

    QCOMPARE(answerer.shownCount(), 1);
    QCOMPARE(madeWhileOpen, QStringList());
    QCOMPARE(m_db->count("E_Sample") + m_db->count("E_QcLjResult") + m_db->count("E_QcXbResult"), 4);
    QTRY_COMPARE(made, calls);
}

void TestIntake::qcBatches()
{
    DialogAnswerer answerer;
    for (int fileNo : {1, 2, 3})
        addQcFile(fileNo);
    const QDateTime t0 = at("2024-03-01 09:00:00");
    const QDateTime t1 = at("2024-03-01 10:00:00");
    const QDateTime t2 = at("2024-03-01 11:00:00");

    // One run of file 2 is stored already.
    QcLjResultInfo stored;
    stored.LjId = m_db->scalar("select Id from E_QcLj where FileNo = 2").toInt();
    PendingFileRemovals files;
    QVERIFY(QcLjResultTable(m_db->db()).insert(stored, t0, files));

    SingletonManager *hub = m_db->hub();
    hub->enqueueQcResult(qcRun("LOT-1", 1, t1), false);
    hub->enqueueQcResult(qcRun("QC-XB", 0, t1, 87.0), true);
    hub->enqueueQcResult(qcRun("LOT-2", 2, t0), false); // stored already
    hub->enqueueQcResult(qcRun("LOT-2", 2, t1), false);
    hub->enqueueQcResult(qcRun("LOT-1", 1, t1), false); // duplicate within the batch
    hub->enqueueQcResult(qcRun("LOT-9", 99, t2), false); // no such file
    hub->enqueueQcResult(qcRun("LOT-3", 3, t2), false);
    m_intake->dataUpdate(DATA_UPDATE_QC_LJ);

    QSqlQuery query(m_db->db());
    QVERIFY(query.exec("select f.FileNo, count(*) from E_QcLjResult r join E_QcLj f on f.Id = r.LjId "
                       "group by f.FileNo order by f.FileNo"));
    QStringList perFile;
    while (query.next())
        perFile << QStringLiteral("%1:%2").arg(query.value(0).toInt()).arg(query.value(1).toInt());
    QCOMPARE(perFile, QStringList({"1:1", "2:2", "3:1"}));
    QCOMPARE(m_db->count("E_QcLjResult"), 4);
    // The run without a file is not stored, and the operator is told once.
    QCOMPARE(answerer.shownCount(), 1);
    QVERIFY2(answerer.lastText().contains("99"), qPrintable(answerer.lastText()));
    QCOMPARE(m_db->count("E_QcXbResult"), 0);

    // The X-B runs: another lot is dropped, a duplicate time skipped, units
    // of MCV, MCH and MCHC converted when all three are named.
    QcResultData converted = qcRun("QC-XB", 0, t2, 90.0);
    converted.Result.Para.Values[PARA_MCH] = 1.9;
    converted.Result.Para.Values[PARA_MCHC] = 34.0;
    converted.Result.Para.ValueUnit = "fL,fmol,g/dL";
    QcResultData asReceived = qcRun("QC-XB", 0, at("2024-03-01 12:00:00"), 91.0);
    asReceived.Result.Para.Values[PARA_MCHC] = 34.0;
    asReceived.Result.Para.ValueUnit = "fL,g/dL";
    hub->enqueueQcResult(qcRun("XB-OTHER", 0, at("2024-03-01 13:00:00")), true);
    hub->enqueueQcResult(qcRun("QC-XB", 0, t1, 88.0), true); // same time as the first
    hub->enqueueQcResult(converted, true);
    hub->enqueueQcResult(asReceived, true);
    hub->enqueueQcResult(qcRun("LOT-3", 3, at("2024-03-01 14:00:00")), false);
    m_intake->dataUpdate(DATA_UPDATE_QC_XB);

    QVERIFY(query.exec("select MCV, MCH, MCHC from E_QcXbResult order by OperateDate"));
    QList<QList<double>> xb;
    while (query.next())
        xb << QList<double> {query.value(0).toDouble(), query.value(1).toDouble(), query.value(2).toDouble()};
    QCOMPARE(xb.size(), 3);
    QCOMPARE(xb.at(0), (QList<double> {87.0, 30.0, 340.0}));
    QCOMPARE(xb.at(1).at(0), 90.0);
    QCOMPARE(xb.at(1).at(1), 1.9 / 0.0622);
    QCOMPARE(xb.at(1).at(2), 340.0);
    QCOMPARE(xb.at(2), (QList<double> {91.0, 30.0, 34.0}));

    // The L-J run queued among the X-B runs waits for its own intake.
    const QList<QcResultData> left = hub->takeQcQueue(false);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().Info.FileNo, 3);
    QVERIFY(hub->takeQcQueue().isEmpty());
    QCOMPARE(answerer.shownCount(), 1);
}

void TestIntake::qcCapacityFull()
{
    DialogAnswerer answerer;
    for (int fileNo : {1, 2, 3})
        addQcFile(fileNo);
    // File 1 has room for one run more, file 2 none, file 3 is empty.
    fillQcFile(1, LJ_RUN_CAPACITY - 1);
    fillQcFile(2, LJ_RUN_CAPACITY);

    SingletonManager *hub = m_db->hub();
    hub->enqueueQcResult(qcRun("LOT-1", 1, at("2024-03-01 10:00:00")), false);
    hub->enqueueQcResult(qcRun("LOT-3", 3, at("2024-03-01 10:00:00")), false);
    hub->enqueueQcResult(qcRun("LOT-1", 1, at("2024-03-01 10:01:00")), false);
    hub->enqueueQcResult(qcRun("LOT-2", 2, at("2024-03-01 10:01:00")), false);
    hub->enqueueQcResult(qcRun("LOT-1", 1, at("2024-03-01 10:02:00")), false);
    hub->enqueueQcResult(qcRun("QC-XB", 0, at("2024-03-01 10:02:00")), true);
    hub->enqueueQcResult(qcRun("LOT-3", 3, at("2024-03-01 10:03:00")), false);
    m_intake->dataUpdate(DATA_UPDATE_QC_LJ);

    // The files with room take their runs, the first that came; no file
    // passes its capacity.
    QSqlQuery query(m_db->db());
    QVERIFY(query.exec("select f.FileNo, count(r.Id), max(r.OperateDate) from E_QcLj f "
                       "left join E_QcLjResult r on r.LjId = f.Id group by f.FileNo order by f.FileNo"));
    QStringList perFile;
    while (query.next())
        perFile << QStringLiteral("%1:%2 %3")
                       .arg(query.value(0).toInt())
                       .arg(query.value(1).toInt())
                       .arg(query.value(2).toString().mid(11, 5));
    QCOMPARE(perFile, QStringList({"1:500 10:00", "2:500 08:20", "3:2 10:03"}));

    // One notice names each full file and how many of its runs were lost.
    QCOMPARE(answerer.shownCount(), 1);
    const QStringList lines = answerer.lastText().split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("Qc result capacity is full"));
    QVERIFY2(
        lines.value(1).startsWith("QC file 1 ") && lines.value(1).contains(" 2 received"), qPrintable(lines.value(1)));
    QVERIFY2(
        lines.value(2).startsWith("QC file 2 ") && lines.value(2).contains(" 1 received"), qPrintable(lines.value(2)));
    // The X-B run waits for its own intake.
    QVERIFY(hub->takeQcQueue(false).isEmpty());
    QCOMPARE(hub->takeQcQueue(true).size(), 1);
}

void TestIntake::ljRunsWithoutRoomFromTheAnalyzer()
{
    DialogAnswerer answerer;
    for (int fileNo : {1, 2})
        addQcFile(fileNo);
    fillQcFile(1, LJ_RUN_CAPACITY - 1);
    fillQcFile(2, LJ_RUN_CAPACITY);
    QTcpServer analyzer;
    std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);

    // What the link can tell when it reads a run is refused before the
    // answer: no file 99, file 2 full, and file 1 once its one place went to
    // the first of its runs, which is not stored yet.
    peer->send(analyzerQcRun("201", 1, "20240301100000", deviceCode())
        + analyzerQcRun("202", 1, "20240301100100", deviceCode())
        + analyzerQcRun("203", 2, "20240301100200", deviceCode())
        + analyzerQcRun("204", 99, "20240301100300", deviceCode()));
    QTRY_COMPARE(peer->replies(),
        QStringList({"ACK^R01 AA 201 0", "ACK^R01 AE 202 207", "ACK^R01 AE 203 207", "ACK^R01 AE 204 204"}));
    QCOMPARE(m_db->hub()->receiveSpool()->pendingCount(), 1);
    QTRY_COMPARE(answerer.shownCount(), 3);
    QVERIFY2(answerer.texts().contains("No QC file with the number 99: its QC results were not saved."),
        qPrintable(answerer.texts().join(" / ")));
    QVERIFY2(answerer.texts().contains("Qc result capacity is full\nQC file 2 already holds 500 results; a received "
                                       "result of this file was refused and not saved.\nDelete results to make room, "
                                       "then run the control again."),
        qPrintable(answerer.texts().join(" / ")));

    // The intake stores the one run acknowledged, and has nothing to tell.
    m_intake->dataUpdate(DATA_UPDATE_QC_LJ);
    QCOMPARE(
        m_db->scalar("select count(*) from E_QcLjResult r join E_QcLj f on f.Id = r.LjId where f.FileNo = 1").toInt(),
        LJ_RUN_CAPACITY);
    QCOMPARE(m_db->count("E_QcLjResult"), 2 * LJ_RUN_CAPACITY);
    QCOMPARE(answerer.shownCount(), 3);
    QCOMPARE(m_db->hub()->receiveSpool()->pendingCount(), 0);
}

namespace {
// The time of the i-th run sent by the tests of a file's last places, a
// minute apart.
QDateTime runTime(int i)
{
    return at("2024-03-01 10:00:00").addSecs(60 * i);
}

// Runs the intake leaves out for want of room, as it tells the operator.
bool toldOfRunsLeftOut(const QStringList &notices)
{
    return notices.join('\n').contains("of this file were not saved");
}
} // namespace

void TestIntake::ljRunBurstsNeverPassTheCapacity_data()
{
    QTest::addColumn<QList<int>>("bursts"); // runs written at once, before any answer is read
    QTest::addColumn<bool>("storedBetween"); // the intake stores what was answered before the next burst

    QTest::newRow("one burst of 30") << QList<int> {30} << false;
    QTest::newRow("bursts of 8") << QList<int> {8, 8, 8, 6} << false;
    QTest::newRow("bursts of 4, stored between") << QList<int> {4, 4, 4, 4, 4, 4, 4, 2} << true;
    QTest::newRow("one at a time") << QVector<int>(30, 1).toList() << false;
    QTest::newRow("one at a time, stored between") << QVector<int>(30, 1).toList() << true;
}

// A file with room for 10 more runs is sent 30. The intake is held back
// while each burst is answered: the link counts the runs it acknowledged and
// the intake has not stored yet, so exactly the first 10 are answered "AA",
// all of them are stored, and none is left out after its "AA".
void TestIntake::ljRunBurstsNeverPassTheCapacity()
{
    QFETCH(QList<int>, bursts);
    QFETCH(bool, storedBetween);
    constexpr int kRoom = 10;
    DialogAnswerer answerer;
    addQcFile(1);
    fillQcFile(1, LJ_RUN_CAPACITY - kRoom);
    QTcpServer analyzer;
    std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);
    const auto run = [this](int i) {
        return analyzerQcRun(QString::number(1000 + i), 1, runTime(i).toString("yyyyMMddhhmmss"), deviceCode());
    };

    QStringList expected;
    int sent = 0;
    for (int burst : qAsConst(bursts)) {
        QByteArray frames;
        for (int i = sent; i < sent + burst; ++i) {
            frames += run(i);
            expected << QStringLiteral("ACK^R01 %1 %2 %3")
                            .arg(i < kRoom ? "AA" : "AE")
                            .arg(1000 + i)
                            .arg(i < kRoom ? 0 : 207);
        }
        sent += burst;
        peer->send(frames);
        QTRY_COMPARE(peer->replies().size(), sent);
        if (storedBetween)
            m_intake->dataUpdate(DATA_UPDATE_QC_LJ);
    }
    QCOMPARE(peer->replies(), expected);

    // The first run, answered "AA" and maybe not stored yet, is sent again
    // (its answer was lost): it keeps its place and is stored once.
    peer->send(run(0));
    QTRY_COMPARE(peer->replies().size(), sent + 1);
    QCOMPARE(peer->replies().last(), QString("ACK^R01 AA 1000 0"));

    m_intake->dataUpdate(DATA_UPDATE_QC_LJ);
    QSqlQuery query(m_db->db());
    QVERIFY(query.exec("select OperateDate from E_QcLjResult where OperateDate >= '2024-03' order by OperateDate"));
    QList<QDateTime> stored;
    while (query.next())
        stored << query.value(0).toDateTime();
    QList<QDateTime> answeredAa;
    for (int i = 0; i < kRoom; ++i)
        answeredAa << runTime(i);
    QCOMPARE(stored, answeredAa);
    QCOMPARE(m_db->count("E_QcLjResult"), LJ_RUN_CAPACITY);
    QVERIFY2(!toldOfRunsLeftOut(answerer.texts()), qPrintable(answerer.texts().join(" / ")));
    QCOMPARE(m_db->hub()->receiveSpool()->pendingCount(), 0);
}

void TestIntake::ljRunsWaitingKeepTheirPlaces_data()
{
    QTest::addColumn<bool>("restart"); // the program ends before they are stored

    QTest::newRow("their store failed") << false;
    QTest::newRow("read again from the spool at the next start") << true;
}

// Runs answered "AA" that the intake could not store yet (they stay queued,
// and at the next start are read again from the receive spool) hold their
// places: a run sent meanwhile is refused, and once the database takes them
// every one of them is stored.
void TestIntake::ljRunsWaitingKeepTheirPlaces()
{
    QFETCH(bool, restart);
    constexpr int kRoom = 3;
    DialogAnswerer answerer;
    addQcFile(1);
    fillQcFile(1, LJ_RUN_CAPACITY - kRoom);
    m_db->settings()->loadSettings();
    QTcpServer analyzer;
    std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);
    QByteArray frames;
    for (int i = 0; i < kRoom; ++i)
        frames += analyzerQcRun(QString::number(1000 + i), 1, runTime(i).toString("yyyyMMddhhmmss"), deviceCode());
    peer->send(frames);
    QTRY_COMPARE(peer->replies().size(), kRoom);
    QCOMPARE(peer->replies().filter(" AA ").size(), kRoom);

    QVERIFY(m_db->failOn("refuse_runs", "insert", "E_QcLjResult", "1"));
    if (restart) {
        QVERIFY(restartProgram(analyzer, peer));
    } else {
        m_intake->dataUpdate(DATA_UPDATE_QC_LJ);
    }
    QCOMPARE(m_db->hub()->queuedCount(), kRoom);

    peer->send(analyzerQcRun("2000", 1, runTime(kRoom).toString("yyyyMMddhhmmss"), deviceCode()));
    QTRY_COMPARE(peer->replies().size(), restart ? 1 : kRoom + 1);
    QCOMPARE(peer->replies().last(), QString("ACK^R01 AE 2000 207"));

    QVERIFY(m_db->exec("drop trigger refuse_runs"));
    m_intake->storeWaiting();
    QCOMPARE(m_db->count("E_QcLjResult"), LJ_RUN_CAPACITY);
    QCOMPARE(m_db->scalar("select max(OperateDate) from E_QcLjResult").toDateTime(), runTime(kRoom - 1));
    QVERIFY2(!toldOfRunsLeftOut(answerer.texts()), qPrintable(answerer.texts().join(" / ")));
}

void TestIntake::failingSampleBatch()
{
    DialogAnswerer answerer;
    QVERIFY(m_db->failOn("refuse_bad", "insert", "E_Sample", "new.SampleNo = 'BAD'"));

    storeSamples({sample("S1", at("2024-03-01 10:00:00")), sample("BAD", at("2024-03-01 10:30:00")),
        sample("S1", at("2024-03-01 11:00:00"))});

    // The others are stored, each on its own, with the match rule intact.
    QSqlQuery query(m_db->db());
    QVERIFY(query.exec("select SampleNo, Match from E_Sample order by Id"));
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString() + ":" + query.value(1).toString();
    QCOMPARE(rows, QStringList({"S1:0", "S1:1"}));
    QCOMPARE(m_db->count("E_SampleResult"), 2);
    QCOMPARE(m_db->count("E_ResearchParaResult"), 2);
    // The files of the rolled-back batch are gone; the stored rows keep theirs.
    QCOMPARE(m_db->dataFiles(), m_db->storedDataFiles("E_SampleResult"));
    QCOMPARE(answerer.shownCount(), 1);

    // The refused sample waits at the front of the queue, unchanged, and is
    // stored by the next intake once the database takes it.
    m_db->hub()->enqueueSample(sample("S3", at("2024-03-01 12:00:00")));
    QList<SampleData> queued = m_db->hub()->takeSampleQueue();
    QCOMPARE(queued.size(), 2);
    QCOMPARE(queued.at(0).Info.SampleNo, QString("BAD"));
    QCOMPARE(queued.at(0).Info.Id, -1);
    QCOMPARE(queued.at(0).Result.Para.Values.at(PARA_WBC), 7.5);
    QCOMPARE(queued.at(1).Info.SampleNo, QString("S3"));
    m_db->hub()->requeueSamples(queued);

    QVERIFY(m_db->exec("drop trigger refuse_bad"));
    m_intake->dataUpdate(DATA_UPDATE_SAMPLES);
    QCOMPARE(m_db->count("E_Sample"), 4);
    QCOMPARE(m_db->dataFiles(), m_db->storedDataFiles("E_SampleResult"));
    QCOMPARE(m_db->dataFiles().size(), 4);
    QVERIFY(m_db->hub()->takeSampleQueue().isEmpty());
    QCOMPARE(answerer.shownCount(), 1);
}

// The intake keeps its prepared statements from one batch to the next; once
// the connection was closed they are void, and the next batch is stored
// with statements prepared anew, without a failure shown.
void TestIntake::batchAfterTheConnectionReopened()
{
    DialogAnswerer answerer;
    storeSamples({sample("S1", at("2024-03-01 10:00:00"))});
    QSqlDatabase db = m_db->db();
    db.close();
    QVERIFY(db.open());

    storeSamples({sample("S1", at("2024-03-01 11:00:00"))});
    QCOMPARE(m_db->count("E_Sample"), 2);
    QCOMPARE(m_db->count("E_SampleResult"), 2);
    QCOMPARE(m_db->dataFiles(), m_db->storedDataFiles("E_SampleResult"));
    QVERIFY(m_db->hub()->takeSampleQueue().isEmpty());
    QCOMPARE(answerer.shownCount(), 0);
    QCOMPARE(m_intake->retryIntervalMs(), 0);
}

void TestIntake::failingQcRunStaysQueuedAsItsKind()
{
    DialogAnswerer answerer;
    addQcFile(1);
    QVERIFY(m_db->failOn("refuse_run", "insert", "E_QcLjResult", "new.Wbc = 6.5"));
    QcResultData refused = qcRun("LOT-1", 1, at("2024-03-01 11:00:00"));
    refused.Result.Para.Values[PARA_WBC] = 6.5;

    SingletonManager *hub = m_db->hub();
    hub->enqueueQcResult(qcRun("LOT-1", 1, at("2024-03-01 10:00:00")), false);
    hub->enqueueQcResult(refused, false);
    hub->enqueueQcResult(qcRun("QC-XB", 0, at("2024-03-01 10:00:00")), true);
    m_intake->dataUpdate(DATA_UPDATE_QC_LJ);

    QCOMPARE(m_db->count("E_QcLjResult"), 1);
    QCOMPARE(m_db->dataFiles(), m_db->storedDataFiles("E_QcLjResult"));
    QCOMPARE(answerer.shownCount(), 1);
    const QList<QcResultData> lj = hub->takeQcQueue(false);
    QCOMPARE(lj.size(), 1);
    QCOMPARE(lj.first().Info.OperateDate, at("2024-03-01 11:00:00"));
    QCOMPARE(hub->takeQcQueue(true).size(), 1);
}

void TestIntake::unwritableScatterFileKeepsRecordsQueued()
{
    DialogAnswerer answerer;
    // A plain file where the data folder belongs: no scatter file can be written.
    QFile blocker(m_db->programPath() + "/data");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    storeSamples({sample("S1", at("2024-03-01 10:00:00"))});

    QCOMPARE(m_db->count("E_Sample"), 0);
    QCOMPARE(m_db->count("E_SampleResult"), 0);
    QCOMPARE(answerer.shownCount(), 1);
    QCOMPARE(m_db->hub()->takeSampleQueue().size(), 1);

    // An L-J run is not stored without its points either: it stays queued.
    addQcFile(1);
    m_db->hub()->enqueueQcResult(qcRun("LOT-1", 1, at("2024-03-01 10:00:00")), false);
    m_intake->dataUpdate(DATA_UPDATE_QC_LJ);

    QCOMPARE(m_db->count("E_QcLjResult"), 0);
    // The operator was told already: records still wait.
    QCOMPARE(answerer.shownCount(), 1);
    const QList<QcResultData> lj = m_db->hub()->takeQcQueue(false);
    QCOMPARE(lj.size(), 1);
    QCOMPARE(lj.first().Info.OperateDate, at("2024-03-01 10:00:00"));
}

void TestIntake::noticesDoNotStackAndIntakeGoesOn()
{
    DialogAnswerer answerer;
    QVERIFY(m_db->failOn("refuse_bad", "insert", "E_Sample", "new.SampleNo = 'BAD'"));
    int openBoxes = 0;
    answerer.answerWith([&](QWidget *) {
        // While the first notice is open, more results arrive: they are
        // stored at once, and a second failure opens no second box.
        m_db->hub()->takeSampleQueue();
        storeSamples({sample("S2", at("2024-03-01 11:00:00")), sample("BAD", at("2024-03-01 11:30:00"))});
        for (QWidget *widget : QApplication::topLevelWidgets())
            openBoxes += qobject_cast<Messagebox *>(widget) && widget->isVisible();
        return int(QDialog::Accepted);
    });

    storeSamples({sample("BAD", at("2024-03-01 10:00:00"))});

    QCOMPARE(openBoxes, 1);
    QCOMPARE(m_db->scalar("select SampleNo from E_Sample").toString(), QString("S2"));
    // The operator is told once while records wait, not at every failure.
    QCOMPARE(answerer.shownCount(), 1);
    QCOMPARE(m_db->hub()->takeSampleQueue().size(), 1);
}

void TestIntake::reentrantCallRunsAfterTheCurrent()
{
    QStringList calls;
    int depth = 0;
    ResultIntake::PageHooks hooks;
    hooks.currentPage = [] {
        return int(PAGE_SAMPLE);
    };
    hooks.showSample = [&](const QDateTime &, const QString &sampleNo) {
        ++depth;
        calls << QStringLiteral("%1 at depth %2").arg(sampleNo).arg(depth);
        // A page refresh that runs an event loop may deliver the next signal.
        if (sampleNo == "S1")
            storeSamples({sample("S2", at("2024-03-01 11:00:00"))});
        --depth;
    };
    m_intake->setPageHooks(hooks);

    storeSamples({sample("S1", at("2024-03-01 10:00:00"))});

    QCOMPARE(calls, QStringList({"S1 at depth 1", "S2 at depth 1"}));
    QCOMPARE(m_db->count("E_Sample"), 2);
}

void TestIntake::endToEndFromTheAnalyzer()
{
    DialogAnswerer answerer;
    // The analyzer software listens on a port of the system's choosing,
    // which goes into the settings file before the program starts.
    QTcpServer analyzer;
    QVERIFY(analyzer.listen(QHostAddress::LocalHost, 0));
    m_intake.reset();
    m_db.reset();
    m_db = std::make_unique<HubDatabaseFixture>(QMap<QString, QString> {
        {"LISSetting/ServerIP", "127.0.0.1"}, {"LISSetting/ServerPort", QString::number(analyzer.serverPort())}});
    QVERIFY(m_db->isValid());
    SingletonManager *hub = m_db->hub();
    hub->settings()->loadSettings(); // the built-in groups: "General" (0) and the default "Adult" (1)
    addQcFile(1);

    MainWindow window;
    hub->lisMonitor()->startReconnectTimer(50);
    QTRY_VERIFY_WITH_TIMEOUT(analyzer.hasPendingConnections(), 10000);
    AnalyzerPeer peer(analyzer.nextPendingConnection());

    // Results of the configured analyzer: differential kind 3 or 5.
    const int code = hub->settings()->deviceType() == DEVICE_MODEL_RV64Z ? 5 : 3;
    peer.send(analyzerSample("101", "A-1", 40, "20240301093005", code));
    peer.send(analyzerSample("102", "A-2", 5, "20240301093105", code));
    peer.send(analyzerQcRun("103", 1, "20240301093205", code));
    QTRY_COMPARE_WITH_TIMEOUT(
        peer.replies(), QStringList({"ACK^R01 AA 101 0", "ACK^R01 AA 102 0", "ACK^R01 AA 103 0"}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_db->count("E_SampleResult") + m_db->count("E_QcLjResult") + answerer.shownCount(), 3, 10000);
    QCOMPARE(answerer.texts().join(" / "), QString());

    QSqlQuery query(m_db->db());
    QVERIFY(query.exec("select s.SampleNo, s.Age, s.RefGroup, s.Match, s.OperateTime, r.Wbc, r.Hgb, "
                       "r.DiffDataFileName from E_Sample s join E_SampleResult r on r.SampleId = s.Id order by s.Id"));
    const QList<QPair<QString, int>> expected = {{"A-1", 1}, {"A-2", 0}};
    for (const auto &sampleAndGroup : expected) {
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), sampleAndGroup.first);
        QCOMPARE(query.value(2).toInt(), sampleAndGroup.second);
        QCOMPARE(query.value(3).toInt(), 1);
        QCOMPARE(SampleTable::fromStoredTime(query.value(4).toLongLong()).date(), QDate(2024, 3, 1));
        QCOMPARE(query.value(5).toDouble(), 5.5); // 55 x 10^2/uL
        QCOMPARE(query.value(6).toDouble(), 145.0); // 14.5 g/dL
        QFile points(m_db->programPath() + "/data/" + query.value(7).toString());
        QVERIFY(points.open(QIODevice::ReadOnly));
        QCOMPARE(points.readAll(), QByteArray("11,21,31,12,22,32\n\n1,2\n"));
    }
    QCOMPARE(m_db->scalar("select f.FileNo from E_QcLjResult r join E_QcLj f on f.Id = r.LjId").toInt(), 1);
    QCOMPARE(m_db->scalar("select Wbc from E_QcLjResult").toDouble(), 6.25);
}

void TestIntake::spooledResultsAreStoredAtTheNextStartOnce()
{
    DialogAnswerer answerer;
    addQcFile(1);
    QTcpServer analyzer;
    std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);
    peer->send(analyzerSample("101", "A-1", 40, "20240301093005", deviceCode()));
    peer->send(analyzerQcRun("102", 1, "20240301093205", deviceCode()));
    QTRY_COMPARE(peer->replies(), QStringList({"ACK^R01 AA 101 0", "ACK^R01 AA 102 0"}));
    QCOMPARE(m_db->hub()->receiveSpool()->pendingCount(), 2);

    // Files of a batch that never committed, and a file that is not ours.
    QVERIFY(QDir().mkpath(m_db->programPath() + "/data"));
    for (const char *name : {"0b9a7c1e-2f4d-4e8a-9c3b-5d6e7f8a9b0c", "notes.txt"}) {
        QFile file(m_db->programPath() + "/data/" + QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The program ends before the intake took the queue.
    peer.reset();
    QVERIFY(m_db->restartHub());
    QVERIFY(m_db->hub()->takeSampleQueue().isEmpty());
    m_db->settings()->loadSettings();
    restoreReceivedResults();

    QCOMPARE(m_db->count("E_Sample"), 1);
    QCOMPARE(m_db->scalar("select SampleNo from E_Sample").toString(), QString("A-1"));
    QCOMPARE(m_db->scalar("select Wbc from E_SampleResult").toDouble(), 5.5);
    QCOMPARE(m_db->count("E_QcLjResult"), 1);
    m_db->hub()->receiveSpool()->waitForRemovals();
    QCOMPARE(spoolFiles(), QStringList());
    QStringList expected
        = m_db->storedDataFiles("E_SampleResult") + m_db->storedDataFiles("E_QcLjResult") + QStringList {"notes.txt"};
    expected.sort();
    QCOMPARE(m_db->dataFiles(), expected);

    // A second start finds nothing left to store.
    QVERIFY(m_db->restartHub());
    m_db->settings()->loadSettings();
    restoreReceivedResults();
    QCOMPARE(m_db->count("E_Sample"), 1);
    QCOMPARE(m_db->count("E_QcLjResult"), 1);
    QCOMPARE(answerer.texts().join(" / "), QString());
}

void TestIntake::unspooledResultIsAnsweredAe207()
{
    addQcFile(1);
    QTcpServer analyzer;
    const std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);
    // A plain file where the spool folder belongs: nothing can be kept.
    QFile blocker(m_db->programPath() + "/spool");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    peer->send(analyzerSample("201", "B-1", 40, "20240301093005", deviceCode()));
    peer->send(analyzerQcRun("202", 1, "20240301093205", deviceCode()));
    QTRY_COMPARE(peer->replies(), QStringList({"ACK^R01 AE 201 207", "ACK^R01 AE 202 207"}));
    QVERIFY(m_db->hub()->takeSampleQueue().isEmpty());
    QVERIFY(m_db->hub()->takeQcQueue().isEmpty());
    QCOMPARE(m_db->hub()->receiveSpool()->pendingCount(), 0);

    // Sent again once the spool takes it, it is kept.
    QVERIFY(blocker.remove());
    peer->send(analyzerSample("201", "B-1", 40, "20240301093005", deviceCode()));
    QTRY_COMPARE(peer->replies().size(), 3);
    QCOMPARE(peer->replies().last(), QString("ACK^R01 AA 201 0"));
    QCOMPARE(m_db->hub()->takeSampleQueue().size(), 1);
    QCOMPARE(m_db->hub()->receiveSpool()->pendingCount(), 1);
}

void TestIntake::resendIsAcknowledgedAndStoredOnce_data()
{
    QTest::addColumn<QString>("between"); // what happens between the two sends

    QTest::newRow("nothing") << "";
    QTest::newRow("stored") << "store";
    QTest::newRow("program restarted") << "restart";
}

void TestIntake::resendIsAcknowledgedAndStoredOnce()
{
    QFETCH(QString, between);

    // The settings as a restart reads them, so that the resent message fits
    // the device type on both sides of it.
    m_db->settings()->loadSettings();
    QTcpServer analyzer;
    std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);
    const QByteArray message = analyzerSample("301", "C-1", 40, "20240301093005", deviceCode());
    peer->send(message);
    QTRY_COMPARE(peer->replies(), QStringList {"ACK^R01 AA 301 0"});
    if (between == "store") {
        m_intake->storeWaiting();
        QCOMPARE(m_db->count("E_Sample"), 1);
    } else if (between == "restart") {
        QVERIFY(restartProgram(analyzer, peer));
    }

    // The analyzer lost the acknowledgement and sends the message again.
    peer->send(message);
    QTRY_COMPARE(peer->replies().size(), between == "restart" ? 1 : 2);
    QCOMPARE(peer->replies().last(), QString("ACK^R01 AA 301 0"));
    // Another measurement of the sample is a new message: it is stored.
    peer->send(analyzerSample("302", "C-1", 40, "20240301094005", deviceCode()));
    QTRY_COMPARE(peer->replies().last(), QString("ACK^R01 AA 302 0"));
    m_intake->storeWaiting();

    QCOMPARE(m_db->count("E_Sample"), 2);
    QCOMPARE(m_db->scalar("select count(*) from E_Sample where Match = 1").toInt(), 1);
    QCOMPARE(m_db->hub()->receiveSpool()->pendingCount(), 0);
}

void TestIntake::waitingRecordsAreRetriedWithBackOff()
{
    DialogAnswerer answerer;
    QVERIFY(m_db->failOn("refuse_bad", "insert", "E_Sample", "new.SampleNo = 'BAD'"));
    storeSamples({sample("BAD", at("2024-03-01 10:00:00"))});
    QCOMPARE(m_intake->retryIntervalMs(), 2000);
    // The next attempt fails too and waits longer.
    QTRY_COMPARE_WITH_TIMEOUT(m_intake->retryIntervalMs(), 4000, 10000);
    QCOMPARE(answerer.shownCount(), 1);

    // Once the database takes it, the record is stored without another
    // result arriving, and the timer rests.
    QVERIFY(m_db->exec("drop trigger refuse_bad"));
    QTRY_COMPARE_WITH_TIMEOUT(m_db->count("E_Sample"), 1, 15000);
    QCOMPARE(m_intake->retryIntervalMs(), 0);
    QCOMPARE(m_db->hub()->queuedCount(), 0);

    // A later failure is told again and waits the first interval again.
    QVERIFY(m_db->failOn("refuse_bad", "insert", "E_Sample", "new.SampleNo = 'BAD'"));
    storeSamples({sample("BAD", at("2024-03-01 11:00:00"))});
    QCOMPARE(m_intake->retryIntervalMs(), 2000);
    QCOMPARE(answerer.shownCount(), 2);
}

namespace {
QStringList capturedWarnings;
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        capturedWarnings << text;
}

QStringList capturedInfo;
void captureInfo(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtInfoMsg)
        capturedInfo << text;
}

// What a power cut leaves of the base database: its files as they were at
// the last sync of what was committed (Manager_DataBase::syncCommitted),
// copied at each such sync; whatever was written since is lost.
class DurableBaseCopy
{
public:
    explicit DurableBaseCopy(const QString &programPath) : m_path(programPath + QStringLiteral("/base.db"))
    {
        take();
        Manager_DataBase::setAfterSyncForTests([this] { take(); });
    }
    ~DurableBaseCopy() { Manager_DataBase::setAfterSyncForTests({}); }
    DurableBaseCopy(const DurableBaseCopy &) = delete;
    DurableBaseCopy &operator=(const DurableBaseCopy &) = delete;

    // SQLite checkpoints its log into the database file and syncs that:
    // what was committed so far outlasts a power cut, as after a sync.
    bool checkpoint()
    {
        QSqlQuery query(Manager_DataBase::getDatabase(BASE_DATABASE));
        if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !query.next()
            || query.value(0).toInt() != 0)
            return false;
        query.finish();
        take();
        return true;
    }
    // The program ends: its database closes, and the last connection
    // checkpoints the log into the database file.
    void quit()
    {
        SingletonManager::resetForTests();
        removeTestConnections();
        take();
    }
    // The power fails: the program ends, the database's files are as they
    // were at the last sync, and the scatter-data files not synced by then
    // are empty. The other files stay as they are.
    bool cutPower() const
    {
        SingletonManager::resetForTests();
        removeTestConnections();
        for (const QString &path : m_unsyncedScatterData) {
            QFile file(path);
            if (file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
        }
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_path + QLatin1String(suffix));
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            QFile file(m_path + it.key());
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return false;
        }
        return true;
    }

private:
    void take()
    {
        m_unsyncedScatterData = SingletonManager::unsyncedScatterDataForTests();
        m_files.clear();
        for (const char *suffix : {"", "-wal"}) {
            QFile file(m_path + QLatin1String(suffix));
            if (file.open(QIODevice::ReadOnly))
                m_files.insert(QLatin1String(suffix), file.readAll());
        }
    }

    QString m_path;
    QMap<QString, QByteArray> m_files; // file name suffix -> contents
    QStringList m_unsyncedScatterData; // at the last sync
};
} // namespace

void TestIntake::fullDiskIsLoggedOncePerBatch_data()
{
    QTest::addColumn<bool>("databaseFull");
    QTest::addColumn<bool>("filesUnwritable");

    QTest::newRow("database cannot grow") << true << false;
    QTest::newRow("scatter-data files cannot be written") << false << true;
    QTest::newRow("neither") << true << true;
}

void TestIntake::fullDiskIsLoggedOncePerBatch()
{
    QFETCH(bool, databaseFull);
    QFETCH(bool, filesUnwritable);

    DialogAnswerer answerer;
    // The database may not grow by a page, or a plain file stands where the
    // data folder belongs: as on a full disk.
    const int pages = m_db->scalar("PRAGMA page_count").toInt();
    QFile blocker(m_db->programPath() + "/data");
    if (databaseFull)
        QVERIFY(m_db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    if (filesUnwritable) {
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }

    // Each with a histogram longer than a page.
    QList<SampleData> samples;
    for (const char *no : {"S1", "S2", "S3"}) {
        samples << sample(QString::fromLatin1(no), at("2024-03-01 10:00:00"));
        samples.last().Result.WbcChart = QVector<double>(1024, 1.5);
    }
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    storeSamples(samples);
    qInstallMessageHandler(previous);

    // The intake's line, and at most the one of the file that failed; the
    // display's own warnings do not count.
    capturedWarnings = capturedWarnings.filter(QRegularExpression("^(?!QXcb)"));
    QCOMPARE(capturedWarnings.filter("Result intake").size(), 1);
    QVERIFY2(capturedWarnings.size() <= 2, qPrintable(capturedWarnings.join(" / ")));
    QCOMPARE(capturedWarnings.filter("cannot rollback").size(), 0);
    QCOMPARE(m_db->count("E_Sample"), 0);
    QCOMPARE(m_db->hub()->queuedCount(), 3);
    if (!filesUnwritable)
        QCOMPARE(m_db->dataFiles(), QStringList());

    if (databaseFull)
        QVERIFY(m_db->exec("PRAGMA max_page_count = 1073741823"));
    if (filesUnwritable)
        QVERIFY(blocker.remove());
    m_intake->storeWaiting();
    QCOMPARE(m_db->count("E_Sample"), 3);
}

void TestIntake::leavingTellsHowManyWait_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("waiting");

    QTest::newRow("quit, two wait") << "quitBtn" << 2;
    QTest::newRow("change user, one waits") << "cancellationBtn" << 1;
    QTest::newRow("quit, none waits") << "quitBtn" << 0;
}

void TestIntake::leavingTellsHowManyWait()
{
    QFETCH(QString, button);
    QFETCH(int, waiting);

    DialogAnswerer answerer({QDialog::Accepted}, QDialog::Rejected);
    MainWindow window;
    QVERIFY(m_db->failOn("refuse_bad", "insert", "E_Sample", "new.SampleNo like 'BAD%'"));
    for (int i = 0; i < waiting; ++i)
        m_db->hub()->enqueueSample(sample(QStringLiteral("BAD%1").arg(i), at("2024-03-01 10:00:00")));
    m_db->hub()->enqueueSample(sample("S1", at("2024-03-01 10:00:00")));

    QPushButton *pressed = window.findChild<QPushButton *>(button);
    if (button == "quitBtn") {
        // Quitting ends the event loop it runs in.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(30000);
        QTimer::singleShot(0, pressed, [pressed] { QTest::mouseClick(pressed, Qt::LeftButton); });
        QCOMPARE(QCoreApplication::exec(), 0);
    } else {
        QTest::mouseClick(pressed, Qt::LeftButton);
    }

    // One more attempt stored what it could.
    QCOMPARE(m_db->count("E_Sample"), 1);
    const QString told = QStringLiteral(
        "%1 received result(s) could not be saved yet. They are kept and will be saved at the next start.")
                             .arg(waiting);
    if (waiting > 0)
        QVERIFY2(answerer.texts().contains(told), qPrintable(answerer.texts().join(" / ") + " # " + told));
    else
        QVERIFY(!answerer.texts().join(" / ").contains("could not be saved"));
}

void TestIntake::storedResultsOutlastAPowerCutAfterTheirSpoolFileWent()
{
    DialogAnswerer answerer;
    addQcFile(1);
    m_db->settings()->loadSettings();
    QTcpServer analyzer;
    std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);
    peer->send(analyzerSample("501", "E-1", 40, "20240301093005", deviceCode()));
    peer->send(analyzerQcRun("502", 1, "20240301093205", deviceCode()));
    QTRY_COMPARE(peer->replies(), QStringList({"ACK^R01 AA 501 0", "ACK^R01 AA 502 0"}));

    // The program ends before it stored them; the next start stores them
    // from the spool and removes its file. Then the power fails.
    peer.reset();
    QVERIFY(m_db->restartHub());
    m_db->settings()->loadSettings();
    {
        DurableBaseCopy durable(m_db->programPath());
        restoreReceivedResults();
        QCOMPARE(m_db->count("E_Sample"), 1);
        m_db->hub()->receiveSpool()->waitForRemovals();
        QCOMPARE(spoolFiles(), QStringList());
        QVERIFY(durable.cutPower());
    }

    // Whatever the power cut took, each acknowledged result is stored once.
    QVERIFY(m_db->hub()->database()->initBaseDatabase());
    m_db->settings()->loadSettings();
    restoreReceivedResults();
    QCOMPARE(m_db->scalar("select group_concat(SampleNo) from E_Sample").toString(), QString("E-1"));
    QCOMPARE(m_db->count("E_QcLjResult"), 1);
    // The sample's scattergram came through too.
    QFile points(
        m_db->programPath() + "/data/" + m_db->scalar("select DiffDataFileName from E_SampleResult").toString());
    QVERIFY(points.open(QIODevice::ReadOnly));
    QCOMPARE(points.readAll(), QByteArray("11,21,31,12,22,32\n\n1,2\n"));
    QCOMPARE(answerer.texts().join(" / "), QString());
}

void TestIntake::scattergramsOutlastAPowerCut_data()
{
    QTest::addColumn<bool>("cleanQuit"); // else a checkpoint of the running program
    QTest::addColumn<bool>("deleteFirst"); // the operator deletes G-1 before that

    QTest::newRow("cut after a checkpoint") << false << false;
    QTest::newRow("cut after a checkpoint, a sample deleted") << false << true;
    QTest::newRow("cut after a clean quit") << true << false;
}

void TestIntake::scattergramsOutlastAPowerCut()
{
    QFETCH(bool, cleanQuit);
    QFETCH(bool, deleteFirst);

    DialogAnswerer answerer;
    m_db->settings()->loadSettings();
    // One result the database refuses for now: its spool file stays.
    QVERIFY(m_db->failOn("refuse_bad", "insert", "E_Sample", "new.SampleNo = 'G-BAD'"));
    QTcpServer analyzer;
    std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);
    addQcFile(1);
    peer->send(analyzerSample("701", "G-1", 40, "20240301093005", deviceCode()));
    peer->send(analyzerSample("702", "G-2", 40, "20240301093105", deviceCode()));
    peer->send(analyzerQcRun("704", 1, "20240301093150", deviceCode(), true));
    peer->send(analyzerSample("703", "G-BAD", 40, "20240301093205", deviceCode()));
    QTRY_COMPARE(
        peer->replies(), QStringList({"ACK^R01 AA 701 0", "ACK^R01 AA 702 0", "ACK^R01 AA 704 0", "ACK^R01 AA 703 0"}));
    m_intake->storeWaiting();
    QCOMPARE(m_db->count("E_Sample"), 2);
    QCOMPARE(m_db->count("E_QcLjResult"), 1);
    peer.reset();
    if (deleteFirst) {
        const QString name = m_db->scalar("select DiffDataFileName from E_SampleResult r join E_Sample s on s.Id = "
                                          "r.SampleId where s.SampleNo = 'G-1'")
                                 .toString();
        QVERIFY(m_db->exec("delete from E_SampleResult where SampleId in (select Id from E_Sample where SampleNo = "
                           "'G-1')"));
        QVERIFY(m_db->exec("delete from E_Sample where SampleNo = 'G-1'"));
        QVERIFY(QFile::remove(m_db->programPath() + "/data/" + name));
    }

    const QString points("11,21,31,12,22,32\n\n1,2\n");
    // Scatter-data file name -> text, of every stored sample and L-J run.
    const auto storedFiles = [this] {
        QStringList names = m_db->storedDataFiles("E_SampleResult") + m_db->storedDataFiles("E_QcLjResult");
        names.sort();
        return names;
    };
    const auto storedScattergrams = [this, &storedFiles] {
        QMap<QString, QString> texts;
        for (const QString &name : storedFiles()) {
            QFile file(m_db->programPath() + "/data/" + name);
            texts[name] = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<missing>");
        }
        return texts;
    };
    {
        DurableBaseCopy durable(m_db->programPath());
        if (cleanQuit) {
            m_intake.reset();
            m_db->hub()->receiveSpool()->close();
            durable.quit();
        } else {
            QVERIFY(durable.checkpoint());
        }
        QVERIFY(durable.cutPower());
    }
    QVERIFY(m_db->hub()->database()->initBaseDatabase());
    const QMap<QString, QString> afterTheCut = storedScattergrams();
    QCOMPARE(afterTheCut.size(), deleteFirst ? 2 : 3);
    // A clean quit synced the scatter-data files before the database closed.
    if (cleanQuit)
        QCOMPARE(afterTheCut.values(), QStringList({points, points, points}));
    QCOMPARE(spoolFiles(), QStringList {"receive-1.spool"});

    // The next start; the files it writes are synced before the spool file goes.
    QVERIFY(m_db->exec("drop trigger refuse_bad"));
    m_db->settings()->loadSettings();
    QStringList syncedWithSpoolFile;
    setFileSyncHookForTests([&](const QString &path) {
        if (!spoolFiles().isEmpty())
            syncedWithSpoolFile << QFileInfo(path).fileName();
    });
    auto unhook = qScopeGuard([] { setFileSyncHookForTests({}); });
    m_intake = std::make_unique<ResultIntake>();
    restoreReceivedResults();
    m_db->hub()->receiveSpool()->waitForRemovals();
    setFileSyncHookForTests({});

    // Every acknowledged sample and run is stored once, each with its
    // scattergram; one the operator deleted stays deleted.
    QCOMPARE(
        m_db->scalar("select group_concat(SampleNo) from (select SampleNo from E_Sample order by SampleNo)").toString(),
        QString(deleteFirst ? "G-2,G-BAD" : "G-1,G-2,G-BAD"));
    QCOMPARE(m_db->count("E_QcLjResult"), 1);
    const QMap<QString, QString> stored = storedScattergrams();
    QCOMPARE(stored.values(), QVector<QString>(deleteFirst ? 3 : 4, points).toList());
    QCOMPARE(m_db->dataFiles(), storedFiles());
    QCOMPARE(spoolFiles(), QStringList());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (afterTheCut.value(it.key()) != points)
            QVERIFY2(syncedWithSpoolFile.contains(it.key()), qPrintable(it.key()));
    }
}

void TestIntake::nextStartCountsOnlyWhatItStores_data()
{
    QTest::addColumn<int>("storedBefore"); // of three results, those stored before the program ended

    QTest::newRow("none stored") << 0;
    QTest::newRow("two stored") << 2;
    QTest::newRow("all stored") << 3;
}

void TestIntake::nextStartCountsOnlyWhatItStores()
{
    QFETCH(int, storedBefore);

    m_db->settings()->loadSettings();
    QTcpServer analyzer;
    std::unique_ptr<AnalyzerPeer> peer = connectAnalyzer(analyzer);
    QVERIFY(peer);
    for (int i = 0; i < 3; ++i) {
        peer->send(analyzerSample(QString::number(601 + i), QStringLiteral("F-%1").arg(i), 40,
            QStringLiteral("2024030109%1005").arg(i, 2, 10, QLatin1Char('0')), deviceCode()));
        QTRY_COMPARE(peer->replies().size(), i + 1);
        if (i < storedBefore)
            m_intake->storeWaiting();
    }
    QCOMPARE(m_db->count("E_Sample"), storedBefore);

    // The program ends; the spool file it appended to holds all three.
    peer.reset();
    QVERIFY(m_db->restartHub());
    m_db->settings()->loadSettings();
    capturedInfo.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureInfo);
    restoreReceivedResults();
    qInstallMessageHandler(previous);

    QCOMPARE(m_db->count("E_Sample"), 3);
    const QStringList told = capturedInfo.filter("left by the last run");
    if (storedBefore == 3)
        QCOMPARE(told, QStringList());
    else
        QCOMPARE(told,
            QStringList {QStringLiteral("Result intake: %1 received results left by the last run are stored now")
                             .arg(3 - storedBefore)});
}

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
