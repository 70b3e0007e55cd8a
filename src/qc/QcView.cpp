/*
 * Ties the QC page together: it creates the hub and one model per kind, gives them to the seven
 * tab windows and routes the page's buttons. Most button handlers change the hub or the stored
 * data and then call slotUpdateWindowView, which refreshes just the window in front; another
 * window is refreshed when its tab is opened. The QC type is -1 while the page is not entered, and
 * that makes refreshes do nothing. enterPage sets the type and the file to show, and leavePage
 * saves the file number and clears the type again.
 */
#include "qc/QcView.h"

#include "common/QcCsvExport.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/ValueSets.h"
#include "lis/LisMonitor.h"
#include "print/PrintManager.h"
#include "qc/QcBaseData.h"
#include "qc/QcBaseModel.h"
#include "qc/QcChartWnd.h"
#include "qc/QcListWnd.h"
#include "qc/QcNewSetupDlg.h"
#include "qc/QcOutControlDlg.h"
#include "qc/QcSetupWnd.h"
#include "qc/QcTestWnd.h"
#include "qc/QcXbChartWnd.h"
#include "qc/QcXbListWnd.h"
#include "qc/QcXbSetupWnd.h"
#include "review/OperatorInfoDlg.h"
#include "sample/EditResultDlg.h"
#include "widgets/Messagebox.h"
#include "widgets/WaitCursor.h"

#include "ui_QcView.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDebug>

namespace {

// The tables of the windows and the model kind each shows; the page puts the
// models on the tables by their object names.
struct ModelPlace
{
    // Also the position of the model in m_models.
    int kind;
    // Object name inside its own window; "tableView" occurs in three of them, so a name means
    // nothing without its window.
    const char *table;
};

void placeModel(QWidget *window, const char *table, QAbstractItemModel *model)
{
    // A name that matches no table is passed over silently, so renaming a table in a form without
    // changing it here leaves that table without a model.
    if (auto *view = window->findChild<QAbstractItemView *>(QLatin1String(table)))
        view->setModel(model);
}

// One QC record per run, made of the run's file, rows and result, handed to
// the LIS link; tells the operator when no LIS takes them.
void sendToLis(
    const QList<QcLjInfo> &infos, const QList<QVector<ResultItemInfo>> &rows, const QList<SampleResultData> &results)
{
    QList<QcResultData> runs;
    // The three lists run in parallel, one position per run, and the shortest one sets the end: 3
    // files, 3 row sets and 2 results give 2 records.
    for (int i = 0; i < rows.size() && i < infos.size() && i < results.size(); ++i)
        runs << QcResultData {infos.at(i), rows.at(i), results.at(i)};
    if (!SingletonManager::instance()->lisMonitor()->sendQcData(runs))
        Messagebox::inform(QObject::tr("Lis system is not connected!"));
}

} // namespace

