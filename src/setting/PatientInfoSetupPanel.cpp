/*
 * Lets the user reorder patient fields and choose which are shown, working on the model's copy
 * until Save. The Up and Down handlers check the range and pass the neighbouring row to
 * moveCurrentRow(), which swaps the contents and moves the selection along. Each change of the
 * current row updates the two move buttons, and each layout change of the model enables Save.
 */
#include "setting/PatientInfoSetupPanel.h"

#include "setting/PatientInfoSetupModel.h"
#include "widgets/Messagebox.h"

#include "ui_PatientInfoSetupPanel.h"

#include <QItemSelectionModel>

PatientInfoSetupPanel::PatientInfoSetupPanel(QWidget *parent)
    : BaseContentWidget(parent), m_model(new PatientInfoSetupModel(this)), m_ui(new Ui::PatientInfoSetupPanel)
{
    m_ui->setupUi(this);
    m_ui->tableView->setModel(m_model);
    m_ui->tableView->setFixedColumnWidth(0, 100);
    m_ui->tableView->setNoScrollBarStyle();

    // The selection model exists only once setModel() has run, so the order of these steps
    // matters.
    connect(m_ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &PatientInfoSetupPanel::updateMoveButtons);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &PatientInfoSetupPanel::onModelLayoutChanged);
}

PatientInfoSetupPanel::~PatientInfoSetupPanel() = default;

void PatientInfoSetupPanel::enterPage()
{
    m_model->reload();
    if (m_model->rowCount() > 0)
        m_ui->tableView->selectRow(0);
    // reload() has just enabled Save through onModelLayoutChanged(), although nothing is edited
    // yet.
    m_ui->btnSave->setEnabled(false);
    // Needed besides the signal: with row 0 already current, selectRow() reports no change.
    updateMoveButtons();
}

int PatientInfoSetupPanel::currentRow() const
{
    // Gives -1 when no cell is current; the range tests of the callers rely on that.
    return m_ui->tableView->currentIndex().row();
}

void PatientInfoSetupPanel::updateMoveButtons()
{
    const int row = currentRow();
    const int count = m_model->rowCount();
    if (row < 0 || row >= count) {
        m_ui->btnUp->setEnabled(false);
        m_ui->btnDown->setEnabled(false);
    } else if (row == 0) {
        m_ui->btnUp->setEnabled(false);
        m_ui->btnDown->setEnabled(true);
    } else if (row == count - 1) {
        m_ui->btnUp->setEnabled(true);
        m_ui->btnDown->setEnabled(false);
    } else {
        m_ui->btnUp->setEnabled(true);
        m_ui->btnDown->setEnabled(true);
    }
}

void PatientInfoSetupPanel::moveCurrentRow(int target)
{
    m_model->swapRows(currentRow(), target);
    // The swap exchanges contents only, so the selection would otherwise stay on the old position
    // and the next click would move the other field.
    m_ui->tableView->selectRow(target);
    m_ui->btnSave->setEnabled(true);
    updateMoveButtons();
}

void PatientInfoSetupPanel::on_btnUp_clicked()
{
    const int row = currentRow();
    if (row >= 1 && row < m_model->rowCount())
        moveCurrentRow(row - 1);
}

void PatientInfoSetupPanel::on_btnDown_clicked()
{
    const int row = currentRow();
    // With 5 rows, row 4 fails the test because 4 + 1 is not below 5, so swapRows() gets only
    // existing rows.
    if (row >= 0 && row + 1 < m_model->rowCount())
        moveCurrentRow(row + 1);
}

void PatientInfoSetupPanel::on_btnSave_clicked()
{
    if (!m_model->save()) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    m_ui->btnSave->setEnabled(false);
}

void PatientInfoSetupPanel::onModelLayoutChanged()
{
    m_ui->btnSave->setEnabled(true);
}
