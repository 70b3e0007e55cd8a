/*
 * Lists the stored X-B runs and turns the operator's selection into run records for deleting and
 * sending. A table row number is also the index into the hub's xbResults, so updateWindow reloads
 * the runs and resets the models together. Row numbers are checked against xbResults before a run
 * is looked up. The two methods that collect runs for sending differ only in the rows they pick
 * and share runRows.
 */
#include "qc/QcXbListWnd.h"

#include "qc/QcBaseData.h"
#include "qc/QcBaseModel.h"
#include "widgets/Messagebox.h"

#include "ui_QcView.h"
#include "ui_QcXbListWnd.h"

#include <QHeaderView>
#include <QItemSelectionModel>

QcXbListWnd::QcXbListWnd(QWidget *parent) : QcBaseContentWgt(parent), m_form(std::make_unique<Ui::QcXbListWnd>())
{
    m_form->setupUi(this);
    m_form->tableView->horizontalHeader()->hide();
    m_form->tableViewHeader->setAlternatingRowColors(false);
    m_form->tableViewHeader->setNoBorderStyle();
    m_form->tableView->verticalHeader()->setDefaultSectionSize(33);
    m_form->tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Runs are deleted and sent as a selection, as in the L-J list.
    m_form->tableView->setMutiSelect(true);
    // A click may change the current row, which decides whether Delete and the send button are
    // usable.
    connect(m_form->tableView, &CusMutiSelectTableView::itemClickedSignal, this, &QcXbListWnd::updateBtnState);
}

QcXbListWnd::~QcXbListWnd() = default;

void QcXbListWnd::updateWindow()
{
    if (!m_data)
        return;
    m_data->loadXbResults();
    // The rows may have changed under the selection: start afresh.
    m_form->tableView->clearSelection();
    // Clearing the selection leaves the current index in place, and updateBtnState goes by that
    // index, so it is reset as well.
    m_form->tableView->setCurrentIndex(QModelIndex());
    m_data->resetModels({QcBaseModel::KIND_XB_HEADER, QcBaseModel::KIND_XB_RUNS});
    if (!m_data->xbResults.isEmpty())
        m_form->tableView->selectRow(0);
    // Comes last, since it reads the current row that the steps above have set.
    updateBtnState();
}

void QcXbListWnd::updateBtnState()
{
    if (!m_ui || !m_data)
        return;
    // An invalid index has row -1. With 3 runs, rows 0 to 2 enable the buttons; -1 and 3 disable
    // them.
    const int row = m_form->tableView->currentIndex().row();
    const bool onRun = row >= 0 && row < m_data->xbResults.size();
    // Sending takes the same selection as deleting.
    setButtonsEnabled({m_ui->xbDelBtn, m_ui->xbComBtn}, onRun);
}

QList<int> QcXbListWnd::selectedRunIndexes() const
{
    QList<int> rows;
    // A view without a model has no selection model; the result is then empty.
    const QItemSelectionModel *selection = m_form->tableView->selectionModel();
    if (!selection || !m_data)
        return rows;
    // Yields one index per fully selected row, so a run is not listed once per column.
    for (const QModelIndex &index : selection->selectedRows(0)) {
        if (index.row() >= 0 && index.row() < m_data->xbResults.size())
            rows.append(index.row());
    }
    return rows;
}

void QcXbListWnd::deleteSelectedRuns()
{
    if (!m_data)
        return;
    // The records are copied out before the hub is asked to delete, so the batch does not depend
    // on row positions. An empty selection deletes nothing and shows no message.
    QList<QcXbResultInfo> runs;
    for (int row : selectedRunIndexes())
        runs.append(m_data->xbResults.at(row));
    if (!runs.isEmpty() && !m_data->deleteXbResults(runs))
        Messagebox::inform(QObject::tr("Delete failed!"));
    updateBtnState();
}

// Uses m_data unchecked: both callers pass an empty row list when there is no hub.
QList<QVector<ResultItemInfo>> QcXbListWnd::runRows(
    const QList<int> &rows, QList<QcLjInfo> &infos, QList<SampleResultData> &results)
{
    QList<QVector<ResultItemInfo>> items;
    infos.clear();
    results.clear();
    for (int row : rows) {
        // Fresh objects for each run keep values of the previous one from carrying over. One
        // append to each list per pass keeps the same index on the same run.
        QcLjInfo info;
        SampleResultData result;
        items.append(m_data->xbPrintRows(info, result, row));
        infos.append(info);
        results.append(result);
    }
    return items;
}

QList<QVector<ResultItemInfo>> QcXbListWnd::allRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results)
{
    QList<int> rows;
    // Testing m_data in the loop condition leaves the list empty without a hub, and runRows still
    // clears infos and results.
    for (int row = 0; m_data && row < m_data->xbResults.size(); ++row)
        rows.append(row);
    return runRows(rows, infos, results);
}

QList<QVector<ResultItemInfo>> QcXbListWnd::selectedRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results)
{
    return runRows(selectedRunIndexes(), infos, results);
}
