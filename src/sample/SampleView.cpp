#include "sample/SampleView.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/LisMonitor.h"
#include "print/PrintManager.h"
#include "sample/CustomParaPanel.h"
#include "sample/EditResultDlg.h"
#include "sample/ParaResultPanel.h"
#include "sample/PatientInfoPanel.h"
#include "sample/ResearchParaPanel.h"
#include "sample/SampleModel.h"
#include "sample/SampleRepeatModel.h"
#include "widgets/Messagebox.h"
#include "widgets/SaveChangesPrompt.h"

#include "ui_SampleView.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidgetItem>
#include <QTimer>

namespace {

// The repeat's results fill two column pairs of this many rows.
constexpr int kRepeatRows = 17;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

bool isAudited(const SampleInfo &sample)
{
    return (sample.State & SAMPLE_STATE_AUDITED) != 0;
}

// The whole record, Id and State included (an assignment keeps both).
void replaceRecord(SampleInfo &target, SampleInfo source)
{
    swap(target, source);
}

} // namespace

SampleView::SampleView(QWidget *parent) : BaseContentWidget(parent), m_ui(new Ui::SampleView)
{
    m_ui->setupUi(this);
    m_sampleModel = new SampleModel(SampleModel::MODE_SAMPLE_LIST, this);
    m_repeatModel = new SampleRepeatModel(this);

    m_ui->comboBox->addItems(
        {QObject::tr("NoAudit"), QObject::tr("NoPrint"), QObject::tr("NoComm"), QObject::tr("All")});
    m_ui->comboBox->setCurrentIndex(FILTER_ALL);

    CusMutiSelectTableView *list = m_ui->tableView;
    list->setModel(m_sampleModel);
    list->setMutiSelect(false);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A row chosen while the list is hidden is brought into view once it shows.
    list->viewport()->installEventFilter(this);

    QTableView *repeats = m_ui->repeatView;
    repeats->setModel(m_repeatModel);
    repeats->setColumnWidth(0, 80);
    repeats->setColumnWidth(1, 400);
    repeats->horizontalHeader()->setStretchLastSection(true);
    repeats->verticalHeader()->setMinimumSectionSize(21);
    repeats->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    QTableWidget *results = m_ui->repeatTableWgt;
    results->setHorizontalHeaderLabels(
        {QObject::tr("Para"), QObject::tr("Result"), QObject::tr("Para"), QObject::tr("Result")});
    results->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    results->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    results->horizontalHeader()->setSortIndicatorShown(false);

    m_ui->tabWidget->setCurrentIndex(0);
    m_ui->tabWidget_3->setCurrentIndex(0);
    clearSampleDetails();

    connect(m_ui->dateEdit, &QDateEdit::dateChanged, this, &SampleView::dateChangedSlot);
    connect(m_ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SampleView::filterChanged);
    connect(list, &CusMutiSelectTableView::itemClickedSignal, this, &SampleView::tableViewClickedSlot);
    connect(list, &CusMutiSelectTableView::selectedIndex, m_sampleModel, &SampleModel::updateTableViewSelected);
    for (QPushButton *button : {m_ui->auditBtn, m_ui->printBtn, m_ui->printPreviewBtn, m_ui->deleteBtn,
             m_ui->editResultBtn, m_ui->commBtn, m_ui->saveBtn})
        connect(button, &QPushButton::clicked, this, &SampleView::btnClickedSlot);
    connect(m_repeatModel, &SampleRepeatModel::auditStateChanged, this, &SampleView::auditStateChanged);
    connect(m_sampleModel, &SampleModel::auditStateChanged, this, &SampleView::auditStateChanged);
    connect(m_sampleModel, &SampleModel::itemDelete, this, &SampleView::itemDelete);
    connect(m_sampleModel, &SampleModel::checkerOrPrintTimeChanged, this, &SampleView::refreshPatientPanel);
    connect(m_ui->patientInfo, &PatientInfoPanel::refGroupChanged, this, &SampleView::refGroupChanged);
    connect(m_ui->tabWidget, &QTabWidget::currentChanged, this, &SampleView::tabWgtIndexChangedSlot);
    connect(repeats, &QTableView::clicked, this, &SampleView::repeatViewItemClickedSlot);
    connect(m_repeatModel, &SampleRepeatModel::rowChecked, this, &SampleView::oneItemChecked);
    connect(settings(), &SettingInterface::currentUserChanged, this, &SampleView::refreshButtons);
}

