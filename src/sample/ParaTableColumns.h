#pragma once

#include <QStringList>
#include <QVariant>

// The five columns of the custom- and research-parameter tables.
enum ParaTableColumn : int {
    PARA_COLUMN_NAME = 0,
    PARA_COLUMN_FLAG = 1,
    PARA_COLUMN_RESULT = 2,
    PARA_COLUMN_UNIT = 3,
    PARA_COLUMN_RANGE = 4,
    PARA_COLUMN_COUNT = 5,
};

// A horizontal header of the result tables: the title of the section,
// centred; no value for a vertical header, another role or a section
// without a title.
QVariant centredHeaderData(const QStringList &titles, int section, Qt::Orientation orientation, int role);
// The header of the custom- and research-parameter tables: "Para",
// "Alarm Flag", "Result", "Unit", "Range".
QVariant paraTableHeaderData(int section, Qt::Orientation orientation, int role);

class QTableView;

// Columns 0 to 3 of such a table 150, 90, 100 and 90 px wide; the rows share
// the view's height.
void setParaTableSizes(QTableView *view);
