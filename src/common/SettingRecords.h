#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// The in-memory form of the settings-file groups. Each is read and written as a
// whole by SettingFile; the defaults here are those of a record that has not
// been read from the file yet (the file's own defaults live in SettingFile).

// The LISSetting group: both HL7 links and how results are sent to the LIS.
struct LisSettingInfo
{
    // Placeholders until the group is read, which always replaces them.
    QString HostIp = QStringLiteral("192.168.1.100");
    quint16 HostPort = 6666;
    QString ServerIP = QStringLiteral("192.168.1.100");
    quint16 ServerPort = 8080;
    int Ack = 0; // 1: wait for an acknowledgement of each result sent
    int AckTimeout = 10; // seconds
    int AutoCommunication = 0;
    int TransmitAfterModified = 0;
    int HistogramTransMethod = 0; // TransMethod
    int ScattergramTransMethod = 0; // TransMethod
    int HasEncodeSysID = 1;
};

// The PrintSetting group.
struct PrintSettingInfo
{
    QString Printer;
    int PaperType = 0;
    QString ReportTitle;
    QString SubTitle;
    QString Endnote;
    QString SampleReportTemplate; // template file name without ".pt"
    QString QcReportTemplate; // template file name without ".pt"
    int Copies = 1;
    bool AutoPrint = false;
    bool ColorPrint = false;
    int PrintEditFlag = 0;
    int PrintRefRange = 0;
    int PrintWarningFlag = 0;
    int PrintSuspectFlag = 0;
    int Language = 0; // 0 English, 1 Chinese, 2 Chinese and English
};

// The auxiliary settings, spread over the ColorSetting, FlagSetting,
// OtherSetting, NumberSetting and DeviceSetting groups.
struct AuxiSettingInfo
{
    QColor HighWarningText;
    QColor HighWarningBackground;
    QColor LowWarningText;
    QColor LowWarningBackground;
    QColor PrintedBackground;
    QColor AuditedBackground;
    QColor CommunicatedBackground;
    bool ShowResultEditFlag = false;
    QString HighWarningFlag; // symbol of a result above its range
    QString LowWarningFlag; // symbol of a result below its range
    bool GranToNeut = false;
    int ReviewPageShowNum = 100;
    int DeviceType = 0; // DeviceModel; a file without the key reads as 1
};

// The FlagWarningEdit group: the thresholds of the pancytopenia rule as typed.
struct FlagWarningEditInfo
{
    QString Wbc;
    QString Rbc;
    QString Plt;
};
