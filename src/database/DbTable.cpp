#include "database/DbTable.h"

#include <QSqlQuery>
#include <QtEndian>

#include <cstring>

DbTable::DbTable(const QSqlDatabase &db) : m_db(db) { }

DbTable::~DbTable() = default;

bool DbTable::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    if (!query.prepare(statement))
        return false;
    return query.exec();
}

QSqlQuery *DbTable::preparedQuery(const QString &statement)
{
    QSharedPointer<QSqlQuery> &query = m_prepared[statement];
    if (!query) {
        auto prepared = QSharedPointer<QSqlQuery>::create(m_db);
        if (!prepared->prepare(statement)) {
            m_prepared.remove(statement);
            return nullptr;
        }
        query = prepared;
    }
    return query.data();
}

void vectorToByteArray(const QVector<double> &values, QByteArray &out)
{
    out.clear();
    if (values.isEmpty())
        return;
    out.resize(values.size() * 8);
    char *p = out.data();
    for (double v : values) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian<quint64>(bits, p);
        p += 8;
    }
}

void vectorToByteArray(const QVector<int> &values, QByteArray &out)
{
    out.clear();
    if (values.isEmpty())
        return;
    out.resize(values.size() * 4);
    char *p = out.data();
    for (int v : values) {
        qToLittleEndian<qint32>(v, p);
        p += 4;
    }
}

void byteArrayToVector(const QByteArray &blob, QVector<double> &out)
{
    out.clear();
    const int count = blob.size() / 8;
    out.reserve(count);
    const char *p = blob.constData();
    for (int i = 0; i < count; ++i, p += 8) {
        const quint64 bits = qFromLittleEndian<quint64>(p);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        out.append(v);
    }
}

void byteArrayToVector(const QByteArray &blob, QVector<int> &out)
{
    out.clear();
    const int count = blob.size() / 4;
    out.reserve(count);
    const char *p = blob.constData();
    for (int i = 0; i < count; ++i, p += 4)
        out.append(qFromLittleEndian<qint32>(p));
}
