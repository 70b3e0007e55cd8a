#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

class RefGroupModel;
class RefRangeModel;

namespace Ui {
class RefGroupSetupPanel;
}

// The reference-group page: the active groups, the group dialog for a new
// group, a copy or an edit, the default group, soft delete, and the switch
// that ranks a matching custom group ahead of the built-in one, stored the
// moment it is clicked. Entering reloads the groups from the cache.
class RefGroupSetupPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefGroupSetupPanel)

public:
    explicit RefGroupSetupPanel(QWidget *parent = nullptr);
    ~RefGroupSetupPanel() override;

    void enterPage() override;

private slots:
    void updateButtons();
    void on_checkBoxMatch_clicked();
    void on_btnCopy_clicked();
    void on_btnNew_clicked();
    void on_btnEdit_clicked();
    void on_btnDelete_clicked();
    void on_btnDefault_clicked();

private:
    // The current row when it lists a group; -1 otherwise.
    int currentGroupRow() const;
    void openGroupDialog(int mode, int row);

    std::unique_ptr<Ui::RefGroupSetupPanel> m_ui;
    RefGroupModel *m_groupModel = nullptr;
    RefRangeModel *m_rangeModel = nullptr;
};
