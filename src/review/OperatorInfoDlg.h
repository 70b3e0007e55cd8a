#pragma once

#include "common/ValueSets.h"
#include "widgets/BaseDialog.h"

#include <memory>

namespace Ui {
class OperatorInfoDlg;
}

// The question before a batch operation of the Review and QC pages: does it
// apply to the selected rows or to all rows of the list? The answer travels
// through operatorState, emitted after the dialog closed; Cancel (or Escape)
// emits nothing. The dialog performs nothing itself.
class OperatorInfoDlg : public BaseDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperatorInfoDlg)

public:
    explicit OperatorInfoDlg(OperateType type, QWidget *parent = nullptr);
    ~OperatorInfoDlg() override;

    // The title of an operation type; empty outside Audit..Export.
    static QString titleText(int type);

signals:
    void operatorState(OperateCount count, OperateType type);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Accepted presses "ok", any other answer "cancel".
    void applyTestAnswer(int answer) override;

private:
    void okBtnClickedSlot();

    std::unique_ptr<Ui::OperatorInfoDlg> m_ui;
    int m_type = OPERATE_AUDIT;
};
