/*
 * Gives the table classes their shared database work: two ways to keep statements prepared, a
 * stamp that shows whether data changed, and the conversion between vectors and blobs.
 * preparedQuery keeps Qt queries by their text, while insertBound goes straight to SQLite and
 * keeps raw statements in m_kept. Those belong to one SQLite handle, noted in m_keptOn, so
 * insertBound compares it with the current handle before it uses any of them. The handle comes
 * from sqliteHandle, which changeStamp uses as well.
 */
#include "database/DbTable.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtEndian>

#include <sqlite3.h>

#include <cstring>

namespace {

// Binds one value the way the Qt driver binds it. Texts and blobs are not
// copied: the values outlive the statement's step.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // Tested before the type, because a null QVariant can still carry a type such as int and would
    // otherwise be stored as 0.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob(statement, index, bytes->constData(), bytes->size(), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    // An unsigned value above 2147483647 does not fit the 32-bit bind, so it takes the 64-bit one.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QString: {
        const auto *text = static_cast<const QString *>(value.constData());
        // SQLite wants the length in bytes, not characters: a text of 3 QChars is passed as 6.
        return sqlite3_bind_text16(
            statement, index, text->utf16(), text->size() * int(sizeof(QChar)), SQLITE_STATIC);
    }
    default:
        // Any result but SQLITE_OK ends the binding in insertBound before the step, so no row is
        // stored.
        return SQLITE_MISMATCH;
    }
}

} // namespace

sqlite3 *DbTable::sqliteHandle(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver || !db.isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    // Drivers of other databases put other pointer types into this QVariant; the cast below is
    // valid only for this type name.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

DbTable::DbTable(const QSqlDatabase &db) : m_db(db) { }

// The Qt queries in m_prepared are released by their shared pointers; the raw statements have no
// owner that would finalize them.
DbTable::~DbTable()
{
    finalizeKept();
}

void DbTable::finalizeKept()
{
    if (m_kept.isEmpty()) {
        // With no statement kept, this object did not hold the handle open, so it is forgotten and
        // not closed.
        m_keptOn = nullptr;
        return;
    }
    for (const KeptStatement &kept : qAsConst(m_kept))
        sqlite3_finalize(kept.statement);
    m_kept.clear();
    // A connection closed while statements were kept on it could not close
    // its handle, and the driver let go of it: it is closed here, once no
    // statement holds it (while other objects still keep some, SQLite
    // refuses and the last of them closes it).
    if (m_keptOn != sqliteHandle(m_db))
        sqlite3_close(m_keptOn);
    m_keptOn = nullptr;
}

bool DbTable::insertBound(const QString &statement, const QVariantList &values, qint64 &id)
{
    sqlite3 *handle = sqliteHandle(m_db);
    // A reopened connection has a new handle and a closed one gives nullptr; both differ from
    // m_keptOn, so the old statements go before the early return below.
    if (handle != m_keptOn)
        finalizeKept();
    // Failures of the database itself are the caller's to report (the
    // intake logs a full disk once per batch): they are traced only.
    if (!handle) {
        qDebug().noquote() << "Insert not run, the database is not open:" << statement.left(40);
        return false;
    }
    m_keptOn = handle;

    sqlite3_stmt *prepared = nullptr;
    for (const KeptStatement &kept : qAsConst(m_kept)) {
        if (kept.sql == statement) {
            prepared = kept.statement;
            break;
        }
    }
    if (!prepared) {
        // The persistent flag tells SQLite that the statement will be kept and reused for long.
        if (sqlite3_prepare16_v3(handle, statement.utf16(), statement.size() * int(sizeof(QChar)),
                SQLITE_PREPARE_PERSISTENT, &prepared, nullptr)
            != SQLITE_OK) {
            qDebug().noquote() << "Insert not prepared:" << sqlite3_errmsg(handle) << statement.left(40);
            sqlite3_finalize(prepared);
            return false;
        }
        m_kept.append(KeptStatement {statement, prepared});
    }

    // SQLite treats an unbound placeholder as NULL, so a list that is too short would store NULLs
    // without an error. Five placeholders with four values stop here.
    bool ok = sqlite3_bind_parameter_count(prepared) == values.size();
    // SQLite numbers placeholders from 1, the list from 0.
    for (int i = 0; ok && i < values.size(); ++i)
        ok = bindValue(prepared, i + 1, values.at(i)) == SQLITE_OK;
    if (!ok)
        qWarning().noquote() << "Insert not run, a value does not bind:" << statement.left(40);
    else if (sqlite3_step(prepared) != SQLITE_DONE) {
        ok = false;
        qDebug().noquote() << "Insert failed:" << sqlite3_errmsg(handle) << statement.left(40);
    }
    // Read directly after the step, before another insert on this connection can replace it. On
    // failure id keeps its value.
    if (ok)
        id = sqlite3_last_insert_rowid(handle);
    // Lets go of the bound texts and blobs, which belong to the caller.
    sqlite3_reset(prepared);
    // A reset alone leaves the bindings in place, with pointers into the caller's values.
    sqlite3_clear_bindings(prepared);
    return ok;
}

bool DbTable::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    if (!query.prepare(statement))
        return false;
    return query.exec();
}

DbTable::ChangeStamp DbTable::changeStamp() const
{
    ChangeStamp stamp;
    sqlite3 *handle = sqliteHandle(m_db);
    if (!handle)
        return stamp;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return stamp;
    stamp.dataVersion = query.value(0).toLongLong();
    stamp.changes = sqlite3_total_changes64(handle);
    // Set last: each earlier return leaves the handle null, and such a stamp equals none, not even
    // itself.
    stamp.handle = handle;
    return stamp;
}

QSqlQuery *DbTable::preparedQuery(const QString &statement)
{
    // The lookup adds an empty entry for a new statement, which is why a failed prepare removes it
    // again. The reference is dead after that removal.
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
        // The bytes are ordered on an integer copy of the same bits: 1.0 is 0x3FF0000000000000 and
        // is stored as 00 00 00 00 00 00 F0 3F.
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
        // 258 is stored as 02 01 00 00.
        qToLittleEndian<qint32>(v, p);
        p += 4;
    }
}

void byteArrayToVector(const QByteArray &blob, QVector<double> &out)
{
    out.clear();
    // Whole elements only: a blob of 20 bytes gives 2 doubles and its last 4 bytes are left.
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
    // The element type is not stored, so the caller must pick the overload that matches the
    // column: 8 bytes read as 2 ints here, but as 1 double above.
    const int count = blob.size() / 4;
    out.reserve(count);
    const char *p = blob.constData();
    for (int i = 0; i < count; ++i, p += 4)
        out.append(qFromLittleEndian<qint32>(p));
}
