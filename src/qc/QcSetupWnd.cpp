/*
 * Drives the setup tab through the hub's selectedFileRow: a refresh or a click sets that row,
 * resets the models that depend on it and then settles the buttons. The row is set before the
 * reset because the target tables show the file it names.
 */
#include "qc/QcSetupWnd.h"

#include "qc/QcBaseData.h"
#include "qc/QcBaseModel.h"

#include "ui_QcSetupWnd.h"
#include "ui_QcView.h"

QcSetupWnd::QcSetupWnd(QWidget *parent) : QcBaseContentWgt(parent), m_form(new Ui::QcSetupWnd)
{
    m_form->setupUi(this);
    for (CusTableView *table : {m_form->tableViewWbc, m_form->tableViewRbc, m_form->tableViewPlt})
        table->setNoScrollBarStyle();
    connect(m_form->tableView, &QTableView::clicked, this, &QcSetupWnd::slotTableRowChanged);
}

QcSetupWnd::~QcSetupWnd() = default;

void QcSetupWnd::updateWindow()
{
    if (!m_data)
        return;
    if (m_data->ljInfos.isEmpty()) {
        m_data->selectedFileRow = -1;
    } else {
        // A refresh goes back to the first file, whatever was selected before.
        m_data->selectedFileRow = 0;
        m_data->resetModels({QcBaseModel::KIND_FILES, QcBaseModel::KIND_TARGET_WBC, QcBaseModel::KIND_TARGET_RBC,
            QcBaseModel::KIND_TARGET_PLT});
        // Follows the reset, which clears the view's selection. It emits no clicked signal, so the
        // buttons are updated separately below.
        m_form->tableView->selectRow(0);
    }
    updateBtnState();
}

void QcSetupWnd::slotTableRowChanged()
{
    if (!m_data)
        return;
    // The file table has more lines than files: a click below the last file
    // changes nothing.
    const int row = m_form->tableView->currentIndex().row();
    if (row < 0 || row >= m_data->ljInfos.size())
        return;
    m_data->selectedFileRow = row;
    // The file table's model is left out: resetting it would drop the line just clicked.
    m_data->resetModels({QcBaseModel::KIND_TARGET_WBC, QcBaseModel::KIND_TARGET_RBC, QcBaseModel::KIND_TARGET_PLT});
    updateBtnState();
}

void QcSetupWnd::updateBtnState()
{
    if (!m_ui || !m_data)
        return;
    const int files = m_data->ljInfos.size();
    const bool fileSelected = m_data->selectedFileRow != -1;
    setButtonsEnabled({m_ui->copyBtn, m_ui->setupEditBtn, m_ui->setupDelBtn, m_ui->emptyBtn}, fileSelected);
    m_ui->newBtn->setEnabled(files < QcBaseData::LJ_FILE_CAPACITY);
    // A copy adds a file too, so a full table overrides the selection and turns Copy off.
    if (files >= QcBaseData::LJ_FILE_CAPACITY)
        m_ui->copyBtn->setEnabled(false);

    // Empty needs runs in the file of the current line.
    const int row = m_form->tableView->currentIndex().row();
    if (row >= 0 && row < files) {
        int runs = 0;
        const bool counted = m_data->countLjResults(m_data->ljInfos.at(row).FileNo, runs);
        // Overrides the state set above: a failed count leaves Empty off, as does a file without
        // runs.
        m_ui->emptyBtn->setEnabled(counted && runs > 0);
    }
}
