#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

class DictionaryModel;
class QButtonGroup;

namespace Ui {
class DictionaryWnd;
}

// "Dictionary": the department and clinician pick lists of the patient data.
// A menu button per category on the left, the category's entries with New,
// Edit and Delete on the right. Default entries can be edited but not
// deleted. Entering the page shows the departments.
class DictionaryWnd : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DictionaryWnd)

public:
    explicit DictionaryWnd(QWidget *parent = nullptr);
    ~DictionaryWnd() override;

    void enterPage() override;

private slots:
    void on_btnNew_clicked();
    void on_btnEdit_clicked();
    void on_btnDelete_clicked();
    void updateButtons();

private:
    // The listed row that is current, or -1.
    int currentListRow() const;
    void showCategory(int type);

    DictionaryModel *m_model = nullptr;
    QButtonGroup *m_group = nullptr;
    std::unique_ptr<Ui::DictionaryWnd> m_ui;
};
