/*
 * Closes and unregisters named database connections, skipping names that are not registered.
 */
#include "TestConnections.h"

#include <QSqlDatabase>

void removeTestConnections(const QStringList &extra)
{
    const QStringList names = QStringList {QStringLiteral("BaseDB"), QStringLiteral("LogDB")} + extra;
    for (const QString &name : names) {
        if (!QSqlDatabase::contains(name))
            continue;
        // The false keeps a closed connection from being opened; the temporary handle is gone
        // before removeDatabase runs.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}
