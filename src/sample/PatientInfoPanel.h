#pragma once

#include "common/SampleRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace Ui {
class PatientInfoPanel;
}

// The patient data of one sample: shows a SampleInfo, reads the edited fields
// back into one, and keeps a modified flag that only changes of the editors
// set (the pages fill the editors with their signals blocked). Which fields
// are shown, and in which order, comes from the patient-field setting; the
// page picks the list layout (one column, editable) or the grid layout (two
// columns, read-only on the Review page). The department and clinician fields
// offer the dictionary entries whose shortcut code starts with what was typed;
// the age follows a picked birthday; the reference-group field takes only the
// names of the groups in use. The panel saves nothing itself.
class PatientInfoPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatientInfoPanel)

public:
    enum Layout : int {
        LAYOUT_LIST = 0,
        LAYOUT_GRID = 1,
    };
    // Patient-field IDs 0 to 17 and the ward.
    static constexpr int FIELD_COUNT = 19;
    // The height of one entry of the lookup list.
    static constexpr int LOOKUP_ITEM_HEIGHT = 27;

    explicit PatientInfoPanel(QWidget *parent = nullptr);
    ~PatientInfoPanel() override;

    void showSample(const SampleInfo &info);
    void clearSample();
    // Writes the fields into info; Id, OperateTime, State and Match stay.
    void collectSample(SampleInfo &info) const;
    // The GroupID the reference-group field stands for: a group picked from
    // the list, else the group of the shown sample while the field shows its
    // name (a deleted group is reached only so: its name may belong to a new
    // group), else the group of the name; 0 for an empty field.
    int refGroupId() const;

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // Blocks or unblocks the change signals of every editor whose change
    // sets the modified flag.
    void blockEditorSignals(bool block);

    // Date formats and the item lists from the settings; nothing selected.
    void reloadLists();
    // Layout (see Layout) of the fields the patient-field setting shows.
    void applyLayout(int mode);

    // The age text and unit (AgeUnit) of a birthday `days` days ago.
    static void ageFromDays(int days, QString &ageText, int &ageUnit);

signals:
    // The operator chose a reference group; its name.
    void refGroupChanged(const QString &name);

public slots:
    void lineEditTextChanged(const QString &text);
    void comboxTextChanged(const QString &text);
    void dateTimeChanged(const QDateTime &dateTime);
    void on_lineEdit_ClinicalDiagnosis_textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row widget of a patient-field ID, nullptr for an unknown ID.
    QWidget *rowWidget(int id) const;
    // The editors of a row widget, in tab order.
    QList<QWidget *> rowEditors(QWidget *row) const;
    void showLookupList(const QStringList &candidates, QComboBox *combo);
    void lookupItemClicked(QListWidgetItem *item);
    // An entry of the reference-group list was picked.
    void refGroupActivated(int index);
    QComboBox *lookupCombo() const;
    void updateAgeFromBirthday();
    // The latest birthday that can be picked: today.
    void limitBirthday();
    void removeLayout();

    std::unique_ptr<Ui::PatientInfoPanel> m_ui;
    QListWidget *m_lookupList = nullptr;
    int m_lookupKind = 0; // 0 department, 1 clinician
    bool m_modified = false;
    QString m_shownGroupName;
    int m_shownGroupId = -1; // the RefGroup of the shown sample
    int m_announcedGroupId = -1; // the group the field stood for when last announced or shown
};
