#pragma once

#include <QWidget>

#include <initializer_list>

class QBoxLayout;
class QcBaseData;
class QcFileInfoWgt;

namespace Ui {
class QcView;
}

// The base of the tab windows of the QC page. A window keeps no data of its
// own: it reads the page's QC data hub in updateWindow, and enables the
// page's buttons that belong to it, reached through the page's form, in
// updateBtnState. The page calls updateWindow of the visible window after
// every change.
class QcBaseContentWgt : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcBaseContentWgt)

public:
    explicit QcBaseContentWgt(QWidget *parent = nullptr);
    ~QcBaseContentWgt() override;

    virtual void setBaseData(QcBaseData *data);
    // Reloads and redraws the window; nothing here.
    virtual void updateWindow();
    // Enables and disables the page's buttons of this window; nothing here.
    virtual void updateBtnState();

    // The page's form, through which the window reaches the page's buttons.
    void setUi(Ui::QcView *ui);

    QcBaseData *baseData() const { return m_data; }
    QcFileInfoWgt *fileInfoWgt() const { return m_fileInfo; }

protected:
    // Creates the window's file selector on the hub and puts it first in
    // layout (the L-J test, chart and list windows).
    void addFileInfoWgt(QBoxLayout *layout);
    // Sets the enabled state of page buttons.
    static void setButtonsEnabled(std::initializer_list<QWidget *> buttons, bool enabled);

    QcFileInfoWgt *m_fileInfo = nullptr; // the file selector of the L-J test, chart and list windows
    QcBaseData *m_data = nullptr; // the page's hub; not owned
    Ui::QcView *m_ui = nullptr; // the page's form; not owned
};
