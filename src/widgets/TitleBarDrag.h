#pragma once

#include <QPoint>

class QEvent;
class QWidget;

// Moves a frameless window with the mouse while its title bar is held: the
// point pressed stays under the pointer. The dialogs feed it the events of
// their own title bar from eventFilter.
class TitleBarDrag
{
public:
    // Handles a press, move or release on bar (a child of window) and moves
    // window; true when the event was one of these and is consumed.
    bool handle(QWidget *window, QWidget *bar, QEvent *event);

private:
    bool m_pressed = false;
    // The pressed point in window coordinates. Only the pointer's global
    // position is taken from the system: under a window manager the window's
    // own position may still read 0,0 when the first press comes.
    QPoint m_pressOffset;
};
