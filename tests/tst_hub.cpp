/*
 * Tests the program's hub object and the storage around it: the device-type gate with its two
 * queues, the scatter-data files, the text-file helpers, the receive spool and the database
 * checkpoint. init() gives a test its own program folder and a fresh hub, and cleanup() drops
 * both, so what one test leaves on disk does not reach the next. Table-driven tests take their
 * rows from the function of the same name ending in _data. Failures and blocked disk syncs are
 * staged through static hooks, which scope guards remove again even when a check returns early.
 * Where work runs on another thread, a test waits for it by a semaphore, a thread join,
 * waitForRemovals() or polling before it looks at the result.
 */
#include "TestProgramDir.h"
#include "common/FileSync.h"
#include "common/ProgramDir.h"
#include "common/ReceiveSpool.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "lis/LisMonitor.h"
#include "print/PrintManager.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {
// Fills just the two fields the queue tests look at, the sample number and the device code; the
// rest keeps the defaults of SampleData.
SampleData sampleWith(const QString &sampleNo, int deviceCode)
{
    SampleData data;
    data.Info.SampleNo = sampleNo;
    data.Result.Para.DeviceType = deviceCode;
    return data;
}

QcResultData qcRunWith(const QString &lotNo, int deviceCode)
{
    QcResultData run;
    run.Info.LotNo = lotNo;
    run.Result.Para.DeviceType = deviceCode;
    return run;
}

// Reads the whole settings record, changes one field and hands the record back, so the other
// auxiliary settings keep their values.
void setDeviceType(int deviceType)
{
    AuxiSettingInfo aux = SingletonManager::instance()->settings()->auxiSetting();
    aux.DeviceType = deviceType;
    SingletonManager::instance()->settings()->setAuxiSetting(aux);
}

// A file that cannot be opened yields the marker text instead of an empty array, so a comparison
// with the expected content fails even where that content is empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates missing parent folders and replaces old content. The file is closed when the local QFile
// goes out of scope, so the bytes have left its buffer before the code under test opens the same
// path.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString dataFile(const QString &name)
{
    return programPath("/data/" + name);
}

// The six point vectors of a scatter-data file, as table columns.
void addScatterColumns()
{
    // The values of a row are streamed in the order in which the columns were added. A table that
    // calls this first has its text last (scatterFileText_data), and one that adds its text column
    // first has it in front (scatterFileReadBack_data).
    QTest::addColumn<QVector<double>>("diffX");
    QTest::addColumn<QVector<double>>("diffY");
    QTest::addColumn<QVector<double>>("diffZ");
    QTest::addColumn<QVector<double>>("diffType");
    QTest::addColumn<QVector<double>>("basoX");
    QTest::addColumn<QVector<double>>("basoY");
}

// A result holding the current row's point vectors.
SampleResultData fetchScatter()
{
    // QFETCH finds a column by the name and type of the local variable, so these names have to
    // match those in addScatterColumns(). It works while a data row is running.
    QFETCH(QVector<double>, diffX);
    QFETCH(QVector<double>, diffY);
    QFETCH(QVector<double>, diffZ);
    QFETCH(QVector<double>, diffType);
    QFETCH(QVector<double>, basoX);
    QFETCH(QVector<double>, basoY);
    SampleResultData result;
    result.DiffX = diffX;
    result.DiffY = diffY;
    result.DiffZ = diffZ;
    result.DiffType = diffType;
    result.BasoX = basoX;
    result.BasoY = basoY;
    return result;
}
} // namespace

// The global hub: construction, the device-type gate, the two queues, the
// order-query sample and the scatter-data files.
class TestHub : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionOrder();
    void orderSampleKeepsIdAndState();
    void deviceGate_data();
    void deviceGate();
    void queuesAreTakenWhole();
    void queuedReceiverTakesTheQueue();
    void concurrentEnqueueLosesNothing();

    void scatterFileText_data();
    void scatterFileText();
    void scatterFileNotWrittenTwice();
    void scatterFileReadBack_data();
    void scatterFileReadBack();
    void scatterFileRoundTrip();
    void scatterFileFailures();
    void scatterFileRestored_data();
    void scatterFileRestored();
    void textFileHelpers();

    void spoolKeepsEntriesUntilDone();
    void spoolBeginsNewFilesAndRetiresDoneOnes();
    void spoolSyncCutsWhatItCouldNotKeep();
    void spoolFileGoesOnlyAfterWhatWasStoredIsSynced();
    void doneWaitsForNoSync_data();
    void doneWaitsForNoSync();
    void storedDataSyncCoversWhatWasWritten();
    void checkpointRunsOffTheCommittingThread();
    void spoolKeepsWhatReadsBack_data();
    void spoolKeepsWhatReadsBack();

private:
    // Held by pointer so that cleanup() can drop the folder at a chosen moment, after the hub.
    std::unique_ptr<TestProgramDir> m_dir;
};

// Qt Test calls this before each test function and again before each row of a table. The folder is
// set up ahead of the reset, so that the hub the test then asks for starts with it in place.
void TestHub::init()
{
    m_dir = std::make_unique<TestProgramDir>();
    SingletonManager::resetForTests();
}

// Undoes init() in reverse: the hub goes first, while the folder its objects work in is still
// there.
void TestHub::cleanup()
{
    SingletonManager::resetForTests();
    m_dir.reset();
}

void TestHub::constructionOrder()
{
    SingletonManager *hub = SingletonManager::instance();
    QVERIFY(hub);
    QCOMPARE(SingletonManager::instance(), hub);
    QVERIFY(!hub->parent());

    // The owned objects are Qt children, created database manager first and
    // print manager last.
    const QObjectList children = hub->children();
    // QObject::children() keeps the order in which children were added, so an index stands for a
    // place in the construction order. The size is compared first because a failed QCOMPARE
    // returns from the test, which keeps the at() calls below in range.
    QCOMPARE(children.size(), 4);
    QCOMPARE(children.at(0), static_cast<QObject *>(hub->database()));
    QCOMPARE(children.at(1), static_cast<QObject *>(hub->settings()));
    QCOMPARE(children.at(2), static_cast<QObject *>(hub->lisMonitor()));
    QCOMPARE(children.at(3), static_cast<QObject *>(hub->printManager()));
    // The comparisons above work on plain QObject pointers; these casts also check the type of
    // each child through its meta-object.
    QVERIFY(qobject_cast<Manager_DataBase *>(children.at(0)));
    QVERIFY(qobject_cast<SettingInterface *>(children.at(1)));
    QVERIFY(qobject_cast<LisMonitor *>(children.at(2)));
    QVERIFY(qobject_cast<PrintManager *>(children.at(3)));

    // The settings object is not loaded by the hub: it holds its defaults.
    QCOMPARE(hub->settings()->deviceType(), 0);
    QVERIFY(hub->settings()->users().isEmpty());
    // With no order queried yet the sample has the default Id of -1, the same value
    // orderSampleKeepsIdAndState() expects after a record was stored.
    QCOMPARE(hub->orderSampleInfo().Id, -1);
    QVERIFY(hub->takeSampleQueue().isEmpty());
    QVERIFY(hub->takeQcQueue().isEmpty());

    // A reset gives a fresh hub.
    QPointer<SettingInterface> oldSettings = hub->settings();
    SingletonManager::resetForTests();
    // A QPointer turns null when its object is destroyed, so this shows that the reset deletes the
    // old settings rather than leaving them behind. The hub pointer is stale from here on, which
    // is why the next line asks for the instance again.
    QVERIFY(oldSettings.isNull());
    QVERIFY(SingletonManager::instance()->settings());
}