SampleView::~SampleView() = default;

// ---- Page hooks ----

void SampleView::enterPage()
{
    refreshSettings();
    m_ui->patientInfo->applyLayout(PatientInfoPanel::LAYOUT_LIST);
    {
        const QSignalBlocker blocker(m_ui->tabWidget);
        m_ui->tabWidget->setCurrentIndex(0);
        setRepeatTabTitle(-1);
    }
    {
        const QSignalBlocker blocker(m_ui->comboBox);
        m_ui->comboBox->setCurrentIndex(FILTER_ALL);
    }
    const QDate today = QDate::currentDate();
    {
        const QSignalBlocker blocker(m_ui->dateEdit);
        m_ui->dateEdit->setDate(today);
    }
    dateChangedSlot(today);
    updateBtnState();
}

bool SampleView::mayLeavePage()
{
    return askSaveChanges();
}

void SampleView::leavePage()
{
    // The typing was asked about in mayLeavePage.
    m_currentRow = -1;
    m_sampleModel->clear();
    m_ui->paraResultWgt->clear();
    m_repeatModel->clear();
    m_ui->patientInfo->setModified(false);
    m_ui->customPara->clearSample();
    replaceRecord(m_shownSample, SampleInfo());
    m_listFilter = -1;
}

bool SampleView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_revealPending && watched == m_ui->tableView->viewport()
        && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        // Once the list has its size and its rows are laid out.
        QTimer::singleShot(0, this, [this] {
            if (m_revealPending && m_ui->tableView->isVisible()) {
                m_revealPending = false;
                bringCurrentRowIntoView();
            }
        });
    }
    return BaseContentWidget::eventFilter(watched, event);
}

// ---- The list ----

SampleCondition SampleView::buildCondition(
    const QDate &day, bool withoutStateFilter, const QString &match, const QString &sampleNo) const
{
    SampleCondition condition;
    condition.setDayRange(day, day);
    if (!withoutStateFilter) {
        switch (m_ui->comboBox->currentIndex()) {
        case FILTER_NO_AUDIT:
            condition.StateClear = SAMPLE_STATE_AUDITED;
            break;
        case FILTER_NO_PRINT:
            condition.StateClear = SAMPLE_STATE_PRINTED;
            break;
        case FILTER_NO_COMM:
            condition.StateClear = SAMPLE_STATE_COMMUNICATED;
            break;
        default:
            break;
        }
    }
    if (!match.isEmpty())
        condition.Match = match.toInt();
    condition.SampleNo = sampleNo;
    return condition;
}

bool SampleView::isLoadedRow(int row) const
{
    return row >= 0 && row < m_sampleModel->rows().size();
}

int SampleView::loadedRowOf(int sampleId) const
{
    if (sampleId == -1)
        return -1;
    const QList<SampleInfo> &rows = m_sampleModel->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).Id == sampleId)
            return i;
    }
    return -1;
}

bool SampleView::loadList(const QDate &day, bool refresh)
{
    const int filter = m_ui->comboBox->currentIndex();
    const bool newList = day != m_listDay || filter != m_listFilter;
    m_listDay = day;
    m_listFilter = filter;
    const SampleCondition condition = buildCondition(day, false, QStringLiteral("1"), QString());
    if (refresh)
        m_sampleModel->refresh(condition);
    else
        m_sampleModel->query(condition, 0, false);
    return newList;
}

void SampleView::currentSamples(QList<SampleInfo> &out) const
{
    if (m_ui->tabWidget->currentIndex() == 1) {
        m_repeatModel->matchedSamples(out);
        return;
    }
    const QModelIndex current = m_ui->tableView->currentIndex();
    if (current.isValid() && isLoadedRow(current.row()))
        out << m_sampleModel->rows().at(current.row());
}

