#include "common/ProgramFiles.h"

#include "common/ProgramDir.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

constexpr QFileDevice::Permissions kOwnerRights = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

bool isOpenToOthers(const QFileInfo &info)
{
    return (info.permissions() & ~kOwnerRights) != 0;
}

// Takes the group and other rights from one entry; the owner keeps his.
void restrict(const QFileInfo &info)
{
    if (info.isSymLink() || !isOpenToOthers(info))
        return;
    if (!QFile::setPermissions(info.filePath(), info.permissions() & kOwnerRights))
        qWarning() << "Could not restrict the rights of" << info.filePath();
}

// The folder's contents first, the folder last: a walk that was cut short is
// taken up again at the next start-up.
void restrictFolder(const QString &path)
{
    const QFileInfo folder(path);
    if (!folder.isDir() || folder.isSymLink() || !isOpenToOthers(folder))
        return;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        restrict(it.fileInfo());
    }
    restrict(folder);
}

} // namespace

void protectProgramFiles()
{
#ifdef Q_OS_UNIX
    ::umask(S_IRWXG | S_IRWXO);
#endif

    const QDir dir(programDir());
    const QStringList written = {
        QStringLiteral("base.db*"), QStringLiteral("log.db*"), QStringLiteral("base_*.db"), QStringLiteral("*.lock")};
    for (const QFileInfo &info : dir.entryInfoList(written, QDir::Files | QDir::Hidden | QDir::System))
        restrict(info);
    for (const char *folder : {"/config", "/data", "/log", "/export", "/spool"})
        restrictFolder(programPath(QString::fromLatin1(folder)));
}
