/*
 * Stores the name and unit of each custom parameter in E_CustomPara. The id that insert writes
 * back into the record is the key update and deleteById need, so a new record must pass through
 * insert before it can be changed or removed.
 */
#include "database/CustomParaTable.h"

#include "database/BoundStatements.h"

#include <QSqlQuery>
#include <QVariant>

CustomParaTable::CustomParaTable(QSqlDatabase db) : DbTable(db) { }

bool CustomParaTable::insert(CustomParaInfo &para)
{
    QSqlQuery query(m_db);
    if (!execBound(query, QStringLiteral("insert into E_CustomPara(ParaName, ParaUnit) values(?,?);"),
            {para.ParaName, para.ParaUnit}))
        return false;
    para.ID = query.lastInsertId().toInt();
    return true;
}

bool CustomParaTable::update(const CustomParaInfo &para)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("update E_CustomPara set ParaName = ?, ParaUnit = ?  where ID = ?;"),
        {para.ParaName, para.ParaUnit, para.ID});
}

// The statement names E_CustomPara alone; the limits of the parameter are removed with
// CusParaRangeTable::deleteByCusParaId. An id without a row also gives true.
bool CustomParaTable::deleteById(int id)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("delete from E_CustomPara where Id = ?;"), {id});
}

bool CustomParaTable::selectAll(QVector<CustomParaInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_CustomPara")))
        return false;
    out.clear();
    while (query.next()) {
        CustomParaInfo para;
        para.ID = query.value(QStringLiteral("ID")).toInt();
        para.ParaName = query.value(QStringLiteral("ParaName")).toString();
        para.ParaUnit = query.value(QStringLiteral("ParaUnit")).toString();
        out.append(para);
    }
    return true;
}
