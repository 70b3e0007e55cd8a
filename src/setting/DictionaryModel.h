#pragma once

#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QVector>

// Table model of the dictionary screen over the entries of one category,
// Department or Clinician: position, name and the two shortcut codes, with
// filler rows up to 20. Every change is written to the table first and only
// then to the model and the settings object, whose copy the patient-data
// screens read. Its loader also fills the cache of the settings object at
// start-up, on a temporary model.
class DictionaryModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DictionaryModel)

public:
    // An empty model showing category 0; reads nothing.
    explicit DictionaryModel(QObject *parent = nullptr);
    ~DictionaryModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads every entry and splits the entries by Type, in table order, into
    // the Department (0) and Clinician (1) lists, dropping any other Type;
    // both keys are present afterwards. On success the map goes to the
    // settings object; false, with the settings object unchanged, when the
    // read fails.
    bool load();
    // Takes the dictionary the settings object holds.
    void reload();

    // The category shown (DictionaryType).
    int type() const { return m_type; }
    void setType(int type);
    // "Department", "Clinician"; empty for any other category.
    static QString typeName(int type);

    // Entries of the category shown.
    int entryCount() const { return currentEntries().size(); }
    // The entry of a list row; a default record outside the list.
    DictionaryInfo entryAt(int row) const;
    // Whether the entry of a list row may be deleted: not a default entry.
    bool canModify(int row) const;
    // Whether another entry of the category shown (ID not excludeId) has the
    // text as its name (unless codesOnly) or as one of its codes.
    bool exists(const QString &text, bool codesOnly, int excludeId) const;

    // Each writes the table first; on success the category shown and the
    // settings object follow. add sets entry.ID to the new row id.
    bool add(DictionaryInfo &entry);
    // Writes the entry's name and both codes.
    bool edit(const DictionaryInfo &entry);
    bool remove(int id);

private:
    const QVector<DictionaryInfo> &currentEntries() const;
    // Hands the whole dictionary to the settings object and announces the
    // change.
    void publish();
    void announceLayoutChange();

    QMap<int, QVector<DictionaryInfo>> m_dictionary;
    int m_type = DICTIONARY_DEPARTMENT;
};
