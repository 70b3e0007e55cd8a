/*
 * Builds the chart rows of the current L-J file, keeps one run marked in step across the charts,
 * the navigator and the hub, and makes the printout. A refresh reloads the hub, computes the
 * statistics, rebuilds the rows and ends by marking the selected run; chart clicks and the
 * navigator enter at that same last step. Runs are counted from 1 in the charts and the navigator
 * but from 0 in the hub's lists. Printing works on temporary copies of the rows, so the rows on
 * screen keep their look and scroll position.
 */
#include "qc/QcChartWnd.h"

#include "charts/CustomPlot.h"
#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "qc/QcBaseData.h"
#include "qc/QcChartItem.h"
#include "qc/QcFileInfoWgt.h"
#include "widgets/Pagination.h"

#include "ui_QcChartWnd.h"
#include "ui_QcView.h"

#include <QListWidgetItem>

#include <memory>
#include <vector>

namespace {

// These two parameters get a row only if the settings list them as shown; any other controlled
// parameter is charted without that check.
constexpr int NlrIndex = 27;
constexpr int PlrIndex = 28;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

QString allValid()
{
    return QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
}

// A chart row of the printout is drawn at this size and stretched into its
// box of the page.
const QSize PrintedRowSize(1200, 100);

} // namespace

QcChartWnd::QcChartWnd(QWidget *parent) : QcBaseContentWgt(parent), m_form(std::make_unique<Ui::QcChartWnd>())
{
    m_form->setupUi(this);
    m_pagination = new Pagination(this);
    m_form->pagingLayout->addWidget(m_pagination);
    m_pagination->setPageInfo(0, 0);
    // The row starts as a chart row named after parameter 0; setChartMode(false) hides the chart
    // and replaces that name with the column caption.
    m_header = new QcChartItem(nullptr, 0, this);
    m_header->setChartMode(false);
    m_form->layoutHeader->addWidget(m_header);
    // While the flag is set, slotUpdateItemMarkLine does not call setPageInfo on the navigator
    // whose signal is still being handled.
    connect(m_pagination, &Pagination::indexChanged, this, [this](int toIndex) {
        m_fromNavigator = true;
        slotUpdateItemMarkLine(toIndex);
        m_fromNavigator = false;
    });
}

QcChartWnd::~QcChartWnd()
{
    // The rows go before the list that shows them.
    m_form->listWidget->clear();
    qDeleteAll(m_items);
}

void QcChartWnd::setBaseData(QcBaseData *data)
{
    QcBaseContentWgt::setBaseData(data);
    addFileInfoWgt(m_form->layout);
}

void QcChartWnd::updateWindow()
{
    if (!m_data)
        return;
    // The reload settles the file the window shows (the first file when
    // none is chosen); the selector then names that file.
    m_data->reloadCurrentResults();
    if (m_fileInfo)
        m_fileInfo->updateFileInfo();
    // This must precede rebuildItems, which ends by copying the mean, SD and CV from the hub's
    // statistics into the new rows.
    m_data->updateLjStatistics();
    rebuildItems();
    // Row 4 of the hub is page 5 here. With no runs rebuildItems marks nothing, so this call is
    // what updates the navigator.
    m_pagination->setPageInfo(m_data->ljResults.size(), m_data->selectedRunRow + 1);
    updateBtnState();
}

void QcChartWnd::updateBtnState()
{
    if (!m_ui || !m_data)
        return;
    const bool onRun = m_data->selectedRunRow >= 0 && m_data->selectedRunRow < m_data->ljResults.size();
    setButtonsEnabled({m_ui->outControlBtn, m_ui->chartDelBtn, m_ui->chartPrintBtn, m_ui->chartPreviewBtn}, onRun);
}

void QcChartWnd::rebuildItems()
{
    // The list lets go of the rows first; they are deleted here at once.
    m_form->listWidget->clear();
    qDeleteAll(m_items);
    m_items.clear();
    m_header->setTestDate(QString());

    const QVector<int> shown = settings()->shownParaIds();
    const QcLjInfo file = m_data->currentLjInfo();
    for (int para : qAsConst(m_data->controlledParas)) {
        if ((para == NlrIndex || para == PlrIndex) && !shown.contains(para))
            continue;
        auto *row = new QcChartItem(m_data, para, this);
        if (para < file.TargetVec.size() && para < file.LimitVec.size()) {
            // Both numbers go through their display text and back, so the upper and lower limits
            // are computed from the target and limit as shown, not as stored.
            const QString target = settings()->formatValue(para, file.TargetVec.at(para), allValid());
            const QString limit = settings()->formatValue(para, file.LimitVec.at(para), allValid());
            row->setData(target.toDouble(), limit.toDouble(), m_data->ljValueTexts(para));
        }
        m_items.append(row);
        connect(row, &QcChartItem::sigItemClicked, this, &QcChartWnd::slotUpdateItemMarkLine);
        auto *item = new QListWidgetItem(m_form->listWidget);
        // The list does not size an item by its widget, so the height has to come from this hint.
        item->setSizeHint(row->sizeHint());
        m_form->listWidget->setItemWidget(item, row);
    }
    if (!m_data->ljResults.isEmpty())
        slotUpdateItemMarkLine(m_data->selectedRunRow + 1);
}

