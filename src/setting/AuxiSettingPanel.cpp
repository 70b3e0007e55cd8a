/*
 * Loads the auxiliary settings into widgets, collects the changes and hands the record back on
 * Save. enterPage fills m_info and the widgets and has to run before a Save, which writes the
 * whole of m_info. Picked colours go into m_info at once, whereas check boxes, combos and the spin
 * box are read back when Save is clicked. Changes reach slotBtnStatusChanged, which enables Save;
 * filling the widgets from code fires the same signals, so the button is disabled again after
 * loading.
 */
#include "setting/AuxiSettingPanel.h"

#include "common/SampleRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "widgets/BaseDialog.h"
#include "widgets/Messagebox.h"

#include "ui_AuxiSettingPanel.h"

#include <QColorDialog>
#include <QIcon>

namespace {

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// Text colour of the printed, audited and communicated previews, for which just the background can
// be picked.
const QColor PlainText(QStringLiteral("#333333"));

} // namespace

AuxiSettingPanel::AuxiSettingPanel(QWidget *parent) : BaseContentWidget(parent), m_ui(new Ui::AuxiSettingPanel)
{
    m_ui->setupUi(this);
    m_ui->checkBoxNeut->hide();

    const QList<QPushButton *> colourButtons
        = {m_ui->btnHighWarningText, m_ui->btnHighWarningBg, m_ui->btnLowWarningText, m_ui->btnLowWarningBg,
            m_ui->btnPrintedBg, m_ui->btnAuditedBg, m_ui->btnCommunicatedBg};
    for (QPushButton *button : colourButtons)
        button->setProperty("btnStyle", "color_setup");

    // Both symbol lists hold the letter at index 0 and the arrow at index 1.
    m_ui->cbbHighFlag->addItems(settings()->flagSymbols(2));
    m_ui->cbbLowFlag->addItems(settings()->flagSymbols(1));
    m_ui->cbbHighFlag->setCurrentIndex(1);
    m_ui->cbbLowFlag->setCurrentIndex(1);

    // The index is the DeviceModel value.
    m_ui->comboBox_DeviceType->addItem(QIcon(), QStringLiteral("RV-27"));
    m_ui->comboBox_DeviceType->addItem(QIcon(), QStringLiteral("RV-64Z"));

    // The lambdas name fields of m_info, which are read at the click, so a pick works on the
    // record loaded by the latest enterPage.
    connect(m_ui->btnHighWarningText, &QPushButton::clicked, this, [this] {
        pickPreviewColor(
            m_info.HighWarningText, m_ui->lbHighWarning, m_info.HighWarningText, m_info.HighWarningBackground);
    });
    connect(m_ui->btnHighWarningBg, &QPushButton::clicked, this, [this] {
        pickPreviewColor(
            m_info.HighWarningBackground, m_ui->lbHighWarning, m_info.HighWarningText, m_info.HighWarningBackground);
    });
    connect(m_ui->btnLowWarningText, &QPushButton::clicked, this, [this] {
        pickPreviewColor(m_info.LowWarningText, m_ui->lbLowWarning, m_info.LowWarningText, m_info.LowWarningBackground);
    });
    connect(m_ui->btnLowWarningBg, &QPushButton::clicked, this, [this] {
        pickPreviewColor(
            m_info.LowWarningBackground, m_ui->lbLowWarning, m_info.LowWarningText, m_info.LowWarningBackground);
    });
    connect(m_ui->btnPrintedBg, &QPushButton::clicked, this,
        [this] { pickPreviewColor(m_info.PrintedBackground, m_ui->lbPrinted, PlainText, m_info.PrintedBackground); });
    connect(m_ui->btnAuditedBg, &QPushButton::clicked, this,
        [this] { pickPreviewColor(m_info.AuditedBackground, m_ui->lbAudited, PlainText, m_info.AuditedBackground); });
    connect(m_ui->btnCommunicatedBg, &QPushButton::clicked, this, [this] {
        pickPreviewColor(m_info.CommunicatedBackground, m_ui->lbCommunicated, PlainText, m_info.CommunicatedBackground);
    });
    for (QCheckBox *box : {m_ui->checkBoxEditFlag, m_ui->checkBoxNeut, m_ui->checkBoxFlagWarning})
        connect(box, &QCheckBox::toggled, this, &AuxiSettingPanel::slotBtnStatusChanged);
    // QSpinBox::valueChanged is overloaded in Qt 5, so the int version has to be named.
    connect(m_ui->editSampleNum, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &AuxiSettingPanel::slotBtnStatusChanged);

    // The element type is spelled out because the list mixes widget classes. The hidden
    // backgrounds still live in m_info and go back unchanged with a Save.
    for (QWidget *widget : QList<QWidget *> {m_ui->checkBoxFlagWarning, m_ui->btnHighWarningBg, m_ui->btnLowWarningBg,
             m_ui->btnPrintedBg, m_ui->btnAuditedBg, m_ui->btnCommunicatedBg, m_ui->lbPrintName, m_ui->lbPrinted,
             m_ui->lbAuditedName, m_ui->lbAudited, m_ui->lbCommName, m_ui->lbCommunicated})
        widget->hide();
}

AuxiSettingPanel::~AuxiSettingPanel() = default;

