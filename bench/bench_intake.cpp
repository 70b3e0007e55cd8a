// Samples per second of the result intake: batches of received samples are
// queued through the hub and stored by ResultIntake into a real base
// database (match look-up, reference group, unit conversion, research and
// result rows, scatter-data file, one transaction per batch). The same rows,
// every column the intake writes, are then inserted with plain prepared
// statements (prepared once, values bound per row, one transaction per
// batch, no look-ups, no files) into a copy of the empty database, in the
// same run; each figure is the best of three rounds on fresh databases. The
// ratio of the two is the figure; nothing is asserted. The rounds run once
// with the program folder on the disk of the temporary folder and once on
// tmpfs (/dev/shm, when the system has it), where the database costs less
// and the intake's own work shows more. Run a Release build for figures
// worth comparing.
//
// Usage: bench_intake [batches [samples per batch]]   (default 200 × 10)

#include "TestConnections.h"
#include "TestProgramDir.h"
#include "app/ResultIntake.h"
#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/DbTable.h"
#include "database/Manager_DataBase.h"
#include "database/SampleTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {
const QString kRawConnection = QStringLiteral("BenchRawDB");
constexpr int kRounds = 3;

QVector<double> curve(int size, double scale)
{
    QVector<double> values(size);
    for (int i = 0; i < size; ++i)
        values[i] = std::round(scale * std::fabs(std::sin(i * 0.05)) * 1000.0) / 1000.0;
    return values;
}

// A measured sample as the LIS side queues it: 29 values with units, three
// histograms of 256 channels and a DIFF scattergram of 1000 points.
SampleData syntheticSample(int number, const QDateTime &time)
{
    SampleData data;
    data.Info.SampleNo = QStringLiteral("B%1").arg(number % 500, 4, 10, QLatin1Char('0'));
    data.Info.PatientNo = QStringLiteral("P%1").arg(number);
    data.Info.Name = QStringLiteral("Patient %1").arg(number);
    data.Info.Gender = (number % 2) ? QStringLiteral("Male") : QStringLiteral("Female");
    data.Info.Age = 20 + number % 60;
    data.Info.OperateTime = time;
    data.Info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    data.Info.BloodPattern = TEST_MODE_CBC_DIFF;
    QStringList units;
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        data.Result.Para.Values[i] = 1.0 + i * 0.37 + (number % 7) * 0.01;
        units << (i == PARA_HGB ? QStringLiteral("g/dL") : QString());
    }
    data.Result.Para.ValueUnit = units.join(QLatin1Char(','));
    data.Result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
    data.Result.WbcChart = curve(256, 50.0);
    data.Result.RbcChart = curve(256, 80.0);
    data.Result.PltChart = curve(256, 20.0);
    data.Result.DiffX = curve(1000, 255.0);
    data.Result.DiffY = curve(1000, 200.0);
    data.Result.DiffZ = curve(1000, 100.0);
    data.Result.DiffType = curve(1000, 5.0);
    data.Research.Aly = 0.1;
    return data;
}

QList<QList<SampleData>> makeBatches(int batches, int perBatch)
{
    QList<QList<SampleData>> all;
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0), Qt::LocalTime);
    int number = 0;
    for (int b = 0; b < batches; ++b) {
        QList<SampleData> batch;
        for (int s = 0; s < perBatch; ++s, ++number)
            batch << syntheticSample(number, start.addSecs(number * 7));
        all << batch;
    }
    return all;
}

