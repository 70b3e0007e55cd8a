/*
 * Makes a style-sheet-painted tool button that unchecks its siblings when checked.
 */
#include "widgets/NegativeBtn.h"

NegativeBtn::NegativeBtn(QWidget *parent) : QToolButton(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setCheckable(true);
    setAutoExclusive(true);
}
