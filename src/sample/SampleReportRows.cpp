// The rows of samples that are printed, previewed or sent to the LIS.

#include "sample/SampleModel.h"

#include "charts/ChartDisplayItem.h"
#include "charts/HistogramPicture.h"
#include "charts/ScattergramPixmap.h"
#include "common/CalcParameter.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "lis/TransMethod.h"
#include "sample/CustomParaPanel.h"

#include <QPainter>

namespace {

// At most this many custom parameters go into a report.
constexpr int kMaxCustomRows = 7;
// Compared with the DeviceType of a result. A result with any other value gets no scattergram rows
// in a report and loses no rows on the way to the LIS.
constexpr int kFivePart = 5;
constexpr int kThreePart = 3;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// The differential counts and percentages, 1 to 12.
bool isDifferential(int index)
{
    return index >= PARA_LYMPH_NUM && index <= PARA_NEUT_PER;
}

// The research differential and cluster positions: 29 to 51 but *NLR and *PLR.
bool isResearchDifferential(int index)
{
    return index >= PARA_ALY_NUM && index <= PARA_MON_Z && index != PARA_NLR_RESEARCH && index != PARA_PLR_RESEARCH;
}

// A five-part result measured as CBC only has no differential to show.
bool isCbcOnlyFivePart(const SampleInfo &sample, const SampleResultData &result)
{
    return result.Para.DeviceType == kFivePart && sample.BloodPattern == TEST_MODE_CBC;
}

// Kind 1 sets a row that carries a picture apart from the custom and message rows built here,
// which leave Kind at its initial value.
ResultItemInfo pictureRow(const QString &name, const QPixmap &picture)
{
    ResultItemInfo row;
    row.Kind = 1;
    row.Name = name;
    row.Picture = picture;
    return row;
}

ResultItemInfo messageRow(const QString &name, const QStringList &warnings)
{
    ResultItemInfo row;
    row.Name = name;
    SampleModel::joinWarnings(warnings, row.Result);
    return row;
}

QString imageText(const QPixmap &picture)
{
    return imageToBase64(picture.toImage());
}

// The rows of the sample's custom parameters that hold a result, at most seven.
QVector<ResultItemInfo> customRows(const CustomParaPanel &panel, const SampleInfo &sample)
{
    QVector<ResultItemInfo> rows;
    const QVector<CustomParaResultInfo> results = panel.customParaRows(sample.Id, sample.RefGroup);
    for (const CustomParaResultInfo &result : results) {
        // The limit counts the rows kept, not the results looked at. With ten results of which the
        // first two are empty, the rows come from the third to the ninth.
        if (rows.size() == kMaxCustomRows)
            break;
        if (result.Result.isEmpty())
            continue;
        ResultItemInfo row;
        row.Name = result.ParaName;
        row.Result = result.Result;
        row.Unit = result.Unit;
        row.Flag = panel.alarmFlag(result);
        // A range needs both limits: 3 and 5 give "3-5", while a single limit leaves Range unset.
        if (!result.Lower.isEmpty() && !result.Upper.isEmpty())
            row.Range = result.Lower + QLatin1Char('-') + result.Upper;
        rows << row;
    }
    return rows;
}

// Name, edit mark and range of a report row by the print settings.
void applyPrintSettings(const PrintSettingInfo &print, ResultItemInfo &row)
{
    // Rows without a key name (research and custom parameters) keep their name.
    const QString key = parameterKeyName(row.ParaIndex);
    // Language 1 replaces the name by the key and needs one, or the row would end up nameless.
    // Language 2 puts the key directly before the name, so an empty key changes nothing there.
    // Other values keep the name.
    if (print.Language == 1 && !key.isEmpty())
        row.Name = key;
    else if (print.Language == 2)
        row.Name = key + row.Name;
    if (print.PrintEditFlag == 0)
        row.EditFlag.clear();
    // The flag goes together with the range, so a report without ranges carries no alarm flags on
    // its parameter rows either.
    if (print.PrintRefRange == 0) {
        row.Range.clear();
        row.Flag.clear();
    }
}

// Builds the report of one sample in a fixed order: pictures onto the parameter rows, choice of
// the shown rows, print settings, then the separate picture and message rows. Those last rows are
// added after applyPrintSettings, so language and range settings do not touch them. It writes into
// items, which is the copy owned by buildPrintData.
void buildReportRows(const SampleInfo &sample, const SampleResultData &result, QVector<ResultItemInfo> &items,
    QList<QVector<ResultItemInfo>> &rows, const CustomParaPanel *customPanel)
{
    const PrintSettingInfo print = settings()->printSetting();

    // The pictures stay on their parameter rows as well.
    if (items.size() > PARA_PLT) {
        // Only a three-part result has its WBC picture drawn from the WBC curve. The others use
        // the BasoX values, between 30 and 255 when BaseType is 0 and between 50 and 280
        // otherwise.
        if (result.Para.DeviceType == kThreePart)
            items[PARA_WBC].Picture = SampleModel::histogramPixmap(ChartDisplayItem::TYPE_WBC, result);
        else if (result.Para.BaseType == 0)
            items[PARA_WBC].Picture = SampleModel::wbcBasoPixmap(result, 255, 30);
        else
            items[PARA_WBC].Picture = SampleModel::wbcBasoPixmap(result, 280, 50);
        items[PARA_RBC].Picture = SampleModel::histogramPixmap(ChartDisplayItem::TYPE_RBC, result);
        items[PARA_PLT].Picture = SampleModel::histogramPixmap(ChartDisplayItem::TYPE_PLT, result);
    }

    QVector<ResultItemInfo> shown;
    // The chosen rows are copies, so the pictures must already be on items at this point. Custom
    // rows are appended afterwards because the setting picks by position in items alone.
    SampleModel::pickShownRows(items, settings()->shownParaIds(), shown);
    if (customPanel)
        shown += customRows(*customPanel, sample);

    const bool cbcOnly = isCbcOnlyFivePart(sample, result);
    QVector<ResultItemInfo> report;
    // The 8 covers what can follow the shown rows: three histogram pictures, two scattergrams and
    // three messages.
    report.reserve(shown.size() + 8);
    // Taken by value because applyPrintSettings rewrites the row.
    for (ResultItemInfo row : qAsConst(shown)) {
        if (cbcOnly && (isDifferential(row.ParaIndex) || isResearchDifferential(row.ParaIndex)))
            continue;
        applyPrintSettings(print, row);
        report << row;
    }

    // The pictures are read from items rather than from shown, so they are in the report even when
    // the setting hides the WBC, RBC or PLT parameter.
    if (items.size() > PARA_PLT) {
        report << pictureRow(QStringLiteral("WBC"), items.at(PARA_WBC).Picture);
        report << pictureRow(QStringLiteral("RBC"), items.at(PARA_RBC).Picture);
        report << pictureRow(QStringLiteral("PLT"), items.at(PARA_PLT).Picture);
    }
    // Only a five-part result measured with its differential gets the two scattergrams; in CBC
    // mode the matching parameter rows were left out above too.
    if (result.Para.DeviceType == kFivePart && sample.BloodPattern != TEST_MODE_CBC) {
        const QString diff = QStringLiteral("DIFF");
        const QString baso = QStringLiteral("BASO");
        report << pictureRow(diff,
            scattergramPixmap(
                1, result, {QStringLiteral("LAS"), QStringLiteral("MAS"), diff}, false, print.ColorPrint));
        report << pictureRow(baso,
            scattergramPixmap(4, result, {QStringLiteral("LAS"), QStringLiteral("MAS"), baso},
                result.Para.BaseType != 0, print.ColorPrint));
    }

    if (print.PrintWarningFlag != 0) {
        const QVector<QStringList> warnings = settings()->evaluateFlagWarnings(result.Para);
        const QString names[]
            = {QStringLiteral("WBCMessage"), QStringLiteral("RBCMessage"), QStringLiteral("PLTMessage")};
        // Names and warning lists are paired by position, and the loop stops at the shorter of the
        // two. An empty list gives no message row.
        for (int i = 0; i < 3 && i < warnings.size(); ++i) {
            if (!warnings.at(i).isEmpty())
                report << messageRow(names[i], warnings.at(i));
        }
    }
    // Appends one entry for the whole sample, so the rows of different samples stay apart.
    rows << report;
}

// Whether the LIS leaves out a row of this parameter index for the result.
bool droppedForLis(int index, const SampleInfo &sample, const SampleResultData &result)
{
    // A five-part result loses the MID rows in every mode, and the differential and research
    // differential rows only when the sample was measured as CBC.
    if (result.Para.DeviceType == kFivePart) {
        if (index == PARA_MID_NUM || index == PARA_MID_PER)
            return true;
        return sample.BloodPattern == TEST_MODE_CBC && (isDifferential(index) || isResearchDifferential(index));
    }
    if (result.Para.DeviceType == kThreePart) {
        // Both ranges include their ends and rely on the numeric order of the parameter constants,
        // so reordering those would change which rows are sent.
        return (index >= PARA_MON_NUM && index <= PARA_BAS_NUM) || (index >= PARA_MON_PER && index <= PARA_BAS_PER)
            || isResearchDifferential(index);
    }
    return false;
}

// Prepares one sample for the LIS by thinning out items and by changing result itself: it stores
// the unit list there and empties the curves, points and pictures that the transfer settings do
// not ask for. The caller has to keep the changed result, since the rows hold only the parameters.
void buildLisRows(const SampleInfo &sample, SampleResultData &result, QVector<ResultItemInfo> &items,
    QList<QVector<ResultItemInfo>> &rows)
{
    // Runs from the end because removeAt moves the later rows down by one. After removing row 5
    // the former row 6 sits at 5, but it has already been tested.
    for (int i = items.size() - 1; i >= 0; --i) {
        if (droppedForLis(items.at(i).ParaIndex, sample, result))
            items.removeAt(i);
    }

    // Built after the removal so that the units follow the rows that remain. A row without a unit
    // keeps its place: "g/L", "" and "%" become "g/L,,%".
    QString units;
    for (const ResultItemInfo &row : qAsConst(items))
        units += row.Unit + QLatin1Char(',');
    chopTrailing(QStringLiteral(","), units);
    result.Para.ValueUnit = units;

    const LisSettingInfo lis = settings()->lisSetting();
    // Binary transfer keeps the curves and drops the pictures, picture transfer fills in missing
    // pictures, and any other setting empties both.
    switch (lis.HistogramTransMethod) {
    case TRANS_METHOD_BINARY:
        result.WbcChartPix.clear();
        result.RbcChartPix.clear();
        result.PltChartPix.clear();
        break;
    case TRANS_METHOD_PICTURE:
        // Stored pictures go as they came.
        if (result.WbcChartPix.isEmpty() && !result.WbcChart.isEmpty()) {
            // The WBC fields decide for all three histograms: they are drawn only when no WBC
            // picture is stored and a WBC curve exists. histogramPixmap reads the curves, so these
            // must still be filled here.
            result.WbcChartPix = imageText(SampleModel::histogramPixmap(ChartDisplayItem::TYPE_WBC, result));
            result.RbcChartPix = imageText(SampleModel::histogramPixmap(ChartDisplayItem::TYPE_RBC, result));
            result.PltChartPix = imageText(SampleModel::histogramPixmap(ChartDisplayItem::TYPE_PLT, result));
        }
        break;
    default:
        result.WbcChart.clear();
        result.RbcChart.clear();
        result.PltChart.clear();
        result.WbcChartPix.clear();
        result.RbcChartPix.clear();
        result.PltChartPix.clear();
        break;
    }

    // Shared by the two branches that send no points. It empties what the scattergrams are drawn
    // from, so it may run only after any drawing.
    const auto clearScatterPoints = [&result] {
        result.DiffX.clear();
        result.DiffY.clear();
        result.DiffZ.clear();
        result.DiffType.clear();
        result.BasoX.clear();
        result.BasoY.clear();
        result.BasoColor.clear();
    };
    // A CBC sample is handled as if scattergram transfer were switched off, whatever the setting
    // says, so its points and pictures are all emptied.
    const int scatter = sample.BloodPattern == TEST_MODE_CBC ? TRANS_METHOD_NONE : lis.ScattergramTransMethod;
    if (scatter == TRANS_METHOD_BINARY) {
        result.DiffChartPix.clear();
        result.BasoChartPix.clear();
    } else if (scatter == TRANS_METHOD_PICTURE) {
        const QString diff = QStringLiteral("DIFF");
        const QString baso = QStringLiteral("BASO");
        result.DiffChartPix
            = imageText(scattergramPixmapDark(1, result, {QStringLiteral("LAS"), QStringLiteral("MAS"), diff}, false));
        result.BasoChartPix = imageText(scattergramPixmapDark(
            4, result, {QStringLiteral("LAS"), QStringLiteral("MAS"), baso}, result.Para.BaseType != 0));
        // The pictures now stand for the points. Clearing any earlier would leave the two calls
        // above with nothing to draw.
        clearScatterPoints();
    } else {
        clearScatterPoints();
        result.DiffChartPix.clear();
        result.BasoChartPix.clear();
    }

    rows << items;
}

// One collected sample: its result brought up to date, its research values
// and its 55 rows, then the rows of the operation.
void collectOne(OperateType type, const SampleInfo &sample, SampleResultData result, QList<SampleInfo> &samples,
    QList<SampleResultData> &results, QList<QVector<ResultItemInfo>> &rows, const CustomParaPanel *customPanel)
{
    QList<QVector<ResultItemInfo>> built;
    // result is this function's own copy, and the call changes it by deriving values and, for the
    // LIS, by emptying fields. It is therefore appended to results only afterwards. For a print,
    // preview or LIS operation exactly one entry is built, so the same index in samples, results
    // and rows means the same sample; other operations add no rows.
    SampleModel::collectSample(type, sample, result, built, customPanel);
    samples << sample;
    results << result;
    rows += built;
}

} // namespace

