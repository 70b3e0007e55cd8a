/*
 * Resolves the program folder from one process-wide override, which setProgramDir() stores and
 * programDir() reads on each call, so a change affects later paths but not those already built.
 */
#include "common/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString programDir()
{
    const QString &dir = overrideDir();
    if (!dir.isEmpty())
        return dir;
    return QCoreApplication::applicationDirPath();
}

void setProgramDir(const QString &dir)
{
    // Cleaning turns "/tmp/x/" into "/tmp/x", so programPath("/log") gives "/tmp/x/log" without a
    // doubled slash.
    overrideDir() = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

QString programDirOverride()
{
    return overrideDir();
}

QString programPath(const QString &relative)
{
    return programDir() + relative;
}

bool isWritableFolder(const QString &dir)
{
    // Removed again as the object goes.
    QTemporaryFile probe(dir + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}
