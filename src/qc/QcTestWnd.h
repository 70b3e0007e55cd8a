#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "qc/QcBaseContentWgt.h"

#include <QList>
#include <QVector>

#include <memory>

class Pagination;

namespace Ui {
class QcTestWnd;
}

// The QC Test tab: one run of the current L-J file in detail, the hub's
// selected run: its values in the WBC, RBC and PLT tables, its histograms
// (or their stored pictures) and its DIFF and BASO scattergrams (or
// pictures). The navigator steps through the file's runs, page n being the
// n-th newest.
class QcTestWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcTestWnd)

public:
    explicit QcTestWnd(QWidget *parent = nullptr);
    ~QcTestWnd() override;

    void setBaseData(QcBaseData *data) override;
    void updateWindow() override;
    // Edit, Print and Print Preview on while the file has runs.
    void updateBtnState() override;

    void showSelectedRun();
    void showScattergrams(const SampleResultData &result);
    // The rows of the selected run for printing (purpose OperateType), as a
    // list of one; info and result receive its file and the run.
    QList<QVector<ResultItemInfo>> printRows(QcLjInfo &info, SampleResultData &result, int purpose);

    Pagination *pagination() const { return m_pagination; }

private:
    void showHistograms(const SampleResultData &result, double wbc, double rbc, double plt);

    std::unique_ptr<Ui::QcTestWnd> m_form;
    Pagination *m_pagination = nullptr;
};
