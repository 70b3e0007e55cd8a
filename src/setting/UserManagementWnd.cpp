/*
 * Lists user accounts and opens the dialogs for adding one or changing a password, all on one
 * shared UserModel. Entering the page and a change of the current user both run enterPage(), which
 * reloads the list and sets which buttons are visible. Visibility follows the user's group, while
 * the enabled state follows the current row. The slots check the group and the row again before
 * they act, so they do not depend on the state of the buttons.
 */
#include "setting/UserManagementWnd.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "setting/ModifyUserPasswdDlg.h"
#include "setting/NewUserDlg.h"
#include "setting/UserModel.h"
#include "widgets/Messagebox.h"

#include "ui_UserManagementWnd.h"

#include <QItemSelectionModel>

namespace {

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// Each group other than USER_GROUP_COMMON counts as administrator, which would include a group
// added later.
bool currentUserIsAdministrator()
{
    return settings()->currentUser().GroupID != USER_GROUP_COMMON;
}

} // namespace

UserManagementWnd::UserManagementWnd(QWidget *parent)
    : BaseContentWidget(parent), m_model(new UserModel(this)), m_ui(new Ui::UserManagementWnd)
{
    m_ui->setupUi(this);
    m_ui->tableView->setModel(m_model);
    // No row is current yet; the first row change enables the buttons.
    m_ui->btnDelete->setEnabled(false);
    m_ui->btnModify->setEnabled(false);

    connect(m_ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &UserManagementWnd::slotCurrentRowChanged);
    // The user can change while the page exists, and both the list and the visible buttons depend
    // on who it is.
    connect(settings(), &SettingInterface::currentUserChanged, this, &UserManagementWnd::slotCurrentUserChanged);
}

UserManagementWnd::~UserManagementWnd() = default;

void UserManagementWnd::enterPage()
{
    m_model->reload();
    if (m_model->userCount() > 0)
        m_ui->tableView->selectRow(0);
    const bool administrator = currentUserIsAdministrator();
    m_ui->btnNew->setVisible(administrator);
    m_ui->btnDelete->setVisible(administrator);
}

int UserManagementWnd::currentListRow() const
{
    const int row = m_ui->tableView->currentIndex().row();
    // Without a current row, or on a row past the accounts, the result is -1.
    return row >= 0 && row < m_model->userCount() ? row : -1;
}

void UserManagementWnd::slotCurrentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    // The first account can never be deleted from here.
    m_ui->btnDelete->setEnabled(current.row() != 0);
    m_ui->btnModify->setEnabled(true);
}

void UserManagementWnd::slotCurrentUserChanged()
{
    enterPage();
}

void UserManagementWnd::on_btnNew_clicked()
{
    if (!currentUserIsAdministrator())
        return;
    // Checked before the dialog opens, so nothing is typed in vain when the list is full.
    if (m_model->userCount() >= MaxUsers) {
        Messagebox::inform(QObject::tr("A maximum of %1 user accounts are supported!").arg(MaxUsers));
        return;
    }
    NewUserDlg dialog(m_model);
    dialog.exec();
}

void UserManagementWnd::on_btnDelete_clicked()
{
    if (!currentUserIsAdministrator())
        return;
    const int row = currentListRow();
    // Covers two cases at once: -1 for no account and 0 for the first account, which must stay.
    if (row <= 0)
        return;
    if (!m_model->remove(m_model->userAt(row).ID)) {
        Messagebox::inform(QObject::tr("Delete failed!"));
        return;
    }
    if (m_model->userCount() > 0)
        m_ui->tableView->selectRow(0);
}

void UserManagementWnd::on_btnModify_clicked()
{
    const int row = currentListRow();
    if (row < 0)
        return;
    // A copy, so the ID stays valid whatever the dialog does to the model.
    const UserInfo account = m_model->userAt(row);
    // A common user's list holds only his own account; checked here as well.
    if (!currentUserIsAdministrator() && account.ID != settings()->currentUser().ID)
        return;
    ModifyUserPasswdDlg dialog(m_model, account.ID);
    dialog.exec();
}
