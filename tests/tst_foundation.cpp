/*
 * Checks that the program folder can be redirected for the life of a TestProgramDir object, and
 * that a parameter index leads to the right names in the parameter table. The folder test compares
 * the path before, during and after the override. The table test runs once per data row and looks
 * its entry up by index.
 */
#include "TestProgramDir.h"
#include "common/ParaIndex.h"
#include "common/ProgramDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

// The ground every area stands on: the program folder and the parameter index.
class TestFoundation : public QObject
{
    Q_OBJECT

private slots:
    void programDirFollowsOverride();
    void paraIndex_data();
    void paraIndex();
};

void TestFoundation::programDirFollowsOverride()
{
    // Read before the override exists, so the last comparison can tell whether the end of the
    // inner scope really restores the old folder.
    const QString defaultDir = programDir();
    QCOMPARE(defaultDir, QCoreApplication::applicationDirPath());
    {
        TestProgramDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(programDir(), dir.path());
        QCOMPARE(programPath("/config/setting.ini"), dir.path() + "/config/setting.ini");
        QVERIFY(QFile::exists(dir.filePath("/config/setting.ini")));
    }
    QCOMPARE(programDir(), defaultDir);
}

void TestFoundation::paraIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("WBC") << 0 << "WBC"
                         << "WBC"
                         << "Wbc"
                         << "WBC";
    QTest::newRow("Neut# keeps GRAN") << 6 << "Neut#"
                                      << "GRAN"
                                      << "Gran"
                                      << "Gran";
    QTest::newRow("Lymph% prefix") << 7 << "Lymph%"
                                   << "LYMPER"
                                   << "Lymper"
                                   << "Lympher";
    QTest::newRow("Neut% keeps GRANPER") << 12 << "Neut%"
                                         << "GRANPER"
                                         << "Granper"
                                         << "Graner";
    QTest::newRow("PLCR last stored") << 26 << "PLCR"
                                      << "PLCR"
                                      << "Plcr"
                                      << "PLCR";
    // QString() stands for a missing column name. It equals a null or an empty string in QCOMPARE,
    // so the table may hold either.
    QTest::newRow("NLR not stored") << 27 << "NLR"
                                    << "NLR" << QString() << "NLR";
    QTest::newRow("ALY# research") << 29 << "*ALY#" << QString() << "Aly"
                                   << "Aly";
    QTest::newRow("ALY% pairs with count") << 30 << "*ALY%" << QString() << "AlyPer"
                                           << "Alyer";
    QTest::newRow("research NLR") << 41 << "*NLR" << QString() << "NLR"
                                  << "NLR5";
    QTest::newRow("GKI last") << 54 << "*GKI" << QString() << "GKI"
                              << "GKI";
}

void TestFoundation::paraIndex()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, keyName);
    QFETCH(QString, column);
    QFETCH(QString, prefix);

    const ParaIndexEntry *entry = paraIndexEntry(index);
    // QVERIFY leaves the function on failure, so a null entry is not dereferenced below.
    QVERIFY(entry);
    QCOMPARE(QString::fromLatin1(entry->name), name);
    QCOMPARE(QString::fromLatin1(entry->keyName), keyName);
    QCOMPARE(QString::fromLatin1(entry->column), column);
    QCOMPARE(QString::fromLatin1(entry->refRangePrefix), prefix);
    // Valid indexes run from 0 to PARA_COUNT - 1; the neighbours on both sides must give null, not
    // a clamped entry.
    QVERIFY(!paraIndexEntry(-1));
    QVERIFY(!paraIndexEntry(PARA_COUNT));
}

// The application object made here is needed by applicationDirPath().
QTEST_MAIN(TestFoundation)
#include "tst_foundation.moc"
