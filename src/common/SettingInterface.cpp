/*
 * Holds the program's settings in memory, between the settings file and setting tables on one side
 * and the pages that read them on the other. loadSettings fills the members at start-up. After
 * that a scalar setter changes its member and the file together, while a table setter only swaps
 * the cached copy, which is also how the setup models deliver their rows during the load.
 * Dictionary look-ups, date texts and the current user come from these cached members without
 * going back to disk. m_sharedLock covers the LIS and auxiliary records alone and is never held
 * while a signal goes out.
 */
#include "common/SettingInterface.h"

#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/ParaUnitTable.h"
#include "setting/CusParaModel.h"
#include "setting/DictionaryModel.h"
#include "setting/FlagWarningModel.h"
#include "setting/PatientInfoSetupModel.h"
#include "setting/RefGroupModel.h"
#include "setting/UserModel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QReadLocker>
#include <QWriteLocker>

namespace {
// Indexed by DateSetting/DateFormat.
const char *const dateFormats[] = {"yyyy-MM-dd", "yyyy/MM/dd", "MM-dd-yyyy", "MM/dd/yyyy", "dd-MM-yyyy", "dd/MM/yyyy"};

// Indexed by the ID of an E_PatientInfoSetting row.
const char *const patientFieldNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Sample No"),
    QT_TRANSLATE_NOOP("QObject", "Patient ID"),
    QT_TRANSLATE_NOOP("QObject", "Name"),
    QT_TRANSLATE_NOOP("QObject", "Gender"),
    QT_TRANSLATE_NOOP("QObject", "Birthday"),
    QT_TRANSLATE_NOOP("QObject", "Age"),
    QT_TRANSLATE_NOOP("QObject", "Patient Type"),
    QT_TRANSLATE_NOOP("QObject", "Department"),
    QT_TRANSLATE_NOOP("QObject", "Bed No"),
    QT_TRANSLATE_NOOP("QObject", "Clinician"),
    QT_TRANSLATE_NOOP("QObject", "Draw Time"),
    QT_TRANSLATE_NOOP("QObject", "Delivery Time"),
    QT_TRANSLATE_NOOP("QObject", "Report Time"),
    QT_TRANSLATE_NOOP("QObject", "Operator"),
    QT_TRANSLATE_NOOP("QObject", "Checker"),
    QT_TRANSLATE_NOOP("QObject", "Analysis Mode"),
    QT_TRANSLATE_NOOP("QObject", "Ref Group"),
    QT_TRANSLATE_NOOP("QObject", "Note"),
};

// N is deduced from the array itself, so the range checks below follow a table when an entry is
// added. The result is an int so that it compares with a signed index; passing a pointer instead
// of an array does not compile.
template<typename T, size_t N> constexpr int countOf(const T (&)[N])
{
    return static_cast<int>(N);
}
} // namespace

SettingInterface::SettingInterface(QObject *parent) : QObject(parent) { }

SettingInterface::~SettingInterface() = default;

// ---- Names and formats ----

QString SettingInterface::parameterName(int index)
{
    const ParaIndexEntry *entry = paraIndexEntry(index);
    return entry ? QString::fromUtf8(entry->name) : QString();
}

// The table holds only the source texts. Translation happens at each call, so the name follows the
// translator installed at that moment.
QString SettingInterface::patientFieldName(int index)
{
    if (index < 0 || index >= countOf(patientFieldNames))
        return QString();
    return QCoreApplication::translate("QObject", patientFieldNames[index]);
}

int SettingInterface::standardParaCount()
{
    return STANDARD_PARA_COUNT;
}

// An index outside the table falls back to 0, so an odd number in the settings file still gives a
// usable pattern: 3 gives "MM/dd/yyyy", 9 gives "yyyy-MM-dd".
QString SettingInterface::dateFormatString(int index)
{
    if (index < 0 || index >= countOf(dateFormats))
        index = 0;
    return QString::fromLatin1(dateFormats[index]);
}

QString SettingInterface::dateFormat() const
{
    return dateFormatString(m_dateFormat);
}

QString SettingInterface::dateText(const QDate &date) const
{
    return date.toString(dateFormat());
}

// With date format 3, 5 March 2024 at 14:07:09 reads "03/05/2024 14:07:09". The hours run from 00
// to 23 because the pattern has no AM/PM part. An invalid date and time gives an empty text.
QString SettingInterface::dateTimeText(const QDateTime &dateTime) const
{
    return dateTime.toString(dateFormat() + QStringLiteral(" hh:mm:ss"));
}

QString SettingInterface::currentDateTimeText() const
{
    return dateTimeText(QDateTime::currentDateTime());
}

bool SettingInterface::setDateFormat(int index)
{
    const bool written = SettingFile::writeDateFormat(index);
    // The index is kept unchecked, and also after a failed write; dateFormatString does the range
    // check on use.
    m_dateFormat = index;
    return written;
}

