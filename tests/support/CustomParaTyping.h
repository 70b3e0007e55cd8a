#pragma once

#include "common/SetupRecords.h"

#include <QMap>
#include <QString>

class QTableView;

// A custom parameter of the settings; ranges maps a reference-group Id to
// "lower|upper".
CustomParaInfo customPara(int id, const QString &name, const QString &unit, const QMap<int, QString> &ranges = {});

// Types text into the result cell of a row of a custom-parameter table as a
// person would: the cell's editor opens, takes the keys and, with commit,
// is closed with Return. Without commit the editor stays open, as when the
// operator has not left the cell yet.
void typeCustomResult(QTableView *view, int row, const QString &text, bool commit = true);
