#pragma once

#include "common/SampleRecords.h"
#include "common/ValueSets.h"
#include "database/SampleCondition.h"
#include "widgets/BaseContentWidget.h"

#include <memory>

class ReviewResult;

namespace Ui {
class ReviewView;
}

// The Review page: four paged sample lists (every sample, not audited, not
// printed, the last search) on the left, the panels of the sample last
// clicked on the right (results, custom and research parameters, the
// read-only patient data), and the toolbar that prints, previews, deletes,
// searches and sends to the LIS.
class ReviewView : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewView)

public:
    enum Tab : int {
        TAB_ALL = 0,
        TAB_NO_AUDIT = 1,
        TAB_NO_PRINT = 2,
        TAB_SEARCH = 3,
    };

    explicit ReviewView(QWidget *parent = nullptr);
    ~ReviewView() override;

    void enterPage() override;
    // Asks about unsaved custom-parameter results; false keeps the page on
    // show.
    bool mayLeavePage() override;
    void leavePage() override;

    // Reloads the list of the current tab (new samples were stored).
    void refreshCurrentTab();
    // The communicated mark of those samples was set (a LIS took them) or
    // cleared (none did): the loaded rows take it; selection and panels
    // stay.
    void communicationChanged(const QList<int> &ids, bool set);

    // The condition of a list tab: the search condition, or no rows before
    // any search, for the search tab.
    SampleCondition tabCondition(int index) const;
    int currentTabIndex() const { return m_currentTab; }
    SampleCondition searchCondition() const { return m_searchCondition; }
    ReviewResult *list(int index) const;

public slots:
    void btnClickedSlot();
    void tabWidget1IndexChanged(int index);
    void tableWgtItemClicked(SampleInfo info);
    void clearWgtInfo();
    void itemDelete();
    void btnShielding(bool bShielding);
    void operatorSlot(OperateCount selectIndex, OperateType type);

private:
    // The question about unsaved custom-parameter results asked before
    // anything shows another sample, empties the panels or reads the shown
    // sample again. False when the operator chose to save and it could not
    // be stored: the typing stays and the action must not go on.
    bool askSaveChanges();
    // The list selects the sample whose typing could not be stored again.
    void selectShownSample();
    void searchConditionChanged(const SampleCondition &condition);
    void runOperatorDialog(OperateType type);
    void runSearchDialog();

    std::unique_ptr<Ui::ReviewView> m_ui;
    int m_currentTab = -1;
    SampleCondition m_searchCondition; // empty: no search made
};
