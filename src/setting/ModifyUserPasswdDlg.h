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
    ~ModifyUserPasswdDlg() override;

private slots:
    void on_btnSave_clicked();
    void on_btnCancel_clicked();

private:
    UserModel *m_model = nullptr;
    int m_accountId = 0;
    std::unique_ptr<Ui::ModifyUserPasswdDlg> m_ui;
};
