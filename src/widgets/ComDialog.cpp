/*
 * Draws its own frame and title bar in place of the window manager's. Both are plain children
 * outside any layout, so resizeEvent fits them to the dialog. Mouse events of the title bar arrive
 * through the event filter, where m_drag may consume them.
 */
#include "widgets/ComDialog.h"

#include "widgets/BaseDialog.h"

#include <QHBoxLayout>
#include <QLabel>

ComDialog::ComDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setObjectName("ComDialog");
    setStyleSheet("#ComDialog{border: 1px solid #4B9EA5;}");

    // Created first, so the title bar and the subclass's widgets stack above it.
    m_frameWgt = new QWidget(this);
    m_frameWgt->setStyleSheet("border:1px solid #4B9EA5;");

    m_titleBar = new QWidget(this);
    m_titleBar->setFixedHeight(30);
    m_titleBar->setStyleSheet(
        ".QWidget{background: qlineargradient(x1:0, y1:0.5, x2:1, y2:0.5, stop:0 #4B9EA5, stop:1 #00858E);}");
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setStyleSheet("color:white;");
    auto *titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(5, 0, 0, 0);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();

    m_titleBar->installEventFilter(this);
}

void ComDialog::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
    // execDialog hands the window title, not the label, to a test answerer.
    setWindowTitle(title);
}

QString ComDialog::title() const
{
    return m_titleLabel->text();
}

int ComDialog::exec()
{
    // Doesn't recurse, because execDialog calls QDialog::exec by its qualified name.
    return BaseDialog::execDialog(this);
}

bool ComDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar && m_drag.handle(this, m_titleBar, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ComDialog::resizeEvent(QResizeEvent *event)
{
    m_frameWgt->setGeometry(rect());
    m_titleBar->setGeometry(0, 0, width(), m_titleBar->height());
    QDialog::resizeEvent(event);
}
