#include "app/DatabaseUpdateNotice.h"

#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kLongestWaitMs = 1000;
} // namespace

DatabaseUpdateNotice::DatabaseUpdateNotice(QWidget *parent) : BaseDialog(parent)
{
    setObjectName(QStringLiteral("databaseUpdateNotice"));
    setTitle(QObject::tr("Attention"));
    auto *text = new QLabel(QObject::tr("Updating the database, please wait..."), contentWidget());
    text->setObjectName(QStringLiteral("contentLable"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(15, 10, 15, 10);
    layout->addWidget(text);
    setFixedSize(300, 120);
}

DatabaseUpdateNotice::~DatabaseUpdateNotice() = default;

void DatabaseUpdateNotice::showPainted()
{
    centreOnActiveWindow(this);
    show();
    if (m_painted)
        return;
    // The window system maps the window and asks for its paint through the
    // event loop. Only its events matter here: the operator's input waits.
    QEventLoop loop;
    m_waiting = &loop;
    QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_waiting = nullptr;
}

bool DatabaseUpdateNotice::event(QEvent *event)
{
    const bool handled = BaseDialog::event(event);
    // The whole window is painted, and put on the screen, before the event
    // loop takes its next event.
    if (event->type() == QEvent::Paint) {
        m_painted = true;
        if (m_waiting)
            m_waiting->quit();
    }
    return handled;
}
