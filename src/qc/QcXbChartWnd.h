#pragma once

#include "qc/QcBaseContentWgt.h"

// The X-B QC Chart tab: the X-B charts of MCV, MCH and MCHC. For now it is
// empty; it has no page buttons.
class QcXbChartWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcXbChartWnd)

public:
    explicit QcXbChartWnd(QWidget *parent = nullptr);
    ~QcXbChartWnd() override;
};
