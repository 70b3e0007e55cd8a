#pragma once

#include "widgets/BaseContentWidget.h"

#include <QList>

#include <functional>
#include <memory>

class QcBaseContentWgt;
class QcBaseData;
class QcBaseModel;

namespace Ui {
class QcView;
}

// The QC page: the L-J tabs (QC Test, QC Setup, QC Chart, QC List) and the
// X-B tabs (QC Setup, QC Chart, QC List), chosen by the type combo box, with
// one row of buttons of which only the visible tab's group shows. The page
// owns the QC data hub and the eleven table models of its windows; one
// dispatcher acts on all 22 buttons: it asks, opens the dialogs, calls the
// hub, prints, exports and sends, and tells the operator what failed. The
// result intake has it refresh once received runs were stored.
class QcView : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcView)

public:
    explicit QcView(QWidget *parent = nullptr);
    ~QcView() override;

    void enterPage() override;
    void leavePage() override;
    // Keeps the current L-J file number in the settings for the next visit
    // and the next start: on leaving the page, on a change of user and when
    // the program ends. Nothing while the page was never entered.
    void saveCurrentFileNo();

    // Received L-J runs were stored while the page shows: the newest run is
    // shown again.
    void onLjResultsStored();
    // Received X-B runs were stored; refreshes only while the page shows.
    void onXbResultsStored();

    QcBaseData *baseData() const { return m_data; }

public slots:
    void slotUpdateWindowView();
    void slotQcTypeChanged(int index);
    void ljTabIndexChanged(int index);
    void xbTabIndexChanged(int index);
    void btnClickedSlot();

private:
    void updateLjButtonGroups(int tab);
    void updateXbButtonGroups(int tab);
    // The visible window of the kind (0 L-J, 1 X-B); none for another value.
    QcBaseContentWgt *currentTabWindow(int type) const;

    void editTestRun();
    void openFileDialog(int type);
    void deleteFile();
    void emptyFile();
    void deleteChartRun();
    void exportLjRuns(int count);
    void deleteLjRuns(int count);
    void deleteXbRuns(int count);
    void printChart(int mode);
    void printLjRuns(int purpose, int count, int mode);
    void sendLjRuns(int count);
    void sendXbRuns(int count);

    // A question with "ok" and "cancel"; action runs on "ok".
    static void confirm(const QString &text, const std::function<void()> &action);
    // Asks whether the operation (OperateType) applies to the selected rows
    // or to all; action gets the choice (OperateCount) and the operation.
    static void chooseRows(int type, const std::function<void(int count, int type)> &action);

    std::unique_ptr<Ui::QcView> m_ui;
    QcBaseData *m_data = nullptr; // child of the page
    QList<QcBaseModel *> m_models; // kinds 0 to 10; children of the page
    bool m_entered = false; // a file number was chosen at least once
};
