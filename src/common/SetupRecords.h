#pragma once

#include <QList>
#include <QString>

// Records of the setting tables that the settings object caches.
// DictionaryInfo::Type, RefGroupInfo::RefRangeID, CusParaRangeInfo::RefGroupId
// and CusParaRangeInfo::Spare have no default of their own: they start at -1
// (none), the table readers fill them, and a new record must have them set
// before it is stored.

// UserInfo::GroupID; any non-zero value counts as administrator.
enum UserGroup : int {
    USER_GROUP_COMMON = 0, // listed as "User"
    USER_GROUP_ADMIN = 1, // listed as "Admin"
};

// DictionaryInfo::Type.
enum DictionaryType : int {
    DICTIONARY_DEPARTMENT = 0,
    DICTIONARY_CLINICIAN = 1,
};

// One user account (one E_User row).
struct UserInfo
{
    int ID = 0;
    QString UserID; // login name
    QString UserName;
    QString Password; // as typed for an insert or a password change, else the stored protected form
    int GroupID = USER_GROUP_COMMON; // UserGroup
    bool IsSuper = false; // read from the table, never written
};

// One dictionary entry offered while patient data is typed (one E_Dictionary row).
struct DictionaryInfo
{
    int ID = 0;
    int Type = -1; // DictionaryType; set by the reader or by whoever creates the entry
    QString Key; // the entry's text
    QString Value1; // shortcut code
    QString Value2; // digital shortcut code
    bool IsDefault = false; // not editable or deletable in the setup screen; never written
};

// Unit choice and visibility of one parameter (one E_ParaUnit row).
struct ParaUnitInfo
{
    int ParaID = 0; // ParaIndex, 0 to 54
    int CurrentIndex = 0; // position in the parameter's unit list; 0 is the base unit
    bool IsShow = true;
    int ParaCategory = 0; // read from the table, never written
    int UnitCategory = 3; // read from the table, never written
};

// Whether and where one patient field is shown (one E_PatientInfoSetting row).
struct PatientInfoSettingInfo
{
    int ID = 0; // patient-field index
    bool IsShow = true;
    bool DefaultShow = true; // read from the table, never written
    int Sequence = 0; // display position
};

// One flag-warning rule (one E_FlagWarning row).
struct FlagWarningInfo
{
    int ID = 0; // rule index 0 to 17; also selects its name
    int FlagCategory = 0; // 0 WBC, 1 RBC, 2 PLT
    int ParaID = 0; // ParaIndex tested; -1 on the rule that tests several parameters
    bool IsUpper = false; // which side of Value the rule tests
    double Value = 0.0; // threshold in the parameter's base unit
};

// Limits of one parameter in one reference range, as stored texts.
struct RefRangeInfo
{
    int ParaIndex = -1;
    QString Lower = QStringLiteral("");
    QString Upper = QStringLiteral("");
};

// One reference group (E_RefGroup row) with the limits of its E_RefRange row.
// Both age bounds come before both units.
struct RefGroupInfo
{
    int GroupID = 0; // the value SampleInfo::RefGroup holds
    bool IsDefault = false;
    QString GroupName;
    int AgeLower = 0; // hours
    int AgeUpper = 0; // hours
    int AgeLowerUnit = 0; // AgeUnit the lower bound is shown in
    int AgeUpperUnit = 0; // AgeUnit the upper bound is shown in
    QString Gender; // empty for any gender
    bool IsDeleted = false; // kept in the table, left out of matching
    int RefRangeID = -1; // set by the reader
    QList<RefRangeInfo> Ranges; // parameter index 0 to 54 in order
};

// One E_RefRange row.
struct RefRangeSetInfo
{
    int RefRangeID = -1;
    QList<RefRangeInfo> Ranges; // the 55 parameters in ParaIndex order once read
};

// Limits of one custom parameter for one reference group (one E_CusParaRange row).
struct CusParaRangeInfo
{
    int ID = 0;
    int Spare = -1; // not stored
    int CusParaId = -1; // E_CustomPara ID
    QString Lower = QStringLiteral("");
    QString Upper = QStringLiteral("");
    int RefGroupId = -1; // E_RefGroup GroupID; set by the reader
};

// One operator-defined custom parameter (one E_CustomPara row).
struct CustomParaInfo
{
    int ID = 0;
    QString ParaName; // also the key of its stored results
    QString ParaUnit;
    QList<CusParaRangeInfo> Ranges; // limits per reference group
};
