#pragma once

#include "common/SettingRecords.h"
#include "common/SetupRecords.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVector>

// The settings object of the process, owned by the hub. Every page reads its
// settings here: the scalar settings of the settings file and cached copies of
// the setting tables of the base database, plus the logged-in user.
//
// Scalar setters keep the value in memory and write the settings file at once;
// they return whether the file was written (the value in memory is the new one
// either way, so the screen can tell the operator that it was not saved). Table
// setters only replace the cached copy: the setup screens write the database
// themselves.
//
// Threads: the object belongs to the GUI thread, which calls every setter and
// receives its signals. The LIS threads read the LIS settings and the device
// type while the GUI thread may save them, so those two records are kept under
// a lock and read only through lisSetting(), auxiSetting() and deviceType(),
// which hand out consistent copies. Every other member is GUI-thread only.
class SettingInterface : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingInterface)

public:
    // Reads nothing: until loadSettings() the members hold their declared
    // defaults (device type 0, empty tables, no user).
    explicit SettingInterface(QObject *parent = nullptr);
    ~SettingInterface() override;

    // ---- Start-up load ----

    // Reads the settings file and caches the setting tables of the base
    // database; called once by main on the GUI thread, on the hub's settings
    // object, after both databases are open. The tables other than the
    // parameter units are read by the models of their setup screens, which
    // hand them to the hub's settings object. A table that cannot be read
    // stays as it was.
    void loadSettings();

    // ---- Names and formats ----

    // Display name of parameter index 0 to 54, not translated; null otherwise.
    static QString parameterName(int index);
    // Translated name of patient field 0 to 17; null otherwise.
    static QString patientFieldName(int index);
    static int standardParaCount();
    // Date pattern of index 0 to 5; "yyyy-MM-dd" for any other index.
    static QString dateFormatString(int index);
    QString dateFormat() const;
    QString dateText(const QDate &date) const;
    // The configured date pattern followed by " hh:mm:ss".
    QString dateTimeText(const QDateTime &dateTime) const;
    QString currentDateTimeText() const;
    // Writes DateSetting/DateFormat, then keeps the index.
    bool setDateFormat(int index);

    // ---- Scalar settings ----

    // Safe to call from any thread.
    LisSettingInfo lisSetting() const;
    bool setLisSetting(const LisSettingInfo &info);

    PrintSettingInfo printSetting() const;
    bool setPrintSetting(const PrintSettingInfo &info);

    // Safe to call from any thread.
    AuxiSettingInfo auxiSetting() const;
    // The configured analyzer (DeviceModel); safe to call from any thread.
    int deviceType() const;
    // Emits currentDeviceTypeChanged first when the device type changes, so
    // its receivers still read the old record here.
    bool setAuxiSetting(const AuxiSettingInfo &info);

    FlagWarningEditInfo flagWarningEdit() const;
    bool setFlagWarningEdit(const FlagWarningEditInfo &info);

    bool priorityMatchCustom() const;
    bool setPriorityMatchCustom(bool priority);

    // 2: the symbols offered for high results, 1: for low results.
    QMap<int, QStringList> flagSymbolMap() const;

    // ---- Cached setting tables ----

    QVector<ParaUnitInfo> paraUnits() const;
    void setParaUnits(const QVector<ParaUnitInfo> &units);

    QVector<UserInfo> users() const;
    void setUsers(const QVector<UserInfo> &users);

    // In Sequence order.
    QVector<PatientInfoSettingInfo> patientInfoSettings() const;
    void setPatientInfoSettings(const QVector<PatientInfoSettingInfo> &fields);

    QVector<FlagWarningInfo> flagWarnings() const;
    void setFlagWarnings(const QVector<FlagWarningInfo> &rules);

    // Each with its ranges.
    QVector<CustomParaInfo> customParas() const;
    void setCustomParas(const QVector<CustomParaInfo> &paras);

    // Every group, deleted ones included, each with its ranges.
    QVector<RefGroupInfo> refGroups() const;
    void setRefGroups(const QVector<RefGroupInfo> &groups);

    // DictionaryType -> entries in table order.
    QMap<int, QVector<DictionaryInfo>> dictionary() const;
    void setDictionary(const QMap<int, QVector<DictionaryInfo>> &dictionary);

    // ---- Dictionary look-ups ----

    // Key texts of the entries of a type, in cached order.
    QStringList departments() const;
    QStringList clinicians() const;
    // Key texts of the entries whose Value1 or Value2 starts with text
    // (case-sensitive), in cached order.
    QStringList departmentsByShortcut(const QString &text) const;
    QStringList cliniciansByShortcut(const QString &text) const;

    // ---- Current user ----

    UserInfo currentUser() const;
    // Makes the first cached user with that ID the current user and emits
    // currentUserChanged, also when it already was; an unknown ID changes
    // nothing and emits nothing.
    void setCurrentUser(int id);

    // ---- Units and display formats ----

    // ---- Flags, flag-warning rules and reference groups ----

    // ---- Result rows ----

signals:
    void currentUserChanged();
    void currentDeviceTypeChanged(int type);

private:
    QStringList dictionaryKeys(int type) const;
    QStringList dictionaryKeysByShortcut(int type, const QString &text) const;

    QMap<int, QVector<DictionaryInfo>> m_dictionary;
    QVector<ParaUnitInfo> m_paraUnits; // position i belongs to parameter index i
    QVector<CustomParaInfo> m_customParas;
    QVector<FlagWarningInfo> m_flagWarnings;
    QVector<RefGroupInfo> m_refGroups;
    QVector<UserInfo> m_users;
    UserInfo m_currentUser;
    QVector<PatientInfoSettingInfo> m_patientInfoSettings;

    // Guards m_lisSetting and m_auxiSetting, which the LIS threads read.
    mutable QReadWriteLock m_sharedLock;
    LisSettingInfo m_lisSetting;
    PrintSettingInfo m_printSetting;
    AuxiSettingInfo m_auxiSetting;

    QMap<int, QStringList> m_flagSymbols;
    FlagWarningEditInfo m_flagWarningEdit;
    bool m_priorityMatchCustom = true;
    int m_dateFormat = 0;
};
