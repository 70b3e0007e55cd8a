#pragma once

#include "QueryScalar.h"
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// A fresh hub on a temporary program folder with a newly created base
// database, for tests of the code that reaches the database through the hub.
// The connections are process-wide by name, so each fixture opens its own and
// drops them again; the hub is reset on both ends.
//
// The hub's LIS server listens on a port of the system's choosing; further
// settings (key -> value) are written into the settings file before the hub
// is created, since the LIS monitor reads its addresses there.
class HubDatabaseFixture
{
public:
    explicit HubDatabaseFixture(QMap<QString, QString> settings = {})
    {
        SingletonManager::resetForTests();
        removeTestConnections();
        if (!settings.contains(QStringLiteral("LISSetting/HostPort")))
            settings.insert(QStringLiteral("LISSetting/HostPort"), QStringLiteral("0"));
        m_ok = m_dir.isValid();
        for (auto it = settings.cbegin(); m_ok && it != settings.cend(); ++it)
            m_ok = SettingFile::writeValue(QString::fromLatin1(SettingFile::FileName), it.key(), it.value());
        m_ok = m_ok && SingletonManager::instance()->database()->initBaseDatabase();
    }
    ~HubDatabaseFixture()
    {
        SingletonManager::resetForTests();
        removeTestConnections();
    }
    HubDatabaseFixture(const HubDatabaseFixture &) = delete;
    HubDatabaseFixture &operator=(const HubDatabaseFixture &) = delete;

    bool isValid() const { return m_ok; }
    // Ends the hub as if the program ended (its queues are lost; folder,
    // files and database stay) and starts a new one on the same folder with
    // its base database opened.
    bool restartHub()
    {
        SingletonManager::resetForTests();
        removeTestConnections();
        return SingletonManager::instance()->database()->initBaseDatabase();
    }
    SingletonManager *hub() const { return SingletonManager::instance(); }
    SettingInterface *settings() const { return hub()->settings(); }
    QSqlDatabase db() const { return Manager_DataBase::getDatabase(BASE_DATABASE); }
    QString programPath() const { return m_dir.path(); }

    // Runs a statement; the test fails on its own assertion when it does not.
    bool exec(const QString &sql) const
    {
        QSqlQuery query(db());
        if (query.exec(sql))
            return true;
        qWarning() << sql << query.lastError().text();
        return false;
    }
    // A trigger that makes every matching statement of a table fail.
    bool failOn(const QString &name, const QString &event, const QString &table, const QString &when) const
    {
        return exec(QStringLiteral("create trigger %1 before %2 on %3 when %4 begin select raise(abort, "
                                   "'refused by the test'); end")
                        .arg(name, event, table, when));
    }
    QVariant scalar(const QString &sql, const QVariant &bound = QVariant()) const
    {
        return queryScalar(db(), sql, bound);
    }
    int count(const QString &table) const
    {
        return scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    // The files in the scatter-data folder, sorted.
    QStringList dataFiles() const
    {
        QStringList names = QDir(m_dir.filePath(QStringLiteral("/data"))).entryList(QDir::Files);
        names.sort();
        return names;
    }
    // The scatter-data file names stored in a result table, sorted.
    QStringList storedDataFiles(const QString &table) const
    {
        QStringList names;
        QSqlQuery query(db());
        query.exec(QStringLiteral("select DiffDataFileName from %1").arg(table));
        while (query.next())
            names << query.value(0).toString();
        names.sort();
        return names;
    }

private:
    TestProgramDir m_dir;
    bool m_ok = false;
};
