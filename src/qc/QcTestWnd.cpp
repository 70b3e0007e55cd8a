/*
 * Shows one run in tables, histograms and scattergrams and steps through the file's runs.
 * updateWindow reloads the runs and redraws, while the navigator just changes the hub's
 * selectedRunRow and calls showSelectedRun. That method clears the charts, takes the values from
 * the hub's list and the curves and pictures from a separate detail read, and then chooses between
 * stored pictures and drawn curves. Pages count from 1 and rows from 0.
 */
#include "qc/QcTestWnd.h"

#include "charts/ScattergramArea.h"
#include "common/CommonFunctions.h"
#include "qc/QcBaseData.h"
#include "qc/QcBaseModel.h"
#include "qc/QcFileInfoWgt.h"
#include "widgets/Pagination.h"

#include "ui_QcTestWnd.h"
#include "ui_QcView.h"

QcTestWnd::QcTestWnd(QWidget *parent) : QcBaseContentWgt(parent), m_form(std::make_unique<Ui::QcTestWnd>())
{
    m_form->setupUi(this);
    m_pagination = new Pagination(this);
    m_form->layoutPagination->addWidget(m_pagination);
    m_pagination->setPageInfo(0, 0);
    m_form->wbcChart->setType(ChartDisplayItem::TYPE_WBC, false);
    m_form->rbcChart->setType(ChartDisplayItem::TYPE_RBC, false);
    m_form->pltChart->setType(ChartDisplayItem::TYPE_PLT, false);
    m_form->wbcTableView->setNoScrollBarStyle();
    m_form->rbcTableView->setNoScrollBarStyle();
    m_form->pltTableView->setNoScrollBarStyle();
    connect(m_pagination, &Pagination::indexChanged, this, [this](int toIndex) {
        if (!m_data)
            return;
        // Page 1 is row 0; a page of 0 would give -1, which showSelectedRun treats as no run.
        m_data->selectedRunRow = toIndex - 1;
        showSelectedRun();
    });
}

QcTestWnd::~QcTestWnd() = default;

void QcTestWnd::setBaseData(QcBaseData *data)
{
    QcBaseContentWgt::setBaseData(data);
    addFileInfoWgt(m_form->layout);
}

void QcTestWnd::updateWindow()
{
    if (!m_data)
        return;
    // The reload settles the file the window shows (the first file when
    // none is chosen); the selector then names that file.
    m_data->reloadCurrentResults();
    if (m_fileInfo)
        m_fileInfo->updateFileInfo();
    showSelectedRun();
    // The row is turned back into a page: with 12 runs and row 0 selected this is page 1 of 12,
    // and with no selection -1 becomes page 0.
    m_pagination->setPageInfo(m_data->ljResults.size(), m_data->selectedRunRow + 1);
    updateBtnState();
}

void QcTestWnd::updateBtnState()
{
    if (!m_ui || !m_data)
        return;
    setButtonsEnabled({m_ui->testEditBtn, m_ui->testPrintBtn, m_ui->testPreviewBtn}, !m_data->ljResults.isEmpty());
}

void QcTestWnd::showSelectedRun()
{
    // Clearing comes before the early returns, so the charts of the previous run cannot stay
    // beside another run's values.
    m_form->wbcChart->reset();
    m_form->rbcChart->reset();
    m_form->pltChart->reset();
    m_form->widget_DIFF->hide();
    m_form->Widget_BASO->hide();
    if (!m_data)
        return;
    // The items are renewed before the models are reset, so the tables read the new ones. Both
    // steps come before the row test, so the tables are refreshed also when no run is selected.
    m_data->updateRunItems();
    m_data->resetModels({QcBaseModel::KIND_RUN_WBC, QcBaseModel::KIND_RUN_RBC, QcBaseModel::KIND_RUN_PLT});

    const int row = m_data->selectedRunRow;
    if (row < 0 || row >= m_data->ljResults.size())
        return;
    const QcLjResultInfo &run = m_data->ljResults.at(row);
    SampleResultData result;
    // The parameters are taken from the list, so a failed detail read still leaves them for the
    // histograms.
    result.Para = run.Result.Para;
    double wbc = 0.0;
    double rbc = 0.0;
    double plt = 0.0;
    if (!m_data->loadRunDetail(run.Id, result, wbc, rbc, plt)) {
        // Drawn from what the list holds: no curves, nothing to scale by.
        showHistograms(result, wbc, rbc, plt);
        return;
    }
    showScattergrams(result);
    const QString pictures[] = {result.WbcChartPix, result.RbcChartPix, result.PltChartPix};
    // One stored picture is enough to choose pictures: if only RBC has one, WBC and PLT are still
    // set to their empty pictures and no curve is drawn.
    if (pictures[0].isEmpty() && pictures[1].isEmpty() && pictures[2].isEmpty()) {
        showHistograms(result, wbc, rbc, plt);
        return;
    }
    // A run that came with pictures shows them in all three places.
    ChartDisplayItem *charts[] = {m_form->wbcChart, m_form->rbcChart, m_form->pltChart};
    // The charts and the pictures are paired by position, so both arrays must keep the order WBC,
    // RBC, PLT.
    for (int i = 0; i < 3; ++i) {
        charts[i]->showImage(true);
        charts[i]->setImage(imageFromBase64(pictures[i]));
    }
}

void QcTestWnd::showHistograms(const SampleResultData &result, double wbc, double rbc, double plt)
{
    // BASO data takes the place of the WBC curve when there is any, and the wbc value is then not
    // used.
    if (!result.BasoX.isEmpty()) {
        // The five-part analyzer counts the WBC histogram from the BASO cells.
        if (result.Para.BaseType != 0)
            m_form->wbcChart->setCurve(result.BasoX, 50, 280, true);
        else
            m_form->wbcChart->setCurve(result.BasoX, 30, 255, true);
    } else {
        m_form->wbcChart->setData(result, wbc);
    }
    m_form->rbcChart->setData(result, rbc);
    m_form->pltChart->setData(result, plt);
}

void QcTestWnd::showScattergrams(const SampleResultData &result)
{
    // Each temporary ties one container, its picture and its chart together for a single call. The
    // containers were hidden by showSelectedRun beforehand.
    ScattergramArea {m_form->widget_DIFF, m_form->diffImg, m_form->diffChart}.showDiff(result);
    ScattergramArea {m_form->Widget_BASO, m_form->basoImg, m_form->basoChart}.showBaso(result);
}

QList<QVector<ResultItemInfo>> QcTestWnd::printRows(QcLjInfo &info, SampleResultData &result, int purpose)
{
    if (!m_data)
        return {};
    // Wrapped in a list because the print manager takes one entry per run, even for a single run.
    return {m_data->ljPrintRows(info, result, m_data->selectedRunRow, OperateType(purpose))};
}
