#include "common/FileSync.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QMutex syncHookLock;
std::function<void(const QString &)> syncHook; // guarded by syncHookLock

void beforeSync(const QString &path)
{
    QMutexLocker locker(&syncHookLock);
    if (syncHook)
        syncHook(path);
}
} // namespace

void setFileSyncHookForTests(std::function<void(const QString &path)> hook)
{
    QMutexLocker locker(&syncHookLock);
    syncHook = std::move(hook);
}

bool syncFileData(int fd)
{
#ifdef Q_OS_WIN
    return ::_commit(fd) == 0;
#else
    int result;
    do {
#ifdef Q_OS_LINUX
        result = ::fdatasync(fd);
#else
        result = ::fsync(fd);
#endif
    } while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

bool syncFolder(const QString &path, QString &error)
{
    beforeSync(path);
#ifdef Q_OS_WIN
    Q_UNUSED(error)
    return true;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !syncFileData(fd)) {
        error = QStringLiteral("cannot sync the folder %1: %2").arg(path, errnoText());
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
#endif
}

bool syncFileIfExists(const QString &path, QString &error)
{
    // Any handle of a file syncs its data. Windows needs one that may write.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        if (!file.exists())
            return true;
        error = QStringLiteral("cannot sync %1: %2").arg(path, file.errorString());
        return false;
    }
    beforeSync(path);
    if (!syncFileData(file.handle())) {
        error = QStringLiteral("cannot sync %1: %2").arg(path, errnoText());
        return false;
    }
    return true;
}

bool syncFilesInFolder(const QStringList &paths, const QString &folder, QString &error)
{
    // Files are taken a few at a time, so that few handles are open at once.
    constexpr int kFilesAtOnce = 64;
    bool any = false;
    for (int first = 0; first < paths.size(); first += kFilesAtOnce) {
        std::vector<std::unique_ptr<QFile>> files;
        for (const QString &path : paths.mid(first, kFilesAtOnce)) {
            // Nothing of a file removed since needs to stay, not even its name.
            auto file = std::make_unique<QFile>(path);
            // Any handle of a file syncs its data. Windows needs one that may write.
            if (!file->open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
                if (!file->exists())
                    continue;
                error = QStringLiteral("cannot sync %1: %2").arg(path, file->errorString());
                return false;
            }
            any = true;
#ifdef Q_OS_LINUX
            // The write-back of every file starts first: the disk then takes
            // their data together, and the first sync's journal commit covers
            // the blocks of all, so that each sync after it only waits.
            ::sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
            files.push_back(std::move(file));
        }
        for (const std::unique_ptr<QFile> &file : files) {
            beforeSync(file->fileName());
            if (!syncFileData(file->handle())) {
                error = QStringLiteral("cannot sync %1: %2").arg(file->fileName(), errnoText());
                return false;
            }
        }
    }
    return !any || syncFolder(folder, error);
}
