#pragma once

#include "common/SetupRecords.h"

#include <QVector>

// One unit row with the record's defaults for every parameter, in index
// order: what the settings cache needs before results are shown or stored.
QVector<ParaUnitInfo> defaultParaUnits();
