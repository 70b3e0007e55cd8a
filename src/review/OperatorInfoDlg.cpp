#include "review/OperatorInfoDlg.h"

#include "ui_OperatorInfoDlg.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

OperatorInfoDlg::OperatorInfoDlg(OperateType type, QWidget *parent)
    : BaseDialog(parent), m_ui(std::make_unique<Ui::OperatorInfoDlg>()), m_type(type)
{
    m_ui->setupUi(contentWidget());
    // The 30-px title bar of the base above the 205-px form.
    setFixedSize(300, 235);
    m_ui->selectRadio->setChecked(true);
    m_ui->allRadio->setChecked(false);
    setTitle(titleText(type));

    connect(m_ui->okBtn, &QPushButton::clicked, this, &OperatorInfoDlg::okBtnClickedSlot);
    connect(m_ui->cancelBtn, &QPushButton::clicked, this, &OperatorInfoDlg::close);
}

OperatorInfoDlg::~OperatorInfoDlg() = default;

QString OperatorInfoDlg::titleText(int type)
{
    switch (type) {
    case OPERATE_AUDIT:
        return QObject::tr("Audit");
    case OPERATE_PRINT:
        return QObject::tr("Print");
    case OPERATE_PRINT_PREVIEW:
        return QObject::tr("PrintPreview");
    case OPERATE_COMM:
        return QObject::tr("Comm");
    case OPERATE_DELETE:
        return QObject::tr("Delete");
    case OPERATE_EXPORT:
        return QObject::tr("Export");
    default:
        return QString();
    }
}

void OperatorInfoDlg::okBtnClickedSlot()
{
    // Closed first: the receiver runs its whole operation (its own message
    // boxes, a print preview) while this dialog is hidden.
    close();
    const OperateCount count = m_ui->selectRadio->isChecked() ? OPERATE_COUNT_SELECTED : OPERATE_COUNT_ALL;
    emit operatorState(count, OperateType(m_type));
}

void OperatorInfoDlg::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the choice as the print preview is left: nothing is done.
    if (event->key() == Qt::Key_Escape) {
        m_ui->cancelBtn->click();
        return;
    }
    BaseDialog::keyPressEvent(event);
}

void OperatorInfoDlg::applyTestAnswer(int answer)
{
    if (answer == QDialog::Accepted)
        m_ui->okBtn->click();
    else
        m_ui->cancelBtn->click();
}
