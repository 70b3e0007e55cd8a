#pragma once

#include <QLineEdit>

// A line edit with a grey border. Its own class name keeps the plain line
// edit rules of the style sheet off it.
class ComLineEdit : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComLineEdit)

public:
    explicit ComLineEdit(QWidget *parent = nullptr);
};