// ---- Scalar settings ----

LisSettingInfo SettingInterface::lisSetting() const
{
    // The locker is destroyed only after the return value has been copied, so the copy cannot mix
    // fields of an old and a new record.
    QReadLocker locker(&m_sharedLock);
    return m_lisSetting;
}

bool SettingInterface::setLisSetting(const LisSettingInfo &info)
{
    {
        // The inner scope ends the lock before the file is written, so a LIS thread that wants the
        // record does not wait for the disk.
        QWriteLocker locker(&m_sharedLock);
        m_lisSetting = info;
    }
    return SettingFile::writeLisSetting(info);
}

PrintSettingInfo SettingInterface::printSetting() const
{
    return m_printSetting;
}

bool SettingInterface::setPrintSetting(const PrintSettingInfo &info)
{
    m_printSetting = info;
    return SettingFile::writePrintSetting(info);
}

AuxiSettingInfo SettingInterface::auxiSetting() const
{
    QReadLocker locker(&m_sharedLock);
    return m_auxiSetting;
}

int SettingInterface::deviceType() const
{
    QReadLocker locker(&m_sharedLock);
    return m_auxiSetting.DeviceType;
}

bool SettingInterface::setAuxiSetting(const AuxiSettingInfo &info)
{
    // Only the GUI thread writes the record, so reading it here needs no lock;
    // the signal goes out unlocked, since its receivers read the settings.
    if (info.DeviceType != m_auxiSetting.DeviceType)
        emit currentDeviceTypeChanged(info.DeviceType);
    {
        QWriteLocker locker(&m_sharedLock);
        m_auxiSetting = info;
    }
    return SettingFile::writeAuxiSetting(info);
}

FlagWarningEditInfo SettingInterface::flagWarningEdit() const
{
    return m_flagWarningEdit;
}

// evaluateFlagWarnings takes the three thresholds of its combined WBC, RBC and PLT rule from this
// record, so a change applies from the next evaluation on.
bool SettingInterface::setFlagWarningEdit(const FlagWarningEditInfo &info)
{
    m_flagWarningEdit = info;
    return SettingFile::writeFlagWarningEdit(info);
}

bool SettingInterface::priorityMatchCustom() const
{
    return m_priorityMatchCustom;
}

// matchRefGroupNames reads the member at each call, so a new choice applies from the next match
// on.
bool SettingInterface::setPriorityMatchCustom(bool priority)
{
    m_priorityMatchCustom = priority;
    return SettingFile::writePriorityMatchCustom(priority);
}

QMap<int, QStringList> SettingInterface::flagSymbolMap() const
{
    return m_flagSymbols;
}

// ---- Cached setting tables ----

void SettingInterface::loadParaUnits()
{
    // Parameters without a row show in their first unit; say so, since
    // values would then read in another unit than the laboratory chose.
    if (!ParaUnitTable(Manager_DataBase::getDatabase(BASE_DATABASE)).selectAll(m_paraUnits)) {
        qWarning().noquote() << "E_ParaUnit could not be read: parameters without a unit row show in their first unit";
        return;
    }
    QStringList missing;
    for (int index = 0; index < PARA_COUNT; ++index) {
        if (!unitRow(index))
            missing << QString::number(index);
    }
    // Both tests are needed. Surplus rows leave no index without a row, so only the count reveals
    // them, and the message then lists "none"; the list of indexes tells which parameters are
    // affected when rows are lacking.
    if (m_paraUnits.size() != PARA_COUNT || !missing.isEmpty())
        qWarning().noquote() << QStringLiteral("E_ParaUnit holds %1 rows, not %2; parameters without a row (%3) show "
                                               "in their first unit")
                                    .arg(m_paraUnits.size())
                                    .arg(PARA_COUNT)
                                    .arg(missing.isEmpty() ? QStringLiteral("none")
                                                           : missing.join(QStringLiteral(", ")));
}

QVector<ParaUnitInfo> SettingInterface::paraUnits() const
{
    return m_paraUnits;
}

// The rows must come in parameter index order, since a row belongs to the parameter of its
// position.
void SettingInterface::setParaUnits(const QVector<ParaUnitInfo> &units)
{
    m_paraUnits = units;
}

QVector<UserInfo> SettingInterface::users() const
{
    return m_users;
}

void SettingInterface::setUsers(const QVector<UserInfo> &users)
{
    m_users = users;
}

QVector<PatientInfoSettingInfo> SettingInterface::patientInfoSettings() const
{
    return m_patientInfoSettings;
}

void SettingInterface::setPatientInfoSettings(const QVector<PatientInfoSettingInfo> &fields)
{
    m_patientInfoSettings = fields;
}

