#pragma once

#include "TestConnections.h"
#include "TestProgramDir.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QString>

// A temporary program folder with a freshly created base database, opened
// without the hub. The connections are process-wide by name, so each fixture
// opens its own and drops it again before the folder goes.
class BaseDatabaseFixture
{
public:
    BaseDatabaseFixture()
    {
        removeTestConnections();
        m_ok = m_dir.isValid() && m_manager.initBaseDatabase();
    }
    ~BaseDatabaseFixture() { removeTestConnections(); }
    BaseDatabaseFixture(const BaseDatabaseFixture &) = delete;
    BaseDatabaseFixture &operator=(const BaseDatabaseFixture &) = delete;

    bool isValid() const { return m_ok; }
    QSqlDatabase db() const { return Manager_DataBase::getDatabase(BASE_DATABASE); }
    QString programFile(const QString &relative) const { return m_dir.filePath(relative); }
    QString dataFile(const QString &name) const { return m_dir.filePath("/data/" + name); }
    bool dataFileExists(const QString &name) const { return !name.isEmpty() && QFile::exists(dataFile(name)); }

private:
    TestProgramDir m_dir;
    Manager_DataBase m_manager;
    bool m_ok = false;
};
