#include "app/LoginDialog.h"

#include "common/CommonFunctions.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/UserTable.h"
#include "setting/ModifyUserPasswdDlg.h"
#include "widgets/Messagebox.h"

#include "ui_LoginDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent), m_ui(new Ui::LoginDialog)
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(tr("Corvane Application"));
    // Named before the first show, so the dialog-base rules of the
    // application style sheet apply to them.
    m_ui->title->setObjectName(QStringLiteral("baseDialogWgt"));
    m_ui->frame->setObjectName(QStringLiteral("baseDialogContentWgt"));
    m_ui->title->installEventFilter(this);
    setLineEditRegExp(m_ui->lineEdit_name, QStringLiteral("[a-zA-Z0-9]+$"));
}

LoginDialog::~LoginDialog() = default;

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->title && m_drag.handle(this, m_ui->title, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::on_btn_login_clicked()
{
    // The texts as typed: blanks are part of a password.
    const QString loginName = m_ui->lineEdit_name->text();
    const QString password = m_ui->lineEdit_pwd->text();

    UserInfo user;
    UserTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    QVector<UserInfo> candidates;
    const int row = table.selectByLoginName(loginName, candidates) ? matchingRowAside(candidates, password) : -1;
    if (row >= 0) {
        table.admit(candidates.at(row), password, user);
        // Nobody works with the initial password: the account stays locked
        // (and the previous user current) until it has another one.
        if (password == QLatin1String(UserTable::InitialAdminPassword) && !replaceInitialPassword(user.ID))
            return;
        SettingInterface *settings = SingletonManager::instance()->settings();
        settings->setCurrentUser(user.ID);
        // Accepted only once the account is really the current user: a user
        // missing from the cached table must not leave the previous one
        // signing the work.
        if (settings->currentUser().ID == user.ID) {
            accept();
            return;
        }
    }

    Messagebox box;
    box.setText(QObject::tr("Please check the name or password and try again"));
    box.exec();
}

int LoginDialog::matchingRowAside(const QVector<UserInfo> &candidates, const QString &password)
{
    // The password check takes a good part of a second by design. It runs
    // on a worker thread while this one keeps painting under a wait cursor;
    // the dialog takes no input until it is done.
    QFutureWatcher<int> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
    // Disabled, the dialog drops clicks and keys instead of keeping them for
    // later; the focus goes back where it was.
    const QPointer<QWidget> focused = focusWidget();
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    watcher.setFuture(
        QtConcurrent::run([candidates, password] { return UserTable::matchingRow(candidates, password); }));
    if (!watcher.isFinished())
        loop.exec();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (focused)
        focused->setFocus();
    return watcher.result();
}

bool LoginDialog::replaceInitialPassword(int accountId)
{
    Messagebox::inform(QObject::tr("The initial password must be changed before first use."));
    ModifyUserPasswdDlg change(accountId, this);
    return change.exec() == QDialog::Accepted;
}

void LoginDialog::on_btn_exit_clicked()
{
    reject();
}
