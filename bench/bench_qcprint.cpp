// The QC page's bulk output of one L-J file of N five-part runs (default
// 500), driven through the page's buttons as an operator would: the QC list
// "All" opened in Print Preview, printed to the PDF printer and exported to
// CSV, and the L-J chart printout opened in Print Preview. Each is timed from
// the click until its preview shows (preview) or it returns (print, export),
// round after round, with the resident memory before and after it and after
// the allocator returned its free memory (malloc_trim).
//
//   bench_qcprint [runs] [rounds]   (default 500 runs, 3 rounds)
//
// Run it under xvfb-run (the page is a widget and is shown).
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "OperatorChoice.h"
#include "ProcessMemory.h"
#include "QcTestFiles.h"
#include "common/ParaIndex.h"
#include "common/ValueSets.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjResultTable.h"
#include "print/PrinterLayer.h"
#include "qc/QcBaseData.h"
#include "qc/QcView.h"
#include "resource/CorvaneResources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Stores an L-J file controlling every parameter and N five-part runs of it, each with three histograms
// of 256 channels and DIFF and BASO scattergrams of 2,000 points.
bool storeFile(HubDatabaseFixture &hub, QcBaseData &qc, int runs)
{
    // Every stored parameter controlled, each with a chart row.
    QMap<int, QPair<double, double>> controlled;
    // The centre of each parameter is the mean of the values its runs take below: for p = 4 it is
    // 5.3, and the runs cycle through 5.0 to 5.6. The second bound keeps p inside the parameter
    // table.
    for (int p = 0; p < 29 && p < STANDARD_PARA_COUNT; ++p)
        controlled.insert(p, {1.3 + p, 1.0});
    // Inserting an existing key replaces its value, so WBC gets a centre of 5.0 whether or not the
    // loop has already set it.
    controlled.insert(PARA_WBC, {5.0, 1.0});
    QcLjInfo file = ljFile(1, controlled);
    if (!qc.ljInfoNewOrEditSlot(file, 1))
        return false;
    const int ljId = qc.ljInfos.last().Id;
    QSqlDatabase db = hub.db();
    for (int i = 0; i < runs; ++i) {
        QcLjResultInfo run;
        run.LjId = ljId;
        SampleParameter &para = run.Result.Para;
        // Parameters the loop below does not reach keep -1.0.
        para.Values = QVector<double>(STANDARD_PARA_COUNT, -1.0);
        for (int p = 0; p < 29 && p < STANDARD_PARA_COUNT; ++p)
            para.Values[p] = 1.0 + p + (i % 7) * 0.1;
        // Set after the loop so that it is not overwritten by it. The sine keeps WBC between 4.2
        // and 5.8, around the centre of 5.0 stored in the file.
        para.Values[PARA_WBC] = 5.0 + std::sin(i) * 0.8;
        para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
        para.DeviceType = 5;
        para.BaseType = 1;
        // Bell curves of height 100 that peak at channels 80, 90 and 30, the same for every run.
        for (int c = 0; c < 256; ++c) {
            run.Result.WbcChart << 100 * std::exp(-std::pow((c - 80) / 30.0, 2));
            run.Result.RbcChart << 100 * std::exp(-std::pow((c - 90) / 20.0, 2));
            run.Result.PltChart << 100 * std::exp(-std::pow((c - 30) / 15.0, 2));
        }
        // Coordinates stay within 0 to 254; k = 7 gives DiffX 259 % 255 = 4. Coordinates and type
        // all repeat every 255 points, so the 2,000 points cover 255 distinct ones, drawn over
        // again.
        for (int k = 0; k < 2000; ++k) {
            run.Result.DiffX << (k * 37) % 255;
            run.Result.DiffY << (k * 91) % 255;
            run.Result.DiffZ << (k * 13) % 255;
            run.Result.DiffType << k % 5;
            run.Result.BasoX << (k * 53) % 255;
            run.Result.BasoY << (k * 29) % 255;
        }
        PendingFileRemovals files;
        db.transaction();
        // Runs are stored oldest first, about a minute apart: of 500 runs the first is dated 500
        // minutes back and the last one minute back.
        const QDateTime time = QDateTime::currentDateTime().addSecs(-60 * (runs - i));
        if (!QcLjResultTable(db).insert(run, time, files) || !files.commit(db))
            return false;
    }
    return true;
}

// The figures of one operation. Each list gains one entry a round, so the same index means the
// same round in all four. Pages stays -1 for an operation that opens no preview.
struct Figures
{
    QVector<double> Ms;
    QVector<double> Before;
    QVector<double> After;
    QVector<double> Trimmed;
    int Pages = -1;
};

