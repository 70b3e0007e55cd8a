#pragma once

#include <QWidget>
#include <array>

class QSpinBox;

// Four spin boxes for an IPv4 address. Typing a complete number into one of
// the first three boxes moves on to the next box.
class IPInputBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IPInputBox)

public:
    explicit IPInputBox(QWidget *parent = nullptr);

    // The four values joined with ".".
    QString text() const;
    // Takes the first four "."-separated parts when there are more than
    // three; a part that is no number counts as 0. Otherwise nothing changes.
    void setText(const QString &text);

signals:
    void ipChanged(QString ip);

public slots:
    // Moves the focus on from box index when value completes its number.
    void ipChanged(int ip, int index);

private:
    std::array<QSpinBox *, 4> m_boxes {};
};
