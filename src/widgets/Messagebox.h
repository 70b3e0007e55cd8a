#pragma once

#include "widgets/BaseDialog.h"

#include <QMessageBox>

class QLabel;
class QPushButton;

// The program's own message box: a notice with "ok", or a question with
// "cancel" shown as well. The caller connects okSignal (and cancelSignal)
// before exec; the connected code runs before exec returns. "ok" is the
// default button: Return and Enter press it, or "cancel" while that has the
// keyboard focus.
class Messagebox : public BaseDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Messagebox)

public:
    explicit Messagebox(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // Whether the box shows the whole of its text: the box keeps its size,
    // and a text longer than it holds is cut off at the bottom.
    bool showsWholeText();
    void setCancelVisible(bool visible);

    // Shows text as a notice and returns once the operator closed it.
    static void inform(const QString &text);
    // Asks text as a question with "ok" and "cancel"; true when the operator
    // chose "ok". The title is the box's own ("Attention") unless one is
    // given.
    static bool confirm(const QString &text, const QString &title = QString());

    // The standard warning box (start-up and printing failures, the save
    // prompts of two setup screens). It goes through the same test seam as
    // every dialog; returns the button pressed.
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

signals:
    void okSignal();
    void cancelSignal();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QString testAnswerText() const override;
    // QDialog::Accepted presses "ok"; any other answer presses "cancel" when
    // it is shown, and "ok" on a notice, which has no other button.
    void applyTestAnswer(int answer) override;

private:
    void okClicked();
    void cancelClicked();

    QLabel *m_contentLable = nullptr;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};
