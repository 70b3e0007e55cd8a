#pragma once

#include "widgets/ComDialog.h"

#include <memory>

class UserModel;

namespace Ui {
class NewUserDlg;
}

// Creates a login account: login name (letters and digits), display name,
// password with its confirmation and the group. The fields are checked in a
// fixed order and the first failure is shown; the dialog closes once the
// account is stored.
class NewUserDlg : public ComDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewUserDlg)

public:
    explicit NewUserDlg(UserModel *model, QWidget *parent = nullptr);
    ~NewUserDlg() override;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    UserModel *m_model = nullptr;
    std::unique_ptr<Ui::NewUserDlg> m_ui;
};
