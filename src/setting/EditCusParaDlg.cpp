/*
 * Reads a name and leaves it to the caller to fetch it with paraName() after Ok; nothing is stored
 * or compared with existing names here.
 */
#include "setting/EditCusParaDlg.h"

#include "widgets/LineEditHelpers.h"

#include "ui_EditCusParaDlg.h"

EditCusParaDlg::EditCusParaDlg(QWidget *parent) : ComDialog(parent), m_ui(new Ui::EditCusParaDlg)
{
    m_ui->setupUi(this);
    setTitle(QObject::tr("New"));
    // The field starts empty and textChanged reports only changes, so the initial state is set by
    // hand.
    m_ui->btnOk->setEnabled(false);
    setNameValidator(m_ui->editParaName);
}

EditCusParaDlg::~EditCusParaDlg() = default;

QString EditCusParaDlg::paraName() const
{
    return m_ui->editParaName->text().trimmed();
}

void EditCusParaDlg::on_btnOk_clicked()
{
    accept();
}

void EditCusParaDlg::on_btnCancel_clicked()
{
    reject();
}

void EditCusParaDlg::on_editParaName_textChanged(const QString &text)
{
    // A parameter needs a name: blanks alone are no name.
    m_ui->btnOk->setEnabled(!text.trimmed().isEmpty());
}
