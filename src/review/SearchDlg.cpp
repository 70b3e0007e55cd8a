/*
 * Turns two dates and four texts into a SampleCondition and emits it from the OK slot. Both dates
 * start at today, so OK without any typing searches the current day. The day range is checked
 * before the condition is built, so a reversed range is never emitted.
 */
#include "review/SearchDlg.h"

#include "common/CommonFunctions.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "widgets/Messagebox.h"

#include "ui_SearchDlg.h"

#include <QDate>
#include <QDialog>
#include <QPushButton>

SearchDlg::SearchDlg(QWidget *parent) : BaseDialog(parent), m_ui(std::make_unique<Ui::SearchDlg>())
{
    m_ui->setupUi(contentWidget());
    setTitle(QObject::tr("Search Result"));
    setFixedSize(540, 350);

    const QString format = SingletonManager::instance()->settings()->dateFormat();
    for (QDateEdit *edit : {m_ui->startDate, m_ui->endDate}) {
        edit->setDate(QDate::currentDate());
        edit->setDisplayFormat(format);
    }

    setLineEditRegExp(m_ui->sampleIdEdit, inputRegExpPattern(0));
    setLineEditRegExp(m_ui->patientIdEdit, inputRegExpPattern(1));
    setLineEditRegExp(m_ui->nameEdit, inputRegExpPattern(2));
    setLineEditRegExp(m_ui->bedNoEdit, inputRegExpPattern(5));

    connect(m_ui->okBtn, &QPushButton::clicked, this, &SearchDlg::okBtnClickedSlot);
    connect(m_ui->cancelBtn, &QPushButton::clicked, this, &SearchDlg::close);
}

SearchDlg::~SearchDlg() = default;

SampleCondition SearchDlg::buildCondition() const
{
    // Every typed text is compared as it stands, blanks included; the
    // condition carries them as bound values.
    SampleCondition condition;
    condition.setDayRange(m_ui->startDate->date(), m_ui->endDate->date());
    condition.SampleNo = m_ui->sampleIdEdit->text();
    condition.PatientNo = m_ui->patientIdEdit->text();
    condition.Name = m_ui->nameEdit->text();
    condition.BedNo = m_ui->bedNoEdit->text();
    return condition;
}

bool SearchDlg::isDateRangeInvalid() const
{
    // Equal days pass, which makes a search of a single day possible.
    return m_ui->endDate->date() < m_ui->startDate->date();
}

void SearchDlg::okBtnClickedSlot()
{
    if (isDateRangeInvalid()) {
        Messagebox::inform(QObject::tr("The start time cannot be later than the end time"));
        return;
    }
    const SampleCondition condition = buildCondition();
    // An empty condition is not sent, since the Review page reads an empty one as "no search
    // made".
    if (!condition.isEmpty())
        emit searchConditionChanged(condition);
    // Closes after the emit, so a directly connected receiver has already reloaded its list while
    // the dialog was still open.
    close();
}

void SearchDlg::applyTestAnswer(int answer)
{
    // Goes through the real buttons, so an accepted answer meets the same date check as an
    // operator's click and may leave the dialog open.
    if (answer == QDialog::Accepted)
        m_ui->okBtn->click();
    else
        m_ui->cancelBtn->click();
}