QVector<FlagWarningInfo> SettingInterface::flagWarnings() const
{
    return m_flagWarnings;
}

void SettingInterface::setFlagWarnings(const QVector<FlagWarningInfo> &rules)
{
    m_flagWarnings = rules;
}

QVector<CustomParaInfo> SettingInterface::customParas() const
{
    return m_customParas;
}

void SettingInterface::setCustomParas(const QVector<CustomParaInfo> &paras)
{
    m_customParas = paras;
}

QVector<RefGroupInfo> SettingInterface::refGroups() const
{
    return m_refGroups;
}

// Deleted groups have to stay in this list: refGroupNameById and refRange still look them up for
// samples stored under them.
void SettingInterface::setRefGroups(const QVector<RefGroupInfo> &groups)
{
    m_refGroups = groups;
}

QMap<int, QVector<DictionaryInfo>> SettingInterface::dictionary() const
{
    return m_dictionary;
}

void SettingInterface::setDictionary(const QMap<int, QVector<DictionaryInfo>> &dictionary)
{
    m_dictionary = dictionary;
}

// ---- Dictionary look-ups ----

QStringList SettingInterface::dictionaryKeys(int type) const
{
    QStringList keys;
    // value() gives an empty list for a type without entries and, unlike the map's non-const
    // operator[], adds nothing to the map.
    const QVector<DictionaryInfo> entries = m_dictionary.value(type);
    for (const DictionaryInfo &entry : entries)
        keys << entry.Key;
    return keys;
}

// An empty text is a prefix of every text, so it returns all keys of the type. An entry whose two
// values both match is listed once, because a single condition tests both.
QStringList SettingInterface::dictionaryKeysByShortcut(int type, const QString &text) const
{
    QStringList keys;
    const QVector<DictionaryInfo> entries = m_dictionary.value(type);
    for (const DictionaryInfo &entry : entries) {
        if (entry.Value1.startsWith(text, Qt::CaseSensitive) || entry.Value2.startsWith(text, Qt::CaseSensitive))
            keys << entry.Key;
    }
    return keys;
}

QStringList SettingInterface::departments() const
{
    return dictionaryKeys(DICTIONARY_DEPARTMENT);
}

QStringList SettingInterface::clinicians() const
{
    return dictionaryKeys(DICTIONARY_CLINICIAN);
}

QStringList SettingInterface::departmentsByShortcut(const QString &text) const
{
    return dictionaryKeysByShortcut(DICTIONARY_DEPARTMENT, text);
}

QStringList SettingInterface::cliniciansByShortcut(const QString &text) const
{
    return dictionaryKeysByShortcut(DICTIONARY_CLINICIAN, text);
}

// ---- Current user ----

UserInfo SettingInterface::currentUser() const
{
    return m_currentUser;
}

void SettingInterface::setCurrentUser(int id)
{
    // qAsConst keeps the loop from detaching, and so copying, a vector whose data a caller of
    // users() still shares.
    for (const UserInfo &user : qAsConst(m_users)) {
        if (user.ID == id) {
            // The member is set before the signal, so a receiver that calls currentUser() gets the
            // new user. It is a copy: a later setUsers does not change it until setCurrentUser is
            // called again.
            m_currentUser = user;
            emit currentUserChanged();
            return;
        }
    }
}

// ---- Start-up load ----

void SettingInterface::loadSettings()
{
    {
        // The lock covers the file read as well, so a thread that asks for the record meanwhile
        // waits and then gets the loaded one.
        QWriteLocker locker(&m_sharedLock);
        m_lisSetting = SettingFile::readLisSetting();
    }
    m_printSetting = SettingFile::readPrintSetting();
    {
        QWriteLocker locker(&m_sharedLock);
        m_auxiSetting = SettingFile::readAuxiSetting();
    }

    // Each setting table is read by the model of its setup screen, which hands
    // it to the hub's settings object; a table that cannot be read stays as it
    // was. Only the parameter units are read here directly.
    PatientInfoSetupModel().load();
    loadParaUnits();
    RefGroupModel().load();
    UserModel().load();
    DictionaryModel().load();
    CusParaModel().load();

    // The keys are the flag kinds that flagSymbols looks up, and the second symbols are an up and
    // a down arrow. flagColorsBySymbol recognises only the symbols listed here; one that is
    // missing gets no background and the plain text colour.
    m_flagSymbols.insert(2, QStringList {QStringLiteral("H"), QStringLiteral("\u2191")});
    m_flagSymbols.insert(1, QStringList {QStringLiteral("L"), QStringLiteral("\u2193")});

    FlagWarningModel().load();

    m_flagWarningEdit = SettingFile::readFlagWarningEdit();
    m_priorityMatchCustom = SettingFile::readPriorityMatchCustom();
    m_dateFormat = SettingFile::readDateFormat();
}
