/*
 * Builds a row of spin boxes for an IPv4 address and joins their values into dotted text. A value
 * change in a box first moves the focus on if the number is complete, and then reports the whole
 * address. Setting the text goes through the same value changes, so it triggers the same steps.
 */
#include "widgets/IPInputBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>

namespace {

// A number that cannot grow by another digit and stay within 255.
bool isComplete(int value)
{
    const int digits = QString::number(value).size();
    // 25 can still grow to 250, so it waits, while 26 is complete because 260 exceeds 255. In the
    // same way 2 waits and 3 moves on; 0 also waits.
    return digits >= 3 || (digits == 2 && value > 25) || (digits == 1 && value > 2);
}

} // namespace

IPInputBox::IPInputBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("QWidget{min-height:30px; max-height:30px;background-color:#fcfcfc;border-radius:6px;"
                  "border:1px solid #888888;}");

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        if (i > 0) {
            auto *dot = new QLabel(".", this);
            dot->setAlignment(Qt::AlignCenter);
            dot->setStyleSheet("QLabel{width:10px;border:none;}");
            layout->addWidget(dot, 0);
        }
        auto *box = new QSpinBox(this);
        box->setAlignment(Qt::AlignCenter);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setFixedWidth(40);
        box->setStyleSheet(".QSpinBox{border:none;min-height:30px;max-height:30px;background:transparent;}"
                           ".QSpinBox::up-button{width:0px;}.QSpinBox::down-button{width:0px;}");
        box->setRange(i == 0 ? 1 : 0, 255);
        layout->addWidget(box, 1);
        m_boxes[i] = box;
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this, i](int value) {
            ipChanged(value, i);
            emit ipChanged(text());
        });
    }
}

QString IPInputBox::text() const
{
    QStringList parts;
    for (const QSpinBox *box : m_boxes)
        parts << QString::number(box->value());
    return parts.join('.');
}

void IPInputBox::setText(const QString &text)
{
    const QStringList parts = text.split('.');
    if (parts.size() <= 3)
        return;
    // A box that changes emits ipChanged at once, so listeners can see addresses that mix new and
    // old parts.
    for (int i = 0; i < int(m_boxes.size()); ++i)
        m_boxes[i]->setValue(parts.at(i).toInt());
    // The value changes above may have moved the focus along the row; this brings it back to the
    // start.
    m_boxes[0]->setFocus();
}

void IPInputBox::ipChanged(int ip, int index)
{
    if (index < 0 || index >= int(m_boxes.size()) - 1 || !isComplete(ip))
        return;
    QSpinBox *next = m_boxes[index + 1];
    next->setFocus();
    next->selectAll();
}
