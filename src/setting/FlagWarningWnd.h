#pragma once

#include "widgets/BaseContentWidget.h"

#include <QModelIndex>

#include <memory>

class FlagWarningModel;

namespace Ui {
class FlagWarningWnd;
}

// "Flag Warning": the 18 flag-warning rules in readable form. Edit changes
// the threshold of the current rule (or the three Pancytopenia thresholds) in
// the working copy; Save writes all of them. Unsaved changes are dropped when
// the page is entered again.
class FlagWarningWnd : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlagWarningWnd)

public:
    explicit FlagWarningWnd(QWidget *parent = nullptr);
    ~FlagWarningWnd() override;

    void enterPage() override;

private slots:
    void on_btnEdit_clicked();
    void on_btnSave_clicked();
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);

private:
    FlagWarningModel *m_model = nullptr;
    std::unique_ptr<Ui::FlagWarningWnd> m_ui;
};