void SampleView::dateChangedSlot(const QDate &date)
{
    if (!askSaveChanges()) {
        const QSignalBlocker blocker(m_ui->dateEdit);
        m_ui->dateEdit->setDate(m_listDay);
        return;
    }
    // The list runs in the order the measurements were stored, and a match
    // chosen among repeats takes another place in it: the sample shown is
    // found again by its Id.
    const int shownId = m_shownSample.Id;
    m_ui->tableView->clearSelection();
    const bool newList = loadList(date, false);
    selectRowAfterReload(shownId, newList);
}

void SampleView::reloadList()
{
    dateChangedSlot(m_ui->dateEdit->date());
}

void SampleView::filterChanged(int index)
{
    Q_UNUSED(index)
    if (!askSaveChanges()) {
        const QSignalBlocker blocker(m_ui->comboBox);
        if (m_listFilter >= 0)
            m_ui->comboBox->setCurrentIndex(m_listFilter);
        return;
    }
    m_currentRow = -1;
    reloadList();
}

void SampleView::itemDelete()
{
    m_currentRow = -1;
    reloadList();
}

void SampleView::selectRowAfterReload(int sampleId, bool newList)
{
    const int loaded = m_sampleModel->rows().size();
    int chosen = -1;
    if (m_currentRow != -1) {
        chosen = loadedRowOf(sampleId);
        // A sample that left the list (audited under "NoAudit") leaves its
        // place to the next one.
        if (chosen == -1 && m_currentRow < loaded)
            chosen = m_currentRow;
    }
    if (chosen == -1 && loaded > 0)
        chosen = loaded - 1; // the oldest of the day: the list runs newest first

    selectListRow(chosen, newList);
    tableViewClickedSlot(chosen < 0 ? QModelIndex() : m_sampleModel->index(chosen, 0));
}

void SampleView::selectListRow(int row, bool fromTop)
{
    CusMutiSelectTableView *list = m_ui->tableView;
    if (!isLoadedRow(row)) {
        list->clearSelection();
        list->setCurrentIndex(QModelIndex());
        m_sampleModel->updateTableViewSelected({});
        return;
    }
    const QModelIndex index = m_sampleModel->index(row, 0);
    {
        // The view would scroll the row to its edge, hiding the rows above it
        // when it lies above the rows shown; it is brought into view below.
        const bool autoScroll = list->hasAutoScroll();
        list->setAutoScroll(false);
        list->setCurrentIndex(index);
        list->selectRow(row);
        list->setAutoScroll(autoScroll);
    }
    revealCurrentRow(fromTop);
    m_sampleModel->updateTableViewSelected({index});
}

void SampleView::revealCurrentRow(bool fromTop)
{
    CusMutiSelectTableView *list = m_ui->tableView;
    if (fromTop)
        list->scrollToTop();
    // A hidden list has no size to go by yet.
    m_revealPending = !list->isVisible();
    if (!m_revealPending)
        bringCurrentRowIntoView();
}

void SampleView::bringCurrentRowIntoView()
{
    CusMutiSelectTableView *list = m_ui->tableView;
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return;
    list->doItemsLayout();
    // A row out of view goes to the bottom edge: the rows above it stay shown.
    if (!list->viewport()->rect().contains(list->visualRect(current)))
        list->scrollTo(current, QAbstractItemView::PositionAtBottom);
}

void SampleView::tableViewClickedSlot(const QModelIndex &index)
{
    if (!askSaveChanges()) {
        // The sample of the typing stays shown and selected.
        if (m_ui->tabWidget->currentIndex() == 0)
            selectListRow(m_currentRow, false);
        return;
    }
    const int row = index.isValid() ? index.row() : -1;
    if (row != -1 && !isLoadedRow(row)) {
        // A blank filler line: nothing is shown.
        m_ui->tableView->clearSelection();
        m_sampleModel->updateTableViewSelected({});
        m_ui->tableView->setCurrentIndex(QModelIndex());
        updateBtnState();
        tableViewClickedSlot(QModelIndex());
        return;
    }

    if (row == -1 || row != m_ui->tableView->currentIndex().row()) {
        clearSampleDetails();
        m_repeatModel->clear();
        clearRepeatRows();
        setRepeatTabTitle(-1);
        m_currentRow = -1;
    } else {
        const SampleInfo sample = m_sampleModel->rows().at(row);
        showSampleDetails(sample);
        loadRepeats(sample.SampleNo);
        m_currentRow = row;
    }
    updateBtnState();
}

