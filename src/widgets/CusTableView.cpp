/*
 * Gives a table view the look and selection behaviour the program's tables share, then lets a
 * caller fix single columns or pick another style variant. The variant sits in one dynamic
 * property, so the last style call wins and two variants cannot be combined.
 */
#include "widgets/CusTableView.h"

#include <QHeaderView>
#include <QStyle>

CusTableView::CusTableView(QWidget *parent) : QTableView(parent)
{
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    horizontalHeader()->setFixedHeight(33);
    verticalHeader()->setDefaultSectionSize(33);
    setProperty("tableStyle", "qc");
}

void CusTableView::setFixedColumnWidth(int column, int width)
{
    // A stretched section ignores a set width, so the mode changes first. The column must already
    // exist, which needs a model.
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    setColumnWidth(column, width);
}

void CusTableView::setNoScrollBarStyle()
{
    setTableStyle("no_scroll_bar");
}

void CusTableView::setNoBorderStyle()
{
    setTableStyle("no_border");
}

void CusTableView::setTableStyle(const char *value)
{
    setProperty("tableStyle", value);
    // The style sheet matches properties when a widget is polished.
    style()->unpolish(this);
    style()->polish(this);
}
