/*
 * Reads the patient field settings in display order and writes visibility and position back as one
 * batch keyed by ID.
 */
#include "database/PatientInfoSettingTable.h"

#include "database/BoundStatements.h"

#include <QSqlQuery>
#include <QVariant>

PatientInfoSettingTable::PatientInfoSettingTable(QSqlDatabase db) : DbTable(db) { }

bool PatientInfoSettingTable::selectAll(QVector<PatientInfoSettingInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_PatientInfoSetting order by Sequence;")))
        return false;
    // A failed query returns before this point, so the caller keeps its old list.
    out.clear();
    while (query.next()) {
        PatientInfoSettingInfo field;
        field.ID = query.value(QStringLiteral("ID")).toInt();
        field.IsShow = query.value(QStringLiteral("IsShow")).toInt() != 0;
        field.DefaultShow = query.value(QStringLiteral("DefaultShow")).toInt() != 0;
        field.Sequence = query.value(QStringLiteral("Sequence")).toInt();
        out.append(field);
    }
    return true;
}

bool PatientInfoSettingTable::updateAll(const QVector<PatientInfoSettingInfo> &fields)
{
    // One list per placeholder, filled in step so that entry i of all three describes the same
    // field; swapping two lists in the call would write positions into IsShow or match the wrong
    // rows.
    QVariantList shown, sequences, ids;
    for (const PatientInfoSettingInfo &field : fields) {
        shown << int(field.IsShow);
        sequences << field.Sequence;
        ids << field.ID;
    }
    return runBatchUpdate(m_db,
        QStringLiteral("update E_PatientInfoSetting set IsShow = ?, Sequence = ?  where ID = ?;"),
        {shown, sequences, ids});
}
