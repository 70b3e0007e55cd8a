/*
 * Edits custom parameters in one table and the ranges of the selected one in another. The enabled
 * state of the Save button doubles as the mark for unsaved edits: a layout change of either model
 * sets it, and code that loads or stores rows clears it as its last step. Moving to another row
 * asks about unsaved edits first, while m_selecting silences that question when the panel itself
 * moves the selection. saveRow joins the unit from one model with the ranges from the other and
 * has the parameter model store them.
 */
#include "setting/CusParaPanel.h"

#include "setting/CusParaModel.h"
#include "setting/CusParaRangeModel.h"
#include "setting/EditCusParaDlg.h"
#include "widgets/LineEditDelegate.h"
#include "widgets/Messagebox.h"

#include "ui_CusParaPanel.h"

#include <QItemSelectionModel>

namespace {

// Enforced here before the dialog opens; the model's add does not check the count.
constexpr int MaxCustomParas = 20;

} // namespace

CusParaPanel::CusParaPanel(QWidget *parent)
    : BaseContentWidget(parent),
      m_ui(new Ui::CusParaPanel),
      m_paraModel(new CusParaModel(this)),
      m_rangeModel(new CusParaRangeModel(this))
{
    m_ui->setupUi(this);
    m_ui->tableViewParaUnit->setModel(m_paraModel);
    m_ui->tableViewRefGroup->setModel(m_rangeModel);
    // A view does not take ownership of its delegate, so the panel is made the parent.
    m_ui->tableViewParaUnit->setItemDelegate(new LineEditDelegate(this));
    m_ui->tableViewRefGroup->setItemDelegate(new LineEditDelegate(this));

    auto enableSave = [this] {
        m_ui->btnSave->setEnabled(true);
    };
    connect(m_paraModel, &QAbstractItemModel::layoutChanged, this, enableSave);
    connect(m_rangeModel, &QAbstractItemModel::layoutChanged, this, enableSave);
    // Has to follow setModel, which gives the view a new selection model.
    connect(m_ui->tableViewParaUnit->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &CusParaPanel::slotCurrentRowChanged);
}

CusParaPanel::~CusParaPanel() = default;

void CusParaPanel::enterPage()
{
    // Drops unsaved unit edits. The reload announces a layout change that enables Save, which
    // selectParaRow then disables.
    m_paraModel->reload();
    selectParaRow(0);
    m_ui->tableViewParaUnit->setFixedColumnWidth(0, 90);
}

void CusParaPanel::selectParaRow(int row)
{
    m_selecting = true;
    // Reached with row 0 when the list is empty: old ranges must not stay on show without a
    // parameter.
    if (row < 0 || row >= m_paraModel->listSize()) {
        m_rangeModel->clear();
        m_ui->btnDelete->setEnabled(false);
    } else {
        m_ui->tableViewParaUnit->selectRow(row);
        m_rangeModel->setRanges(m_paraModel->paraAt(row));
        if (m_rangeModel->listSize() > 0)
            m_ui->tableViewRefGroup->selectRow(0);
        m_ui->btnDelete->setEnabled(true);
    }
    m_ui->btnSave->setEnabled(false);
    m_selecting = false;
}

// Unlike selectParaRow, leaves the ranges and the Save button alone, so the rejected typing
// remains and can be corrected.
void CusParaPanel::returnToParaRow(int row)
{
    m_selecting = true;
    m_ui->tableViewParaUnit->selectRow(row);
    m_selecting = false;
}

