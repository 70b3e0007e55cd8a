/*
 * Keeps a page number and count and mirrors them in the form's buttons and page field. User
 * actions go through moveTo, which refreshes the form and then emits indexChanged, while the
 * owner's setPageInfo refreshes without emitting.
 */
#include "widgets/Pagination.h"

#include "ui_Pagination.h"

#include <QSignalBlocker>

Pagination::Pagination(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::Pagination>())
{
    // setupUi connects the on_..._... slots by name, so a renamed slot loses its connection
    // without a compile error.
    m_ui->setupUi(this);
    // Narrower than the application's standard button width.
    for (QPushButton *button : {m_ui->btnStart, m_ui->btnPrevious, m_ui->btnNext, m_ui->btnEnd})
        button->setStyleSheet(".QPushButton{min-width:30px;max-width:30px;}");
}

Pagination::~Pagination() = default;

void Pagination::setPageInfo(int pageCount, int currentPage)
{
    m_pageCount = qMax(0, pageCount);
    // With 5 pages, 9 becomes 5 and 0 becomes 1. No pages is a case of its own because qBound with
    // a maximum of 0 would still give 1.
    m_currentPage = m_pageCount > 0 ? qBound(1, currentPage, m_pageCount) : 0;
    refresh();
}

void Pagination::refresh()
{
    m_ui->btnStart->setEnabled(m_currentPage >= 2);
    m_ui->btnPrevious->setEnabled(m_currentPage >= 2);
    m_ui->btnNext->setEnabled(m_currentPage < m_pageCount);
    m_ui->btnEnd->setEnabled(m_currentPage < m_pageCount);

    // Without the blocker, setting the field would call its valueChanged slot and emit
    // indexChanged from here.
    const QSignalBlocker blocker(m_ui->editCurIndex);
    if (m_pageCount > 0) {
        m_ui->editCurIndex->setRange(1, m_pageCount);
        m_ui->editCurIndex->setValue(m_currentPage);
    } else {
        m_ui->editCurIndex->setRange(0, 0);
        m_ui->editCurIndex->setValue(0);
    }
    m_ui->lbTotal->setText(QString::number(m_pageCount));
}

void Pagination::moveTo(int page)
{
    m_currentPage = page;
    refresh();
    emit indexChanged(m_currentPage);
}

void Pagination::on_btnStart_clicked()
{
    moveTo(1);
}

void Pagination::on_btnPrevious_clicked()
{
    moveTo(m_currentPage - 1);
}

void Pagination::on_btnNext_clicked()
{
    moveTo(m_currentPage + 1);
}

void Pagination::on_btnEnd_clicked()
{
    moveTo(m_pageCount);
}

void Pagination::on_editCurIndex_valueChanged(const QString &text)
{
    if (text.toInt() <= m_pageCount)
        moveTo(m_ui->editCurIndex->value());
}
