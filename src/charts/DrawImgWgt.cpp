#include "charts/DrawImgWgt.h"

#include <QPainter>

DrawImgWgt::DrawImgWgt(QWidget *parent) : QWidget(parent) { }

void DrawImgWgt::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void DrawImgWgt::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // The default pen outlines the dark rectangle; an empty picture leaves it.
    painter.setBrush(QColor(0x1c, 0x20, 0x2b));
    painter.drawRect(rect());
    if (m_image.isNull())
        return;
    painter.drawImage(QPoint(0, 0), m_image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
