/*
 * Turns older, shorter state texts into the current layout by position alone, without checking
 * their characters.
 */
#include "database/StoredValueFlag.h"

#include "common/ParaIndex.h"

QString widenStoredValueFlag(QString flag)
{
    if (flag.size() >= STANDARD_PARA_COUNT)
        return flag;
    const QLatin1String noValue("000");
    if (flag.size() < 6)
        flag = flag.leftJustified(6, QLatin1Char('0'));
    // The later position goes first, since inserting at 3 would move old index 6 to 9.
    flag.insert(6, noValue);
    flag.insert(3, noValue);
    return flag;
}
