/*
 * Edits one reference group in a working record, m_group, that the controls and the save share.
 * setMode() fills the record first and then the controls and the range table; from there each
 * change slot writes its value back and turns Save on. The range table is the exception: its edits
 * stay in the range model until slotSaveRefGroup() merges them into the record and passes it to
 * the group model. The enabled state of the Save button doubles as the mark for unsaved changes.
 */
#include "setting/CustRefGroupDlg.h"

#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SampleRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "setting/RefGroupModel.h"
#include "setting/RefRangeModel.h"
#include "widgets/LineEditDelegate.h"
#include "widgets/LineEditHelpers.h"
#include "widgets/Messagebox.h"

#include "ui_CustRefGroupDlg.h"

namespace {

// Positions in the full list of limits, highest first, of the parameters the
// family does not measure (NLR and PLR are results of the three-part family).
const int kNotShownFiveParts[] = {28, 27, 8, 2}; // PLR, NLR, Mid%, Mid#
const int kNotShownThreeParts[] = {11, 10, 9, 5, 4, 3}; // Bas%, Eos%, Mon%, Bas#, Eos#, Mon#

// All 55 limits in index order: the stored ones, and empty ones where the
// list has none (a group without its range row).
QList<RefRangeInfo> completeRanges(const QList<RefRangeInfo> &stored)
{
    // The result is ordered so that the position of a limit equals its ParaIndex, which
    // loadRanges() relies on when it removes rows by position. If an index is stored twice, the
    // first one counts.
    QList<RefRangeInfo> ranges;
    for (int index = 0; index < PARA_COUNT; ++index) {
        RefRangeInfo range;
        range.ParaIndex = index;
        for (const RefRangeInfo &limit : stored) {
            if (limit.ParaIndex == index) {
                range = limit;
                break;
            }
        }
        ranges.append(range);
    }
    return ranges;
}

} // namespace

CustRefGroupDlg::CustRefGroupDlg(RefGroupModel *groups, RefRangeModel *ranges, QWidget *parent)
    : ComDialog(parent), m_ui(new Ui::CustRefGroupDlg), m_groups(groups), m_ranges(ranges)
{
    m_ui->setupUi(this);
    setTitle(QObject::tr("Custom reference group"));
    // The position in the combo box is used directly as the unit by the load and by the change
    // slots, so the units must be added in this order.
    for (int unit = AGE_UNIT_YEAR; unit <= AGE_UNIT_HOUR; ++unit) {
        m_ui->cbbAgeLower->addItem(ageUnitText(unit));
        m_ui->cbbAgeUpper->addItem(ageUnitText(unit));
    }
    // The empty item stands for both genders.
    m_ui->cbbGender->addItems({QString(), QObject::tr("Male"), QObject::tr("Female")});
    setNameValidator(m_ui->editRefGroupName);
    setAgeValidator(m_ui->editAgeLow);
    setAgeValidator(m_ui->editAgeHigh);
    m_ui->tableView->setItemDelegate(new LineEditDelegate(this));
    m_ui->tableView->setModel(m_ranges);
    // Filling the combo boxes already runs their change slots, which enable Save, so it is
    // switched off last.
    m_ui->btnSave->setEnabled(false);
}

CustRefGroupDlg::~CustRefGroupDlg() = default;

void CustRefGroupDlg::setMode(int mode, int row)
{
    // The mode has to be set before the two load calls, as both read it.
    m_mode = mode;
    if (mode == ModeCopy || mode == ModeEdit)
        m_group = m_groups->groupAt(row);
    else
        m_group = RefGroupInfo();
    loadGroupToUi();
    loadRanges();
    connect(m_ranges, &QAbstractItemModel::layoutChanged, this, &CustRefGroupDlg::enableSave, Qt::UniqueConnection);
    // Loading the controls ran the change slots and enabled Save, so the state is set anew here.
    // An edited group starts unchanged, while a new group or a copy is unsaved from the start and
    // can be saved as it is.
    m_ui->btnSave->setEnabled(mode != ModeEdit);
}

void CustRefGroupDlg::loadGroupToUi()
{
    // The change slots below rewrite the record, so it is read first.
    const RefGroupInfo group = m_group;
    // The ages are set before their units, and the unit slots then recompute the hours. For a
    // lower age of 5 hours, setting the text first stores 5 years while the combo box still stands
    // on its first item; selecting hours then corrects the record.
    m_ui->editRefGroupName->setText(group.GroupName);
    m_ui->editAgeLow->setText(QString::number(hoursToAge(group.AgeLower, group.AgeLowerUnit)));
    m_ui->editAgeHigh->setText(QString::number(hoursToAge(group.AgeUpper, group.AgeUpperUnit)));
    m_ui->cbbAgeLower->setCurrentIndex(group.AgeLowerUnit);
    m_ui->cbbAgeUpper->setCurrentIndex(group.AgeUpperUnit);
    m_ui->cbbGender->setCurrentText(group.Gender);
    // The built-in group keeps its name, band and gender.
    if (m_mode == ModeEdit && group.GroupID == 0)
        m_ui->wgt->setEnabled(false);
}

