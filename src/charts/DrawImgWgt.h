#pragma once

#include <QImage>
#include <QWidget>

// Paints one stored picture stretched over the whole widget, on the charts'
// dark background. Shows a ready picture of a histogram or scattergram that
// came with a result instead of its data.
class DrawImgWgt : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawImgWgt)

public:
    explicit DrawImgWgt(QWidget *parent = nullptr);

    // Keeps a copy of the picture and schedules a repaint.
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
