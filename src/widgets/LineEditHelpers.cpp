/*
 * Attaches input patterns and an underlined look to line edits; the named rules all go through one
 * validator function.
 */
#include "widgets/LineEditHelpers.h"

#include <QLineEdit>
#include <QRegExp>
#include <QRegExpValidator>

void setRegExpValidator(QLineEdit *edit, const QString &pattern)
{
    // The edit is the parent, so a replaced validator lives on until the edit is destroyed.
    edit->setValidator(new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive), edit));
}

void setAgeValidator(QLineEdit *edit)
{
    // "120" and "0" pass, "007" does not.
    setRegExpValidator(edit, "^(0|[1-9][0-9]{0,2})$");
}

void setNameValidator(QLineEdit *edit)
{
    setRegExpValidator(edit, "^.{1,30}$");
}

void setShortcut1Validator(QLineEdit *edit)
{
    setRegExpValidator(edit, "^.{1,20}$");
}

void setShortcut2Validator(QLineEdit *edit)
{
    // In QRegExp \d matches any Unicode digit, not just 0 to 9.
    setRegExpValidator(edit, "^\\d{1,8}$");
}

void setUnderlineStyle(QLineEdit *edit)
{
    edit->setAlignment(Qt::AlignCenter);
    // A type selector in the edit's own sheet reaches subclasses such as
    // ComLineEdit too, which the exact-class selector does not.
    edit->setStyleSheet("QLineEdit{border:none; border-bottom:2px solid #4b6789; border-radius:0px;color:#333333; "
                        "margin-left:12px; margin-right:12px; margin-bottom:4px;background:transparent;}"
                        "QLineEdit:disabled{border-bottom:2px solid #aaa8a8;}");
}
