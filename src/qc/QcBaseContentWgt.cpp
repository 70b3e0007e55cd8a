/*
 * Base for tab windows: it holds the hub and form pointers and builds the file selector on
 * request. Call setBaseData before addFileInfoWgt, which passes the hub on as it is then.
 */
#include "qc/QcBaseContentWgt.h"

#include "qc/QcFileInfoWgt.h"

#include <QBoxLayout>

QcBaseContentWgt::QcBaseContentWgt(QWidget *parent) : QWidget(parent) { }

QcBaseContentWgt::~QcBaseContentWgt() = default;

void QcBaseContentWgt::setBaseData(QcBaseData *data)
{
    m_data = data;
}

void QcBaseContentWgt::updateWindow() { }

void QcBaseContentWgt::updateBtnState() { }

void QcBaseContentWgt::setUi(Ui::QcView *ui)
{
    m_ui = ui;
}

void QcBaseContentWgt::addFileInfoWgt(QBoxLayout *layout)
{
    // A repeated call keeps the first selector and ignores the new layout.
    if (m_fileInfo)
        return;
    m_fileInfo = new QcFileInfoWgt(m_data, this);
    layout->insertWidget(0, m_fileInfo);
}

void QcBaseContentWgt::setButtonsEnabled(std::initializer_list<QWidget *> buttons, bool enabled)
{
    for (QWidget *button : buttons)
        button->setEnabled(enabled);
}
