#pragma once

#include "common/CommonFunctions.h"

#include <QWidget>

// The strip behind the main window's navigation buttons. Below the checked
// button it paints a tab-like join into the page area, in the colour of the
// checked button, with concave corners on both sides.
class NavigateWgt : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigateWgt)
    // Read by fillNavigateGeometry: 0 buttons of 80 x 64, 1 buttons of 200 x 50.
    Q_PROPERTY(int mode READ mode WRITE setMode)

public:
    explicit NavigateWgt(QWidget *parent = nullptr);

    // Makes index the checked position and repaints; -1 paints nothing.
    void setCurrentIndex(int index);
    int currentIndex() const { return m_currentIndex; }

    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }

    void setGeometryInfo(const NavigateGeometryInfo &info);
    NavigateGeometryInfo geometryInfo() const { return m_geometry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The widget at position index among the widgets of the strip's layout.
    QWidget *itemWidget(int index) const;

    int m_currentIndex = -1;
    int m_paintIndex = -1;
    int m_mode = 0;
    NavigateGeometryInfo m_geometry;
};