void SampleView::updateWgt(const QDateTime &dateTime, const QString &sampleNo)
{
    if (!askSaveChanges()) {
        if (dateTime.date() == m_listDay)
            relistKeepingShownSample();
        return;
    }

    const QDate day = dateTime.date();
    {
        const QSignalBlocker blocker(m_ui->dateEdit);
        m_ui->dateEdit->setDate(day);
    }
    m_ui->tableView->clearSelection();
    // Only what was stored since the list was read is read: the list of a
    // busy day is long, and the intake waits for this.
    const bool newList = loadList(day, true);
    m_currentRow = -1;
    int sampleId = -1;
    const QList<SampleInfo> &rows = m_sampleModel->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).SampleNo == sampleNo) {
            m_currentRow = i;
            sampleId = rows.at(i).Id;
            break;
        }
    }
    selectRowAfterReload(sampleId, newList);
}

void SampleView::relistKeepingShownSample()
{
    loadList(m_listDay, true);
    m_currentRow = loadedRowOf(m_shownSample.Id);
    selectListRow(m_currentRow, false);
    refreshButtons();
}

// ---- The panels ----

void SampleView::showSampleDetails(const SampleInfo &sample)
{
    replaceRecord(m_shownSample, sample);
    m_ui->paraResultWgt->loadSample(sample.Id, sample.RefGroup, sample.BloodPattern);

    PatientInfoPanel *patient = m_ui->patientInfo;
    patient->blockEditorSignals(true);
    patient->showSample(sample);
    patient->setEnabled(!isAudited(sample));
    patient->blockEditorSignals(false);

    m_ui->customPara->loadSample(sample.Id, sample.RefGroup);
    m_ui->researchPara->loadSample(sample.Id, sample.RefGroup);
    m_ui->customPara->setEnabled(true);
    m_ui->researchPara->setEnabled(true);
}

void SampleView::clearSampleDetails()
{
    replaceRecord(m_shownSample, SampleInfo());
    m_ui->paraResultWgt->clear();

    PatientInfoPanel *patient = m_ui->patientInfo;
    patient->blockEditorSignals(true);
    patient->clearSample();
    patient->blockEditorSignals(false);
    patient->setEnabled(false);

    m_ui->customPara->clearSample();
    m_ui->researchPara->clearSample();
    m_ui->customPara->setEnabled(false);
    m_ui->researchPara->setEnabled(false);
}

void SampleView::refreshPatientPanel()
{
    const QModelIndex current = m_ui->tableView->currentIndex();
    if (current.isValid() && isLoadedRow(current.row())) {
        const SampleInfo &row = m_sampleModel->rows().at(current.row());
        PatientInfoPanel *patient = m_ui->patientInfo;
        patient->blockEditorSignals(true);
        patient->showSample(row);
        patient->setEnabled(!isAudited(row));
        patient->blockEditorSignals(false);
    }
    m_ui->patientInfo->setModified(false);
}

void SampleView::refGroupChanged(const QString &)
{
    // The panel knows whether the name stands for the sample's own group,
    // which may be a deleted one whose name a new group took.
    const int groupId = m_ui->patientInfo->refGroupId();
    const int tab = m_ui->tabWidget_3->currentIndex();
    const bool paraTab
        = m_ui->tabWidget_3->widget(tab) == m_ui->customPara || m_ui->tabWidget_3->widget(tab) == m_ui->researchPara;
    if (paraTab && m_shownSample.Id != -1) {
        // Results typed for the sample stay; the group's ranges come with the
        // panel's next reload.
        if (m_ui->customPara->hasUnsavedTyping())
            m_ui->customPara->setRefGroupId(groupId);
        else
            m_ui->customPara->loadSample(m_shownSample.Id, groupId);
        m_ui->researchPara->loadSample(m_shownSample.Id, groupId);
    } else {
        m_ui->customPara->setRefGroupId(groupId);
    }
}

