/*
 * Collects the name and the two codes of a dictionary entry, checks them against the category the
 * model shows and has the model write them. For an edit, setInfo() must be called before the
 * dialog runs, since the ID of the entry comes from there. A refused or failed save leaves the
 * dialog open with the typed texts.
 */
#include "setting/EditDictionaryDlg.h"

#include "setting/DictionaryModel.h"
#include "widgets/LineEditHelpers.h"
#include "widgets/Messagebox.h"

#include "ui_EditDictionaryDlg.h"

EditDictionaryDlg::EditDictionaryDlg(int mode, DictionaryModel *model, QWidget *parent)
    : ComDialog(parent), m_mode(mode), m_model(model), m_ui(new Ui::EditDictionaryDlg)
{
    m_ui->setupUi(this);
    setTitle(m_mode == EditEntry ? QObject::tr("Edit") : QObject::tr("New"));
    setNameValidator(m_ui->editName);
    setShortcut1Validator(m_ui->editValue1);
    setShortcut2Validator(m_ui->editValue2);
}

EditDictionaryDlg::~EditDictionaryDlg() = default;

void EditDictionaryDlg::setInfo(const DictionaryInfo &entry)
{
    // The whole record is kept, so fields without a control, such as ID and IsDefault, survive the
    // save.
    m_entry = entry;
    m_ui->editName->setText(entry.Key);
    m_ui->editValue1->setText(entry.Value1);
    m_ui->editValue2->setText(entry.Value2);
}

void EditDictionaryDlg::on_btnSave_clicked()
{
    const QString name = m_ui->editName->text().trimmed();
    const QString shortcut = m_ui->editValue1->text().trimmed();
    const QString digital = m_ui->editValue2->text().trimmed();
    // The entry's own texts do not count against it.
    const int excludeId = m_mode == EditEntry ? m_entry.ID : -1;

    QString problem;
    // The first broken rule gives the message. Both codes are optional, and an empty one skips the
    // check because it would match entries without a code.
    if (name.isEmpty())
        problem = QObject::tr("The name cannot be empty!");
    else if (m_model->exists(name, false, excludeId))
        problem = QObject::tr("The name has existed!");
    else if (!shortcut.isEmpty() && m_model->exists(shortcut, true, excludeId))
        problem = QObject::tr("The shortcut code has existed!");
    else if (!digital.isEmpty() && m_model->exists(digital, true, excludeId))
        problem = QObject::tr("The digtal shortcut code has existed!");
    if (!problem.isEmpty()) {
        Messagebox::inform(problem);
        return;
    }

    // Working on a copy leaves m_entry unchanged when the write fails.
    DictionaryInfo entry = m_entry;
    // add() files the entry under the category shown, so its Type has to agree.
    entry.Type = m_model->type();
    entry.Key = name;
    entry.Value1 = shortcut;
    entry.Value2 = digital;
    if (m_mode == EditEntry) {
        if (!m_model->edit(entry)) {
            Messagebox::inform(QObject::tr("Update failed!"));
            return;
        }
    } else {
        if (!m_model->add(entry)) {
            Messagebox::inform(QObject::tr("New failed!"));
            return;
        }
        m_ui->editName->clear();
        m_ui->editValue1->clear();
        m_ui->editValue2->clear();
    }
    m_entry = entry;
    accept();
}

void EditDictionaryDlg::on_btnCancel_clicked()
{
    reject();
}
