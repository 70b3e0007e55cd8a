#include "app/NavigateWgt.h"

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
    // The buttons sit 2 px further apart than the layout spacing says.
    const qreal x0 = g.Left + (g.Spacing + g.ItemWidth + 2) * m_paintIndex + 1;
    const qreal width = g.ItemWidth;
    const qreal y = g.ItemHeight + g.Top - g.Inset;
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
