#pragma once

#include "widgets/TitleBarDrag.h"

#include <QWidget>
#include <functional>

class QDialog;
class QEventLoop;
class QLabel;

// The frameless, application-modal dialog base with its own event loop and a
// title bar that drags the window. exec returns nothing: callers connect the
// dialog's signals before exec, and the connected code runs while the dialog
// closes, before exec returns. Subclasses build their form on contentWidget().
//
// Every modal dialog of the program (these, the QDialog-based ones and the
// standard warning boxes) passes through one test seam: with a test answerer
// installed, the answerer is called once the dialog shows, inside its running
// event loop, with the dialog and its text, and the answer it returns is
// applied as a person would answer, unless the answerer closed the dialog
// itself. While the dialog stays open the answerer is asked again.
class BaseDialog : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaseDialog)

public:
    // Returns the answer for the dialog: for a BaseDialog see applyTestAnswer,
    // for a QDialog the result code, for a standard warning box the
    // QMessageBox::StandardButton to press (any other value closes the box).
    using TestAnswerer = std::function<int(QWidget *dialog, const QString &text)>;

    explicit BaseDialog(QWidget *parent = nullptr);
    ~BaseDialog() override;

    QWidget *contentWidget() const { return m_contentWgt; }
    void setTitle(const QString &title);
    QString title() const;

    // Shows the dialog and runs its event loop until the dialog is closed.
    // A dialog that was never placed is centred on its parent's window, else
    // on the active window, else on the screen.
    void exec();

    // Installs the test answerer; an empty function removes it.
    static void setTestAnswerer(TestAnswerer answerer);
    static TestAnswerer testAnswerer();
    // Runs QDialog::exec of dialog through the test seam; the answerer sees
    // the text of a QMessageBox and the window title of other dialogs. A
    // dialog that was never placed is centred as exec does.
    static int execDialog(QDialog *dialog);

    // Moves a window that is about to show to the centre of its parent's
    // window, else of the active window, else of the screen, wholly on the
    // screen. Placed by the program, the window also stays where the window
    // manager is told, so its position reads right for a later drag or a
    // box centred on it.
    static void centreOnActiveWindow(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The text a test answerer is shown: the title here.
    virtual QString testAnswerText() const;
    // Answers the running dialog for a test: closes it here. Subclasses map
    // the answer onto their own buttons.
    virtual void applyTestAnswer(int answer);

private:
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_contentWgt = nullptr;
    QEventLoop *m_loop = nullptr;
    TitleBarDrag m_drag;
};
