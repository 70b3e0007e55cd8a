#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the custom-parameter setup screen over the custom parameters
// with their limits per reference group. Its loader also fills the cache of the
// settings object at start-up, on a temporary model.
class CusParaModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusParaModel)

public:
    // An empty model; reads nothing.
    explicit CusParaModel(QObject *parent = nullptr);
    ~CusParaModel() override;

    // The rows, columns and cell data shown come with the setup screen.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Reads every custom parameter and every range row, appends each range
    // row, in table order, to the parameter of its CusParaId, hands the list
    // to the settings object and announces a layout change. False, handing
    // nothing over, when a read fails.
    bool load();

private:
    QVector<CustomParaInfo> m_paras;
};
