#include "LisPeer.h"

#include <QHostAddress>

LisPeer::LisPeer(quint16 port)
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        m_receiver.feed(m_socket.readAll());
        m_messages += m_receiver.takeMessages();
    });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}
