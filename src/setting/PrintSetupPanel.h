#pragma once

#include "widgets/BaseContentWidget.h"

#include <QStringList>

#include <memory>

namespace Ui {
class PrintSetupPanel;
}

// "Print Setup": printer, report templates, titles, print options, copies,
// automatic printing and report language, stored by Save; and the report
// logo "print/pt/icon.jpg", which a left click on the logo replaces by a
// chosen JPEG and the "Delete" entry of its right-click menu removes, at once.
class PrintSetupPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintSetupPanel)

public:
    explicit PrintSetupPanel(QWidget *parent = nullptr);
    ~PrintSetupPanel() override;

    void enterPage() override;

    // The template names offered for sample reports (true) or QC lists
    // (false), read from the template folder of the configured analyzer now:
    // an empty name first, then the "*.pt" files without the extension, in
    // plain character order.
    QStringList templateNames(bool sample) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_btnSave_clicked();
    void slotBtnStatusChanged();
    void slot_btn_icon_clicked();
    void slot_selectIconFile(QString file);
    void slot_iconDeleteAction();

private:
    void refreshLogo();

    std::unique_ptr<Ui::PrintSetupPanel> m_ui;
};