bool SampleModel::collectSamplesByIds(OperateType type, const QList<int> &ids, QList<SampleInfo> &samples,
    QList<SampleResultData> &results, QList<QVector<ResultItemInfo>> &rows, const CustomParaPanel *customPanel)
{
    // The lists are emptied even when no Ids are given, so the caller never keeps the samples of
    // an earlier call.
    samples.clear();
    results.clear();
    rows.clear();
    if (ids.isEmpty())
        return false;

    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    SampleTable sampleTable(db);
    SampleResultTable resultTable(db);
    // The output follows the order of the Ids. A sample or result that is absent or cannot be read
    // is skipped, so true can come with fewer samples than Ids, or with none.
    for (int id : ids) {
        QList<SampleInfo> found;
        QList<SampleResultData> stored;
        if (!sampleTable.selectById(id, found) || found.isEmpty())
            continue;
        if (!resultTable.selectBySampleId(found.first().Id, stored) || stored.isEmpty())
            continue;
        collectOne(type, found.first(), stored.first(), samples, results, rows, customPanel);
    }
    return true;
}

// Unlike the collection by Ids, a failed read ends the run with false. The samples gathered before
// it stay in the lists, so the return value has to be looked at first. A sample without a stored
// result is skipped and does not count as a failure.
bool SampleModel::collectSamplesByCondition(OperateType type, const SampleCondition &condition,
    QList<SampleInfo> &samples, QList<SampleResultData> &results, QList<QVector<ResultItemInfo>> &rows,
    const CustomParaPanel *customPanel)
{
    samples.clear();
    results.clear();
    rows.clear();

    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    SampleTable sampleTable(db);
    QList<SampleInfo> found;
    if (!sampleTable.selectWhere(condition, found))
        return false;

    SampleResultTable resultTable(db);
    for (const SampleInfo &sample : qAsConst(found)) {
        QList<SampleResultData> stored;
        if (!resultTable.selectBySampleId(sample.Id, stored))
            return false;
        if (stored.isEmpty())
            continue;
        collectOne(type, sample, stored.last(), samples, results, rows, customPanel);
    }
    return true;
}

