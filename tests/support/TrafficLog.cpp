/*
 * Splits the log files, taken in name order, back into their entries by finding where the next
 * time stamp begins.
 */
#include "TrafficLog.h"

#include "common/ProgramDir.h"

#include <QDir>
#include <QFile>

QList<QByteArray> loggedEntries()
{
    QList<QByteArray> entries;
    QDir folder(programPath(QStringLiteral("/log")));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {"log file not readable"};
        const QByteArray log = file.readAll();
        int pos = 0;
        while (pos < log.size()) {
            // The time and its carriage return take 20 bytes, so the search starts behind them.
            // "\r20" may also occur inside a message, so a match counts only if another carriage
            // return follows 20 bytes later.
            int next = log.indexOf("\r20", pos + 20);
            while (next >= 0 && (next + 20 > log.size() || log.at(next + 20) != '\r'))
                next = log.indexOf("\r20", next + 1);
            // The last entry ends at the file's final carriage return. A first entry of 5 bytes
            // occupies 20 to 24, end is 25 and the next starts at 26.
            const int end = next < 0 ? log.size() - 1 : next;
            entries += log.mid(pos + 20, end - pos - 20);
            pos = end + 1;
        }
    }
    return entries;
}