void AuxiSettingPanel::enterPage()
{
    // The whole record is copied, so fields without a control here survive a Save. Picks and edits
    // that were not saved are dropped.
    m_info = settings()->auxiSetting();

    restyle(m_ui->lbHighWarning, m_info.HighWarningText, m_info.HighWarningBackground);
    restyle(m_ui->lbLowWarning, m_info.LowWarningText, m_info.LowWarningBackground);
    restyle(m_ui->lbPrinted, PlainText, m_info.PrintedBackground);
    restyle(m_ui->lbAudited, PlainText, m_info.AuditedBackground);
    restyle(m_ui->lbCommunicated, PlainText, m_info.CommunicatedBackground);

    m_ui->checkBoxEditFlag->setChecked(m_info.ShowResultEditFlag);
    // Hidden, but loaded so that a Save keeps the stored value.
    m_ui->checkBoxNeut->setChecked(m_info.GranToNeut);

    // A symbol that is not offered leaves the combos as they were; the second
    // selection wins when the two stored symbols differ in style.
    const int high = m_ui->cbbHighFlag->findText(m_info.HighWarningFlag);
    if (high >= 0)
        m_ui->cbbHighFlag->setCurrentIndex(high);
    const int low = m_ui->cbbLowFlag->findText(m_info.LowWarningFlag);
    // The combos mirror each other. With the arrow (1) stored for high and the letter (0) for low,
    // the first selection sets both to 1, then this one sets both to 0, and a later Save stores
    // two letters.
    if (low >= 0)
        m_ui->cbbLowFlag->setCurrentIndex(low);

    // The range comes before the value because the spin box clips to the range in force. A stored
    // 50 shows as 100, and the next Save writes 100.
    m_ui->editSampleNum->setRange(100, 2000);
    m_ui->editSampleNum->setValue(m_info.ReviewPageShowNum);

    // An unknown stored model shows as the settings file's default, so a Save
    // never stores a model that does not exist.
    const int device = m_info.DeviceType == DEVICE_MODEL_RV27 ? DEVICE_MODEL_RV27 : DEVICE_MODEL_RV64Z;
    m_ui->comboBox_DeviceType->setCurrentIndex(device);

    // Must stay last: the setters above emit change signals that enable Save although the operator
    // has changed nothing.
    m_ui->btnSave->setEnabled(false);
}

// Keeps both flags in one style, letter or arrow. The mutual calls end because setting the index a
// combo already has emits nothing: high to 0 sets low to 0, whose slot finds high at 0 already.
// setupUi connects this slot by its name, so renaming the combo or the slot breaks the link.
void AuxiSettingPanel::on_cbbHighFlag_currentIndexChanged(int index)
{
    m_ui->cbbLowFlag->setCurrentIndex(index);
    slotBtnStatusChanged();
}

void AuxiSettingPanel::on_cbbLowFlag_currentIndexChanged(int index)
{
    m_ui->cbbHighFlag->setCurrentIndex(index);
    slotBtnStatusChanged();
}

void AuxiSettingPanel::on_comboBox_DeviceType_currentIndexChanged(int)
{
    slotBtnStatusChanged();
}

void AuxiSettingPanel::on_btnSave_clicked()
{
    m_info.ShowResultEditFlag = m_ui->checkBoxEditFlag->isChecked();
    m_info.GranToNeut = m_ui->checkBoxNeut->isChecked();
    m_info.HighWarningFlag = m_ui->cbbHighFlag->currentText();
    m_info.LowWarningFlag = m_ui->cbbLowFlag->currentText();
    m_info.ReviewPageShowNum = m_ui->editSampleNum->value();
    m_info.DeviceType = m_ui->comboBox_DeviceType->currentIndex();

    // On failure the button stays enabled and the widgets keep their values, so the operator can
    // try again.
    if (!settings()->setAuxiSetting(m_info)) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    m_ui->btnSave->setEnabled(false);
}

// Does not compare with the stored record: changing a value and then changing it back still leaves
// Save enabled.
void AuxiSettingPanel::slotBtnStatusChanged()
{
    m_ui->btnSave->setEnabled(true);
}

bool AuxiSettingPanel::pickColor(QColor &colour)
{
    QColorDialog dialog(colour, this);
    dialog.setWindowTitle(QString());
    // The widget dialog on every platform, so the look and the test seam are
    // the same everywhere.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (BaseDialog::execDialog(&dialog) != QDialog::Accepted)
        return false;
    const QColor picked = dialog.selectedColor();
    // An invalid QColor prints as #000000 in a style sheet, so it is refused before it can replace
    // the caller's colour.
    if (!picked.isValid())
        return false;
    colour = picked;
    return true;
}

void AuxiSettingPanel::pickPreviewColor(QColor &colour, QLabel *preview, const QColor &text, const QColor &background)
{
    // text and background may name colour itself: they are read after the pick.
    if (!pickColor(colour))
        return;
    restyle(preview, text, background);
    slotBtnStatusChanged();
}

void AuxiSettingPanel::restyle(QLabel *preview, const QColor &text, const QColor &background)
{
    // name() gives #rrggbb without alpha. Red on white fills the template as
    // color:#ff0000;background-color:#ffffff.
    preview->setStyleSheet(m_previewStyle.arg(text.name(), background.name()));
}
