#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "qc/QcBaseContentWgt.h"

#include <QList>
#include <QVector>

// The X-B QC List tab: the X-B runs. For now it is empty, and its page
// buttons stay disabled.
class QcXbListWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcXbListWnd)

public:
    explicit QcXbListWnd(QWidget *parent = nullptr);
    ~QcXbListWnd() override;

    void updateWindow() override;
    void updateBtnState() override;

    // Deletes the runs selected in the list.
    void deleteSelectedRuns();
    // The rows of every X-B run (or of the selected runs) for sending, with
    // each run's description and result: three lists of equal length.
    QList<QVector<ResultItemInfo>> allRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results);
    QList<QVector<ResultItemInfo>> selectedRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results);
};
