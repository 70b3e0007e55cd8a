#pragma once

#include "common/SampleRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// The custom-parameter results of one sample: one row per custom parameter
// of the settings, with the range of the sample's reference group, then one
// row per stored result whose parameter no longer exists. The operator types
// the results into column 2; save() stores every row in one transaction. The
// table always shows at least MIN_ROWS lines; the blank ones cannot be
// selected.
class CustomParaModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomParaModel)

public:
    static constexpr int MIN_ROWS = 23;

    explicit CustomParaModel(QObject *parent = nullptr);
    ~CustomParaModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A typed result sets the modified flag.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The rows of the settings' custom parameters with the ranges of the
    // group, overlaid by the sample's stored results (a stored range wins).
    // Typing on the rows before goes with them: the modified flag falls, so
    // that it never stands for rows of another sample.
    void load(int sampleId, int refGroupId);
    // Updates or inserts every row, results left empty included, in one
    // transaction; false, with nothing stored, when a statement failed.
    // The modified flag is not touched.
    bool save();
    // Empties the rows; the modified flag falls with them.
    void clear();

    QString alarmFlag(int row) const;
    // The high or low symbol when result and both limits are plain numbers
    // and the result lies beyond a limit; else an empty text.
    static QString alarmFlagOf(const CustomParaResultInfo &row);
    // Digits with at most one decimal point, no sign.
    static bool isNumber(const QString &text);

    const QVector<CustomParaResultInfo> &rows() const { return m_rows; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

private:
    bool isRealRow(int row) const { return row >= 0 && row < m_rows.size(); }

    QVector<CustomParaResultInfo> m_rows;
    bool m_modified = false;
};
