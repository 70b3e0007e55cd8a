#pragma once

#include "common/SampleRecords.h"
#include "widgets/BaseDialog.h"

#include <QString>
#include <QVector>

#include <memory>

class QLabel;
class QLineEdit;

namespace Ui {
class EditResultDlg;
}

// Lets the operator correct the measured values of one result (a sample's or
// an L-J run's). It checks the input and hands it on as a SampleParameter in
// the units in use; storing it, and restoring the values from before the
// first edit, belong to the owner, which connects the two signals before
// exec. The dialog closes itself after an accepted OK, Restore and Cancel.
class EditResultDlg : public BaseDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditResultDlg)

public:
    // The answers of validate().
    enum Check : int {
        CHECK_OK = 0,
        CHECK_SUM = 1, // the differential does not add up to 100 %
        CHECK_EMPTY = 2, // a field is empty
        CHECK_INVALID = 3, // a field still holds "*****"
    };

    // deviceType: DeviceModel; any value but 0 is the five-part analyzer.
    explicit EditResultDlg(int deviceType, QWidget *parent = nullptr);
    ~EditResultDlg() override;

    // Fills the fields from the result rows (parameter-index order, texts and
    // units in the units in use; only the rows of the dialog's own fields are
    // read, so the 27 rows of an L-J run serve as well as the 29 of a
    // sample). testMode is the sample's TestMode, -1 for QC runs.
    void setResultData(const QString &stateText, const QVector<ResultItemInfo> &rows, int testMode);

    // 0 when the input is accepted, else the first failing Check.
    int validate() const;

signals:
    // The accepted input: values in the units in use, -1 where the dialog has
    // no field, the state text given to setResultData with the valid bits of
    // the fields updated.
    void sampleResultChanged(SampleParameter &para);
    void restoreSampleResult();

public slots:
    void okBtnClickedSlot();

private:
    struct Field
    {
        QLabel *name = nullptr;
        QLineEdit *edit = nullptr;
        QLabel *unit = nullptr;
        int index = -1; // parameter index
        bool differential = false; // a percentage of the differential
        QString filled; // the text setResultData gave it
    };

    void initValidators();
    void initConnections();
    void collectEditedValues(SampleParameter &para) const;
    // Whether the checks and the record pass over the field.
    bool isSkipped(const Field &field) const;
    // Whether every differential field still holds the text it was filled with.
    bool differentialAsFilled() const;
    static void setFieldVisible(const Field &field, bool visible);

    std::unique_ptr<Ui::EditResultDlg> m_ui;
    int m_deviceType = 0;
    QString m_stateText;
    // A CBC-only result (test mode 0): it has no differential to check.
    bool m_cbcOnly = false;
    // The differential fields hidden for a CBC-only result of the five-part
    // analyzer.
    bool m_differentialHidden = false;
    // The fields of the device type, in checking order.
    QVector<Field> m_fields;
};
