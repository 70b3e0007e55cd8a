#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QList>

// Table model of the reference-group dialog's limits: one row per parameter
// of the analyzer family. Limits are held as texts in the parameter's base
// unit ("-1" or an empty text: not set), shown and typed in the unit in use.
// Every change is announced as a layout change.
class RefRangeModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefRangeModel)

public:
    explicit RefRangeModel(QObject *parent = nullptr);
    ~RefRangeModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A limit typed in the unit in use is stored in the base unit with six
    // significant digits; typing back the text shown keeps the stored limit.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The rows become the set's limits; its RefRangeID is not kept.
    void setRanges(const RefRangeSetInfo &set);
    QList<RefRangeInfo> ranges() const { return m_ranges; }

    // False when a parameter that is shown lacks lower < upper (an empty
    // limit reads 0), compared in the base unit.
    bool validate() const;

private:
    QList<RefRangeInfo> m_ranges;
};
