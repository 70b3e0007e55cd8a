#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

class ParaUnitModel;
class QButtonGroup;

namespace Ui {
class ParaUnitSettingPanel;
}

// The unit page: the unit each parameter is shown and entered in, and whether
// it is shown. The option buttons offer the units of the selected parameter.
// Entering reloads the cached units and drops unsaved choices; Save writes
// the table and then the cache, so every page uses the new units at once.
class ParaUnitSettingPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ParaUnitSettingPanel)

public:
    explicit ParaUnitSettingPanel(QWidget *parent = nullptr);
    ~ParaUnitSettingPanel() override;

    void enterPage() override;

private slots:
    void on_btnSave_clicked();
    void slotButtonToggled(int index, bool checked);

private:
    void hideUnitOptions();
    // One option per unit of the parameter (four at most), the unit in use
    // checked; none when the stored choice is not one of its units.
    void showUnitOptions(int paraId);

    std::unique_ptr<Ui::ParaUnitSettingPanel> m_ui;
    ParaUnitModel *m_model = nullptr;
    QButtonGroup *m_group = nullptr;
};
