/*
 * Holds the QC files, the loaded L-J and X-B runs and their statistics in memory, and carries
 * changes to them through to the base database. For L-J data, loadLjFiles fills ljInfos,
 * currentFileNo names one file, and reloadCurrentResults loads its runs into ljResults, from which
 * updateRunItems and updateLjStatistics then work. Rows passed in are positions in ljResults, so
 * they go stale with each reload. Deleting selected runs, saving an edit and restoring a run
 * change only the database; the caller reloads afterwards.
 */
#include "qc/QcBaseData.h"

#include "common/CalcParameter.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjEditTable.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "database/QcXbResultTable.h"
#include "qc/QcBaseModel.h"

#include <QSet>

namespace {

QSqlDatabase baseDb()
{
    return Manager_DataBase::getDatabase(BASE_DATABASE);
}

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// The value of a run that enters the statistics: the number as displayed in
// the unit in use. A value that is not valid, or shows no value, counts as
// no run at all.
bool displayedValue(int index, double value, const QString &flags, double &out)
{
    if (!CalcParameter::isValid(flags, index))
        return false;
    bool ok = false;
    // Reading the formatted text back gives the number with its displayed rounding and unit; text
    // that is no number, such as an empty one, leaves ok false.
    out = settings()->formatValue(index, value, flags).toDouble(&ok);
    return ok;
}

// CV is taken from the unrounded mean and SD and given in percent; only the texts are rounded. The
// list may be empty, when no run shows a value for the parameter.
QcStatisticsInfo statisticsOf(const QList<double> &values)
{
    const double mean = calcMean(values);
    const double sd = calcSD(values, mean);
    QcStatisticsInfo info;
    info.Mean = QString::number(mean, 'f', 1);
    info.SD = QString::number(sd, 'f', 2);
    info.CV = QString::number(100.0 * calcCV(mean, sd), 'f', 1);
    return info;
}

} // namespace

QcBaseData::QcBaseData(QObject *parent) : QObject(parent) { }

QcBaseData::~QcBaseData() = default;

// ---- Files ----

bool QcBaseData::loadLjFiles()
{
    // Read into a local list first, so a failed query leaves ljInfos as it was.
    QList<QcLjInfo> files;
    if (!QcLjTable(baseDb()).selectAll(files))
        return false;
    ljInfos = files;
    return true;
}

// The pointer goes into ljInfos and must not be kept across a change of that list.
const QcLjInfo *QcBaseData::findFile(int fileNo) const
{
    for (const QcLjInfo &file : ljInfos) {
        if (file.FileNo == fileNo)
            return &file;
    }
    return nullptr;
}

QcLjInfo QcBaseData::currentLjInfo() const
{
    const QcLjInfo *file = findFile(currentFileNo);
    return file ? *file : QcLjInfo();
}

void QcBaseData::setCurrentFileNo(const QString &fileNo)
{
    const int number = fileNo.toInt();
    // Empty text, "0" and text that is no number select the first file, or 0 when there are no
    // files. Another number is taken without checking that a file has it. The signal goes out even
    // when the number stays the same.
    if (!fileNo.isEmpty() && number != 0)
        currentFileNo = number;
    else
        currentFileNo = ljInfos.isEmpty() ? number : ljInfos.first().FileNo;
    emit updateWindowView();
}

// Gives the lowest gap: with files 1, 2 and 4 it returns 3.
int QcBaseData::nextFreeFileNo() const
{
    QSet<int> taken;
    for (const QcLjInfo &file : ljInfos)
        taken.insert(file.FileNo);
    for (int number = 1; number <= LJ_FILE_CAPACITY; ++number) {
        if (!taken.contains(number))
            return number;
    }
    // With every number up to LJ_FILE_CAPACITY taken the answer is 1, which is then in use;
    // hasFileNo tells the two cases apart.
    return 1;
}

bool QcBaseData::hasFileNo(int fileNo) const
{
    return findFile(fileNo) != nullptr;
}

// Types 0 and 1 insert a new file; any other type updates the one with info.Id. The table is
// written first, so the list changes only after the database has accepted the file.
bool QcBaseData::ljInfoNewOrEditSlot(QcLjInfo info, int type)
{
    QSqlDatabase db = baseDb();
    QcLjTable table(db);
    if (type == 0 || type == 1) {
        info.UsedCount = 0;
        if (!table.insert(info))
            return false;
        ljInfos.append(info);
        // The first file becomes the current one by its own number.
        if (ljInfos.size() == 1)
            setCurrentFileNo(QString::number(info.FileNo));
    } else {
        if (!table.update(info))
            return false;
        // The list entry of the edited file takes the new fields; its run
        // count stays.
        for (QcLjInfo &file : ljInfos) {
            if (file.Id == info.Id) {
                const int usedCount = file.UsedCount;
                file = info;
                file.UsedCount = usedCount;
                break;
            }
        }
    }
    // Refreshed last, so that the models find the changed list.
    resetModels({3, 8, 9, 10});
    return true;
}

