#pragma once

#include <QMap>
#include <QString>

// The two databases of the program.
constexpr int BASE_DATABASE = 0;
constexpr int LOG_DATABASE = 1;

// Database kind -> table name -> file name of the script that creates the
// table (under "/initSql/BaseDB/" or "/initSql/LogDB/" next to the program).
// Filled during static initialization and never changed.
extern const QMap<int, QMap<QString, QString>> sqlScriptMap;
