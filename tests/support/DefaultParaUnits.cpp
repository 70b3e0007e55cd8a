/*
 * Builds one default record per parameter index, so a row's position equals its ParaID.
 */
#include "DefaultParaUnits.h"

#include "common/ParaIndex.h"

QVector<ParaUnitInfo> defaultParaUnits()
{
    QVector<ParaUnitInfo> units;
    for (int index = 0; index < PARA_COUNT; ++index) {
        ParaUnitInfo unit;
        unit.ParaID = index;
        units << unit;
    }
    return units;
}
