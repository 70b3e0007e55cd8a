#pragma once

#include "widgets/EmptyDateEdit.h"

#include <QDateTimeEdit>

// A date-time edit that can show no value (see EmptyDateEdit).
class CusDateTime : public EmptyDateEdit<QDateTimeEdit>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusDateTime)

public:
    explicit CusDateTime(QWidget *parent = nullptr);
};
