#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the patient-field setup screen over the E_PatientInfoSetting
// rows in Sequence order. Its loader also fills the cache of the settings
// object at start-up, on a temporary model.
class PatientInfoSetupModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatientInfoSetupModel)

public:
    // An empty model; reads nothing.
    explicit PatientInfoSetupModel(QObject *parent = nullptr);
    ~PatientInfoSetupModel() override;

    // The rows, columns and cell data shown come with the setup screen.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Reads every row (ascending Sequence) into the model; on success hands
    // them to the settings object and announces a layout change. False, with
    // the settings object unchanged, when the read fails.
    bool load();

private:
    QVector<PatientInfoSettingInfo> m_fields;
};
