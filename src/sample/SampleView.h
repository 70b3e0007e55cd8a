#pragma once

#include "common/SampleRecords.h"
#include "common/ValueSets.h"
#include "database/SampleCondition.h"
#include "widgets/BaseContentWidget.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QVector>

#include <memory>

class SampleModel;
class SampleRepeatModel;

namespace Ui {
class SampleView;
}

// The Sample page: the samples of one day (one row per sample number, the
// matched measurement), filtered by state, with the shown sample's patient
// data, results, custom and research parameters beside the list, the
// repeated measurements of its number on the "Duplicate result" tab, and the
// buttons that audit, print, preview, delete, edit, send and save it. The
// result intake calls updateWgt after it stored received samples, so that
// the last one is shown and selected.
class SampleView : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SampleView)

public:
    enum Filter : int {
        FILTER_NO_AUDIT = 0,
        FILTER_NO_PRINT = 1,
        FILTER_NO_COMM = 2,
        FILTER_ALL = 3,
    };

    explicit SampleView(QWidget *parent = nullptr);
    ~SampleView() override;

    void enterPage() override;
    void leavePage() override;

    int currentRow() const { return m_currentRow; }
    SampleModel *sampleModel() const { return m_sampleModel; }
    SampleRepeatModel *repeatModel() const { return m_repeatModel; }

public slots:
    void dateChangedSlot(const QDate &date);
    void filterChanged(int index);
    void tableViewClickedSlot(const QModelIndex &index);
    void btnClickedSlot();
    void auditStateChanged();
    void itemDelete();
    // Shows the day of a received sample and selects it.
    void updateWgt(const QDateTime &dateTime, const QString &sampleNo);
    void tabWgtIndexChangedSlot(int index);
    void repeatViewItemClickedSlot(const QModelIndex &index);
    void oneItemChecked(int row);
    void updateBtnState();

private:
    // The samples of a day; the list adds the state filter and match "1",
    // the repeats and the deletion the sample number.
    SampleCondition buildCondition(
        const QDate &day, bool withoutStateFilter, const QString &match, const QString &sampleNo) const;
    // What the buttons act on: the list's current row on the first tab, the
    // matched repeat on the second.
    void currentSamples(QList<SampleInfo> &out) const;
    bool isLoadedRow(int row) const;
    void reloadList();
    void askSaveChanges();
    // False when the patient data could not be stored (the operator was told).
    bool savePatientInfo();
    void showSampleDetails(const SampleInfo &sample);
    void clearSampleDetails();
    void loadRepeats(const QString &sampleNo);
    void showRepeatRows(QVector<ResultItemInfo> rows, int bloodPattern);
    void clearRepeatRows();
    void selectFirstMatchedRepeat();
    // The matched repeat, read again, in the panels (Duplicate result tab).
    void showMatchedRepeatAgain();
    void selectRowAfterReload(int row);
    void printSamples(const QList<SampleInfo> &samples, OperateType type);
    void refreshSettings();
    void refreshPatientPanel();
    void refGroupChanged(const QString &name);
    void setRepeatTabTitle(int count);

    // The buttons.
    void auditSample();
    void deleteSample();
    void editResult();
    void sendSample();
    // Sets a mark on the sample through the model of the tab shown; false
    // when it was not stored (the model told the operator).
    bool markSample(int sampleId, OperateType type, bool set);

    std::unique_ptr<Ui::SampleView> m_ui;
    int m_currentRow = -1;
    SampleModel *m_sampleModel = nullptr;
    SampleRepeatModel *m_repeatModel = nullptr;
    // The measurement the panels show: the list row, or a repeat chosen as
    // the new match. Patient data is saved into it.
    SampleInfo m_shownSample;
};
