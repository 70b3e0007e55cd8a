#pragma once

#include "common/SetupRecords.h"
#include "widgets/ComDialog.h"

#include <memory>

class RefGroupModel;
class RefRangeModel;

namespace Ui {
class CustRefGroupDlg;
}

// Creates, copies or edits a reference group: its name, age band, gender and
// the limits of every parameter of the analyzer family. The controls write
// into a working record; Save checks it and writes it through the group
// model, and a new group or copy becomes the group edited from then on.
// Return after a change asks "Save?".
class CustRefGroupDlg : public ComDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustRefGroupDlg)

public:
    enum Mode : int {
        ModeNew = 0,
        ModeCopy = 1,
        ModeEdit = 2,
    };

    // Both models belong to the page and outlive the dialog.
    CustRefGroupDlg(RefGroupModel *groups, RefRangeModel *ranges, QWidget *parent = nullptr);
    ~CustRefGroupDlg() override;

    // Called once before exec: a blank group for ModeNew, else a copy of the
    // group listed at row.
    void setMode(int mode, int row = -1);

    // Checks the entries, one message for the first rule broken, and writes
    // the group; false, after its message, when refused or failed.
    bool slotSaveRefGroup();

private slots:
    void on_editRefGroupName_textChanged(const QString &text);
    void on_editAgeLow_textChanged(const QString &text);
    void on_editAgeHigh_textChanged(const QString &text);
    void on_cbbAgeLower_currentIndexChanged(int index);
    void on_cbbAgeUpper_currentIndexChanged(int index);
    void on_cbbGender_currentIndexChanged(int index);
    void on_btnSave_clicked();
    void on_btnReturn_clicked();
    void enableSave();

private:
    void loadGroupToUi();
    // The limits of the working record, all 55, and the rows of the
    // analyzer family in the table.
    void loadRanges();

    std::unique_ptr<Ui::CustRefGroupDlg> m_ui;
    RefGroupModel *m_groups = nullptr;
    RefRangeModel *m_ranges = nullptr;
    int m_mode = ModeNew;
    RefGroupInfo m_group;
};
