#include "sample/ParaTableColumns.h"

#include <QHeaderView>
#include <QObject>
#include <QTableView>

QVariant paraTableHeaderData(int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case PARA_COLUMN_NAME:
        return QObject::tr("Para");
    case PARA_COLUMN_FLAG:
        return QObject::tr("Alarm Flag");
    case PARA_COLUMN_RESULT:
        return QObject::tr("Result");
    case PARA_COLUMN_UNIT:
        return QObject::tr("Unit");
    case PARA_COLUMN_RANGE:
        return QObject::tr("Range");
    default:
        return QVariant();
    }
}

void setParaTableSizes(QTableView *view)
{
    const int widths[] = {150, 90, 100, 90};
    for (int column = 0; column < 4; ++column)
        view->setColumnWidth(column, widths[column]);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}
