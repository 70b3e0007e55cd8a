#pragma once

#include "common/QcRecords.h"

// An L-J file numbered fileNo (lot "LOT<n>", sample ID "S<n>", level Mid,
// whole blood, expiring in 30 days) controlling WBC (5.0 ± 1.0), RBC
// (4.5 ± 0.5), PLT (200 ± 20) and NLR (2.0 ± 0.5); every other parameter not
// controlled.
QcLjInfo controlledLjFile(int fileNo);