bool QcBaseData::deleteCurrentLjFile()
{
    // The file to delete is the one at selectedFileRow, whatever currentFileNo says.
    if (selectedFileRow < 0 || selectedFileRow >= ljInfos.size())
        return false;
    const int id = ljInfos.at(selectedFileRow).Id;
    // One handle serves the transaction and both tables, so the file and its runs are deleted
    // together or not at all.
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    PendingFileRemovals files;
    if (!QcLjTable(db).deleteById(id) || !QcLjResultTable(db).deleteByLjId(id, files)) {
        files.rollback(db);
        return false;
    }
    // The transaction ends through the PendingFileRemovals object, which is why there is no
    // db.commit() here.
    if (!files.commit(db))
        return false;
    ljInfos.removeAt(selectedFileRow);
    // The old row would now point at the following file. currentFileNo stays; if it named the
    // deleted file, loadLjResults no longer finds it and gives an empty list.
    selectedFileRow = -1;
    resetModels({3, 8, 9, 10});
    return true;
}

// ---- L-J runs ----

bool QcBaseData::loadLjResults(int fileNo, QList<QcLjResultInfo> &runs) const
{
    runs.clear();
    const QcLjInfo *file = findFile(fileNo);
    // No such file counts as success with no runs; false is kept for a failed query.
    if (!file || file->Id == -1)
        return true;
    if (!QcLjResultTable(baseDb()).selectByLjId(file->Id, runs))
        return false;
    // NLR and PLR are never stored, and an edited run's derived values follow
    // its edited ones.
    for (QcLjResultInfo &run : runs)
        CalcParameter::deriveStoredResult(run.Result.Para);
    return true;
}

// Looks the file up in the database, not in ljInfos, so the list need not be loaded. An unknown
// file number gives true with a count of 0.
bool QcBaseData::countLjResults(int fileNo, int &count) const
{
    count = 0;
    QSqlDatabase db = baseDb();
    int ljId = -1;
    if (!QcLjTable(db).findIdByFileNo(fileNo, ljId))
        return false;
    return ljId == -1 || QcLjResultTable(db).countByLjId(ljId, count);
}

bool QcBaseData::reloadCurrentResults()
{
    if (currentFileNo <= 0 && !ljInfos.isEmpty())
        currentFileNo = ljInfos.first().FileNo;
    QList<QcLjResultInfo> runs;
    if (!loadLjResults(currentFileNo, runs))
        return false;
    ljResults = runs;
    // These items belong to the replaced runs; updateRunItems has to fill them again.
    runItems.clear();
    // A selection that still fits is kept by row, not by run. If row 4 was selected and four runs
    // are left, rows 0 to 3 exist and the selection returns to 0.
    if (ljResults.isEmpty())
        selectedRunRow = -1;
    else if (selectedRunRow < 0 || selectedRunRow >= ljResults.size())
        selectedRunRow = 0;
    return true;
}

QVector<ResultItemInfo> QcBaseData::ljResultItems(int row) const
{
    QVector<ResultItemInfo> rows;
    if (row < 0 || row >= ljResults.size())
        return rows;
    // The current file's data goes along with the run, so ljResults must hold the runs of that
    // file.
    settings()->qcResultItems(ljResults.at(row), rows, currentLjInfo());
    return rows;
}

void QcBaseData::updateRunItems()
{
    // With no valid selection runItems keeps its content; clearing it is left to
    // reloadCurrentResults.
    if (selectedRunRow >= 0 && selectedRunRow < ljResults.size())
        runItems = ljResultItems(selectedRunRow);
}

// A run's Id outlasts a reload while its row may not, so this finds the run again; -1 when it is
// gone.
int QcBaseData::ljRowOfRun(int runId) const
{
    for (int row = 0; row < ljResults.size(); ++row) {
        if (ljResults.at(row).Id == runId)
            return row;
    }
    return -1;
}

// One text per run in the order of ljResults, so a position here is also a row there. An index
// outside the standard parameters is formatted with 0.0, a value absent from the run with -1.0.
QVector<QString> QcBaseData::ljValueTexts(int paraIndex) const
{
    QVector<QString> texts;
    texts.reserve(ljResults.size());
    for (const QcLjResultInfo &run : ljResults) {
        const SampleParameter &para = run.Result.Para;
        const double value
            = paraIndex >= 0 && paraIndex < STANDARD_PARA_COUNT ? para.Values.value(paraIndex, -1.0) : 0.0;
        texts << settings()->formatValue(paraIndex, value, para.ValueFlag);
    }
    return texts;
}

