#pragma once

#include <QByteArray>
#include <QList>

// The entries of the daily traffic log in the program folder, oldest first:
// each entry is a 19-character time, a carriage return, the bytes (a frame
// or a note) and a carriage return. Entries start with a date of this
// century. An unreadable log file yields the one entry "log file not
// readable".
QList<QByteArray> loggedEntries();
