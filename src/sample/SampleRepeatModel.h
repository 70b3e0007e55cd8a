#pragma once

#include "common/SampleRecords.h"
#include "database/SampleCondition.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>

// The measurements of one sample number on one day (the repeats), newest
// first, at most 100, with a Match check box on each: checking a row makes
// it the measurement that stands for the sample number that day. The match
// moves in one transaction (the new row set to 1, the former one to 0) and
// never away from an audited measurement. The table always shows at least
// 24 lines; the blank ones cannot be selected or checked.
class SampleRepeatModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SampleRepeatModel)

public:
    static constexpr int MIN_LINES = 24;
    static constexpr int MAX_REPEATS = 100;

    explicit SampleRepeatModel(QObject *parent = nullptr);
    ~SampleRepeatModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Checking or unchecking the Match box of a listed row asks for that row
    // to become the match.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Replaces the list with the newest 100 rows the condition selects.
    void query(const SampleCondition &condition);
    void clear();
    // Moves the match to the row (see the class comment); emits rowChecked
    // once the change went to the database, whether it committed or not.
    // Nothing happens for the current match, a blank line, a list without a
    // match or an audited current match.
    void setMatched(int row);
    // Sets (mode 1) or clears (mode 0) the mark of an OperateType on the
    // samples with those Ids, as the sample list does; a failed write changes
    // no listed row and tells the operator "Update failed!". Emits
    // auditStateChanged and layoutChanged after a committed change. Returns
    // whether the change was committed (true for a type that marks nothing).
    bool setSampleState(const QList<int> &ids, int type, int mode);
    // The listed row with the sample's Id takes its State.
    void updateSampleState(const SampleInfo &sample);
    // Appends a copy of every listed row whose Match is 1.
    void matchedSamples(QList<SampleInfo> &out) const;
    const QList<SampleInfo> &repeats() const { return m_repeats; }

    // Appends the shown result rows of a measurement (parameters 0 to 28, in
    // the order of the shown-parameter setting) with the ranges of the
    // reference group; derived values are recomputed when a measured one was
    // edited, NLR and PLR otherwise. Nothing when the result cannot be read.
    static void loadResultRows(int sampleId, int refGroup, QVector<ResultItemInfo> &out);

signals:
    void rowChecked(int row);
    void auditStateChanged();

private:
    bool isListedRow(int row) const { return row >= 0 && row < m_repeats.size(); }

    QList<SampleInfo> m_repeats; // Id descending
};
