/*
 * Turns typed thresholds into base-unit values and hands them to the model's working copy on Save.
 * setRule must run first: it copies the rule and the thresholds out of the model and fills the
 * edits; until then the text slots and Save do nothing. The row then picks the path: the
 * Pancytopenia row works on three threshold texts, another row on the single number in m_rule. The
 * text slots change only these copies, so the model stays untouched until checkOrder passes and
 * Save writes them back.
 */
#include "setting/EditFlagWarningDlg.h"

#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "setting/FlagWarningModel.h"
#include "widgets/LineEditHelpers.h"
#include "widgets/Messagebox.h"

#include "ui_EditFlagWarningDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// A state text that marks every standard value valid.
const QString &allValid()
{
    // One '2' for each standard parameter, built at the first call; being static, the returned
    // reference stays valid.
    static const QString flags(STANDARD_PARA_COUNT, QLatin1Char('2'));
    return flags;
}

// The number typed for a parameter in the unit in use, in its base unit; a
// text that is no number counts as 0.
double baseValue(int paraId, const QString &text)
{
    double value = text.toDouble();
    settings()->toBaseUnit(paraId, value, {});
    return value;
}

} // namespace

EditFlagWarningDlg::EditFlagWarningDlg(FlagWarningModel *model, QWidget *parent)
    : ComDialog(parent), m_model(model), m_ui(new Ui::EditFlagWarningDlg)
{
    m_ui->setupUi(this);
    setTitle(QObject::tr("Edit flag warning"));
    // setRule shows these rows for the Pancytopenia row and does not hide them again; the page
    // creates a new dialog for each edit.
    setExtraRowsVisible(false);
}

EditFlagWarningDlg::~EditFlagWarningDlg() = default;

void EditFlagWarningDlg::setExtraRowsVisible(bool visible)
{
    // The casts give the braced list one element type; labels and line edits share only the base
    // QWidget, so the type could not be deduced without them.
    for (QWidget *widget : {static_cast<QWidget *>(m_ui->lbPara2), static_cast<QWidget *>(m_ui->editValue2),
             static_cast<QWidget *>(m_ui->lbUnit2), static_cast<QWidget *>(m_ui->lbPara3),
             static_cast<QWidget *>(m_ui->editValue3), static_cast<QWidget *>(m_ui->lbUnit3)})
        widget->setVisible(visible);
}

void EditFlagWarningDlg::setRule(int row)
{
    // A refused row leaves m_row as it was, -1 in a new dialog, which keeps the slots and Save
    // inactive.
    if (row < 0 || row >= m_model->ruleCount())
        return;
    m_row = row;
    m_rule = m_model->rules().at(row);
    m_thresholds = m_model->thresholds();
    // This copy stays as loaded while m_thresholds follows the edits, so an edit typed back to its
    // first text gets its exact stored text again.
    m_storedThresholds = m_thresholds;
    m_ui->lbFlagName->setText(SettingInterface::flagWarningName(m_rule.ID));

    if (m_rule.ID == FlagWarningModel::PancytopeniaRow) {
        // The thresholds keep their stored text until their edit is changed.
        m_loading = true;
        // setText emits textChanged and m_row is already set, so without m_loading the slots would
        // take the displayed text for typed input.
        showThreshold(PARA_WBC, m_thresholds.Wbc, m_ui->lbPara, m_ui->editValue, m_ui->lbUnit);
        showThreshold(PARA_RBC, m_thresholds.Rbc, m_ui->lbPara2, m_ui->editValue2, m_ui->lbUnit2);
        showThreshold(PARA_PLT, m_thresholds.Plt, m_ui->lbPara3, m_ui->editValue3, m_ui->lbUnit3);
        m_loading = false;
        // Read back from the edits, so that threshold() later compares like with like: the text at
        // loading with the text now.
        m_shownThresholds = {m_ui->editValue->text(), m_ui->editValue2->text(), m_ui->editValue3->text()};
        setExtraRowsVisible(true);
    } else {
        // A rule with IsUpper set reads "<", so its value is the lower limit of the parameter;
        // checkOrder relies on the same meaning.
        m_ui->lbPara->setText(SettingInterface::parameterName(m_rule.ParaID) + (m_rule.IsUpper ? " < " : " > "));
        m_ui->lbUnit->setText(settings()->currentUnit(m_rule.ParaID));
        setRegExpValidator(m_ui->editValue, settings()->currentRegExp(m_rule.ParaID));
        m_loading = true;
        m_ui->editValue->setText(settings()->formatValue(m_rule.ParaID, m_rule.Value, allValid()));
        m_loading = false;
        // Taken from the display, not from m_rule.Value, because formatting may round: if 2.504 is
        // shown as "2.50", the reference is 2.5 and retyping "2.50" is no change.
        m_shownValue = baseValue(m_rule.ParaID, m_ui->editValue->text());
    }
    m_ui->btnSave->setEnabled(false);
}

