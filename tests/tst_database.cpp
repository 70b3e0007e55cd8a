#include "TestProgramDir.h"
#include "database/DbTable.h"

#include <QtTest>

// Storage: BLOB columns, the database manager and the table-access classes.
class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void blobBytes_data();
    void blobBytes();
    void blobIgnoresIncompleteTail();
};

void TestDatabase::blobBytes_data()
{
    QTest::addColumn<QVector<double>>("doubles");
    QTest::addColumn<QVector<int>>("ints");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QVector<double>() << QVector<int>() << QByteArray();
    QTest::newRow("double 1.0") << QVector<double>{1.0} << QVector<int>()
                                << QByteArray::fromHex("000000000000F03F");
    QTest::newRow("ints 1,-1") << QVector<double>() << QVector<int>{1, -1} << QByteArray::fromHex("01000000FFFFFFFF");
}

void TestDatabase::blobBytes()
{
    QFETCH(QVector<double>, doubles);
    QFETCH(QVector<int>, ints);
    QFETCH(QByteArray, bytes);

    QByteArray out("stale");
    if (!ints.isEmpty()) {
        vectorToByteArray(ints, out);
        QCOMPARE(out, bytes);
        QVector<int> back{7};
        byteArrayToVector(out, back);
        QCOMPARE(back, ints);
        return;
    }
    vectorToByteArray(doubles, out);
    QCOMPARE(out, bytes);
    QCOMPARE(out.isNull(), doubles.isEmpty());
    QVector<double> back{7.0};
    byteArrayToVector(out, back);
    QCOMPARE(back, doubles);
}

void TestDatabase::blobIgnoresIncompleteTail()
{
    QVector<double> d;
    byteArrayToVector(QByteArray::fromHex("000000000000F03F0102"), d);
    QCOMPARE(d, QVector<double>{1.0});
    QVector<int> i;
    byteArrayToVector(QByteArray::fromHex("0200000003"), i);
    QCOMPARE(i, QVector<int>{2});
}

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
