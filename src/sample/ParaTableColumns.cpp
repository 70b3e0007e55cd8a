/*
 * Supplies headers and column sizes for parameter tables, so that tables sharing these functions
 * look alike.
 */
#include "sample/ParaTableColumns.h"

#include <QHeaderView>
#include <QObject>
#include <QTableView>

QVariant centredHeaderData(const QStringList &titles, int section, Qt::Orientation orientation, int role)
{
    // Sections past the last title get no value, so a short list is no error.
    if (orientation != Qt::Horizontal || section < 0 || section >= titles.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole)
        return titles.at(section);
    return QVariant();
}

QVariant paraTableHeaderData(int section, Qt::Orientation orientation, int role)
{
    return centredHeaderData({QObject::tr("Para"), QObject::tr("Alarm Flag"), QObject::tr("Result"),
                                 QObject::tr("Unit"), QObject::tr("Range")},
        section, orientation, role);
}

void setParaTableSizes(QTableView *view)
{
    // Column 4 is left out and keeps the width the view gives it.
    const int widths[] = {150, 90, 100, 90};
    for (int column = 0; column < 4; ++column)
        view->setColumnWidth(column, widths[column]);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}
