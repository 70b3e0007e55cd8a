#include "setting/PrintSetupPanel.h"

#include "common/ProgramDir.h"
#include "common/SampleRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/UtilityFunctions.h"
#include "print/PrinterLayer.h"
#include "widgets/BaseDialog.h"
#include "widgets/LineEditHelpers.h"
#include "widgets/Messagebox.h"

#include "ui_PrintSetupPanel.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>

namespace {

const char *const LogoFile = "/print/pt/icon.jpg";
const char *const TemplateSuffix = ".pt";
constexpr int MinCopies = 1;
constexpr int MaxCopies = 99;
const QSize LogoSize(90, 90);

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

QString logoPath()
{
    return programPath(QLatin1String(LogoFile));
}

// Writes a copy of source over target through a temporary file beside it, so
// that target is replaced only by a complete copy and otherwise kept.
bool replaceWithCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0 || (read > 0 && out.write(buffer, read) != read)) {
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
    }
    return commitSaveFile(out);
}

// Selects the entry whose text is text exactly; none keeps the current one.
void selectText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

PrintSetupPanel::PrintSetupPanel(QWidget *parent) : BaseContentWidget(parent), m_ui(new Ui::PrintSetupPanel)
{
    m_ui->setupUi(this);
    m_ui->btn_icon->installEventFilter(this);

    // Printers installed later appear after the next start.
    m_ui->cbbPrinterDevice->addItem(QString());
    m_ui->cbbPrinterDevice->addItems(PrinterLayer::printerNames());

    for (QLineEdit *edit : {m_ui->editReportTitle, m_ui->editSubTitle, m_ui->editEndnote})
        setRegExpValidator(edit, QStringLiteral("^.{0,60}$"));
    // A whole number of copies from 1 to 99; an empty edit means 1.
    setRegExpValidator(m_ui->editCopies, QStringLiteral("^([1-9][0-9]?)?$"));

    // Only a translation that renders "English" otherwise offers the choice.
    if (m_ui->cbbLanguage->itemText(0) == QLatin1String("English"))
        m_ui->cbbLanguage->setEnabled(false);

    for (QComboBox *combo :
        QList<QComboBox *> {m_ui->cbbSampleTemplate, m_ui->cbbQcTemplate, m_ui->cbbPrinterDevice, m_ui->cbbLanguage})
        connect(
            combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PrintSetupPanel::slotBtnStatusChanged);
    for (QCheckBox *box :
        {m_ui->checkWarning, m_ui->checkColor, m_ui->checkEditFlag, m_ui->checkRefRange, m_ui->checkBoxAutoPrint})
        connect(box, &QCheckBox::clicked, this, &PrintSetupPanel::slotBtnStatusChanged);
    for (QLineEdit *edit :
        QList<QLineEdit *> {m_ui->editCopies, m_ui->editReportTitle, m_ui->editSubTitle, m_ui->editEndnote})
        connect(edit, &QLineEdit::textChanged, this, &PrintSetupPanel::slotBtnStatusChanged);
}

PrintSetupPanel::~PrintSetupPanel() = default;

QStringList PrintSetupPanel::templateNames(bool sample) const
{
    QString folder = programPath(sample ? QStringLiteral("/print/pt/sample") : QStringLiteral("/print/pt/qc"));
    if (settings()->auxiSetting().DeviceType == DEVICE_MODEL_RV64Z)
        folder += QLatin1Char('5');

    // Names are case-sensitive: a template is opened by the name plus ".pt".
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Readable);
    files.sort(Qt::CaseSensitive);
    QStringList names = {QString()};
    for (const QString &file : files) {
        if (file.endsWith(QLatin1String(TemplateSuffix), Qt::CaseSensitive))
            names << file.chopped(int(qstrlen(TemplateSuffix)));
    }
    return names;
}

void PrintSetupPanel::enterPage()
{
    const PrintSettingInfo info = settings()->printSetting();

    m_ui->cbbSampleTemplate->clear();
    m_ui->cbbSampleTemplate->addItems(templateNames(true));
    selectText(m_ui->cbbSampleTemplate, info.SampleReportTemplate);

    m_ui->editReportTitle->setText(info.ReportTitle);
    m_ui->editSubTitle->setText(info.SubTitle);
    m_ui->editEndnote->setText(info.Endnote);
    // A text longer than its edit shows from the start, not from the end.
    for (QLineEdit *edit : {m_ui->editReportTitle, m_ui->editSubTitle, m_ui->editEndnote})
        edit->setCursorPosition(0);

    m_ui->cbbQcTemplate->clear();
    m_ui->cbbQcTemplate->addItems(templateNames(false));
    selectText(m_ui->cbbQcTemplate, info.QcReportTemplate);

    m_ui->checkBoxAutoPrint->setChecked(info.AutoPrint);
    m_ui->checkEditFlag->setChecked(info.PrintEditFlag != 0);
    m_ui->checkRefRange->setChecked(info.PrintRefRange != 0);
    m_ui->checkWarning->setChecked(info.PrintWarningFlag != 0);
    m_ui->checkColor->setChecked(info.ColorPrint);

    selectText(m_ui->cbbPrinterDevice, info.Printer);
    m_ui->cbbLanguage->setCurrentIndex(info.Language);
    // A stored count outside what can be typed shows as the nearest one.
    m_ui->editCopies->setText(QString::number(qBound(MinCopies, info.Copies, MaxCopies)));

    m_ui->btnSave->setEnabled(false);

    m_ui->btn_icon->setStyleSheet(
        QStringLiteral("background-color: rgb(255, 255, 255); border:0px;border-radius:0px;min-width:90px;"
                       "min-height:90px;max-width:90px;max-height:90px;"));
    refreshLogo();
}

