#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "qc/QcBaseContentWgt.h"

#include <QList>
#include <QVector>

class QVBoxLayout;

// The QC Test tab: one run of the current L-J file in detail. For now it
// shows only the file selector, and its page buttons stay disabled.
class QcTestWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcTestWnd)

public:
    explicit QcTestWnd(QWidget *parent = nullptr);
    ~QcTestWnd() override;

    void setBaseData(QcBaseData *data) override;
    void updateWindow() override;
    void updateBtnState() override;

    // The rows of the shown run for printing (purpose OperateType); info and
    // result receive its file and the run. Nothing while no run is shown.
    QList<QVector<ResultItemInfo>> printRows(QcLjInfo &info, SampleResultData &result, int purpose);

private:
    QVBoxLayout *m_layout = nullptr;
};
