/*
 * Fills a reference group record from its arguments without checking them, so tests can also build
 * overlapping or reversed age limits.
 */
#include "RefGroupFactory.h"

RefGroupInfo makeRefGroup(
    int id, const QString &name, int ageLower, int ageUpper, const QString &gender, bool isDefault, bool isDeleted)
{
    RefGroupInfo group;
    group.GroupID = id;
    group.GroupName = name;
    group.AgeLower = ageLower;
    group.AgeUpper = ageUpper;
    group.Gender = gender;
    group.IsDefault = isDefault;
    group.IsDeleted = isDeleted;
    return group;
}
