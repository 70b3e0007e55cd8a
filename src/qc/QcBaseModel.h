#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

class QcBaseData;

// The table model behind every table of the QC page. Each instance serves one
// kind of table, fixed at construction, and reads what it shows from the QC
// data hub when the view asks; it keeps no rows of its own.
//
//   0, 1, 2   run window: WBC, RBC, PLT group of the selected run
//   3         setup window: the L-J files (250 lines)
//   4, 5      L-J list window: header (names, targets, limits) and runs (500 lines)
//   6, 7      X-B list window: header and runs
//   8, 9, 10  setup window: WBC, RBC, PLT group targets and limits of the selected file
//
// The groups are the parameter indexes 0 to 12 (WBC), 13 to 20 (RBC) and 21
// to 28 (PLT); each shows its parameters that the unit setting marks shown,
// in that setting's order. No table is editable in place.
class QcBaseModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcBaseModel)

public:
    enum Kind : int {
        KIND_RUN_WBC = 0,
        KIND_RUN_RBC = 1,
        KIND_RUN_PLT = 2,
        KIND_FILES = 3,
        KIND_LJ_HEADER = 4,
        KIND_LJ_RUNS = 5,
        KIND_XB_HEADER = 6,
        KIND_XB_RUNS = 7,
        KIND_TARGET_WBC = 8,
        KIND_TARGET_RBC = 9,
        KIND_TARGET_PLT = 10,
    };
    static constexpr int MAX_KIND = KIND_TARGET_PLT;
    // Lines of the group tables at least.
    static constexpr int GROUP_LINES = 8;

    QcBaseModel(int kind, QcBaseData *hub, QObject *parent = nullptr);
    ~QcBaseModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int kind() const { return m_kind; }
    // Makes the views read the hub again (layoutChanged).
    void refresh();

    // The parameter a line of a group table shows; -1 when the group has
    // fewer shown parameters, and for the other kinds.
    int paraIndexForRow(int row) const;
    // The parameter a column of the L-J list tables shows (columns 0 to 2
    // are number, date and time); -1 when there is none.
    int paraIndexForColumn(int column) const;
    // The cell texts of the X-B header table.
    QString xbHeaderText(int row, int column) const;

private:
    QVariant displayData(int row, int column) const;
    QVariant foregroundData(int row, int column) const;
    QVariant backgroundData(int row, int column) const;
    // Kinds 0 to 2: the run row shown in a line; false when there is none.
    bool runItemForRow(int row, int &paraIndex) const;
    // Kinds 4, 5, 8 to 10: the formatted target or limit, or no value.
    QVariant limitText(const QVector<double> &values, int paraIndex) const;

    int m_kind = 0;
    QcBaseData *m_hub = nullptr;
};
