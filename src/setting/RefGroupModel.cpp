/*
 * Feeds the reference groups to a table view and writes their changes to the base database. At
 * start-up load() joins the group rows with their limits and fills the settings cache; from then
 * on reload() takes the active groups from that cache. Each writing method finishes its database
 * work first and then copies the cache, changes the copy and hands it back, so a failed write
 * leaves the cache as it was. None of these methods touches the list on display, so the caller has
 * to run reload() to show the change.
 */
#include "setting/RefGroupModel.h"

#include "common/CommonFunctions.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/BoundStatements.h"
#include "database/CusParaRangeTable.h"
#include "database/Manager_DataBase.h"
#include "database/RefGroupTable.h"
#include "database/RefRangeTable.h"

#include <QHash>

namespace {

// The values are the column positions in the view, and columnCount() returns ColumnCount, so it
// must stay one past the last column.
enum Column : int {
    ColumnDefault = 0,
    ColumnName = 1,
    ColumnAgeLower = 2,
    ColumnLowerUnit = 3,
    ColumnAgeUpper = 4,
    ColumnUpperUnit = 5,
    ColumnGender = 6,
    ColumnCount = 7,
};

// Short lists are padded with filler rows: 3 groups report 20 rows, 25 groups report 25. Code that
// turns a view row into a group must therefore compare it with listSize(), not with rowCount().
constexpr int MinimumRows = 20;
constexpr int CentredText = Qt::AlignHCenter | Qt::AlignVCenter;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

QSqlDatabase baseDb()
{
    return Manager_DataBase::getDatabase(BASE_DATABASE);
}

// The first cached group with that GroupID, deleted ones included.
RefGroupInfo *findGroup(QVector<RefGroupInfo> &groups, int groupId)
{
    // The result points into the vector passed in, so it must not be used after that vector is
    // resized or replaced.
    for (RefGroupInfo &group : groups) {
        if (group.GroupID == groupId)
            return &group;
    }
    return nullptr;
}

// For a new group the RefRangeID copied here is a leftover; saveNew() takes the valid one from the
// set after the insert.
RefRangeSetInfo rangeSetOf(const RefGroupInfo &group)
{
    RefRangeSetInfo set;
    set.RefRangeID = group.RefRangeID;
    set.Ranges = group.Ranges;
    return set;
}

} // namespace

RefGroupModel::RefGroupModel(QObject *parent) : QAbstractTableModel(parent) { }

RefGroupModel::~RefGroupModel() = default;

int RefGroupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qMax(int(m_groups.size()), MinimumRows);
}

int RefGroupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RefGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnDefault:
        return QObject::tr("Default");
    case ColumnName:
        return QObject::tr("Ref Group");
    case ColumnAgeLower:
        return QObject::tr("Age Lower");
    case ColumnLowerUnit:
    case ColumnUpperUnit:
        return QObject::tr("Unit");
    case ColumnAgeUpper:
        return QObject::tr("Age Upper");
    case ColumnGender:
        return QObject::tr("Gender");
    default:
        return QVariant();
    }
}

QVariant RefGroupModel::data(const QModelIndex &index, int role) const
{
    // Filler rows pass the index check but have no record behind them, so they are turned away
    // before at() is reached.
    if (!index.isValid() || index.row() >= m_groups.size())
        return QVariant();
    const RefGroupInfo &group = m_groups.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnName:
            return group.GroupName;
        case ColumnAgeLower:
            // Each age limit is converted with its own unit, so the two limits of one group may be
            // shown in different units.
            return hoursToAge(group.AgeLower, group.AgeLowerUnit);
        case ColumnLowerUnit:
            return ageUnitText(group.AgeLowerUnit);
        case ColumnAgeUpper:
            return hoursToAge(group.AgeUpper, group.AgeUpperUnit);
        case ColumnUpperUnit:
            return ageUnitText(group.AgeUpperUnit);
        case ColumnGender:
            return group.Gender;
        default:
            return QVariant();
        }
    case Qt::CheckStateRole:
        // The box only displays the mark. flags() does not make it checkable, so a click cannot
        // toggle it and the default changes through setDefault() alone.
        if (index.column() == ColumnDefault)
            return group.IsDefault ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return CentredText;
    default:
        return QVariant();
    }
}

Qt::ItemFlags RefGroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

RefGroupInfo RefGroupModel::groupAt(int row) const
{
    return m_groups.value(row);
}

void RefGroupModel::reload()
{
    // The two signals must enclose the replacement, as the number of rows may change with it.
    // Persistent indexes are not remapped, so the view's current row keeps its number, even if
    // another group now stands there.
    emit layoutAboutToBeChanged();
    m_groups = settings()->activeRefGroups();
    emit layoutChanged();
}

