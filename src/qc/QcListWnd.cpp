/*
 * Lists the runs of the current L-J file and turns the chosen rows into an edit or into data for
 * the page's list actions. A refresh reloads the hub first, then updates the file strip and the
 * models, and last restores the selected row and the buttons. A table row number is used directly
 * as an index into the hub's ljResults, so both must keep the same order. The table can have lines
 * below the last run, so rows are checked against the number of runs before use.
 */
#include "qc/QcListWnd.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "qc/QcBaseData.h"
#include "qc/QcBaseModel.h"
#include "qc/QcFileInfoWgt.h"
#include "sample/EditResultDlg.h"
#include "widgets/Messagebox.h"

#include "ui_QcListWnd.h"
#include "ui_QcView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

constexpr int kFixedColumnWidth = 90;

// The header and the runs are two separate tables whose columns have to line up. Fixed mode comes
// first because a stretched section ignores a width set from code.
void fixColumn(QTableView *view, int column)
{
    view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    view->setColumnWidth(column, kFixedColumnWidth);
}

} // namespace

QcListWnd::QcListWnd(QWidget *parent) : QcBaseContentWgt(parent), m_form(std::make_unique<Ui::QcListWnd>())
{
    m_form->setupUi(this);
    m_form->headerTableView->setAlternatingRowColors(false);
    m_form->headerTableView->setNoBorderStyle();
    m_form->tableView->horizontalHeader()->hide();
    // The table base stretches its rows over the view; runs keep 33 px lines.
    m_form->tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_form->tableView->verticalHeader()->setDefaultSectionSize(33);
    // Several runs are printed, exported, sent or deleted at once.
    m_form->tableView->setMutiSelect(true);
    connect(m_form->tableView, &CusMutiSelectTableView::itemClickedSignal, this, &QcListWnd::updateBtnState);
}

QcListWnd::~QcListWnd() = default;

void QcListWnd::setBaseData(QcBaseData *data)
{
    QcBaseContentWgt::setBaseData(data);
    addFileInfoWgt(m_form->layout);
}

void QcListWnd::updateWindow()
{
    if (!m_data)
        return;
    // The reload settles the file the window shows (the first file when
    // none is chosen); the selector then names that file.
    m_data->reloadCurrentResults();
    if (m_fileInfo)
        m_fileInfo->updateFileInfo();
    m_data->resetModels({QcBaseModel::KIND_LJ_HEADER, QcBaseModel::KIND_LJ_RUNS});
    // The remembered row may come from a longer list: row 7 in a file of 5 runs falls back to row
    // 0.
    int row = m_data->listRunRow;
    if (row < 0 || row >= m_data->ljResults.size())
        row = 0;
    m_form->tableView->selectRow(row);
    // Selecting a row from code is not a click, so itemClickedSignal cannot be relied on to
    // refresh the buttons.
    updateBtnState();

    fixColumn(m_form->tableView, 1);
    fixColumn(m_form->headerTableView, 1);
    if (QAbstractItemModel *runs = m_form->tableView->model())
        fixColumn(m_form->headerTableView, runs->columnCount() - 1);
}

// Gives -1 without a hub, without a current cell (an invalid index has row -1) and on a line below
// the last run, so callers need only test the sign.
int QcListWnd::currentRunRow() const
{
    const int row = m_form->tableView->currentIndex().row();
    return m_data && row >= 0 && row < m_data->ljResults.size() ? row : -1;
}

void QcListWnd::updateBtnState()
{
    if (!m_ui)
        return;
    const bool usable = currentRunRow() >= 0;
    setButtonsEnabled(
        {m_ui->commBtn, m_ui->exportBtn, m_ui->listPrintBtn, m_ui->listEditBtn, m_ui->listDelBtn, m_ui->listPreviewBtn},
        usable);
    // An edit takes one run. This has to follow setButtonsEnabled, which would switch the button
    // on again.
    if (selectedRows().size() > 1)
        m_ui->listEditBtn->setEnabled(false);
}

void QcListWnd::editSelectedRun()
{
    const int row = currentRunRow();
    if (row < 0)
        return;
    // Stored before the dialog opens, so that a refresh caused by saving selects this run again.
    m_data->listRunRow = row;
    EditResultDlg dialog(SingletonManager::instance()->settings()->deviceType());
    dialog.setResultData(m_data->ljResults.at(row).Result.Para.ValueFlag, m_data->ljResultItems(row), -1);
    // The row is captured by value: saving and restoring act on the run the dialog was opened for,
    // even if the table's selection changes meanwhile.
    connect(&dialog, &EditResultDlg::sampleResultChanged, this, [this, row](SampleParameter &para) {
        if (!m_data->saveEditResult(para, row))
            Messagebox::inform(QObject::tr("Save failed!"));
    });
    connect(&dialog, &EditResultDlg::restoreSampleResult, this, [this, row] {
        if (!m_data->restoreSampleResult(row))
            Messagebox::inform(QObject::tr("Restore failed!"));
    });
    dialog.exec();
}

QList<int> QcListWnd::selectedRows() const
{
    QList<int> rows;
    // A view has no selection model until it is given a model; the list is then empty.
    if (const QItemSelectionModel *selection = m_form->tableView->selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows(0))
            rows << index.row();
    }
    return rows;
}

QList<QVector<ResultItemInfo>> QcListWnd::allRunRows(
    QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose)
{
    QList<int> rows;
    for (int row = 0; m_data && row < m_data->ljResults.size(); ++row)
        rows << row;
    return runRows(rows, infos, results, purpose);
}

QList<QVector<ResultItemInfo>> QcListWnd::selectedRunRows(
    QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose)
{
    return runRows(selectedRows(), infos, results, purpose);
}

// Builds the three lists in step. A skipped row adds to none of them, so entry n of each belongs
// to the same run: rows 0, 3 and 9 of a file with 5 runs give two entries, for rows 0 and 3.
QList<QVector<ResultItemInfo>> QcListWnd::runRows(
    const QList<int> &rows, QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose)
{
    QList<QVector<ResultItemInfo>> all;
    infos.clear();
    results.clear();
    for (int row : rows) {
        // The table's lines below the last run hold no run.
        if (!m_data || row < 0 || row >= m_data->ljResults.size())
            continue;
        // ljPrintRows fills both records while it builds the rows, so they are appended only after
        // the call.
        QcLjInfo info;
        SampleResultData result;
        all << m_data->ljPrintRows(info, result, row, OperateType(purpose));
        infos << info;
        results << result;
    }
    return all;
}
