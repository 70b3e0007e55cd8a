#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second copy of the program from running: a lock file named after
// the application id in the program folder, held for the life of the object.
// The lock of an instance that crashed is recognised as stale (its process is
// gone) and taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &applicationId);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the lock without waiting. False only when another running
    // instance holds it; when the lock file cannot be made at all (a folder
    // that cannot be written) the check is skipped with a warning, so that
    // the program still starts and reports its database failures.
    bool tryLock();

    // The lock file of an application id in the program folder.
    static QString lockFilePath(const QString &applicationId);

private:
    QString m_path; // before m_lock, which is built on it
    QLockFile m_lock;
};
