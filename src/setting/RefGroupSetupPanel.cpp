/*
 * Ties the group table, its buttons and the group dialog to one RefGroupModel. A change goes
 * through that model to the database and the cache; the list is then reloaded and the buttons are
 * worked out again. updateButtons() is called explicitly after each such step as well as on a row
 * change, because a reload can alter the group in the current row without the row number changing.
 * Both models are children of the panel and are lent to each dialog it opens.
 */
#include "setting/RefGroupSetupPanel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "setting/CustRefGroupDlg.h"
#include "setting/RefGroupModel.h"
#include "setting/RefRangeModel.h"
#include "widgets/Messagebox.h"

#include "ui_RefGroupSetupPanel.h"

#include <QItemSelectionModel>

namespace {

// Counts the listed groups, the first one included: with 99 groups New and Copy are still enabled,
// with 100 they are not.
constexpr int MaxRefGroups = 100;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

} // namespace

RefGroupSetupPanel::RefGroupSetupPanel(QWidget *parent)
    : BaseContentWidget(parent),
      m_ui(new Ui::RefGroupSetupPanel),
      m_groupModel(new RefGroupModel(this)),
      m_rangeModel(new RefRangeModel(this))
{
    m_ui->setupUi(this);
    m_ui->tableView->setModel(m_groupModel);
    m_ui->tableView->setFixedColumnWidth(0, 100);
    // The view gets its selection model from setModel(), so this connection has to come after that
    // call.
    connect(m_ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &RefGroupSetupPanel::updateButtons);
}

RefGroupSetupPanel::~RefGroupSetupPanel() = default;

void RefGroupSetupPanel::enterPage()
{
    m_groupModel->reload();
    if (m_groupModel->listSize() > 0)
        m_ui->tableView->selectRow(0);
    updateButtons();
    m_ui->checkBoxMatch->setChecked(settings()->priorityMatchCustom());
}

int RefGroupSetupPanel::currentGroupRow() const
{
    const int row = m_ui->tableView->currentIndex().row();
    // The view also shows filler rows. With 3 groups, row 5 gives -1, as does a view without a
    // current row.
    return row >= 0 && row < m_groupModel->listSize() ? row : -1;
}

void RefGroupSetupPanel::updateButtons()
{
    const int row = currentGroupRow();
    const bool listed = row >= 0;
    // All five buttons follow the listed row first; the checks after this only switch buttons off,
    // so they can be combined in any order.
    for (QPushButton *button : {m_ui->btnCopy, m_ui->btnNew, m_ui->btnEdit, m_ui->btnDelete, m_ui->btnDefault})
        button->setEnabled(listed);
    if (!listed)
        return;
    if (m_groupModel->groupAt(row).IsDefault) {
        m_ui->btnDefault->setEnabled(false);
        m_ui->btnDelete->setEnabled(false);
    }
    // The first row is the built-in group.
    if (row == 0)
        m_ui->btnDelete->setEnabled(false);
    if (m_groupModel->listSize() >= MaxRefGroups) {
        m_ui->btnNew->setEnabled(false);
        m_ui->btnCopy->setEnabled(false);
    }
}

void RefGroupSetupPanel::on_checkBoxMatch_clicked()
{
    if (!settings()->setPriorityMatchCustom(m_ui->checkBoxMatch->isChecked()))
        Messagebox::inform(QObject::tr("Save failed!"));
}

void RefGroupSetupPanel::openGroupDialog(int mode, int row)
{
    // Lives on the stack for one exec(), so no input is carried over to the next opening except
    // what the shared models hold.
    CustRefGroupDlg dialog(m_groupModel, m_rangeModel);
    dialog.setMode(mode, row);
    dialog.exec();
    // The dialog reloaded the list after each save.
    updateButtons();
}

void RefGroupSetupPanel::on_btnCopy_clicked()
{
    const int row = currentGroupRow();
    if (row >= 0)
        openGroupDialog(CustRefGroupDlg::ModeCopy, row);
}

void RefGroupSetupPanel::on_btnNew_clicked()
{
    openGroupDialog(CustRefGroupDlg::ModeNew, -1);
}

void RefGroupSetupPanel::on_btnEdit_clicked()
{
    const int row = currentGroupRow();
    if (row >= 0)
        openGroupDialog(CustRefGroupDlg::ModeEdit, row);
}

void RefGroupSetupPanel::on_btnDelete_clicked()
{
    const int row = currentGroupRow();
    if (row < 0)
        return;
    if (!m_groupModel->remove(m_groupModel->groupAt(row).GroupID)) {
        Messagebox::inform(QObject::tr("Delete failed!"));
        return;
    }
    // remove() changes only the database and the cache. Reloading before the selection makes sure
    // that the row count and row 0 belong to the shortened list.
    m_groupModel->reload();
    if (m_groupModel->listSize() > 0)
        m_ui->tableView->selectRow(0);
    updateButtons();
}

void RefGroupSetupPanel::on_btnDefault_clicked()
{
    // A row of -1 needs no check here: setDefault() refuses it and the failure message appears.
    if (!m_groupModel->setDefault(currentGroupRow())) {
        Messagebox::inform(QObject::tr("Setup failed!"));
        return;
    }
    m_groupModel->reload();
    updateButtons();
}
