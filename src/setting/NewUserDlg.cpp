/*
 * Collects the entries of a new login account and hands them to the caller's UserModel as one
 * UserInfo. The OK handler tests the entries first; a failed test or a refused add shows a message
 * and leaves the dialog open with what was typed. Only a successful add reaches accept(), so an
 * accepted result tells the caller that the model took the user.
 */
#include "setting/NewUserDlg.h"

#include "setting/UserModel.h"
#include "widgets/LineEditHelpers.h"
#include "widgets/Messagebox.h"

#include "ui_NewUserDlg.h"

NewUserDlg::NewUserDlg(UserModel *model, QWidget *parent) : ComDialog(parent), m_model(model), m_ui(new Ui::NewUserDlg)
{
    m_ui->setupUi(this);
    setTitle(QObject::tr("New"));
    setRegExpValidator(m_ui->editUserID, QStringLiteral("[a-zA-Z0-9]+$"));
    setNameValidator(m_ui->editName);
    m_ui->radioBtnCommonUser->setChecked(true);
    m_ui->editUserID->setFocus();
}

// Defaulted here, where Ui::NewUserDlg is complete: the unique_ptr has to delete it, and the
// header only declares it.
NewUserDlg::~NewUserDlg() = default;

void NewUserDlg::on_btnOk_clicked()
{
    // Taken as typed: names and passwords are not trimmed.
    const QString loginName = m_ui->editUserID->text();
    const QString name = m_ui->editName->text();
    const QString password = m_ui->editPasswd->text();

    QString problem;
    if (loginName.isEmpty())
        problem = QObject::tr("The user id cannot be empty!");
    else if (name.isEmpty())
        problem = QObject::tr("The name cannot be empty!");
    else if (password.isEmpty())
        problem = QObject::tr("The password cannot be empty!");
    else if (m_model->nameExists(loginName))
        problem = QObject::tr("The user name already exists.");
    else if (m_ui->editConfirmPasswd->text() != password)
        problem = QObject::tr("The password is different from the confirm password!");
    if (!problem.isEmpty()) {
        Messagebox::inform(problem);
        return;
    }

    UserInfo user;
    user.UserID = loginName;
    user.UserName = name;
    user.Password = password;
    // Without a checked admin button the user gets the common group, which the constructor
    // preselects.
    user.GroupID = m_ui->radioBtnAdmin->isChecked() ? USER_GROUP_ADMIN : USER_GROUP_COMMON;
    if (!m_model->add(user)) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    accept();
}

void NewUserDlg::on_btnCancel_clicked()
{
    reject();
}
