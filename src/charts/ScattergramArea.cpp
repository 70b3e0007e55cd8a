/*
 * Fills one chart area from a result. Scatter points come before a stored picture, and with
 * neither the area is hidden. showView and showPicture switch between the two widgets: each shows
 * the area again, since an earlier result may have hidden it, and hides the widget not in use.
 */
#include "charts/ScattergramArea.h"

#include "charts/DrawImgWgt.h"
#include "charts/Scattergram2DView.h"
#include "common/CommonFunctions.h"
#include "common/SampleRecords.h"

namespace {

// The GL view's place inside the frame.
constexpr int kViewportX = -10;
constexpr int kViewportY = 30;
// With x at -10 the view ends at 160 in the frame, and its first ten columns fall outside.
constexpr int kViewportWidth = 170;
constexpr int kViewportHeight = 105;

// Classes of the BASO points: ordinary and highlighted.
constexpr double kBasoClass = 3.0;
constexpr double kBasoHighlightClass = 4.0;

} // namespace

void ScattergramArea::showDiff(const SampleResultData &result) const
{
    // Both coordinates are needed for a point; without them the picture serves.
    if (!result.DiffX.isEmpty() && !result.DiffY.isEmpty()) {
        view->raise();
        view->setViewport(kViewportX, kViewportY, kViewportWidth, kViewportHeight);
        view->setTitles(QStringLiteral("MAS"), QStringLiteral("LAS"), QStringLiteral("DIFF"));
        view->setData(result.DiffY, result.DiffX, result.DiffType);
        view->updateView();
        showView();
    } else if (!result.DiffChartPix.isEmpty()) {
        showPicture(result.DiffChartPix);
    } else {
        area->hide();
    }
}

void ScattergramArea::showBaso(const SampleResultData &result) const
{
    if (!result.BasoY.isEmpty()) {
        view->raise();
        view->setViewport(kViewportX, kViewportY, kViewportWidth, kViewportHeight);
        view->setTitles(QStringLiteral("MAS"), QStringLiteral("LAS"), QStringLiteral("BASO"));
        QVector<double> classes(result.BasoX.size(), kBasoClass);
        for (int point : result.BasoColor) {
            // The list comes with the result, so an index that is negative or past the last class
            // is skipped instead of written outside the vector.
            if (point >= 0 && point < classes.size())
                classes[point] = kBasoHighlightClass;
        }
        // The type goes first because setData uses it for the cap and the class-1 rule, which also
        // turns a highlighted point with a y value below 15 into class 1.
        view->setType(result.Para.BaseType != 0 ? 2 : 1);
        view->setData(result.BasoX, result.BasoY, classes);
        showView();
    } else if (!result.BasoChartPix.isEmpty()) {
        showPicture(result.BasoChartPix);
    } else {
        area->hide();
    }
}

void ScattergramArea::showPicture(const QString &base64) const
{
    picture->setImage(imageFromBase64(base64));
    area->show();
    picture->show();
    view->hide();
}

void ScattergramArea::showView() const
{
    area->show();
    view->show();
    picture->hide();
}
