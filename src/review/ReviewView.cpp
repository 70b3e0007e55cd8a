/*
 * Drives the Review page around m_currentTab, which picks the list that clicks, operations and
 * reloads act on. Page entry, a tab change, a refresh, a delete and a new search meet in
 * tabWidget1IndexChanged, which empties the list being left, clears the panels and reads the new
 * list. Steps that would drop typed results first pass askSaveChanges, and a refusal puts the tab
 * or the selected row back. Once the page is left, m_currentTab is -1, list() gives null for it,
 * and the handlers that need a current list return early.
 */
#include "review/ReviewView.h"

#include "common/SettingFile.h"
#include "review/OperatorInfoDlg.h"
#include "review/ReviewResult.h"
#include "review/SearchDlg.h"
#include "sample/SampleModel.h"
#include "widgets/Messagebox.h"
#include "widgets/SaveChangesPrompt.h"

#include "ui_ReviewView.h"

#include <QSignalBlocker>

ReviewView::ReviewView(QWidget *parent) : BaseContentWidget(parent), m_ui(std::make_unique<Ui::ReviewView>())
{
    m_ui->setupUi(this);
    // The patient data is only shown here, never edited.
    m_ui->patientInfo->blockEditorSignals(true);
    m_ui->patientInfo->setEnabled(false);

    for (QPushButton *button : {m_ui->printBtn, m_ui->printPreviewBtn, m_ui->deleteBtn, m_ui->searchBtn, m_ui->commBtn})
        connect(button, &QPushButton::clicked, this, &ReviewView::btnClickedSlot);
    // Connected after setupUi, so that adding the tabs to the widget does not reach the slot and
    // start a load.
    connect(m_ui->tabWgt1, &QTabWidget::currentChanged, this, &ReviewView::tabWidget1IndexChanged);
    for (ReviewResult *result : {m_ui->allSample, m_ui->noAudit, m_ui->noPrint, m_ui->searchResult}) {
        connect(result, &ReviewResult::tableItemClicked, this, &ReviewView::tableWgtItemClicked);
        connect(result, &ReviewResult::isItemClicked, this, &ReviewView::btnShielding);
        connect(result, &ReviewResult::clearWgtInfo, this, &ReviewView::clearWgtInfo);
        connect(result, &ReviewResult::itemDelete, this, &ReviewView::itemDelete);
        // The pager asks before it touches its page index, so a refused move leaves the rows and
        // the page number as they were.
        result->setBeforePageMove([this] { return askSaveChanges(); });
    }
}

ReviewView::~ReviewView() = default;

// Null for any index outside the four tabs, -1 included. Loops from TAB_ALL to TAB_SEARCH can
// therefore use the result unchecked, while callers passing m_currentTab must test it.
ReviewResult *ReviewView::list(int index) const
{
    switch (index) {
    case TAB_ALL:
        return m_ui->allSample;
    case TAB_NO_AUDIT:
        return m_ui->noAudit;
    case TAB_NO_PRINT:
        return m_ui->noPrint;
    case TAB_SEARCH:
        return m_ui->searchResult;
    default:
        return nullptr;
    }
}

SampleCondition ReviewView::tabCondition(int index) const
{
    SampleCondition condition;
    switch (index) {
    case TAB_NO_AUDIT:
        condition.StateClear = SAMPLE_STATE_AUDITED;
        break;
    case TAB_NO_PRINT:
        condition.StateClear = SAMPLE_STATE_PRINTED;
        break;
    case TAB_SEARCH:
        // A default condition lists every sample, as it does for TAB_ALL, so the search tab has to
        // ask for no rows explicitly until a search was made.
        if (m_searchCondition.isEmpty())
            condition.NoRows = true;
        else
            condition = m_searchCondition;
        break;
    default:
        break;
    }
    return condition;
}

void ReviewView::enterPage()
{
    m_ui->patientInfo->applyLayout(PatientInfoPanel::LAYOUT_GRID);
    // The page size has to be set before the first load, because the offset of a page is computed
    // from it.
    const int pageSize = SettingFile::readReviewPageShowNum();
    for (int index = TAB_ALL; index <= TAB_SEARCH; ++index)
        list(index)->setPageSize(pageSize);
    {
        // setCurrentIndex signals only when the index really changes. With the signal blocked and
        // the slot called directly, the list is read exactly once in both cases.
        const QSignalBlocker blocker(m_ui->tabWgt1);
        m_ui->tabWgt1->setCurrentIndex(TAB_ALL);
        tabWidget1IndexChanged(TAB_ALL);
    }
    clearWgtInfo();
    m_ui->patientInfo->reloadLists();
    btnShielding(false);
}

