#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QVector>

// Table model of the dictionary screen over the department and clinician
// entries. Its loader also fills the cache of the settings object at start-up,
// on a temporary model.
class DictionaryModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DictionaryModel)

public:
    // An empty model; reads nothing.
    explicit DictionaryModel(QObject *parent = nullptr);
    ~DictionaryModel() override;

    // The rows, columns and cell data shown come with the setup screen.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Reads every entry and splits the entries by Type, in table order, into
    // the Department (0) and Clinician (1) lists, dropping any other Type;
    // both keys are present afterwards. On success the map goes to the
    // settings object; false, with the settings object unchanged, when the
    // read fails.
    bool load();

private:
    QMap<int, QVector<DictionaryInfo>> m_dictionary;
};