void CustRefGroupDlg::loadRanges()
{
    // Every limit is written back: the range table takes only full rows.
    m_group.Ranges = m_mode == ModeNew ? completeRanges({}) : completeRanges(m_group.Ranges);

    QList<RefRangeInfo> shown = m_group.Ranges;
    const int device = SingletonManager::instance()->settings()->deviceType();
    // Removal goes from the highest position down, so the positions still to come stay valid:
    // taking out 2 first would move limit 8 to position 7. Of the 55 limits 51 or 49 are left to
    // show; other devices show them all. Only the copy shrinks, m_group keeps the full list.
    if (device == DEVICE_MODEL_RV64Z) {
        for (int position : kNotShownFiveParts)
            shown.removeAt(position);
    } else if (device == DEVICE_MODEL_RV27) {
        for (int position : kNotShownThreeParts)
            shown.removeAt(position);
    }
    RefRangeSetInfo set;
    set.RefRangeID = m_group.RefRangeID;
    set.Ranges = shown;
    m_ranges->setRanges(set);
}

void CustRefGroupDlg::on_editRefGroupName_textChanged(const QString &text)
{
    m_group.GroupName = text.trimmed();
    enableSave();
}

void CustRefGroupDlg::on_editAgeLow_textChanged(const QString &text)
{
    // Ages are kept in hours whatever their unit, which lets the save compare both ends directly.
    // An empty field counts as 0.
    m_group.AgeLower = ageToHours(text.toInt(), m_ui->cbbAgeLower->currentIndex());
    enableSave();
}

void CustRefGroupDlg::on_editAgeHigh_textChanged(const QString &text)
{
    m_group.AgeUpper = ageToHours(text.toInt(), m_ui->cbbAgeUpper->currentIndex());
    enableSave();
}

void CustRefGroupDlg::on_cbbAgeLower_currentIndexChanged(int index)
{
    m_group.AgeLowerUnit = index;
    m_group.AgeLower = ageToHours(m_ui->editAgeLow->text().toInt(), index);
    enableSave();
}

void CustRefGroupDlg::on_cbbAgeUpper_currentIndexChanged(int index)
{
    m_group.AgeUpperUnit = index;
    m_group.AgeUpper = ageToHours(m_ui->editAgeHigh->text().toInt(), index);
    enableSave();
}

void CustRefGroupDlg::on_cbbGender_currentIndexChanged(int index)
{
    m_group.Gender = m_ui->cbbGender->itemText(index);
    enableSave();
}

void CustRefGroupDlg::enableSave()
{
    m_ui->btnSave->setEnabled(true);
}

bool CustRefGroupDlg::slotSaveRefGroup()
{
    QString refusal;
    if (m_group.GroupName.trimmed().isEmpty())
        refusal = QObject::tr("The reference group name cannot be empty");
    // Samples are matched to groups by name, so no two active groups share
    // one, in edit mode neither.
    else if (m_groups->nameExists(m_group.GroupName, m_mode == ModeEdit ? m_group.GroupID : -1))
        refusal = QObject::tr("The reference group name already exists");
    else if (!(m_group.AgeLower < m_group.AgeUpper))
        refusal = QObject::tr("The low age must be less than the high age");
    else if (!m_ranges->validate())
        refusal = QObject::tr("Reference range lower must be less than upper");
    if (!refusal.isEmpty()) {
        Messagebox::inform(refusal);
        return false;
    }

    const QList<RefRangeInfo> edited = m_ranges->ranges();
    // Rows are matched by ParaIndex because the table may show fewer limits than the record holds.
    // Limits that are not shown keep the values they were loaded with.
    for (RefRangeInfo &range : m_group.Ranges) {
        for (const RefRangeInfo &row : edited) {
            if (row.ParaIndex == range.ParaIndex) {
                range = row;
                break;
            }
        }
    }

    bool saved = false;
    if (m_mode == ModeEdit) {
        saved = m_groups->saveEdited(m_group);
    } else {
        // A copy of a default group would otherwise carry the flag over.
        m_group.IsDefault = false;
        saved = m_groups->saveNew(m_group);
        // A later save of this dialog updates the group just created.
        if (saved)
            m_mode = ModeEdit;
    }
    if (!saved) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return false;
    }
    m_groups->reload();
    // With Save off, Return closes without asking.
    m_ui->btnSave->setEnabled(false);
    return true;
}

void CustRefGroupDlg::on_btnSave_clicked()
{
    if (slotSaveRefGroup())
        accept();
}

void CustRefGroupDlg::on_btnReturn_clicked()
{
    if (!m_ui->btnSave->isEnabled()) {
        accept();
        return;
    }
    const QMessageBox::StandardButton answer = Messagebox::warning(
        this, QObject::tr("Attention"), QObject::tr("Save?"), QMessageBox::Ok | QMessageBox::Cancel);
    // Cancel in the question drops the edits and still closes the dialog; only a save that is
    // refused or fails keeps it open.
    if (answer == QMessageBox::Ok && !slotSaveRefGroup())
        return;
    accept();
}