bool ReviewView::mayLeavePage()
{
    return askSaveChanges();
}

bool ReviewView::askSaveChanges()
{
    // The leading :: selects the global function, which the member of the same name would
    // otherwise hide.
    return ::askSaveChanges({m_ui->customPara->unsavedTyping()});
}

void ReviewView::selectShownSample()
{
    if (ReviewResult *result = list(m_currentTab))
        result->selectSample(m_ui->customPara->sampleId());
}

void ReviewView::leavePage()
{
    // With -1 the next enterPage finds no previous tab to empty or to return to. Emptying the
    // lists also resets their page index, so the page reopens on the first page of each.
    m_currentTab = -1;
    for (int index = TAB_ALL; index <= TAB_SEARCH; ++index)
        list(index)->clearList();
    m_searchCondition = SampleCondition();
}

void ReviewView::refreshCurrentTab()
{
    ReviewResult *result = list(m_currentTab);
    if (!result)
        return;
    // On true the usual tab path reloads the list and clears the panels. Otherwise only the list
    // is read again, at the same page.
    if (askSaveChanges()) {
        tabWidget1IndexChanged(m_currentTab);
        return;
    }
    // The panels keep the typing that could not be stored; the list shows
    // the received rows all the same.
    result->loadList(
        tabCondition(m_currentTab), result->currentPage() * result->pageSize(), m_currentTab == TAB_SEARCH);
    result->updatePageInfo();
    // The reload dropped the selection, so the row of the sample still in the panels is selected
    // again if it is on this page.
    selectShownSample();
}

void ReviewView::communicationChanged(const QList<int> &ids, bool set)
{
    // No tab filters by the communicated mark, so no row comes or goes.
    for (int index = TAB_ALL; index <= TAB_SEARCH; ++index)
        list(index)->model()->takeStoredMark(ids, OPERATE_COMM, set);
}

void ReviewView::tabWidget1IndexChanged(int index)
{
    ReviewResult *result = list(index);
    if (!result)
        return;
    // Asked before any state changes, since the steps below empty lists and panels.
    if (!askSaveChanges()) {
        // The tab widget has already switched by now. It is turned back with its signal blocked,
        // or this slot would run again and repeat the question.
        if (m_currentTab != -1 && m_currentTab != index) {
            const QSignalBlocker blocker(m_ui->tabWgt1);
            m_ui->tabWgt1->setCurrentIndex(m_currentTab);
        }
        return;
    }
    // Only a real change of tab empties the old list; reloading the same tab keeps its page index.
    // Leaving the search tab also forgets the search, so coming back to it shows no rows.
    if (m_currentTab != -1 && m_currentTab != index) {
        list(m_currentTab)->clearList();
        if (m_currentTab == TAB_SEARCH)
            m_searchCondition = SampleCondition();
    }
    // Set before clearWgtInfo, whose refusal path selects a row in the list of m_currentTab.
    m_currentTab = index;
    result->clearSelection();
    clearWgtInfo();
    m_ui->patientInfo->clearSample();

    // The offset counts rows, not pages: page index 2 with 20 rows a page starts at row 40.
    result->loadList(tabCondition(index), result->currentPage() * result->pageSize(), index == TAB_SEARCH);
    result->updatePageInfo();
}

void ReviewView::tableWgtItemClicked(SampleInfo info)
{
    // The table has already highlighted the clicked row, so a refusal moves the selection back to
    // the sample the panels still show.
    if (!askSaveChanges()) {
        selectShownSample();
        return;
    }
    m_ui->paraResult->loadSample(info.Id, info.RefGroup, info.BloodPattern);
    m_ui->patientInfo->showSample(info);
    m_ui->customPara->loadSample(info.Id, info.RefGroup);
    m_ui->customPara->setEnabled(true);
    m_ui->researchPara->loadSample(info.Id, info.RefGroup);
    m_ui->researchPara->setEnabled(true);
}