void EditFlagWarningDlg::showThreshold(int paraId, const QString &stored, QLabel *para, QLineEdit *edit, QLabel *unit)
{
    para->setText(SettingInterface::parameterName(paraId));
    setRegExpValidator(edit, settings()->currentRegExp(paraId));
    edit->setText(settings()->formatValue(paraId, stored.toDouble(), allValid()));
    unit->setText(settings()->currentUnit(paraId));
}

QString EditFlagWarningDlg::threshold(
    int paraId, const QString &text, const QString &shown, const QString &stored) const
{
    // Rewriting an untouched threshold from its display would round it to
    // the decimals of the unit in use.
    if (text == shown)
        return stored;
    return QString::number(baseValue(paraId, text), 'g', 6);
}

void EditFlagWarningDlg::on_editValue_textChanged(const QString &text)
{
    if (m_row < 0 || m_loading)
        return;
    if (m_row == FlagWarningModel::PancytopeniaRow) {
        m_thresholds.Wbc = threshold(PARA_WBC, text, m_shownThresholds.Wbc, m_storedThresholds.Wbc);
        // Unlike for a single rule, Save is enabled by a change of text alone, even one that
        // returns to the loaded text.
        m_ui->btnSave->setEnabled(true);
        return;
    }
    // Compared with the number shown at first, not with the keystroke
    // before: typing "20.00" passes through "20." and must stay savable.
    m_rule.Value = baseValue(m_rule.ParaID, text);
    // With 2.5 shown at first, "2.6" enables Save and going back to "2.5" disables it again.
    m_ui->btnSave->setEnabled(!qFuzzyCompare(m_rule.Value, m_shownValue));
}

void EditFlagWarningDlg::on_editValue2_textChanged(const QString &text)
{
    if (m_row < 0 || m_loading)
        return;
    m_thresholds.Rbc = threshold(PARA_RBC, text, m_shownThresholds.Rbc, m_storedThresholds.Rbc);
    m_ui->btnSave->setEnabled(true);
}

void EditFlagWarningDlg::on_editValue3_textChanged(const QString &text)
{
    if (m_row < 0 || m_loading)
        return;
    m_thresholds.Plt = threshold(PARA_PLT, text, m_shownThresholds.Plt, m_storedThresholds.Plt);
    m_ui->btnSave->setEnabled(true);
}

bool EditFlagWarningDlg::checkOrder()
{
    // The three thresholds belong to three different parameters, so there is no pair to order.
    if (m_row == FlagWarningModel::PancytopeniaRow)
        return true;
    for (const FlagWarningInfo &partner : m_model->rules()) {
        // A partner is another rule on the same parameter; the rule itself is skipped because the
        // model still holds its old value.
        if (partner.ID == m_rule.ID || partner.ParaID != m_rule.ParaID)
            continue;
        // Equal limits are refused too. A lower limit of 4.0 against a partner of 3.5 or 4.0
        // fails, against 4.5 it passes.
        if (m_rule.IsUpper && partner.Value <= m_rule.Value) {
            Messagebox::inform(QObject::tr("Lower limit must be less than upper limit"));
            return false;
        }
        if (!m_rule.IsUpper && partner.Value >= m_rule.Value) {
            Messagebox::inform(QObject::tr("Upper limit must be greater than lower limit"));
            return false;
        }
    }
    return true;
}

void EditFlagWarningDlg::on_btnSave_clicked()
{
    // A refused order leaves the dialog open with the typed text, so the operator can correct it.
    if (m_row < 0 || !checkOrder())
        return;
    if (m_row == FlagWarningModel::PancytopeniaRow)
        m_model->setThresholds(m_thresholds);
    else
        m_model->setRule(m_row, m_rule);
    accept();
}

void EditFlagWarningDlg::on_btnClose_clicked()
{
    // Nothing has to be undone, as the slots changed only the dialog's own copies.
    reject();
}
