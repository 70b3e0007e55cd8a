#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"

#include <QList>
#include <QString>
#include <QVector>

// Writes L-J runs of one file to a CSV file in "/export" next to the program,
// named by the current date and time ("yyyy-MM-dd hhmmss.csv"; an export in
// the same second replaces the file), GBK-encoded, for a spreadsheet.
//
// rows holds, per run and in the same order, the run's 27 parameter rows
// (parameters 0 to 26) possibly followed by picture rows, which are ignored.
// The columns are the shown parameters 0 to 28 in index order; targets and
// limits come from the ranges of the first run's rows. A field holding ",",
// a double quote, CR or LF is quoted, inner quotes doubled; the lot number
// and the sample ID never start a formula (csvTextField).
//
// The line ends are those the spreadsheet importers of the lab expect: CR
// after line 1, CR CR LF after line 2, CR after every later line.
//
// False when rows is empty, the folder cannot be made, or the file cannot be
// written whole.
bool exportLjQcCsv(const QcLjInfo &info, const QList<QcLjResultInfo> &runs, const QList<QVector<ResultItemInfo>> &rows);

// One CSV field: quoted when it holds ",", a double quote, CR or LF.
QString csvField(const QString &text);

// A text an operator typed or a peer sent (lot number, sample ID), kept from
// being read as a formula by a spreadsheet: one that begins with "=", "+",
// "-", "@", a tab or a CR gets a leading "'". Quoting alone does not stop a
// spreadsheet from evaluating it.
QString csvTextField(const QString &text);