QcView::QcView(QWidget *parent) : BaseContentWidget(parent), m_ui(new Ui::QcView)
{
    // Made before the models and windows because all of them are given this pointer; the page owns
    // it as its parent.
    m_data = new QcBaseData(this);
    m_ui->setupUi(this);

    m_ui->cbbQcType->clear();
    m_ui->cbbQcType->addItems({QStringLiteral("L-J"), QStringLiteral("X-B")});
    // Done before the signals are connected, so no slot runs now. It also makes index 0 in
    // enterPage a real change, which is what starts slotQcTypeChanged.
    m_ui->cbbQcType->setCurrentIndex(-1);
    // No QC type is chosen until the page is entered, so neither button row
    // shows. Left as the form builds it, the L-J row would hold all its
    // groups side by side, wider than a full-HD screen, and the hidden page
    // would widen the main window with it.
    m_ui->pageLjBtns->hide();
    m_ui->pageXbBtns->hide();

    // Kind and list position must agree, since models are fetched below with at(kind); the loop
    // therefore runs from 0 to MAX_KIND without gaps.
    for (int kind = 0; kind <= QcBaseModel::MAX_KIND; ++kind)
        m_models << new QcBaseModel(kind, m_data, this);

    // A window with an empty list still gets the hub and the buttons, but no model is placed by
    // name.
    const QList<QPair<QcBaseContentWgt *, QList<ModelPlace>>> windows = {
        {m_ui->testWgt,
            {{QcBaseModel::KIND_RUN_WBC, "wbcTableView"}, {QcBaseModel::KIND_RUN_RBC, "rbcTableView"},
                {QcBaseModel::KIND_RUN_PLT, "pltTableView"}}},
        {m_ui->setupWgt,
            {{QcBaseModel::KIND_FILES, "tableView"}, {QcBaseModel::KIND_TARGET_WBC, "tableViewWbc"},
                {QcBaseModel::KIND_TARGET_RBC, "tableViewRbc"}, {QcBaseModel::KIND_TARGET_PLT, "tableViewPlt"}}},
        {m_ui->chartWgt, {}},
        {m_ui->listWgt, {{QcBaseModel::KIND_LJ_HEADER, "headerTableView"}, {QcBaseModel::KIND_LJ_RUNS, "tableView"}}},
        {m_ui->xbSetup, {}},
        {m_ui->xbChart, {}},
        {m_ui->xbList, {{QcBaseModel::KIND_XB_HEADER, "tableViewHeader"}, {QcBaseModel::KIND_XB_RUNS, "tableView"}}},
    };
    for (const auto &window : windows) {
        window.first->setBaseData(m_data);
        for (const ModelPlace &place : window.second)
            placeModel(window.first, place.table, m_models.at(place.kind));
        // The button form comes last: the setup and test windows leave their buttons alone while
        // they have none, so nothing is switched before hub and models are in place.
        window.first->setUi(m_ui.get());
    }
    // Lets the hub reach the models by kind, as the windows ask of it with resetModels.
    for (int kind = 0; kind <= QcBaseModel::MAX_KIND; ++kind)
        m_data->registerModel(kind, m_models.at(kind));

    connect(m_data, &QcBaseData::updateWindowView, this, &QcView::slotUpdateWindowView);
    // Every normal end of the program keeps the file shown, also while the
    // page is showing.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QcView::saveCurrentFileNo);
    // currentIndexChanged also fires when code sets the index, as enterPage and leavePage do,
    // whereas activated fires only for the operator's pick. On a pick it comes first, so the right
    // tab is already in front when the refresh runs.
    connect(m_ui->cbbQcType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QcView::slotQcTypeChanged);
    // A type the operator picks shows its first tab read afresh.
    connect(m_ui->cbbQcType, QOverload<int>::of(&QComboBox::activated), this, &QcView::slotUpdateWindowView);
    connect(m_ui->ljTabWgt, &QTabWidget::currentChanged, this, &QcView::ljTabIndexChanged);
    connect(m_ui->xbTabWgt, &QTabWidget::currentChanged, this, &QcView::xbTabIndexChanged);
    // All buttons share one slot, which tells them apart by sender; a new button needs an entry
    // here and a branch there.
    for (QPushButton *button :
        {m_ui->testEditBtn, m_ui->testPrintBtn, m_ui->testPreviewBtn, m_ui->copyBtn, m_ui->newBtn, m_ui->setupEditBtn,
            m_ui->setupDelBtn, m_ui->emptyBtn, m_ui->outControlBtn, m_ui->chartDelBtn, m_ui->chartPrintBtn,
            m_ui->chartPreviewBtn, m_ui->listEditBtn, m_ui->listPrintBtn, m_ui->listPreviewBtn, m_ui->exportBtn,
            m_ui->listDelBtn, m_ui->commBtn, m_ui->defaultBtn, m_ui->saveBtn, m_ui->xbComBtn, m_ui->xbDelBtn})
        connect(button, &QPushButton::clicked, this, &QcView::btnClickedSlot);
}

QcView::~QcView() = default;

// ---- Entering, leaving, the intake ----

void QcView::enterPage()
{
    m_ui->cbbQcType->setCurrentIndex(0);
    m_ui->ljTabWgt->setCurrentIndex(0);
    // Called directly because the tab widget emits nothing when its first tab is already in front.
    updateLjButtonGroups(0);
    // From here on saveCurrentFileNo may write. Before the first entry the hub has not been given
    // the stored number, and saving would overwrite it.
    m_entered = true;
    if (m_data->loadLjFiles() && !m_data->ljInfos.isEmpty()) {
        // The file shown last, unless it has been deleted since: then the
        // first file, as the selector could not bring back a file otherwise.
        QString fileNo = SettingFile::readQcLjFileNo();
        if (!m_data->hasFileNo(fileNo.toInt()))
            fileNo.clear();
        m_data->setCurrentFileNo(fileNo);
    } else {
        // There is no file to make current, so the window in front is refreshed from here.
        slotUpdateWindowView();
    }
}

