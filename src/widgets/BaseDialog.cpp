#include "widgets/BaseDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

BaseDialog::TestAnswerer &answererSlot()
{
    static BaseDialog::TestAnswerer answerer;
    return answerer;
}

// Asks the test answerer once the event loop that runs dialog takes its next
// turn, applies the answer, and asks again while the dialog stays open.
void scheduleTestAnswer(QWidget *dialog, std::function<QString()> text, std::function<void(int)> apply)
{
    QTimer::singleShot(0, dialog, [dialog, text, apply] {
        if (!answererSlot() || !dialog->isVisible())
            return;
        // Copied: the answerer may replace itself while it runs.
        const BaseDialog::TestAnswerer answerer = answererSlot();
        const QPointer<QWidget> guard(dialog);
        const int answer = answerer(dialog, text());
        // An answerer that closed the dialog itself has answered already.
        if (!guard || !guard->isVisible())
            return;
        apply(answer);
        if (guard && guard->isVisible())
            scheduleTestAnswer(dialog, text, apply);
    });
}

// Whether window is dialog or one of the windows it opened (a combo box's
// list, a box it shows in turn).
bool isFromDialog(const QWidget *window, const QWidget *dialog)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        if (w == dialog)
            return true;
    }
    return false;
}

// Gives the keyboard to a modal dialog that shows. A popup list of another
// window is closed first: one left open holds every key until it is clicked
// away (the file-name completion list of a file dialog stays open when Return
// in the file name accepts the dialog). The window manager is then asked to
// activate the dialog, and where the dialog's window already has the input
// focus, the program's own idea of the active window follows it.
void takeKeyboard(QWidget *dialog)
{
    if (!dialog->isVisible())
        return;
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (isFromDialog(popup, dialog))
            break;
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    // A window not on the screen yet is activated as it maps, by the window
    // manager or the program; asked before, X refuses the focus.
    QWindow *window = dialog->windowHandle();
    if (dialog->isActiveWindow() || !window || !window->isExposed())
        return;
    dialog->raise();
    dialog->activateWindow();
    if (QGuiApplication::focusWindow() == window)
        QApplication::setActiveWindow(dialog);
}

// A modal dialog takes the keyboard as it shows, and takes it back should
// another window of the program take it while the dialog runs: closing a file
// dialog, the window manager hands the activation back to the window under
// it, often after the next dialog has shown, and that window, blocked by the
// dialog, drops every key. Other programs' windows are left alone. The
// returned connection is closed once the dialog has run.
QMetaObject::Connection takeKeyboardWhileRunning(QWidget *dialog)
{
    takeKeyboard(dialog);
    QTimer::singleShot(0, dialog, [dialog] { takeKeyboard(dialog); });
    return QObject::connect(qApp, &QGuiApplication::focusWindowChanged, dialog, [dialog] {
        QWidget *active = QApplication::activeWindow();
        if (active && QApplication::activeModalWidget() == dialog && !isFromDialog(active, dialog))
            QTimer::singleShot(0, dialog, [dialog] { takeKeyboard(dialog); });
    });
}

} // namespace

BaseDialog::BaseDialog(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::NoFocus);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName("baseDialogWgt");
    m_titleBar->setFixedHeight(30);
    m_titleBar->setMouseTracking(true);
    m_titleLabel = new QLabel("default text", m_titleBar);
    m_titleLabel->setObjectName("baseDialogLableTitle");
    auto *titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(5, 0, 0, 0);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();

    m_contentWgt = new QWidget(this);
    m_contentWgt->setObjectName("baseDialogContentWgt");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_contentWgt);

    m_titleBar->installEventFilter(this);
}

BaseDialog::~BaseDialog() = default;

void BaseDialog::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
    setWindowTitle(title);
}

QString BaseDialog::title() const
{
    return m_titleLabel->text();
}

void BaseDialog::exec()
{
    if (!testAttribute(Qt::WA_Moved))
        centreOnActiveWindow(this);
    show();
    const QMetaObject::Connection keyboard = takeKeyboardWhileRunning(this);
    if (!m_loop)
        m_loop = new QEventLoop(this);
    if (answererSlot())
        scheduleTestAnswer(
            this, [this] { return testAnswerText(); }, [this](int answer) { applyTestAnswer(answer); });
    m_loop->exec(QEventLoop::DialogExec);
    QObject::disconnect(keyboard);
}

void BaseDialog::centreOnActiveWindow(QWidget *dialog)
{
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    QWidget *anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
    if (anchor == dialog || (anchor && !anchor->isVisible()))
        anchor = nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
#else
    QScreen *screen = anchor ? QGuiApplication::screenAt(anchor->frameGeometry().center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
#endif
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect placed(QPoint(), dialog->frameGeometry().size());
    placed.moveCenter(anchor ? anchor->frameGeometry().center() : available.center());
    // Wholly on the screen, the title bar above all.
    placed.moveRight(qMin(placed.right(), available.right()));
    placed.moveBottom(qMin(placed.bottom(), available.bottom()));
    placed.moveLeft(qMax(placed.left(), available.left()));
    placed.moveTop(qMax(placed.top(), available.top()));
    dialog->move(placed.topLeft());
}

void BaseDialog::setTestAnswerer(TestAnswerer answerer)
{
    answererSlot() = std::move(answerer);
}

BaseDialog::TestAnswerer BaseDialog::testAnswerer()
{
    return answererSlot();
}

int BaseDialog::execDialog(QDialog *dialog)
{
    if (answererSlot()) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        auto text = [dialog, box] {
            return box ? box->text() : dialog->windowTitle();
        };
        auto apply = [dialog, box](int answer) {
            if (!box) {
                dialog->done(answer);
                return;
            }
            // A button the box does not have: closed as by its close button.
            if (QAbstractButton *button = box->button(QMessageBox::StandardButton(answer)))
                button->click();
            else
                box->close();
        };
        scheduleTestAnswer(dialog, text, apply);
    }
    // A message box sizes itself as it shows, and centres itself then.
    if (!dialog->testAttribute(Qt::WA_Moved) && !qobject_cast<QMessageBox *>(dialog))
        centreOnActiveWindow(dialog);
    // Shown by exec on its own event loop's first turn.
    auto keyboard = std::make_shared<QMetaObject::Connection>();
    QTimer::singleShot(0, dialog, [dialog, keyboard] {
        if (dialog->isVisible())
            *keyboard = takeKeyboardWhileRunning(dialog);
    });
    // Qualified: ComDialog routes its own exec here.
    const int result = dialog->QDialog::exec();
    QObject::disconnect(*keyboard);
    return result;
}

bool BaseDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar && m_drag.handle(this, m_titleBar, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void BaseDialog::closeEvent(QCloseEvent *event)
{
    if (m_loop)
        m_loop->exit();
    event->accept();
}

QString BaseDialog::testAnswerText() const
{
    return title();
}

void BaseDialog::applyTestAnswer(int)
{
    close();
}
