#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the program folder at a fresh temporary folder for the lifetime of
// the object, with copies of the repo's runtime folders (config/, initSql/,
// print/pt/) so that the program finds its files as it would beside the
// binary. The previous program folder is restored on destruction.
class TestProgramDir
{
public:
    // withRuntimeFiles false gives an empty folder.
    explicit TestProgramDir(bool withRuntimeFiles = true);
    ~TestProgramDir();
    TestProgramDir(const TestProgramDir &) = delete;
    TestProgramDir &operator=(const TestProgramDir &) = delete;

    bool isValid() const;
    QString path() const;
    QString filePath(const QString &relative) const; // relative starts with "/"

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Copies a folder tree; true when every file was copied.
bool copyTree(const QString &from, const QString &to);

// The path of a fixture under tests/data.
QString testDataPath(const QString &name);
