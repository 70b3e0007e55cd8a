#pragma once

#include "widgets/ComDialog.h"

#include <memory>

class UserModel;

namespace Ui {
class ModifyUserPasswdDlg;
}

// Changes the password of one account. The account's old password is asked
// for every time, also of an administrator, and checked by the user table's
// login check; the new one may not be empty and must be typed twice.
class ModifyUserPasswdDlg : public ComDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModifyUserPasswdDlg)

public:
    ModifyUserPasswdDlg(UserModel *model, int accountId, QWidget *parent = nullptr);
    // The change the login demands after the account was admitted with the
    // initial password: the old password was checked by that login and is
    // not asked again; the new one may not be the initial password either.
    // The password is stored through the user table, before the account
    // becomes the current user.
    explicit ModifyUserPasswdDlg(int admittedAccountId, QWidget *parent = nullptr);
    ~ModifyUserPasswdDlg() override;

private slots:
    void on_btnSave_clicked();
    void on_btnCancel_clicked();

private:
    bool storePassword(const QString &password);

    UserModel *m_model = nullptr;
    int m_accountId = 0;
    std::unique_ptr<Ui::ModifyUserPasswdDlg> m_ui;
};