// Compares case-sensitively and only against the list as last loaded. Passing the GroupID of a
// group being edited lets it keep its own name.
bool RefGroupModel::nameExists(const QString &name, int ignoredGroupId) const
{
    for (const RefGroupInfo &group : m_groups) {
        if (group.GroupName == name && group.GroupID != ignoredGroupId)
            return true;
    }
    return false;
}

bool RefGroupModel::setDefault(int row)
{
    if (row < 0 || row >= m_groups.size())
        return false;
    const int newId = m_groups.at(row).GroupID;
    // Stays 0 when no listed group carries the mark, and is handed to the table class like that.
    int oldId = 0;
    for (const RefGroupInfo &group : qAsConst(m_groups)) {
        if (group.IsDefault) {
            oldId = group.GroupID;
            break;
        }
    }
    if (!RefGroupTable(baseDb()).setDefault(oldId, newId))
        return false;

    QVector<RefGroupInfo> cache = settings()->refGroups();
    // The old mark is cleared before the new one is set. If the chosen group already is the
    // default, both IDs are equal and this order leaves it marked.
    if (RefGroupInfo *old = findGroup(cache, oldId))
        old->IsDefault = false;
    if (RefGroupInfo *chosen = findGroup(cache, newId))
        chosen->IsDefault = true;
    settings()->setRefGroups(cache);
    return true;
}

bool RefGroupModel::remove(int groupId)
{
    // Both table objects work on this one connection, so their writes fall into the transaction
    // opened on it.
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    // A failed first write skips the second, and endTransaction() receives the joint result.
    const bool written = CusParaRangeTable(db).deleteByRefGroupId(groupId) && RefGroupTable(db).markDeleted(groupId);
    if (!endTransaction(db, written))
        return false;

    // The cached record stays and is only flagged; the next reload() drops it from the list.
    QVector<RefGroupInfo> cache = settings()->refGroups();
    if (RefGroupInfo *group = findGroup(cache, groupId))
        group->IsDeleted = true;
    settings()->setRefGroups(cache);
    return true;
}

bool RefGroupModel::saveNew(RefGroupInfo &group)
{
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    // The work is done on a copy, so the caller's group keeps its old IDs when a step fails.
    RefGroupInfo stored = group;
    RefRangeSetInfo ranges = rangeSetOf(stored);
    // The range row has to be written first, because the group row stores the RefRangeID that this
    // insert yields.
    bool written = RefRangeTable(db).insert(ranges);
    if (written) {
        stored.RefRangeID = ranges.RefRangeID;
        written = RefGroupTable(db).insert(stored);
    }
    if (!endTransaction(db, written))
        return false;

    group = stored;
    QVector<RefGroupInfo> cache = settings()->refGroups();
    // Appending puts the new group at the end of the list after the next reload().
    cache.append(group);
    settings()->setRefGroups(cache);
    return true;
}

bool RefGroupModel::saveEdited(const RefGroupInfo &group)
{
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    const bool written = RefRangeTable(db).update(rangeSetOf(group)) && RefGroupTable(db).update(group);
    if (!endTransaction(db, written))
        return false;

    QVector<RefGroupInfo> cache = settings()->refGroups();
    // The cached record is replaced whole, IsDefault and IsDeleted included, so group should start
    // out as a copy of the current record.
    if (RefGroupInfo *cached = findGroup(cache, group.GroupID))
        *cached = group;
    settings()->setRefGroups(cache);
    return true;
}

bool RefGroupModel::load()
{
    const QSqlDatabase db = baseDb();
    // Both reads go into local lists, so a failure in either leaves the model and the cache
    // unchanged.
    QVector<RefGroupInfo> groups;
    if (!RefGroupTable(db).selectAll(groups))
        return false;
    QVector<RefRangeSetInfo> rangeSets;
    if (!RefRangeTable(db).selectAll(rangeSets))
        return false;

    // Should two range rows carry one id, the later one wins.
    QHash<int, QList<RefRangeInfo>> rangesById;
    for (const RefRangeSetInfo &set : qAsConst(rangeSets))
        rangesById.insert(set.RefRangeID, set.Ranges);
    for (RefGroupInfo &group : groups) {
        const auto found = rangesById.constFind(group.RefRangeID);
        if (found != rangesById.constEnd())
            group.Ranges = found.value();
    }
    // This list includes deleted groups and is set without a layout signal, so a model with a view
    // attached needs reload() instead.
    m_groups = groups;
    settings()->setRefGroups(m_groups);
    return true;
}
