#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the reference-group page over the active groups, in cached
// order. It also performs every database write of reference groups, each
// all or nothing, and keeps the settings object's group cache in step. Its
// loader fills that cache at start-up, on a temporary model. Every change of
// the list is announced as a layout change; at least 20 rows are reported.
class RefGroupModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefGroupModel)

public:
    // An empty model; reads nothing.
    explicit RefGroupModel(QObject *parent = nullptr);
    ~RefGroupModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The listed groups (the filler rows below them excluded).
    int listSize() const { return m_groups.size(); }
    // A copy of a listed group; a blank record for any other row.
    RefGroupInfo groupAt(int row) const;

    // Takes the active groups from the cache.
    void reload();
    // Whether an active group other than ignoredGroupId has exactly this name.
    bool nameExists(const QString &name, int ignoredGroupId = -1) const;

    // Moves the default mark to the group of a listed row, both rows or
    // neither; the list itself changes with the next reload.
    bool setDefault(int row);
    // Marks the group deleted and removes its custom-parameter ranges, in one
    // transaction. The group's row and its range row stay.
    bool remove(int groupId);
    // Writes a new range row and the group pointing at it, in one
    // transaction; on success group carries its new GroupID and RefRangeID.
    bool saveNew(RefGroupInfo &group);
    // Writes the group's limits and its name, ages and gender, in one
    // transaction.
    bool saveEdited(const RefGroupInfo &group);

    // Reads every group, deleted ones included, and every range row; gives
    // each group the limits of the range row of its RefRangeID (the later row
    // when two share it; none leaves the list empty) and hands all groups to
    // the settings object. False, handing nothing over, when a read fails.
    bool load();

private:
    QVector<RefGroupInfo> m_groups;
};
