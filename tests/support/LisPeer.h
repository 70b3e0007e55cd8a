#pragma once

#include "lis/MllpReceiver.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

// A LIS on 127.0.0.1 connected to the program's server: the messages it
// received, without answering them.
class LisPeer
{
public:
    explicit LisPeer(quint16 port);
    LisPeer(const LisPeer &) = delete;
    LisPeer &operator=(const LisPeer &) = delete;

    bool waitForConnected() { return m_socket.waitForConnected(5000); }
    QList<QByteArray> messages() const { return m_messages; }

private:
    QTcpSocket m_socket;
    MllpReceiver m_receiver;
    QList<QByteArray> m_messages;
};
