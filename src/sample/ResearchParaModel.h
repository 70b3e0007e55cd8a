#pragma once

#include "common/SampleRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// The research values of one sample, read-only: one row per research
// parameter marked shown, in index order, with the range and flag of the
// sample's reference group. The table always shows at least MIN_ROWS lines.
class ResearchParaModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResearchParaModel)

public:
    static constexpr int MIN_ROWS = 23;

    explicit ResearchParaModel(QObject *parent = nullptr);
    ~ResearchParaModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A sample without research values lists every shown parameter as
    // "*****"; a failed read leaves the table empty.
    void load(int sampleId, int refGroupId);
    void clear();

    const QVector<ResultItemInfo> &rows() const { return m_rows; }

private:
    bool isRealRow(int row) const { return row >= 0 && row < m_rows.size(); }

    QVector<ResultItemInfo> m_rows;
};
