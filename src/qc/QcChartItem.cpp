#include "qc/QcChartItem.h"

#include "common/SettingInterface.h"

#include "ui_QcChartItem.h"

QcChartItem::QcChartItem(QcBaseData *hub, int paraIndex, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::QcChartItem>()), m_hub(hub), m_paraIndex(paraIndex)
{
    m_ui->setupUi(this);
    setStyleSheet(QStringLiteral("#QcChartItem{border-radius:0px;border-bottom:1px solid #7d99a0;}"));
    m_ui->lbPara->setText(SettingInterface::parameterName(paraIndex));
    setChartMode(true);
    connect(m_ui->chart, &ChartQcDisplayItem::sigItemClicked, this, &QcChartItem::sigItemClicked);
}

QcChartItem::~QcChartItem() = default;

void QcChartItem::setChartMode(bool chart)
{
    m_ui->chart->setTargetLinesVisible(false);
    m_ui->chart->clear();
    m_ui->chart->setVisible(chart);
    m_ui->wgtHeader->setVisible(!chart);
    if (chart)
        return;
    // Setting the style sheet polishes the frame again, with the property.
    m_ui->frame->setProperty("frameStyle", "table_header");
    m_ui->frame->setStyleSheet(QStringLiteral("QLabel{color:white;}"));
    setFixedHeight(110);
    m_ui->lbPara->setText(QObject::tr("Para"));
}
