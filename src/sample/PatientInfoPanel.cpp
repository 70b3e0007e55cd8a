/*
 * Fills a form from one SampleInfo and reads it back, while the change slots keep the modified
 * flag, the age and the reference group in step with the input. showSample and collectSample
 * mirror each other, and showSample also remembers the group that refGroupId needs later. Because
 * editor signals lead straight to the change slots, filling, clearing or reloading the form needs
 * blockEditorSignals(true) before it and false after it. One lookup list serves two combo boxes,
 * with m_lookupKind telling whose it is at the moment. applyLayout replaces only the arrangement;
 * the row widgets stay.
 */
#include "sample/PatientInfoPanel.h"

#include "common/CommonFunctions.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"

#include "ui_PatientInfoPanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// The input kinds of inputRegExpPattern.
enum InputKind : int {
    INPUT_PATIENT_ID = 1,
    INPUT_NAME = 2,
    INPUT_AGE = 3,
    INPUT_DEPARTMENT = 4,
    INPUT_BED_NO = 5,
    INPUT_CLINICIAN = 6,
    INPUT_OPERATOR = 7,
};

// The values of m_lookupKind, by which lookupCombo finds the box that the list belongs to.
enum LookupKind : int {
    LOOKUP_DEPARTMENT = 0,
    LOOKUP_CLINICIAN = 1,
};

// Empty mode for an invalid value, else the value.
template<class Edit> void showDateTime(Edit *edit, const QDateTime &value)
{
    if (!value.isValid()) {
        edit->setEmpty(true);
        return;
    }
    edit->setEmpty(false);
    edit->setDateTime(value);
}

template<class Edit> QDateTime collectDateTime(const Edit *edit)
{
    return edit->isEmpty() ? invalidDateTime() : edit->dateTime();
}

} // namespace