bool prepare(QSqlQuery &query, const QString &sql)
{
    if (query.prepare(sql))
        return true;
    std::fprintf(stderr, "prepare failed: %s\n", qPrintable(query.lastError().text()));
    return false;
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QVariant blob(const QVector<double> &values)
{
    QByteArray bytes;
    vectorToByteArray(values, bytes);
    return bytes;
}

// The same three rows per sample with statements prepared once.
bool rawInsert(QSqlDatabase db, const QList<QList<SampleData>> &batches)
{
    QSqlQuery sample(db);
    QSqlQuery research(db);
    QSqlQuery result(db);
    if (!prepare(sample,
            QStringLiteral("insert into E_Sample (SampleNo, PatientNo, Name, Gender, BirthDay, Age, AgeType, "
                           "PatientType, Department, BedNo, Ward, Clinician, DrawTime, DeliveryTime, ReportTime, "
                           "OperateTime, Operator, Checker, Mode, BloodPattern, RefGroup, Comment, State, Match, "
                           "ClinicalDiagnosis) values (")
                + placeholders(25) + QStringLiteral(")"))
        || !prepare(research,
            QStringLiteral("insert into E_ResearchParaResult (SampleId, Aly, Lic, Blast, NRBC, PLTClump, Lip, AlyPer, "
                           "LicPer, BlastPer, NRBCPer, PLTClumpPer, LipPer, NLR, PLR, NeuX, NeuY, NeuZ, LymX, LymY, "
                           "LymZ, MonX, MonY, MonZ, MI, RDWI, GKI) values (")
                + placeholders(27) + QStringLiteral(")"))
        || !prepare(result,
            QStringLiteral("insert into E_SampleResult (SampleId, Wbc, Lym, Mid, Mon, Eos, Bas, Gran, Lymper, Midper, "
                           "Monper, Eosper, Basper, Granper, Rbc, Hgb, Hct, Mcv, Mch, Mchc, Rdwcv, Rdwsd, Plt, Mpv, "
                           "Pdw, Pct, Plcc, Plcr, RefRange, WbcChart, WbcChartPix, WbcLd, WbcT1, WbcT2, WbcUd, "
                           "RbcChart, RbcChartPix, RbcLd, RbcUd, PltChart, PltChartPix, PltLd, PltUd, ValueFlag, "
                           "ValueUnit, DiffChartPix, BasoChartPix, DiffDataFileName, BaseType, DeviceType) values (")
                + placeholders(50) + QStringLiteral(")")))
        return false;

    for (const QList<SampleData> &batch : batches) {
        if (!db.transaction())
            return false;
        for (const SampleData &data : batch) {
            const SampleInfo &info = data.Info;
            const QVariantList sampleValues = {info.SampleNo, info.PatientNo, info.Name, info.Gender, -1, info.Age,
                info.AgeType, info.PatientType, info.Department, info.BedNo, info.Ward, info.Clinician,
                qint64(SampleTable::NO_TIME), qint64(SampleTable::NO_TIME), qint64(SampleTable::NO_TIME),
                qint64(SampleTable::toStoredTime(info.OperateTime)), info.Operator, info.Checker, info.Mode,
                info.BloodPattern, 0, info.Comment, 0, 1, info.ClinicalDiagnosis};
            for (const QVariant &value : sampleValues)
                sample.addBindValue(value);
            if (!sample.exec())
                return false;
            const QVariant id = sample.lastInsertId();

            research.addBindValue(id);
            for (int i = 0; i < 26; ++i)
                research.addBindValue(i == 0 ? data.Research.Aly : -1.0);
            if (!research.exec())
                return false;

            result.addBindValue(id);
            for (int i = 0; i < 27; ++i)
                result.addBindValue(data.Result.Para.Values.at(i));
            result.addBindValue(data.Result.Para.RefRange);
            const SampleResultData &charts = data.Result;
            result.addBindValue(blob(charts.WbcChart));
            for (const QVariant &value : {QVariant(charts.WbcChartPix), QVariant(charts.WbcLd), QVariant(charts.WbcT1),
                     QVariant(charts.WbcT2), QVariant(charts.WbcUd)})
                result.addBindValue(value);
            result.addBindValue(blob(charts.RbcChart));
            for (const QVariant &value :
                {QVariant(charts.RbcChartPix), QVariant(charts.RbcLd), QVariant(charts.RbcUd)})
                result.addBindValue(value);
            result.addBindValue(blob(charts.PltChart));
            for (const QVariant &value :
                {QVariant(charts.PltChartPix), QVariant(charts.PltLd), QVariant(charts.PltUd)})
                result.addBindValue(value);
            result.addBindValue(data.Result.Para.ValueFlag);
            result.addBindValue(data.Result.Para.ValueUnit);
            result.addBindValue(charts.DiffChartPix);
            result.addBindValue(charts.BasoChartPix);
            // A file name as long as the intake's.
            result.addBindValue(QStringLiteral("00000000-0000-0000-0000-%1").arg(id.toLongLong(), 12, 10, QLatin1Char('0')));
            result.addBindValue(0);
            result.addBindValue(3);
            if (!result.exec())
                return false;
        }
        if (!db.commit())
            return false;
    }
    return true;
}

// The processor time of every thread of the process: the intake writes its
// files on a pool thread. On a busy machine it varies less than the time
// on the clock.
double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

int countRows(QSqlDatabase db, const QString &table)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select count(*) from ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}
// One round on a fresh program folder: the intake into its base database,
// then the raw inserts into a copy of the empty database. Seconds of each,
// or false when something was not stored.
bool runRound(const QList<QList<SampleData>> &data, int total, double &intakeSeconds, double &rawSeconds,
    double &intakeCpu, double &rawCpu)
{
    TestProgramDir dir;
    SingletonManager::resetForTests();
    // The hub's LIS server listens on a port of the system's choosing.
    if (!dir.isValid()
        || !SettingFile::writeValue(
            QString::fromLatin1(SettingFile::FileName), QStringLiteral("LISSetting/HostPort"), QStringLiteral("0"))) {
        std::fprintf(stderr, "cannot write the settings file\n");
        return false;
    }
    SingletonManager *hub = SingletonManager::instance();
    if (!hub->database()->initBaseDatabase()) {
        std::fprintf(stderr, "cannot create the base database\n");
        return false;
    }
    const QString rawPath = dir.filePath(QStringLiteral("/raw.db"));
    if (!QFile::copy(dir.filePath(QStringLiteral("/base.db")), rawPath)) {
        std::fprintf(stderr, "cannot copy the empty database\n");
        return false;
    }
    QVector<ParaUnitInfo> units;
    for (int index = 0; index < PARA_COUNT; ++index) {
        ParaUnitInfo unit;
        unit.ParaID = index;
        units << unit;
    }
    hub->settings()->setParaUnits(units);

    bool ok = true;
    {
        ResultIntake intake;
        QElapsedTimer timer;
        timer.start();
        const double cpuAtStart = processCpuSeconds();
        for (const QList<SampleData> &batch : data) {
            for (const SampleData &sample : batch)
                hub->enqueueSample(sample);
            intake.dataUpdate(DATA_UPDATE_SAMPLES);
        }
        intakeSeconds = timer.nsecsElapsed() / 1e9;
        intakeCpu = processCpuSeconds() - cpuAtStart;
        if (countRows(Manager_DataBase::getDatabase(BASE_DATABASE), QStringLiteral("E_SampleResult")) != total) {
            std::fprintf(stderr, "the intake did not store every sample\n");
            ok = false;
        }

        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kRawConnection);
        raw.setDatabaseName(rawPath);
        if (ok && raw.open()) {
            timer.restart();
            const double rawCpuAtStart = processCpuSeconds();
            ok = rawInsert(raw, data);
            rawSeconds = timer.nsecsElapsed() / 1e9;
            rawCpu = processCpuSeconds() - rawCpuAtStart;
            ok = ok && countRows(raw, QStringLiteral("E_SampleResult")) == total;
            raw.close();
            if (!ok)
                std::fprintf(stderr, "the raw inserts failed\n");
        }
    }
    SingletonManager::resetForTests();
    removeTestConnections({kRawConnection});
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int batches = args.size() > 1 ? args.at(1).toInt() : 200;
    const int perBatch = args.size() > 2 ? args.at(2).toInt() : 10;
    if (batches <= 0 || perBatch <= 0) {
        std::fprintf(stderr, "usage: bench_intake [batches [samples per batch]]\n");
        return 2;
    }
    const int total = batches * perBatch;

    const QList<QList<SampleData>> data = makeBatches(batches, perBatch);
    std::printf("%d batches of %d samples (%d samples), 3 histograms x 256 channels, 1000 DIFF points each; "
                "best of %d rounds\n",
        batches, perBatch, total, kRounds);

    // Other load on the machine only slows a round down: each figure is the
    // best of its rounds.
    QStringList folders = {QString()};
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
        folders << QStringLiteral("/dev/shm");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    for (const QString &folder : qAsConst(folders)) {
        if (folder.isEmpty())
            std::printf("program folder in %s\n", qPrintable(QDir::tempPath()));
        else {
            qputenv("TMPDIR", folder.toLocal8Bit());
            std::printf("program folder in %s (tmpfs)\n", qPrintable(folder));
        }
        double intakeSeconds = 0;
        double rawSeconds = 0;
        double intakeCpu = 0;
        double rawCpu = 0;
        for (int round = 0; round < kRounds; ++round) {
            double intake = 0;
            double raw = 0;
            double intakeRoundCpu = 0;
            double rawRoundCpu = 0;
            if (!runRound(data, total, intake, raw, intakeRoundCpu, rawRoundCpu))
                return 1;
            intakeSeconds = round == 0 ? intake : std::min(intakeSeconds, intake);
            rawSeconds = round == 0 ? raw : std::min(rawSeconds, raw);
            intakeCpu = round == 0 ? intakeRoundCpu : std::min(intakeCpu, intakeRoundCpu);
            rawCpu = round == 0 ? rawRoundCpu : std::min(rawCpu, rawRoundCpu);
        }

        const double intakeRate = total / intakeSeconds;
        const double rawRate = total / rawSeconds;
        std::printf("  %-52s %10.0f samples/s  %8.1f us/sample\n", "intake (enqueue + ResultIntake, with data files)",
            intakeRate, 1e6 / intakeRate);
        std::printf("  %-52s %10.0f samples/s  %8.1f us/sample\n", "raw prepared inserts of the same rows", rawRate,
            1e6 / rawRate);
        std::printf("  ratio intake / raw: %.2f (target >= 0.80)\n", intakeRate / rawRate);
        std::printf("  processor time, all threads: intake %.1f us/sample, raw %.1f us/sample, ratio %.2f\n",
            1e6 * intakeCpu / total, 1e6 * rawCpu / total, rawCpu / intakeCpu);
    }
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    return 0;
}
