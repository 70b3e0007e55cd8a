#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the patient-field setup screen over the E_PatientInfoSetting
// rows in Sequence order: the position, the field's name and whether it is
// shown. Moving a field swaps it with its neighbour while each position keeps
// its Sequence, so saving stores the order shown. Every change, reloads
// included, is announced as a layout change. Its loader also fills the cache
// of the settings object at start-up, on a temporary model.
class PatientInfoSetupModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatientInfoSetupModel)

public:
    // An empty model; reads nothing.
    explicit PatientInfoSetupModel(QObject *parent = nullptr);
    ~PatientInfoSetupModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the check state of column 2 changes anything.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Exchanges the fields of two rows; each row keeps its Sequence. Both
    // rows must exist.
    void swapRows(int a, int b);

    // Reads every row (ascending Sequence) into the model; on success hands
    // them to the settings object and announces a layout change. False, with
    // the model and the settings object unchanged, when the read fails.
    bool load();
    // Takes the rows the settings object holds.
    void reload();
    // Writes IsShow and Sequence of every row, all or none; only then hands
    // the rows to the settings object.
    bool save();

private:
    void announceLayoutChange();

    QVector<PatientInfoSettingInfo> m_fields;
};
