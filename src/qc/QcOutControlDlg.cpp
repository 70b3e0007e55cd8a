/*
 * Lets the operator tick reasons for the hub's selected run and hands them to the model, which
 * does the database work. The check boxes stand in a list whose positions are the reason numbers
 * stored, so loading and saving both walk that list. The run is looked up in the hub again on
 * saving, so the hub's selection has to stay put while the dialog is open. loadReasons ticks boxes
 * but clears none, so it belongs on a freshly built dialog, before it is run.
 */
#include "qc/QcOutControlDlg.h"

#include "database/QcOutControlTable.h"
#include "qc/QcBaseData.h"
#include "qc/QcOutControlModel.h"
#include "widgets/Messagebox.h"

#include "ui_QcOutControlDlg.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {

// Index of "Other" among the reasons.
constexpr int kOtherReason = 5;

} // namespace

QcOutControlDlg::QcOutControlDlg(QcBaseData *data, QWidget *parent)
    : ComDialog(parent),
      m_model(new QcOutControlModel(data, this)),
      m_ui(std::make_unique<Ui::QcOutControlDlg>()),
      m_data(data)
{
    m_ui->setupUi(this);
    setTitle(QObject::tr("Edit"));
    m_ui->tableView->setModel(m_model);
    // The row titles stand in column 0; the empty vertical header only frames them.
    m_ui->tableView->verticalHeader()->setVisible(true);
    // Interactive sections accept the widths that loadReasons sets later.
    m_ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // The position here is the number that gets stored: moving a box would change the meaning of
    // reasons already saved, and kOtherReason must keep naming checkBoxOther.
    m_reasonBoxes = {m_ui->checkBoxNotMixed, m_ui->checkBoxDeteriorated, m_ui->checkBoxExpired,
        m_ui->checkBoxContaminated, m_ui->checkBoxReagentExpired, m_ui->checkBoxOther};
    for (QCheckBox *box : qAsConst(m_reasonBoxes)) {
        // toggled is also emitted when code sets a box, which is why loadReasons blocks the
        // signals.
        connect(box, &QCheckBox::toggled, this, [this](bool checked) {
            if (checked)
                m_ui->btnSave->setEnabled(true);
            updateSaveButton();
        });
    }
}

QcOutControlDlg::~QcOutControlDlg() = default;

int QcOutControlDlg::selectedResultId() const
{
    // Both ends are tested because the row may be -1 or may lie past the end of a list that has
    // become shorter.
    if (!m_data || m_data->selectedRunRow < 0 || m_data->selectedRunRow >= m_data->ljResults.size())
        return -1;
    return m_data->ljResults.at(m_data->selectedRunRow).Id;
}

void QcOutControlDlg::loadReasons()
{
    QcOutControlInfo info;
    info.ResultId = selectedResultId();
    // With no run there is nothing to read; a failed read shows no reason.
    if (info.ResultId > 0)
        m_model->loadReason(info);
    for (int i = 0; i < m_reasonBoxes.size(); ++i) {
        // A stored list of 0 and 5 ticks the first box and "Other".
        if (info.Reason.contains(i)) {
            const QSignalBlocker blocker(m_reasonBoxes.at(i));
            m_reasonBoxes.at(i)->setChecked(true);
        }
    }
    m_ui->plainTextEdit->setPlainText(info.OtherReason);
    // Setting a box from code emits no clicked signal, so on_checkBoxOther_clicked does not run
    // and the field is set here.
    m_ui->plainTextEdit->setEnabled(m_ui->checkBoxOther->isChecked());
    // Comes after setPlainText, whose textChanged signal can turn Save on.
    m_ui->btnSave->setEnabled(false);
    // The stretched sections of the table base would leave a parameter
    // column a few pixels wide: each starts as wide as its texts.
    m_ui->tableView->resizeColumnsToContents();
    m_ui->tableView->setFixedColumnWidth(0, 120);
}

void QcOutControlDlg::updateSaveButton()
{
    bool anyChecked = false;
    for (const QCheckBox *box : qAsConst(m_reasonBoxes))
        anyChecked = anyChecked || box->isChecked();
    m_ui->btnSave->setEnabled(anyChecked);
}

void QcOutControlDlg::on_btnSave_clicked()
{
    QcOutControlInfo info;
    for (int i = 0; i < m_reasonBoxes.size(); ++i) {
        if (m_reasonBoxes.at(i)->isChecked())
            info.Reason << i;
    }
    info.ResultId = selectedResultId();
    // Text left in the field after "Other" is unticked is not stored.
    if (m_reasonBoxes.at(kOtherReason)->isChecked())
        info.OtherReason = m_ui->plainTextEdit->toPlainText().trimmed();
    if (!m_model->saveReason(info)) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    m_ui->btnSave->setEnabled(false);
    accept();
}

void QcOutControlDlg::on_btnReturn_clicked()
{
    reject();
}

void QcOutControlDlg::on_plainTextEdit_textChanged()
{
    m_ui->btnSave->setEnabled(true);
}

void QcOutControlDlg::on_checkBoxOther_clicked()
{
    m_ui->plainTextEdit->setEnabled(m_ui->checkBoxOther->isChecked());
}
