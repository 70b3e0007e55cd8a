#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the custom-parameter page over the custom parameters with
// their limits per reference group, in table order: the position, the name
// and the unit, which is edited in place. It also performs every database
// write of custom parameters, each all or nothing, and keeps the settings
// object's copy in step. Its loader fills that copy at start-up, on a
// temporary model. Every change of the list is announced as a layout change;
// at least 20 rows are reported.
class CusParaModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusParaModel)

public:
    // An empty model; reads nothing.
    explicit CusParaModel(QObject *parent = nullptr);
    ~CusParaModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the edit role of the unit column changes anything, and only when
    // the text differs.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The listed parameters (the filler rows below them excluded).
    int listSize() const { return m_paras.size(); }
    // A copy of a listed parameter as edited; a blank record for any other row.
    CustomParaInfo paraAt(int row) const;

    // Takes the parameters the settings object holds; unsaved unit edits are dropped.
    void reload();
    // False when a listed parameter has exactly this name (case-sensitive).
    bool isNameFree(const QString &name) const;
    // Writes a new parameter with its name and unit; on success para carries
    // its new ID and is appended with no ranges.
    bool add(CustomParaInfo &para);
    // Deletes the parameter of a listed row with all its ranges, in one
    // transaction.
    bool remove(int row);
    // Writes the ranges of para (each range row of the parameter and its
    // group updated, or inserted when it has texts) and its name and unit,
    // in one transaction; then para replaces the listed row.
    bool save(int row, const CustomParaInfo &para);

    // Reads every custom parameter and every range row, appends each range
    // row, in table order, to the parameter of its CusParaId, hands the list
    // to the settings object and announces a layout change. False, handing
    // nothing over, when a read fails.
    bool load();

private:
    void announceLayoutChange();

    QVector<CustomParaInfo> m_paras;
};
