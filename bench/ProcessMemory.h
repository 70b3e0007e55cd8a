#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"); -1 when unknown.
inline double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}
