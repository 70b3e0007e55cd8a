/*
 * Redirects the program folder to a temporary one and back, and provides the tree copy that fills
 * it. The constructor saves the old override, copies the runtime folders and only then switches;
 * the destructor puts the old override back.
 */
#include "TestProgramDir.h"

#include "common/ProgramDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool copyTree(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists())
        return false;
    bool ok = QDir().mkpath(to);
    // Only files are listed, so empty folders are not recreated.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + source.relativeFilePath(file);
        ok = QDir().mkpath(QFileInfo(target).absolutePath()) && ok;
        // QFile::copy does not overwrite, so an existing target has to go first.
        QFile::remove(target);
        ok = QFile::copy(file, target) && ok;
        // A copy takes over the permissions of its source; this makes it writable even when the
        // source is read-only.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return ok;
}

QString testDataPath(const QString &name)
{
    return QStringLiteral(CORVANE_TEST_DATA_DIR) + "/" + name;
}

TestProgramDir::TestProgramDir(bool withRuntimeFiles)
{
    // Saved before the early return, because the destructor restores it in either case.
    m_previous = programDirOverride();
    if (!m_dir.isValid())
        return;
    if (withRuntimeFiles) {
        const QString source = QStringLiteral(CORVANE_SOURCE_DIR);
        for (const char *folder : {"config", "initSql", "print/pt"}) {
            if (QDir(source + "/" + folder).exists())
                copyTree(source + "/" + folder, m_dir.path() + "/" + folder);
        }
    }
    setProgramDir(m_dir.path());
}

TestProgramDir::~TestProgramDir()
{
    setProgramDir(m_previous);
}

bool TestProgramDir::isValid() const
{
    return m_dir.isValid();
}

QString TestProgramDir::path() const
{
    return m_dir.path();
}

QString TestProgramDir::filePath(const QString &relative) const
{
    // Joined without a separator, hence the leading "/" in relative.
    return m_dir.path() + relative;
}