// setOrderSampleInfo() takes over the patient and sample fields but not Id and State. The record
// handed in has Id 12 and State 5, both different from the defaults, so a plain copy would show up
// as a failure below.
void TestHub::orderSampleKeepsIdAndState()
{
    SingletonManager *hub = SingletonManager::instance();
    SampleInfo found;
    found.Id = 12;
    found.State = 5;
    found.SampleNo = "A-17";
    found.Name = "Li Wei";
    found.Age = 42;
    found.AgeType = AGE_UNIT_MONTH;
    found.BirthDay = QDate(1982, 4, 1);
    found.DrawTime = QDateTime(QDate(2024, 5, 6), QTime(7, 30));
    found.Match = 1;
    hub->setOrderSampleInfo(found);

    const SampleInfo stored = hub->orderSampleInfo();
    QCOMPARE(stored.Id, -1);
    QCOMPARE(stored.State, 0);
    QCOMPARE(stored.SampleNo, QString("A-17"));
    QCOMPARE(stored.Name, QString("Li Wei"));
    QCOMPARE(stored.Age, 42);
    QCOMPARE(stored.AgeType, int(AGE_UNIT_MONTH));
    QCOMPARE(stored.BirthDay, QDate(1982, 4, 1));
    QCOMPARE(stored.DrawTime, QDateTime(QDate(2024, 5, 6), QTime(7, 30)));
    QCOMPARE(stored.Match, 1);

    // A query that found nothing hands over a default record.
    hub->setOrderSampleInfo(SampleInfo());
    // The default record replaces the earlier one as a whole: the number "A-17" and the age 42 are
    // gone, and nothing is merged.
    QCOMPARE(hub->orderSampleInfo().SampleNo, QString(""));
    QCOMPARE(hub->orderSampleInfo().Age, -1);
}

// Code 3 passes with device type 0 and is refused with 1 and 2, code 5 passes with type 1 and is
// refused with 0. Codes 4 and 0 belong to neither side and pass in the combinations listed, also
// with the unknown type 2 for code 4.
void TestHub::deviceGate_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("deviceCode");
    QTest::addColumn<bool>("taken");

    QTest::newRow("code 3, RV-27") << 0 << 3 << true;
    QTest::newRow("code 3, RV-64Z") << 1 << 3 << false;
    QTest::newRow("code 5, RV-27") << 0 << 5 << false;
    QTest::newRow("code 5, RV-64Z") << 1 << 5 << true;
    QTest::newRow("code 4, RV-27") << 0 << 4 << true;
    QTest::newRow("code 4, RV-64Z") << 1 << 4 << true;
    QTest::newRow("code 0, RV-64Z") << 1 << 0 << true;
    QTest::newRow("code 3, unknown type 2") << 2 << 3 << false;
    QTest::newRow("code 4, unknown type 2") << 2 << 4 << true;
}

void TestHub::deviceGate()
{
    QFETCH(int, deviceType);
    QFETCH(int, deviceCode);
    QFETCH(bool, taken);

    SingletonManager *hub = SingletonManager::instance();
    setDeviceType(deviceType);
    // The spies record in the emitting thread, which here is the test's own, so the counts are
    // complete as soon as the enqueue calls return.
    QSignalSpy updates(hub, &SingletonManager::sig_dataUpdate);
    QSignalSpy errors(hub, &SingletonManager::sig_sendErrorMsg);

    hub->enqueueSample(sampleWith("S1", deviceCode));
    // The flag separates L-J runs (false) from X-B runs (true). It decides the update type that is
    // sent, while both kinds land in the same queue.
    hub->enqueueQcResult(qcRunWith("LJ-1", deviceCode), false);
    hub->enqueueQcResult(qcRunWith("QC-XB", deviceCode), true);

    // Both queues are emptied before the branch, so the refused case can prove that nothing was
    // queued and the accepted case that nothing was lost.
    const QList<SampleData> samples = hub->takeSampleQueue();
    const QList<QcResultData> runs = hub->takeQcQueue();
    if (taken) {
        QCOMPARE(errors.count(), 0);
        QCOMPARE(updates.count(), 3);
        QCOMPARE(updates.at(0).at(0).toInt(), int(DATA_UPDATE_SAMPLES));
        QCOMPARE(updates.at(1).at(0).toInt(), int(DATA_UPDATE_QC_LJ));
        QCOMPARE(updates.at(2).at(0).toInt(), int(DATA_UPDATE_QC_XB));
        QCOMPARE(samples.size(), 1);
        QCOMPARE(samples.at(0).Info.SampleNo, QString("S1"));
        QCOMPARE(runs.size(), 2);
    } else {
        // One notice for each of the three calls: the sample, the L-J run and the X-B run go
        // through the same gate.
        QCOMPARE(errors.count(), 3);
        // The notice names the record and both device types.
        QCOMPARE(errors.at(0), (QVariantList {int(DATA_UPDATE_SAMPLES), QString("S1"), deviceCode, deviceType}));
        QCOMPARE(errors.at(2).at(0).toInt(), int(DATA_UPDATE_QC_XB));
        QCOMPARE(updates.count(), 0);
        QVERIFY(samples.isEmpty());
        QVERIFY(runs.isEmpty());
    }
}

