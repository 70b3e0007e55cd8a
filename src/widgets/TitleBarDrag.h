#pragma once

#include <QPoint>

class QEvent;
class QWidget;

// Moves a frameless window by the mouse's travel while its title bar is held.
// The dialogs feed it the events of their own title bar from eventFilter.
class TitleBarDrag
{
public:
    // Handles a press, move or release on the title bar and moves window;
    // true when the event was one of these and is consumed.
    bool handle(QWidget *window, QEvent *event);

private:
    bool m_pressed = false;
    QPoint m_pressGlobal;
    QPoint m_pressTopLeft;
};
