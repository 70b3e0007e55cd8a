#pragma once

#include "common/QcRecords.h"

#include <QMap>
#include <QPair>

// An L-J file numbered fileNo (lot "LOT<n>", sample ID "S<n>", level Mid,
// whole blood, made now, expiring in expiresInDays days) controlling the
// parameters given (parameter -> {target, limit}); every other parameter not
// controlled.
QcLjInfo ljFile(int fileNo, const QMap<int, QPair<double, double>> &controlled, int expiresInDays = 30);

// ljFile controlling WBC (5.0 ± 1.0), RBC (4.5 ± 0.5), PLT (200 ± 20) and
// NLR (2.0 ± 0.5).
QcLjInfo controlledLjFile(int fileNo);