void QcView::leavePage()
{
    saveCurrentFileNo();
    // Hides both button rows, stops refreshes and lets the next enterPage change the index again.
    m_ui->cbbQcType->setCurrentIndex(-1);
}

void QcView::saveCurrentFileNo()
{
    if (!m_entered)
        return;
    // The program may be quitting at this point, so a failure is logged and not shown to the
    // operator.
    if (!SettingFile::writeQcLjFileNo(m_data->currentFileNo))
        qWarning() << "QC page: the current L-J file number could not be written to the settings file";
}

void QcView::onLjResultsStored()
{
    // The newest run comes first, so stored runs push the others down: the run at row 2 is at row
    // 3 after one new run. The old row would then name a different run, so the selection is
    // dropped.
    m_data->selectedRunRow = -1;
    slotUpdateWindowView();
}

void QcView::onXbResultsStored()
{
    slotUpdateWindowView();
}

// ---- Type and tabs ----

QcBaseContentWgt *QcView::currentTabWindow(int type) const
{
    // Stays null for type -1, and the cast then gives null too, so callers must test the result.
    QWidget *window = nullptr;
    if (type == 0)
        window = m_ui->ljTabWgt->currentWidget();
    else if (type == 1)
        window = m_ui->xbTabWgt->currentWidget();
    return qobject_cast<QcBaseContentWgt *>(window);
}

void QcView::slotUpdateWindowView()
{
    // With no type chosen there is no window, so results stored while the page is left cause no
    // reading here.
    if (QcBaseContentWgt *window = currentTabWindow(m_ui->cbbQcType->currentIndex()))
        window->updateWindow();
}

void QcView::slotQcTypeChanged(int index)
{
    // For -1 the stack keeps its current page; it is the two setVisible calls at the end that hide
    // the button rows.
    m_ui->stackedWidget->setCurrentIndex(index);
    m_ui->ljTabWgt->setCurrentIndex(0);
    m_ui->xbTabWgt->setCurrentIndex(0);
    // The tab slots set the groups when a tab really changes; these two calls cover the case where
    // the first tab was already in front.
    updateLjButtonGroups(0);
    updateXbButtonGroups(0);
    m_ui->pageLjBtns->setVisible(index == 0);
    m_ui->pageXbBtns->setVisible(index == 1);
}

void QcView::ljTabIndexChanged(int index)
{
    updateLjButtonGroups(index);
    slotUpdateWindowView();
}

void QcView::xbTabIndexChanged(int index)
{
    updateXbButtonGroups(index);
    slotUpdateWindowView();
}

void QcView::updateLjButtonGroups(int tab)
{
    // The order must follow the tabs: tab 2 shows the chart group.
    const QList<QWidget *> groups
        = {m_ui->testBtnGroupWgt, m_ui->setupBtnGroupWgt, m_ui->chartBtnGroupWgt, m_ui->listBtnGroupWgt};
    // A tab widget can report -1 for no tab; the groups then stay as they are.
    if (tab < 0 || tab >= groups.size())
        return;
    for (int i = 0; i < groups.size(); ++i)
        groups.at(i)->setVisible(i == tab);
}

void QcView::updateXbButtonGroups(int tab)
{
    // Must follow the order of the three X-B tabs in the same way.
    const QList<QWidget *> groups = {m_ui->xbSetupBtnGroupWgt, m_ui->xbChartBtnGroupWgt, m_ui->xbListBtnGroupWgt};
    if (tab < 0 || tab >= groups.size())
        return;
    for (int i = 0; i < groups.size(); ++i)
        groups.at(i)->setVisible(i == tab);
}

// ---- The buttons ----

