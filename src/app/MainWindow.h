#pragma once

#include "app/PageIndex.h"
#include <QStringList>
#include <QWidget>

#include <memory>

class BaseContentWidget;
class ResultIntake;
class SampleView;
class ReviewView;
class QcView;
struct LisSendReport;

namespace Ui {
class MainWindow;
}

// The program's only main window, frameless and always maximised: the
// navigation bar with the system buttons, the four pages (Sample, Review, QC,
// Setting) in a ComStackWgt, and the status bar with the current user, the
// device type, both link addresses and the version. It takes the hub's
// signals (received results, link states, results of the wrong device type),
// the LIS monitor's (what a send came to, marks set or cleared) and the
// settings' device-type change.
// The page stack sits in a scroll area: on a screen smaller than a page the
// window still fits, with its navigation, system buttons and status bar in
// view, and the page scrolls.
//
// Only the Sample page, entered at once, is built with the window; the
// Review, QC and Setting pages are built when first shown, in the place a
// placeholder keeps for them in the stack, so the login is not kept waiting
// for pages the operator may not open. Every call from outside reaches a
// built page or has nothing to do on one not built yet, whose construction
// and enterPage read everything afresh:
// - the result intake's refreshes: the Sample page (always built); the
//   Review page and the L-J refresh only while that page is current, hence
//   built; the X-B refresh, which only redraws a QC page on show;
// - saving the QC page's current file on change of user and on quit: a QC
//   page never built was never entered and has nothing to save;
// - the device type and the current user change the settings object, which
//   every page reads as it is built and entered (the Sample page and the
//   user list of the Setting page also follow the user change).
class MainWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Page indexes of the stack.
    enum Page : int {
        SamplePage = PAGE_SAMPLE,
        ReviewPage = PAGE_REVIEW,
        QcPage = PAGE_QC,
        SettingPage = PAGE_SETTING
    };

    // OpenNow: the window is opened at once (open). OpenLater: only its
    // widgets and its Sample page are built; until open it connects to
    // nothing, enters no page and shows no user, so start-up can build it
    // while the login waits for the operator.
    enum OpenMode { OpenNow, OpenLater };

    explicit MainWindow(QWidget *parent = nullptr, OpenMode mode = OpenNow);
    ~MainWindow() override;

    // Enters the Sample page, shows the current user, the device type and
    // the link states, and connects the window to the hub and the settings.
    // Once; later calls do nothing.
    void open();

    // Marks the navigation, leaves the current page and enters page index,
    // built first if it is not yet.
    void switchPage(int index);
    // The page at index (Page), built if it is not yet; nullptr for any other
    // index.
    BaseContentWidget *page(int index);
    // Whether the page at index has been built.
    bool isPageBuilt(int index) const;
    // The page entered last (Page); -1 before the first switch.
    int currentPageIndex() const { return m_currentIndex; }

    // The device label of a DeviceModel: "RV-27", "RV-64Z", else empty.
    static QString deviceLabel(int deviceType);

public slots:
    // Tells the operator, in one box, what went wrong with a send to the
    // LIS: the connections that timed out and the samples no LIS took.
    void slot_sendReport(const LisSendReport &report);
    void slot_dataUpdate(int type);
    void slot_ackCode(int code);
    void slot_updateConnectState(int type, QString ip);
    void slot_updateDevice(int type);
    // A result refused for its device type (SingletonManager::sig_sendErrorMsg).
    void slot_showErrorMsg(int kind, const QString &recordNo, int deviceCode, int deviceType);

private slots:
    void toolBtnClickedSlot();
    void btnClickedSlot();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initUi();
    void initIcon();
    void initConnect();
    // Both tell the operator first when received results still wait to be
    // stored.
    void changeUser();
    void quit();

    std::unique_ptr<Ui::MainWindow> m_ui;
    // Null until built: a page never built has nothing to refresh or save.
    SampleView *m_sample = nullptr;
    ReviewView *m_review = nullptr;
    QcView *m_qc = nullptr;
    int m_currentIndex = -1;
    bool m_opened = false;
    ResultIntake *m_intake = nullptr; // stores what the hub queued; a child of this window
};