void TestHub::queuesAreTakenWhole()
{
    SingletonManager *hub = SingletonManager::instance();
    setDeviceType(1);

    SampleData first = sampleWith("S1", 5);
    // The points are there to show that the queued copy carries the result's vectors too, not just
    // the sample number.
    first.Result.DiffX = {1.0, 2.0};
    hub->enqueueSample(first);
    first.Info.SampleNo = "changed after queueing"; // the queue holds a copy
    hub->enqueueSample(sampleWith("S2", 5));

    hub->enqueueQcResult(qcRunWith("LJ-1", 5), false);
    hub->enqueueQcResult(qcRunWith("QC-XB", 5), true);
    hub->enqueueQcResult(qcRunWith("LJ-2", 5), false);

    const QList<SampleData> samples = hub->takeSampleQueue();
    QCOMPARE(samples.size(), 2);
    QCOMPARE(samples.at(0).Info.SampleNo, QString("S1"));
    QCOMPARE(samples.at(0).Result.DiffX, QVector<double>({1.0, 2.0}));
    QCOMPARE(samples.at(1).Info.SampleNo, QString("S2"));
    // Taking hands over the list and leaves the queue empty, so a second take finds nothing.
    QVERIFY(hub->takeSampleQueue().isEmpty());

    // L-J and X-B runs share one queue, in arrival order.
    const QList<QcResultData> runs = hub->takeQcQueue();
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs.at(0).Info.LotNo, QString("LJ-1"));
    QCOMPARE(runs.at(1).Info.LotNo, QString("QC-XB"));
    QCOMPARE(runs.at(2).Info.LotNo, QString("LJ-2"));
    QVERIFY(hub->takeQcQueue().isEmpty());

    // An emptied queue goes on working: the next sample is queued and taken as usual.
    hub->enqueueSample(sampleWith("S3", 5));
    QCOMPARE(hub->takeSampleQueue().size(), 1);
}

void TestHub::queuedReceiverTakesTheQueue()
{
    // The program's receivers take the queue from a queued slot on the GUI
    // thread; the samples arrive there from another thread.
    SingletonManager *hub = SingletonManager::instance();
    QList<SampleData> received;
    // With a queued connection the lambda runs from the event loop of the thread this object lives
    // in, not inside enqueueSample(). The first of the two calls takes both samples and the second
    // finds an empty queue, so a receiver must accept an empty list.
    connect(
        hub, &SingletonManager::sig_dataUpdate, this,
        [&](int type) {
            if (type == DATA_UPDATE_SAMPLES)
                received += hub->takeSampleQueue();
        },
        Qt::QueuedConnection);

    QThread *sender = QThread::create([hub]() {
        // The fresh hub has device type 0, with which codes 3 and 4 both pass the gate.
        hub->enqueueSample(sampleWith("S1", 3));
        hub->enqueueSample(sampleWith("S2", 4));
    });
    sender->start();
    // Waiting blocks this thread without running its event loop, so both signals are still pending
    // when the sender has ended. The thread object may be deleted only once the thread has
    // finished.
    sender->wait();
    delete sender;
    QCOMPARE(received.size(), 0); // nothing runs in the sending thread
    QCoreApplication::processEvents();
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).Info.SampleNo, QString("S1"));
    QCOMPARE(received.at(1).Info.SampleNo, QString("S2"));
}

// Four threads send 400 samples each while this thread empties the queue. No accepted sample may
// be lost or doubled, no refused one may slip in, and the order within a thread must hold.
void TestHub::concurrentEnqueueLosesNothing()
{
    SingletonManager *hub = SingletonManager::instance();
    setDeviceType(0);
    constexpr int Threads = 4;
    constexpr int PerThread = 400;

    // The direct connection runs the counting lambda in whichever sender thread was refused, so up
    // to four threads may count at once and the counter has to be atomic.
    std::atomic<int> refused {0};
    connect(
        hub, &SingletonManager::sig_sendErrorMsg, this, [&refused]() { ++refused; }, Qt::DirectConnection);
    // Needs no lock: the queued lambda and the loop below both run in the test's thread, so no
    // sender touches this list.
    QList<SampleData> received;
    connect(
        hub, &SingletonManager::sig_dataUpdate, this, [&](int) { received += hub->takeSampleQueue(); },
        Qt::QueuedConnection);

    std::vector<QThread *> senders;
    for (int t = 0; t < Threads; ++t) {
        senders.push_back(QThread::create([hub, t]() {
            for (int i = 0; i < PerThread; ++i) {
                // Every tenth result comes from the other analyzer and is refused.
                const int code = i % 10 == 9 ? 5 : 3;
                // The number holds thread and index, as in "2-17", and is split again below to
                // check the order. Index 9, 19, 29 and so on carry code 5, which device type 0
                // refuses.
                hub->enqueueSample(sampleWith(QString("%1-%2").arg(t).arg(i), code));
            }
        }));
    }
    // The threads are started after all of them have been created, so that their runs overlap as
    // much as possible.
    for (QThread *sender : senders)
        sender->start();

    // The GUI thread takes the queue while the senders are still queueing.
    bool running = true;
    // The queue is taken before the threads are asked whether they are done. Samples queued
    // between those two steps may thus still be there when the loop ends.
    while (running) {
        received += hub->takeSampleQueue();
        QCoreApplication::processEvents();
        running = false;
        for (QThread *sender : senders)
            running = running || !sender->isFinished();
    }
    for (QThread *sender : senders) {
        sender->wait();
        delete sender;
    }
    // Picks up what the last round of the loop left: first the pending signals, then whatever is
    // still queued.
    QCoreApplication::processEvents();
    received += hub->takeSampleQueue();

    // Ten refused samples in a hundred make 40 of 400 for a thread, so 4 * 40 = 160 are refused in
    // total and 1600 - 160 = 1440 must arrive.
    constexpr int Refused = Threads * (PerThread / 10);
    QCOMPARE(refused.load(), Refused);
    QCOMPARE(received.size(), Threads * PerThread - Refused);
    QSet<QString> seen;
    // Starts at -1 so that index 0 already counts as larger. The indexes of a thread have gaps
    // where samples were refused (8 is followed by 10), so the check asks for a larger index and
    // not for the next one.
    QVector<int> lastOfThread(Threads, -1);
    for (const SampleData &data : qAsConst(received)) {
        QVERIFY2(!seen.contains(data.Info.SampleNo), qPrintable(data.Info.SampleNo));
        seen.insert(data.Info.SampleNo);
        QCOMPARE(data.Result.Para.DeviceType, 3);
        // Each thread's samples stay in the order they were sent.
        const QStringList parts = data.Info.SampleNo.split('-');
        const int t = parts.at(0).toInt();
        const int i = parts.at(1).toInt();
        QVERIFY(i > lastOfThread[t]);
        lastOfThread[t] = i;
    }
    QVERIFY(hub->takeSampleQueue().isEmpty());
}

