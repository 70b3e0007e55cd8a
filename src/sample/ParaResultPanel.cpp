/*
 * Shows one stored blood count as a table, histograms, scattergrams and messages. The model loads
 * the result and the panel draws the other parts from what the model holds, so loadSample() goes
 * through the model first and stops when it has no result. Each load begins with clear(), which
 * keeps parts of an earlier sample from staying beside the new one. Edits and restores pass
 * straight to the model and redraw no chart here.
 */
#include "sample/ParaResultPanel.h"

#include "charts/ScattergramArea.h"
#include "common/CommonFunctions.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "sample/SampleResultModel.h"

#include "ui_ParaResultPanel.h"

#include <QHeaderView>
#include <QTableWidget>

ParaResultPanel::ParaResultPanel(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::ParaResultPanel>())
{
    m_ui->setupUi(this);
    initUi();
}

ParaResultPanel::~ParaResultPanel() = default;

void ParaResultPanel::initUi()
{
    m_model = new SampleResultModel(this);
    m_ui->tableView->setModel(m_model);
    // The five columns share the width and the 29 rows the height.
    m_ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_ui->tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // setData() later gets the whole result without a type, so the type given here is what tells
    // the three charts apart.
    m_ui->wbcChart->setType(ChartDisplayItem::TYPE_WBC, false);
    m_ui->rbcChart->setType(ChartDisplayItem::TYPE_RBC, false);
    m_ui->pltChart->setType(ChartDisplayItem::TYPE_PLT, false);

    m_ui->wbcMessage->setHorizontalHeaderLabels({QObject::tr("WBC Message")});
    m_ui->rbcMessage->setHorizontalHeaderLabels({QObject::tr("RBC Message")});
    m_ui->pltMessage->setHorizontalHeaderLabels({QObject::tr("PLT Message")});

    m_ui->widget_DIFF->hide();
    m_ui->Widget_BASO->hide();
}

void ParaResultPanel::loadSample(int sampleId, int refGroup, int testMode)
{
    clear();
    m_model->loadSample(sampleId, refGroup, testMode);
    if (!m_model->hasResult())
        return;

    const SampleResultData &result = m_model->loadedResult();
    showHistogram(ChartDisplayItem::TYPE_WBC, result);
    showHistogram(ChartDisplayItem::TYPE_RBC, result);
    showHistogram(ChartDisplayItem::TYPE_PLT, result);
    showScattergrams(result);
    const QVector<QStringList> messages = SingletonManager::instance()->settings()->evaluateFlagWarnings(result.Para);
    // value() gives an empty list for an index out of range, so fewer than three lists just leave
    // a message table blank.
    showMessages(messages.value(0), messages.value(1), messages.value(2));
}

void ParaResultPanel::clear()
{
    m_model->clear();
    m_ui->wbcChart->reset();
    m_ui->rbcChart->reset();
    m_ui->pltChart->reset();
    m_ui->wbcMessage->clearContents();
    m_ui->rbcMessage->clearContents();
    m_ui->pltMessage->clearContents();
    m_ui->diffChart->clear();
    m_ui->basoChart->clear();
    m_ui->widget_DIFF->hide();
    m_ui->Widget_BASO->hide();
}

// out keeps its old content when the answer is false, unlike in copyResultItems(), which
// overwrites it in either case.
bool ParaResultPanel::valueFlag(QString &out) const
{
    if (!m_model->hasResult())
        return false;
    out = m_model->loadedResult().Para.ValueFlag;
    return true;
}

QVector<ResultItemInfo> ParaResultPanel::resultItems() const
{
    return m_model->allRows();
}

bool ParaResultPanel::copyResultItems(QVector<ResultItemInfo> &out) const
{
    out = m_model->allRows();
    return !out.isEmpty();
}

bool ParaResultPanel::saveEdit(SampleParameter &edited, int refGroup)
{
    return m_model->saveEditedResult(edited, refGroup);
}

bool ParaResultPanel::restoreOriginal(int refGroup)
{
    return m_model->restoreOriginalResult(refGroup);
}

void ParaResultPanel::showHistogram(int type, const SampleResultData &result)
{
    ChartDisplayItem *chart = nullptr;
    QString picture;
    switch (type) {
    case ChartDisplayItem::TYPE_WBC:
        chart = m_ui->wbcChart;
        picture = result.WbcChartPix;
        break;
    case ChartDisplayItem::TYPE_RBC:
        chart = m_ui->rbcChart;
        picture = result.RbcChartPix;
        break;
    case ChartDisplayItem::TYPE_PLT:
        chart = m_ui->pltChart;
        picture = result.PltChartPix;
        break;
    default:
        return;
    }

    // A picture wins over points, and the choice is made for each chart alone, so one result can
    // show a picture for WBC and a curve for RBC.
    if (!picture.isEmpty()) {
        chart->showImage(true);
        chart->setImage(imageFromBase64(picture));
        return;
    }
    // An earlier sample may have left the chart in picture mode.
    chart->showImage(false);
    // A result without RBC histogram points came without histograms.
    if (result.RbcChart.isEmpty()) {
        // The RBC points are tested whatever the type, so without them the WBC curve from the BASO
        // cells below is not drawn either.
        chart->reset();
        return;
    }
    if (type == ChartDisplayItem::TYPE_WBC && !result.BasoX.isEmpty()) {
        // The five-part analyzer's WBC histogram is counted from the BASO cells.
        if (result.Para.BaseType != 0)
            chart->setCurve(result.BasoX, 50, 280, true);
        else
            chart->setCurve(result.BasoX, 30, 255, true);
        return;
    }
    chart->setData(result);
}

void ParaResultPanel::showScattergrams(const SampleResultData &result)
{
    // Each temporary ScattergramArea ties a group, its image and its chart together for this one
    // call.
    ScattergramArea {m_ui->widget_DIFF, m_ui->diffImg, m_ui->diffChart}.showDiff(result);
    ScattergramArea {m_ui->Widget_BASO, m_ui->basoImg, m_ui->basoChart}.showBaso(result);
}

void ParaResultPanel::showMessages(const QStringList &wbc, const QStringList &rbc, const QStringList &plt)
{
    fillMessages(m_ui->wbcMessage, wbc);
    fillMessages(m_ui->rbcMessage, rbc);
    fillMessages(m_ui->pltMessage, plt);
}

void ParaResultPanel::fillMessages(QTableWidget *table, const QStringList &names)
{
    // The row counts stay: names past the last row are not shown.
    table->clearContents();
    // The table takes ownership of each new item. The old ones had to be cleared first, or they
    // would still show below a shorter list. With 3 names and 2 rows the third name is dropped.
    for (int row = 0; row < names.size() && row < table->rowCount(); ++row)
        table->setItem(row, 0, new QTableWidgetItem(names.at(row)));
}
