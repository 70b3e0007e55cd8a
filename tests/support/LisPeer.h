#pragma once

#include "lis/MllpReceiver.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

// A LIS on 127.0.0.1 connected to the program's server: the messages it
// received, without answering them unless told to.
class LisPeer
{
public:
    explicit LisPeer(quint16 port);
    LisPeer(const LisPeer &) = delete;
    LisPeer &operator=(const LisPeer &) = delete;

    bool waitForConnected() { return m_socket.waitForConnected(5000); }
    QList<QByteArray> messages() const { return m_messages; }
    // Answers every received message with ACK^R01 "AA" naming its control id.
    void setAutoAck(bool on) { m_autoAck = on; }
    // Closes the connection, unanswered, when the message with this number
    // (1 for the first) arrives; 0 never.
    void closeOnMessage(int number) { m_closeOn = number; }

private:
    void read();

    QTcpSocket m_socket;
    MllpReceiver m_receiver;
    QList<QByteArray> m_messages;
    bool m_autoAck = false;
    int m_closeOn = 0;
};
