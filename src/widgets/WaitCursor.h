#pragma once

#include <QApplication>

// The wait cursor over every window of the program while it lives: for work
// that keeps the GUI thread busy for a while, such as a long print or export.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};
