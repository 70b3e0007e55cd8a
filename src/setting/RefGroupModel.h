#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the reference-group setup screen over the reference groups
// with their limits. Its loader also fills the cache of the settings object at
// start-up, on a temporary model.
class RefGroupModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefGroupModel)

public:
    // An empty model; reads nothing.
    explicit RefGroupModel(QObject *parent = nullptr);
    ~RefGroupModel() override;

    // The rows, columns and cell data shown come with the setup screen.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Reads every group, deleted ones included, and every range row; gives
    // each group the limits of the range row of its RefRangeID (the later row
    // when two share it; none leaves the list empty) and hands all groups to
    // the settings object. False, handing nothing over, when a read fails.
    bool load();

private:
    QVector<RefGroupInfo> m_groups;
};
