#pragma once

#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QValidator>

// The empty mode shared by CusDate and CusDateTime: a date (or date-time)
// edit that can show no value. In empty mode typing is refused; a click on
// an edit that shows no text fills in the current date and time.
template<class Edit> class EmptyDateEdit : public Edit
{
public:
    explicit EmptyDateEdit(QWidget *parent) : Edit(parent)
    {
        // The edit's own validation refuses an empty text; it is let through
        // once so that the edit starts out blank, its value still the default.
        m_empty = true;
        this->lineEdit()->clear();
        m_empty = false;
        // Presses on the text area reach the inner line edit, not the edit.
        this->lineEdit()->installEventFilter(this);
    }

    // true: empty mode, no text shown; false: the current date and time.
    void setEmpty(bool empty)
    {
        m_empty = empty;
        if (empty)
            this->lineEdit()->clear();
        else
            this->setDateTime(QDateTime::currentDateTime());
    }
    bool isEmpty() const { return m_empty; }

    QValidator::State validate(QString &input, int &pos) const override
    {
        if (m_empty) {
            input.clear();
            return QValidator::Intermediate;
        }
        return Edit::validate(input, pos);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        fillIfBlank();
        Edit::mousePressEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == this->lineEdit() && event->type() == QEvent::MouseButtonPress)
            fillIfBlank();
        return Edit::eventFilter(watched, event);
    }

private:
    void fillIfBlank()
    {
        if (this->lineEdit()->text().isEmpty())
            setEmpty(false);
    }

    bool m_empty = false;
};
