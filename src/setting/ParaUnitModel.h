#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the unit page: for each parameter of the configured analyzer
// family its name, the unit in use with its display mask, and whether it is
// shown. The rows of the other family (and NLR, PLR, whose visibility follows
// the device type) are left out. Every change, reloads included, is announced
// as a layout change; at least 20 rows are reported.
class ParaUnitModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ParaUnitModel)

public:
    explicit ParaUnitModel(QObject *parent = nullptr);
    ~ParaUnitModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the check state of the Show column changes anything.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The rows that hold a parameter (the filler rows below them excluded).
    int listSize() const { return m_units.size(); }
    // ParaID of a listed row; -1 for any other row.
    int paraIdAt(int row) const;

    void setUnitIndex(int row, int index);
    // The unit choice of the listed parameter; 0 when it is not listed.
    int unitIndexOf(int paraId) const;

    // Takes the cached units and removes the rows of the other family.
    void reload();
    // Writes all 55 rows, the listed ones as edited and the others as
    // cached, all or none; only then hands them to the settings object.
    bool save();

private:
    void announceLayoutChange();

    QVector<ParaUnitInfo> m_units;
};
