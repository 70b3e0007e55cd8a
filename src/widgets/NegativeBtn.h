#pragma once

#include <QToolButton>

// The checkable, mutually exclusive tool button of the main navigation.
class NegativeBtn : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NegativeBtn)

public:
    explicit NegativeBtn(QWidget *parent = nullptr);
};