// result carries the values as they stand now, while wbc, rbc and plt are those that match the
// histograms. If WBC was edited from 6.2 to 7.0, result holds 7.0 and wbc returns 6.2.
bool QcBaseData::loadRunDetail(int resultId, SampleResultData &result, double &wbc, double &rbc, double &plt) const
{
    QSqlDatabase db = baseDb();
    if (!QcLjResultTable(db).selectById(resultId, result))
        return false;
    const SampleParameter &para = result.Para;
    wbc = para.Values.value(PARA_WBC, -1.0);
    rbc = para.Values.value(PARA_RBC, -1.0);
    plt = para.Values.value(PARA_PLT, -1.0);
    if (!CalcParameter::isEdited(para.ValueFlag, PARA_WBC) && !CalcParameter::isEdited(para.ValueFlag, PARA_RBC)
        && !CalcParameter::isEdited(para.ValueFlag, PARA_PLT))
        return true;

    // The histograms were measured with the values from before the edit.
    double keptWbc = wbc;
    double keptRbc = rbc;
    double keptPlt = plt;
    QString keptFlags;
    if (!QcLjEditTable(db).selectWbcRbcPlt(resultId, keptWbc, keptRbc, keptPlt, keptFlags))
        return false;
    // A kept value that was not valid when measured is handed out as 0.
    wbc = CalcParameter::isValid(keptFlags, PARA_WBC) ? keptWbc : 0.0;
    rbc = CalcParameter::isValid(keptFlags, PARA_RBC) ? keptRbc : 0.0;
    plt = CalcParameter::isValid(keptFlags, PARA_PLT) ? keptPlt : 0.0;
    return true;
}

bool QcBaseData::deleteLjResults(const QList<int> &rows)
{
    // Walking the runs instead of rows drops rows that do not exist and takes duplicates once:
    // with five runs, rows 2, 2 and 9 give a single Id.
    QList<int> ids;
    for (int row = 0; row < ljResults.size(); ++row) {
        if (rows.contains(row))
            ids << ljResults.at(row).Id;
    }
    if (ids.isEmpty())
        return true;
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    PendingFileRemovals files;
    if (!QcLjResultTable(db).deleteByIds(ids, files)) {
        files.rollback(db);
        return false;
    }
    return files.commit(db);
}

bool QcBaseData::emptyLjResults(int fileNo)
{
    // fileNo should be the loaded file, since ljResults is emptied whichever number is passed.
    // selectedRunRow and runItems keep their old state until reloadCurrentResults.
    const QcLjInfo *file = findFile(fileNo);
    if (!file || file->Id == -1) {
        ljResults.clear();
        return true;
    }
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    PendingFileRemovals files;
    if (!QcLjResultTable(db).deleteByLjId(file->Id, files)) {
        files.rollback(db);
        return false;
    }
    if (!files.commit(db))
        return false;
    ljResults.clear();
    return true;
}

// ---- Edits ----

