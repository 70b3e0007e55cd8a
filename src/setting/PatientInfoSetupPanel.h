#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

class PatientInfoSetupModel;

namespace Ui {
class PatientInfoSetupPanel;
}

// " Patient Info Setup": which patient fields the sample and review screens
// show and in which order. Entering reloads the cached fields and drops
// unsaved edits; Save writes the table and then the cache.
class PatientInfoSetupPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatientInfoSetupPanel)

public:
    explicit PatientInfoSetupPanel(QWidget *parent = nullptr);
    ~PatientInfoSetupPanel() override;

    void enterPage() override;

private slots:
    void on_btnUp_clicked();
    void on_btnDown_clicked();
    void on_btnSave_clicked();
    void updateMoveButtons();
    void onModelLayoutChanged();

private:
    int currentRow() const;
    // Swaps the current row with row target and follows it there.
    void moveCurrentRow(int target);

    PatientInfoSetupModel *m_model = nullptr;
    std::unique_ptr<Ui::PatientInfoSetupPanel> m_ui;
};
