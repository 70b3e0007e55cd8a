#pragma once

#include <QString>

// The folder the program reads and writes its files in: settings, databases,
// table scripts, report templates, logs and scatter-data files all live
// "next to the program". Every such path is built through programDir() so that
// a test can point the whole program at a temporary folder.

// The program folder: the override when one is set, otherwise the directory
// of the executable. Never ends with a slash.
QString programDir();

// Points programDir() at another folder; an empty text restores the default.
// Meant for start-up and tests: call it before other threads use the paths.
void setProgramDir(const QString &dir);

// The override set by setProgramDir(); empty when the default is in use.
QString programDirOverride();

// programDir() followed by the given relative text, which starts with "/"
// ("/config/setting.ini").
QString programPath(const QString &relative);

// True when a file can be made in the folder: tried, not read from the
// permission bits, which say nothing of a read-only file system, nor of the
// administrator's account that may write anywhere else.
bool isWritableFolder(const QString &dir);
