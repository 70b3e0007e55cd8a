#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "qc/QcBaseContentWgt.h"

#include <QList>
#include <QVector>

class QVBoxLayout;

// The QC List tab: the runs of the current L-J file. For now it shows only
// the file selector, and its page buttons stay disabled.
class QcListWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcListWnd)

public:
    explicit QcListWnd(QWidget *parent = nullptr);
    ~QcListWnd() override;

    void setBaseData(QcBaseData *data) override;
    void updateWindow() override;
    void updateBtnState() override;

    // Edits the run of the current row.
    void editSelectedRun();
    // The run rows selected in the list.
    QList<int> selectedRows() const;
    // The rows of every run (or of the selected runs) for purpose
    // (OperateType), with each run's file and result: three lists of equal
    // length, one entry per run.
    QList<QVector<ResultItemInfo>> allRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose);
    QList<QVector<ResultItemInfo>> selectedRunRows(
        QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose);

private:
    QVBoxLayout *m_layout = nullptr;
};