PatientInfoPanel::PatientInfoPanel(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::PatientInfoPanel>())
{
    m_ui->setupUi(this);

    m_ui->genderCbx->addItems({QObject::tr("Male"), QObject::tr("Female")});
    // Index = AgeUnit.
    m_ui->ageTypeCbx->addItems(
        {QObject::tr("Years"), QObject::tr("Months"), QObject::tr("Days"), QObject::tr("Hours")});
    m_ui->patientTypeCbx->addItems(
        {QObject::tr("OutPatient"), QObject::tr("Inpatient"), QObject::tr("Medical Examination"), QObject::tr("STAT")});
    // The lookup list takes the place of Qt's own completion, which would otherwise complete the
    // typed shortcut code to an item text.
    m_ui->departmentCbx->setCompleter(nullptr);
    m_ui->clinicianCbx->setCompleter(nullptr);
    // Editable so that the box can show the name of a group that is no longer in its list. Typed
    // text that is not listed is undone in comboxTextChanged.
    m_ui->refGroupCbx->setEditable(true);

    setLineEditRegExp(m_ui->patientIdEdit, inputRegExpPattern(INPUT_PATIENT_ID));
    setLineEditRegExp(m_ui->nameEdit, inputRegExpPattern(INPUT_NAME));
    setLineEditRegExp(m_ui->ageEdit, inputRegExpPattern(INPUT_AGE));
    setLineEditRegExp(m_ui->departmentCbx->lineEdit(), inputRegExpPattern(INPUT_DEPARTMENT));
    setLineEditRegExp(m_ui->bedNoEdit, inputRegExpPattern(INPUT_BED_NO));
    setLineEditRegExp(m_ui->clinicianCbx->lineEdit(), inputRegExpPattern(INPUT_CLINICIAN));
    setLineEditRegExp(m_ui->operatorEdit, inputRegExpPattern(INPUT_OPERATOR));
    limitBirthday();

    // A plain child of the panel and in no layout, so it can float over the rows; showLookupList
    // places it by hand.
    m_lookupList = new QListWidget(this);
    m_lookupList->setObjectName(QStringLiteral("lookupList"));
    m_lookupList->setStyleSheet(QStringLiteral(
        "QListWidget{outline: 0px;} QListWidget::item{height:27px;} QListWidget::item:hover{color: white; "
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3B888F, stop:1 #117077);}"));
    // A click on an entry must not take the focus from the combo box, whose
    // focus-out hides the list.
    m_lookupList->setFocusPolicy(Qt::NoFocus);
    m_lookupList->hide();
    // The combo boxes are watched rather than their line edits, because an editable QComboBox is
    // the focus proxy of its line edit and gets the focus events.
    m_ui->departmentCbx->installEventFilter(this);
    m_ui->clinicianCbx->installEventFilter(this);

    m_ui->operatorEdit->setReadOnly(true);

    // The connections come after the boxes are filled, since adding items to an empty box can
    // change its current text and would set the modified flag. The sample number, checker, mode
    // and report time are not connected, so they never set it.
    for (QLineEdit *edit :
        {m_ui->patientIdEdit, m_ui->nameEdit, m_ui->ageEdit, m_ui->bedNoEdit, m_ui->operatorEdit, m_ui->noteEdit})
        connect(edit, &QLineEdit::textChanged, this, &PatientInfoPanel::lineEditTextChanged);
    for (QComboBox *combo :
        {static_cast<QComboBox *>(m_ui->genderCbx), m_ui->ageTypeCbx, static_cast<QComboBox *>(m_ui->patientTypeCbx),
            static_cast<QComboBox *>(m_ui->departmentCbx), static_cast<QComboBox *>(m_ui->clinicianCbx),
            static_cast<QComboBox *>(m_ui->refGroupCbx), static_cast<QComboBox *>(m_ui->wardCbx)})
        connect(combo, &QComboBox::currentTextChanged, this, &PatientInfoPanel::comboxTextChanged);
    for (QDateTimeEdit *edit : {static_cast<QDateTimeEdit *>(m_ui->birthEdit),
             static_cast<QDateTimeEdit *>(m_ui->drawTimeEdit), static_cast<QDateTimeEdit *>(m_ui->deliveryTimeEdit)})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &PatientInfoPanel::dateTimeChanged);
    connect(m_lookupList, &QListWidget::itemClicked, this, &PatientInfoPanel::lookupItemClicked);
    // activated also comes when the picked entry has the text already shown, a case in which
    // currentTextChanged stays silent.
    connect(m_ui->refGroupCbx, QOverload<int>::of(&QComboBox::activated), this, &PatientInfoPanel::refGroupActivated);
}

PatientInfoPanel::~PatientInfoPanel() = default;

// Called again by showSample and reloadLists, so that a panel left open past midnight moves on to
// the new day.
void PatientInfoPanel::limitBirthday()
{
    // A birthday after today would give a negative age.
    m_ui->birthEdit->setMaximumDate(QDate::currentDate());
}

// Call with the editor signals blocked. Otherwise filling the fields counts as an edit, opens the
// lookup list and announces a group the operator did not choose. The modified flag is left to the
// caller.
void PatientInfoPanel::showSample(const SampleInfo &info)
{
    limitBirthday();
    m_ui->sampleNoEdit->setText(info.SampleNo);
    m_ui->patientIdEdit->setText(info.PatientNo);
    m_ui->nameEdit->setText(info.Name);
    m_ui->bedNoEdit->setText(info.BedNo);
    m_ui->operatorEdit->setText(info.Operator);
    m_ui->checkerEdit->setText(info.Checker);
    m_ui->noteEdit->setText(info.Comment);
    m_ui->lineEdit_ClinicalDiagnosis->setText(info.ClinicalDiagnosis);

    m_ui->genderCbx->setCurrentText(info.Gender);
    m_ui->patientTypeCbx->setCurrentText(info.PatientType);
    m_ui->departmentCbx->setCurrentText(info.Department);
    m_ui->clinicianCbx->setCurrentText(info.Clinician);
    m_ui->wardCbx->setCurrentText(info.Ward);

    if (info.BirthDay.isValid()) {
        m_ui->birthEdit->setEmpty(false);
        m_ui->birthEdit->setDate(info.BirthDay);
    } else {
        m_ui->birthEdit->setEmpty(true);
    }
    // Set after the birthday, whose change signal, if not blocked, would replace the stored age
    // with a computed one. An age of 0 is shown as an empty field, so a "<1" that was collected as
    // 0 comes back empty.
    m_ui->ageEdit->setText(info.Age <= 0 ? QString() : QString::number(info.Age));
    m_ui->ageTypeCbx->setCurrentIndex(info.AgeType);

    showDateTime(m_ui->drawTimeEdit, info.DrawTime);
    showDateTime(m_ui->deliveryTimeEdit, info.DeliveryTime);
    showDateTime(m_ui->reportTimeEdit, info.ReportTime);
    m_ui->reportTimeEdit->setEnabled(info.ReportTime.isValid());

    m_ui->modeEdit->setText(sampleModeText(info.Mode, info.BloodPattern));

    const QString groupName = settings()->refGroupNameById(info.RefGroup);
    m_shownGroupName = groupName.isNull() ? QStringLiteral("") : groupName;
    // Both start at the sample's own group. The shown Id stays until the next showSample, while
    // the announced one follows each choice.
    m_shownGroupId = info.RefGroup;
    m_announcedGroupId = info.RefGroup;
    {
        // No list entry stays picked from the sample shown before.
        const QSignalBlocker blocker(m_ui->refGroupCbx);
        m_ui->refGroupCbx->setCurrentIndex(-1);
    }
    // In an editable box this sets the text alone and the index stays -1, by which refGroupId
    // knows that the name came from the sample and not from the list.
    m_ui->refGroupCbx->setCurrentText(m_shownGroupName);

    m_lookupList->hide();
}

// Needs blocked signals too: emptying the group box would otherwise make comboxTextChanged put the
// shown group's name back. The remembered group and the modified flag are not reset here.
void PatientInfoPanel::clearSample()
{
    for (QLineEdit *edit : {m_ui->sampleNoEdit, m_ui->patientIdEdit, m_ui->nameEdit, m_ui->ageEdit, m_ui->bedNoEdit,
             m_ui->operatorEdit, m_ui->checkerEdit, m_ui->modeEdit, m_ui->noteEdit, m_ui->lineEdit_ClinicalDiagnosis})
        edit->clear();
    for (QComboBox *combo :
        {static_cast<QComboBox *>(m_ui->genderCbx), m_ui->ageTypeCbx, static_cast<QComboBox *>(m_ui->patientTypeCbx),
            static_cast<QComboBox *>(m_ui->departmentCbx), static_cast<QComboBox *>(m_ui->clinicianCbx),
            static_cast<QComboBox *>(m_ui->refGroupCbx), static_cast<QComboBox *>(m_ui->wardCbx)}) {
        combo->setCurrentIndex(-1);
        // An editable box keeps a typed or shown text that is no item.
        if (combo->isEditable())
            combo->clearEditText();
    }
    m_ui->birthEdit->setEmpty(true);
    m_ui->drawTimeEdit->setEmpty(true);
    m_ui->deliveryTimeEdit->setEmpty(true);
    m_ui->reportTimeEdit->setEmpty(true);
    m_lookupList->hide();
}

void PatientInfoPanel::collectSample(SampleInfo &info) const
{
    info.SampleNo = m_ui->sampleNoEdit->text();
    info.PatientNo = m_ui->patientIdEdit->text();
    info.Name = m_ui->nameEdit->text();
    info.BedNo = m_ui->bedNoEdit->text();
    info.Operator = m_ui->operatorEdit->text();
    info.Checker = m_ui->checkerEdit->text();
    info.Comment = m_ui->noteEdit->text();
    info.ClinicalDiagnosis = m_ui->lineEdit_ClinicalDiagnosis->text();

    info.Gender = m_ui->genderCbx->currentText();
    info.PatientType = m_ui->patientTypeCbx->currentText();
    info.Department = m_ui->departmentCbx->currentText();
    info.Clinician = m_ui->clinicianCbx->currentText();
    info.Ward = m_ui->wardCbx->currentText();

    info.BirthDay = m_ui->birthEdit->isEmpty() ? QDate() : m_ui->birthEdit->date();
    // "<1" and an empty field read 0.
    info.Age = m_ui->ageEdit->text().toInt();
    // -1 when no unit is selected.
    info.AgeType = m_ui->ageTypeCbx->currentIndex();

    info.DrawTime = collectDateTime(m_ui->drawTimeEdit);
    info.DeliveryTime = collectDateTime(m_ui->deliveryTimeEdit);
    info.ReportTime = collectDateTime(m_ui->reportTimeEdit);

    // The mode field holds one text made by sampleModeText from two values, so both are recovered
    // from that same text.
    const QString modeText = m_ui->modeEdit->text();
    info.Mode = bloodModeFromText(modeText);
    info.BloodPattern = testModeFromText(modeText);
    info.RefGroup = refGroupId();
}

// Example: the sample has group 7 "Adult", which was deleted, and group 12 now bears that name.
// After showSample the index is -1 and the text matches the shown name, so the result is 7. Once
// the operator picks "Adult" from the list, the index is valid and the name is looked up, which
// gives 12.
int PatientInfoPanel::refGroupId() const
{
    const QComboBox *combo = m_ui->refGroupCbx;
    const QString text = combo->currentText();
    // The index alone proves nothing, as it can still point at an earlier entry while the text has
    // been replaced; the entry must also match the text.
    const bool picked = combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == text;
    if (!picked && !m_shownGroupName.isEmpty() && text == m_shownGroupName)
        return m_shownGroupId;
    return settings()->refGroupIdByName(text);
}

// Qt keeps one blocked state per object and does not count calls, so pairs must not be nested: the
// first false unblocks everything. An editor newly connected to a change slot belongs in this list
// as well.
void PatientInfoPanel::blockEditorSignals(bool block)
{
    for (QObject *editor : std::initializer_list<QObject *> {m_ui->patientIdEdit, m_ui->nameEdit, m_ui->ageEdit,
             m_ui->bedNoEdit, m_ui->operatorEdit, m_ui->noteEdit, m_ui->lineEdit_ClinicalDiagnosis, m_ui->genderCbx,
             m_ui->ageTypeCbx, m_ui->patientTypeCbx, m_ui->departmentCbx, m_ui->clinicianCbx, m_ui->refGroupCbx,
             m_ui->wardCbx, m_ui->birthEdit, m_ui->drawTimeEdit, m_ui->deliveryTimeEdit})
        editor->blockSignals(block);
}

// Drops the texts shown in the refilled boxes, so a sample on display has to be shown again
// afterwards. Call with the editor signals blocked, since clearing and filling change the current
// texts. The ward list is not touched.
void PatientInfoPanel::reloadLists()
{
    limitBirthday();
    const QString dateFormat = settings()->dateFormat();
    m_ui->birthEdit->setDisplayFormat(dateFormat);
    // A date format "yyyy-MM-dd" gives "yyyy-MM-dd hh:mm" here.
    const QString dateTimeFormat = dateFormat + QStringLiteral(" hh:mm");
    m_ui->drawTimeEdit->setDisplayFormat(dateTimeFormat);
    m_ui->deliveryTimeEdit->setDisplayFormat(dateTimeFormat);
    m_ui->reportTimeEdit->setDisplayFormat(dateTimeFormat);

    m_ui->departmentCbx->clear();
    m_ui->departmentCbx->addItems(settings()->departments());
    m_ui->clinicianCbx->clear();
    m_ui->clinicianCbx->addItems(settings()->clinicians());
    m_ui->refGroupCbx->clear();
    const QVector<RefGroupInfo> groups = settings()->activeRefGroups();
    for (const RefGroupInfo &group : groups)
        m_ui->refGroupCbx->addItem(group.GroupName);

    // Filling an empty box can select its first item, which would look like a value of the sample.
    for (QComboBox *combo : {static_cast<QComboBox *>(m_ui->genderCbx), m_ui->ageTypeCbx,
             static_cast<QComboBox *>(m_ui->patientTypeCbx), static_cast<QComboBox *>(m_ui->departmentCbx),
             static_cast<QComboBox *>(m_ui->clinicianCbx), static_cast<QComboBox *>(m_ui->refGroupCbx)})
        combo->setCurrentIndex(-1);
    m_lookupList->hide();
}

// The position in the list is the field ID, so the order must not change. widget19 has no ID, as
// applyLayout places it itself, and ID 18 is therefore widget20. The list must hold FIELD_COUNT
// entries: applyLayout indexes by ID and uses the rows without a null check.
QWidget *PatientInfoPanel::rowWidget(int id) const
{
    const QVector<QWidget *> rows = {m_ui->widget1, m_ui->widget2, m_ui->widget3, m_ui->widget4, m_ui->widget5,
        m_ui->widget6, m_ui->widget7, m_ui->widget8, m_ui->widget9, m_ui->widget10, m_ui->widget11, m_ui->widget12,
        m_ui->widget13, m_ui->widget14, m_ui->widget15, m_ui->widget16, m_ui->widget17, m_ui->widget18, m_ui->widget20};
    return id >= 0 && id < rows.size() ? rows.at(id) : nullptr;
}

QList<QWidget *> PatientInfoPanel::rowEditors(QWidget *row) const
{
    // The age row states its order outright: the number first, then the unit. Other rows give
    // their direct children in child order, without the labels.
    if (row == m_ui->widget6)
        return {m_ui->ageEdit, m_ui->ageTypeCbx};
    QList<QWidget *> editors;
    for (QWidget *child : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLabel *>(child))
            editors << child;
    }
    return editors;
}

