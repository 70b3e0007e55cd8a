#pragma once

#include "common/SetupRecords.h"

// A reference group by age (in hours) and gender, with no ranges.
RefGroupInfo makeRefGroup(int id, const QString &name, int ageLower, int ageUpper, const QString &gender = QString(),
    bool isDefault = false, bool isDeleted = false);
