/*
 * Shows the stored result of one sample as a table and writes edits of it back. loadSample reads
 * the results, after which the first one is the source of all rows: it is turned into the full row
 * list, and the shown rows are filtered from that. Saving and restoring follow one pattern, with a
 * transaction first and the loaded values and rows changed only once it has committed. Both need a
 * loaded result and refuse without one.
 */
#include "sample/SampleResultModel.h"

#include "common/CalcParameter.h"
#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/SampleEditTable.h"
#include "database/SampleResultTable.h"
#include "sample/ParaTableColumns.h"

#include <QColor>

namespace {

// These numbers are also the positions of the titles in headerData and must stay below
// COLUMN_COUNT, so a new column has to be added in all three places.
enum Column : int {
    COLUMN_PARA = 0,
    COLUMN_FLAG = 1,
    COLUMN_RESULT = 2,
    COLUMN_EDIT_FLAG = 3,
    COLUMN_UNIT = 4,
};

const SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// Both symbol pairs are recognised, whichever the setting uses now.
bool isHighFlag(const QString &flag)
{
    return flag == QStringLiteral("H") || flag == QStringLiteral("\u2191");
}

bool isLowFlag(const QString &flag)
{
    return flag == QStringLiteral("L") || flag == QStringLiteral("\u2193");
}

// Runs the writes in one transaction on the base connection.
template<class Writes> bool inTransaction(Writes writes)
{
    // The writes receive this same connection, as statements on another one would fall outside the
    // transaction.
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    if (!db.transaction())
        return false;
    // A false from the writes skips the commit. That and a failed commit both end in the rollback,
    // so callers see one false for either.
    if (writes(db) && db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

SampleResultModel::SampleResultModel(QObject *parent) : QAbstractTableModel(parent) { }

SampleResultModel::~SampleResultModel() = default;

int SampleResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ROW_COUNT;
}

int SampleResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant SampleResultModel::data(const QModelIndex &index, int role) const
{
    // The table has 29 rows even when fewer are shown, so the rows after the last shown one are
    // answered as blank here.
    if (!index.isValid() || index.row() >= m_shownRows.size())
        return QVariant();
    const ResultItemInfo &row = m_shownRows.at(index.row());

    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case COLUMN_PARA:
            return row.Name;
        case COLUMN_FLAG:
            return row.Flag;
        case COLUMN_RESULT:
            return row.Result;
        case COLUMN_EDIT_FLAG:
            // Read at each call, so switching the mark off hides it at once.
            return settings()->auxiSetting().ShowResultEditFlag ? QVariant(row.EditFlag) : QVariant();
        case COLUMN_UNIT:
            return row.Unit;
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        // The result is coloured along with its flag, and both take their colour from the flag
        // text, not from comparing the value with its range.
        if (index.column() != COLUMN_FLAG && index.column() != COLUMN_RESULT)
            return QVariant();
        if (isHighFlag(row.Flag))
            return settings()->auxiSetting().HighWarningText;
        if (isLowFlag(row.Flag))
            return settings()->auxiSetting().LowWarningText;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant SampleResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return centredHeaderData({QObject::tr("Para"), QObject::tr("Alarm Flag"), QObject::tr("Result"),
                                 QObject::tr("Edit Flag"), QObject::tr("Unit")},
        section, orientation, role);
}

void SampleResultModel::loadSample(int sampleId, int refGroup, int testMode)
{
    m_results.clear();
    m_allRows.clear();
    m_shownRows.clear();
    m_testMode = -1;

    SampleResultTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.selectBySampleId(sampleId, m_results)) {
        m_results.clear();
        return;
    }
    // Set before rebuildRows because filterRows reads it to decide about the differential. Until a
    // read succeeds it stays at -1.
    m_testMode = testMode;
    // A sample without a stored result is no failure: the mode is kept, the rows stay empty and
    // the view is still told to refresh.
    if (!m_results.isEmpty()) {
        CalcParameter::deriveStoredResult(m_results.first().Para);
        rebuildRows(refGroup);
    }
    emit layoutChanged();
}

void SampleResultModel::clear()
{
    m_results.clear();
    m_allRows.clear();
    m_shownRows.clear();
    m_testMode = -1;
    emit layoutChanged();
}

bool SampleResultModel::saveEditedResult(SampleParameter &edited, int refGroup)
{
    if (m_results.isEmpty())
        return false;
    SampleResultData &loaded = m_results.first();
    // edited is changed in place. It has to be in base units before the comparison, because the
    // loaded values it is measured against are in those units.
    settings()->editedValuesToBaseUnits(loaded.Para, edited);
    if (CalcParameter::compareParameters(loaded.Para, edited, false))
        return true;

    const bool saved = inTransaction([&](QSqlDatabase db) {
        // The values from before the first edit are kept once and never
        // overwritten by later edits.
        if (!CalcParameter::anyEdited(loaded.Para.ValueFlag)
            && !SampleEditTable(db).insert(loaded.SampleId, loaded.Para))
            return false;
        // The marks go onto a copy, so a refused update leaves edited without them.
        SampleParameter marked = edited;
        CalcParameter::compareParameters(loaded.Para, marked, true);
        if (!SampleResultTable(db).updateValues(loaded.Id, marked))
            return false;
        edited = marked;
        return true;
    });
    if (!saved)
        return false;

    // The derived values are worked out after the write and only for the loaded result. The stored
    // ones need no second write, since loadSample derives them again on reading.
    CalcParameter::calcAllParas(edited);
    CalcParameter::updateEditStates(edited.ValueFlag);
    // Only the values and their flags are taken over; the other fields of the loaded parameters
    // stay as they were read.
    loaded.Para.Values = edited.Values;
    loaded.Para.ValueFlag = edited.ValueFlag;
    rebuildRows(refGroup);
    emit layoutChanged();
    return true;
}

bool SampleResultModel::restoreOriginalResult(int refGroup)
{
    if (m_results.isEmpty())
        return false;
    SampleResultData &loaded = m_results.first();

    QList<SampleParameter> kept;
    if (!SampleEditTable(Manager_DataBase::getDatabase(BASE_DATABASE)).selectBySampleId(loaded.SampleId, kept)
        || kept.isEmpty())
        return false;
    SampleParameter original = kept.first();

    // The kept values go back and the kept row goes, or neither.
    const bool restored = inTransaction([&](QSqlDatabase db) {
        // The kept row is deleted only after its values were written back. With it gone, a later
        // edit of the restored result can keep its starting values again.
        return SampleResultTable(db).updateValues(loaded.Id, original)
            && SampleEditTable(db).deleteBySampleId(loaded.SampleId);
    });
    if (!restored)
        return false;

    // Done after the write so that the values go back to the database exactly as they were kept.
    // Only the copy for display gets the derived ones.
    CalcParameter::deriveStoredResult(original);
    loaded.Para.Values = original.Values;
    loaded.Para.ValueFlag = original.ValueFlag;
    rebuildRows(refGroup);
    emit layoutChanged();
    return true;
}

// Requires a loaded result, because first() is taken without a test; the callers check this
// beforehand. Both row lists are emptied first since filterRows only appends.
void SampleResultModel::rebuildRows(int refGroup)
{
    m_allRows.clear();
    m_shownRows.clear();
    settings()->sampleResultItems(m_results.first().Para, m_allRows, refGroup);
    filterRows();
}

void SampleResultModel::filterRows()
{
    // The five-part analyzer measures no differential in CBC mode.
    const bool noDifferential = m_testMode == TEST_MODE_CBC && settings()->deviceType() == DEVICE_MODEL_RV64Z;
    const QVector<int> shown = settings()->shownParaIds();
    // The order of the setting becomes the order of the table. An index that is negative, beyond
    // the standard parameters or beyond the built rows is skipped, so research parameters in the
    // same setting do not appear here.
    for (int index : shown) {
        if (index >= STANDARD_PARA_COUNT || index < 0 || index >= m_allRows.size())
            continue;
        // Leaves out the differential counts and percentages, 1 to 12. With all 29 parameters set
        // to be shown, 17 rows remain and the last 12 lines of the table are blank.
        if (noDifferential && index >= PARA_LYMPH_NUM && index <= PARA_NEUT_PER)
            continue;
        m_shownRows << m_allRows.at(index);
    }
}