// Leaves the header's date as it was when the runs cannot be loaded or the run is out of range.
void QcChartWnd::updateTestDate(int run)
{
    QList<QcLjResultInfo> runs;
    if (m_data->loadLjResults(m_data->currentFileNo, runs) && run >= 0 && run < runs.size())
        m_header->setTestDate(settings()->dateTimeText(runs.at(run).OperateDate));
}

void QcChartWnd::slotUpdateItemMarkLine(int index)
{
    const int a = index - 1;
    if (a < 0 || !m_data)
        return;
    // The test date is the same for every row: it is read once.
    if (!m_items.isEmpty())
        updateTestDate(a);
    const bool isRun = a < m_data->ljResults.size();
    for (QcChartItem *row : qAsConst(m_items)) {
        // Statistics are stored in the order of controlledParas, not of the rows. With controlled
        // parameters 0, 27 and 28 and 27 not shown, the row of 28 is the second row but takes the
        // third statistics entry.
        const int position = m_data->controlledParas.indexOf(row->paraIndex());
        if (position >= 0 && position < m_data->ljStatistics.size())
            row->setStatistics(m_data->ljStatistics.at(position));
        QString result;
        if (isRun) {
            const SampleResultData &run = m_data->ljResults.at(a).Result;
            const int para = row->paraIndex();
            const double value = para < run.Para.Values.size() ? run.Para.Values.at(para) : -1.0;
            result = settings()->formatValue(para, value, run.Para.ValueFlag);
        }
        row->setResultText(result);
        row->setMarkIndex(index);
        m_data->selectedRunRow = a;
    }
    if (!m_fromNavigator)
        m_pagination->setPageInfo(m_data->ljResults.size(), index);
}

// Target and limit come from the row on screen, already rounded for display, so they are not
// formatted again. The caller owns the copy; deleting it also takes it out of this window's
// children.
std::unique_ptr<QcChartItem> QcChartWnd::printedRow(const QcChartItem *row)
{
    auto printed = std::make_unique<QcChartItem>(row->hub(), row->paraIndex(), this);
    printed->setData(row->target(), row->limit(), m_data->ljValueTexts(row->paraIndex()));
    printed->setFixedSize(PrintedRowSize);
    return printed;
}

QList<QList<QPixmap>> QcChartWnd::printPixmaps()
{
    QList<QList<QPixmap>> pictures;
    for (const QcChartItem *row : qAsConst(m_items))
        pictures.append(printedRow(row)->printPixmaps());
    return pictures;
}

QcChartPrintout QcChartWnd::printout()
{
    // One row prepared for printing per chart row, kept while the printout
    // is painted (and repainted by a preview).
    auto rows = std::make_shared<std::vector<std::unique_ptr<QcChartItem>>>();
    for (const QcChartItem *row : qAsConst(m_items)) {
        std::unique_ptr<QcChartItem> printed = printedRow(row);
        printed->preparePrint();
        rows->push_back(std::move(printed));
    }
    QcChartPrintout printout;
    printout.Rows = int(rows->size());
    // All rows chart the same file's runs, so the first row speaks for all: 39 or 40 runs give one
    // window, 95 give three.
    printout.Windows = rows->empty() ? 0 : rows->front()->printWindows();
    printout.Paint = [rows](QCPPainter &painter, const QRect &box, int row, int window) {
        QcChartItem &printed = *rows->at(size_t(row));
        if (window >= printed.printWindows())
            return false;
        // Maps the row's pixels onto the box: a box 600 wide and 200 high scales a 1200 by 100 row
        // by 0.5 and 2. The painter is left moved and scaled, so the caller has to restore it
        // between boxes.
        painter.translate(box.topLeft());
        painter.scale(qreal(box.width()) / printed.width(), qreal(box.height()) / printed.height());
        printed.paintPrint(painter, window);
        return true;
    };
    return printout;
}
