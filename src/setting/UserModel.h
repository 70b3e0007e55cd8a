#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the user management screen over the login accounts: login
// name, display name and group, with filler rows up to 20. An administrator's
// list is the whole user table; a common user's holds only his own account.
// Passwords only pass through to the user table, which stores and checks them;
// the model never shows, compares or keeps one. Its loader also fills the
// cache of the settings object at start-up, on a temporary model.
class UserModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserModel)

public:
    // An empty model; reads nothing.
    explicit UserModel(QObject *parent = nullptr);
    ~UserModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads every account; on success hands them to the settings object.
    // False, with the settings object unchanged, when the read fails.
    bool load();
    // Takes the accounts the settings object holds; a common user keeps only
    // his own. Announced as a layout change.
    void reload();

    // The accounts listed, in table order.
    int userCount() const { return m_users.size(); }
    // The account of a list row; a default record outside the list.
    UserInfo userAt(int row) const;

    // Whether a listed account has exactly this login name.
    bool nameExists(const QString &loginName) const;
    // Whether the user table's login check admits the listed account with this
    // ID and password; false for an ID not listed.
    bool checkPassword(int id, const QString &password);

    // Administrators only. Stores the account (the password in its protected
    // form); on success user.ID is the new row id and the list and the settings
    // object have it.
    bool add(UserInfo &user);
    // Administrators only, and never the logged-in account or the last
    // administrator account. On success the list and the settings object drop
    // it.
    bool remove(int id);
    // A common user may change only his own password. The list is unchanged.
    bool setPassword(int id, const QString &password);

private:
    void announceLayoutChange();

    QVector<UserInfo> m_users;
};