// A scatter file has three lines: the DIFF points as x,y,z in turn, the BASO points as x,y in
// turn, and the DIFF classes. In the first row the points (10,11,12) and (20,21,22) become
// "10,11,12,20,21,22".
void TestHub::scatterFileText_data()
{
    addScatterColumns();
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("two points each") << QVector<double> {10, 20} << QVector<double> {11, 21} << QVector<double> {12, 22}
                                     << QVector<double> {1, 2} << QVector<double> {30, 40} << QVector<double> {31, 41}
                                     << QByteArray("10,11,12,20,21,22\n30,31,40,41\n1,2\n");
    // The fraction is dropped, not rounded: 255.99 gives 255, -1.9 gives -1 and 19.999 gives 19. A
    // value such as -0.4 is written as 0 without a sign.
    QTest::newRow("truncated toward zero")
        << QVector<double> {1.9, -1.9} << QVector<double> {0.5, 255.99} << QVector<double> {-0.4, 7}
        << QVector<double> {3.7, 0} << QVector<double> {19.999} << QVector<double> {-49.5}
        << QByteArray("1,0,0,-1,255,7\n19,-49\n3,0\n");
    // Not-a-number and 1e19, which is too large for a signed 64-bit integer, are both written as
    // 0, and negative zero loses its sign. The other values check each digit count, up to five
    // digits for 12345.6.
    QTest::newRow("numbers around one, two, three and more digits")
        << QVector<double> {9, 99, 999.9} << QVector<double> {10, 100, 1000} << QVector<double> {0, -0.0, 12345.6}
        << QVector<double> {qQNaN(), 1e19, -1000.5} << QVector<double>() << QVector<double>()
        << QByteArray("9,10,0,99,100,0,999,1000,12345\n\n0,0,-1000\n");
    // DiffZ has nine values and the other DIFF vectors ten, so nine points are written and the
    // class line is cut to nine as well. The BASO count is taken apart from that: three x and two
    // y values give two points.
    QTest::newRow("shortest DIFF vector counts")
        << QVector<double>(10, 1.0) << QVector<double>(10, 2.0) << QVector<double>(9, 3.0) << QVector<double>(10, 4.0)
        << QVector<double> {5, 6, 7} << QVector<double> {8, 9}
        << QByteArray("1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3\n5,8,6,9\n4,4,4,4,4,4,4,4,4\n");
    // The class vector counts among the four DIFF vectors. Being empty it brings the number of
    // DIFF points to zero, although one x, y and z are present; the BASO line is not affected.
    QTest::newRow("no DIFF class empties lines 1 and 3")
        << QVector<double> {1} << QVector<double> {2} << QVector<double> {3} << QVector<double>()
        << QVector<double> {25} << QVector<double> {60} << QByteArray("\n25,60\n\n");
    QTest::newRow("no BASO y empties line 2")
        << QVector<double> {1} << QVector<double> {2} << QVector<double> {3} << QVector<double> {0}
        << QVector<double> {25} << QVector<double>() << QByteArray("1,2,3\n\n0\n");
    QTest::newRow("no points") << QVector<double>() << QVector<double>() << QVector<double>() << QVector<double>()
                               << QVector<double>() << QVector<double>() << QByteArray("\n\n\n");
}

