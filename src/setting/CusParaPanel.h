#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

class CusParaModel;
class CusParaRangeModel;
class QModelIndex;

namespace Ui {
class CusParaPanel;
}

// The custom-parameter page: the parameters (at most 20) with their units on
// the left, the ranges of the selected one, one per active reference group,
// on the right. Save writes the selected parameter with its ranges; moving
// to another parameter with unsaved edits asks "Save?", and a save that is
// refused or fails keeps the parameter selected with its edits. Entering
// reloads from the settings object and drops unsaved edits.
class CusParaPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusParaPanel)

public:
    explicit CusParaPanel(QWidget *parent = nullptr);
    ~CusParaPanel() override;

    void enterPage() override;

private slots:
    void on_btnNew_clicked();
    void on_btnDelete_clicked();
    void on_btnSave_clicked();
    void slotCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);

private:
    // Selects a parameter row and shows its ranges without asking anything;
    // an invalid row clears the ranges.
    void selectParaRow(int row);
    // Puts the selection back on a row, keeping what the tables hold.
    void returnToParaRow(int row);
    // Validates and writes the parameter of a listed row with the ranges
    // shown. False, after its message, when refused or failed; true also
    // when the row holds no parameter.
    bool saveRow(int row);

    std::unique_ptr<Ui::CusParaPanel> m_ui;
    CusParaModel *m_paraModel = nullptr;
    CusParaRangeModel *m_rangeModel = nullptr;
    // Set while the page moves the selection itself.
    bool m_selecting = false;
};
