/*
 * Only forwards the parent; EmptyDateEdit over QDateEdit does the work.
 */
#include "widgets/CusDate.h"

CusDate::CusDate(QWidget *parent) : EmptyDateEdit<QDateEdit>(parent) { }
