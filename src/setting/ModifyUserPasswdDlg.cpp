#include "setting/ModifyUserPasswdDlg.h"

#include "setting/UserModel.h"
#include "widgets/Messagebox.h"

#include "ui_ModifyUserPasswdDlg.h"

ModifyUserPasswdDlg::ModifyUserPasswdDlg(UserModel *model, int accountId, QWidget *parent)
    : ComDialog(parent), m_model(model), m_accountId(accountId), m_ui(new Ui::ModifyUserPasswdDlg)
{
    m_ui->setupUi(this);
    setTitle(QObject::tr("Modify password"));
}

ModifyUserPasswdDlg::~ModifyUserPasswdDlg() = default;

void ModifyUserPasswdDlg::on_btnSave_clicked()
{
    if (!m_model->checkPassword(m_accountId, m_ui->editOld->text())) {
        Messagebox::inform(QObject::tr("The old password is incorrect!"));
        return;
    }
    const QString password = m_ui->editNew->text();
    // An empty password would let anyone who knows the login name in.
    if (password.isEmpty()) {
        Messagebox::inform(QObject::tr("The password cannot be empty!"));
        return;
    }
    if (m_ui->editConfirm->text() != password) {
        Messagebox::inform(QObject::tr("The password is different from the confirm password!"));
        return;
    }
    if (!m_model->setPassword(m_accountId, password)) {
        Messagebox::inform(QObject::tr("Failed to change password!"));
        return;
    }
    accept();
}

void ModifyUserPasswdDlg::on_btnCancel_clicked()
{
    reject();
}