void PatientInfoPanel::removeLayout()
{
    // Deleting the layout deletes its items and inner layouts; the row
    // widgets stay children of the panel.
    delete layout();
}

void PatientInfoPanel::applyLayout(int mode)
{
    // Has to come first, because Qt does not install a second layout on a widget that still has
    // one.
    removeLayout();

    QList<QWidget *> shownRows;
    QVector<bool> placed(FIELD_COUNT, false);
    // The order of the setting rows is the order on screen. Unknown IDs are skipped, and of
    // several rows with one ID the first decides.
    const QVector<PatientInfoSettingInfo> fields = settings()->patientInfoSettings();
    for (const PatientInfoSettingInfo &field : fields) {
        QWidget *row = rowWidget(field.ID);
        if (!row || placed.at(field.ID))
            continue;
        placed[field.ID] = true;
        row->setVisible(field.IsShow);
        if (field.IsShow)
            shownRows << row;
    }
    // A field without a setting row is placed nowhere, so it is not shown.
    for (int id = 0; id < FIELD_COUNT; ++id) {
        if (!placed.at(id))
            rowWidget(id)->hide();
    }
    m_ui->widget19->show();

    if (mode == LAYOUT_GRID) {
        auto *outer = new QHBoxLayout(this);
        outer->setSpacing(0);
        outer->setContentsMargins(10, 10, 400, 10);
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        auto *grid = new QGridLayout;
        grid->setVerticalSpacing(6);
        grid->setHorizontalSpacing(15);
        // Fills from left to right, two per line: rows 0, 1 and 2 go to (0,0), (0,1) and (1,0).
        for (int n = 0; n < shownRows.size(); ++n)
            grid->addWidget(shownRows.at(n), n / 2, n % 2);
        grid->addWidget(m_ui->widget19, (shownRows.size() + 1) / 2, 0);
        column->addLayout(grid);
        column->addItem(new QSpacerItem(0, 200, QSizePolicy::Minimum, QSizePolicy::Minimum));
        outer->addLayout(column);
    } else {
        // Any mode other than LAYOUT_GRID ends up here.
        auto *list = new QVBoxLayout(this);
        list->setSpacing(6);
        list->setContentsMargins(9, 9, 9, 9);
        for (QWidget *row : qAsConst(shownRows))
            list->addWidget(row);
        list->addWidget(m_ui->widget19);
    }

    // Tab goes through the shown editors in the order they are shown.
    QList<QWidget *> editors;
    for (QWidget *row : qAsConst(shownRows))
        editors << rowEditors(row);
    editors << m_ui->lineEdit_ClinicalDiagnosis;
    // setTabOrder links just two widgets, so the chain is built from neighbouring pairs: first to
    // second, second to third.
    for (int i = 1; i < editors.size(); ++i)
        setTabOrder(editors.at(i - 1), editors.at(i));
    // The list overlaps the rows, which are its siblings, and must be drawn above them.
    m_lookupList->raise();
}