void SampleModel::collectSample(OperateType type, const SampleInfo &sample, SampleResultData &result,
    QList<QVector<ResultItemInfo>> &rows, const CustomParaPanel *customPanel)
{
    // NLR and PLR are never stored; an edited result gets every derived value anew.
    CalcParameter::deriveStoredResult(result.Para);

    ResearchParaResultInfo researchValues;
    // A sample without research values (or one that cannot be read) prints them as none.
    ResearchParaResultTable(Manager_DataBase::getDatabase(BASE_DATABASE)).selectBySampleId(sample.Id, researchValues);

    QVector<ResultItemInfo> items;
    QVector<ResultItemInfo> researchItems;
    settings()->sampleResultItems(result.Para, items, sample.RefGroup);
    settings()->researchResultItems(result.Para, researchValues, researchItems, sample.RefGroup);
    // The research rows go behind the standard ones because the position in items serves as the
    // parameter index, both for the picture rows and for the shown-parameter setting. Putting them
    // in front would shift every position.
    items += researchItems;
    buildPrintData(type, sample, result, items, rows, customPanel);
}

// items comes by value because both builders change it, one by adding pictures and the other by
// removing rows. An operation that is neither print, preview nor LIS transfer adds nothing to
// rows.
void SampleModel::buildPrintData(OperateType type, const SampleInfo &sample, SampleResultData &result,
    QVector<ResultItemInfo> items, QList<QVector<ResultItemInfo>> &rows, const CustomParaPanel *customPanel)
{
    if (type == OPERATE_PRINT || type == OPERATE_PRINT_PREVIEW)
        buildReportRows(sample, result, items, rows, customPanel);
    else if (type == OPERATE_COMM)
        buildLisRows(sample, result, items, rows);
}

