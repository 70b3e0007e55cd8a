#pragma once

#include "common/SampleRecords.h"
#include "common/ValueSets.h"
#include "database/SampleCondition.h"
#include "database/SampleTable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QModelIndexList>
#include <QPixmap>
#include <QStringList>
#include <QVector>

class CustomParaPanel;
struct SampleStateChange;

// The sample list of the Sample page (mode 0: one day, every row loaded, six
// columns, at least 50 lines) and the paged lists of the Review page (mode 1:
// one page of rows, three columns, always pageSize lines). Lines past the
// loaded rows are blank fillers that cannot be selected.
//
// It also owns the changes of whole samples: the state marks (audited,
// printed, communicated) with Checker and ReportTime, the deletion of samples
// with everything that belongs to them, and the write-back of edited patient
// data. Each runs in one transaction on the base connection, and the loaded
// rows change only once it has committed.
class SampleModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SampleModel)

public:
    enum Mode : int {
        MODE_SAMPLE_LIST = 0,
        MODE_REVIEW_LIST = 1,
    };
    // The lines the sample list shows at least.
    static constexpr int MIN_SAMPLE_LIST_LINES = 50;

    SampleModel(int mode, QObject *parent = nullptr);
    ~SampleModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reloads the rows and the total count of the condition; mode 1 reads the
    // page of pageSize rows from offset. With searchList set, a condition
    // that selects no rows by definition (NoRows, the empty search) changes
    // nothing. The selection is emptied.
    void query(const SampleCondition &condition, int offset, bool searchList);
    // Mode 0: brings the loaded list of the condition up to date with what
    // was stored since it was read, reading only that: the new rows, and the
    // loaded rows of their sample numbers (a new measurement takes the
    // match, and with it the list's row, from the one before). The rows end
    // as a query would read them. A list of another condition, or one that
    // was changed in memory away from the stored rows, is read whole. The
    // selection keeps the Ids still listed.
    void refresh(const SampleCondition &condition);
    // Mode 0: whether the loaded rows are those of the condition (as read,
    // or brought up to date since).
    bool isListOf(const SampleCondition &condition) const { return m_listCurrent && condition == m_listCondition; }
    // Mode 0: the loaded rows may no longer be the stored ones (a
    // measurement of a listed sample number was changed through another
    // model): the next refresh reads the list whole.
    void setListStale() { m_listCurrent = false; }
    // Rows per page of the review list.
    void setPageSize(int rows);
    // Empties the rows and the selection and resets the count and the page
    // index; no signal.
    void clear();
    // The loaded row takes every field of info but Id and State; the list
    // then stands for another measurement than its row holds, so the next
    // refresh reads it whole.
    void setRowInfo(int row, const SampleInfo &info);
    // Writes the patient and sample columns of info into its row (not State,
    // not Match); on success the loaded rows with that Id take them too.
    // Returns whether the write succeeded.
    bool updateSample(const SampleInfo &info);

    // Sets (set) or clears the mark of an OperateType (audit, print,
    // communication; other types change nothing) on the samples with those
    // Ids, or on every sample of the condition (byCondition). An empty Id
    // list asks the operator to select a sample. A failed write rolls the
    // whole change back, changes no loaded row and tells the operator
    // "Update failed!". Signals after a committed change: audit
    // auditStateChanged then checkerOrPrintTimeChanged, print
    // checkerOrPrintTimeChanged; then layoutChanged. Returns whether the
    // change was committed (true for a type that marks nothing).
    bool setSampleState(
        const QList<int> &ids, OperateType type, bool set, bool byCondition, const SampleCondition &condition);
    // The loaded rows with those Ids take a mark that is already stored (set
    // or cleared elsewhere), with the signals setSampleState gives; under a
    // state filter the next refresh reads the list whole when a row may
    // have come in or gone.
    void takeStoredMark(const QList<int> &ids, OperateType type, bool set);
    // Deletes the samples with those Ids, or every sample of the condition,
    // with their results, edits, custom and research values, in one
    // transaction; the scatter-data files of the results go once it has
    // committed. A sample number and day whose match goes while other
    // measurements remain hands Match 1 to one of them in the same
    // transaction (the newest audited one, else the newest). Emits
    // itemDelete and layoutChanged after a deletion. Returns false when a
    // write failed (everything then stays), true otherwise, also when the
    // condition selected nothing.
    bool deleteSamples(const QList<int> &ids, bool byCondition, const SampleCondition &condition);

    // ---- Report rows (SampleReportRows.cpp) ----
    //
    // The samples an operator prints, previews or sends, each with its result
    // and its rows: for OPERATE_PRINT and OPERATE_PRINT_PREVIEW the report's
    // lines (shown parameters, custom parameters when a panel is given,
    // pictures, flag-warning messages), for OPERATE_COMM the rows and the
    // result in the form sent to the LIS. The three lists run in parallel.
    // GUI thread only: the pictures are drawn with widgets off screen.

    // The samples with those Ids, in list order; an Id whose sample or result
    // cannot be read is left out. False only for an empty Id list.
    static bool collectSamplesByIds(OperateType type, const QList<int> &ids, QList<SampleInfo> &samples,
        QList<SampleResultData> &results, QList<QVector<ResultItemInfo>> &rows, const CustomParaPanel *customPanel);
    // Every sample of the condition (Id descending), each with its last
    // result row; a sample without a result is left out. False when a read
    // fails (what was collected before stays).
    static bool collectSamplesByCondition(OperateType type, const SampleCondition &condition,
        QList<SampleInfo> &samples, QList<SampleResultData> &results, QList<QVector<ResultItemInfo>> &rows,
        const CustomParaPanel *customPanel);
    // One sample with its stored result: the derived values brought up to
    // date, the research values read, and the rows of the operation appended
    // to rows as by buildPrintData.
    static void collectSample(OperateType type, const SampleInfo &sample, SampleResultData &result,
        QList<QVector<ResultItemInfo>> &rows, const CustomParaPanel *customPanel);
    // Appends the rows of one sample built from its 55 result rows (29
    // standard, 26 research); for OPERATE_COMM the result is turned into the
    // sent form as well. Any other type appends nothing.
    static void buildPrintData(OperateType type, const SampleInfo &sample, SampleResultData &result,
        QVector<ResultItemInfo> items, QList<QVector<ResultItemInfo>> &rows, const CustomParaPanel *customPanel);
    // The 180 x 100 report picture of histogram type 0 WBC, 1 RBC, 2 PLT:
    // the stored picture when the result has one, else the drawn histogram.
    static QPixmap histogramPixmap(int type, const SampleResultData &result);
    // The 280 x 120 report picture of the WBC histogram of a five-part
    // result: the stored picture, else the curve counted from its BASO cells
    // up to xMaximum, cells below minimum not counted.
    static QPixmap wbcBasoPixmap(const SampleResultData &result, int xMaximum, int minimum);
    // Appends rows[ids[k]] for each k in order; ids outside rows are passed over.
    static void pickShownRows(
        const QVector<ResultItemInfo> &rows, const QVector<int> &ids, QVector<ResultItemInfo> &out);
    // Appends the names joined by ",", without a trailing ",".
    static void joinWarnings(const QStringList &names, QString &out);

    int totalCount() const { return m_totalCount; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }
    int pageSize() const { return m_pageSize; }
    QList<int> selectedIds() const { return m_selectedIds; }
    const QList<SampleInfo> &rows() const { return m_rows; }
    int mode() const { return m_mode; }

