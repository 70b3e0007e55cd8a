#include "sample/CustomParaPanel.h"

#include "sample/CustomParaModel.h"
#include "sample/ParaTableColumns.h"
#include "widgets/Messagebox.h"

#include "ui_CustomParaPanel.h"

#include <QHideEvent>
#include <QShowEvent>

namespace {

void showNotice(const QString &text)
{
    Messagebox box;
    box.setText(text);
    box.exec();
}

} // namespace

CustomParaPanel::CustomParaPanel(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CustomParaPanel>()), m_model(new CustomParaModel(this))
{
    m_ui->setupUi(this);
    m_ui->tableView->setModel(m_model);
    setParaTableSizes(m_ui->tableView);
    connect(m_ui->saveBtn, &QPushButton::clicked, this, &CustomParaPanel::saveBtnClickedSlot);
}

CustomParaPanel::~CustomParaPanel() = default;

void CustomParaPanel::loadSample(int sampleId, int refGroupId)
{
    if (sampleId == -1)
        return;
    m_sampleId = sampleId;
    m_refGroupId = refGroupId;
    m_model->load(sampleId, refGroupId);
}

void CustomParaPanel::clearSample()
{
    m_sampleId = -1;
    m_refGroupId = -1;
    m_model->clear();
}

void CustomParaPanel::promptSave()
{
    if (!m_model->isModified())
        return;
    Messagebox box;
    box.setTitle(QObject::tr("Save?"));
    box.setText(QObject::tr("Whether to save changes?"));
    box.setCancelVisible(true);
    connect(&box, &Messagebox::okSignal, this, &CustomParaPanel::saveAndReport);
    connect(&box, &Messagebox::cancelSignal, this, [this] { m_model->setModified(false); });
    box.exec();
}

QVector<CustomParaResultInfo> CustomParaPanel::customParaRows(int sampleId, int refGroupId) const
{
    CustomParaModel model;
    model.load(sampleId, refGroupId);
    return model.rows();
}

QString CustomParaPanel::alarmFlag(const CustomParaResultInfo &row) const
{
    return CustomParaModel::alarmFlagOf(row);
}

void CustomParaPanel::saveBtnClickedSlot()
{
    saveAndReport();
}

void CustomParaPanel::saveAndReport()
{
    if (!m_model->save()) {
        // The typing stays, and so does the flag, so that it can be saved again.
        showNotice(QObject::tr("Save failed!"));
        return;
    }
    m_model->setModified(false);
    showNotice(QObject::tr("Save successfully"));
}

void CustomParaPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed; so does a
    // panel whose save failed.
    if (event->spontaneous() || m_sampleId == -1 || m_model->isModified())
        return;
    m_model->load(m_sampleId, m_refGroupId);
}

void CustomParaPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        promptSave();
}