bool SampleView::askSaveChanges()
{
    UnsavedTyping patient;
    patient.pending = [this] {
        return m_ui->patientInfo->isModified();
    };
    patient.store = [this] {
        return storePatientInfo();
    };
    bool patientDiscarded = false;
    patient.discard = [this, &patientDiscarded] {
        m_ui->patientInfo->setModified(false);
        patientDiscarded = true;
    };
    const bool mayGoOn = ::askSaveChanges({patient, m_ui->customPara->unsavedTyping()});
    // Given-up typing leaves the panels: they show the stored sample again
    // (its reference group and the flags and ranges that follow from it
    // included), so that the screen says what is stored and printed.
    if (patientDiscarded && m_shownSample.Id != -1)
        showSampleDetails(m_shownSample);
    return mayGoOn;
}

bool SampleView::storePatientInfo()
{
    PatientInfoPanel *patient = m_ui->patientInfo;
    // The edits belong to the measurement the panel shows, which after a
    // change of the match is no longer the one the list row was read from.
    if (m_shownSample.Id != -1) {
        SampleInfo info;
        patient->collectSample(info);
        info.Id = m_shownSample.Id;
        info.OperateTime = m_shownSample.OperateTime;
        if (!m_sampleModel->updateSample(info))
            return false;
        // Id and State stay.
        m_shownSample = info;
    }
    patient->setModified(false);
    return true;
}

bool SampleView::savePatientInfo()
{
    if (!m_ui->patientInfo->isModified()) {
        Messagebox::inform(QObject::tr("Not modify"));
        return true;
    }
    if (!storePatientInfo()) {
        // The typing stays, marked modified, for another try.
        Messagebox::inform(QObject::tr("Save failed!"));
        return false;
    }
    Messagebox::inform(QObject::tr("Save successfully"));
    return true;
}

// ---- Repeats ----

void SampleView::setRepeatTabTitle(int count)
{
    QString title = tr("Duplicate result");
    if (count >= 0)
        title += QStringLiteral("(%1)").arg(count);
    m_ui->tabWidget->setTabText(1, title);
}

void SampleView::loadRepeats(const QString &sampleNo)
{
    m_repeatModel->query(buildCondition(m_ui->dateEdit->date(), true, QString(), sampleNo));
    setRepeatTabTitle(m_repeatModel->repeats().size());
    selectFirstMatchedRepeat();
}

void SampleView::selectFirstMatchedRepeat()
{
    const QList<SampleInfo> &repeats = m_repeatModel->repeats();
    for (int i = 0; i < repeats.size(); ++i) {
        if (repeats.at(i).Match == 1) {
            const QModelIndex index = m_repeatModel->index(i, 0);
            m_ui->repeatView->setCurrentIndex(index);
            m_ui->repeatView->selectRow(i);
            repeatViewItemClickedSlot(index);
            return;
        }
    }
    m_ui->repeatView->clearSelection();
}

void SampleView::repeatViewItemClickedSlot(const QModelIndex &index)
{
    const QList<SampleInfo> &repeats = m_repeatModel->repeats();
    if (!index.isValid() || index.row() >= repeats.size())
        return;
    const SampleInfo repeat = repeats.at(index.row());
    QVector<ResultItemInfo> rows;
    SampleRepeatModel::loadResultRows(repeat.Id, repeat.RefGroup, rows);
    showRepeatRows(rows, repeat.BloodPattern);
}

void SampleView::clearRepeatRows()
{
    m_ui->repeatTableWgt->clearContents();
}

