/*
 * Edits the values of one result and hands the accepted input to the owner by signal. The
 * constructor builds m_fields, which ties widgets to parameter indexes; filling, checking and
 * collecting all walk that list. setResultData() has to run before the operator edits, as it sets
 * the texts, the state text and the CBC-only mark that the later steps read. OK runs validate()
 * first and collects the values only when it passes. Nothing is stored here.
 */
#include "sample/EditResultDlg.h"

#include "common/CalcParameter.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "widgets/Messagebox.h"

#include "ui_EditResultDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

const SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// The number a field holds; 0 for a text that is not one.
double fieldNumber(const QLineEdit *edit)
{
    return edit->text().trimmed().toDouble();
}

} // namespace

// Any device type but 0 is folded to 1, so later tests only tell zero from non-zero. The fields
// must be listed before initValidators() runs, because it sets a pattern on each listed edit.
EditResultDlg::EditResultDlg(int deviceType, QWidget *parent)
    : BaseDialog(parent), m_ui(std::make_unique<Ui::EditResultDlg>()), m_deviceType(deviceType == 0 ? 0 : 1)
{
    m_ui->setupUi(contentWidget());
    setTitle(tr("Edit Result"));
    setFixedSize(640, 330);

    const bool fivePart = m_deviceType != 0;
    auto field = [](QLabel *name, QLineEdit *edit, QLabel *unit, int index, bool differential = false) {
        return Field {name, edit, unit, index, differential, QString()};
    };
    // Checking order: WBC, the differential, then the red and platelet lines.
    m_fields << field(m_ui->label, m_ui->wbcEdit, m_ui->wbcUnitLbl, PARA_WBC)
             << field(m_ui->label_3, m_ui->lymPEdit, m_ui->lymPUnitLbl, PARA_LYMPH_PER, true)
             << field(m_ui->label_23, m_ui->midPEdit, m_ui->midPUnitLbl, fivePart ? PARA_MON_PER : PARA_MID_PER, true)
             << field(m_ui->granLbl, m_ui->neutPEdit, m_ui->neutPUnitLbl, PARA_NEUT_PER, true);
    if (fivePart)
        m_fields << field(m_ui->label_24, m_ui->eosPEdit, m_ui->eosPUnitLbl, PARA_EOS_PER, true)
                 << field(m_ui->label_25, m_ui->basPEdit, m_ui->basPUnitLbl, PARA_BAS_PER, true);
    m_fields << field(m_ui->label_27, m_ui->rbcEdit, m_ui->rbcUnitLbl, PARA_RBC)
             << field(m_ui->label_29, m_ui->hgbEdit, m_ui->hgbUnitLbl, PARA_HGB)
             << field(m_ui->label_31, m_ui->hctEdit, m_ui->hctUnitLbl, PARA_HCT)
             << field(m_ui->label_33, m_ui->rdwcvEdit, m_ui->rdwcvUnitLbl, PARA_RDW_CV)
             << field(m_ui->label_35, m_ui->rdwsdEdit, m_ui->rdwsdUnitLbl, PARA_RDW_SD)
             << field(m_ui->label_41, m_ui->pltEdit, m_ui->pltUnitLbl, PARA_PLT)
             << field(m_ui->label_45, m_ui->mpvEdit, m_ui->mpvUnitLbl, PARA_MPV)
             << field(m_ui->label_37, m_ui->pdwEdit, m_ui->pdwUnitLbl, PARA_PDW)
             << field(m_ui->label_39, m_ui->plcrEdit, m_ui->plcrUnitLbl, PARA_PLCR);

    // The same widgets serve both device types. The index chosen above decides which row fills
    // them and which value they return, so the caption has to follow the same choice.
    m_ui->label_23->setText(fivePart ? QStringLiteral("Mon%") : QStringLiteral("Mid%"));
    if (!fivePart) {
        setFieldVisible(field(m_ui->label_24, m_ui->eosPEdit, m_ui->eosPUnitLbl, PARA_EOS_PER), false);
        setFieldVisible(field(m_ui->label_25, m_ui->basPEdit, m_ui->basPUnitLbl, PARA_BAS_PER), false);
    }

    initValidators();
    initConnections();
}

EditResultDlg::~EditResultDlg() = default;

void EditResultDlg::initValidators()
{
    // The patterns of the units in use now; they limit typing only.
    for (const Field &field : qAsConst(m_fields))
        setLineEditRegExp(field.edit, settings()->currentRegExp(field.index));
}

void EditResultDlg::initConnections()
{
    connect(m_ui->cancelBtn, &QPushButton::clicked, this, &EditResultDlg::close);
    connect(m_ui->okBtn, &QPushButton::clicked, this, &EditResultDlg::okBtnClickedSlot);
    connect(m_ui->restoreBtn, &QPushButton::clicked, this, [this] {
        emit restoreSampleResult();
        close();
    });
}

