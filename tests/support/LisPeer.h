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
    QAbstractSocket::SocketState state() const { return m_socket.state(); }
    QList<QByteArray> messages() const { return m_messages; }
    // Answers every received message with ACK^R01 "AA" naming its control id.
    void setAutoAck(bool on) { m_autoAck = on; }
    // With auto-acknowledgement, answers only the first count messages and
    // stays silent after them; -1 answers all.
    void answerFirst(int count) { m_answerLimit = count; }
    // Answers the messages received and not answered yet with ACK^R01 "AA".
    void answerReceived();
    // Closes the connection, unanswered, when the message with this number
    // (1 for the first) arrives; 0 never.
    void closeOnMessage(int number) { m_closeOn = number; }

private:
    void read();

    QTcpSocket m_socket;
    MllpReceiver m_receiver;
    QList<QByteArray> m_messages;
    bool m_autoAck = false;
    int m_answerLimit = -1;
    int m_answered = 0; // messages answered, the first ones
    int m_closeOn = 0;
};