void SampleView::showRepeatRows(QVector<ResultItemInfo> rows, int bloodPattern)
{
    clearRepeatRows();
    if (bloodPattern == TEST_MODE_CBC && settings()->deviceType() == DEVICE_MODEL_RV64Z) {
        for (int i = rows.size() - 1; i >= 0; --i) {
            if (rows.at(i).ParaIndex >= 1 && rows.at(i).ParaIndex <= 12)
                rows.removeAt(i);
        }
    }
    QTableWidget *table = m_ui->repeatTableWgt;
    for (int k = 0; k < rows.size() && k < 2 * kRepeatRows; ++k) {
        const int row = k % kRepeatRows;
        const int column = k < kRepeatRows ? 0 : 2;
        auto *name = new QTableWidgetItem(rows.at(k).Name);
        auto *result = new QTableWidgetItem(rows.at(k).Result);
        name->setTextAlignment(Qt::AlignCenter);
        result->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, column, name);
        table->setItem(row, column + 1, result);
    }
}

void SampleView::oneItemChecked(int row)
{
    clearRepeatRows();
    const QList<SampleInfo> &repeats = m_repeatModel->repeats();
    if (row < 0 || row >= repeats.size())
        return;
    m_ui->repeatView->selectRow(row);
    // The match has moved; typing that could not be stored keeps its sample
    // in the panels.
    if (!askSaveChanges())
        return;
    const SampleInfo repeat = m_repeatModel->repeats().at(row);
    showSampleDetails(repeat);
    showRepeatRows(m_ui->paraResultWgt->resultItems(), repeat.BloodPattern);
    m_sampleModel->setRowInfo(m_ui->tableView->currentIndex().row(), repeat);
    updateBtnState();
}

void SampleView::showMatchedRepeatAgain()
{
    // The list row took the new match's data but keeps the Id it was read
    // with until the list is reloaded, so the repeats are read anew instead.
    loadRepeats(m_shownSample.SampleNo);
    QList<SampleInfo> matched;
    m_repeatModel->matchedSamples(matched);
    if (!matched.isEmpty())
        showSampleDetails(matched.first());
}

void SampleView::tabWgtIndexChangedSlot(int index)
{
    if (!askSaveChanges()) {
        const QSignalBlocker blocker(m_ui->tabWidget);
        m_ui->tabWidget->setCurrentIndex(index == 0 ? 1 : 0);
        return;
    }
    if (index == 0) {
        reloadList();
        return;
    }
    clearRepeatRows();
    selectFirstMatchedRepeat();
    updateBtnState();
}

// ---- Buttons ----

void SampleView::updateBtnState()
{
    refreshButtons();
    m_ui->patientInfo->setModified(false);
}

void SampleView::refreshButtons()
{
    QList<SampleInfo> samples;
    currentSamples(samples);
    const bool any = !samples.isEmpty();
    for (QPushButton *button :
        {m_ui->auditBtn, m_ui->printBtn, m_ui->printPreviewBtn, m_ui->deleteBtn, m_ui->commBtn, m_ui->saveBtn})
        button->setEnabled(any);
    // A sample that left the list under its filter (a mark written as the
    // LIS answered) may still be shown and typed into: Save stores the
    // panels to it.
    if (m_shownSample.Id != -1)
        m_ui->saveBtn->setEnabled(true);
    if (any) {
        const bool audited = isAudited(samples.first());
        m_ui->auditBtn->setText(audited ? tr("Cancel Audit") : tr("Audit"));
        m_ui->editResultBtn->setEnabled(!audited);
    } else {
        m_ui->editResultBtn->setEnabled(false);
    }
    const bool administrator = settings()->currentUser().GroupID != USER_GROUP_COMMON;
    m_ui->auditBtn->setVisible(administrator);
    m_ui->editResultBtn->setVisible(administrator);
}

void SampleView::auditStateChanged()
{
    QList<SampleInfo> samples;
    currentSamples(samples);
    if (samples.isEmpty()) {
        const bool wasAudit = m_ui->auditBtn->text() == tr("Audit");
        m_ui->auditBtn->setText(wasAudit ? tr("Cancel Audit") : tr("Audit"));
        return;
    }
    const SampleInfo &sample = samples.first();
    const bool audited = isAudited(sample);
    m_ui->auditBtn->setText(audited ? tr("Cancel Audit") : tr("Audit"));

    PatientInfoPanel *patient = m_ui->patientInfo;
    patient->blockEditorSignals(true);
    patient->showSample(sample);
    patient->blockEditorSignals(false);
    patient->setEnabled(!audited);
    m_ui->customPara->setEnabled(!audited);
    m_ui->editResultBtn->setEnabled(!audited);
    if (m_shownSample.Id == sample.Id)
        m_shownSample.State = sample.State;
    if (m_ui->tabWidget->currentIndex() == 0)
        m_repeatModel->updateSampleState(sample);
}

