#pragma once

#include "qc/QcBaseContentWgt.h"

#include <memory>

namespace Ui {
class QcSetupWnd;
}

// The L-J QC Setup tab: the table of L-J files and, under it, the targets
// and limits of the file selected there (the hub's selected file row). It
// decides which of the page's setup buttons are enabled.
class QcSetupWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcSetupWnd)

public:
    explicit QcSetupWnd(QWidget *parent = nullptr);
    ~QcSetupWnd() override;

    void updateWindow() override;
    void updateBtnState() override;

    // The file table and the WBC, RBC and PLT target tables, for the page's
    // models.
    Ui::QcSetupWnd *form() const { return m_form.get(); }

public slots:
    void slotTableRowChanged();

private:
    std::unique_ptr<Ui::QcSetupWnd> m_form;
};