void QcView::btnClickedSlot()
{
    // sender() is valid only while a signal is being delivered, so calling this slot directly
    // would match no branch.
    const QObject *button = sender();
    if (button == m_ui->testEditBtn) {
        editTestRun();
    } else if (button == m_ui->testPrintBtn) {
        // The test tab is in front when this button shows, so printLjRuns takes the run on display
        // and the count has no effect.
        printLjRuns(OPERATE_PRINT, OPERATE_COUNT_SELECTED, PRINT_MODE_PRINT);
    } else if (button == m_ui->testPreviewBtn) {
        printLjRuns(OPERATE_PRINT, OPERATE_COUNT_SELECTED, PRINT_MODE_PREVIEW);
    } else if (button == m_ui->newBtn) {
        openFileDialog(QcNewSetupDlg::TYPE_NEW);
    } else if (button == m_ui->copyBtn) {
        openFileDialog(QcNewSetupDlg::TYPE_COPY);
    } else if (button == m_ui->setupEditBtn) {
        openFileDialog(QcNewSetupDlg::TYPE_EDIT);
    } else if (button == m_ui->setupDelBtn) {
        confirm(QObject::tr("Confirm deletion?"), [this] { deleteFile(); });
    } else if (button == m_ui->emptyBtn) {
        confirm(QObject::tr("Confirm empty?"), [this] { emptyFile(); });
    } else if (button == m_ui->outControlBtn) {
        // Built anew for each click, so the boxes start unticked before the stored reasons are
        // loaded.
        QcOutControlDlg dialog(m_data);
        dialog.loadReasons();
        dialog.exec();
    } else if (button == m_ui->chartDelBtn) {
        confirm(QObject::tr("Confirm deletion?"), [this] { deleteChartRun(); });
    } else if (button == m_ui->chartPrintBtn) {
        printChart(PRINT_MODE_PRINT);
    } else if (button == m_ui->chartPreviewBtn) {
        printChart(PRINT_MODE_PREVIEW);
    } else if (button == m_ui->listEditBtn) {
        m_ui->listWgt->editSelectedRun();
        // Runs whether or not the edit changed anything.
        slotUpdateWindowView();
    } else if (button == m_ui->listPrintBtn) {
        chooseRows(OPERATE_PRINT, [this](int count, int type) { printLjRuns(type, count, PRINT_MODE_PRINT); });
    } else if (button == m_ui->listPreviewBtn) {
        chooseRows(
            OPERATE_PRINT_PREVIEW, [this](int count, int type) { printLjRuns(type, count, PRINT_MODE_PREVIEW); });
    } else if (button == m_ui->exportBtn) {
        chooseRows(OPERATE_EXPORT, [this](int count, int) { exportLjRuns(count); });
    } else if (button == m_ui->listDelBtn) {
        chooseRows(OPERATE_DELETE, [this](int count, int) { deleteLjRuns(count); });
    } else if (button == m_ui->commBtn) {
        chooseRows(OPERATE_COMM, [this](int count, int) { sendLjRuns(count); });
    } else if (button == m_ui->defaultBtn) {
        m_ui->xbSetup->restoreDefaults();
    } else if (button == m_ui->saveBtn) {
        m_ui->xbSetup->saveSettings();
    } else if (button == m_ui->xbComBtn) {
        chooseRows(OPERATE_COMM, [this](int count, int) { sendXbRuns(count); });
    } else if (button == m_ui->xbDelBtn) {
        chooseRows(OPERATE_DELETE, [this](int count, int) { deleteXbRuns(count); });
    }
}

void QcView::confirm(const QString &text, const std::function<void()> &action)
{
    Messagebox box;
    box.setText(text);
    box.setCancelVisible(true);
    // The action runs inside exec, so its own message boxes appear while this one has not yet
    // returned. Using the box as context ends the connection with it.
    connect(&box, &Messagebox::okSignal, &box, action);
    box.exec();
}

void QcView::chooseRows(int type, const std::function<void(int count, int type)> &action)
{
    OperatorInfoDlg dialog(static_cast<OperateType>(type));
    // Capturing action by reference is sound because the dialog, and with it the connection, ends
    // before this method returns. If the operator chooses nothing, no signal comes and the action
    // does not run.
    connect(&dialog, &OperatorInfoDlg::operatorState, &dialog,
        [&action](OperateCount count, OperateType chosen) { action(count, chosen); });
    dialog.exec();
}

