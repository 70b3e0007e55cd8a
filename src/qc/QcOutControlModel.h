#pragma once

#include <QAbstractTableModel>

class QcBaseData;
struct QcOutControlInfo;

// The table of the out-of-control dialog: for every parameter (columns 1 to
// 29, parameter index column - 1) the current file's target and limit and
// the selected run's value, with the row titles in column 0. Only the
// parameters the file controls are filled; NLR and PLR only while shown. It
// reads the hub at every call and keeps nothing of its own.
//
// It also reads and stores the reasons of a run (one E_QcOutControl row per
// run) on the base connection.
class QcOutControlModel : public QAbstractTableModel
{
    Q_DISABLE_COPY_MOVE(QcOutControlModel)

public:
    static constexpr int ROWS = 3;
    static constexpr int COLUMNS = 30;

    explicit QcOutControlModel(QcBaseData *hub, QObject *parent = nullptr);
    ~QcOutControlModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads the row of info.ResultId into info; true when the query ran,
    // whether or not a row was found (info is unchanged when none was).
    bool loadReason(QcOutControlInfo &info) const;
    // Updates the run's row, or inserts it when the run has none, in one
    // transaction. False, with nothing written, for a record that names no
    // run or when a statement fails.
    bool saveReason(const QcOutControlInfo &info) const;

private:
    QString cellText(int row, int paraIndex) const;
    // The selected run's row in the hub's run list; -1 when none.
    int selectedRun() const;

    QcBaseData *m_hub = nullptr;
};
