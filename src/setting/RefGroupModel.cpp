#include "setting/RefGroupModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/RefGroupTable.h"
#include "database/RefRangeTable.h"

#include <QHash>

RefGroupModel::RefGroupModel(QObject *parent) : QAbstractTableModel(parent) { }

RefGroupModel::~RefGroupModel() = default;

int RefGroupModel::rowCount(const QModelIndex &) const
{
    return 0;
}

int RefGroupModel::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant RefGroupModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

bool RefGroupModel::load()
{
    const QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    RefGroupTable groupTable(db);
    if (!groupTable.selectAll(m_groups))
        return false;
    QVector<RefRangeSetInfo> rangeSets;
    RefRangeTable rangeTable(db);
    if (!rangeTable.selectAll(rangeSets))
        return false;

    // Should two range rows carry one id, the later one wins.
    QHash<int, QList<RefRangeInfo>> rangesById;
    for (const RefRangeSetInfo &set : qAsConst(rangeSets))
        rangesById.insert(set.RefRangeID, set.Ranges);
    for (RefGroupInfo &group : m_groups) {
        const auto found = rangesById.constFind(group.RefRangeID);
        if (found != rangesById.constEnd())
            group.Ranges = found.value();
    }
    SingletonManager::instance()->settings()->setRefGroups(m_groups);
    return true;
}
