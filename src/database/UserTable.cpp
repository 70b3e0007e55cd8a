#include "database/UserTable.h"

#include "database/BoundStatements.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// SHA256_Transform gives the compression function alone; OpenSSL 3 marks
// the low-level digest calls deprecated but keeps them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <limits>

namespace {
// Protected form: "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>".
const QString SchemeName = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

struct ProtectedForm
{
    quint64 iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// PBKDF2-HMAC-SHA256 for one block of output, from OpenSSL's SHA-256
// compression function. The HMAC key's inner and outer states are computed
// once, and each iteration's 32-byte input fits one padded block, so an
// iteration is two compressions; OpenSSL's own PBKDF2 copies its HMAC context
// each time, which makes it more than twice as slow.
QByteArray deriveOneBlock(const QByteArray &secret, const QByteArray &salt, quint64 iterations)
{
    const auto putBigEndian = [](unsigned char *out, quint32 value) {
        out[0] = uchar(value >> 24);
        out[1] = uchar(value >> 16);
        out[2] = uchar(value >> 8);
        out[3] = uchar(value);
    };
    unsigned char key[SHA256_CBLOCK] = {};
    if (secret.size() > SHA256_CBLOCK)
        SHA256(reinterpret_cast<const unsigned char *>(secret.constData()), size_t(secret.size()), key);
    else
        std::memcpy(key, secret.constData(), size_t(secret.size()));
    unsigned char pad[SHA256_CBLOCK];
    SHA256_CTX inner;
    SHA256_CTX outer;
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);

    // U1 = HMAC(secret, salt || INT(1)).
    unsigned char u[SHA256_DIGEST_LENGTH];
    SHA256_CTX ctx = inner;
    SHA256_Update(&ctx, salt.constData(), size_t(salt.size()));
    unsigned char blockIndex[4];
    putBigEndian(blockIndex, 1);
    SHA256_Update(&ctx, blockIndex, sizeof blockIndex);
    SHA256_Final(u, &ctx);
    ctx = outer;
    SHA256_Update(&ctx, u, sizeof u);
    SHA256_Final(u, &ctx);
    unsigned char result[SHA256_DIGEST_LENGTH];
    std::memcpy(result, u, sizeof u);

    // U2 .. Un: the digest, padded to one block after the 64 key bytes.
    unsigned char block[SHA256_CBLOCK] = {};
    block[SHA256_DIGEST_LENGTH] = 0x80;
    putBigEndian(block + SHA256_CBLOCK - 4, (SHA256_CBLOCK + SHA256_DIGEST_LENGTH) * 8);
    for (quint64 n = 1; n < iterations; ++n) {
        std::memcpy(block, u, sizeof u);
        ctx = inner;
        SHA256_Transform(&ctx, block);
        for (int i = 0; i < 8; ++i)
            putBigEndian(block + 4 * i, quint32(ctx.h[i]));
        ctx = outer;
        SHA256_Transform(&ctx, block);
        for (int i = 0; i < 8; ++i) {
            putBigEndian(u + 4 * i, quint32(ctx.h[i]));
            for (int b = 0; b < 4; ++b)
                result[4 * i + b] ^= u[4 * i + b];
        }
    }
    OPENSSL_cleanse(&ctx, sizeof ctx);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(block, sizeof block);
    const QByteArray hash(reinterpret_cast<const char *>(result), sizeof result);
    OPENSSL_cleanse(result, sizeof result);
    return hash;
}

// PBKDF2-HMAC-SHA256, the same bytes as Qt's QPasswordDigestor. The stored
// forms hold one block (32 bytes); other lengths go through OpenSSL's PBKDF2,
// and a count beyond OpenSSL's int through Qt's.
QByteArray derive(const QString &password, const QByteArray &salt, quint64 iterations, int length)
{
    const QByteArray secret = password.toUtf8();
    if (length == SHA256_DIGEST_LENGTH && iterations > 0)
        return deriveOneBlock(secret, salt, iterations);
    if (iterations <= quint64(std::numeric_limits<int>::max()) && length > 0) {
        QByteArray key(length, Qt::Uninitialized);
        if (PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
                reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), int(iterations), EVP_sha256(),
                length, reinterpret_cast<unsigned char *>(key.data()))
            == 1)
            return key;
    }
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret, salt, iterations, quint64(length));
}

// What a login name that no account has is checked against, so that it costs
// the same time as a known one and the time does not tell which names exist.
// No typed password is ever admitted by it: the caller refuses regardless.
const QString &unknownNameStandIn()
{
    static const QString standIn = SchemeName + QLatin1Char('$') + QString::number(UserTable::PasswordIterations)
        + QLatin1Char('$') + QString::fromLatin1(QByteArray(SaltBytes, 'Z').toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(QByteArray(HashBytes, 'Z').toBase64());
    return standIn;
}

// Strict Base64: only text that the encoder itself would write.
bool decodeBase64(const QString &text, QByteArray &out)
{
    const QByteArray encoded = text.toLatin1();
    out = QByteArray::fromBase64(encoded);
    return !out.isEmpty() && out.toBase64() == encoded;
}

bool parseProtected(const QString &stored, ProtectedForm &form)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != SchemeName)
        return false;
    bool ok = false;
    form.iterations = parts.at(1).toULongLong(&ok);
    if (!ok || form.iterations == 0)
        return false;
    return decodeBase64(parts.at(2), form.salt) && decodeBase64(parts.at(3), form.hash);
}

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guess was right.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