void CusParaPanel::slotCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_selecting)
        return;
    if (m_ui->btnSave->isEnabled() && previous.isValid()) {
        const QMessageBox::StandardButton answer = Messagebox::warning(this, QObject::tr("Attention"),
            QObject::tr("Save?"), QMessageBox::Save | QMessageBox::Cancel, QMessageBox::NoButton);
        if (answer == QMessageBox::Save) {
            // The range model still holds the previous parameter's ranges here; loading those of
            // the current row before this call would store them under the wrong parameter.
            if (!saveRow(previous.row())) {
                // The edits stay with their parameter. Queued: a mouse press
                // goes on to select the clicked row after this returns.
                const int row = previous.row();
                // The row number is captured by value because the reference to previous is no
                // longer valid when the queued call runs.
                QMetaObject::invokeMethod(
                    this, [this, row] { returnToParaRow(row); }, Qt::QueuedConnection);
                return;
            }
        } else {
            // Drops the unit edits; the range edits go when setRanges loads the new row below.
            m_paraModel->reload();
        }
    }
    if (current.isValid() && current.row() < m_paraModel->listSize()) {
        m_rangeModel->setRanges(m_paraModel->paraAt(current.row()));
        m_ui->btnDelete->setEnabled(true);
    } else {
        m_ui->btnDelete->setEnabled(false);
    }
    m_ui->btnSave->setEnabled(false);
}

void CusParaPanel::on_btnNew_clicked()
{
    if (m_paraModel->listSize() >= MaxCustomParas) {
        Messagebox::inform(QObject::tr("A maximum of %1 custom para accounts are supported!").arg(MaxCustomParas));
        return;
    }
    // Edits made before stay unsaved and can still be saved.
    const bool editsPending = m_ui->btnSave->isEnabled();
    const int countBefore = m_paraModel->listSize();

    EditCusParaDlg dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QString name = dialog.paraName();
    if (accepted && !name.isEmpty()) {
        // A duplicate name can return at once because nothing has touched the model or the Save
        // button yet.
        if (!m_paraModel->isNameFree(name)) {
            Messagebox::inform(QObject::tr("The custom para. name has existed!"));
            return;
        }
        CustomParaInfo para;
        para.ParaName = name;
        if (!m_paraModel->add(para))
            Messagebox::inform(QObject::tr("New failed!"));
    }
    // Going from 0 to 1 parameters, nothing was selected, so the new one is. Going from 3 to 4
    // leaves the selection and its edits alone.
    if (countBefore == 0 && m_paraModel->listSize() == 1)
        selectParaRow(0);
    // A successful add announces a layout change that enables Save, so the state from before the
    // dialog is put back.
    m_ui->btnSave->setEnabled(editsPending);
}

void CusParaPanel::on_btnDelete_clicked()
{
    // The row is -1 when the table has no current index.
    const int row = m_ui->tableViewParaUnit->currentIndex().row();
    if (row < 0 || row >= m_paraModel->listSize())
        return;
    if (!m_paraModel->remove(row)) {
        Messagebox::inform(QObject::tr("Delete failed!"));
        return;
    }
    selectParaRow(0);
}

void CusParaPanel::on_btnSave_clicked()
{
    saveRow(m_ui->tableViewParaUnit->currentIndex().row());
}

bool CusParaPanel::saveRow(int row)
{
    // With no listed row there is nothing to store, which counts as success so that a row change
    // may go on.
    if (row < 0 || row >= m_paraModel->listSize())
        return true;
    // Trimming is done on a copy, so a refused save does not alter the typed texts.
    CustomParaInfo para = m_paraModel->paraAt(row);
    para.ParaUnit = para.ParaUnit.trimmed();
    para.Ranges = m_rangeModel->ranges();
    for (CusParaRangeInfo &range : para.Ranges) {
        range.Lower = range.Lower.trimmed();
        range.Upper = range.Upper.trimmed();
    }
    for (const CusParaRangeInfo &range : qAsConst(para.Ranges)) {
        // Both limits or neither: 1.5 with an empty upper limit is refused, and so is one with
        // only blanks, since trimming came first. Two empty limits pass and clear a stored range.
        if (range.Lower.isEmpty() != range.Upper.isEmpty()) {
            Messagebox::inform(QObject::tr("Please fill in the complete range"));
            return false;
        }
    }
    if (!m_paraModel->save(row, para)) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return false;
    }
    // Needed after the save, whose layout change has just enabled the button again.
    m_ui->btnSave->setEnabled(false);
    return true;
}