// Takes a copy, since it sorts the times; the memory lists stay in round order. It needs at least
// one round, which main() ensures. With an even number of rounds the median is the upper of the
// middle two, index 2 of 4.
void printFigures(const char *what, Figures f)
{
    std::sort(f.Ms.begin(), f.Ms.end());
    std::printf(
        "%-34s min %7.0f  median %7.0f  max %7.0f ms", what, f.Ms.first(), f.Ms.at(f.Ms.size() / 2), f.Ms.last());
    if (f.Pages >= 0)
        std::printf(" (%d pages)", f.Pages);
    std::printf("; resident MiB before/after/after trim:");
    for (int i = 0; i < f.Before.size(); ++i)
        std::printf(" %.0f/%.0f/%.0f", f.Before.at(i), f.After.at(i), f.Trimmed.at(i));
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    initCorvaneResources();
    // Text that is not a number reads as 0 and is raised to 1, as is a negative count.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir pdfDir;
    qputenv("CORVANE_PRINT_DIR", pdfDir.path().toLocal8Bit());
    HubDatabaseFixture hub;
    if (!pdfDir.isValid() || !hub.isValid())
        return 1;
    hub.settings()->loadSettings();
    AuxiSettingInfo aux = hub.settings()->auxiSetting();
    aux.DeviceType = DEVICE_MODEL_RV64Z;
    hub.settings()->setAuxiSetting(aux);
    PrintSettingInfo print = hub.settings()->printSetting();
    print.Printer = PrinterLayer::pdfPrinterName();
    print.QcReportTemplate = QStringLiteral("qc_A4_Portrait_EN");
    print.Copies = 1;
    if (!hub.settings()->setPrintSetting(print))
        return 1;
    {
        // The block ends the life of this object before the page is built, so it is not held while
        // the operations are measured.
        QcBaseData qc;
        if (!storeFile(hub, qc, runs)) {
            std::fprintf(stderr, "cannot store the runs\n");
            return 1;
        }
    }

    QcView view;
    view.resize(1900, 1000);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    view.enterPage();
    auto *tabs = view.findChild<QTabWidget *>(QStringLiteral("ljTabWgt"));
    // click() does nothing on a disabled button, so the button is enabled first, whatever state
    // the page left it in. The name must exist on the page, as the result is used unchecked.
    auto button = [&view](const char *name) {
        QPushButton *b = view.findChild<QPushButton *>(QLatin1String(name));
        b->setEnabled(true);
        return b;
    };
    // findChild() searches only below a widget, so the tab's own object name is compared as well.
    auto tabOf = [tabs](const char *page) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->findChild<QWidget *>(QLatin1String(page)) || tabs->widget(i)->objectName() == page)
                return i;
        }
        return -1;
    };
    const int listTab = tabOf("listWgt");
    const int chartTab = tabOf("chartWgt");

    QElapsedTimer timer;
    // Time of one operation: from the click until the preview shows, or until
    // the click returns.
    auto measure = [&](Figures &figures, const std::function<double()> &operation) {
        // Free memory left by the operation before is given back first, so that it does not count
        // in this one's starting figure.
        malloc_trim(0);
        figures.Before << statusMiB("VmRSS");
        figures.Ms << operation();
        // Events the operation left queued are handled before the reading, outside the measured
        // time.
        QCoreApplication::processEvents();
        figures.After << statusMiB("VmRSS");
        malloc_trim(0);
        figures.Trimmed << statusMiB("VmRSS");
        // Printed and exported files are deleted after the last reading, so they do not pile up
        // over the rounds and their removal is in none of the figures.
        for (const QString &name : QDir(pdfDir.path()).entryList(QDir::Files))
            QFile::remove(pdfDir.filePath(name));
        QDir exports(hub.programPath() + QStringLiteral("/export"));
        for (const QString &name : exports.entryList(QDir::Files))
            QFile::remove(exports.filePath(name));
    };
    // Answers are queued in the order the dialogs open: the choice of rows, if the button asks for
    // one, then the preview. They must be queued before the click, which returns only once the
    // dialogs are closed. The result stays -1 when no preview opened.
    auto preview = [&](const char *name, bool choose, int &pages) {
        double shown = -1;
        DialogAnswerer answerer;
        if (choose)
            answerer.answerWith(chooseRows(true));
        answerer.answerWith([&](QWidget *dialog) {
            // Read on entry, so counting the pages and closing the dialog are not timed.
            shown = timer.nsecsElapsed() / 1e6;
            if (auto *widget = dialog->findChild<QPrintPreviewWidget *>())
                pages = widget->pageCount();
            static_cast<QDialog *>(dialog)->reject();
            return int(QDialog::Rejected);
        });
        timer.start();
        button(name)->click();
        return shown;
    };
    auto run = [&](const char *name) {
        DialogAnswerer answerer;
        answerer.answerWith(chooseRows(true));
        timer.start();
        button(name)->click();
        const double ms = timer.nsecsElapsed() / 1e6;
        // The first text belongs to the choice of rows, so only a second or later one can be the
        // outcome. An outcome without "success" is printed to stderr; the time still counts and
        // the exit code stays 0.
        if (answerer.texts().size() > 1 && !answerer.texts().last().contains(QLatin1String("success")))
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(answerer.texts().last()));
        return ms;
    };

    std::printf("QC list and L-J chart of one L-J file, %d five-part runs, %d rounds\n", runs, rounds);
    Figures listPreview, listPrint, listExport, chartPreview;
    const double start = statusMiB("VmRSS");
    for (int round = 0; round < rounds; ++round) {
        // The tab is changed outside measure(), so showing it is not part of any time.
        tabs->setCurrentIndex(listTab);
        // The page count is written into the same Figures that measure() fills; each round
        // overwrites it, so the last one is printed.
        measure(listPreview, [&] { return preview("listPreviewBtn", true, listPreview.Pages); });
        measure(listPrint, [&] { return run("listPrintBtn"); });
        measure(listExport, [&] { return run("exportBtn"); });
        tabs->setCurrentIndex(chartTab);
        measure(chartPreview, [&] { return preview("chartPreviewBtn", false, chartPreview.Pages); });
    }
    printFigures("QC list \"All\" preview open:", listPreview);
    printFigures("QC list \"All\" print:", listPrint);
    printFigures("QC list \"All\" export:", listExport);
    printFigures("L-J chart printout preview open:", chartPreview);
    malloc_trim(0);
    // VmHWM is the peak since the program started, so it also covers storing the runs and building
    // the page, not just the measured operations.
    std::printf("resident: %.0f MiB before the first, %.0f MiB after the last (after trim), %.0f MiB peak (VmHWM)\n",
        start, statusMiB("VmRSS"), statusMiB("VmHWM"));
    return 0;
}
