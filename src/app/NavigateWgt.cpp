#include "app/NavigateWgt.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
// The checked button's colour, which is also the page area's.
const QColor JoinColor(0x96, 0xC3, 0xC7);
} // namespace

NavigateWgt::NavigateWgt(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
}

void NavigateWgt::setCurrentIndex(int index)
{
    m_currentIndex = index;
    m_paintIndex = index;
    update();
}

void NavigateWgt::setGeometryInfo(const NavigateGeometryInfo &info)
{
    m_geometry = info;
    update();
}

void NavigateWgt::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_paintIndex == -1)
        return;

    const NavigateGeometryInfo &g = m_geometry;
    // Under the checked button as laid out; the computed place only serves a
    // strip whose layout holds no such button.
    qreal x0 = g.Left + (g.Spacing + g.ItemWidth) * m_paintIndex;
    qreal width = g.ItemWidth;
    qreal y = g.ItemHeight + g.Top - g.Inset;
    if (const QWidget *button = itemWidget(m_paintIndex)) {
        x0 = button->x();
        width = button->width();
        y = button->y() + button->height() - g.Inset;
    }
    const qreal r = g.Radius;

    // From the button's lower part down into the page area, widening with a
    // concave quarter circle on each side.
    QPainterPath path;
    path.moveTo(x0, y);
    path.lineTo(x0 + width, y);
    path.arcTo(QRectF(x0 + width, y - r, 2 * r, 2 * r), 180, 90);
    path.lineTo(x0 - r, y + r);
    path.arcTo(QRectF(x0 - 2 * r, y - r, 2 * r, 2 * r), 270, 90);
    path.closeSubpath();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(JoinColor, 1, Qt::SolidLine));
    painter.setBrush(JoinColor);
    painter.drawPath(path);
}

QWidget *NavigateWgt::itemWidget(int index) const
{
    const QLayout *strip = layout();
    if (!strip || index < 0)
        return nullptr;
    int position = 0;
    for (int i = 0; i < strip->count(); ++i) {
        QWidget *widget = strip->itemAt(i)->widget();
        if (!widget)
            continue;
        if (position++ == index)
            return widget;
    }
    return nullptr;
}
