/*
 * Ties a table view to its own ResearchParaModel and passes load and clear requests on to it.
 */
#include "sample/ResearchParaPanel.h"

#include "sample/ParaTableColumns.h"
#include "sample/ResearchParaModel.h"

#include "ui_ResearchParaPanel.h"

ResearchParaPanel::ResearchParaPanel(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ResearchParaPanel>()), m_model(new ResearchParaModel(this))
{
    m_ui->setupUi(this);
    m_ui->tableView->setModel(m_model);
    // Comes after setModel, because a view has no columns to size before that.
    setParaTableSizes(m_ui->tableView);
}

ResearchParaPanel::~ResearchParaPanel() = default;

void ResearchParaPanel::loadSample(int sampleId, int refGroupId)
{
    m_model->load(sampleId, refGroupId);
}

void ResearchParaPanel::clearSample()
{
    m_model->clear();
}
