/*
 * Shows the rules in a table and runs the cycle of editing and saving. Entering the page reloads
 * the model's working copy, Edit lets a modal dialog change it, and Save has the model write it.
 * The Save button is set from the model's state after each edit, so it reflects all pending
 * changes together.
 */
#include "setting/FlagWarningWnd.h"

#include "setting/EditFlagWarningDlg.h"
#include "setting/FlagWarningModel.h"
#include "widgets/Messagebox.h"

#include "ui_FlagWarningWnd.h"

#include <QItemSelectionModel>

FlagWarningWnd::FlagWarningWnd(QWidget *parent)
    : BaseContentWidget(parent), m_model(new FlagWarningModel(this)), m_ui(new Ui::FlagWarningWnd)
{
    m_ui->setupUi(this);
    m_ui->tableView->setModel(m_model);
    m_ui->tableView->setFixedColumnWidth(0, 240);
    m_ui->tableView->setNoScrollBarStyle();

    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &FlagWarningWnd::currentRowChanged);
}

FlagWarningWnd::~FlagWarningWnd() = default;

void FlagWarningWnd::enterPage()
{
    m_model->reload();
    m_ui->tableView->selectRow(0);
    m_ui->btnSave->setEnabled(false);
}

void FlagWarningWnd::currentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    m_ui->btnEdit->setEnabled(current.row() >= 0 && current.row() < m_model->ruleCount());
}

void FlagWarningWnd::on_btnEdit_clicked()
{
    const int row = m_ui->tableView->currentIndex().row();
    // Without a current row the index is invalid and its row is -1.
    if (row < 0 || row >= m_model->ruleCount())
        return;
    EditFlagWarningDlg dialog(m_model);
    dialog.setRule(row);
    dialog.exec();
    // Asks the model, not the dialog's result: cancelling a second edit must not disable Save
    // while the first is still unsaved.
    m_ui->btnSave->setEnabled(m_model->isModified());
}

void FlagWarningWnd::on_btnSave_clicked()
{
    if (!m_model->save()) {
        // Save stays enabled here, so the operator can try again.
        Messagebox::inform(QObject::tr("Update failed!"));
        return;
    }
    m_ui->btnSave->setEnabled(false);
}
