#include "widgets/TitleBarDrag.h"

#include <QMouseEvent>
#include <QWidget>

bool TitleBarDrag::handle(QWidget *window, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = true;
        m_pressGlobal = mouse->screenPos().toPoint();
        m_pressTopLeft = window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressed)
            window->move(m_pressTopLeft + (mouse->screenPos().toPoint() - m_pressGlobal));
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        return true;
    default:
        return false;
    }
}