void TestHub::scatterFileText()
{
    QFETCH(QByteArray, text);

    SampleResultData result = fetchScatter();
    result.BasoColor = {1, 2, 3}; // never written
    // The folder does not exist yet, so the save has to create it as well as the file.
    QVERIFY(!QDir(programPath("/data")).exists());

    // The save picks a new name and puts it into the result passed in; that name is how the file
    // is found again.
    QVERIFY(SingletonManager::instance()->saveScatterData(result));

    // A UUID without braces: 36 lowercase hexadecimal digits and dashes.
    static const QRegularExpression uuidName("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    QVERIFY2(uuidName.match(result.DiffDataFileName).hasMatch(), qPrintable(result.DiffDataFileName));
    QCOMPARE(fileBytes(dataFile(result.DiffDataFileName)), text);
    // Exactly one file may be there, so a temporary file left behind by the save would be noticed.
    QCOMPARE(QDir(programPath("/data")).entryList(QDir::Files), QStringList({result.DiffDataFileName}));
}

// A result that already has a file name counts as saved. Saving it again succeeds but writes
// nothing, so the change of DiffX to 99 does not reach the file.
void TestHub::scatterFileNotWrittenTwice()
{
    SingletonManager *hub = SingletonManager::instance();
    SampleResultData result;
    result.DiffX = result.DiffY = result.DiffZ = result.DiffType = {1};
    QVERIFY(hub->saveScatterData(result));
    const QString name = result.DiffDataFileName;

    result.DiffX = {99};
    QVERIFY(hub->saveScatterData(result));
    QCOMPARE(result.DiffDataFileName, name);
    QCOMPARE(fileBytes(dataFile(name)), QByteArray("1,1,1\n\n1\n"));
    QCOMPARE(QDir(programPath("/data")).entryList(QDir::Files).size(), 1);

    // Two results get two files.
    SampleResultData other;
    // Even a result without points gets a name and a file of its own.
    QVERIFY(hub->saveScatterData(other));
    QVERIFY(other.DiffDataFileName != name);
    QCOMPARE(QDir(programPath("/data")).entryList(QDir::Files).size(), 2);
}

void TestHub::scatterFileReadBack_data()
{
    QTest::addColumn<QByteArray>("text");
    addScatterColumns();

    using V = QVector<double>;
    QTest::newRow("points") << QByteArray("1,2,3,4,5,6\n30,60\n7,8\n") << V {1, 4} << V {2, 5} << V {3, 6} << V {7, 8}
                            << V {30} << V {60};
    // Of the four BASO points just (10,40) is dropped, as both its x and its y are low. (10,60)
    // stays for its y, (25,60) and (30,20) have an x of 20 or more. The empty third line reads as
    // a single field that is not a number, which gives the one class 0.
    QTest::newRow("BASO corner dropped") << QByteArray("\n10,40,25,60,10,60,30,20\n\n") << V() << V() << V() << V {0}
                                         << V {25, 10, 30} << V {60, 60, 20};
    // Numbers that do not make up a whole point are left out: of five the first three form a point
    // and 4 and 5 are ignored.
    QTest::newRow("five numbers give one point")
        << QByteArray("1,2,3,4,5\n\n1\n") << V {1} << V {2} << V {3} << V {1} << V() << V();
    // The same holds for BASO, where a lone 25 has no y to go with it.
    QTest::newRow("two numbers give none") << QByteArray("1,2\n25\n\n") << V() << V() << V() << V {0} << V() << V();
    // An empty field counts as 0 just like a letter and keeps its place, so the fields behind it
    // do not shift: "x,2,," gives the point (0,2,0). The BASO point (25,0) stays because of its x.
    QTest::newRow("not a number reads 0")
        << QByteArray("x,2,,4,5,6\n25,y\na,,3\n") << V {0, 4} << V {2, 5} << V {0, 6} << V {0, 0, 3} << V {25} << V {0};
    QTest::newRow("lines after the third ignored")
        << QByteArray("1,2,3\n\n4\n7,8,9\n") << V {1} << V {2} << V {3} << V {4} << V() << V();
    // The carriage return must not stick to the last number of a line, where it would turn the 3,
    // the 60 and the 4 into text that reads as 0.
    QTest::newRow("CR LF as written on Windows")
        << QByteArray("1,2,3\r\n30,60\r\n4\r\n") << V {1} << V {2} << V {3} << V {4} << V {30} << V {60};
    // A missing third line gives no classes at all, unlike an empty one, which gives a single 0.
    QTest::newRow("only one line") << QByteArray("1,2,3") << V {1} << V {2} << V {3} << V() << V() << V();
}

void TestHub::scatterFileReadBack()
{
    QFETCH(QByteArray, text);
    const SampleResultData expected = fetchScatter();

    const QString name = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // The file is written by the test itself, so the reader is checked against fixed text and not
    // against whatever the save produces.
    QVERIFY(writeBytes(dataFile(name), text));
    SampleResultData result;
    SingletonManager::instance()->loadScatterData(name, result);
    QCOMPARE(result.DiffX, expected.DiffX);
    QCOMPARE(result.DiffY, expected.DiffY);
    QCOMPARE(result.DiffZ, expected.DiffZ);
    QCOMPARE(result.DiffType, expected.DiffType);
    QCOMPARE(result.BasoX, expected.BasoX);
    QCOMPARE(result.BasoY, expected.BasoY);
}

void TestHub::scatterFileRoundTrip()
{
    SingletonManager *hub = SingletonManager::instance();
    SampleResultData stored;
    // Whole numbers throughout, since the save drops fractions and those would not come back.
    stored.DiffX = {12, 200, 3};
    stored.DiffY = {40, 100, 9};
    stored.DiffZ = {0, 255, 17};
    stored.DiffType = {1, 4, 2};
    stored.BasoX = {5, 150, 21};
    stored.BasoY = {7, 90, 10};
    QVERIFY(hub->saveScatterData(stored));

    SampleResultData read;
    hub->loadScatterData(stored.DiffDataFileName, read);
    QCOMPARE(read.DiffX, stored.DiffX);
    QCOMPARE(read.DiffY, stored.DiffY);
    QCOMPARE(read.DiffZ, stored.DiffZ);
    QCOMPARE(read.DiffType, stored.DiffType);
    // (5, 7) lies in the dropped corner; (21, 10) has x 20 or more and stays.
    QCOMPARE(read.BasoX, QVector<double>({150, 21}));
    QCOMPARE(read.BasoY, QVector<double>({90, 10}));
}

void TestHub::scatterFileFailures()
{
    SingletonManager *hub = SingletonManager::instance();

    // A missing file leaves the result's vectors as they were.
    SampleResultData missing;
    missing.DiffX = {5};
    // The expected warning has to be announced before the call that causes it. Qt Test also fails
    // the test when an announced message does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to open the file\\. .*/data/5bd2ab6c"));
    hub->loadScatterData("5bd2ab6c-0000-4000-8000-000000000000", missing);
    QCOMPARE(missing.DiffX, QVector<double>({5}));
    QVERIFY(missing.DiffType.isEmpty());

    // A file where the data folder should be: nothing can be written, the
    // result keeps its new name, and the failure is reported.
    QVERIFY(writeBytes(programPath("/data"), "not a folder"));
    SampleResultData result;
    result.DiffX = result.DiffY = result.DiffZ = result.DiffType = {1};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to mkdir dir\\. .*/data\"$"));
    QVERIFY(!hub->saveScatterData(result));
    // The name is set before the writing is tried, so it is there with its 36 characters although
    // no file exists.
    QCOMPARE(result.DiffDataFileName.size(), 36);

    // As on a full disk every file fails alike: the log says so once, and
    // again only after a file was written in between.
    static QStringList warnings;
    // Static because a message handler is a plain function pointer: the lambda below cannot
    // capture anything and reaches the list this way. It is cleared as it outlives a single run.
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              if (type == QtWarningMsg)
                  warnings << text;
          });
    SampleResultData another = result;
    // These three failures must stay silent, because the failed save above has already logged the
    // cause. The name is cleared each time, or the save would take the result for saved and return
    // true without writing.
    for (int i = 0; i < 3; ++i) {
        another.DiffDataFileName.clear();
        QVERIFY(!hub->saveScatterData(another));
    }
    // Takes the obstacle away so that one save works, which makes the next failure worth a message
    // again. Then the folder gives way to a plain file once more, and that failure is the single
    // warning counted at the end.
    QVERIFY(QFile::remove(programPath("/data")));
    another.DiffDataFileName.clear();
    QVERIFY(hub->saveScatterData(another));
    QVERIFY(QDir(programPath("/data")).removeRecursively());
    QVERIFY(writeBytes(programPath("/data"), "not a folder"));
    another.DiffDataFileName.clear();
    QVERIFY(!hub->saveScatterData(another));
    qInstallMessageHandler(previous);
    QCOMPARE(warnings.filter(QRegularExpression("^Failed to mkdir dir\\. .*/data\"$")).size(), 1);
}

void TestHub::scatterFileRestored_data()
{
    QTest::addColumn<QByteArray>("found"); // "<missing>": no file
    QTest::addColumn<bool>("rewritten");

    QTest::newRow("whole") << QByteArray("1,2,3\n4,5\n6\n") << false;
    QTest::newRow("missing") << QByteArray("<missing>") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("cut short") << QByteArray("1,2,3\n4") << true;
    QTest::newRow("zeros") << QByteArray(13, '\0') << true;
    // Has the same length as the right text and differs in one digit, so comparing sizes would not
    // be enough.
    QTest::newRow("other points") << QByteArray("1,2,4\n4,5\n6\n") << true;
    // Begins with the right text, so checking just the beginning of the file would not be enough
    // either.
    QTest::newRow("more than the points") << QByteArray("1,2,3\n4,5\n6\n1,2,3\n4,5\n6\n") << true;
}

void TestHub::scatterFileRestored()
{
    QFETCH(QByteArray, found);
    QFETCH(bool, rewritten);

    SampleResultData result;
    result.DiffX = {1};
    result.DiffY = {2};
    result.DiffZ = {3};
    result.DiffType = {6};
    result.BasoX = {4};
    result.BasoY = {5};
    result.DiffDataFileName = QStringLiteral("5bd2ab6c-0000-4000-8000-00000000000a");
    const QString path = dataFile(result.DiffDataFileName);
    // The folder exists in every row, so that in the "missing" row it is the file alone that is
    // absent.
    QVERIFY(QDir().mkpath(programPath("/data")));
    if (found != "<missing>")
        QVERIFY(writeBytes(path, found));
    QString error;
    // Empties the list of files waiting for a sync, so that the comparison at the end sees just
    // what the restore adds to it.
    QVERIFY(SingletonManager::syncWrittenScatterData(error));

    // Starts as the opposite of what is expected, so a restore that did not set it would fail the
    // comparison.
    bool written = !rewritten;
    QVERIFY(SingletonManager::restoreScatterData(result, written));
    QCOMPARE(written, rewritten);
    QCOMPARE(fileBytes(path), QByteArray("1,2,3\n4,5\n6\n"));
    // A file written again waits for the next sync, as a new one does.
    QCOMPARE(SingletonManager::unsyncedScatterDataForTests(), rewritten ? QStringList {path} : QStringList());
}