bool QcBaseData::saveEditResult(SampleParameter &para, int row)
{
    // A row without a run means nothing to save, which counts as success; restoreSampleResult
    // returns false for it.
    if (row < 0 || row >= ljResults.size())
        return true;
    const QcLjResultInfo &run = ljResults.at(row);
    settings()->editedValuesToBaseUnits(run.Result.Para, para);
    if (CalcParameter::compareParameters(run.Result.Para, para, false))
        return true;

    // The kept row and the new values share one transaction, so an edited run cannot end up
    // without its measured values. Whether this is the first edit is read from the loaded run,
    // which stays unchanged here: reload before saving the same run again, or it would be kept a
    // second time.
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    // The first edit keeps the values as measured; later edits leave them.
    if (!CalcParameter::anyEdited(run.Result.Para.ValueFlag) && !QcLjEditTable(db).insert(run)) {
        db.rollback();
        return false;
    }
    CalcParameter::compareParameters(run.Result.Para, para, true);
    if (!QcLjResultTable(db).updateValues(run.Id, para) || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

bool QcBaseData::restoreSampleResult(int row)
{
    if (row < 0 || row >= ljResults.size())
        return false;
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    QcLjResultInfo kept;
    kept.Id = ljResults.at(row).Id;
    // A null state text stays null only when no kept row was read.
    kept.Result.Para.ValueFlag = QString();
    QcLjEditTable edits(db);
    if (!edits.selectByLjId(kept) || kept.Result.Para.ValueFlag.isNull()) {
        db.rollback();
        return false;
    }
    // The kept row was written while the run had no edited value, so after the restore the next
    // edit counts as a first one and keeps the values anew. The old kept row therefore has to go
    // in the same transaction.
    if (!edits.deleteByLjId(kept.Id) || !QcLjResultTable(db).updateValues(kept.Id, kept.Result.Para) || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

// ---- X-B runs ----

bool QcBaseData::loadXbResults()
{
    QList<QcXbResultInfo> runs;
    if (!QcXbResultTable(baseDb()).selectAll(runs))
        return false;
    xbResults = runs;
    return true;
}

// Only MCV, MCH and MCHC exist for X-B runs. Other parameters give empty texts, still one per run,
// so positions match xbResults.
QVector<QString> QcBaseData::xbValueTexts(int paraIndex) const
{
    QVector<QString> texts;
    texts.reserve(xbResults.size());
    for (const QcXbResultInfo &run : xbResults) {
        if (paraIndex == PARA_MCV)
            texts << settings()->formatValue(paraIndex, run.MCV, run.ValueFlag);
        else if (paraIndex == PARA_MCH)
            texts << settings()->formatValue(paraIndex, run.MCH, run.ValueFlag);
        else if (paraIndex == PARA_MCHC)
            texts << settings()->formatValue(paraIndex, run.MCHC, run.ValueFlag);
        else
            texts << QString();
    }
    return texts;
}

// Reads the setting on each call; an index outside the list, or text that is no number, gives 0.
double QcBaseData::xbTarget(int index) const
{
    return SettingFile::readXbTargetList().value(index).toDouble();
}

double QcBaseData::xbLimit(int index) const
{
    return SettingFile::readXbLimitList().value(index).toDouble();
}

// Takes the runs themselves, not rows, and deletes by XbId. xbResults keeps them until
// loadXbResults is called.
bool QcBaseData::deleteXbResults(const QList<QcXbResultInfo> &runs)
{
    if (runs.isEmpty())
        return true;
    QList<int> ids;
    for (const QcXbResultInfo &run : runs)
        ids << run.XbId;
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    if (!QcXbResultTable(db).deleteByIds(ids) || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

// ---- Statistics ----

QVector<QcStatisticsInfo> QcBaseData::computeLjStatistics(int fileNo)
{
    QVector<QcStatisticsInfo> result;
    // Filled as a side effect: entry i of the returned list belongs to parameter
    // controlledParas[i]. Both are empty when no file is current.
    controlledParas.clear();
    QcLjInfo file;
    for (const QcLjInfo &candidate : ljInfos) {
        if (candidate.FileNo == fileNo)
            file = candidate;
    }
    if (currentFileNo <= 0)
        return result;
    for (int index = 0; index < file.TargetVec.size(); ++index) {
        // Only parameters with a target above 0 are evaluated. Targets 0, 5.0, 0 and 140 give
        // controlledParas 1 and 3, so the second statistics entry is for parameter 3.
        if (file.TargetVec.at(index) > 0.0)
            controlledParas << index;
    }
    for (int index : qAsConst(controlledParas)) {
        QList<double> values;
        // The targets come from fileNo but the runs from ljResults, so that file's runs must be
        // loaded first. A run may count for one parameter and be left out for another.
        for (const QcLjResultInfo &run : qAsConst(ljResults)) {
            const SampleParameter &para = run.Result.Para;
            double value = 0.0;
            if (displayedValue(index, para.Values.value(index, -1.0), para.ValueFlag, value))
                values << value;
        }
        // Added even when no run counted, to keep the entries in step with controlledParas.
        result << statisticsOf(values);
    }
    return result;
}

void QcBaseData::updateLjStatistics()
{
    ljStatistics = computeLjStatistics(currentLjInfo().FileNo);
}

void QcBaseData::computeXbStatistics()
{
    xbStatistics.clear();
    if (xbResults.isEmpty())
        return;
    // The order is fixed, so xbStatistics is either empty or holds MCV, MCH and MCHC at 0, 1 and
    // 2.
    for (int index : {int(PARA_MCV), int(PARA_MCH), int(PARA_MCHC)}) {
        QList<double> values;
        for (const QcXbResultInfo &run : qAsConst(xbResults)) {
            const double stored = index == PARA_MCV ? run.MCV : index == PARA_MCH ? run.MCH : run.MCHC;
            double value = 0.0;
            if (displayedValue(index, stored, run.ValueFlag, value))
                values << value;
        }
        xbStatistics << statisticsOf(values);
    }
}

// ---- Model registry ----

void QcBaseData::registerModel(int kind, QcBaseModel *model)
{
    // The first model registered for a kind stays; a later one is ignored while it is there.
    if (!m_models.value(kind))
        m_models.insert(kind, model);
}

void QcBaseData::resetModels(const QList<int> &kinds)
{
    for (int kind : kinds) {
        // Kinds outside 0 to MAX_KIND are passed over, as are kinds with no model, so callers may
        // name kinds whose window has not registered one.
        if (kind < 0 || kind > QcBaseModel::MAX_KIND)
            continue;
        if (QcBaseModel *model = m_models.value(kind))
            model->refresh();
    }
}
