#pragma once

#include <QMap>
#include <QObject>

#include <functional>

// Runs the pages' refreshes after received results were stored, but never
// while a modal dialog, message box or print preview is open: such a window
// runs its own event loop, and a page refreshed under it would change what
// the open dialog acts on (the sample a "Confirm deletion?" deletes, the
// sample an edit dialog stores its values on). A refresh asked for meanwhile
// waits and runs as soon as the last modal window has closed.
class DeferredRefresh : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeferredRefresh)

public:
    explicit DeferredRefresh(QObject *parent = nullptr);
    ~DeferredRefresh() override;

    // Runs call at once when no modal window is open, otherwise later. A
    // waiting refresh of the same key is replaced (the latest one counts);
    // waiting refreshes run in the order of their keys.
    void request(int key, const std::function<void()> &call);
    bool isWaiting() const { return !m_waiting.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runWaiting();
    void watchWindows(bool watch);

    QMap<int, std::function<void()>> m_waiting;
    bool m_running = false;
    bool m_watching = false;
};
