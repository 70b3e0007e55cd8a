#include "sample/CustomParaPanel.h"

#include "sample/CustomParaModel.h"
#include "sample/ParaTableColumns.h"
#include "widgets/Messagebox.h"

#include "ui_CustomParaPanel.h"

#include <QAbstractItemDelegate>
#include <QHideEvent>
#include <QShowEvent>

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

bool CustomParaPanel::promptSave()
{
    return askSaveChanges({unsavedTyping()}, QObject::tr("Save?"));
}

bool CustomParaPanel::hasUnsavedTyping()
{
    commitOpenEditor();
    return m_model->isModified();
}

UnsavedTyping CustomParaPanel::unsavedTyping()
{
    UnsavedTyping typing;
    typing.pending = [this] {
        return hasUnsavedTyping();
    };
    typing.store = [this] {
        return storeTyping();
    };
    typing.discard = [this] {
        // Given-up typing leaves the panel: it shows what is stored again.
        m_model->setModified(false);
        if (m_sampleId != -1)
            m_model->load(m_sampleId, m_refGroupId);
    };
    return typing;
}

void CustomParaPanel::commitOpenEditor()
{
    // A result the operator has not left yet is typing too; the editor must
    // not outlive the rows it was opened on either.
    QTableView *view = m_ui->tableView;
    const QModelIndex index = view->currentIndex();
    QWidget *editor = index.isValid() ? view->indexWidget(index) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = view->itemDelegate(index);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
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
    // The typing stays, and so does the flag, so that it can be saved again.
    Messagebox::inform(storeTyping() ? QObject::tr("Save successfully") : QObject::tr("Save failed!"));
}

bool CustomParaPanel::storeTyping()
{
    commitOpenEditor();
    if (!m_model->save())
        return false;
    m_model->setModified(false);
    return true;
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
