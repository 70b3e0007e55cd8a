#pragma once

#include <QString>

class QLineEdit;

// Input rules and looks shared by the line edits of the forms.

// A case-sensitive regular-expression validator owned by the line edit.
void setRegExpValidator(QLineEdit *edit, const QString &pattern);
// Whole numbers 0 to 999 without leading zeros (1 to 9 included).
void setAgeValidator(QLineEdit *edit);
// 1 to 30 characters.
void setNameValidator(QLineEdit *edit);
// 1 to 20 characters.
void setShortcut1Validator(QLineEdit *edit);
// 1 to 8 digits.
void setShortcut2Validator(QLineEdit *edit);
// Centred text over a single underline (a plain line edit or a subclass).
void setUnderlineStyle(QLineEdit *edit);
