#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "qc/QcBaseContentWgt.h"

#include <QList>
#include <QVector>

#include <memory>

namespace Ui {
class QcXbListWnd;
}

// The X-B QC List tab: every stored X-B run under a header with the X-B
// targets and limits. The operator selects runs (Ctrl adds rows) to delete
// them or send them to the LIS.
class QcXbListWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcXbListWnd)

public:
    explicit QcXbListWnd(QWidget *parent = nullptr);
    ~QcXbListWnd() override;

    void updateWindow() override;
    void updateBtnState() override;

    // Deletes the selected runs in one batch; tells the operator when that
    // failed.
    void deleteSelectedRuns();
    // The rows of every X-B run (or of the selected runs, in the order the
    // selection reports them) for sending, with each run's description and
    // result: three lists of equal length.
    QList<QVector<ResultItemInfo>> allRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results);
    QList<QVector<ResultItemInfo>> selectedRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results);

private:
    // The selected rows that hold a run, in the order the selection reports
    // them.
    QList<int> selectedRunIndexes() const;
    QList<QVector<ResultItemInfo>> runRows(
        const QList<int> &rows, QList<QcLjInfo> &infos, QList<SampleResultData> &results);

    std::unique_ptr<Ui::QcXbListWnd> m_form;
};
