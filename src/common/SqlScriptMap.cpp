/*
 * Builds the constant two-level table that leads from a database kind and a table name to the file
 * name of the script creating that table. A reader picks the inner map by kind first and then
 * looks up the table; the values are bare file names, so the folder has to be added by whoever
 * opens the script. Nothing here opens a file or checks that a script exists.
 */
#include "common/SqlScriptMap.h"

// QMap keeps its keys sorted, so iteration runs by table name and not in the order written here;
// scripts that depended on one another could not be ordered by moving rows. A key listed twice
// would silently keep its last value. As the map is filled at run time before main, static
// initializers in other source files cannot rely on it being ready.
const QMap<int, QMap<QString, QString>> sqlScriptMap = {
    {BASE_DATABASE,
        {
            {QStringLiteral("E_CusParaRange"), QStringLiteral("E_CusParaRange.sql")},
            {QStringLiteral("E_CustomPara"), QStringLiteral("E_CustomPara.sql")},
            {QStringLiteral("E_Dictionary"), QStringLiteral("E_Dictionary.sql")},
            {QStringLiteral("E_FlagWarning"), QStringLiteral("E_FlagWarning.sql")},
            {QStringLiteral("E_ParaUnit"), QStringLiteral("E_ParaUnit.sql")},
            {QStringLiteral("E_PatientInfoSetting"), QStringLiteral("E_PatientInfoSetting.sql")},
            {QStringLiteral("E_QcLj"), QStringLiteral("E_QcLj.sql")},
            {QStringLiteral("E_QcLjEdit"), QStringLiteral("E_QcLjEdit.sql")},
            {QStringLiteral("E_QcLjResult"), QStringLiteral("E_QcLjResult.sql")},
            {QStringLiteral("E_QcOutControl"), QStringLiteral("E_QcOutControl.sql")},
            {QStringLiteral("E_QcXbResult"), QStringLiteral("E_QcXbResult.sql")},
            {QStringLiteral("E_ReceivedMessage"), QStringLiteral("E_ReceivedMessage.sql")},
            {QStringLiteral("E_RefGroup"), QStringLiteral("E_RefGroup.sql")},
            {QStringLiteral("E_RefRange"), QStringLiteral("E_RefRange.sql")},
            // The one script not named after its table.
            {QStringLiteral("E_ResearchParaResult"), QStringLiteral("E_ResearchResult.sql")},
            {QStringLiteral("E_Sample"), QStringLiteral("E_Sample.sql")},
            {QStringLiteral("E_SampleCusPara"), QStringLiteral("E_SampleCusPara.sql")},
            {QStringLiteral("E_SampleEdit"), QStringLiteral("E_SampleEdit.sql")},
            {QStringLiteral("E_SampleResult"), QStringLiteral("E_SampleResult.sql")},
            {QStringLiteral("E_User"), QStringLiteral("E_User.sql")},
            {QStringLiteral("E_UserGroup"), QStringLiteral("E_UserGroup.sql")},
        }},
    {LOG_DATABASE,
        {
            {QStringLiteral("E_LogError"), QStringLiteral("E_LogError.sql")},
            {QStringLiteral("E_LogMaintain"), QStringLiteral("E_LogMaintain.sql")},
            {QStringLiteral("E_LogOther"), QStringLiteral("E_LogOther.sql")},
            {QStringLiteral("E_LogPara"), QStringLiteral("E_LogPara.sql")},
        }},
};
