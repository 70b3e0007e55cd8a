#include "setting/DictionaryModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/DictionaryTable.h"
#include "database/Manager_DataBase.h"

DictionaryModel::DictionaryModel(QObject *parent) : QAbstractTableModel(parent) { }

DictionaryModel::~DictionaryModel() = default;

int DictionaryModel::rowCount(const QModelIndex &) const
{
    return 0;
}

int DictionaryModel::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant DictionaryModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

bool DictionaryModel::load()
{
    QVector<DictionaryInfo> entries;
    DictionaryTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.selectAll(entries))
        return false;

    QMap<int, QVector<DictionaryInfo>> dictionary;
    dictionary.insert(DICTIONARY_DEPARTMENT, {});
    dictionary.insert(DICTIONARY_CLINICIAN, {});
    for (const DictionaryInfo &entry : qAsConst(entries)) {
        if (entry.Type == DICTIONARY_DEPARTMENT || entry.Type == DICTIONARY_CLINICIAN)
            dictionary[entry.Type].append(entry);
    }
    m_dictionary = dictionary;
    SingletonManager::instance()->settings()->setDictionary(m_dictionary);
    return true;
}
