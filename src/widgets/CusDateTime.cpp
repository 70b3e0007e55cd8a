/*
 * Only forwards the parent; EmptyDateEdit over QDateTimeEdit does the work.
 */
#include "widgets/CusDateTime.h"

CusDateTime::CusDateTime(QWidget *parent) : EmptyDateEdit<QDateTimeEdit>(parent) { }
