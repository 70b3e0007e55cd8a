#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/ValueSets.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QcBaseModel;

// The one data object of the QC page. It holds what the QC windows show (the
// L-J files, the runs of the current file, the X-B runs, the rows of the
// selected run and the statistics), the current file and the selections, and
// it performs every QC change of the base database. It never shows a message:
// every operation reports through its result, and the page tells the
// operator.
//
// The windows read the lists and the ints directly; they write
// selectedRunRow, selectedFileRow and listRunRow themselves. The hub keeps a
// registry of the page's table models (not owned) so that a change can
// refresh the tables that show it.
//
// GUI thread only; database work runs synchronously on the base connection.
// Every change of several rows runs in one transaction, and the scatter-data
// files of deleted runs go only once it has committed.
class QcBaseData : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcBaseData)

public:
    // File numbers run from 1 to this.
    static constexpr int LJ_FILE_CAPACITY = 250;

    explicit QcBaseData(QObject *parent = nullptr);
    ~QcBaseData() override;

    // ---- What the windows read (and partly write) ----

    int currentFileNo = -1; // 0 or less: no file chosen
    int selectedRunRow = 0; // row in ljResults; -1 none
    int selectedFileRow = -1; // row in ljInfos of the setup window's file table; -1 none
    int listRunRow = -1; // run row last clicked or edited in the L-J list window; the hub never changes it
    QList<QcLjInfo> ljInfos; // every file, in table order
    QList<QcLjResultInfo> ljResults; // runs of the current file, newest first, with NLR and PLR
    QList<QcXbResultInfo> xbResults; // every X-B run, in table order
    QVector<ResultItemInfo> runItems; // rows of the selected run, parameters 0 to 26
    QVector<int> controlledParas; // parameters the current file controls (target above 0), ascending
    QVector<QcStatisticsInfo> ljStatistics; // one per controlledParas entry
    int xbSelectedRow = 0; // the X-B run the X-B chart marks
    QVector<QcStatisticsInfo> xbStatistics; // MCV, MCH, MCHC

    // ---- Files ----

    // Replaces ljInfos by every stored file; on failure the list stays.
    bool loadLjFiles();
    // The first file with the current number; a default record (Id -1) when
    // there is none.
    QcLjInfo currentLjInfo() const;
    // A text with a non-zero number chooses that number, whether or not a
    // file has it; an empty, "0" or non-numeric text chooses the first file
    // (0 with no files). Emits updateWindowView every time.
    void setCurrentFileNo(const QString &fileNo);
    // The lowest number from 1 to 250 that no file has; 1 when all are taken.
    int nextFreeFileNo() const;
    bool hasFileNo(int fileNo) const;
    // Deletes the file of selectedFileRow with all its runs, in one
    // transaction. False when no file row is selected or a write failed
    // (then everything stays, the runs' scatter-data files included).
    bool deleteCurrentLjFile();

    // ---- L-J runs ----

    // Replaces runs by the runs of the file with that number, newest first,
    // their derived values brought up to date. True with an empty list when
    // no such file exists.
    bool loadLjResults(int fileNo, QList<QcLjResultInfo> &runs) const;
    // The number of runs stored for the file with that number, read from the
    // database (0 when no such file exists).
    bool countLjResults(int fileNo, int &count) const;
    // Reloads ljResults for the current file (choosing the first file when
    // none is chosen), empties runItems and keeps selectedRunRow inside the
    // list (-1 for no runs).
    bool reloadCurrentResults();
    // The 27 rows (parameters 0 to 26) of run row with the current file's
    // ranges; empty for a row outside the list.
    QVector<ResultItemInfo> ljResultItems(int row) const;
    // runItems = the rows of selectedRunRow, when it is inside the list.
    void updateRunItems();
    // The row of the run with that Id in ljResults; -1 when it has none.
    int ljRowOfRun(int runId) const;
    // The display text of one parameter for every run, in list order.
    QVector<QString> ljValueTexts(int paraIndex) const;
    // Loads one whole run, and the WBC, RBC and PLT values its histograms
    // are scaled by: those from before the first edit when one of the three
    // was edited.
    bool loadRunDetail(int resultId, SampleResultData &result, double &wbc, double &rbc, double &plt) const;
    // Deletes the runs at those rows (rows outside the list are ignored) in
    // one transaction. The list is not changed; the caller reloads.
    bool deleteLjResults(const QList<int> &rows);
    // Deletes every run of the file with that number in one transaction and
    // empties ljResults; true when no such file exists. On failure the list
    // and the runs stay.
    bool emptyLjResults(int fileNo);

    // ---- X-B runs ----

    bool loadXbResults();
    // The display text of MCV (16), MCH (17) or MCHC (18) of every X-B run;
    // empty texts for any other index.
    QVector<QString> xbValueTexts(int paraIndex) const;
    // Target and limit 0 MCV, 1 MCH, 2 MCHC as set in the settings file
    // (read at every call); 0.0 for any other index.
    double xbTarget(int index) const;
    double xbLimit(int index) const;
    // Deletes those runs by their ids in one transaction; the list is not
    // changed.
    bool deleteXbResults(const QList<QcXbResultInfo> &runs);

    // ---- Statistics ----

    // Rebuilds controlledParas from the targets of the file with that number
    // and returns the mean, SD and CV of each controlled parameter over
    // ljResults, as displayed. A run whose value is not valid or shows no
    // value is left out. Nothing when no file is chosen.
    QVector<QcStatisticsInfo> computeLjStatistics(int fileNo);
    // ljStatistics for the current file.
    void updateLjStatistics();
    // xbStatistics = MCV, MCH and MCHC over xbResults; empty with no runs.
    void computeXbStatistics();

    // ---- Rows for output (QcBaseDataOutput.cpp) ----

    // The rows of L-J run row for printing or previewing (filtered for the
    // device type and the print settings), for the LIS (result then carries
    // the run with the unit names of the device type) or for the CSV export
    // (unfiltered), followed by the picture rows. info becomes the current
    // file with the run's date. Nothing, and info and result untouched, for a
    // row outside the list. The export gets no picture rows, the LIS the
    // picture rows without their pictures (it sends them by name).
    QVector<ResultItemInfo> ljPrintRows(QcLjInfo &info, SampleResultData &result, int row, OperateType purpose);
    // The three rows (MCV, MCH, MCHC) of X-B run row; info gets the lot
    // "QC-XB" and the run's date, result the values and their unit names.
    QVector<ResultItemInfo> xbPrintRows(QcLjInfo &info, SampleResultData &result, int row);

    // ---- Model registry ----

    // The first model registered for a kind stays.
    void registerModel(int kind, QcBaseModel *model);
    // Refreshes the registered models of the kinds, in list order.
    void resetModels(const QList<int> &kinds);

public slots:
    // Stores the edited values of run row (typed in the units in use); the
    // first edit keeps the run's values from before it. True with nothing
    // written when the row is outside the list or no measured value changed.
    bool saveEditResult(SampleParameter &para, int row);
    // Puts back the values run row had before its first edit and forgets
    // them. False when the run has no kept values or a write failed.
    bool restoreSampleResult(int row);
    // Stores a file: type 0 a copy, 1 a new file (both with UsedCount 0), any
    // other an edit of the file with info.Id. The first file stored becomes
    // the current one. Returns whether the file was stored.
    bool ljInfoNewOrEditSlot(QcLjInfo info, int type);

signals:
    // The current file changed; the visible tab must be redrawn.
    void updateWindowView();

private:
    // The first file with that number; nullptr when none.
    const QcLjInfo *findFile(int fileNo) const;
    // The picture rows of a run: the three histograms, and DIFF and BASO for
    // a five-part run; without their pictures when drawn is false.
    void appendPictureRows(const SampleResultData &run, QVector<ResultItemInfo> &rows, bool drawn) const;

    QMap<int, QPointer<QcBaseModel>> m_models;
};