UserInfo readByName(const QSqlQuery &query)
{
    UserInfo user;
    user.ID = query.value(QStringLiteral("ID")).toInt();
    user.UserID = query.value(QStringLiteral("UserID")).toString();
    user.UserName = query.value(QStringLiteral("UserName")).toString();
    user.Password = query.value(QStringLiteral("Password")).toString();
    user.GroupID = query.value(QStringLiteral("GroupID")).toInt();
    user.IsSuper = query.value(QStringLiteral("IsSuper")).toInt() != 0;
    return user;
}
} // namespace

UserTable::UserTable(QSqlDatabase db) : DbTable(db) { }

bool UserTable::selectAll(QVector<UserInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_User")))
        return false;
    out.clear();
    while (query.next())
        out.append(readByName(query));
    return true;
}

bool UserTable::insert(UserInfo &user)
{
    const QString protectedForm = protectPassword(user.Password);
    QSqlQuery query(m_db);
    if (!execBound(query, QStringLiteral("insert into E_User(UserID, UserName, Password, GroupID) values(?,?,?,?);"),
            {user.UserID, user.UserName, protectedForm, user.GroupID}))
        return false;
    user.ID = query.lastInsertId().toInt();
    user.Password = protectedForm;
    return true;
}

bool UserTable::setPassword(int id, const QString &newPassword)
{
    return storeProtected(id, protectPassword(newPassword));
}

bool UserTable::storeProtected(int id, const QString &protectedForm)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("update E_User set Password = ? where ID = ?;"), {protectedForm, id});
}

bool UserTable::deleteById(int id)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("delete from E_User where ID = ?;"), {id});
}

bool UserTable::checkLogin(const QString &loginName, const QString &password, UserInfo &out)
{
    QVector<UserInfo> candidates;
    if (!selectByLoginName(loginName, candidates))
        return false;
    const int row = matchingRow(candidates, password);
    if (row < 0)
        return false;
    admit(candidates.at(row), password, out);
    return true;
}

bool UserTable::selectByLoginName(const QString &loginName, QVector<UserInfo> &rows)
{
    QSqlQuery query(m_db);
    if (!execBound(query, QStringLiteral("select * from E_User where UserID = ?;"), {loginName}))
        return false;
    rows.clear();
    while (query.next()) {
        // By position in the table's column order; GroupID is not read.
        UserInfo user;
        user.ID = query.value(0).toInt();
        user.UserID = query.value(1).toString();
        user.UserName = query.value(2).toString();
        user.Password = query.value(3).toString();
        user.IsSuper = query.value(4).toInt() != 0;
        rows.append(user);
    }
    return true;
}

int UserTable::matchingRow(const QVector<UserInfo> &rows, const QString &password)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (passwordMatches(password, rows.at(i).Password))
            return i;
    }
    if (rows.isEmpty())
        passwordMatches(password, unknownNameStandIn());
    return -1;
}

void UserTable::admit(const UserInfo &row, const QString &password, UserInfo &out)
{
    // GroupID keeps the caller's value.
    out.ID = row.ID;
    out.UserID = row.UserID;
    out.UserName = row.UserName;
    out.Password = row.Password;
    out.IsSuper = row.IsSuper;
    // A plain password from an older installation is replaced at its first
    // use. Should the rewrite fail the user is still admitted, and the next
    // login tries again.
    if (!isProtected(row.Password)) {
        const QString protectedForm = protectPassword(password);
        if (storeProtected(out.ID, protectedForm))
            out.Password = protectedForm;
    }
}

bool UserTable::ensureInitialAdmin()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select count(*) from E_User;")) || !query.next())
        return false;
    if (query.value(0).toInt() > 0)
        return true;
    query.finish();

    UserInfo admin;
    admin.UserID = QString::fromLatin1(InitialAdminLogin);
    admin.UserName = QString::fromLatin1(InitialAdminLogin);
    admin.GroupID = USER_GROUP_ADMIN;
    admin.Password = qEnvironmentVariableIsEmpty(AdminPasswordVariable) ? QString::fromLatin1(InitialAdminPassword)
                                                                        : qEnvironmentVariable(AdminPasswordVariable);
    return insert(admin);
}

QString UserTable::protectPassword(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    const QByteArray hash = derive(password, salt, PasswordIterations, HashBytes);
    return SchemeName + QLatin1Char('$') + QString::number(PasswordIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool UserTable::passwordMatches(const QString &password, const QString &stored)
{
    ProtectedForm form;
    if (parseProtected(stored, form))
        return constantTimeEquals(derive(password, form.salt, form.iterations, form.hash.size()), form.hash);
    // A plain value written by an older installation. A row without any
    // password admits nobody, not even an empty typed password.
    if (stored.isEmpty())
        return false;
    return constantTimeEquals(password.toUtf8(), stored.toUtf8());
}

bool UserTable::isProtected(const QString &stored)
{
    ProtectedForm form;
    return parseProtected(stored, form);
}
