#pragma once

#include "common/SettingRecords.h"
#include "common/SetupRecords.h"
#include "widgets/ComDialog.h"

#include <memory>

class FlagWarningModel;
class QLabel;
class QLineEdit;

namespace Ui {
class EditFlagWarningDlg;
}

// Edits the threshold of one flag-warning rule, or the three Pancytopenia
// thresholds, in the unit in use; the model's working copy takes them in the
// base unit. The lower and upper limit of a parameter stay ordered. Nothing
// is stored here: the page's Save writes.
class EditFlagWarningDlg : public ComDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditFlagWarningDlg)

public:
    explicit EditFlagWarningDlg(FlagWarningModel *model, QWidget *parent = nullptr);
    ~EditFlagWarningDlg() override;

    // Loads a rule row of the model into the dialog.
    void setRule(int row);
    // Shows the second and third value rows (the Pancytopenia rule).
    void setExtraRowsVisible(bool visible);
    // False, after telling the operator, when the entered threshold would not
    // keep the rule's pair ordered.
    bool checkOrder();

private slots:
    void on_btnSave_clicked();
    void on_btnClose_clicked();
    void on_editValue_textChanged(const QString &text);
    void on_editValue2_textChanged(const QString &text);
    void on_editValue3_textChanged(const QString &text);

private:
    // The Pancytopenia threshold an edit holds: the stored text while the
    // edit shows what it showed when loaded, else the typed number in the
    // base unit.
    QString threshold(int paraId, const QString &text, const QString &shown, const QString &stored) const;
    // Shows one Pancytopenia threshold in a row of the dialog.
    void showThreshold(int paraId, const QString &stored, QLabel *para, QLineEdit *edit, QLabel *unit);

    FlagWarningModel *m_model = nullptr;
    int m_row = -1;
    FlagWarningInfo m_rule;
    // The threshold of a single rule as its edit showed it when loaded, in
    // the base unit.
    double m_shownValue = 0.0;
    FlagWarningEditInfo m_thresholds;
    // The Pancytopenia thresholds as loaded and as their edits showed them.
    FlagWarningEditInfo m_storedThresholds;
    FlagWarningEditInfo m_shownThresholds;
    bool m_loading = false;
    std::unique_ptr<Ui::EditFlagWarningDlg> m_ui;
};
