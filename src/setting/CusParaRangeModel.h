#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QList>

// Table model of the ranges of the custom parameter selected on the page:
// one row per active reference group, in cached order, with the lower and
// upper texts edited in place. Every change is announced as a layout change;
// at least 20 rows are reported.
class CusParaRangeModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusParaRangeModel)

public:
    explicit CusParaRangeModel(QObject *parent = nullptr);
    ~CusParaRangeModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The edit role of Lower or Upper replaces the text, as typed, when it differs.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The rows as edited, one per active group.
    QList<CusParaRangeInfo> ranges() const { return m_ranges; }
    int listSize() const { return m_ranges.size(); }

    void clear();
    // A new, empty range of the parameter for every active group.
    void setEmptyRanges(int cusParaId);
    // For every active group the parameter's first range of that group, or
    // a new, empty one.
    void setRanges(const CustomParaInfo &para);

private:
    void fill(int cusParaId, const QList<CusParaRangeInfo> &stored);

    QList<CusParaRangeInfo> m_ranges;
};
