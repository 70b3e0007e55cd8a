/*
 * Stores port 0, which lets the system pick a free port.
 */
#include "SystemPickedLisPort.h"

#include "common/SettingFile.h"

bool useSystemPickedLisPort()
{
    return SettingFile::writeValue(
        QString::fromLatin1(SettingFile::FileName), QStringLiteral("LISSetting/HostPort"), QStringLiteral("0"));
}