void ReviewView::clearWgtInfo()
{
    // Also reached through the lists' clearWgtInfo signal, after their selection changed; a
    // refusal therefore restores the row along with keeping the panels.
    if (!askSaveChanges()) {
        selectShownSample();
        return;
    }
    m_ui->paraResult->clear();
    m_ui->patientInfo->clearSample();
    m_ui->customPara->clearSample();
    m_ui->customPara->setEnabled(false);
    m_ui->researchPara->clearSample();
    m_ui->researchPara->setEnabled(false);
}

void ReviewView::itemDelete()
{
    ReviewResult *result = list(m_currentTab);
    if (!result)
        return;
    // The current page may no longer exist: with 21 samples, 20 a page, deleting the last one on
    // the second page leaves nothing at offset 20.
    result->setCurrentPage(0);
    tabWidget1IndexChanged(m_currentTab);
}

void ReviewView::btnShielding(bool bShielding)
{
    // Only the preview button follows the selection. Print, send and delete stay available because
    // they can also apply to all rows, and an empty selection is reported when they run.
    m_ui->printPreviewBtn->setEnabled(bShielding);
}

void ReviewView::btnClickedSlot()
{
    // Each of them prints, sends, deletes or lists what is stored.
    if (!askSaveChanges())
        return;
    // The button is known only through sender(), so a direct call of this slot, without a signal,
    // matches no branch.
    const QObject *button = sender();
    if (button == m_ui->printBtn)
        runOperatorDialog(OPERATE_PRINT);
    else if (button == m_ui->printPreviewBtn)
        runOperatorDialog(OPERATE_PRINT_PREVIEW);
    else if (button == m_ui->deleteBtn)
        runOperatorDialog(OPERATE_DELETE);
    else if (button == m_ui->searchBtn)
        runSearchDialog();
    else if (button == m_ui->commBtn)
        runOperatorDialog(OPERATE_COMM);
}

void ReviewView::runOperatorDialog(OperateType type)
{
    OperatorInfoDlg dialog(type);
    // The dialog emits from its ok slot, so operatorSlot runs to its end before exec() returns and
    // the dialog is destroyed.
    connect(&dialog, &OperatorInfoDlg::operatorState, this, &ReviewView::operatorSlot);
    dialog.exec();
}

void ReviewView::runSearchDialog()
{
    SearchDlg dialog;
    connect(&dialog, &SearchDlg::searchConditionChanged, this, &ReviewView::searchConditionChanged);
    dialog.exec();
}

void ReviewView::searchConditionChanged(const SampleCondition &condition)
{
    m_searchCondition = condition;
    // The new result may be shorter than the old one, so it starts at its first page.
    m_ui->searchResult->setCurrentPage(0);
    // Selecting the tab that is already current sends no signal, so the reload is called directly
    // in that case.
    if (m_currentTab == TAB_SEARCH)
        tabWidget1IndexChanged(TAB_SEARCH);
    else
        m_ui->tabWgt1->setCurrentIndex(TAB_SEARCH);
}

void ReviewView::operatorSlot(OperateCount selectIndex, OperateType type)
{
    ReviewResult *result = list(m_currentTab);
    if (!result)
        return;
    // The same condition the list was loaded with, so "all" covers the samples on its other pages
    // too.
    const SampleCondition condition = tabCondition(m_currentTab);
    switch (type) {
    case OPERATE_PRINT:
    case OPERATE_PRINT_PREVIEW:
        result->printSamples(selectIndex, type, condition, m_ui->customPara);
        // The printed samples leave the list, whatever the print reported.
        if (type == OPERATE_PRINT && m_currentTab == TAB_NO_PRINT)
            tabWidget1IndexChanged(TAB_NO_PRINT);
        break;
    case OPERATE_COMM:
        result->sendSamplesToLis(selectIndex, condition);
        break;
    case OPERATE_DELETE:
        // Checked here because confirmDelete asks its question without looking at the selection.
        if (selectIndex == OPERATE_COUNT_SELECTED && result->selectedIds().isEmpty()) {
            Messagebox::inform(QObject::tr("Please select a piece of data"));
            return;
        }
        result->confirmDelete(selectIndex, condition);
        break;
    default:
        break;
    }
}
