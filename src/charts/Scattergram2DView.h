#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>
#include <memory>

class Scattergram_view;

namespace Ui {
class Scattergram2DView;
}

// One scattergram of a sample (DIFF or BASO) in a frame with its title and
// axis names; the points are drawn by the OpenGL view in its middle. Report
// builders create it without a parent, never show it, and take its picture
// with grabImage.
class Scattergram2DView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Scattergram2DView)

public:
    // printMode draws black points on white, for printing without colour.
    explicit Scattergram2DView(QWidget *parent = nullptr, bool printMode = false);
    ~Scattergram2DView() override;

    void setTitles(const QString &xText, const QString &yText, const QString &title);
    // The scatter type of Scattergram_view::setScatterType; type 2 shows the
    // title in red. The y cap and the class-1 rule of the type apply at the
    // next setData.
    void setType(int type);
    int type() const { return m_type; }
    // The GL view's geometry inside the frame.
    void setViewport(int x, int y, int width, int height);
    // Point i is (xValues[i], yValues[i]) of class classes[i], up to the
    // shortest of the three. y values are capped at 120 for type 1 and at 255
    // otherwise; for types 1 and 2 a point with y below 15 is of class 1.
    void setData(const QVector<double> &yValues, const QVector<double> &xValues, const QVector<double> &classes);
    void updateView();
    void clear();
    // The GL view's picture scaled to exactly size, also for a view never
    // shown; a null image when OpenGL cannot render.
    QImage grabImage(QSize size);

    Scattergram_view *glView() const;

private:
    std::unique_ptr<Ui::Scattergram2DView> m_ui;
    int m_type = 0;
};
