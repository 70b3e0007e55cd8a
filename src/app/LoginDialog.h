#pragma once

#include "common/SetupRecords.h"
#include "widgets/TitleBarDrag.h"

#include <QDialog>
#include <QVector>

#include <memory>

namespace Ui {
class LoginDialog;
}

// The login: the typed login name and password are checked against the user
// accounts, and the user found becomes the settings object's current user.
// Run with QDialog::exec (through BaseDialog::execDialog); Accepted means a
// user is logged in and current. An account admitted with the initial
// password is accepted only once its password has been changed. Used at start-up and by the main window's
// change-user button.
class LoginDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginDialog)

public:
    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

protected:
    // Drags the frameless dialog by its title bar.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_btn_login_clicked();
    void on_btn_exit_clicked();

private:
    // UserTable::matchingRow on a worker thread; returns once it is done.
    int matchingRowAside(const QVector<UserInfo> &candidates, const QString &password);

    // Asks for a new password of an account admitted with the initial one;
    // true once it is stored, false when the user cancels.
    bool replaceInitialPassword(int accountId);

    std::unique_ptr<Ui::LoginDialog> m_ui;
    TitleBarDrag m_drag;
};
