// Rows of QC runs for printing, previewing, sending to the LIS and the CSV
// export.

#include "qc/QcBaseData.h"

#include "charts/ChartDisplayItem.h"
#include "charts/HistogramPicture.h"
#include "charts/ScattergramPixmap.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// The parameters a device type does not measure: the RV-27 has no Mon, Eos
// and Bas, the RV-64Z no Mid.
QVector<int> hiddenParas(int deviceType)
{
    if (deviceType == DEVICE_MODEL_RV27)
        return {PARA_MON_NUM, PARA_EOS_NUM, PARA_BAS_NUM, PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER};
    if (deviceType == DEVICE_MODEL_RV64Z)
        return {PARA_MID_NUM, PARA_MID_PER};
    return {};
}

// The unit names in use of the device type's parameters, joined with ",".
QString deviceUnitList(int deviceType)
{
    const QVector<int> hidden = hiddenParas(deviceType);
    QStringList units;
    for (int index = 0; index < STANDARD_PARA_COUNT; ++index) {
        if (!hidden.contains(index))
            units << settings()->currentUnit(index);
    }
    return units.join(QLatin1Char(','));
}

constexpr QSize kHistogramPictureSize(180, 100);

// A histogram of the run drawn in the black-on-white look.
QPixmap drawnHistogram(int type, const SampleResultData &run, const QString &name)
{
    ChartDisplayItem chart;
    chart.setType(type, true);
    if (type == ChartDisplayItem::TYPE_WBC && !run.BasoX.isEmpty()) {
        // The WBC histogram of a five-part run is counted from its BASO cells.
        if (run.Para.BaseType != 0)
            chart.setCurve(run.BasoX, 50, 280, true);
        else
            chart.setCurve(run.BasoX, 30, 255, true);
    } else {
        chart.setData(run);
    }
    return histogramReportPicture(chart, kHistogramPictureSize, kHistogramPictureSize, name, 12);
}

ResultItemInfo pictureRow(const QString &name, const QPixmap &picture)
{
    ResultItemInfo row;
    row.Kind = 1;
    row.Name = name;
    row.Picture = picture;
    return row;
}

} // namespace

QVector<ResultItemInfo> QcBaseData::ljPrintRows(QcLjInfo &info, SampleResultData &result, int row, OperateType purpose)
{
    QVector<ResultItemInfo> rows = ljResultItems(row);
    const bool inList = row >= 0 && row < ljResults.size();
    const int deviceType = settings()->deviceType();

    if (purpose == OPERATE_COMM) {
        if (!inList)
            return rows;
        result = ljResults.at(row).Result;
        result.Para.ValueUnit = deviceUnitList(deviceType);
    } else if (purpose == OPERATE_PRINT || purpose == OPERATE_PRINT_PREVIEW) {
        QVector<int> hidden = hiddenParas(deviceType);
        std::sort(hidden.begin(), hidden.end());
        for (auto it = hidden.crbegin(); it != hidden.crend(); ++it) {
            if (*it < rows.size())
                rows.removeAt(*it);
        }
        const PrintSettingInfo print = settings()->printSetting();
        for (ResultItemInfo &item : rows) {
            if (print.PrintEditFlag == 0)
                item.EditFlag.clear();
            if (print.PrintRefRange == 0) {
                item.Range.clear();
                item.Flag.clear();
            }
        }
    }
    if (!inList)
        return rows;

    const QcLjResultInfo &run = ljResults.at(row);
    info = currentLjInfo();
    info.OperateDate = run.OperateDate;
    // The CSV export holds no pictures and needs nothing of the whole run.
    if (purpose == OPERATE_EXPORT)
        return rows;
    SampleResultData detail;
    detail.Para = run.Result.Para;
    double wbc = 0.0;
    double rbc = 0.0;
    double plt = 0.0;
    if (!loadRunDetail(run.Id, detail, wbc, rbc, plt))
        return rows;
    if (purpose == OPERATE_COMM) {
        // The LIS gets the stored histograms and scattergrams with the values
        // as shown.
        const SampleParameter para = result.Para;
        result = detail;
        result.Para = para;
    }
    // The LIS sends the picture rows by name only: their pictures are not drawn.
    appendPictureRows(detail, rows, purpose != OPERATE_COMM);
    return rows;
}

QVector<ResultItemInfo> QcBaseData::xbPrintRows(QcLjInfo &info, SampleResultData &result, int row)
{
    QVector<ResultItemInfo> rows;
    if (row < 0 || row >= xbResults.size())
        return rows;
    const QcXbResultInfo &run = xbResults.at(row);
    info.LotNo = QStringLiteral("QC-XB");
    info.OperateDate = run.OperateDate;
    const int indexes[] = {PARA_MCV, PARA_MCH, PARA_MCHC};
    const double values[] = {run.MCV, run.MCH, run.MCHC};
    QStringList units;
    while (result.Para.Values.size() < STANDARD_PARA_COUNT)
        result.Para.Values << -1.0;
    for (int i = 0; i < 3; ++i) {
        result.Para.Values[indexes[i]] = values[i];
        units << settings()->currentUnit(indexes[i]);
        rows << settings()->resultItem(indexes[i], values[i], 0.0, 0.0, kAllValid);
    }
    result.Para.ValueUnit = units.join(QLatin1Char(','));
    return rows;
}

void QcBaseData::appendPictureRows(const SampleResultData &run, QVector<ResultItemInfo> &rows, bool drawn) const
{
    const bool fivePart = run.Para.DeviceType == 5;
    if (!drawn) {
        QStringList names {QStringLiteral("WBC"), QStringLiteral("RBC"), QStringLiteral("PLT")};
        if (fivePart)
            names << QStringLiteral("DIFF") << QStringLiteral("BASO");
        for (const QString &name : qAsConst(names))
            rows << pictureRow(name, QPixmap());
        return;
    }
    const QString names[] = {QStringLiteral("WBC"), QStringLiteral("RBC"), QStringLiteral("PLT")};
    const QString stored[] = {run.WbcChartPix, run.RbcChartPix, run.PltChartPix};
    // A run that carries any histogram picture is printed with its pictures
    // alone; otherwise the histograms are drawn from the curve data.
    const bool usePictures
        = std::any_of(std::begin(stored), std::end(stored), [](const QString &text) { return !text.isEmpty(); });
    for (int type = ChartDisplayItem::TYPE_WBC; type <= ChartDisplayItem::TYPE_PLT; ++type) {
        const QPixmap picture
            = usePictures ? QPixmap::fromImage(imageFromBase64(stored[type])) : drawnHistogram(type, run, names[type]);
        rows << pictureRow(names[type], picture);
    }

    // The scattergrams of a five-part run.
    if (!fivePart)
        return;
    const bool dark = settings()->printSetting().ColorPrint;
    const QString diff = QStringLiteral("DIFF");
    const QString baso = QStringLiteral("BASO");
    rows << pictureRow(
        diff, scattergramPixmap(1, run, {QStringLiteral("LAS"), QStringLiteral("MAS"), diff}, false, dark));
    rows << pictureRow(baso,
        scattergramPixmap(4, run, {QStringLiteral("LAS"), QStringLiteral("MAS"), baso}, run.Para.BaseType != 0, dark));
}
