/*
 * Lays out one QC file and its runs as a single CSV text in memory, then encodes and saves it in
 * one go. The shown parameters are reduced to one sorted list of ids, and the name, target, limit
 * and run lines all walk that list, so column n means the same parameter throughout. A missing
 * value becomes an empty field, never a skipped one. Each line goes through the same helper, which
 * quotes its fields; the guard against formulas is applied earlier, to the two free texts alone.
 */
#include "common/QcCsvExport.h"

#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/ProgramDir.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/UtilityFunctions.h"

#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QSaveFile>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

namespace {

const QLatin1Char kSeparator(',');

// The row of parameter p among a run's rows; nullptr when it has none (NLR
// and PLR never have one).
const ResultItemInfo *parameterRow(const QVector<ResultItemInfo> &rows, int p)
{
    // Tries index p first, which hits when rows lie in parameter order; the loop below finds the
    // row wherever else it stands.
    if (p < rows.size() && rows.at(p).Kind == 0 && rows.at(p).ParaIndex == p)
        return &rows.at(p);
    for (const ResultItemInfo &row : rows) {
        if (row.Kind == 0 && row.ParaIndex == p)
            return &row;
    }
    return nullptr;
}

// Target and limit of the file from a row's range "low-high" as displayed:
// the middle of the range and its half width, at the decimals of the unit in
// use. The separator is the first "-" after the first character, so a
// negative lower limit reads right. Nothing when the row has no range.
bool targetAndLimit(const ResultItemInfo *row, int decimals, QString &target, QString &limit)
{
    if (!row)
        return false;
    // For "-1.0-2.0" the search from index 1 finds the dash at 4, giving low -1.0 and high 2.0, so
    // target 0.5 and limit 1.5. An empty range finds none.
    const int separator = row->Range.indexOf(QLatin1Char('-'), 1);
    if (separator < 0)
        return false;
    bool lowOk = false;
    bool highOk = false;
    const double low = row->Range.left(separator).toDouble(&lowOk);
    const double high = row->Range.mid(separator + 1).toDouble(&highOk);
    if (!lowOk || !highOk)
        return false;
    const double middle = (low + high) * 0.5;
    target = QString::number(middle, 'f', decimals);
    limit = QString::number(high - middle, 'f', decimals);
    return true;
}

// Fields must arrive unquoted, since quoting happens here and a second pass would double the
// quotes.
QString line(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(kSeparator);
}

} // namespace

QString csvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); }))
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Looks at the first character only: "-12" becomes "'-12", while "A-12" stays as it is. Apply it
// before csvField, because afterwards the first character may be the opening quote.
QString csvTextField(const QString &text)
{
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStart.contains(text.at(0)))
        return QLatin1Char('\'') + text;
    return text;
}

bool exportLjQcCsv(const QcLjInfo &info, const QList<QcLjResultInfo> &runs, const QList<QVector<ResultItemInfo>> &rows)
{
    // The target and limit lines read rows.first(), which needs at least one run.
    if (rows.isEmpty())
        return false;
    QTextCodec *codec = QTextCodec::codecForName("GBK");
    if (!codec)
        return false;
    const SettingInterface *settings = SingletonManager::instance()->settings();

    // Ids outside the standard range or listed twice are dropped here, so each parameter gets at
    // most one column.
    QVector<int> paras;
    for (int id : settings->shownParaIds()) {
        if (id >= 0 && id < STANDARD_PARA_COUNT && !paras.contains(id))
            paras << id;
    }
    std::sort(paras.begin(), paras.end());

    const QString folder = programPath(QStringLiteral("/export"));
    if (!QDir().mkpath(folder))
        return false;
    const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hhmmss")) + ".csv";

    // Three leading cells match the run number, date and time that start each run line.
    QStringList names = {QStringLiteral("/"), QObject::tr("Date"), QObject::tr("Time")};
    QStringList targets = {QObject::tr("Target"), QStringLiteral("/"), QStringLiteral("/")};
    QStringList limits = {QObject::tr("Limit"), QStringLiteral("/"), QStringLiteral("/")};
    for (int p : qAsConst(paras)) {
        names << SettingInterface::parameterName(p) + QLatin1Char('(') + settings->currentUnit(p) + QLatin1Char(')');
        QString target;
        QString limit;
        // The result can be ignored: both texts are set only on success, so a parameter without a
        // range gets two empty cells.
        targetAndLimit(parameterRow(rows.first(), p), settings->currentDecimals(p), target, limit);
        targets << target;
        limits << limit;
    }

    QString text;
    text += line({QObject::tr("File No."), QObject::tr("Lot No."), QObject::tr("Level"), QObject::tr("Exp.Date"),
                QObject::tr("Analysis Mode"), QObject::tr("Sample ID")})
        + QLatin1Char('\r');
    text += line({QString::number(info.FileNo), csvTextField(info.LotNo), qcLevelText(info.Level),
                settings->dateText(info.ExpDate), bloodModeText(info.Mode), csvTextField(info.SampleId)})
        + QStringLiteral("\r\r\n");
    text += line(names) + QLatin1Char('\r');
    text += line(targets) + QLatin1Char('\r');
    text += line(limits) + QLatin1Char('\r');
    for (int k = 0; k < runs.size(); ++k) {
        const QDateTime &date = runs.at(k).OperateDate;
        QStringList fields = {
            QString::number(k + 1), settings->dateText(date.date()), date.time().toString(QStringLiteral("hh:mm:ss"))};
        // value(k) yields an empty vector when rows is shorter than runs; that run then keeps its
        // number, date and time, with empty results.
        const QVector<ResultItemInfo> runRows = rows.value(k);
        for (int p : qAsConst(paras)) {
            const ResultItemInfo *row = parameterRow(runRows, p);
            fields << (row ? row->Result : QString());
        }
        text += line(fields) + QLatin1Char('\r');
    }

    // Written whole or not at all: a failed export leaves no partial file
    // and no earlier file of the same name damaged.
    QSaveFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = codec->fromUnicode(text);
    // Compares encoded bytes, not characters, as a GBK character may take two; a failed write
    // returns -1 and fails the test too.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}
