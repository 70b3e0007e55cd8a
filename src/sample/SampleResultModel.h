#pragma once

#include "common/SampleRecords.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>

// The result table of one stored sample: the 29 standard parameters with
// their alarm flag, result, edit mark and unit, in the order of the
// shown-parameter setting. It also stores the operator's result edits: the
// first edit keeps the unedited values in E_SampleEdit, later edits leave
// them, and a restore puts them back. The table always has 29 rows; those
// past the shown parameters are blank.
class SampleResultModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SampleResultModel)

public:
    static constexpr int ROW_COUNT = 29;
    static constexpr int COLUMN_COUNT = 5;

    explicit SampleResultModel(QObject *parent = nullptr);
    ~SampleResultModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Reads the sample's results; the first is shown, its derived values
    // brought up to date. The rows get the ranges of refGroup; testMode is
    // the sample's BloodPattern. A failed read leaves the model empty.
    void loadSample(int sampleId, int refGroup, int testMode);
    void clear();

    // Stores an edit of the loaded result: edited holds the values in the
    // units in use as the edit dialog gives them. Nothing is written when
    // every measured value is equal at its decimals. The first edit keeps
    // the unedited values in E_SampleEdit; the changed values are marked
    // edited. One transaction; false, with nothing changed, when nothing is
    // loaded or a write failed.
    bool saveEditedResult(SampleParameter &edited, int refGroup);
    // Puts the values kept at the first edit back and removes them from
    // E_SampleEdit, in one transaction; false, with nothing changed, when
    // nothing is loaded, no values are kept or a statement failed.
    bool restoreOriginalResult(int refGroup);

    bool hasResult() const { return !m_results.isEmpty(); }
    // The loaded result; only valid while hasResult().
    const SampleResultData &loadedResult() const { return m_results.first(); }
    const QVector<ResultItemInfo> &allRows() const { return m_allRows; }
    const QVector<ResultItemInfo> &shownRows() const { return m_shownRows; }
    int testMode() const { return m_testMode; }

private:
    // The rows of the loaded result with the ranges of refGroup.
    void rebuildRows(int refGroup);
    void filterRows();

    QList<SampleResultData> m_results;
    QVector<ResultItemInfo> m_allRows; // 29, parameter-index order
    QVector<ResultItemInfo> m_shownRows;
    int m_testMode = -1;
};
