/*
 * Ties the category buttons, the entry table and the edit dialog to one dictionary model. Checking
 * a button switches the model's category and returns to the first row; New and Edit pass the same
 * model to the dialog, which writes the entry itself. Which buttons are usable depends on the
 * current row, so updateButtons() runs on row changes and after steps that may alter the list
 * without moving the row.
 */
#include "setting/DictionaryWnd.h"

#include "setting/DictionaryModel.h"
#include "setting/EditDictionaryDlg.h"
#include "widgets/Messagebox.h"

#include "ui_DictionaryWnd.h"

#include <QButtonGroup>
#include <QItemSelectionModel>
#include <QPushButton>

DictionaryWnd::DictionaryWnd(QWidget *parent)
    : BaseContentWidget(parent),
      m_model(new DictionaryModel(this)),
      m_group(new QButtonGroup(this)),
      m_ui(new Ui::DictionaryWnd)
{
    m_ui->setupUi(this);
    m_ui->tableView->setModel(m_model);
    m_ui->tableView->setFixedColumnWidth(0, 100);

    for (int type : {int(DICTIONARY_DEPARTMENT), int(DICTIONARY_CLINICIAN)}) {
        auto *button = new QPushButton(DictionaryModel::typeName(type), m_ui->widget2);
        button->setProperty("btnStyle", "three_menu");
        button->setCheckable(true);
        m_ui->layout->addWidget(button);
        // The type serves as button ID, by which enterPage() finds the button again.
        m_group->addButton(button, type);
        // Both directions: the button losing its check reports first, so the
        // category shown is the one checked last.
        connect(button, &QPushButton::toggled, this, [this, type] { showCategory(type); });
    }

    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &DictionaryWnd::updateButtons);
}

DictionaryWnd::~DictionaryWnd() = default;

void DictionaryWnd::enterPage()
{
    m_model->reload();
    m_group->button(DICTIONARY_DEPARTMENT)->setChecked(true);
    // If Department was already checked, no toggle is reported and showCategory() does not run, so
    // the row is selected here.
    if (m_model->entryCount() > 0)
        m_ui->tableView->selectRow(0);
}

void DictionaryWnd::showCategory(int type)
{
    m_model->setType(type);
    m_ui->tableView->selectRow(0);
    updateButtons();
}

int DictionaryWnd::currentListRow() const
{
    // Without a current index the row is -1; filler rows count as none too.
    const int row = m_ui->tableView->currentIndex().row();
    return row >= 0 && row < m_model->entryCount() ? row : -1;
}

void DictionaryWnd::updateButtons()
{
    const int row = currentListRow();
    m_ui->btnEdit->setEnabled(row >= 0);
    m_ui->btnDelete->setEnabled(row >= 0 && m_model->canModify(row));
    m_ui->btnNew->setEnabled(true);
}

void DictionaryWnd::on_btnNew_clicked()
{
    EditDictionaryDlg dialog(EditDictionaryDlg::NewEntry, m_model);
    dialog.exec();
    updateButtons();
}

void DictionaryWnd::on_btnEdit_clicked()
{
    const int row = currentListRow();
    if (row < 0)
        return;
    EditDictionaryDlg dialog(EditDictionaryDlg::EditEntry, m_model);
    dialog.setInfo(m_model->entryAt(row));
    dialog.exec();
}

void DictionaryWnd::on_btnDelete_clicked()
{
    const int row = currentListRow();
    // Default entries stay; the button is off for them as well.
    if (row < 0 || !m_model->canModify(row))
        return;
    if (!m_model->remove(m_model->entryAt(row).ID)) {
        Messagebox::inform(QObject::tr("Delete failed!"));
        return;
    }
    // Row 0 may already be current, in which case no row change is reported, hence the explicit
    // update.
    m_ui->tableView->selectRow(0);
    updateButtons();
}