// writeTextFile() appends: after the second call the file holds both lines. The umlaut checks that
// text written is read back unchanged beyond ASCII.
void TestHub::textFileHelpers()
{
    const QString path = programPath("/notes/a.txt");
    QVERIFY(SingletonManager::writeTextFile(path, "one\n"));
    QVERIFY(SingletonManager::writeTextFile(path, QString::fromUtf8("zwei \u00e4\n")));
    // The old text shows that a read replaces the string instead of adding to it, and further down
    // that a failed read empties it.
    QString text = "stale";
    QVERIFY(SingletonManager::readTextFile(path, text));
    QCOMPARE(text, QString::fromUtf8("one\nzwei \u00e4\n"));

    // Only one folder level is created.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to mkdir dir\\. .*/deep/er\"$"));
    // Neither deep nor deep/er exists, so two levels would be needed. The write fails, and not
    // even the upper folder may be left behind.
    QVERIFY(!SingletonManager::writeTextFile(programPath("/deep/er/b.txt"), "x"));
    QVERIFY(!QDir(programPath("/deep")).exists());

    text = "stale";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to open the file\\. .*/notes/missing.txt\"$"));
    QVERIFY(!SingletonManager::readTextFile(programPath("/notes/missing.txt"), text));
    QVERIFY(text.isEmpty());
}

namespace {
QStringList spoolFolder()
{
    // Sorted by plain string comparison, so the tests can compare the list with a fixed one
    // whatever order the folder is read in.
    QStringList names = QDir(ReceiveSpool::folder()).entryList(QDir::Files);
    names.sort();
    return names;
}
} // namespace

void TestHub::spoolKeepsEntriesUntilDone()
{
    {
        ReceiveSpool spool;
        int file = -1;
        for (int kind : {0, 1, 2}) {
            // The messages end in a zero byte, which must come back too: an entry is not to be cut
            // at the first zero as a C string would be.
            QVERIFY(spool.append(kind, QByteArray("MSH|") + QByteArray::number(kind) + '\0', 1000 + kind, file));
            QCOMPARE(file, 1);
        }
        // The spool goes out of scope here without close() and with three entries pending, so its
        // file stays for the next one.
        QCOMPARE(spool.pendingCount(), 3);
    }

    // The next start reads them back in order.
    ReceiveSpool spool;
    const QList<SpoolEntry> entries = spool.readAll();
    QCOMPARE(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(entries.at(i).Kind, i);
        QCOMPARE(entries.at(i).ReceiveTime, qint64(1000 + i));
        QCOMPARE(entries.at(i).Message, QByteArray("MSH|") + QByteArray::number(i) + '\0');
    }
    // done() takes the number of a file, not of an entry, and counts down that file's pending
    // entries. Three were read back, so after two calls the file is still there and the third lets
    // it go.
    spool.done(1);
    spool.done(1);
    // Files are removed on the spool's worker, so the folder may be looked at only after this
    // wait.
    spool.waitForRemovals();
    QCOMPARE(spoolFolder(), QStringList {"receive-1.spool"});
    spool.done(1);
    spool.waitForRemovals();
    QCOMPARE(spoolFolder(), QStringList());
    QCOMPARE(spool.pendingCount(), 0);

    // A number is never used twice.
    int file = -1;
    QVERIFY(spool.append(0, "MSH|", 0, file));
    QCOMPARE(file, 2);
}

void TestHub::spoolBeginsNewFilesAndRetiresDoneOnes()
{
    ReceiveSpool spool;
    // Just over half the size at which a file is full: one such message leaves file 1 below the
    // limit, the second takes it past, and the third goes into file 2.
    const QByteArray big(int(ReceiveSpool::kFileBytes / 2 + 1), 'x');
    QList<int> files;
    for (int i = 0; i < 3; ++i) {
        int file = -1;
        QVERIFY(spool.append(0, big, 0, file));
        files << file;
    }
    // The file that passed the size takes no more.
    QCOMPARE(files, QList<int>({1, 1, 2}));
    spool.done(2);
    spool.waitForRemovals();
    // The file appended to stays, also with nothing pending.
    QCOMPARE(spoolFolder(), QStringList({"receive-1.spool", "receive-2.spool"}));
    // File 1 holds two entries, so it takes two calls. No longer appended to, it can then be
    // removed.
    spool.done(1);
    spool.done(1);
    spool.waitForRemovals();
    QCOMPARE(spoolFolder(), QStringList {"receive-2.spool"});
}

void TestHub::spoolSyncCutsWhatItCouldNotKeep()
{
    int syncs = 0;
    bool fail = false;
    // The hook is called ahead of a real sync and makes it fail by returning false. Its counter
    // shows whether sync() went to the disk or found nothing to do.
    ReceiveSpool::setBeforeSyncForTests([&] {
        ++syncs;
        return !fail;
    });
    // The hook refers to locals of this test, so it has to be gone before they are. Declared after
    // them and before the spool, the guard runs when the spool is already destroyed and the
    // counters still exist.
    auto unhook = qScopeGuard([] { ReceiveSpool::setBeforeSyncForTests({}); });

    ReceiveSpool spool;
    int file = -1;
    quint64 kept = 0;
    // The last argument receives a ticket for the entry. An append alone does not make the entry
    // durable; isDurable() turns true with the next sync that succeeds.
    QVERIFY(spool.append(0, "MSH|kept", 0, file, kept));
    QVERIFY(!spool.isDurable(kept));
    QVERIFY(spool.sync());
    QVERIFY(spool.isDurable(kept));
    // The size up to the last good sync, which is where a failed one has to cut the file back to.
    const qint64 keptSize = QFileInfo(ReceiveSpool::folder() + "receive-1.spool").size();
    // Nothing new: no sync is made.
    QVERIFY(spool.sync());
    QCOMPARE(syncs, 1);

    // A failed sync cuts every entry since the last one off its file, also
    // those of a file that was full and closed meanwhile.
    const QByteArray big(int(ReceiveSpool::kFileBytes / 2 + 1), 'x');
    QList<quint64> lost;
    QList<int> files;
    // The first two entries follow the kept one in file 1, which is then full; the third begins
    // file 2. The failed sync therefore has two files to cut.
    for (int i = 0; i < 3; ++i) {
        quint64 ticket = 0;
        QVERIFY(spool.append(0, big, 0, file, ticket));
        lost << ticket;
        files << file;
    }
    QCOMPARE(files, QList<int>({1, 1, 2}));
    fail = true;
    // One failure covers both files: the hook is called once, the three tickets stay undurable,
    // and just the entry synced earlier is still pending. File 1 returns to its old size and file
    // 2 to zero.
    QVERIFY(!spool.sync());
    QCOMPARE(syncs, 2);
    for (quint64 ticket : lost)
        QVERIFY(!spool.isDurable(ticket));
    QVERIFY(spool.isDurable(kept));
    QCOMPARE(spool.pendingCount(), 1);
    QCOMPARE(QFileInfo(ReceiveSpool::folder() + "receive-1.spool").size(), keptSize);
    QCOMPARE(QFileInfo(ReceiveSpool::folder() + "receive-2.spool").size(), qint64(0));

    // What follows is kept by the next sync that works.
    fail = false;
    quint64 next = 0;
    QVERIFY(spool.append(0, "MSH|next", 0, file, next));
    QVERIFY(spool.sync());
    QVERIFY(spool.isDurable(next));
    // A second spool on the same folder reads what really is in the files. The three cut entries
    // must not turn up between the two messages.
    ReceiveSpool reread;
    QStringList messages;
    for (const SpoolEntry &entry : reread.readAll())
        messages << QString::fromUtf8(entry.Message);
    QCOMPARE(messages, QStringList({"MSH|kept", "MSH|next"}));
}