void PatientInfoPanel::lineEditTextChanged(const QString &)
{
    m_modified = true;
}

// Connected by setupUi through its name, so renaming the slot or the widget silently ends the
// connection.
void PatientInfoPanel::on_lineEdit_ClinicalDiagnosis_textChanged(const QString &)
{
    m_modified = true;
}

void PatientInfoPanel::comboxTextChanged(const QString &text)
{
    m_modified = true;
    // Null when the slot is called directly and not by a signal; then only the modified flag is
    // set.
    QObject *from = sender();
    if (from == m_ui->refGroupCbx) {
        // Only a listed group can be chosen; anything else goes back to the
        // group shown, which is itself a change.
        if (m_ui->refGroupCbx->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
            // Stored before the signal goes out: for a pick from the list, activated follows the
            // text change, and refGroupActivated must find this group already announced.
            m_announcedGroupId = refGroupId();
            emit refGroupChanged(m_ui->refGroupCbx->currentText());
        } else {
            // This enters the slot again with the shown name. If that name is listed, the inner
            // call announces it; if not, the inner call sets the same text, which emits nothing,
            // and the recursion ends.
            m_ui->refGroupCbx->setCurrentText(m_shownGroupName);
        }
        return;
    }
    if (from != m_ui->departmentCbx && from != m_ui->clinicianCbx)
        return;

    if (text.isEmpty()) {
        m_lookupList->hide();
        return;
    }
    const bool department = from == m_ui->departmentCbx;
    // Set before the list is shown, as a click and a loss of focus are both resolved through it.
    m_lookupKind = department ? LOOKUP_DEPARTMENT : LOOKUP_CLINICIAN;
    const QStringList candidates
        = department ? settings()->departmentsByShortcut(text) : settings()->cliniciansByShortcut(text);
    if (candidates.isEmpty()) {
        m_lookupList->hide();
        return;
    }
    showLookupList(candidates, department ? m_ui->departmentCbx : m_ui->clinicianCbx);
}

