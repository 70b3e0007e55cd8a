#include "review/ReviewResult.h"

#include "common/SingletonManager.h"
#include "lis/LisMonitor.h"
#include "print/PrintManager.h"
#include "sample/SampleModel.h"
#include "sample/SamplePrintJob.h"
#include "widgets/Messagebox.h"

#include "ui_ReviewResult.h"

#include <QIcon>
#include <QItemSelectionModel>

#include <algorithm>
#include <optional>

ReviewResult::ReviewResult(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::ReviewResult>())
{
    m_ui->setupUi(this);
    m_model = new SampleModel(SampleModel::MODE_REVIEW_LIST, this);
    m_ui->tableView->setModel(m_model);
    m_ui->tableView->setMutiSelect(true);

    m_ui->leftBtn->setIcon(QIcon(QStringLiteral(":/resource/img/leftleft.png")));
    m_ui->preBtn->setIcon(QIcon(QStringLiteral(":/resource/img/left.png")));
    m_ui->nextBtn->setIcon(QIcon(QStringLiteral(":/resource/img/right.png")));
    m_ui->rightBtn->setIcon(QIcon(QStringLiteral(":/resource/img/rightright.png")));

    connect(m_ui->tableView, &CusMutiSelectTableView::itemClickedSignal, this, &ReviewResult::tableViewClickedSlot);
    connect(m_ui->tableView, &CusMutiSelectTableView::selectedIndex, m_model, &SampleModel::updateTableViewSelected);
    connect(m_model, &SampleModel::itemDelete, this, &ReviewResult::itemDelete);
    connect(m_ui->leftBtn, &QPushButton::clicked, this, [this] { moveToPage(std::max(currentPage() - 5, 0)); });
    connect(m_ui->preBtn, &QPushButton::clicked, this, [this] { moveToPage(currentPage() - 1); });
    connect(m_ui->nextBtn, &QPushButton::clicked, this, [this] { moveToPage(currentPage() + 1); });
    connect(m_ui->rightBtn, &QPushButton::clicked, this,
        [this] { moveToPage(std::min(currentPage() + 5, std::max(pageCount() - 1, 0))); });
}

ReviewResult::~ReviewResult() = default;

void ReviewResult::loadList(const SampleCondition &condition, int offset, bool searchList)
{
    m_condition = condition;
    m_searchList = searchList;
    m_model->query(condition, offset, searchList);
}

int ReviewResult::pageCount() const
{
    const int size = pageSize();
    if (size <= 0)
        return 0;
    return (m_model->totalCount() + size - 1) / size;
}

void ReviewResult::updatePageInfo()
{
    const bool paged = pageSize() > 0;
    const int pages = pageCount();
    const int page = currentPage();
    m_ui->preBtn->setEnabled(paged && page > 0);
    m_ui->leftBtn->setEnabled(paged && page > 0);
    m_ui->nextBtn->setEnabled(paged && page < pages - 1);
    m_ui->rightBtn->setEnabled(paged && pages - 1 - page > 4);
    if (!paged)
        return;
    m_ui->pageLabel->setText(QStringLiteral("%1/%2").arg(page + 1).arg(pages == 0 ? 1 : pages));
}

void ReviewResult::moveToPage(int page)
{
    if (m_beforePageMove && !m_beforePageMove())
        return;
    setCurrentPage(page);
    loadList(m_condition, page * pageSize(), m_searchList);
    updatePageInfo();
    // The page shows other samples: the reload emptied the model's
    // selection, so no row stays highlighted and the panels let go of the
    // sample of the page left.
    clearSelection();
    emit clearWgtInfo();
}

void ReviewResult::setPageSize(int rows)
{
    m_model->setPageSize(std::max(rows, 0));
}

int ReviewResult::pageSize() const
{
    return m_model->pageSize();
}

int ReviewResult::currentPage() const
{
    return m_model->currentPage();
}

void ReviewResult::setCurrentPage(int page)
{
    m_model->setCurrentPage(page);
}

QList<int> ReviewResult::selectedIds() const
{
    return m_model->selectedIds();
}

void ReviewResult::clearList()
{
    m_model->clear();
    // The model tells no view about it; the emptied rows are drawn blank.
    m_ui->tableView->viewport()->update();
}

void ReviewResult::clearSelection()
{
    m_ui->tableView->clearSelection();
}

void ReviewResult::selectSample(int sampleId)
{
    clearSelection();
    m_model->updateTableViewSelected({});
    const QList<SampleInfo> &rows = m_model->rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).Id == sampleId) {
            const QModelIndex index = m_model->index(row, 0);
            m_ui->tableView->setCurrentIndex(index);
            m_ui->tableView->selectRow(row);
            m_model->updateTableViewSelected({index});
            return;
        }
    }
}

