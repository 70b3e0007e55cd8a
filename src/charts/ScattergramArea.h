#pragma once

#include <QString>

class DrawImgWgt;
class QWidget;
class Scattergram2DView;
struct SampleResultData;

// The DIFF or BASO place of a result view: an area holding a picture widget
// and a scattergram view, of which one is shown. A result with scatter
// points shows them in the view; one without shows its stored picture; one
// with neither hides the area.
struct ScattergramArea
{
    QWidget *area = nullptr;
    DrawImgWgt *picture = nullptr;
    Scattergram2DView *view = nullptr;

    // DIFF: the points DiffX and DiffY of the classes DiffType.
    void showDiff(const SampleResultData &result) const;
    // BASO: the points BasoX and BasoY, those listed in BasoColor
    // highlighted; the second look for a result whose BaseType is not 0.
    void showBaso(const SampleResultData &result) const;

private:
    void showPicture(const QString &base64) const;
    void showView() const;
};
