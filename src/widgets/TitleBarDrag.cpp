/*
 * Turns mouse events on a title bar into window moves by keeping the grabbed point from press to
 * release.
 */
#include "widgets/TitleBarDrag.h"

#include <QMouseEvent>
#include <QWidget>

bool TitleBarDrag::handle(QWidget *window, QWidget *bar, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = true;
        m_pressOffset = bar->mapTo(window, mouse->pos());
        return true;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // With the pointer at 500,300 and an offset of 40,10 the window goes to 460,290.
        if (m_pressed)
            window->move(mouse->screenPos().toPoint() - m_pressOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        return true;
    default:
        return false;
    }
}
