/*
 * Plays the LIS end of a socket: arriving bytes go through the receiver, and each complete message
 * is stored, then checked against the close and answer settings. Work happens in readyRead, so an
 * event loop or a socket wait must run.
 */
#include "LisPeer.h"

#include "lis/MllpFrame.h"

#include <QHostAddress>

LisPeer::LisPeer(quint16 port)
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}

void LisPeer::read()
{
    m_receiver.feed(m_socket.readAll());
    for (const QByteArray &message : m_receiver.takeMessages()) {
        m_messages += message;
        // Checked before answering, so the closing message gets no acknowledgement and later ones
        // from the same read are dropped.
        if (m_closeOn > 0 && m_messages.size() == m_closeOn) {
            m_socket.abort();
            return;
        }
        if (m_autoAck && (m_answerLimit < 0 || m_messages.size() <= m_answerLimit))
            answerReceived();
    }
}

void LisPeer::answerReceived()
{
    for (; m_answered < m_messages.size(); ++m_answered) {
        const QByteArray &message = m_messages.at(m_answered);
        // MSH-10 of the message answered.
        const QList<QByteArray> msh = message.left(message.indexOf('\r')).split('|');
        // MSH-1 is the field separator itself, so after the split MSH-10 is at index 9.
        const QByteArray controlId = msh.value(9);
        const QByteArray ack
            = "MSH|^~\\&|LIS|LAB|||20240301093010||ACK^R01|" + controlId + "|P|2.3.1\rMSA|AA|" + controlId + "|||||0\r";
        m_socket.write(mllpFrame(ack));
    }
}