void TestHub::spoolFileGoesOnlyAfterWhatWasStoredIsSynced()
{
    // The sync of what was stored: counted, with the spool folder as it
    // finds it, and made to fail at will. It runs on the spool's worker.
    std::atomic<int> syncs {0};
    std::atomic<bool> fail {false};
    // Filled on the spool's worker without a lock; the test reads it only after waitForRemovals()
    // or close() has returned.
    QStringList folderAtSync;
    ReceiveSpool spool([&](QString &error) {
        ++syncs;
        folderAtSync << spoolFolder().join(QLatin1Char(' '));
        if (fail)
            error = QStringLiteral("made to fail");
        return !fail;
    });
    const QByteArray big(int(ReceiveSpool::kFileBytes / 2 + 1), 'x');
    int file = -1;
    // Two entries fill file 1 and the third goes to file 2, which from then on is the file
    // appended to.
    for (int i = 0; i < 3; ++i)
        QVERIFY(spool.append(0, big, 0, file));
    QCOMPARE(file, 2);
    // Done in the file appended to: nothing goes, nothing is synced.
    spool.done(2);
    spool.waitForRemovals();
    QCOMPARE(syncs.load(), 0);

    // While the sync fails the full file whose entries are all done stays.
    fail = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Receive spool: 1 files of stored results are kept"));
    // The first call leaves an entry pending in file 1 and asks for nothing. The second completes
    // the file, so there is exactly one sync, and its failure keeps the file.
    spool.done(1);
    spool.done(1);
    spool.waitForRemovals();
    QCOMPARE(syncs.load(), 1);
    QCOMPARE(spoolFolder(), QStringList({"receive-1.spool", "receive-2.spool"}));

    // The next entry done tries again, and the file goes after the sync.
    fail = false;
    // File 2 had nothing pending, so this entry is there just to be marked done and so set off
    // another try for file 1.
    QVERIFY(spool.append(0, "MSH|", 0, file));
    QCOMPARE(file, 2);
    spool.done(2);
    spool.waitForRemovals();
    QCOMPARE(syncs.load(), 2);
    // At the time of the sync both files were still there, which proves the order: first what was
    // stored reaches the disk, then the spool file that could replace it goes.
    QCOMPARE(folderAtSync.last(), QString("receive-1.spool receive-2.spool"));
    QCOMPARE(spoolFolder(), QStringList {"receive-2.spool"});

    // A clean quit: the file appended to goes too, after a sync; a file with
    // an entry not done stays for the next start, and what was stored is
    // synced all the same.
    spool.close();
    QCOMPARE(syncs.load(), 3);
    QCOMPARE(folderAtSync.last(), QString("receive-2.spool"));
    QCOMPARE(spoolFolder(), QStringList());
    // The spool can be used again after close() and begins a new file, with the next number
    // although the folder is empty.
    QVERIFY(spool.append(0, "MSH|", 0, file));
    QCOMPARE(file, 3);
    spool.close();
    QCOMPARE(syncs.load(), 4);
    QCOMPARE(spoolFolder(), QStringList {"receive-3.spool"});
    // The entry that was never marked done is found by a new spool, as it would be at the next
    // start.
    QCOMPARE(ReceiveSpool().readAll().size(), 1);
}

void TestHub::doneWaitsForNoSync_data()
{
    QTest::addColumn<bool>("linkSyncBlocks"); // else the sync of what was stored blocks

    QTest::newRow("sync of what was stored") << false;
    QTest::newRow("the link's spool sync") << true;
}

void TestHub::doneWaitsForNoSync()
{
    QFETCH(bool, linkSyncBlocks);

    // A sync that blocks, once armed, until the test lets it go. A done()
    // that waited for it would wait out the guard's time and find it over.
    std::atomic<bool> armed {false};
    QSemaphore entered;
    QSemaphore letGo;
    std::atomic<bool> blocked {false};
    // The flag is set before the semaphore is released, so a test that has acquired it sees the
    // flag as true. It turns false once the wait ends, by release or after 30 seconds, so a done()
    // that waited would fail the check below instead of hanging.
    const auto block = [&] {
        blocked = true;
        entered.release();
        letGo.tryAcquire(1, 30000);
        blocked = false;
    };
    ReceiveSpool::setBeforeSyncForTests([&] {
        if (armed && linkSyncBlocks)
            block();
        return true;
    });
    auto unhook = qScopeGuard([] { ReceiveSpool::setBeforeSyncForTests({}); });
    ReceiveSpool spool([&](QString &) {
        if (armed && !linkSyncBlocks)
            block();
        return true;
    });

    const QByteArray big(int(ReceiveSpool::kFileBytes / 2 + 1), 'x');
    int file = -1;
    quint64 synced = 0;
    QVERIFY(spool.append(0, big, 0, file, synced));
    QVERIFY(spool.append(0, big, 0, file));
    // File 1 now holds two synced entries and is full. This must happen before the hooks are
    // armed, or the sync would block the test itself.
    QVERIFY(spool.sync());
    // Gives the link's sync something to do, since a sync with nothing new does not get as far as
    // the hook.
    QVERIFY(spool.append(0, "MSH|", 0, file));
    QCOMPARE(file, 2);
    armed = true;

    std::thread link;
    // On an early return this releases the blocked sync and joins the thread; destroying a
    // std::thread that is still joinable ends the program. Declared after the spool, the guard
    // runs while the spool still exists.
    auto letItGo = qScopeGuard([&] {
        letGo.release();
        if (link.joinable())
            link.join();
    });
    if (linkSyncBlocks) {
        // The link's sync of its latest entry holds on in the disk.
        link = std::thread([&spool] { spool.sync(); });
        // Waits until the other thread is inside the sync, so that the done() calls really meet a
        // blocked one.
        QVERIFY(entered.tryAcquire(1, 30000));
    }
    spool.done(1);
    spool.done(1);
    // In this case the two done() calls themselves set off the sync on the worker, so its start
    // can be awaited only after them.
    if (!linkSyncBlocks)
        QVERIFY(entered.tryAcquire(1, 30000));
    // done() came back while the sync still blocks, and so do the spool's
    // other questions; the file waits for the sync of what was stored.
    QVERIFY(blocked);
    // Both entries of file 1 are done, which leaves the one in file 2.
    QCOMPARE(spool.pendingCount(), 1);
    QVERIFY(spool.isDurable(synced));
    // Here the worker is the one that is held, so appending and the link's sync must go on as
    // usual, and file 1 must still be there. In the other case a second sync would meet the
    // blocking hook itself.
    if (!linkSyncBlocks) {
        QVERIFY(spool.append(0, "MSH|", 0, file));
        QVERIFY(spool.sync());
        QVERIFY(spoolFolder().contains("receive-1.spool"));
    }

    // From here the release and the join are done by hand, so the guard must not do them again.
    letItGo.dismiss();
    letGo.release();
    if (link.joinable())
        link.join();
    spool.waitForRemovals();
    QCOMPARE(spoolFolder(), QStringList {"receive-2.spool"});
}

