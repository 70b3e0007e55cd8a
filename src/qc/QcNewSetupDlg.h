#pragma once

#include "common/QcRecords.h"
#include "widgets/ComDialog.h"

#include <QVector>

#include <memory>

class QLineEdit;
class QcBaseData;

namespace Ui {
class QcNewSetupDlg;
}

// The dialog in which the operator makes a new L-J file, copies one or
// edits one: lot number, sample ID, level, expiry date, mode, and a target
// and a limit for each of the 29 parameters, typed in the units in use. Save
// checks the input in a fixed order, hands the file to the hub, which stores
// it, and closes the dialog; refused input or a failed store is told and
// keeps the dialog open with what was typed.
class QcNewSetupDlg : public ComDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcNewSetupDlg)

public:
    enum Type : int { TYPE_COPY = 0, TYPE_NEW = 1, TYPE_EDIT = 2 };

    QcNewSetupDlg(QcBaseData *data, QWidget *parent = nullptr);
    ~QcNewSetupDlg() override;

    // Copy, new or edit; sets the title.
    void setType(int type);
    // Fills the dialog from a file record; after setType.
    void setLjInfo(const QcLjInfo &info);

    // The first check that fails tells the operator and answers false.
    bool checkInput();
    // The 29 targets (limits) in the base units; -1 for an empty edit.
    QVector<double> targetValues() const;
    QVector<double> limitValues() const;

public slots:
    void saveBtnClickedSlot();

private:
    // The rows the device type hides; they are neither checked nor counted.
    bool isHiddenRow(int index) const;
    QVector<double> baseValues(const QVector<QLineEdit *> &edits) const;

    std::unique_ptr<Ui::QcNewSetupDlg> m_ui;
    int m_type = -1;
    QcBaseData *m_data = nullptr; // the page's hub; not owned
    int m_ljId = 0; // Id of the edited file
    int m_deviceType = 0; // DeviceModel when the dialog was built
    QVector<QLineEdit *> m_targetEdits; // parameter-index order
    QVector<QLineEdit *> m_limitEdits;
};
