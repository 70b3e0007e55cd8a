/*
 * Reports the selection after a click through selectedIndex, then itemClickedSignal. With
 * multi-select on, holding Ctrl collects rows silently, and its release sends one report for them
 * all.
 */
#include "widgets/CusMutiSelectTableView.h"

#include <QHeaderView>
#include <QKeyEvent>

CusMutiSelectTableView::CusMutiSelectTableView(QWidget *parent) : QTableView(parent)
{
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft);
    setAlternatingRowColors(true);
    setShowGrid(true);
    setWordWrap(false);
    connect(this, &QAbstractItemView::clicked, this, &CusMutiSelectTableView::itemClicked);
}

void CusMutiSelectTableView::setMutiSelect(bool on)
{
    m_mutiSelect = on;
}

void CusMutiSelectTableView::itemClicked(QModelIndex index)
{
    // Whole rows are selected, so one row of three columns gives three indexes.
    emit selectedIndex(selectedIndexes());
    emit itemClickedSignal(index);
}

void CusMutiSelectTableView::keyPressEvent(QKeyEvent *event)
{
    if (m_mutiSelect && event->key() == Qt::Key_Control && !event->isAutoRepeat()) {
        // Rows clicked while Ctrl is held join the selection without a signal.
        blockSignals(true);
        setSelectionMode(QAbstractItemView::MultiSelection);
    }
    // The base class isn't called, so keys don't move the current row; they pass on to the parent.
    event->ignore();
}

void CusMutiSelectTableView::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
    if (!m_mutiSelect || event->key() != Qt::Key_Control || event->isAutoRepeat())
        return;
    // Has to precede the emits below, which would otherwise be swallowed.
    blockSignals(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    const QModelIndexList selected = selectedIndexes();
    emit selectedIndex(selected);
    // With nothing selected, receivers get an invalid index.
    emit itemClickedSignal(selected.isEmpty() ? QModelIndex() : selected.first());
}
