#pragma once

#include "common/SettingRecords.h"
#include "common/SetupRecords.h"

#include <QAbstractTableModel>
#include <QVector>

// Table model of the flag-warning setup screen: the 18 rules with their
// names and rule texts in the unit in use, and the working copy of the rule
// thresholds and of the three Pancytopenia thresholds. Row i holds rule ID i.
// The edit dialog changes the working copy; save writes it. Its loader also
// fills the cache of the settings object at start-up, on a temporary model.
class FlagWarningModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlagWarningModel)

public:
    // The rule that tests WBC, RBC and PLT together against the thresholds
    // of the settings file.
    static constexpr int PancytopeniaRow = 10;
    static constexpr int RuleRows = 18;

    // An empty model; reads nothing.
    explicit FlagWarningModel(QObject *parent = nullptr);
    ~FlagWarningModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Reads every rule; on success hands them to the settings object. False,
    // with the settings object unchanged, when the read fails.
    bool load();
    // Takes the rules and the Pancytopenia thresholds the settings object
    // holds, dropping unsaved changes.
    void reload();

    // "WBC < 2.50(10^9/L)": parameter, direction, threshold in the unit in use.
    static QString ruleText(const FlagWarningInfo &rule);
    // The three Pancytopenia thresholds as rule texts joined by " and ".
    QString pancytopeniaText() const;

    int ruleCount() const { return m_rules.size(); }
    const QVector<FlagWarningInfo> &rules() const { return m_rules; }
    // Replaces the working copy of a rule row; announced as a layout change.
    void setRule(int row, const FlagWarningInfo &rule);
    FlagWarningEditInfo thresholds() const { return m_thresholds; }
    // Replaces the working Pancytopenia thresholds; announced likewise.
    void setThresholds(const FlagWarningEditInfo &thresholds);

    // Whether the working copy differs from what the settings object holds.
    bool isModified() const;
    // Writes every rule (all rows or none), then hands them to the settings
    // object and writes the thresholds to the settings file. False when the
    // table was not written (nothing changed then) or the settings file was
    // not.
    bool save();

private:
    void announceLayoutChange();

    QVector<FlagWarningInfo> m_rules;
    FlagWarningEditInfo m_thresholds;
};
