#pragma once

#include <QComboBox>

// A combo box whose popup is a plain list view, so that the style sheet's
// item rules apply to the popup rows. Its own class name keeps the plain
// combo box rules of the style sheet off it.
class CusComboBox : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusComboBox)

public:
    explicit CusComboBox(QWidget *parent = nullptr);
};