void EditResultDlg::setResultData(const QString &stateText, const QVector<ResultItemInfo> &rows, int testMode)
{
    for (Field &field : m_fields) {
        for (const ResultItemInfo &row : rows) {
            if (row.ParaIndex == field.index) {
                field.edit->setText(row.Result);
                field.unit->setText(row.Unit);
                break;
            }
        }
        // Read back from the edit, since differentialAsFilled() later compares it with the edit's
        // text; a field without a matching row thus counts as unchanged too.
        field.filled = field.edit->text();
    }

    // No analyzer measures a differential in CBC mode; the five-part
    // analyzer's dialog hides those fields.
    m_cbcOnly = testMode == 0;
    m_differentialHidden = m_deviceType != 0 && m_cbcOnly;
    // Sets the visibility both ways, so a dialog filled again with a full result gets its
    // differential back.
    for (const Field &field : qAsConst(m_fields)) {
        if (field.differential)
            setFieldVisible(field, !m_differentialHidden);
    }

    m_ui->restoreBtn->setEnabled(CalcParameter::anyEdited(stateText));
    m_stateText = stateText;
}

// The answer is shared by the whole differential: changing one field brings all of them into the
// checks, and typing the old text back takes them out again. With test mode 0 and "*****" in each
// percentage, entering 30 % in one makes validate() add 30 and zeros, which ends in CHECK_SUM.
bool EditResultDlg::isSkipped(const Field &field) const
{
    // The differential of a CBC-only result, left as filled ("*****" where
    // nothing was measured), is not the operator's input: it takes part in
    // neither check and the record carries it as it was. Once the operator
    // types into it (only the three-part dialog shows it), it is checked.
    return field.differential && m_cbcOnly && differentialAsFilled();
}

bool EditResultDlg::differentialAsFilled() const
{
    return std::all_of(m_fields.cbegin(), m_fields.cend(),
        [](const Field &field) { return !field.differential || field.edit->text() == field.filled; });
}

void EditResultDlg::setFieldVisible(const Field &field, bool visible)
{
    field.name->setVisible(visible);
    field.edit->setVisible(visible);
    field.unit->setVisible(visible);
}

// The sum is tested before empty or starred fields, so a missing percentage is reported as
// CHECK_SUM unless the others already reach 100. After that the first bad field in list order
// decides the answer.
int EditResultDlg::validate() const
{
    // The differential must add up to 100 % at the precision of the base unit.
    double sum = 0.0;
    bool anySummand = false;
    for (const Field &field : m_fields) {
        if (!field.differential || isSkipped(field))
            continue;
        double value = fieldNumber(field.edit);
        settings()->toBaseUnit(field.index, value, QStringList());
        sum += value;
        anySummand = true;
    }
    // With no field counted the sum would be 0, a full 100 off, and an untouched CBC-only result
    // would be refused.
    if (anySummand) {
        const int decimals = settings()->baseDecimals(PARA_LYMPH_PER);
        // With one decimal, a sum of 99.96 leaves 0.04, which rounds to 0.0 and stays under the
        // limit of 0.05; 99.9 leaves 0.1 and fails. Rounding also absorbs the tiny errors of
        // adding binary fractions.
        const double rounded = QString::number(std::fabs(100.0 - sum), 'f', decimals).toDouble();
        // Half a unit of the last decimal tells a rounded step from none.
        if (rounded >= 0.5 * std::pow(10.0, -decimals))
            return CHECK_SUM;
    }

    for (const Field &field : m_fields) {
        if (isSkipped(field))
            continue;
        const QString text = field.edit->text();
        if (text.isEmpty())
            return CHECK_EMPTY;
        // setText() is not held back by a validator, so asterisks filled in by setResultData() can
        // still stand here.
        if (text.contains(QLatin1Char('*')))
            return CHECK_INVALID;
    }
    return CHECK_OK;
}

void EditResultDlg::okBtnClickedSlot()
{
    const int check = validate();
    if (check != CHECK_OK) {
        Messagebox box;
        switch (check) {
        case CHECK_SUM:
            box.setText(QObject::tr("Sum of lymph%/mid%/gran% unequal to 100%"));
            break;
        case CHECK_EMPTY:
            box.setText(QObject::tr("Data cannot be null"));
            break;
        default:
            box.setText(QObject::tr("Please enter a valid value"));
            break;
        }
        box.exec();
        return;
    }

    SampleParameter para;
    // Has to come before collectEditedValues(), which reads the edited marks from this text and
    // updates the valid marks in it.
    para.ValueFlag = m_stateText;
    para.RefRange.clear();
    para.ValueUnit.clear();
    para.BaseType = 0;
    para.DeviceType = 3;
    collectEditedValues(para);
    // para is a local passed by reference, so a receiver has to finish with it, or copy it, before
    // the emit returns.
    emit sampleResultChanged(para);
    close();
}

void EditResultDlg::collectEditedValues(SampleParameter &para) const
{
    for (const Field &field : m_fields) {
        const QString text = field.edit->text();
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        // A measured "32.5" is passed on as 32.5, while "*****" is no number and becomes -1.0.
        if (isSkipped(field)) {
            // What the field was filled with, its state as it was: the stored
            // differential compares equal and stays.
            para.Values[field.index] = isNumber ? number : -1.0;
            continue;
        }
        // Read first because setState() takes both marks at once; handing this one back changes
        // the valid mark alone.
        const bool edited = CalcParameter::isEdited(para.ValueFlag, field.index);
        if (text.isEmpty()) {
            para.Values[field.index] = -1.0;
            CalcParameter::setState(para.ValueFlag, false, edited, field.index);
        } else {
            para.Values[field.index] = number;
            CalcParameter::setState(para.ValueFlag, true, edited, field.index);
        }
    }
}
