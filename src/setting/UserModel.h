#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the user management screen over the user accounts. Its loader
// also fills the cache of the settings object at start-up, on a temporary
// model.
class UserModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserModel)

public:
    // An empty model; reads nothing.
    explicit UserModel(QObject *parent = nullptr);
    ~UserModel() override;

    // The rows, columns and cell data shown come with the setup screen.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Reads every account; on success hands them to the settings object.
    // False, with the settings object unchanged, when the read fails.
    bool load();

private:
    QVector<UserInfo> m_users;
};
