#pragma once

#include <QStringList>

// The database connections are process-wide by name; tests remove them
// between cases once their handles are gone. Closes and removes the base and
// log connections and any extra named ones.
void removeTestConnections(const QStringList &extra = {});
