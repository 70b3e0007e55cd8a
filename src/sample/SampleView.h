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
    // Asks about unsaved typing; false keeps the page on show.
    bool mayLeavePage() override;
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
    // The communicated mark of those samples was set (a LIS took them) or
    // cleared (none did): the list and the marks shown follow, the panels
    // and their typing stay.
    void communicationChanged(const QList<int> &ids, bool set);
    void tabWgtIndexChangedSlot(int index);
    void repeatViewItemClickedSlot(const QModelIndex &index);
    void oneItemChecked(int row);
    void updateBtnState();
    // The buttons for the sample shown and the user logged in; the typing
    // and its mark stay.
    void refreshButtons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The samples of a day; the list adds the state filter and match "1",
    // the repeats and the deletion the sample number.
    SampleCondition buildCondition(
        const QDate &day, bool withoutStateFilter, const QString &match, const QString &sampleNo) const;
    // What the buttons act on: the list's current row on the first tab, the
    // matched repeat on the second.
    void currentSamples(QList<SampleInfo> &out) const;
    bool isLoadedRow(int row) const;
    // The loaded row of the sample with that Id; -1 when it is not listed.
    int loadedRowOf(int sampleId) const;
    // Loads the day's list: whole, or (refresh) only what was stored since
    // it was read. True when it is another list than the one shown before
    // (another day or filter, or the page was entered).
    bool loadList(const QDate &day, bool refresh);
    void reloadList();
    // The question about unsaved patient data and custom-parameter results
    // asked before anything shows another sample or reads the shown one
    // again. False when the operator chose to save and it could not be
    // stored: the typing stays and the action must not go on.
    bool askSaveChanges();
    // The list shows the received rows of its day while the panels keep the
    // typing that could not be stored, its sample still selected.
    void relistKeepingShownSample();
    // Stores the patient data typed into the sample the panel shows; false
    // when it could not be stored (the typing and its mark stay).
    bool storePatientInfo();
    // The Save button: stores and tells the operator how it went. False when
    // the patient data could not be stored.
    bool savePatientInfo();
    void showSampleDetails(const SampleInfo &sample);
    void clearSampleDetails();
    void loadRepeats(const QString &sampleNo);
    void showRepeatRows(QVector<ResultItemInfo> rows, int bloodPattern);
    void clearRepeatRows();
    void selectFirstMatchedRepeat();
    // The matched repeat, read again, in the panels (Duplicate result tab).
    void showMatchedRepeatAgain();
    // Selects the row that shows the sample with sampleId, or when it is no
    // longer listed the row at m_currentRow, or else the oldest (m_currentRow
    // -1 asks for the oldest at once); another list (newList) is shown from
    // its top.
    void selectRowAfterReload(int sampleId, bool newList);
    // Selects a row of the list (none for -1) without showing it; fromTop as
    // for revealCurrentRow.
    void selectListRow(int row, bool fromTop);
    // Brings the current row of the list into view without hiding the rows
    // above it more than needed; done once the list is shown when it is not.
    void revealCurrentRow(bool fromTop);
    void bringCurrentRowIntoView();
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
    // The day and filter of the list shown; filter -1 when none is shown.
    QDate m_listDay;
    int m_listFilter = -1;
    bool m_revealPending = false; // the current row is brought into view once the list shows
};