QPixmap SampleModel::histogramPixmap(int type, const SampleResultData &result)
{
    static const QSize size(180, 100);
    // Both pointers stay null until a case sets them. The default case returns at once, so the
    // code after the switch can use them for each known type.
    const QString *stored = nullptr;
    const QVector<double> *curve = nullptr;
    QString label;
    switch (type) {
    case ChartDisplayItem::TYPE_WBC:
        stored = &result.WbcChartPix;
        curve = &result.WbcChart;
        label = QStringLiteral("WBC");
        break;
    case ChartDisplayItem::TYPE_RBC:
        stored = &result.RbcChartPix;
        curve = &result.RbcChart;
        label = QStringLiteral("RBC");
        break;
    case ChartDisplayItem::TYPE_PLT:
        stored = &result.PltChartPix;
        curve = &result.PltChart;
        label = QStringLiteral("PLT");
        break;
    default:
        return QPixmap(size);
    }
    // A stored picture wins over the curve and comes back in its own size, not scaled to the 180
    // by 100 used for drawing.
    if (!stored->isEmpty())
        return QPixmap::fromImage(imageFromBase64(*stored));

    ChartDisplayItem chart;
    // The second argument is the reverse of the colour setting, so it is true when the report is
    // not printed in colour.
    chart.setType(type, !settings()->printSetting().ColorPrint);
    chart.reset();
    // Without a curve the chart stays as reset left it, and a picture without data is still
    // returned.
    if (!curve->isEmpty())
        chart.setData(result);
    return histogramReportPicture(chart, size, size, label, 12);
}