void TestHub::storedDataSyncCoversWhatWasWritten()
{
    SingletonManager *hub = SingletonManager::instance();
    // A file the program did not write.
    QVERIFY(writeBytes(dataFile("notes.txt"), "x"));
    QString error;
    // Starts with no written file waiting for a sync, so the list compared at the end comes from
    // this test alone.
    QVERIFY(SingletonManager::syncWrittenScatterData(error));
    SampleResultData first;
    first.DiffDataFileName = QStringLiteral("first");
    SampleResultData second;
    second.DiffDataFileName = QStringLiteral("second");
    // Writes under the name already in the result, unlike saveScatterData(), which skips a result
    // that has one.
    QVERIFY(SingletonManager::writeScatterData(first));
    QVERIFY(SingletonManager::writeScatterData(second));

    QStringList synced;
    setFileSyncHookForTests([&synced](const QString &path) { synced << path; });
    auto unhook = qScopeGuard([] { setFileSyncHookForTests({}); });
    // A clean quit syncs what was stored, also with no spool file to remove:
    // the scatter-data files written, one by one, their folder, and the
    // folder of the base database (which has no log here).
    hub->receiveSpool()->close();
    // The file notes.txt is in the same folder but not in the list: the sync goes by what the
    // program wrote, not by what the folder holds. The files come in the order of writing, ahead
    // of their folder.
    QCOMPARE(synced, QStringList({dataFile("first"), dataFile("second"), programPath("/data/"), programDir()}));
}

void TestHub::checkpointRunsOffTheCommittingThread()
{
    SingletonManager *hub = SingletonManager::instance();
    QVERIFY(hub->database()->initBaseDatabase());
    QSqlQuery query(Manager_DataBase::getDatabase(BASE_DATABASE));
    QVERIFY(query.exec("create table Filler(Data blob)"));
    const QString base = programPath("/base.db");
    const qint64 before = QFileInfo(base).size();
    // The checkpoint holds on until the test lets it go (or a guard's time
    // passed).
    QSemaphore entered;
    QSemaphore letGo;
    // Runs just before the checkpoint, on the worker, and holds it there so the test can look at
    // the database file before anything is copied into it.
    Manager_DataBase::setBeforeCheckpointForTests([&] {
        entered.release();
        letGo.tryAcquire(1, 30000);
    });
    // Releases the semaphore before removing the hook, so that a check failing early does not
    // leave the worker waiting out its 30 seconds.
    auto unhook = qScopeGuard([&letGo] {
        letGo.release();
        Manager_DataBase::setBeforeCheckpointForTests({});
    });

    // A commit that puts more than SQLite's checkpoint threshold into the
    // log comes back without a checkpoint: the database file is as it was,
    // and the worker has begun one.
    QVERIFY(query.exec("insert into Filler values(zeroblob(8000000))"));
    QCOMPARE(QFileInfo(base).size(), before);
    QVERIFY(entered.tryAcquire(1, 30000));
    // Looks again now that the worker has reached the hook: it is still held, so the file must not
    // have grown.
    QCOMPARE(QFileInfo(base).size(), before);
    letGo.release();
    // The checkpoint ends on the worker at a time unknown here, so the size is polled. Growth by
    // more than the blob's 8000000 bytes shows that the log's content was copied over.
    QTRY_VERIFY(QFileInfo(base).size() > before + 8000000);
}

void TestHub::spoolKeepsWhatReadsBack_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("readable");

    QTest::newRow("last write cut short") << "cut" << 1;
    // None is readable, although the second message is intact: reading a file stops at the first
    // entry that does not check out.
    QTest::newRow("a byte of the first message changed") << "change" << 0;
}

void TestHub::spoolKeepsWhatReadsBack()
{
    QFETCH(QString, damage);
    QFETCH(int, readable);

    {
        // The inner scope closes the spool's file before the test damages it.
        ReceiveSpool spool;
        int file = -1;
        QVERIFY(spool.append(0, "MSH|first", 0, file));
        QVERIFY(spool.append(0, "MSH|second", 0, file));
    }
    QFile file(ReceiveSpool::folder() + "receive-1.spool");
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    if (damage == "cut") {
        // The last three bytes belong to the second entry, so the first stays whole and is the one
        // expected back.
        bytes.chop(3);
    } else {
        const int at = bytes.indexOf("first");
        // Replaces a letter by its capital, so all lengths stay right and the change can be
        // noticed by the content alone.
        bytes[at] = 'F';
    }
    // Emptied before the write, or in the "cut" case the old last bytes would stay behind the
    // shorter content.
    QVERIFY(file.resize(0));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();

    ReceiveSpool spool;
    const QList<SpoolEntry> entries = spool.readAll();
    QCOMPARE(entries.size(), readable);
    if (readable > 0) {
        QCOMPARE(entries.first().Message, QByteArray("MSH|first"));
        // As long as the readable entry is pending, the damaged file keeps its name, so another
        // start would still find it.
        QCOMPARE(spoolFolder(), QStringList {"receive-1.spool"});
        spool.done(1);
    }
    // In the "change" case no done() was called, and the file is set aside all the same, as it has
    // no entry to wait for.
    spool.waitForRemovals();
    // What did not read back is kept aside, for a person to look at.
    QCOMPARE(spoolFolder(), QStringList {"receive-1.spool.unread"});
    int next = -1;
    QVERIFY(spool.append(0, "MSH|", 0, next));
    // The file set aside still uses up the number 1, so new entries do not go into a file of the
    // same number.
    QCOMPARE(next, 2);
}

// Runs the tests with a QCoreApplication and no window system. That is enough for the queued
// connections, with the main thread in the part of the program's GUI thread.
QTEST_GUILESS_MAIN(TestHub)
#include "tst_hub.moc"
