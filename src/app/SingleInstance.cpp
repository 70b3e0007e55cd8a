#include "app/SingleInstance.h"

#include "common/ProgramDir.h"

#include <QDebug>

SingleInstance::SingleInstance(const QString &applicationId) : m_path(lockFilePath(applicationId)), m_lock(m_path)
{
    // A running instance may hold the lock for days: only a lock whose
    // process is gone counts as stale, never one that is merely old.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    // tryLock removes a stale lock left by a crashed instance and retries.
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError)
        return false;
    qWarning() << "cannot create the single-instance lock" << m_path << m_lock.error();
    return true;
}

QString SingleInstance::lockFilePath(const QString &applicationId)
{
    return programPath(QStringLiteral("/") + applicationId + QStringLiteral(".lock"));
}
