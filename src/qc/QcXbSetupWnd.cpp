/*
 * Edits the X-B targets and limits and moves them between the settings, in base units, and the six
 * edits, in display units. loadValues fills the edits through showValues; saveSettings checks the
 * typed texts, converts them back and writes both lists. restoreDefaults takes the same way,
 * putting the factory values into the edits before saving. The index i stands for the same
 * parameter in the edit lists, the stored lists and the default arrays, with FirstXbPara + i as
 * its parameter number.
 */
#include "qc/QcXbSetupWnd.h"

#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "qc/QcBaseData.h"
#include "widgets/LineEditHelpers.h"
#include "widgets/Messagebox.h"

#include "ui_QcView.h"
#include "ui_QcXbSetupWnd.h"

namespace {

constexpr int FirstXbPara = 16; // MCV; MCH and MCHC follow
constexpr int XbParaCount = 3;
// In base units, as showValues expects. Each pair meets the rule of checkInput: 89.5 - 2.7 = 86.8,
// 30.5 - 0.9 = 29.6 and 340 - 10 = 330 are above 0.
const double DefaultTargets[XbParaCount] = {89.5, 30.5, 340};
const double DefaultLimits[XbParaCount] = {2.7, 0.9, 10};

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

QString allValid()
{
    return QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
}

} // namespace

QcXbSetupWnd::QcXbSetupWnd(QWidget *parent) : QcBaseContentWgt(parent), m_form(std::make_unique<Ui::QcXbSetupWnd>())
{
    m_form->setupUi(this);
    m_targetEdits = {m_form->mcvTargetEdit, m_form->mchTargetEdit, m_form->mchcTargetEdit};
    m_limitEdits = {m_form->mcvLimitEdit, m_form->mchLimitEdit, m_form->mchcLimitEdit};
    for (int i = 0; i < XbParaCount; ++i)
        setRegExpValidator(m_targetEdits.at(i), settings()->currentRegExp(FirstXbPara + i));
    loadValues();
    // textEdited is emitted for typing but not for setText, so filling the edits from code does
    // not enable Save.
    for (QLineEdit *edit : m_targetEdits + m_limitEdits)
        connect(edit, &QLineEdit::textEdited, this, &QcXbSetupWnd::dataChanged);
}

QcXbSetupWnd::~QcXbSetupWnd() = default;

void QcXbSetupWnd::showValues(int i, double target, double limit)
{
    m_limitEdits.at(i)->setText(settings()->formatValue(FirstXbPara + i, limit, allValid()));
    m_targetEdits.at(i)->setText(settings()->formatValue(FirstXbPara + i, target, allValid()));
}

void QcXbSetupWnd::loadValues()
{
    // Read straight from the settings file, as the hub does.
    for (int i = 0; i < XbParaCount; ++i) {
        // Without a hub, as may be the case during construction, the lists come from the file
        // directly. An entry absent from a list reads as 0.
        const double target = m_data ? m_data->xbTarget(i) : SettingFile::readXbTargetList().value(i).toDouble();
        const double limit = m_data ? m_data->xbLimit(i) : SettingFile::readXbLimitList().value(i).toDouble();
        showValues(i, target, limit);
    }
}

void QcXbSetupWnd::updateWindow()
{
    // Replaces whatever was typed but not saved, which is why updateBtnState can then switch Save
    // off.
    loadValues();
    // Default is offered only while no X-B run is stored: the runs are read
    // here, since the list of the hub is filled only by the other X-B tabs.
    m_runsRead = m_data && m_data->loadXbResults();
    updateBtnState();
}

void QcXbSetupWnd::updateBtnState()
{
    if (!m_ui || !m_data)
        return;
    // Runs that could not be read may exist.
    m_ui->defaultBtn->setEnabled(m_runsRead && m_data->xbResults.isEmpty());
    m_ui->saveBtn->setEnabled(false);
}

void QcXbSetupWnd::dataChanged(const QString &text)
{
    Q_UNUSED(text)
    if (m_ui)
        m_ui->saveBtn->setEnabled(true);
}

// Compares the texts as shown; target and limit of a row share one unit, so no conversion is
// needed.
bool QcXbSetupWnd::checkInput()
{
    for (int i = 0; i < XbParaCount; ++i) {
        const QString target = m_targetEdits.at(i)->text().trimmed();
        const QString limit = m_limitEdits.at(i)->text().trimmed();
        if (target.isEmpty() || limit.isEmpty()) {
            Messagebox::inform(QObject::tr("Invalid input"));
            return false;
        }
        // A limit that is no number, or not above 0, would chart every run
        // out of control.
        bool isNumber = false;
        const double limitValue = limit.toDouble(&isNumber);
        if (!isNumber || !(limitValue > 0.0)) {
            Messagebox::inform(QObject::tr("Invalid input"));
            return false;
        }
        // Equal values fail: 30.5 and 30.5 differ by 0, while 30.5 and 30.4 pass. A target that is
        // no number parses as 0 and fails here, as the limit is already known to be above 0.
        if (!(target.toDouble() - limitValue > 1e-12)) {
            Messagebox::inform(QObject::tr("X-B Target - limit must be greater than 0"));
            return false;
        }
    }
    return true;
}

void QcXbSetupWnd::saveSettings()
{
    if (!checkInput())
        return;
    QStringList targets;
    QStringList limits;
    for (int i = 0; i < XbParaCount; ++i) {
        double target = m_targetEdits.at(i)->text().trimmed().toDouble();
        double limit = m_limitEdits.at(i)->text().trimmed().toDouble();
        // Converts the variable in place, so the lines below store the base-unit value.
        settings()->toBaseUnit(FirstXbPara + i, target, QStringList());
        settings()->toBaseUnit(FirstXbPara + i, limit, QStringList());
        // Keeps six significant digits and drops trailing zeros: 340 becomes "340" and 33.33333
        // becomes "33.3333".
        targets << QString::number(target, 'g', 6);
        limits << QString::number(limit, 'g', 6);
    }
    // The limits are written only once the targets were written.
    if (!SettingFile::writeXbTargetList(targets) || !SettingFile::writeXbLimitList(limits)) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    // Nothing is unsaved now, so Save goes off until the next edit.
    updateBtnState();
}

void QcXbSetupWnd::restoreDefaults()
{
    // Must come before saveSettings, which takes its values from the edits and not from the
    // arrays.
    for (int i = 0; i < XbParaCount; ++i)
        showValues(i, DefaultTargets[i], DefaultLimits[i]);
    saveSettings();
    updateBtnState();
}
