/*
 * Charts the stored X-B runs on three rows and keeps those rows, the header's test date and the
 * navigator on one selected run. updateWindow loads the runs into the hub and has the statistics
 * computed, then refreshItems hands the rows their data and selects a run. Clicks on a chart and
 * steps of the navigator both end in slotUpdateItemMarkLine, which tells them apart by
 * m_fromNavigator. Run numbers count from 1 there, while the hub's lists count from 0.
 */
#include "qc/QcXbChartWnd.h"

#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "qc/QcBaseData.h"
#include "qc/QcChartItem.h"
#include "widgets/Messagebox.h"
#include "widgets/Pagination.h"

#include "ui_QcXbChartWnd.h"

#include <QListWidgetItem>

namespace {

// The position here is also the row in m_items and the index given to xbTarget, xbLimit and
// xbValue, so the order must agree in all of them.
constexpr int XbParas[] = {16, 17, 18}; // MCV, MCH, MCHC

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// Flags for formatting targets and limits, which belong to no run and so have no ValueFlag of
// their own.
QString allValid()
{
    return QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
}

double xbValue(const QcXbResultInfo &run, int row)
{
    return row == 0 ? run.MCV : row == 1 ? run.MCH : run.MCHC;
}

} // namespace

QcXbChartWnd::QcXbChartWnd(QWidget *parent) : QcBaseContentWgt(parent), m_form(std::make_unique<Ui::QcXbChartWnd>())
{
    m_header = new QcChartItem(nullptr, 0, this);
    m_pagination = new Pagination(this);
    m_form->setupUi(this);
    m_form->pagingLayout->addWidget(m_pagination);
    m_pagination->setPageInfo(0, 0);
    m_form->layout->addWidget(m_header);
    m_header->setChartMode(false);
    for (int para : XbParas) {
        auto *row = new QcChartItem(nullptr, para, this);
        m_items.append(row);
        auto *item = new QListWidgetItem(m_form->listWidget);
        item->setSizeHint(row->sizeHint());
        m_form->listWidget->setItemWidget(item, row);
        connect(row, &QcChartItem::sigItemClicked, this, &QcXbChartWnd::slotUpdateItemMarkLine);
    }
    // The flag is up only during this call: it makes the slot scroll the charts and keeps it from
    // setting the navigator that has just moved.
    connect(m_pagination, &Pagination::indexChanged, this, [this](int toIndex) {
        m_fromNavigator = true;
        slotUpdateItemMarkLine(toIndex);
        m_fromNavigator = false;
    });
}

QcXbChartWnd::~QcXbChartWnd() = default;

void QcXbChartWnd::updateWindow()
{
    QcBaseContentWgt::updateBtnState();
    if (!m_data)
        return;
    if (!m_data->loadXbResults()) {
        Messagebox::inform(QObject::tr("Query failed!"));
        return;
    }
    m_pagination->setPageInfo(m_data->xbResults.size(), 1);
    // Needs the loaded runs, and must precede refreshItems, whose selection step copies
    // xbStatistics into the rows.
    m_data->computeXbStatistics();
    refreshItems();
}

void QcXbChartWnd::refreshItems()
{
    const bool noRuns = m_data->xbResults.isEmpty();
    for (int i = 0; i < m_items.size(); ++i) {
        QcChartItem *row = m_items.at(i);
        const int para = XbParas[i];
        // With no run left, nothing of a deleted run stays on show: neither
        // its result nor statistics over runs that are gone.
        if (noRuns) {
            row->clearChart();
            row->setResultText(QString());
            row->clearStatistics();
        }
        // Target and limit are formatted and parsed back, so the chart gets them as displayed,
        // like the run values, which are also passed as texts.
        const QString target = settings()->formatValue(para, m_data->xbTarget(i), allValid());
        const QString limit = settings()->formatValue(para, m_data->xbLimit(i), allValid());
        row->setData(target.toDouble(), limit.toDouble(), m_data->xbValueTexts(para));
    }
    if (noRuns)
        m_header->setTestDate(QString());
    else
        slotUpdateItemMarkLine(m_data->xbSelectedRow + 1);
}

void QcXbChartWnd::slotUpdateItemMarkLine(int index)
{
    // With 5 runs, index 5 gives a = 4, the last run; index 6 is past the end, so the result texts
    // are emptied while the mark still moves; index 0 is ignored.
    const int a = index - 1;
    if (a < 0 || !m_data)
        return;
    const bool isRun = a < m_data->xbResults.size();
    for (int i = 0; i < m_items.size(); ++i) {
        QcChartItem *row = m_items.at(i);
        if (i < m_data->xbStatistics.size())
            row->setStatistics(m_data->xbStatistics.at(i));
        QString result;
        if (isRun) {
            const QcXbResultInfo &run = m_data->xbResults.at(a);
            result = settings()->formatValue(XbParas[i], xbValue(run, i), run.ValueFlag);
            m_header->setTestDate(settings()->dateTimeText(run.OperateDate));
            if (m_fromNavigator)
                row->scrollToIndex(index);
        }
        row->setResultText(result);
        row->setMarkIndex(index);
    }
    // After a click or a refresh the navigator has to follow the selection.
    if (!m_fromNavigator)
        m_pagination->setPageInfo(m_data->xbResults.size(), index);
}
