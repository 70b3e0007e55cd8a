#include "setting/CusParaModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/CusParaRangeTable.h"
#include "database/CustomParaTable.h"
#include "database/Manager_DataBase.h"

#include <QHash>

CusParaModel::CusParaModel(QObject *parent) : QAbstractTableModel(parent) { }

CusParaModel::~CusParaModel() = default;

int CusParaModel::rowCount(const QModelIndex &) const
{
    return 0;
}

int CusParaModel::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant CusParaModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

bool CusParaModel::load()
{
    const QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    CustomParaTable paraTable(db);
    if (!paraTable.selectAll(m_paras))
        return false;
    QList<CusParaRangeInfo> ranges;
    CusParaRangeTable rangeTable(db);
    if (!rangeTable.selectAll(ranges))
        return false;

    QHash<int, int> rowById;
    for (int row = m_paras.size() - 1; row >= 0; --row)
        rowById.insert(m_paras.at(row).ID, row); // the first parameter of an id wins
    for (const CusParaRangeInfo &range : qAsConst(ranges)) {
        const auto found = rowById.constFind(range.CusParaId);
        if (found != rowById.constEnd())
            m_paras[found.value()].Ranges.append(range);
    }
    SingletonManager::instance()->settings()->setCustomParas(m_paras);
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    return true;
}
