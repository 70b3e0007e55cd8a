#pragma once

#include "widgets/BaseDialog.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

// Answers the program's modal dialogs in place of a person while it lives:
// every BaseDialog (Messagebox included), every dialog run through
// BaseDialog::execDialog (ComDialog and its edit dialogs) and every standard
// warning box of Messagebox::warning. Each dialog that shows takes the next
// queued answer, or the default answer once the queue is empty; the text and
// window title of each dialog are recorded in the order they showed.
//
// Answers: for a Messagebox QDialog::Accepted presses "ok", QDialog::Rejected
// "cancel"; for a QDialog the result code; for a standard warning box the
// QMessageBox::StandardButton to press (another value closes the box). An
// action may instead work the dialog itself (fill in fields, press a button);
// when the dialog is closed by the time the action returns, its returned
// value is not applied.
class DialogAnswerer
{
public:
    using Action = std::function<int(QWidget *dialog)>;

    explicit DialogAnswerer(const QList<int> &answers = {}, int defaultAnswer = QDialog::Accepted);
    // Restores the answerer that was installed before.
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;

    void answer(int result);
    void answerWith(Action action);

    QStringList texts() const { return m_texts; }
    QStringList titles() const { return m_titles; }
    QString lastText() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }
    int shownCount() const { return m_texts.size(); }
    // Queued answers not used yet.
    int pendingCount() const { return m_queue.size(); }
    // Dialogs that stayed open after the default answer and were closed by
    // force so that a test cannot hang.
    int forcedCloses() const { return m_forcedCloses; }

private:
    int respond(QWidget *dialog, const QString &text);

    BaseDialog::TestAnswerer m_previous;
    QList<Action> m_queue;
    int m_defaultAnswer = 1;
    QStringList m_texts;
    QStringList m_titles;
    QPointer<QWidget> m_lastDefaulted;
    int m_forcedCloses = 0;
};