// The maximum comes before the minimum here, while setCurve takes them the other way round. A call
// with 255 and 30 draws from 30 to 255. The limits have no effect when a WBC picture is stored, as
// that one is returned first.
QPixmap SampleModel::wbcBasoPixmap(const SampleResultData &result, int xMaximum, int minimum)
{
    if (!result.WbcChartPix.isEmpty())
        return QPixmap::fromImage(imageFromBase64(result.WbcChartPix));

    ChartDisplayItem chart;
    chart.setType(ChartDisplayItem::TYPE_WBC, !settings()->printSetting().ColorPrint);
    chart.setCurve(result.BasoX, minimum, xMaximum, true);
    return histogramReportPicture(chart, QSize(180, 120), QSize(280, 120), QStringLiteral("WBC"), 14);
}

void SampleModel::pickShownRows(
    const QVector<ResultItemInfo> &rows, const QVector<int> &ids, QVector<ResultItemInfo> &out)
{
    // Rows come out in the order of ids, so an id listed twice gives two rows. Ids outside the
    // rows are skipped, for instance 55 when there are 55 rows.
    for (int id : ids) {
        if (id >= 0 && id < rows.size())
            out << rows.at(id);
    }
}

void SampleModel::joinWarnings(const QStringList &names, QString &out)
{
    // Each name gets a comma behind it: "A" and "B" give "A,B," before the last comma is taken
    // off. Text already in out is kept in front.
    for (const QString &name : names)
        out += name + QLatin1Char(',');
    chopTrailing(QStringLiteral(","), out);
}
