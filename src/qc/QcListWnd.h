#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "qc/QcBaseContentWgt.h"

#include <QList>
#include <QVector>

#include <memory>

namespace Ui {
class QcListWnd;
}

// The QC List tab: every run of the current L-J file, newest first, under a
// header of the file's parameter names, targets and limits. Rows are chosen
// by click, several with Ctrl held, for the page's list buttons; the run
// last edited here is selected again at each refresh.
class QcListWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcListWnd)

public:
    explicit QcListWnd(QWidget *parent = nullptr);
    ~QcListWnd() override;

    void setBaseData(QcBaseData *data) override;
    void updateWindow() override;
    // The six list buttons on while the current row is a run; Edit off while
    // more than one row is selected.
    void updateBtnState() override;

    // Edits the run of the current row (EditResultDlg); nothing without one.
    void editSelectedRun();
    // The wholly selected rows, in the selection's order.
    QList<int> selectedRows() const;
    // The rows of every run (or of the selected runs, rows without a run
    // left out) for purpose (OperateType), with each run's file and result:
    // three lists of equal length, one entry per run.
    QList<QVector<ResultItemInfo>> allRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose);
    QList<QVector<ResultItemInfo>> selectedRunRows(
        QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose);

private:
    QList<QVector<ResultItemInfo>> runRows(
        const QList<int> &rows, QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose);
    int currentRunRow() const;

    std::unique_ptr<Ui::QcListWnd> m_form;
};
