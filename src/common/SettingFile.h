#pragma once

#include "common/SettingRecords.h"

#include <QString>
#include <QStringList>

// Stateless access to the settings file "/config/setting.ini" in the program
// folder (INI format, one section per group). Every operation opens the file
// afresh, reads or writes its keys and closes it again, so any thread may call
// it without a lock and a value written is on disk when the call returns.
//
// Every value is stored as text: integers and ports in decimal, booleans as
// "0"/"1", colours by name ("#rrggbb"), lists joined with "_". A missing key
// reads as its default text, which goes through the same conversion as a
// stored one: a text that is no number reads as 0, a boolean is the number
// compared with 0, a port keeps the low 16 bits, a text that is no colour name
// gives an invalid colour, and a list is split on "_" keeping empty parts (so
// an empty text is a list of one empty text).
//
// The writers return false when the file could not be written; the value on
// disk, and what later reads see, is then the one from before the call. A
// group writer stops at the first key that fails, leaving the keys before it
// written.
//
// The high and low result symbols are stored crosswise: the high symbol under
// FlagSetting/LowWarningFlag, the low symbol under FlagSetting/HighWarningFlag.
// Existing files hold them so; the group reader and writer agree on it.
//
// The operations are static; being members, they can also be called through a
// SettingFile object.
class SettingFile
{
public:
    // The settings file, relative to the program folder.
    static constexpr const char *FileName = "/config/setting.ini";

    // The value of key ("Group/Key") in fileName (relative to the program
    // folder) as text, or defaultValue when the key is missing.
    static QString readValue(const QString &fileName, const QString &key, const QString &defaultValue);
    // Sets key to value in fileName and writes the file; false when it could
    // not be written.
    static bool writeValue(const QString &fileName, const QString &key, const QString &value);

    static LisSettingInfo readLisSetting();
    static bool writeLisSetting(const LisSettingInfo &info);

    static PrintSettingInfo readPrintSetting();
    static bool writePrintSetting(const PrintSettingInfo &info);

    static AuxiSettingInfo readAuxiSetting();
    static bool writeAuxiSetting(const AuxiSettingInfo &info);

    static FlagWarningEditInfo readFlagWarningEdit();
    static bool writeFlagWarningEdit(const FlagWarningEditInfo &info);

    static bool readPriorityMatchCustom();
    static bool writePriorityMatchCustom(bool priority);

    static int readDateFormat();
    static bool writeDateFormat(int index);

    static int readReviewPageShowNum();
    static bool writeReviewPageShowNum(int count);

    // X-B targets and limits of MCV, MCH and MCHC as texts.
    static QStringList readXbTargetList();
    static bool writeXbTargetList(const QStringList &targets);
    static QStringList readXbLimitList();
    static bool writeXbLimitList(const QStringList &limits);

    // The number of the L-J file current when the QC page was last left.
    static QString readQcLjFileNo();
    static bool writeQcLjFileNo(int fileNo);

    static bool readShowResultEditFlag();
    static bool writeShowResultEditFlag(bool show);

    // These two read and write the key of their name as it is, so with the
    // crosswise storage readLowWarningFlag gives the high symbol. Both read an
    // empty text when the key is missing.
    static QString readLowWarningFlag();
    static bool writeLowWarningFlag(const QString &symbol);
    static QString readHighWarningFlag();
    static bool writeHighWarningFlag(const QString &symbol);

    static bool readShowFlagWarning();
    static bool writeShowFlagWarning(bool show);

    static int readXbSamplesBatch();
    static bool writeXbSamplesBatch(int count);

    static bool readXbOpenStatus();
    static bool writeXbOpenStatus(bool open);

    static QStringList readXbUpperList();
    static bool writeXbUpperList(const QStringList &list);
    static QStringList readXbLowerList();
    static bool writeXbLowerList(const QStringList &list);
};
