/*
 * Serves the three rows of the out-of-control table from the hub, and reads and writes a run's
 * reasons through QcOutControlTable. data() answers with a title, a text or a colour, and
 * cellText() decides whether a parameter is shown at all before it formats the number. The model
 * sends no change signals of its own, so a view is not told when the hub moves to another run or
 * file.
 */
#include "qc/QcOutControlModel.h"

#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/BoundStatements.h"
#include "database/Manager_DataBase.h"
#include "database/QcOutControlTable.h"
#include "qc/QcBaseData.h"

#include <QColor>

namespace {

// Targets and limits carry no flags of their own, so this string, one character per parameter, is
// passed to formatValue where a run passes its ValueFlag.
const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

} // namespace

QcOutControlModel::QcOutControlModel(QcBaseData *hub, QObject *parent) : QAbstractTableModel(parent), m_hub(hub) { }

QcOutControlModel::~QcOutControlModel() = default;

int QcOutControlModel::rowCount(const QModelIndex &) const
{
    return ROWS;
}

int QcOutControlModel::columnCount(const QModelIndex &) const
{
    return COLUMNS;
}

Qt::ItemFlags QcOutControlModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant QcOutControlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Column 0 holds the row titles and gets no header; section 1 names parameter 0 and section 29
    // names parameter 28.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 1 || section >= COLUMNS)
        return QVariant();
    return SettingInterface::parameterName(section - 1);
}

QVariant QcOutControlModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= ROWS || index.column() >= COLUMNS)
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::DisplayRole:
        if (column == 0)
            return row == 0 ? QObject::tr("Target") : row == 1 ? QObject::tr("Limit") : QObject::tr("Out Control Data");
        return cellText(row, column - 1);
    case Qt::ForegroundRole: {
        // Only the run's row is coloured. The last test keeps at() in range when the hub holds
        // fewer items than the table has columns: column 5 needs item 4.
        if (row != 2 || column == 0 || !m_hub || column - 1 >= m_hub->runItems.size())
            return QVariant();
        QColor text;
        settings()->flagColorsBySymbol(m_hub->runItems.at(column - 1).Flag, text);
        return text;
    }
    default:
        return QVariant();
    }
}

QString QcOutControlModel::cellText(int row, int paraIndex) const
{
    // A parameter the file does not control stays blank even if the run has a value for it.
    if (!m_hub || !m_hub->controlledParas.contains(paraIndex))
        return QString();
    if ((paraIndex == PARA_NLR || paraIndex == PARA_PLR) && !settings()->shownParaIds().contains(paraIndex))
        return QString();
    if (row == 2) {
        const int run = selectedRun();
        if (run < 0)
            return QString();
        const SampleParameter &para = m_hub->ljResults.at(run).Result.Para;
        // A run with too few stored values hands -1.0 to formatValue instead of reading past the
        // end.
        return settings()->formatValue(paraIndex, para.Values.value(paraIndex, -1.0), para.ValueFlag);
    }
    const QcLjInfo file = m_hub->currentLjInfo();
    const QVector<double> &values = row == 0 ? file.TargetVec : file.LimitVec;
    // A file record with short or empty vectors gives blank cells.
    if (paraIndex >= values.size())
        return QString();
    return settings()->formatValue(paraIndex, values.at(paraIndex), kAllValid);
}

int QcOutControlModel::selectedRun() const
{
    // The hub is used without a test, so callers must have checked it, as cellText does.
    const int run = m_hub->selectedRunRow;
    return run >= 0 && run < m_hub->ljResults.size() ? run : -1;
}

bool QcOutControlModel::loadReason(QcOutControlInfo &info) const
{
    return QcOutControlTable(Manager_DataBase::getDatabase(BASE_DATABASE)).selectByResultId(info);
}

bool QcOutControlModel::saveReason(const QcOutControlInfo &info) const
{
    // Without a run the reasons would be kept under no run at all.
    if (info.ResultId < 1)
        return false;
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    // The existence check and the write share one transaction, so the choice between update and
    // insert and its result belong together.
    if (!db.transaction())
        return false;
    QcOutControlTable table(db);
    bool found = false;
    if (!table.exists(info.ResultId, found)) {
        // Ends the transaction opened above; left open, it would get in the way of the next one on
        // this connection.
        db.rollback();
        return false;
    }
    return endTransaction(db, found ? table.update(info) : table.insert(info));
}
