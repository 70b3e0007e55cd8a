/*
 * Changes a password on one of two routes that share the Save slot and are told apart by m_model.
 * With a model, the old password is checked and the new one is stored through it; without one, the
 * old password is not asked for and the user table is written directly. The checks run one after
 * another, and the first that fails shows its message and leaves the dialog open. The dialog is
 * accepted only after the password was stored.
 */
#include "setting/ModifyUserPasswdDlg.h"

#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/UserTable.h"
#include "setting/UserModel.h"
#include "widgets/Messagebox.h"

#include "ui_ModifyUserPasswdDlg.h"

ModifyUserPasswdDlg::ModifyUserPasswdDlg(UserModel *model, int accountId, QWidget *parent)
    : ComDialog(parent), m_model(model), m_accountId(accountId), m_ui(new Ui::ModifyUserPasswdDlg)
{
    m_ui->setupUi(this);
    setTitle(QObject::tr("Modify password"));
}

// m_model keeps its default of null here, and that alone selects the direct route in the Save slot
// and in storePassword.
ModifyUserPasswdDlg::ModifyUserPasswdDlg(int admittedAccountId, QWidget *parent)
    : ComDialog(parent), m_accountId(admittedAccountId), m_ui(new Ui::ModifyUserPasswdDlg)
{
    m_ui->setupUi(this);
    setTitle(QObject::tr("Modify password"));
    m_ui->label->hide();
    m_ui->editOld->hide();
    m_ui->editNew->setFocus();
}

ModifyUserPasswdDlg::~ModifyUserPasswdDlg() = default;

void ModifyUserPasswdDlg::on_btnSave_clicked()
{
    // The test of m_model comes first, so without a model neither the null pointer nor the hidden
    // edit is used.
    if (m_model && !m_model->checkPassword(m_accountId, m_ui->editOld->text())) {
        Messagebox::inform(QObject::tr("The old password is incorrect!"));
        return;
    }
    // Taken as typed, without trimming: spaces count as part of the password, and a password of
    // spaces is not empty.
    const QString password = m_ui->editNew->text();
    // An empty password would let anyone who knows the login name in.
    if (password.isEmpty()) {
        Messagebox::inform(QObject::tr("The password cannot be empty!"));
        return;
    }
    // Anyone who has read the manual knows the initial password.
    if (!m_model && password == QLatin1String(UserTable::InitialAdminPassword)) {
        Messagebox::inform(QObject::tr("The new password cannot be the initial password!"));
        return;
    }
    // An exact comparison, so a difference in case or a trailing space is refused.
    if (m_ui->editConfirm->text() != password) {
        Messagebox::inform(QObject::tr("The password is different from the confirm password!"));
        return;
    }
    if (!storePassword(password)) {
        Messagebox::inform(QObject::tr("Failed to change password!"));
        return;
    }
    accept();
}

bool ModifyUserPasswdDlg::storePassword(const QString &password)
{
    if (m_model)
        return m_model->setPassword(m_accountId, password);
    return UserTable(Manager_DataBase::getDatabase(BASE_DATABASE)).setPassword(m_accountId, password);
}

void ModifyUserPasswdDlg::on_btnCancel_clicked()
{
    reject();
}