void PatientInfoPanel::showLookupList(const QStringList &candidates, QComboBox *combo)
{
    m_lookupList->clear();
    m_lookupList->addItems(candidates);
    // Three candidates give 27 * 3 + 2 = 83 px. The entry height must equal the item height in the
    // style sheet set by the constructor, or entries are cut off or leave a gap.
    m_lookupList->setFixedSize(combo->width(), LOOKUP_ITEM_HEIGHT * candidates.size() + 2);
    const int left = combo->mapTo(this, QPoint(0, 0)).x();
    // Measured from the top of the box's parent: with the parent at 100 and a box 30 high, the
    // list starts at 131.
    const int rowTop = combo->parentWidget()->mapTo(this, QPoint(0, 0)).y();
    m_lookupList->move(left, rowTop + combo->height() + 1);
    m_lookupList->show();
    m_lookupList->raise();
}

QComboBox *PatientInfoPanel::lookupCombo() const
{
    return m_lookupKind == LOOKUP_DEPARTMENT ? static_cast<QComboBox *>(m_ui->departmentCbx)
                                             : static_cast<QComboBox *>(m_ui->clinicianCbx);
}

void PatientInfoPanel::lookupItemClicked(QListWidgetItem *item)
{
    // Typing the code set the modified flag already.
    QComboBox *combo = lookupCombo();
    // With signals on, the full name would be looked up like typed text, and showLookupList could
    // clear the list and delete the item being handled. The earlier state is restored, so a
    // caller's own block survives.
    const bool blocked = combo->blockSignals(true);
    combo->setCurrentText(item->text());
    combo->blockSignals(blocked);
    m_lookupList->hide();
}

