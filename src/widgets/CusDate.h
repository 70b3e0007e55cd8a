#pragma once

#include "widgets/EmptyDateEdit.h"

#include <QDateEdit>

// A date edit that can show no date (see EmptyDateEdit).
class CusDate : public EmptyDateEdit<QDateEdit>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusDate)

public:
    explicit CusDate(QWidget *parent = nullptr);
};
