/*
 * Sets the border through the widget's own style sheet.
 */
#include "widgets/ComLineEdit.h"

ComLineEdit::ComLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setStyleSheet("QLineEdit{border: 1px solid #888888;}");
}
