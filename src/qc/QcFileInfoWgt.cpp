/*
 * Shows the hub's L-J files and the details of the current one, and passes a pick in the combo box
 * back to the hub. Refilling runs with the combo box's signals blocked, so a refresh does not
 * itself choose a file.
 */
#include "qc/QcFileInfoWgt.h"

#include "common/CommonFunctions.h"
#include "common/QcRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "qc/QcBaseData.h"

#include "ui_QcFileInfoWgt.h"

#include <QDate>
#include <QSignalBlocker>

QcFileInfoWgt::QcFileInfoWgt(QcBaseData *data, QWidget *parent)
    : QWidget(parent), m_ui(new Ui::QcFileInfoWgt), m_data(data)
{
    // setupUi connects on_cbbFileNo_currentIndexChanged by its name; renaming the slot or the
    // combo box still compiles but cuts the link.
    m_ui->setupUi(this);
}

QcFileInfoWgt::~QcFileInfoWgt() = default;

void QcFileInfoWgt::clearFileInfo()
{
    {
        // Clearing moves the index to -1, which would otherwise hand the hub an empty file number.
        const QSignalBlocker blocker(m_ui->cbbFileNo);
        m_ui->cbbFileNo->clear();
    }
    for (QLabel *label : {m_ui->lbLotNo, m_ui->lbMode, m_ui->lbLevel, m_ui->lbSampleID, m_ui->lbExpDate})
        label->clear();
}

void QcFileInfoWgt::updateFileInfo()
{
    clearFileInfo();
    if (!m_data || m_data->ljInfos.isEmpty())
        return;

    const QcLjInfo current = m_data->currentLjInfo();
    {
        // The first entry added to an empty combo box becomes current at once, which would
        // otherwise reach the hub as a pick.
        const QSignalBlocker blocker(m_ui->cbbFileNo);
        for (const QcLjInfo &file : qAsConst(m_data->ljInfos))
            m_ui->cbbFileNo->addItem(QString::number(file.FileNo));
        // No entry with that number (a file deleted since) leaves the first one.
        const int index = m_ui->cbbFileNo->findText(QString::number(current.FileNo));
        if (index >= 0)
            m_ui->cbbFileNo->setCurrentIndex(index);
    }

    const SettingInterface *settings = SingletonManager::instance()->settings();
    m_ui->lbLotNo->setText(current.LotNo);
    // A record without a level (no file has the current number) shows none.
    m_ui->lbLevel->setText(
        current.Level >= QC_LEVEL_LOW && current.Level <= QC_LEVEL_HIGH ? qcLevelText(current.Level) : QString());
    m_ui->lbExpDate->setText(settings->dateText(current.ExpDate));
    // An invalid date sorts before any valid one, so without the first test a file lacking a date
    // would show as expired.
    const bool expired = current.ExpDate.isValid() && current.ExpDate <= QDate::currentDate();
    m_ui->lbExpDate->setStyleSheet(expired ? QStringLiteral("color:red;") : QStringLiteral("color:#333333;"));
    m_ui->lbMode->setText(bloodModeText(current.Mode));
    m_ui->lbSampleID->setText(current.SampleId);
}

void QcFileInfoWgt::on_cbbFileNo_currentIndexChanged(const QString &text)
{
    if (m_data)
        m_data->setCurrentFileNo(text);
}
