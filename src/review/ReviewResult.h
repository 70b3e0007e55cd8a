#pragma once

#include "common/SampleRecords.h"
#include "common/ValueSets.h"
#include "database/SampleCondition.h"

#include <QList>
#include <QModelIndex>
#include <QWidget>

#include <functional>
#include <memory>

class CustomParaPanel;
class SampleModel;

namespace Ui {
class ReviewResult;
}

// One list tab of the Review page: a page of samples of a condition, newest
// first, with the pager under it, and the batch operations (print, preview,
// send, delete) on the selected samples or on every sample of the
// condition.
class ReviewResult : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewResult)

public:
    explicit ReviewResult(QWidget *parent = nullptr);
    ~ReviewResult() override;

    // Stores the condition and the flag, then reads the page at offset.
    void loadList(const SampleCondition &condition, int offset, bool searchList);
    // Enables the page moves and shows "page/pages" for the loaded list.
    void updatePageInfo();

    // A page size below 0 counts as 0 (no rows).
    void setPageSize(int rows);
    int pageSize() const;
    int currentPage() const;
    void setCurrentPage(int page);
    QList<int> selectedIds() const;
    // Empties the list: count and page index 0, no rows, no selection.
    void clearList();
    void clearSelection();
    // Selects the loaded row of that sample alone; nothing when it is not on
    // the page.
    void selectSample(int sampleId);
    // Asked before the pager shows another page; false keeps the page.
    void setBeforePageMove(const std::function<bool()> &ask) { m_beforePageMove = ask; }

    // Print (OPERATE_PRINT) or preview (OPERATE_PRINT_PREVIEW) the selected
    // samples (OPERATE_COUNT_SELECTED) or every sample of condition
    // (OPERATE_COUNT_ALL); a print marks the printed samples.
    void printSamples(OperateCount count, OperateType type, const SampleCondition &condition, CustomParaPanel *panel);
    // Hands the samples to the LIS; each is marked once the LIS took it.
    void sendSamplesToLis(OperateCount count, const SampleCondition &condition);
    // Asks "Confirm deletion?" and deletes on "ok".
    void confirmDelete(OperateCount count, const SampleCondition &condition);

    SampleModel *model() const { return m_model; }
    SampleCondition condition() const { return m_condition; }

signals:
    void tableItemClicked(SampleInfo info);
    void clearWgtInfo();
    void isItemClicked(bool clicked);
    void itemDelete();

public slots:
    void tableViewClickedSlot(QModelIndex index);

private:
    // The one place where the list moves to another page: reads page `page`
    // of the stored condition, updates the pager, and clears the selection
    // and the panels.
    void moveToPage(int page);
    int pageCount() const;
    // Collects the samples of an operation into the three lists; false,
    // after telling the operator, when there is nothing to hand over.
    bool collect(OperateCount count, OperateType type, const SampleCondition &condition, const CustomParaPanel *panel,
        QList<SampleInfo> &samples, QList<SampleResultData> &results, QList<QVector<ResultItemInfo>> &rows) const;
    // Sets the printed mark on the samples printed, by Id.
    void markPrinted(const QList<int> &ids);

    std::unique_ptr<Ui::ReviewResult> m_ui;
    SampleModel *m_model = nullptr;
    SampleCondition m_condition;
    bool m_searchList = false;
    std::function<bool()> m_beforePageMove;
};
