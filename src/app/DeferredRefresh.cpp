#include "app/DeferredRefresh.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

DeferredRefresh::DeferredRefresh(QObject *parent) : QObject(parent) { }

DeferredRefresh::~DeferredRefresh()
{
    watchWindows(false);
}

void DeferredRefresh::request(int key, const std::function<void()> &call)
{
    if (!call)
        return;
    m_waiting.insert(key, call);
    runWaiting();
}

void DeferredRefresh::runWaiting()
{
    // A refresh that opens a dialog may store more results meanwhile; the
    // running call takes their refreshes too once it is back.
    if (m_running)
        return;
    m_running = true;
    while (!m_waiting.isEmpty() && !QApplication::activeModalWidget()) {
        const std::function<void()> call = m_waiting.take(m_waiting.firstKey());
        call();
    }
    m_running = false;
    watchWindows(!m_waiting.isEmpty());
}

void DeferredRefresh::watchWindows(bool watch)
{
    if (watch == m_watching || !qApp)
        return;
    m_watching = watch;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool DeferredRefresh::eventFilter(QObject *watched, QEvent *event)
{
    // A window that hides may have been the last modal one; it is checked
    // once the hiding is done and the modal state has settled.
    if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
        QTimer::singleShot(0, this, &DeferredRefresh::runWaiting);
    return QObject::eventFilter(watched, event);
}
