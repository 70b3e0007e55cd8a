#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/SettingRecords.h"
#include "common/SetupRecords.h"
#include "common/UnitCatalog.h"

#include <QColor>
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

    // ---- Units and display formats (SettingInterfaceUnits.cpp) ----
    //
    // Stored values are in each parameter's base unit (choice 0 of the unit
    // catalogue). Position i of the cached parameter-unit table holds the
    // unit choice in use for parameter index i.

    // The catalogue of parameter index, one list per column, in choice order.
    static QStringList unitNames(int index);
    static QVector<double> unitFactors(int index);
    static QStringList unitFormats(int index);
    static QVector<int> unitDecimals(int index);
    static QStringList unitRegExps(int index);
    // [0.0, upper] in the base unit; empty outside 0 to 54.
    static QVector<double> valueRange(int index);

    // The choice in use; 0 when index has no cached row.
    int unitIndex(int index) const;
    // Name, mask, factor and decimals of the choice in use; a null text, 0.0
    // or 0 when index has no cached row or the choice is beyond the list.
    QString currentUnit(int index) const;
    QString currentFormat(int index) const;
    double currentFactor(int index) const;
    int currentDecimals(int index) const;
    // Decimals of the base unit; 0 when index has no cached row.
    int baseDecimals(int index) const;
    // Input pattern of the choice in use (choice 0 without a cached row); the
    // default pattern when the choice is beyond the list.
    QString currentRegExp(int index) const;
    // Sets the choice of cached row `row`, when there is one.
    void setUnitIndex(int row, int choice);
    // ParaID of every cached row marked shown, in table order.
    QVector<int> shownParaIds() const;
    // Name and the unit in use of parameter index.
    ParaDisplayInfo paraDisplayInfo(int index) const;
    // Name and unit choice `choice`; fields of a choice beyond a list keep
    // their initial values.
    static ParaDisplayInfo paraDisplayInfoByUnit(int index, int choice);

    // Converts value of parameter index to the base unit. With an empty list
    // the value was typed in the unit in use and is divided by its factor;
    // otherwise unitNames[index] names the unit it came in. A value stays as
    // it is when it is the no-value -1, when the list has no name at index,
    // when that name is empty or no unit of the parameter, or when the factor
    // is (nearly) 0.
    void toBaseUnit(int index, double &value, const QStringList &unitNames) const;
    // toBaseUnit for the standard values 0 to 28 of values.
    void valuesToBaseUnits(QVector<double> &values, const QStringList &unitNames) const;
    // The values of an edit of stored, typed in the units in use, in the base
    // units. A value that reads as the stored value is shown keeps the stored
    // value itself: the edit form shows every value rounded to its unit, and
    // changing one parameter must not move the others by that rounding.
    void editedValuesToBaseUnits(const SampleParameter &stored, SampleParameter &edited) const;
    // Converts the 29 values by the unit names of ValueUnit, split on ",".
    void resultToBaseUnits(SampleResultData &result) const;
    void qcResultToBaseUnits(QcLjResultInfo &result) const;

    // The 29 standard values in index order (-1.0 where the record has none).
    static QVector<double> standardValues(const SampleParameter &para);
    // The 26 research values in index order 29 to 54.
    static QVector<double> researchValues(const ResearchParaResultInfo &research);

    // The display text: "*****" for the no-value -1 and for a standard value
    // not valid in flags, else the value in the unit in use with its decimals.
    QString formatValue(int index, double value, const QString &flags) const;

    // ---- Flags, flag-warning rules and reference groups (SettingInterfaceFlags.cpp) ----

    // 1 the low symbol, 2 the high symbol, 3 "R", 4 "RL", 5 "RH"; null otherwise.
    QString flagText(int kind) const;
    // flagText of 3 × (state AND mask > 0) + (value < low) + 2 × (value > high).
    QString rangeFlagText(double value, double low, double high, int state, int mask) const;
    // "E" when edit marks are shown and index is edited in flags; else empty.
    QString editFlagText(int index, const QString &flags) const;
    // The symbols offered for low (1) or high (2) results; empty otherwise.
    QStringList flagSymbols(int kind) const;
    // The background of a flag symbol (invalid when it is neither a low nor a
    // high symbol); its text colour goes to text.
    QColor flagColorsBySymbol(const QString &symbol, QColor &text) const;

    // Translated name of flag-warning rule 0 to 17; null otherwise.
    static QString flagWarningName(int index);
    // The messages of the cached flag-warning rules for a result: three lists
    // (WBC, RBC, PLT messages), values and thresholds compared as displayed.
    QVector<QStringList> evaluateFlagWarnings(const SampleParameter &result) const;

    // The groups not deleted, in cached order.
    QVector<RefGroupInfo> activeRefGroups() const;
    // The name of a cached group, deleted ones included; a null text when
    // none has the id.
    QString refGroupNameById(int groupId) const;
    // The group of a name: the group in use that has it, else a deleted one;
    // 0 when none has it. A deleted group's name can be given to a new group,
    // which is the one a name stands for from then on; a sample stored under
    // the deleted group keeps it through its id.
    int refGroupIdByName(const QString &name) const;
    // Names of the active groups that fit a patient (age in whole hours as
    // text, empty when unknown; gender text, empty when unknown); the first
    // is the group to use. Without a match: the default group's name alone.
    QStringList matchRefGroupNames(const QString &ageHours, const QString &gender) const;
    // The limits of index in group groupId (an empty or non-numeric text
    // reads 0); low and high stay unchanged when there is no such entry.
    void refRange(int groupId, int index, double &low, double &high) const;
    // The limits of a custom parameter for a group (the last matching range
    // row wins); unchanged when none matches.
    void customParaRange(int cusParaId, int refGroupId, QString &low, QString &high) const;

    // ---- Result rows (SettingInterfaceRows.cpp) ----

    // One parameter row; the range counts as set when both limits are non-zero.
    ResultItemInfo resultItem(int index, double value, double low, double high, const QString &flags) const;
    // One parameter row: Name, Unit, Result and EditFlag; with rangeSet also
    // Range (both limits as displayed) and, unless the result is "*****",
    // Flag from the stored value against the limits in the base unit.
    ResultItemInfo resultItem(
        int index, double value, double low, double high, const QString &flags, bool rangeSet) const;
    // A row with the range of group groupId; the range is set when both limit
    // texts hold a number other than -1 (a limit of 0 is a limit).
    ResultItemInfo resultItemForGroup(int index, double value, int groupId, const QString &flags) const;
    // Replaces items by the 29 standard rows of a result.
    void sampleResultItems(const SampleParameter &para, QVector<ResultItemInfo> &items, int groupId) const;
    // Replaces items by the 26 research rows.
    void researchResultItems(const SampleParameter &para, const ResearchParaResultInfo &research,
        QVector<ResultItemInfo> &items, int groupId) const;
    // Replaces items by the 27 rows of an L-J run (NLR and PLR left out), the
    // range being target ± limit of the file where both are set (not -1).
    void qcResultItems(const QcLjResultInfo &result, QVector<ResultItemInfo> &items, const QcLjInfo &file) const;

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

    // ---- Units, flags and result rows ----
    // Reads E_ParaUnit into the cache; logs a table that cannot be read or
    // lacks rows.
    void loadParaUnits();
    // The cached unit row of the parameter index; nullptr when there is none.
    const ParaUnitInfo *unitRow(int index) const;
    // The value as displayed in the unit in use, read back ("*****" reads 0).
    double displayedValue(int index, double value) const;
    // The first cached group with that GroupID, deleted ones included.
    const RefGroupInfo *cachedRefGroup(int groupId) const;
};
