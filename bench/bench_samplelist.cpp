// Milliseconds of the sample lists on a large base database: the Sample
// page's list of one day and the Review page's lists (all samples, not
// audited, not printed) at their first, middle and last page, each read
// through SampleModel as the pages read them (rows and count). The database
// is made by the program's own table scripts in a temporary folder and
// filled with bulk SQL: 250 samples a day, 3 % of them repeats of the
// sample number before, a few thousand not audited and a few more not
// printed. Each figure is the best of five reads, each read a jump from
// another page that counts the list again. The Review page's search by days
// is timed over every stored day and over one day, and with a name (one
// sample's, or one that one sample in 50 bears), a patient number or a bed
// number over every stored day. Prints its figures;
// nothing is asserted. Run a Release build for figures worth comparing.
//
// Also the intake's look-up of a sample number's matched measurement on its
// day, as it stores a sample.
//
// Usage: bench_samplelist [samples]   (default 1000000)
//        bench_samplelist collect [samples]   (default 500: the time and
//        peak memory of collecting every sample of "All Sample" for printing)
//        bench_samplelist refresh [samples in the day]   (default 20000: the
//        Sample page showing a day of that many samples, refreshed after the
//        intake stored one more)
//        bench_samplelist print [samples]   (default 500: Review "All" printed
//        to the PDF printer, collected and painted; time and peak memory)

#include "DefaultParaUnits.h"
#include "FullSample.h"
#include "HubDatabaseFixture.h"
#include "ProcessMemory.h"
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "app/PageIndex.h"
#include "app/ResultIntake.h"
#include "common/SettingRecords.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/PendingFileRemovals.h"
#include "database/SampleCondition.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "print/PrinterLayer.h"
#include "resource/CorvaneResources.h"
#include "review/ReviewResult.h"
#include "sample/SampleModel.h"
#include "sample/SampleView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {
constexpr int kPerDay = 250;
constexpr int kRounds = 5;
const QDate kFirstDay(2015, 1, 1);
// The name one sample in 50 bears: 20,000 of a million.
const QString kCommonName = QStringLiteral("Wang Fang");

bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values = {})
{
    if (!query.prepare(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

// The measurement time of sample i, as fill() stores it.
QDateTime sampleTime(int i)
{
    return QDateTime(kFirstDay, QTime(8, 0), Qt::LocalTime)
        .addSecs(qint64(i / kPerDay) * 86400 + qint64(i % kPerDay) * 300);
}

// N rows in one statement: sample i is measured on day i / 250 (from 08:00,
// so the last ones of a day fall after midnight), five minutes after the one
// before; every 33rd repeats the sample number before it (and is not the
// matched one); every 300th is neither audited nor printed, every 200th
// audited but not printed; all others are audited, printed and sent. Every
// 50th (i % 50 = 7) bears one common name (kCommonName), the others one of
// their own.
bool fill(QSqlDatabase db, int samples)
{
    const qint64 start = sampleTime(0).toSecsSinceEpoch();
    QSqlQuery query(db);
    return db.transaction()
        && exec(query,
            QStringLiteral(
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1), "
                "m(i, r) as (select i, i % 33 = 1 and i % 250 > 0 from n) "
                "insert into E_Sample (SampleNo, PatientNo, Name, Gender, Age, AgeType, Department, BedNo, "
                "OperateTime, Operator, Checker, Mode, BloodPattern, RefGroup, State, Match) "
                "select printf('%04d', (i % 250) - r), 'P' || i, "
                "case when i % 50 = 7 then ? else 'Patient ' || i end, "
                "case i % 2 when 0 then 'Male' else 'Female' end, 20 + i % 60, 0, 'Ward ' || (i % 9), i % 40, "
                "? + (i / 250) * 86400 + (i % 250) * 300, 'admin', 'admin', 0, 1, 0, "
                "case when i % 300 = 0 then 0 when i % 200 = 0 then 1 else 7 end, "
                "1 - r from m"),
            {samples, kCommonName, start})
        && db.commit();
}

// The times of each round, least first.
QList<double> roundsMs(const std::function<void()> &before, const std::function<void()> &work)
{
    QList<double> times;
    for (int round = 0; round < kRounds; ++round) {
        before();
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times;
}

double bestMs(const std::function<void()> &before, const std::function<void()> &work)
{
    return roundsMs(before, work).first();
}

void report(const QString &what, double ms, const char *target)
{
    std::printf("%-40s %8.2f ms   (target %s)\n", qPrintable(what + QLatin1Char(':')), ms, target);
}

// The least, median and greatest time of the rounds.
void reportRounds(const QString &what, const QList<double> &times, const char *target)
{
    std::printf("%-40s %8.2f ms   (median %.2f, max %.2f; target %s)\n", qPrintable(what + QLatin1Char(':')),
        times.first(), times.at(times.size() / 2), times.last(), target);
}

// Stores N five-part samples, each with its three histograms of 256 channels
// and DIFF and BASO scattergrams of 2000 points, so that each report gets five
// drawn pictures.
bool storeFivePartSamples(HubDatabaseFixture &hub, int samples)
{
    if (!hub.isValid())
        return false;
    hub.settings()->loadSettings();
    AuxiSettingInfo aux = hub.settings()->auxiSetting();
    aux.DeviceType = DEVICE_MODEL_RV64Z;
    hub.settings()->setAuxiSetting(aux);

    QSqlDatabase db = hub.db();
    if (!db.transaction())
        return false;
    for (int i = 0; i < samples; ++i) {
        SampleInfo info;
        info.SampleNo = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        info.OperateTime = QDateTime(kFirstDay, QTime(8, 0), Qt::LocalTime).addSecs(i * 60);
        info.Mode = 0;
        info.BloodPattern = 1;
        info.RefGroup = 0;
        info.Match = 1;
        SampleResultData result;
        for (int p = 0; p < 29; ++p)
            result.Para.Values[p] = 1.0 + p;
        result.Para.ValueFlag = QString(29, QLatin1Char('2'));
        result.Para.DeviceType = 5;
        for (int c = 0; c < 256; ++c) {
            result.WbcChart << 100 * std::exp(-std::pow((c - 80) / 30.0, 2));
            result.RbcChart << 100 * std::exp(-std::pow((c - 90) / 20.0, 2));
            result.PltChart << 100 * std::exp(-std::pow((c - 30) / 15.0, 2));
        }
        for (int k = 0; k < 2000; ++k) {
            result.DiffX << (k * 37) % 255;
            result.DiffY << (k * 91) % 255;
            result.DiffZ << (k * 13) % 255;
            result.DiffType << k % 5;
            result.BasoX << (k * 53) % 255;
            result.BasoY << (k * 29) % 255;
        }
        PendingFileRemovals files;
        if (!SampleTable(db).insert(info))
            return false;
        result.SampleId = info.Id;
        if (!SampleResultTable(db).insert(result, files) || !files.commit(db) || !db.transaction())
            return false;
    }
    return db.commit();
}

// Restarts the peak count (VmHWM), so that the peak is that of what follows.
void restartPeakCount()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// "All" on the Review page's "All Sample" collects every stored sample for
// printing. Prints the time and the peak memory.
int benchCollection(int samples)
{
    HubDatabaseFixture hub;
    if (!storeFivePartSamples(hub, samples))
        return 1;
    restartPeakCount();
    const double rssBefore = statusMiB("VmRSS");
    QList<SampleInfo> infos;
    QList<SampleResultData> results;
    QList<QVector<ResultItemInfo>> rows;
    QElapsedTimer timer;
    timer.start();
    const bool collected
        = SampleModel::collectSamplesByCondition(OPERATE_PRINT, SampleCondition(), infos, results, rows, nullptr);
    const double seconds = timer.nsecsElapsed() / 1e9;
    int pictures = 0;
    for (const QVector<ResultItemInfo> &report : qAsConst(rows)) {
        for (const ResultItemInfo &row : report)
            pictures += row.Kind == 1 ? 1 : 0;
    }
    std::printf("collect \"All\" for printing: %d five-part samples, %d pictures, %.2f s (%.1f ms a sample)\n",
        int(infos.size()), pictures, seconds, seconds * 1000.0 / std::max(1, int(infos.size())));
    std::printf("memory: %.0f MiB resident before, %.0f MiB peak after (VmHWM)\n", rssBefore, statusMiB("VmHWM"));
    return collected && infos.size() == samples ? 0 : 1;
}

// The Sample page on a day of D samples; then, round after round, one more
// sample of that day is received (a full five-part result), stored by the
// intake, and the page refreshed as the intake refreshes it. The figure is
// the refresh (from the intake's call until the page shows the new sample),
// the median of the rounds.
int benchRefresh(int daySamples)
{
    constexpr int kWarmUp = 3;
    constexpr int kMeasured = 21;
    HubDatabaseFixture hub;
    if (!hub.isValid())
        return 1;
    hub.settings()->loadSettings();
    hub.settings()->setParaUnits(defaultParaUnits());

    const QDate day = kFirstDay.addDays(100);
    const qint64 start = QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
    QSqlDatabase db = hub.db();
    QSqlQuery query(db);
    // D samples spread over the day up to 22:00, each its own number.
    if (!db.transaction()
        || !exec(query,
            QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
                           "insert into E_Sample (SampleNo, PatientNo, Name, Gender, Age, AgeType, OperateTime, "
                           "Operator, Mode, BloodPattern, RefGroup, State, Match) "
                           "select printf('D%05d', i), 'P' || i, 'Patient ' || i, 'Female', 40, 0, "
                           "? + i * 79200 / ?, 'admin', 0, 1, 0, 0, 1 from n"),
            {daySamples, start, daySamples})
        || !db.commit())
        return 1;

    SampleView view;
    view.resize(1900, 1000);
    view.show();
    view.enterPage();

    QList<double> times;
    ResultIntake intake;
    ResultIntake::PageHooks hooks;
    hooks.currentPage = [] {
        return int(PAGE_SAMPLE);
    };
    hooks.showSample = [&](const QDateTime &time, const QString &sampleNo) {
        QElapsedTimer timer;
        timer.start();
        view.updateWgt(time, sampleNo);
        times << timer.nsecsElapsed() / 1e6;
    };
    intake.setPageHooks(hooks);

    SampleData sample = fullSample();
    for (int round = 0; round < kWarmUp + kMeasured; ++round) {
        sample.Info.SampleNo = QStringLiteral("N%1").arg(round, 3, 10, QLatin1Char('0'));
        sample.Info.OperateTime = QDateTime(day, QTime(22, 0), Qt::LocalTime).addSecs(round);
        hub.hub()->enqueueSample(sample);
        intake.dataUpdate(DATA_UPDATE_SAMPLES);
        QCoreApplication::processEvents();
    }
    if (times.size() != kWarmUp + kMeasured || view.sampleModel()->rows().size() != daySamples + times.size()) {
        std::fprintf(stderr, "the page did not show every sample stored\n");
        return 1;
    }
    QList<double> measured = times.mid(kWarmUp);
    std::sort(measured.begin(), measured.end());
    std::printf("refresh after one new sample, %d in the day: %.2f ms\n", daySamples, measured.at(measured.size() / 2));
    std::printf("(min %.2f, max %.2f ms of %d rounds; target <= 20 ms at 20,000, within 2.5x of 1,000; "
                "the day shown first: %.2f ms)\n",
        measured.first(), measured.last(), int(measured.size()), times.first());
    return 0;
}

// Print "All" on the Review page's "All Sample" to the PDF printer: every
// stored sample collected and painted, one report each, and marked printed.
int benchPrint(int samples)
{
    QTemporaryDir pdfDir;
    qputenv("CORVANE_PRINT_DIR", pdfDir.path().toLocal8Bit());
    HubDatabaseFixture hub;
    if (!pdfDir.isValid() || !storeFivePartSamples(hub, samples))
        return 1;
    PrintSettingInfo print = hub.settings()->printSetting();
    print.Printer = PrinterLayer::pdfPrinterName();
    if (!hub.settings()->setPrintSetting(print))
        return 1;

    ReviewResult review;
    malloc_trim(0);
    const double rssBefore = statusMiB("VmRSS");
    restartPeakCount();
    QElapsedTimer timer;
    timer.start();
    review.printSamples(OPERATE_COUNT_ALL, OPERATE_PRINT, SampleCondition(), nullptr);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("print \"All\": %d five-part samples, %.2f s (%.1f ms a sample), %.0f MiB peak (VmHWM)\n", samples,
        seconds, seconds * 1000.0 / std::max(1, samples), statusMiB("VmHWM"));
    const double rssAfter = statusMiB("VmRSS");
    malloc_trim(0);
    std::printf("resident: %.0f MiB before, %.0f MiB after, %.0f MiB after returning free memory (malloc_trim)\n",
        rssBefore, rssAfter, statusMiB("VmRSS"));
    const QFileInfoList pdfs = QDir(pdfDir.path()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    if (pdfs.size() != 1 || pdfs.first().size() == 0) {
        std::fprintf(stderr, "no PDF was written\n");
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // The Review page's lists are widgets; without a display run with
    // QT_QPA_PLATFORM=offscreen.
    QApplication app(argc, argv);
    // The table scripts name themselves on the debug log as they run.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const QStringList args = app.arguments();
    // The scattergram pictures draw with the built-in shaders.
    initCorvaneResources();
    if (args.value(1) == QLatin1String("collect"))
        return benchCollection(args.size() > 2 ? args.at(2).toInt() : 500);
    if (args.value(1) == QLatin1String("refresh"))
        return benchRefresh(args.size() > 2 ? std::max(1, args.at(2).toInt()) : 20000);
    if (args.value(1) == QLatin1String("print"))
        return benchPrint(args.size() > 2 ? args.at(2).toInt() : 500);
    const int samples = args.size() > 1 ? args.at(1).toInt() : 1000000;
    if (samples <= 0) {
        std::fprintf(stderr, "usage: bench_samplelist [samples]\n");
        return 2;
    }

    TestProgramDir dir;
    removeTestConnections();
    int status = 0;
    {
        Manager_DataBase manager;
        QSqlDatabase db;
        if (!dir.isValid() || !manager.initBaseDatabase()) {
            std::fprintf(stderr, "cannot create the base database\n");
            return 1;
        }
        db = Manager_DataBase::getDatabase(BASE_DATABASE);
        QElapsedTimer timer;
        timer.start();
        if (!fill(db, samples)) {
            removeTestConnections();
            return 1;
        }
        std::printf("%d samples, %d a day (made in %.1f s)\n", samples, kPerDay, timer.nsecsElapsed() / 1e9);

        // The day list: the middle day of the stored ones, every state, the
        // matched measurement of each sample number.
        SampleModel dayList(SampleModel::MODE_SAMPLE_LIST);
        SampleCondition day;
        const QDate middleDay = kFirstDay.addDays(samples / kPerDay / 2);
        day.setDayRange(middleDay, middleDay);
        day.Match = 1;
        SampleCondition otherDay = day;
        otherDay.setDayRange(kFirstDay, kFirstDay);
        const double dayMs = bestMs([&] { dayList.query(otherDay, 0, false); }, [&] { dayList.query(day, 0, false); });
        std::printf("(the day list holds %d rows)\n", int(dayList.rows().size()));
        report(QStringLiteral("day list"), dayMs, "<= 20 ms");
        if (dayList.rows().isEmpty())
            status = 1;

        // The intake's look-up of the matched measurement of a sample number
        // on its day, as for every sample it stores: each number of the last
        // stored day once, the time of one look-up.
        {
            SampleTable table(db);
            const QDate lastDay = kFirstDay.addDays((samples - 1) / kPerDay);
            quint32 from = 0;
            quint32 to = 0;
            SampleTable::dayWindow(QDateTime(lastDay, QTime(0, 0)), from, to);
            QStringList numbers;
            for (int no = 0; no < kPerDay; ++no)
                numbers << QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0'));
            int found = 0;
            const double ms = bestMs([&] { found = 0; },
                                  [&] {
                                      for (const QString &number : qAsConst(numbers)) {
                                          int id = -1;
                                          int state = 0;
                                          if (table.findMatched(number, from, to, id, state) && id != -1)
                                              ++found;
                                      }
                                  })
                / numbers.size();
            std::printf("%-30s %8.4f ms   (target flat from 100k to 1M)\n", "intake match look-up:", ms);
            if (found == 0)
                status = 1;
        }

        const int pageSize = AuxiSettingInfo().ReviewPageShowNum;
        struct List
        {
            const char *name;
            int stateClear;
        };
        for (const List &list :
            {List {"All", 0}, List {"NoAudit", SAMPLE_STATE_AUDITED}, List {"NoPrint", SAMPLE_STATE_PRINTED}}) {
            SampleModel review(SampleModel::MODE_REVIEW_LIST);
            review.setPageSize(pageSize);
            SampleCondition condition;
            condition.StateClear = list.stateClear;
            review.query(condition, 0, false);
            const int pages = std::max(1, (review.totalCount() + pageSize - 1) / pageSize);
            std::printf("(%s: %d rows, %d pages of %d)\n", list.name, review.totalCount(), pages, pageSize);
            struct Page
            {
                const char *name;
                int index;
                const char *target;
            };
            const bool noAudit = list.stateClear == SAMPLE_STATE_AUDITED;
            for (const Page &page : {Page {"first", 0, noAudit ? "<= 50 ms" : "-"}, Page {"middle", pages / 2, "-"},
                     Page {"last", pages - 1, noAudit ? "<= 100 ms" : "-"}}) {
                // Each read jumps from another page, so it is not the page
                // next to the one read before.
                const int from = page.index == pages / 2 ? 0 : pages / 2;
                // Emptied after it, as a tab change does, so that the read
                // counts the list again.
                const double ms = bestMs(
                    [&] {
                        review.query(condition, from * pageSize, false);
                        review.clear();
                    },
                    [&] { review.query(condition, page.index * pageSize, false); });
                report(
                    QStringLiteral("%1 %2").arg(QLatin1String(list.name), QLatin1String(page.name)), ms, page.target);
            }
        }

        // The Review page's own loads: ReviewResult reads the page and the
        // count and sets its pager, as a page move or a tab change does.
        std::printf("Review page lists (ReviewResult: page and count, pager)\n");
        struct ReviewList
        {
            const char *name;
            SampleCondition condition;
            bool middle; // the middle page is shown too
            int rows; // the rows the list must hold; -1 any
            bool everyPage50 = false; // every page within 50 ms
        };
        SampleCondition all;
        SampleCondition noAudit;
        noAudit.StateClear = SAMPLE_STATE_AUDITED;
        SampleCondition noPrint;
        noPrint.StateClear = SAMPLE_STATE_PRINTED;
        const QDate lastDay = sampleTime(samples - 1).date();
        // A name as the search dialog takes it, over the whole stored range:
        // one sample's own, and the common one.
        SampleCondition byName;
        byName.setDayRange(kFirstDay, lastDay);
        byName.Name = QStringLiteral("Patient %1").arg(samples / 2 % 50 == 7 ? samples / 2 + 1 : samples / 2);
        SampleCondition byCommonName = byName;
        byCommonName.Name = kCommonName;
        const int commonNameRows = samples > 7 ? (samples - 8) / 50 + 1 : 0;
        // A patient number (one sample) and a bed number (one sample in 40)
        // as the search dialog takes them, over the whole stored range.
        SampleCondition byPatientNo;
        byPatientNo.setDayRange(kFirstDay, lastDay);
        byPatientNo.PatientNo = QStringLiteral("P%1").arg(samples / 2);
        SampleCondition byBedNo;
        byBedNo.setDayRange(kFirstDay, lastDay);
        byBedNo.BedNo = QStringLiteral("7");
        const int bedRows = samples > 7 ? (samples - 8) / 40 + 1 : 0;
        // The search dialog's day range alone: every stored day, and one day
        // in the middle.
        SampleCondition everyDay;
        everyDay.setDayRange(kFirstDay, lastDay);
        SampleCondition oneDay;
        oneDay.setDayRange(middleDay, middleDay);
        for (const ReviewList &list :
            {ReviewList {"All Sample", all, true, -1}, ReviewList {"NoAudit", noAudit, true, -1},
                ReviewList {"NoPrint", noPrint, true, -1}, ReviewList {"Search name", byName, false, 1},
                ReviewList {"Search common name", byCommonName, true, commonNameRows, true},
                ReviewList {"Search patient number", byPatientNo, false, 1, true},
                ReviewList {"Search bed number", byBedNo, true, bedRows, true},
                ReviewList {"Search date range", everyDay, true, samples},
                ReviewList {"Search one day", oneDay, false, kPerDay}}) {
            ReviewResult review;
            review.setPageSize(pageSize);
            auto load = [&](int page) {
                review.setCurrentPage(page);
                review.loadList(list.condition, page * pageSize, false);
                review.updatePageInfo();
            };
            load(0);
            const int total = review.model()->totalCount();
            const int pages = std::max(1, (total + pageSize - 1) / pageSize);
            struct Page
            {
                const char *name;
                int index;
                const char *target;
            };
            QList<Page> shown {Page {"first", 0, "<= 50 ms"}};
            if (list.middle)
                shown << Page {"middle", pages / 2, "<= 100 ms"};
            if (pages > 1)
                shown << Page {"last", pages - 1, "<= 100 ms"};
            for (const Page &page : qAsConst(shown)) {
                // Each read jumps from a page far from it and counts the list
                // again (the list is emptied in between, as a tab change
                // does); a move between pages of an unchanged list would
                // keep its count.
                const int from = page.index == pages / 2 ? 0 : pages / 2;
                const QList<double> times = roundsMs(
                    [&] {
                        load(from);
                        review.clearList();
                    },
                    [&] { load(page.index); });
                reportRounds(QStringLiteral("review %1 %2").arg(QLatin1String(list.name), QLatin1String(page.name)),
                    times, list.everyPage50 ? "<= 50 ms" : page.target);
            }
            if (list.rows >= 0 && total != list.rows) {
                std::fprintf(stderr, "%s: %d rows, not %d\n", list.name, total, list.rows);
                status = 1;
            }
        }
    }
    removeTestConnections();
    return status;
}
