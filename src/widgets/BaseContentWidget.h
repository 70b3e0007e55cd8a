#pragma once

#include <QWidget>

// The base of every main page and setup panel. ComStackWgt calls enterPage
// before a page becomes visible and leavePage before it is hidden; a page
// reloads what it shows in enterPage.
class BaseContentWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaseContentWidget)

public:
    explicit BaseContentWidget(QWidget *parent = nullptr);

    virtual void enterPage();
    // Asked before the page is left; a page that holds typing it could not
    // store answers false and stays on show.
    virtual bool mayLeavePage() { return true; }
    virtual void leavePage();
};