void PatientInfoPanel::refGroupActivated(int)
{
    // Picking the entry of the name the field shows changes no text, yet it
    // chooses a group: the group in use of that name, which is not the
    // sample's own when the sample's group was deleted and its name reused.
    const int groupId = refGroupId();
    // A pick that also changed the text was announced by comboxTextChanged and stops here.
    if (groupId == m_announcedGroupId)
        return;
    m_modified = true;
    m_announcedGroupId = groupId;
    emit refGroupChanged(m_ui->refGroupCbx->currentText());
}

bool PatientInfoPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only the box the list belongs to closes it. The event is passed on, so the box still handles
    // its own loss of focus.
    if (event->type() == QEvent::FocusOut && watched == lookupCombo())
        m_lookupList->hide();
    return QWidget::eventFilter(watched, event);
}

void PatientInfoPanel::dateTimeChanged(const QDateTime &)
{
    m_modified = true;
    // Only the birthday drives the age; a typed age never changes the birthday.
    if (sender() == m_ui->birthEdit)
        updateAgeFromBirthday();
}

// Counts 30 days to a month and 360 to a year, rounding down. 29 days stay "29" days, 30 become
// "1" month, 719 are "23" months and 720 become "2" years, so "1" year never appears.
void PatientInfoPanel::ageFromDays(int days, QString &ageText, int &ageUnit)
{
    if (days == 0) {
        ageText = QStringLiteral("<1");
        ageUnit = AGE_UNIT_DAY;
        return;
    }
    const int months = days / 30;
    if (months <= 0) {
        ageText = QString::number(days);
        ageUnit = AGE_UNIT_DAY;
    } else if (months > 23) {
        ageText = QString::number(days / 360);
        ageUnit = AGE_UNIT_YEAR;
    } else {
        ageText = QString::number(months);
        ageUnit = AGE_UNIT_MONTH;
    }
}

void PatientInfoPanel::updateAgeFromBirthday()
{
    // Without a birthday, an age typed by hand stays.
    if (m_ui->birthEdit->isEmpty())
        return;
    QString ageText;
    int ageUnit = AGE_UNIT_DAY;
    ageFromDays(static_cast<int>(m_ui->birthEdit->date().daysTo(QDate::currentDate())), ageText, ageUnit);
    // setText bypasses the validator, which "<1" would not pass.
    m_ui->ageEdit->setText(ageText);
    // The unit serves as the index, so the items added in the constructor must keep the order of
    // AgeUnit.
    m_ui->ageTypeCbx->setCurrentIndex(ageUnit);
}
