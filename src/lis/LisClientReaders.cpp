// The readers of received result messages: segment parsers and the appliers
// that move the collected observations into the sample or QC record.

#include "lis/LisClient.h"

#include "lis/Hl7Base64.h"
#include "lis/Hl7Escape.h"
#include "lis/Hl7Fields.h"

#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// ---- Field values ----

// The text of a field an operator or a patient record supplied: it was sent
// escaped.
QString enteredText(const QString &text)
{
    return hl7Unescape(text);
}

// The last "^" component of a value (the whole value when it has none).
QStringRef lastComponent(const QString &value)
{
    return value.midRef(hl7LastComponentStart(value.constData(), value.size()));
}

bool readInt(const QStringRef &text, int &out)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        out = value;
    return ok;
}

// A kind code (differential kind, QC mark) as analyzers write it: a whole
// number, also written as a decimal ("5.0") or with blanks around it. A text
// that is no whole number leaves out as it was.
bool readWholeNumber(const QStringRef &text, int &out)
{
    if (readInt(text, out))
        return true;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 2147483647.0)
        return false;
    out = int(value);
    return true;
}

bool readDouble(const QStringRef &text, double &out)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Exactly `count` ASCII digits from text[pos] as a number; -1 otherwise.
int digits(const QString &text, int pos, int count)
{
    int value = 0;
    for (int i = pos; i < pos + count; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "yyyyMMdd" at the start of text.
bool readDate(const QString &text, QDate &out)
{
    if (text.size() < 8)
        return false;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 4, 2);
    const int day = digits(text, 6, 2);
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return false;
    out = QDate(year, month, day);
    return true;
}

// "yyyyMMddhhmmss", local time. The date part is taken on its own so that a
// birthday survives a time that does not exist locally.
bool readDateTimeParts(const QString &text, QDate &date, QTime &time)
{
    if (text.size() != 14)
        return false;
    QDate d;
    if (!readDate(text, d))
        return false;
    const int hour = digits(text, 8, 2);
    const int minute = digits(text, 10, 2);
    const int second = digits(text, 12, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return false;
    date = d;
    time = QTime(hour, minute, second);
    return true;
}

// An empty field clears the time; a field of another form leaves it.
void readDateTimeField(const Hl7Fields &fields, int n, QDateTime &out)
{
    if (!fields.has(n))
        return;
    if (fields.isEmpty(n)) {
        out = invalidDateTime();
        return;
    }
    QDate date;
    QTime time;
    if (!readDateTimeParts(fields.text(n), date, time))
        return;
    const QDateTime dateTime(date, time, Qt::LocalTime);
    if (dateTime.isValid())
        out = dateTime;
}

void readEnteredField(const Hl7Fields &fields, int n, QString &out)
{
    if (fields.has(n))
        out = enteredText(fields.text(n));
}

void readPlainField(const Hl7Fields &fields, int n, QString &out)
{
    if (fields.has(n))
        out = fields.text(n);
}

void readIntField(const Hl7Fields &fields, int n, int &out)
{
    if (fields.has(n)) {
        const QString text = fields.text(n);
        readInt(QStringRef(&text), out);
    }
}

// ---- Base64 ----

// Replaces values by the little-endian elements in the Base64 text; a
// remainder shorter than one element is dropped. False, with values
// untouched, for a text that is not Base64.
template<typename T> bool base64ToVector(const QStringRef &text, QVector<T> &values)
{
    const int bytes = hl7Base64DecodedSize(text.unicode(), text.size());
    if (bytes < 0)
        return false;
    const int count = bytes / static_cast<int>(sizeof(T));
    // Decoded straight into the elements' memory, with room for the slack.
    QVector<T> decoded(count + (bytes % int(sizeof(T)) + kHl7Base64Slack) / int(sizeof(T)) + 1);
    uchar *raw = reinterpret_cast<uchar *>(decoded.data());
    if (!hl7DecodeBase64(text.unicode(), text.size(), raw))
        return false;
    decoded.resize(count);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    for (T &value : decoded)
        value = qFromLittleEndian(value);
#endif
    values.swap(decoded);
    return true;
}

// Appends values[from, to) to target, clipped to the values there are.
template<typename T> void appendRange(QVector<T> &target, const QVector<T> &values, int from, int to)
{
    to = qMin(to, values.size());
    if (from < to)
        target.append(values.mid(from, to - from));
}

// ---- Observation rules ----

// What one observation of a received result sets.
enum class Action {
    Histogram, // Base64 doubles of the last component replace a curve
    Picture, // the last component is a picture text (Base64)
    DiffCount,
    DiffPoints,
    BasoCount,
    BasoPoints,
    BasoColours,
    RefGroup,
    Remark,
    Age,
    BloodMode,
    TestMode,
    DeviceType,
    BaseType,
    Discriminator,
    Parameter,
    Research,
};

// Histograms, pictures and discriminator positions of the result record.
enum ResultField {
    WBC_CHART,
    RBC_CHART,
    PLT_CHART,
    WBC_PIX,
    RBC_PIX,
    PLT_PIX,
    DIFF_PIX,
    BASO_PIX,
    WBC_LD,
    WBC_T1,
    WBC_T2,
    WBC_UD,
    RBC_LD,
    RBC_UD,
    PLT_LD,
    PLT_UD,
};

// One line of an observation table: the rule applies to a row whose OBX-3
// contains code and, when also is set, also. index is the parameter index or
// a ResultField, by action; research the field of a research value.
struct ObsRule
{
    const char *code;
    const char *also;
    Action action;
    int index;
    double ResearchParaResultInfo::*research = nullptr;
};

// A sample's observations in the order they are tested.
const ObsRule kSampleRules[] = {
    {"15000", nullptr, Action::Histogram, WBC_CHART},
    {"15050", nullptr, Action::Histogram, RBC_CHART},
    {"15100", nullptr, Action::Histogram, PLT_CHART},
    {"15008", nullptr, Action::Picture, WBC_PIX},
    {"15053", nullptr, Action::Picture, RBC_PIX},
    {"15113", nullptr, Action::Picture, PLT_PIX},
    {"15203", nullptr, Action::DiffCount, 0},
    {"15200", nullptr, Action::Picture, DIFF_PIX},
    {"15201", nullptr, Action::DiffPoints, 0},
    {"15253", nullptr, Action::BasoCount, 0},
    {"15250", nullptr, Action::Picture, BASO_PIX},
    {"15251", nullptr, Action::BasoPoints, 0},
    {"15252", nullptr, Action::BasoColours, 0},
    {"01002", nullptr, Action::RefGroup, 0},
    {"01001", nullptr, Action::Remark, 0},
    {"30525-0", nullptr, Action::Age, 0},
    {"08002", nullptr, Action::BloodMode, 0},
    {"08003", nullptr, Action::TestMode, 0},
    {"64-001", nullptr, Action::DeviceType, 0},
    {"64-002", nullptr, Action::BaseType, 0},
    {"6690-2", nullptr, Action::Parameter, PARA_WBC},
    {"15001", nullptr, Action::Discriminator, WBC_LD},
    {"15003", nullptr, Action::Discriminator, WBC_T1},
    {"15004", nullptr, Action::Discriminator, WBC_T2},
    {"15002", nullptr, Action::Discriminator, WBC_UD},
    {"789-8", nullptr, Action::Parameter, PARA_RBC},
    {"15051", nullptr, Action::Discriminator, RBC_LD},
    {"15052", nullptr, Action::Discriminator, RBC_UD},
    {"777-3", nullptr, Action::Parameter, PARA_PLT},
    {"15111", nullptr, Action::Discriminator, PLT_LD},
    {"15112", nullptr, Action::Discriminator, PLT_UD},
    {"26477-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::Aly},
    {"13046-8", nullptr, Action::Research, 0, &ResearchParaResultInfo::AlyPer},
    {"10000", nullptr, Action::Research, 0, &ResearchParaResultInfo::Lic},
    {"10001", nullptr, Action::Research, 0, &ResearchParaResultInfo::LicPer},
    {"26478-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::Blast},
    {"26478-1", nullptr, Action::Research, 0, &ResearchParaResultInfo::BlastPer},
    {"26479-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::NRBC},
    {"26479-1", nullptr, Action::Research, 0, &ResearchParaResultInfo::NRBCPer},
    {"26480-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::PLTClump},
    {"26480-1", nullptr, Action::Research, 0, &ResearchParaResultInfo::PLTClumpPer},
    {"26481-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::Lip},
    {"26481-1", nullptr, Action::Research, 0, &ResearchParaResultInfo::LipPer},
    {"8080-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::NLR},
    {"8081-1", nullptr, Action::Research, 0, &ResearchParaResultInfo::PLR},
    {"26482-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::NeuX},
    {"26483-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::NeuY},
    {"26484-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::NeuZ},
    {"26485-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::LymX},
    {"26486-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::LymY},
    {"26487-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::LymZ},
    {"26488-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::MonX},
    {"26489-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::MonY},
    {"26490-0", nullptr, Action::Research, 0, &ResearchParaResultInfo::MonZ},
    {"8082-2", nullptr, Action::Research, 0, &ResearchParaResultInfo::MI},
    {"8083-3", nullptr, Action::Research, 0, &ResearchParaResultInfo::RDWI},
    {"8084-4", nullptr, Action::Research, 0, &ResearchParaResultInfo::GKI},
    {"731-0", nullptr, Action::Parameter, PARA_LYMPH_NUM},
    {"10027", nullptr, Action::Parameter, PARA_MID_NUM},
    {"10028", nullptr, Action::Parameter, PARA_NEUT_NUM},
    // "10029" is both Neut# and Mid%; the name in OBX-3 tells them apart.
    {"10029", "Neu", Action::Parameter, PARA_NEUT_NUM},
    {"736-9", nullptr, Action::Parameter, PARA_LYMPH_PER},
    {"10029", "Mid", Action::Parameter, PARA_MID_PER},
    {"742-7", nullptr, Action::Parameter, PARA_MON_NUM},
    {"711-2", nullptr, Action::Parameter, PARA_EOS_NUM},
    {"704-7", nullptr, Action::Parameter, PARA_BAS_NUM},
    {"5905-5", nullptr, Action::Parameter, PARA_MON_PER},
    {"713-8", nullptr, Action::Parameter, PARA_EOS_PER},
    {"706-2", nullptr, Action::Parameter, PARA_BAS_PER},
    {"10030", nullptr, Action::Parameter, PARA_NEUT_PER},
    {"10031", nullptr, Action::Parameter, PARA_NEUT_PER},
    {"718-7", nullptr, Action::Parameter, PARA_HGB},
    {"4544-3", nullptr, Action::Parameter, PARA_HCT},
    {"787-2", nullptr, Action::Parameter, PARA_MCV},
    {"786-4", nullptr, Action::Parameter, PARA_MCHC},
    {"785-6", nullptr, Action::Parameter, PARA_MCH},
    {"788-0", nullptr, Action::Parameter, PARA_RDW_CV},
    {"21000-5", nullptr, Action::Parameter, PARA_RDW_SD},
    {"32623-1", nullptr, Action::Parameter, PARA_MPV},
    {"32207-3", nullptr, Action::Parameter, PARA_PDW},
    {"10002", nullptr, Action::Parameter, PARA_PCT},
    {"10013", nullptr, Action::Parameter, PARA_PLCC},
    {"10014", nullptr, Action::Parameter, PARA_PLCR},
};

// A QC run's observations in the order they are tested: no reference group,
// remark, age or research values, and the parameters in an order of their own.
const ObsRule kQcRules[] = {
    {"15000", nullptr, Action::Histogram, WBC_CHART},
    {"15050", nullptr, Action::Histogram, RBC_CHART},
    {"15100", nullptr, Action::Histogram, PLT_CHART},
    {"15008", nullptr, Action::Picture, WBC_PIX},
    {"15053", nullptr, Action::Picture, RBC_PIX},
    {"15113", nullptr, Action::Picture, PLT_PIX},
    {"15203", nullptr, Action::DiffCount, 0},
    {"15200", nullptr, Action::Picture, DIFF_PIX},
    {"15201", nullptr, Action::DiffPoints, 0},
    {"15253", nullptr, Action::BasoCount, 0},
    {"15250", nullptr, Action::Picture, BASO_PIX},
    {"15251", nullptr, Action::BasoPoints, 0},
    {"15252", nullptr, Action::BasoColours, 0},
    {"08002", nullptr, Action::BloodMode, 0},
    {"08003", nullptr, Action::TestMode, 0},
    {"64-001", nullptr, Action::DeviceType, 0},
    {"64-002", nullptr, Action::BaseType, 0},
    {"6690-2", nullptr, Action::Parameter, PARA_WBC},
    {"15001", nullptr, Action::Discriminator, WBC_LD},
    {"15003", nullptr, Action::Discriminator, WBC_T1},
    {"15004", nullptr, Action::Discriminator, WBC_T2},
    {"15002", nullptr, Action::Discriminator, WBC_UD},
    {"789-8", nullptr, Action::Parameter, PARA_RBC},
    {"15051", nullptr, Action::Discriminator, RBC_LD},
    {"15052", nullptr, Action::Discriminator, RBC_UD},
    {"777-3", nullptr, Action::Parameter, PARA_PLT},
    {"15111", nullptr, Action::Discriminator, PLT_LD},
    {"15112", nullptr, Action::Discriminator, PLT_UD},
    {"731-0", nullptr, Action::Parameter, PARA_LYMPH_NUM},
    {"10027", nullptr, Action::Parameter, PARA_MID_NUM},
    {"742-7", nullptr, Action::Parameter, PARA_MON_NUM},
    {"711-2", nullptr, Action::Parameter, PARA_EOS_NUM},
    {"704-7", nullptr, Action::Parameter, PARA_BAS_NUM},
    {"10028", nullptr, Action::Parameter, PARA_NEUT_NUM},
    {"10029", "Neu", Action::Parameter, PARA_NEUT_NUM},
    {"736-9", nullptr, Action::Parameter, PARA_LYMPH_PER},
    {"10029", "Mid", Action::Parameter, PARA_MID_PER},
    {"5905-5", nullptr, Action::Parameter, PARA_MON_PER},
    {"713-8", nullptr, Action::Parameter, PARA_EOS_PER},
    {"706-2", nullptr, Action::Parameter, PARA_BAS_PER},
    {"10030", nullptr, Action::Parameter, PARA_NEUT_PER},
    {"10031", nullptr, Action::Parameter, PARA_NEUT_PER},
    {"718-7", nullptr, Action::Parameter, PARA_HGB},
    {"4544-3", nullptr, Action::Parameter, PARA_HCT},
    {"787-2", nullptr, Action::Parameter, PARA_MCV},
    {"786-4", nullptr, Action::Parameter, PARA_MCHC},
    {"785-6", nullptr, Action::Parameter, PARA_MCH},
    {"788-0", nullptr, Action::Parameter, PARA_RDW_CV},
    {"21000-5", nullptr, Action::Parameter, PARA_RDW_SD},
    {"32623-1", nullptr, Action::Parameter, PARA_MPV},
    {"32207-3", nullptr, Action::Parameter, PARA_PDW},
    {"10002", nullptr, Action::Parameter, PARA_PCT},
    {"10013", nullptr, Action::Parameter, PARA_PLCC},
    {"10014", nullptr, Action::Parameter, PARA_PLCR},
};

// The first rule whose code (and second text) OBX-3 contains; -1 for none.
int findRule(const ObsRule *rules, int count, const QString &name)
{
    for (int i = 0; i < count; ++i) {
        const ObsRule &rule = rules[i];
        if (name.contains(QLatin1String(rule.code))
            && (rule.also == nullptr || name.contains(QLatin1String(rule.also))))
            return i;
    }
    return -1;
}

// findRule through a per-thread memo: a message names the same few dozen
// observations every time, and scanning every code for every row would cost
// several times the rest of the reading. The memo is bounded, so a peer that
// sends endless new names only makes its rows take the scan.
int ruleOf(const ObsRule *rules, int count, const QString &name)
{
    constexpr int kMemoLimit = 512;
    constexpr int kMemoNameLimit = 128;
    thread_local QHash<QString, int> sampleMemo;
    thread_local QHash<QString, int> qcMemo;
    QHash<QString, int> &memo = rules == kSampleRules ? sampleMemo : qcMemo;
    const auto found = memo.constFind(name);
    if (found != memo.constEnd())
        return found.value();
    const int rule = findRule(rules, count, name);
    if (memo.size() < kMemoLimit && name.size() <= kMemoNameLimit)
        memo.insert(name, rule);
    return rule;
}

// Where the appliers write. info and research are null for a QC run, qc is
// null for a sample.
struct ApplyTarget
{
    SampleResultData &result;
    SampleInfo *info = nullptr;
    ResearchParaResultInfo *research = nullptr;
    QcLjInfo *qc = nullptr;
};

// Working data of one applier call.
struct Working
{
    QString units[STANDARD_PARA_COUNT];
    QString ranges[STANDARD_PARA_COUNT];
    int diffCount = -1;
    int basoCount = -1;
    QStringRef diffPoints;
    QStringRef basoPoints;
    QStringRef basoColours;
};

QVector<double> *curveOf(SampleResultData &result, int field)
{
    switch (field) {
    case WBC_CHART:
        return &result.WbcChart;
    case RBC_CHART:
        return &result.RbcChart;
    case PLT_CHART:
        return &result.PltChart;
    default:
        return nullptr;
    }
}

QString *pictureOf(SampleResultData &result, int field)
{
    switch (field) {
    case WBC_PIX:
        return &result.WbcChartPix;
    case RBC_PIX:
        return &result.RbcChartPix;
    case PLT_PIX:
        return &result.PltChartPix;
    case DIFF_PIX:
        return &result.DiffChartPix;
    case BASO_PIX:
        return &result.BasoChartPix;
    default:
        return nullptr;
    }
}

int *discriminatorOf(SampleResultData &result, int field)
{
    switch (field) {
    case WBC_LD:
        return &result.WbcLd;
    case WBC_T1:
        return &result.WbcT1;
    case WBC_T2:
        return &result.WbcT2;
    case WBC_UD:
        return &result.WbcUd;
    case RBC_LD:
        return &result.RbcLd;
    case RBC_UD:
        return &result.RbcUd;
    case PLT_LD:
        return &result.PltLd;
    case PLT_UD:
        return &result.PltUd;
    default:
        return nullptr;
    }
}

bool isBase64(const QStringRef &text)
{
    QByteArray bytes;
    return hl7DecodeBase64(text.unicode(), text.size(), bytes);
}

void applyRow(const ObsRule &rule, const ResultItemInfo &row, ApplyTarget &target, Working &work)
{
    SampleParameter &para = target.result.Para;
    const QStringRef value(&row.Result);
    switch (rule.action) {
    case Action::Histogram:
        base64ToVector<double>(lastComponent(row.Result), *curveOf(target.result, rule.index));
        break;
    case Action::Picture: {
        const QStringRef picture = lastComponent(row.Result);
        if (isBase64(picture))
            *pictureOf(target.result, rule.index) = picture.isEmpty() ? QStringLiteral("") : picture.toString();
        break;
    }
    case Action::DiffCount:
        readInt(value, work.diffCount);
        break;
    case Action::DiffPoints:
        work.diffPoints = lastComponent(row.Result);
        break;
    case Action::BasoCount:
        readInt(value, work.basoCount);
        break;
    case Action::BasoPoints:
        work.basoPoints = lastComponent(row.Result);
        break;
    case Action::BasoColours:
        work.basoColours = lastComponent(row.Result);
        break;
    case Action::RefGroup:
        readInt(value, target.info->RefGroup);
        break;
    case Action::Remark:
        target.info->Comment = hl7Unescape(row.Result);
        break;
    case Action::Age:
        if (value.isEmpty())
            target.info->Age = -1;
        else
            readInt(value, target.info->Age);
        readInt(QStringRef(&row.Unit), target.info->AgeType);
        break;
    case Action::BloodMode: {
        const int mode = value.contains(QLatin1Char('W')) ? BLOOD_MODE_WHOLE_BLOOD : BLOOD_MODE_PRE_DILUTED;
        (target.qc ? target.qc->Mode : target.info->Mode) = mode;
        break;
    }
    case Action::TestMode: {
        const int pattern = value.contains(QLatin1String("DIFF")) ? TEST_MODE_CBC_DIFF : TEST_MODE_CBC;
        (target.qc ? target.qc->Spare : target.info->BloodPattern) = pattern;
        break;
    }
    case Action::DeviceType:
        readWholeNumber(value, para.DeviceType);
        break;
    case Action::BaseType:
        readWholeNumber(value, para.BaseType);
        break;
    case Action::Discriminator:
        readInt(value, *discriminatorOf(target.result, rule.index));
        break;
    case Action::Parameter: {
        const int i = rule.index;
        // A value marked "*" is kept (when it is a number at all) but stays
        // not valid; a later row for the same parameter never takes back a
        // valid mark. A value that is no number is no value.
        if (i < para.Values.size() && readDouble(value, para.Values[i]) && !value.contains(QLatin1Char('*'))
            && i < para.ValueFlag.size())
            para.ValueFlag[i] = QLatin1Char('2');
        work.units[i] = row.Unit;
        work.ranges[i] = row.Range;
        break;
    }
    case Action::Research:
        readDouble(value, target.research->*rule.research);
        break;
    }
}

// Splits decoded scattergram points into their series: the first `per`
// values to the first series, the next `per` to the second and so on, the
// rest to the last series.
void decodeScattergrams(const Working &work, SampleResultData &result)
{
    QVector<double> points;
    if (!work.diffPoints.isEmpty() && work.diffCount > 0 && base64ToVector<double>(work.diffPoints, points)) {
        const int per = points.size() / work.diffCount;
        appendRange(result.DiffX, points, 0, per);
        appendRange(result.DiffY, points, per, 2 * per);
        appendRange(result.DiffZ, points, 2 * per, 3 * per);
        appendRange(result.DiffType, points, 3 * per, points.size());
    }
    if (!work.basoPoints.isEmpty() && work.basoCount >= 1 && base64ToVector<double>(work.basoPoints, points)) {
        const int per = points.size() / work.basoCount;
        appendRange(result.BasoX, points, 0, per);
        appendRange(result.BasoY, points, per, points.size());
    }
    // The colours go out as "Color" followed directly by the Base64 text in
    // the last component; the word is not part of the data.
    QStringRef colours = work.basoColours;
    if (colours.startsWith(QLatin1String("Color")))
        colours = colours.mid(5);
    QVector<int> colourValues;
    if (!colours.isEmpty() && work.basoCount > 0 && base64ToVector<qint32>(colours, colourValues))
        result.BasoColor += colourValues;
}

// The 29 slots joined with ",".
QString joinedSlots(const QString (&texts)[STANDARD_PARA_COUNT])
{
    int size = STANDARD_PARA_COUNT - 1;
    for (const QString &text : texts)
        size += text.size();
    QString joined;
    joined.reserve(size);
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        if (i > 0)
            joined += QLatin1Char(',');
        joined += texts[i];
    }
    return joined;
}

void applyRows(const ObsRule *rules, int count, const QVector<ResultItemInfo> &rows, ApplyTarget &target)
{
    Working work;
    for (const ResultItemInfo &row : rows) {
        const int rule = ruleOf(rules, count, row.Name);
        if (rule >= 0)
            applyRow(rules[rule], row, target, work);
    }
    target.result.Para.ValueUnit = joinedSlots(work.units);
    target.result.Para.RefRange = joinedSlots(work.ranges);
    decodeScattergrams(work, target.result);
}

} // namespace

// ---- Segment parsers ----

namespace {

void readMsh(const Hl7Fields &fields, MshSegment &msh)
{
    // Part n of an MSH line is MSH-(n + 1): MSH-1 is the separator itself.
    msh = MshSegment();
    readPlainField(fields, 1, msh.EncodingCharacters);
    readPlainField(fields, 2, msh.SendingApplication);
    readPlainField(fields, 3, msh.SendingFacility);
    readPlainField(fields, 4, msh.ReceivingApplication);
    readPlainField(fields, 6, msh.DateTimeOfMessage);
    readPlainField(fields, 8, msh.MessageType);
    readPlainField(fields, 9, msh.MessageControlId);
    readPlainField(fields, 10, msh.ProcessingId);
    readPlainField(fields, 11, msh.VersionId);
    readPlainField(fields, 17, msh.CharacterSet);
}

void readMsa(const Hl7Fields &fields, MsaSegment &msa)
{
    readPlainField(fields, 1, msa.AcknowledgmentCode);
    readPlainField(fields, 2, msa.MessageControlId);
    readPlainField(fields, 6, msa.ErrorCondition);
}

void readPid(const Hl7Fields &fields, SampleInfo &info)
{
    readEnteredField(fields, 3, info.PatientNo);
    readEnteredField(fields, 5, info.Name);
    if (fields.has(7)) {
        QDate date;
        QTime time;
        if (fields.isEmpty(7))
            info.BirthDay = QDate();
        else if (readDateTimeParts(fields.text(7), date, time))
            info.BirthDay = date;
    }
    readEnteredField(fields, 8, info.Gender);
}

void readPv1(const Hl7Fields &fields, SampleInfo &info)
{
    readEnteredField(fields, 2, info.PatientType);
    if (!fields.has(3))
        return;
    // Components are split first, then each is unescaped.
    const QString location = fields.text(3);
    const QVector<QStringRef> parts = location.splitRef(QLatin1Char('^'));
    QString *targets[] = {&info.Department, &info.Ward, &info.BedNo};
    for (int i = 0; i < 3; ++i)
        *targets[i] = i < parts.size() ? enteredText(parts.at(i).toString()) : QStringLiteral("");
}

void readObr(const Hl7Fields &fields, SampleInfo &info)
{
    readEnteredField(fields, 3, info.SampleNo);
    readDateTimeField(fields, 6, info.DrawTime);
    readDateTimeField(fields, 7, info.OperateTime);
    readEnteredField(fields, 10, info.Clinician);
    readEnteredField(fields, 13, info.ClinicalDiagnosis);
    readDateTimeField(fields, 14, info.DeliveryTime);
    readEnteredField(fields, 32, info.Operator);
}

void readOrc(const Hl7Fields &fields, SampleInfo &info)
{
    readEnteredField(fields, 3, info.SampleNo);
}

void readQcPid(const Hl7Fields &fields, QcLjInfo &info)
{
    readEnteredField(fields, 3, info.LotNo);
    if (fields.has(7)) {
        const QString expiry = fields.text(7);
        if (expiry.isEmpty())
            info.ExpDate = QDate();
        else if (expiry.size() == 8)
            readDate(expiry, info.ExpDate);
    }
}

void readQcObr(const Hl7Fields &fields, QcLjInfo &info)
{
    readIntField(fields, 3, info.FileNo);
    readDateTimeField(fields, 7, info.OperateDate);
    readIntField(fields, 10, info.Level);
}

void readObx(const Hl7Fields &fields, QVector<ResultItemInfo> &items)
{
    // A sample message carries some sixty observations: room for them at once.
    if (items.size() == items.capacity())
        items.reserve(qMax(64, 2 * items.size()));
    ResultItemInfo row;
    row.Kind = 0;
    // A name that is not a table observation was sent escaped.
    readEnteredField(fields, 3, row.Name);
    readPlainField(fields, 5, row.Result);
    readPlainField(fields, 6, row.Unit);
    readPlainField(fields, 7, row.Range);
    readPlainField(fields, 8, row.Flag);
    items.append(std::move(row));
}

} // namespace

void LisClient::parseMsh(const QString &line)
{
    readMsh(Hl7Fields(line), m_lastMsh);
}

void LisClient::parseMsh(const QByteArray &segment)
{
    parseMsh(segment, m_lastMsh);
}

void LisClient::parseMsh(const QByteArray &segment, MshSegment &msh)
{
    readMsh(Hl7Fields(segment), msh);
}

void LisClient::parseMsa(const QString &line)
{
    readMsa(Hl7Fields(line), m_lastMsa);
}

void LisClient::parseMsa(const QByteArray &segment)
{
    parseMsa(segment, m_lastMsa);
}

void LisClient::parseMsa(const QByteArray &segment, MsaSegment &msa)
{
    readMsa(Hl7Fields(segment), msa);
}

void LisClient::parsePid(const QString &line, SampleInfo &info)
{
    readPid(Hl7Fields(line), info);
}

void LisClient::parsePid(const QByteArray &segment, SampleInfo &info)
{
    readPid(Hl7Fields(segment), info);
}

void LisClient::parsePv1(const QString &line, SampleInfo &info)
{
    readPv1(Hl7Fields(line), info);
}

void LisClient::parsePv1(const QByteArray &segment, SampleInfo &info)
{
    readPv1(Hl7Fields(segment), info);
}

void LisClient::parseObr(const QString &line, SampleInfo &info)
{
    readObr(Hl7Fields(line), info);
}

void LisClient::parseObr(const QByteArray &segment, SampleInfo &info)
{
    readObr(Hl7Fields(segment), info);
}

void LisClient::parseOrc(const QString &line, SampleInfo &info)
{
    readOrc(Hl7Fields(line), info);
}

void LisClient::parseOrc(const QByteArray &segment, SampleInfo &info)
{
    readOrc(Hl7Fields(segment), info);
}

void LisClient::parseQcPid(const QString &line, QcLjInfo &info)
{
    readQcPid(Hl7Fields(line), info);
}

void LisClient::parseQcPid(const QByteArray &segment, QcLjInfo &info)
{
    readQcPid(Hl7Fields(segment), info);
}

void LisClient::parseQcObr(const QString &line, QcLjInfo &info)
{
    readQcObr(Hl7Fields(line), info);
}

void LisClient::parseQcObr(const QByteArray &segment, QcLjInfo &info)
{
    readQcObr(Hl7Fields(segment), info);
}

void LisClient::parseObx(const QString &line, QVector<ResultItemInfo> &items)
{
    readObx(Hl7Fields(line), items);
}

void LisClient::parseObx(const QByteArray &segment, QVector<ResultItemInfo> &items)
{
    readObx(Hl7Fields(segment), items);
}

// ---- Appliers ----

void LisClient::applySampleObservations(SampleData &sample)
{
    ApplyTarget target {sample.Result, &sample.Info, &sample.Research, nullptr};
    applyRows(kSampleRules, int(std::size(kSampleRules)), sample.Items, target);
}

void LisClient::applyQcObservations(QcResultData &qc)
{
    ApplyTarget target {qc.Result, nullptr, nullptr, &qc.Info};
    applyRows(kQcRules, int(std::size(kQcRules)), qc.Items, target);
}

bool LisClient::carriesDeviceType(const QVector<ResultItemInfo> &rows, bool qc)
{
    const ObsRule *rules = qc ? kQcRules : kSampleRules;
    const int count = qc ? int(std::size(kQcRules)) : int(std::size(kSampleRules));
    for (const ResultItemInfo &row : rows) {
        const int rule = ruleOf(rules, count, row.Name);
        int code = 0;
        if (rule >= 0 && rules[rule].action == Action::DeviceType && readWholeNumber(QStringRef(&row.Result), code))
            return true;
    }
    return false;
}

bool LisClient::base64ToDoubleVector(const QString &text, QVector<double> &values)
{
    return base64ToVector<double>(QStringRef(&text), values);
}