public slots:
    // The selection becomes the Ids of the loaded rows of the list's indexes,
    // each row once, in the order of first appearance; filler lines are
    // passed over.
    void updateTableViewSelected(const QModelIndexList &indexLst);

signals:
    void checkerOrPrintTimeChanged();
    void auditStateChanged();
    void itemDelete();

private:
    // The review page last read and what the database held then: while
    // nothing has changed, the list keeps its count and a page near it is
    // read by key instead of by offset.
    struct PageKey
    {
        bool valid = false;
        SampleCondition condition;
        DbTable::ChangeStamp stamp;
        SampleTable::ListExtent extent;
        int offset = 0;
        int rows = 0; // rows read, at least one
        int newestId = 0;
        int oldestId = 0;
    };

    bool isLoadedRow(int row) const { return row >= 0 && row < m_rows.size(); }
    // The loaded rows after a committed change, and the signals of it.
    void applyToLoadedRows(const SampleStateChange &change, const QList<int> &ids, bool byCondition);
    // Reads the page at offset; previous is the key of the page read before
    // when nothing has changed since, else invalid.
    bool readPage(SampleTable &table, const SampleCondition &condition, const SampleTable::ListExtent &extent,
        int offset, const PageKey &previous);

    int m_totalCount = 0;
    int m_currentPage = 0;
    int m_pageSize = 0;
    QList<int> m_selectedIds;
    QList<SampleInfo> m_rows; // Id descending
    PageKey m_pageKey;
    // Mode 0: the condition of the loaded rows, whether they are still its
    // stored rows, and the greatest E_Sample Id when they were brought up
    // to date (what was stored since has greater ones).
    SampleCondition m_listCondition;
    bool m_listCurrent = false;
    int m_listSeenId = 0;
    int m_mode = MODE_SAMPLE_LIST;
};
