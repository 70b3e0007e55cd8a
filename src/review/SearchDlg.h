#pragma once

#include "database/SampleCondition.h"
#include "widgets/BaseDialog.h"

#include <memory>

namespace Ui {
class SearchDlg;
}

// The search behind the Review page's "Search" button: a range of days and,
// optionally, a sample number, patient ID, name and bed number, each
// compared for exact equality as typed. OK hands the condition to the page
// through searchConditionChanged and closes; an end day before the start day
// is refused with a message and the dialog stays open as it was. The dialog
// reads nothing from the database.
class SearchDlg : public BaseDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchDlg)

public:
    explicit SearchDlg(QWidget *parent = nullptr);
    ~SearchDlg() override;

    SampleCondition buildCondition() const;
    bool isDateRangeInvalid() const;

signals:
    void searchConditionChanged(SampleCondition condition);

protected:
    // Accepted presses "OK", any other answer "Cancel".
    void applyTestAnswer(int answer) override;

private:
    void okBtnClickedSlot();

    std::unique_ptr<Ui::SearchDlg> m_ui;
};
