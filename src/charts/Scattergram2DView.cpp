/*
 * Joins the labels and the OpenGL view of one scattergram and passes type, geometry and points on
 * to that view. The type set last decides how setData caps and classes the values, so setType has
 * to come before setData. grabImage renders on request, without the widget being shown.
 */
#include "charts/Scattergram2DView.h"

#include "charts/ScatterScene.h"
#include "charts/Scattergram_view.h"
#include "ui_Scattergram2DView.h"

Scattergram2DView::Scattergram2DView(QWidget *parent, bool printMode)
    : QWidget(parent), m_ui(std::make_unique<Ui::Scattergram2DView>())
{
    m_ui->setupUi(this);
    // The view takes its clear colour when OpenGL is initialised, so this has to happen before the
    // first paint or grab.
    if (printMode)
        m_ui->glWidget->setBackground(Qt::white, true);
}

Scattergram2DView::~Scattergram2DView() = default;

Scattergram_view *Scattergram2DView::glView() const
{
    return m_ui->glWidget;
}

void Scattergram2DView::setTitles(const QString &xText, const QString &yText, const QString &title)
{
    // The GL view overlaps the labels at its stored geometry.
    m_ui->xLabel->setText(xText);
    m_ui->xLabel->raise();
    m_ui->yLabel->setText(yText);
    m_ui->yLabel->raise();
    m_ui->titleLabel->setText(title);
}

void Scattergram2DView::setType(int type)
{
    m_type = type;
    m_ui->glWidget->setScatterType(type);
    m_ui->titleLabel->setStyleSheet(type == 2 ? QStringLiteral("color:#ff0000") : QStringLiteral("color:#ffffff"));
}

void Scattergram2DView::setViewport(int x, int y, int width, int height)
{
    m_ui->glWidget->setViewport(x, y, width, height);
}

void Scattergram2DView::setData(
    const QVector<double> &yValues, const QVector<double> &xValues, const QVector<double> &classes)
{
    m_ui->glWidget->setPoints(scatterPoints(m_type, yValues, xValues, classes));
}

void Scattergram2DView::updateView()
{
    m_ui->glWidget->update();
}

void Scattergram2DView::clear()
{
    m_ui->glWidget->setPoints({});
}

QImage Scattergram2DView::grabImage(QSize size)
{
    Scattergram_view *view = m_ui->glWidget;
    // A view never shown has not been placed yet; grabbing its framebuffer
    // initialises OpenGL and paints it at that geometry.
    view->applyViewport();
    const QImage picture = view->grabFramebuffer();
    // The view is asked after the grab, since one never shown has no OpenGL resources before it.
    if (picture.isNull() || !view->isValid())
        return QImage();
    // Fast scaling repeats or drops whole pixels, so the class colours are not mixed with their
    // neighbours.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
