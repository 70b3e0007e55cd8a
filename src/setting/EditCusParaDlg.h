#pragma once

#include "widgets/ComDialog.h"

#include <memory>

namespace Ui {
class EditCusParaDlg;
}

// Asks for the name of a new custom parameter: 1 to 30 characters, Ok
// enabled only while the name holds more than blanks.
class EditCusParaDlg : public ComDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditCusParaDlg)

public:
    explicit EditCusParaDlg(QWidget *parent = nullptr);
    ~EditCusParaDlg() override;

    // The name without leading and trailing blanks.
    QString paraName() const;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_editParaName_textChanged(const QString &text);

private:
    std::unique_ptr<Ui::EditCusParaDlg> m_ui;
};
