#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The platform's sync calls, for data that must be on stable storage before
// the program goes on (an acknowledgement sent, an older copy removed).

// Puts the data of an open file on stable storage (and, where the platform
// has it, a folder opened for reading); false with errno set.
bool syncFileData(int fd);

// Puts the names made or removed in a folder on stable storage. Windows has
// no such sync; its file system keeps a name with the file's data. False,
// with error set, when it fails.
bool syncFolder(const QString &path, QString &error);

// Puts the data of the file at path on stable storage; true, with nothing
// done, when there is no such file. False, with error set, when it fails.
bool syncFileIfExists(const QString &path, QString &error);

// Puts the data of the files at paths and the names in folder on stable
// storage, a sync a file; a file removed meanwhile is passed over (and the
// folder too when every file was). Only
// these: a sync of the whole file system would also wait for whatever other
// programs wrote to it. False, with error set, when a sync fails.
bool syncFilesInFolder(const QStringList &paths, const QString &folder, QString &error);

// For tests: called with the path of each file (syncFileIfExists, when it
// exists) and folder (syncFolder) before its sync. An empty function removes it.
void setFileSyncHookForTests(std::function<void(const QString &path)> hook);