void ReviewResult::tableViewClickedSlot(QModelIndex index)
{
    const int row = index.isValid() ? index.row() : -1;
    if (row < 0 || row >= m_model->rows().size()) {
        clearSelection();
        m_model->updateTableViewSelected({});
    }
    if (index.isValid() && m_ui->tableView->selectionModel()->isSelected(index) && row < m_model->rows().size())
        emit tableItemClicked(m_model->rows().at(row));
    else
        emit clearWgtInfo();
    emit isItemClicked(!m_model->selectedIds().isEmpty());
}

void ReviewResult::confirmDelete(OperateCount count, const SampleCondition &condition)
{
    Messagebox box;
    box.setCancelVisible(true);
    box.setText(QObject::tr("Confirm deletion?"));
    const QList<int> ids = selectedIds();
    const bool byCondition = count == OPERATE_COUNT_ALL;
    connect(&box, &Messagebox::okSignal, this, [this, ids, byCondition, condition] {
        if (!m_model->deleteSamples(ids, byCondition, condition))
            Messagebox::inform(QObject::tr("Delete failed!"));
    });
    box.exec();
}

bool ReviewResult::collect(OperateCount count, OperateType type, const SampleCondition &condition,
    const CustomParaPanel *panel, QList<SampleInfo> &samples, QList<SampleResultData> &results,
    QList<QVector<ResultItemInfo>> &rows) const
{
    bool collected = false;
    if (count == OPERATE_COUNT_SELECTED) {
        const QList<int> ids = selectedIds();
        if (ids.isEmpty()) {
            Messagebox::inform(QObject::tr("Please select a piece of data"));
            return false;
        }
        collected = SampleModel::collectSamplesByIds(type, ids, samples, results, rows, panel);
    } else {
        collected = SampleModel::collectSamplesByCondition(type, condition, samples, results, rows, panel);
    }
    // Nothing collected from a selection means none of its samples could be
    // read; "All" on an empty list simply has nothing to hand over.
    if (!collected || (samples.isEmpty() && count == OPERATE_COUNT_SELECTED)) {
        Messagebox::inform(QObject::tr("Data error"));
        return false;
    }
    return !samples.isEmpty();
}

void ReviewResult::markPrinted(const QList<int> &ids)
{
    // By Id: a sample that could not be collected was not printed, so it
    // keeps its state even when it was selected or matches the condition.
    if (!ids.isEmpty())
        m_model->setSampleState(ids, OPERATE_PRINT, true, false, SampleCondition());
}

void ReviewResult::printSamples(
    OperateCount count, OperateType type, const SampleCondition &condition, CustomParaPanel *panel)
{
    // The samples are chosen now; each is read and drawn only when its
    // report is painted.
    SamplePrintJob job(type, panel);
    if (count == OPERATE_COUNT_SELECTED) {
        const QList<int> ids = selectedIds();
        if (ids.isEmpty()) {
            Messagebox::inform(QObject::tr("Please select a piece of data"));
            return;
        }
        job.selectByIds(ids);
        // None of the selected samples could be read.
        if (job.count() == 0) {
            Messagebox::inform(QObject::tr("Data error"));
            return;
        }
    } else if (!job.selectByCondition(condition)) {
        Messagebox::inform(QObject::tr("Data error"));
        return;
    }
    if (job.count() == 0)
        return;

    SampleReports reports;
    reports.Count = job.count();
    reports.Build = [&job](int k) -> std::optional<SampleReport> {
        QVector<ResultItemInfo> rows;
        if (!job.build(k, rows))
            return std::nullopt;
        return SampleReport {job.sample(k), rows};
    };
    const int mode = type == OPERATE_PRINT ? PRINT_MODE_PRINT : PRINT_MODE_PREVIEW;
    const bool printed = SingletonManager::instance()->printManager()->printSampleJob(reports, mode);
    // A sample whose result could not be read was left out of the job.
    if (job.readFailed())
        Messagebox::inform(QObject::tr("Data error"));
    // A preview marks nothing; a print marks the samples it printed.
    if (printed && type == OPERATE_PRINT)
        markPrinted(job.builtIds());
}

void ReviewResult::sendSamplesToLis(OperateCount count, const SampleCondition &condition)
{
    QList<SampleInfo> samples;
    QList<SampleResultData> results;
    QList<QVector<ResultItemInfo>> rows;
    if (!collect(count, OPERATE_COMM, condition, nullptr, samples, results, rows))
        return;
    const int handed = std::min({samples.size(), results.size(), rows.size()});
    QList<SampleData> sent;
    sent.reserve(handed);
    for (int i = 0; i < handed; ++i) {
        SampleData data;
        data.Info = samples.at(i); // State stays at its default
        // The monitor marks each sample by its Id once the LIS took it.
        data.Info.Id = samples.at(i).Id;
        data.Result = results.at(i);
        data.Items = rows.at(i);
        sent << data;
    }
    // The marks follow as the LIS takes the samples, or does not
    // (ReviewView::communicationChanged).
    if (!SingletonManager::instance()->lisMonitor()->sendSamples(sent))
        Messagebox::inform(QObject::tr("Lis system is not connected!"));
}
