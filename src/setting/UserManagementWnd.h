#pragma once

#include "widgets/BaseContentWidget.h"

#include <QModelIndex>

#include <memory>

class UserModel;

namespace Ui {
class UserManagementWnd;
}

// "User Setup": the login accounts. An administrator creates and deletes
// accounts and changes any account's password; a common user sees only his
// own account and changes its password. Every password change asks for the
// account's old password. The page follows each new login, also while hidden.
class UserManagementWnd : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserManagementWnd)

public:
    // Accounts the program supports at most.
    static constexpr int MaxUsers = 200;

    explicit UserManagementWnd(QWidget *parent = nullptr);
    ~UserManagementWnd() override;

    void enterPage() override;

private slots:
    void on_btnNew_clicked();
    void on_btnDelete_clicked();
    void on_btnModify_clicked();
    void slotCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void slotCurrentUserChanged();

private:
    // The listed row that is current, or -1.
    int currentListRow() const;

    UserModel *m_model = nullptr;
    std::unique_ptr<Ui::UserManagementWnd> m_ui;
};
