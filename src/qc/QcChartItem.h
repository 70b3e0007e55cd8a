#pragma once

#include <QWidget>

#include <memory>

class QcBaseData;

namespace Ui {
class QcChartItem;
}

// One row of an L-J or X-B chart page: the parameter's name and the selected
// run's result, its upper limit, target and lower limit, its chart, and its
// mean, SD and CV. In header mode the row shows the column captions and the
// selected run's test date in place of the chart.
class QcChartItem : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcChartItem)

public:
    // hub may be null for the header row.
    QcChartItem(QcBaseData *hub, int paraIndex, QWidget *parent = nullptr);
    ~QcChartItem() override;

    // true: a parameter row with its chart; false: the header row.
    void setChartMode(bool chart);

    int paraIndex() const { return m_paraIndex; }
    QcBaseData *hub() const { return m_hub; }
    Ui::QcChartItem *form() const { return m_ui.get(); }

signals:
    // The run (counted from 1) whose point was clicked.
    void sigItemClicked(int index);

private:
    std::unique_ptr<Ui::QcChartItem> m_ui;
    QcBaseData *m_hub = nullptr; // not owned
    int m_paraIndex = 0;
};
