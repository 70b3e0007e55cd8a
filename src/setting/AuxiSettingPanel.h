#pragma once

#include "common/SettingRecords.h"
#include "widgets/BaseContentWidget.h"

#include <memory>

class QLabel;

namespace Ui {
class AuxiSettingPanel;
}

// "Auxiliary Setup": flag colours and symbols, the edit mark, the review page
// size and the analyzer model. The panel edits a private copy of the
// auxiliary settings that Save hands back whole; a change of the analyzer
// model is announced by the settings object before it stores the record.
class AuxiSettingPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuxiSettingPanel)

public:
    explicit AuxiSettingPanel(QWidget *parent = nullptr);
    ~AuxiSettingPanel() override;

    void enterPage() override;

private slots:
    void on_cbbHighFlag_currentIndexChanged(int index);
    void on_cbbLowFlag_currentIndexChanged(int index);
    void on_comboBox_DeviceType_currentIndexChanged(int index);
    void on_btnSave_clicked();
    void slotBtnStatusChanged();

private:
    // Runs the colour dialog on colour; true, with colour replaced, when one
    // was picked.
    bool pickColor(QColor &colour);
    // Picks colour and then restyles preview with the text and background
    // colours as they are after the pick.
    void pickPreviewColor(QColor &colour, QLabel *preview, const QColor &text, const QColor &background);
    void restyle(QLabel *preview, const QColor &text, const QColor &background);

    std::unique_ptr<Ui::AuxiSettingPanel> m_ui;
    AuxiSettingInfo m_info;
    const QString m_previewStyle = QStringLiteral("QLabel{color:%1;background-color:%2;border-left:2px solid "
                                                  "#aaa8a8; border-top:2px solid #aaa8a8;}");
};