void PrintSetupPanel::on_btnSave_clicked()
{
    // The empty entry names no template: every print would fail with it.
    const QString sample = m_ui->cbbSampleTemplate->currentText();
    if (sample.isEmpty() || !templateNames(true).contains(sample, Qt::CaseSensitive)) {
        Messagebox::inform(QObject::tr("Sample report template does not exist"));
        return;
    }
    const QString qc = m_ui->cbbQcTemplate->currentText();
    if (qc.isEmpty() || !templateNames(false).contains(qc, Qt::CaseSensitive)) {
        Messagebox::inform(QObject::tr("Qc report template does not exist"));
        return;
    }

    PrintSettingInfo info;
    info.Printer = m_ui->cbbPrinterDevice->currentText();
    info.SampleReportTemplate = sample;
    info.QcReportTemplate = qc;
    info.ReportTitle = m_ui->editReportTitle->text();
    info.SubTitle = m_ui->editSubTitle->text();
    info.Endnote = m_ui->editEndnote->text();
    const QString copies = m_ui->editCopies->text();
    info.Copies = copies.isEmpty() ? MinCopies : qBound(MinCopies, copies.toInt(), MaxCopies);
    info.AutoPrint = m_ui->checkBoxAutoPrint->isChecked();
    info.PrintEditFlag = m_ui->checkEditFlag->isChecked() ? 1 : 0;
    info.PrintRefRange = m_ui->checkRefRange->isChecked() ? 1 : 0;
    info.PrintWarningFlag = m_ui->checkWarning->isChecked() ? 1 : 0;
    info.ColorPrint = m_ui->checkColor->isChecked();
    info.Language = m_ui->cbbLanguage->currentIndex();
    info.PaperType = 0;
    info.PrintSuspectFlag = 0;

    if (!settings()->setPrintSetting(info)) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    m_ui->btnSave->setEnabled(false);
}

void PrintSetupPanel::slotBtnStatusChanged()
{
    m_ui->btnSave->setEnabled(true);
}

bool PrintSetupPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->btn_icon && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            slot_btn_icon_clicked();
        } else if (press->button() == Qt::RightButton) {
            QMenu menu(this);
            connect(menu.addAction(QObject::tr("Delete")), &QAction::triggered, this,
                &PrintSetupPanel::slot_iconDeleteAction);
            menu.exec(press->globalPos());
        }
    }
    // The button handles every event as well.
    return BaseContentWidget::eventFilter(watched, event);
}

void PrintSetupPanel::slot_btn_icon_clicked()
{
    QFileDialog dialog(nullptr, QString(), programPath(QStringLiteral("/print/pt/")), QStringLiteral("jpg (*.jpg)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::List);
    // The widget dialog on every platform, so the look and the test seam are
    // the same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The chosen file is copied once the dialog has closed, so that a
    // failure is told over the panel, not over a closing file dialog.
    QString chosen;
    connect(&dialog, &QFileDialog::fileSelected, this, [&chosen](const QString &file) { chosen = file; });
    if (BaseDialog::execDialog(&dialog) == QDialog::Accepted && !chosen.isEmpty())
        slot_selectIconFile(chosen);
}

void PrintSetupPanel::slot_selectIconFile(QString file)
{
    const QString logo = logoPath();
    if (file == logo)
        return;
    // A copy that fails keeps the logo there was, and says so.
    QDir().mkpath(QFileInfo(logo).absolutePath());
    const bool copied = replaceWithCopy(file, logo);
    refreshLogo();
    if (!copied)
        Messagebox::inform(QObject::tr("Save failed!"));
}

void PrintSetupPanel::slot_iconDeleteAction()
{
    QFile::remove(logoPath());
    refreshLogo();
}

void PrintSetupPanel::refreshLogo()
{
    // Read afresh: a pixmap loaded by file name may come from the cache.
    const QImage logo(logoPath());
    m_ui->btn_icon->setIcon(logo.isNull() ? QIcon() : QIcon(QPixmap::fromImage(logo)));
    m_ui->btn_icon->setIconSize(LogoSize);
}