void QcView::editTestRun()
{
    const int row = m_data->selectedRunRow;
    if (row < 0 || row >= m_data->ljResults.size())
        return;
    EditResultDlg dialog(SingletonManager::instance()->settings()->deviceType());
    dialog.setResultData(m_data->ljResults.at(row).Result.Para.ValueFlag, m_data->runItems, -1);
    // The row is captured by value, so saving and restoring keep to the row the dialog was opened
    // for, whatever a refresh does to the hub's selection.
    connect(&dialog, &EditResultDlg::sampleResultChanged, this, [this, row](SampleParameter &para) {
        // As the list window: a save that failed is told, and the run stays.
        if (!m_data->saveEditResult(para, row))
            Messagebox::inform(QObject::tr("Save failed!"));
        slotUpdateWindowView();
    });
    connect(&dialog, &EditResultDlg::restoreSampleResult, this, [this, row] {
        if (m_data->restoreSampleResult(row))
            slotUpdateWindowView();
        else
            Messagebox::inform(QObject::tr("Restore failed!"));
    });
    dialog.exec();
}

void QcView::openFileDialog(int type)
{
    QcLjInfo info;
    if (type == QcNewSetupDlg::TYPE_NEW) {
        // A new file starts from a default record with just its number filled in.
        info.FileNo = m_data->nextFreeFileNo();
        // Afterwards the test, chart and list tabs show the first file.
        if (!m_data->ljInfos.isEmpty())
            m_data->currentFileNo = 0;
    } else {
        const int row = m_data->selectedFileRow;
        if (row < 0 || row >= m_data->ljInfos.size())
            return;
        // A copy of the record, so the hub's list is untouched by what is set here.
        info = m_data->ljInfos.at(row);
        // At this point a copy differs from its source in the file number alone.
        if (type == QcNewSetupDlg::TYPE_COPY)
            info.FileNo = m_data->nextFreeFileNo();
    }
    QcNewSetupDlg dialog(m_data);
    dialog.setType(type);
    dialog.setLjInfo(info);
    // New and Copy follow the number of files.
    if (dialog.exec() == QDialog::Accepted) {
        if (QcBaseContentWgt *window = currentTabWindow(m_ui->cbbQcType->currentIndex()))
            window->updateBtnState();
    }
}

void QcView::deleteFile()
{
    if (m_data->deleteCurrentLjFile())
        m_data->setCurrentFileNo(QString());
    else
        Messagebox::inform(QObject::tr("Delete failed!"));
}

void QcView::emptyFile()
{
    const int row = m_data->selectedFileRow;
    if (row < 0 || row >= m_data->ljInfos.size())
        return;
    // Works on the line selected in the setup table, unlike deleteLjRuns, which empties the hub's
    // current file.
    if (m_data->emptyLjResults(m_data->ljInfos.at(row).FileNo))
        slotUpdateWindowView();
    else
        Messagebox::inform(QObject::tr("Empty failed!"));
}

void QcView::deleteChartRun()
{
    if (m_data->deleteLjResults({m_data->selectedRunRow})) {
        // After the deletion another run may stand at this row, so keeping it would select a run
        // the operator did not choose.
        m_data->selectedRunRow = -1;
        slotUpdateWindowView();
    } else {
        Messagebox::inform(QObject::tr("Delete failed!"));
    }
}

void QcView::exportLjRuns(int count)
{
    bool exported = false;
    {
        // The inner block ends before the message is shown, so the busy cursor is gone by the time
        // the operator has to answer.
        const WaitCursor busy;
        QList<QcLjInfo> infos;
        QList<SampleResultData> results;
        QList<QcLjResultInfo> runs;
        QList<QVector<ResultItemInfo>> rows;
        if (count == OPERATE_COUNT_ALL) {
            rows = m_ui->listWgt->allRunRows(infos, results, OPERATE_EXPORT);
            // Runs and rows are handed over side by side, so both must cover the same runs in the
            // same order: the whole list here, the selected rows in the other branch.
            runs = m_data->ljResults;
        } else {
            rows = m_ui->listWgt->selectedRunRows(infos, results, OPERATE_EXPORT);
            for (int row : m_ui->listWgt->selectedRows()) {
                if (row >= 0 && row < m_data->ljResults.size())
                    runs << m_data->ljResults.at(row);
            }
        }
        exported = exportLjQcCsv(m_data->currentLjInfo(), runs, rows);
    }
    Messagebox::inform(exported ? QObject::tr("Export success") : QObject::tr("Export failed"));
}

