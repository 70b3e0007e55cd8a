#include "qc/QcXbChartWnd.h"

QcXbChartWnd::QcXbChartWnd(QWidget *parent) : QcBaseContentWgt(parent) { }

QcXbChartWnd::~QcXbChartWnd() = default;
