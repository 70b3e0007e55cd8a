#pragma once

#include "widgets/BaseDialog.h"

class QEventLoop;

// The small window start-up shows while it changes the base database (new or
// changed indexes, an older layout): on a large database that takes seconds
// in which the program would otherwise show nothing at all. It has no button
// and is closed by deleting it once the work is done.
class DatabaseUpdateNotice : public BaseDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseUpdateNotice)

public:
    explicit DatabaseUpdateNotice(QWidget *parent = nullptr);
    ~DatabaseUpdateNotice() override;

    // Shows the window and returns once it has painted, so that it is on the
    // screen before the work that follows holds the event loop; after a
    // second at most, should the window system not show it.
    void showPainted();

protected:
    bool event(QEvent *event) override;

private:
    bool m_painted = false;
    QEventLoop *m_waiting = nullptr; // showPainted's wait, while it runs
};