void QcView::deleteLjRuns(int count)
{
    // Deleting all goes by file number; deleting a selection goes by row numbers in the hub's run
    // list, which is why the rows are read before any refresh.
    const bool deleted = count == OPERATE_COUNT_ALL ? m_data->emptyLjResults(m_data->currentFileNo)
                                                    : m_data->deleteLjResults(m_ui->listWgt->selectedRows());
    if (!deleted) {
        Messagebox::inform(QObject::tr("Delete failed!"));
        return;
    }
    m_data->selectedRunRow = -1;
    slotUpdateWindowView();
}

void QcView::deleteXbRuns(int count)
{
    if (count == OPERATE_COUNT_ALL) {
        // An empty list is not an error: nothing is deleted and no message appears.
        if (!m_data->xbResults.isEmpty() && !m_data->deleteXbResults(m_data->xbResults))
            Messagebox::inform(QObject::tr("Delete failed!"));
    } else {
        m_ui->xbList->deleteSelectedRuns();
    }
    slotUpdateWindowView();
}

void QcView::printChart(int mode)
{
    const QcLjInfo info = m_data->currentLjInfo();
    const QcChartPrintout printout = m_ui->chartWgt->printout();
    // A chart without rows starts no print job and gives no message.
    if (printout.Rows == 0)
        return;
    SingletonManager::instance()->printManager()->printQcChartJob(info, printout, mode);
}

void QcView::printLjRuns(int purpose, int count, int mode)
{
    PrintManager *printer = SingletonManager::instance()->printManager();
    // With the L-J test tab in front the single run on display is printed at once and count is not
    // looked at; the code after this block serves the list tab.
    if (m_ui->stackedWidget->currentIndex() == 0 && m_ui->ljTabWgt->currentIndex() == 0) {
        QcLjInfo info;
        SampleResultData result;
        const QList<QVector<ResultItemInfo>> rows = m_ui->testWgt->printRows(info, result, purpose);
        printer->printQc({info}, rows, mode);
        return;
    }
    // The runs are chosen now, by Id; each run's rows and pictures are made
    // only when its page is painted.
    QList<int> rows;
    if (count == OPERATE_COUNT_ALL) {
        for (int row = 0; row < m_data->ljResults.size(); ++row)
            rows << row;
    } else {
        rows = m_ui->listWgt->selectedRows();
    }
    QList<int> runIds;
    for (int row : qAsConst(rows)) {
        // Rows outside the list are dropped, so reports.Count below can be smaller than the number
        // of rows chosen.
        if (row >= 0 && row < m_data->ljResults.size())
            runIds << m_data->ljResults.at(row).Id;
    }
    QcReports reports;
    reports.Count = runIds.size();
    // The callback holds its own copy of the Ids because the local lists may be gone when it is
    // called. It also uses this page and its hub, so they must still exist then.
    reports.Build = [this, runIds, purpose](int k) -> std::optional<QcReport> {
        // The row is looked up when the page is made: a run that was at row 0 is found at row 1 if
        // a newer one has arrived meanwhile. A run no longer in the list gives no report.
        const int row = m_data->ljRowOfRun(runIds.at(k));
        if (row < 0)
            return std::nullopt;
        QcReport report;
        SampleResultData result;
        // Fills the file record in the report as well as returning the rows; result is needed for
        // the call but is not passed on.
        report.Rows = m_data->ljPrintRows(report.Record, result, row, OperateType(purpose));
        return report;
    };
    printer->printQcJob(reports, mode);
}

void QcView::sendLjRuns(int count)
{
    QList<QcLjInfo> infos;
    QList<SampleResultData> results;
    const QList<QVector<ResultItemInfo>> rows = count == OPERATE_COUNT_ALL
        ? m_ui->listWgt->allRunRows(infos, results, OPERATE_COMM)
        : m_ui->listWgt->selectedRunRows(infos, results, OPERATE_COMM);
    // The list window filled infos and results in the same call that returned the rows, so each
    // position describes one run, as sendToLis requires.
    sendToLis(infos, rows, results);
}

void QcView::sendXbRuns(int count)
{
    QList<QcLjInfo> infos;
    QList<SampleResultData> results;
    const QList<QVector<ResultItemInfo>> rows = count == OPERATE_COUNT_ALL
        ? m_ui->xbList->allRunRows(infos, results)
        : m_ui->xbList->selectedRunRows(infos, results);
    // X-B runs travel as the same kind of record as L-J runs, so the shared helper also gives the
    // message when no LIS takes them.
    sendToLis(infos, rows, results);
}
