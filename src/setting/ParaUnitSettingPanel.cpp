/*
 * Edits the unit choice of the selected table row through a group of four radio buttons. A new
 * current row makes the panel rebuild the options from the model; a click on an option goes the
 * other way, through slotButtonToggled() into setUnitIndex(). While the panel itself changes the
 * options, the group's signals are blocked, so that showing a choice does not count as an edit.
 * The model's layoutChanged signal turns Save on; entering the page or saving successfully turns
 * it off.
 */
#include "setting/ParaUnitSettingPanel.h"

#include "common/SettingInterface.h"
#include "setting/ParaUnitModel.h"
#include "widgets/Messagebox.h"

#include "ui_ParaUnitSettingPanel.h"

#include <QButtonGroup>
#include <QItemSelectionModel>
#include <QSignalBlocker>

ParaUnitSettingPanel::ParaUnitSettingPanel(QWidget *parent)
    : BaseContentWidget(parent),
      m_ui(new Ui::ParaUnitSettingPanel),
      m_model(new ParaUnitModel(this)),
      m_group(new QButtonGroup(this))
{
    m_ui->setupUi(this);
    const QList<QRadioButton *> options = {m_ui->radioBtn1, m_ui->radioBtn2, m_ui->radioBtn3, m_ui->radioBtn4};
    // The button id doubles as the unit index: radioBtn3 has id 2 and stands for the third unit
    // name.
    for (int id = 0; id < options.size(); ++id)
        m_group->addButton(options.at(id), id);
    m_ui->tableView->setModel(m_model);
    // A single entry: the unit system is shown, not chosen.
    m_ui->cbbUnitSystem->addItem(QObject::tr("International"));

    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            // A filler row below the parameters offers no units.
            if (current.row() >= 0 && current.row() < m_model->listSize())
                showUnitOptions(m_model->paraIdAt(current.row()));
            else
                hideUnitOptions();
        });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_ui->btnSave->setEnabled(true); });
    // The button overload of the toggled signal is in every Qt 5 release.
    connect(m_group, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
        [this](QAbstractButton *button, bool checked) { slotButtonToggled(m_group->id(button), checked); });
}

ParaUnitSettingPanel::~ParaUnitSettingPanel() = default;

void ParaUnitSettingPanel::enterPage()
{
    m_model->reload();
    if (m_model->listSize() > 0) {
        m_ui->tableView->selectRow(0);
        // Called directly as well: if row 0 was already current, selectRow() raises no row change
        // and the options would still show the choice from before the reload.
        showUnitOptions(m_model->paraIdAt(0));
    }
    // Has to come last, because reload() announces a layout change and that enables Save.
    m_ui->btnSave->setEnabled(false);
}

void ParaUnitSettingPanel::hideUnitOptions()
{
    const QSignalBlocker blocker(m_group);
    // An exclusive group keeps its checked button checked.
    m_group->setExclusive(false);
    for (QAbstractButton *option : m_group->buttons()) {
        option->hide();
        option->setChecked(false);
    }
    m_group->setExclusive(true);
}

void ParaUnitSettingPanel::showUnitOptions(int paraId)
{
    hideUnitOptions();
    const QStringList names = SettingInterface::unitNames(paraId);
    const int current = m_model->unitIndexOf(paraId);
    if (names.isEmpty() || current < 0 || current >= names.size())
        return;
    const QSignalBlocker blocker(m_group);
    for (int id = 0; id < names.size(); ++id) {
        QAbstractButton *option = m_group->button(id);
        // The group has ids 0 to 3, so a fifth unit name finds no button and ends the loop.
        if (!option)
            break;
        option->setText(names.at(id));
        option->show();
        option->setChecked(id == current);
    }
}

void ParaUnitSettingPanel::slotButtonToggled(int index, bool checked)
{
    // One click in an exclusive group toggles two buttons; going from unit 0 to unit 2 must store
    // only the 2.
    if (!checked)
        return;
    const int row = m_ui->tableView->currentIndex().row();
    if (row < 0 || row >= m_model->listSize())
        return;
    m_model->setUnitIndex(row, index);
    m_ui->btnSave->setEnabled(true);
}

void ParaUnitSettingPanel::on_btnSave_clicked()
{
    if (!m_model->save()) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    m_ui->btnSave->setEnabled(false);
}
