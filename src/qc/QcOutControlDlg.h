#pragma once

#include "widgets/ComDialog.h"

#include <QList>

#include <memory>

class QCheckBox;
class QcBaseData;
class QcOutControlModel;

namespace Ui {
class QcOutControlDlg;
}

// Records why the hub's selected L-J run was out of control: the file's
// targets and limits with the run's values above six reasons, the last one
// "Other" with the operator's own text. Save stores the checked reasons of
// the run (one row per run, updated once it exists) and closes; it stays off
// until something is changed, and a failed save keeps the dialog open.
class QcOutControlDlg : public ComDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcOutControlDlg)

public:
    explicit QcOutControlDlg(QcBaseData *data, QWidget *parent = nullptr);
    ~QcOutControlDlg() override;

    // Shows the stored reasons of the selected run, with Save off.
    void loadReasons();
    // Save on exactly while a reason is checked.
    void updateSaveButton();

    QcOutControlModel *model() const { return m_model; }

private slots:
    void on_btnSave_clicked();
    void on_btnReturn_clicked();
    void on_plainTextEdit_textChanged();
    void on_checkBoxOther_clicked();

private:
    // The E_QcLjResult Id of the selected run; -1 when no run is selected.
    int selectedResultId() const;

    QcOutControlModel *m_model = nullptr;
    std::unique_ptr<Ui::QcOutControlDlg> m_ui;
    QcBaseData *m_data = nullptr; // the page's hub; not owned
    QList<QCheckBox *> m_reasonBoxes; // in reason index order
};