void SampleView::btnClickedSlot()
{
    const QObject *button = sender();
    if (button == m_ui->editResultBtn) {
        editResult();
        return;
    }
    if (button == m_ui->saveBtn) {
        // The panels show the stored data again, unless it could not be stored;
        // custom-parameter results typed meanwhile are asked about first.
        if (!savePatientInfo() || !askSaveChanges())
            return;
        if (m_ui->tabWidget->currentIndex() == 1)
            showMatchedRepeatAgain();
        else
            tableViewClickedSlot(m_ui->tableView->currentIndex());
        return;
    }
    // Each of the others audits, prints, deletes or sends what is stored
    // (also what an automatic print after the audit prints).
    if (!askSaveChanges())
        return;
    if (button == m_ui->auditBtn) {
        auditSample();
    } else if (button == m_ui->printBtn || button == m_ui->printPreviewBtn) {
        QList<SampleInfo> samples;
        currentSamples(samples);
        printSamples(samples, button == m_ui->printBtn ? OPERATE_PRINT : OPERATE_PRINT_PREVIEW);
    } else if (button == m_ui->deleteBtn) {
        deleteSample();
    } else if (button == m_ui->commBtn) {
        sendSample();
    }
}

bool SampleView::markSample(int sampleId, OperateType type, bool set)
{
    if (m_ui->tabWidget->currentIndex() == 1) {
        // The list's loaded rows do not learn of a mark made on a repeat.
        m_sampleModel->setListStale();
        return m_repeatModel->setSampleState({sampleId}, type, set ? 1 : 0);
    }
    return m_sampleModel->setSampleState({sampleId}, type, set, false, SampleCondition());
}

void SampleView::auditSample()
{
    QList<SampleInfo> samples;
    currentSamples(samples);
    if (samples.isEmpty())
        return;
    const bool set = !isAudited(samples.first());
    if (!markSample(samples.first().Id, OPERATE_AUDIT, set))
        return;
    if (m_ui->tabWidget->currentIndex() == 0 && m_ui->comboBox->currentIndex() == FILTER_NO_AUDIT)
        reloadList();
    // The audited sample is printed, also when the filter has just hidden it.
    if (set && settings()->printSetting().AutoPrint)
        printSamples(samples, OPERATE_PRINT);
}

void SampleView::deleteSample()
{
    QList<SampleInfo> samples;
    currentSamples(samples);
    // What the question is about, fixed before it is asked.
    const QDate day = m_ui->dateEdit->date();
    const QString sampleNo = samples.isEmpty() ? QString() : samples.first().SampleNo;
    if (!Messagebox::confirm(QObject::tr("Confirm deletion?")) || samples.isEmpty())
        return;
    // Every measurement of the sample number that day, repeats included.
    if (!m_sampleModel->deleteSamples({}, true, buildCondition(day, true, QString(), sampleNo)))
        Messagebox::inform(QObject::tr("Delete failed!"));
}

void SampleView::editResult()
{
    ParaResultPanel *panel = m_ui->paraResultWgt;
    QString stateText;
    QVector<ResultItemInfo> rows;
    if (!panel->valueFlag(stateText) || !panel->copyResultItems(rows) || rows.size() < STANDARD_PARA_COUNT)
        return;
    QList<SampleInfo> samples;
    currentSamples(samples);
    if (samples.isEmpty())
        return;
    const SampleInfo sample = samples.first();

    EditResultDlg dialog(settings()->deviceType());
    dialog.setResultData(stateText, rows, sample.BloodPattern);
    connect(&dialog, &EditResultDlg::sampleResultChanged, this, [panel, sample](SampleParameter &para) {
        if (!panel->saveEdit(para, sample.RefGroup))
            Messagebox::inform(QObject::tr("Save failed!"));
    });
    connect(&dialog, &EditResultDlg::restoreSampleResult, this, [panel, sample] {
        if (!panel->restoreOriginal(sample.RefGroup))
            Messagebox::inform(QObject::tr("Restore failed!"));
    });
    dialog.exec();
}

void SampleView::sendSample()
{
    QList<SampleInfo> current;
    currentSamples(current);
    if (current.isEmpty())
        return;

    QList<SampleInfo> samples;
    QList<SampleResultData> results;
    QList<QVector<ResultItemInfo>> rows;
    if (!SampleModel::collectSamplesByIds(OPERATE_COMM, {current.first().Id}, samples, results, rows, nullptr)
        || samples.isEmpty())
        return;
    QList<SampleData> sent;
    for (int i = 0; i < samples.size(); ++i) {
        SampleData data;
        data.Info = samples.at(i); // State stays at its default
        // The monitor marks the sample by its Id once the LIS took it.
        data.Info.Id = samples.at(i).Id;
        data.Result = results.at(i);
        data.Items = rows.at(i);
        sent << data;
    }
    // The mark follows once the LIS has taken the sample
    // (communicationChanged).
    if (!SingletonManager::instance()->lisMonitor()->sendSamples(sent))
        Messagebox::inform(QObject::tr("Lis system is not connected!"));
}

void SampleView::communicationChanged(const QList<int> &ids, bool set)
{
    // Only the marks change: the panels and their typing stay as they are.
    m_sampleModel->takeStoredMark(ids, OPERATE_COMM, set);
    QList<SampleInfo> repeats;
    for (const SampleInfo &repeat : m_repeatModel->repeats()) {
        if (ids.contains(repeat.Id))
            repeats << repeat;
    }
    const auto marked = [set](int state) {
        return set ? state | SAMPLE_STATE_COMMUNICATED : state & ~SAMPLE_STATE_COMMUNICATED;
    };
    for (SampleInfo &repeat : repeats) {
        repeat.State = marked(repeat.State);
        m_repeatModel->updateSampleState(repeat);
    }
    if (ids.contains(m_shownSample.Id))
        m_shownSample.State = marked(m_shownSample.State);
    // Under "NoComm" those samples leave the list, or come back into it.
    if (m_listFilter == FILTER_NO_COMM && m_ui->tabWidget->currentIndex() == 0
        && !m_sampleModel->isListOf(buildCondition(m_listDay, false, QStringLiteral("1"), QString())))
        relistKeepingShownSample();
}

void SampleView::printSamples(const QList<SampleInfo> &samples, OperateType type)
{
    if (samples.isEmpty() || (type != OPERATE_PRINT && type != OPERATE_PRINT_PREVIEW))
        return;
    QList<int> ids;
    for (const SampleInfo &sample : samples)
        ids << sample.Id;
    QList<SampleInfo> collected;
    QList<SampleResultData> results;
    QList<QVector<ResultItemInfo>> rows;
    if (!SampleModel::collectSamplesByIds(type, ids, collected, results, rows, m_ui->customPara) || collected.isEmpty())
        return;
    const bool print = type == OPERATE_PRINT;
    if (!SingletonManager::instance()->printManager()->printSample(
            collected, rows, print ? PRINT_MODE_PRINT : PRINT_MODE_PREVIEW)
        || !print)
        return;
    if (!markSample(collected.first().Id, OPERATE_PRINT, true))
        return;
    if (m_ui->tabWidget->currentIndex() == 0 && m_ui->comboBox->currentIndex() == FILTER_NO_PRINT)
        reloadList();
}

// ---- Settings ----

void SampleView::refreshSettings()
{
    m_ui->dateEdit->setDisplayFormat(settings()->dateFormat());
    PatientInfoPanel *patient = m_ui->patientInfo;
    patient->blockEditorSignals(true);
    patient->reloadLists();
    patient->blockEditorSignals(false);
}
