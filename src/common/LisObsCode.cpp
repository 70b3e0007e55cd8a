/*
 * Turns an observation id or name into the coded text "code^name^system". The rows stand as
 * compile-time constants and are copied into Qt strings once, on the first look-up, beside an
 * upper-cased list of their names. Look-ups by id and by name both search from the top, so where
 * two rows share an id, their order decides which one answers. Formatting an observation the
 * caller already holds needs no table; both text functions end in the same helper, so a row found
 * by name and one passed in come out in the same shape.
 */
#include "common/LisObsCode.h"

namespace {

// The table as constant data: it is in place before any code runs, so no
// static-initialisation order can expose it half built.
struct ObsRow
{
    // Not the row's position: row 22 carries id 40. An id may also stand in two rows, as 14 does
    // in rows 14 and 93.
    LisObsId id;
    const char *name;
    const char *valueType;
    const char *code; // two codes end in a blank that goes onto the wire
    // Goes behind code in the Code list, because codedText() takes the system from position 1.
    const char *system;
};

// The order matters. Rows 90, 93, 94 and 97 repeat the ids of rows 18, 14, 19 and 15 and must stay
// below them, or a look-up of id 14 would give "Neut#" with 10029 in place of "NEU#" with 751-8.
// Names must stay distinct after upper-casing, since a search by name stops at the first match:
// rows 115 and 134 differ only by the final full stop. The number behind each row is its position
// counted from 0, not its id.
constexpr ObsRow kObsRows[] = {
    {OBS_TAKE_MODE, "Take Mode", "IS", "08001", "99KTV"}, // 0
    {OBS_BLOOD_MODE, "Blood Mode", "IS", "08002", "99KTV"}, // 1
    {OBS_TEST_MODE, "Test Mode", "IS", "08003", "99KTV"}, // 2
    {OBS_AGE, "Age", "NM", "30525-0", "LN"}, // 3
    {OBS_REMARK, "Remark", "ST", "01001", "99KTV"}, // 4
    {OBS_REF_GROUP, "Ref Group", "IS", "01002", "99KTV"}, // 5
    {OBS_LJ_QCR, "LJ QCR", "NM", "01003", "99KTV"}, // 6
    {OBS_XB_QCR, "XB QCR", "NM", "01004", "99KTV"}, // 7
    {OBS_QC_LEVEL, "Qc Level", "IS", "05001", "99KTV"}, // 8
    {OBS_RECHECK_FLAG, "Recheck flag", "IS", "01006", "99KTV"}, // 9
    {OBS_AUTOMATED_COUNT, "Automated Count", "", "00001", "99KTV"}, // 10
    {OBS_WBC, "WBC", "NM", "6690-2", "LN"}, // 11
    {OBS_BAS_NUM, "BAS#", "NM", "704-7", "LN"}, // 12
    {OBS_BAS_PER, "BAS%", "NM", "706-2", "LN"}, // 13
    {OBS_NEU_NUM, "NEU#", "NM", "751-8", "LN"}, // 14
    {OBS_NEU_PER, "NEU%", "NM", "770-8", "LN"}, // 15
    {OBS_EOS_NUM, "EOS#", "NM", "711-2", "LN"}, // 16
    {OBS_EOS_PER, "EOS%", "NM", "713-8", "LN"}, // 17
    {OBS_LYM_NUM, "LYM#", "NM", "731-0", "LN"}, // 18
    {OBS_LYM_PER, "LYM%", "NM", "736-9", "LN"}, // 19
    {OBS_MON_NUM, "MON#", "NM", "742-7", "LN"}, // 20
    {OBS_MON_PER, "MON%", "NM", "5905-5", "LN"}, // 21
    {OBS_ALY_NUM, "*ALY#", "NM", "26477-0", "LN"}, // 22
    {OBS_ALY_PER, "*ALY%", "NM", "13046-8", "LN"}, // 23
    {OBS_LIC_NUM, "*LIC#", "NM", "10000", "99KTV"}, // 24
    {OBS_LIC_PER, "*LIC%", "NM", "10001", "99KTV"}, // 25
    {OBS_BLAST_NUM, "*Blast#", "NM", "26478-0", "LN"}, // 26
    {OBS_BLAST_PER, "*Blast%", "NM", "26478-1", "LN"}, // 27
    {OBS_NRBC_NUM, "*NRBC#", "NM", "26479-0", "LN"}, // 28
    {OBS_NRBC_PER, "*NRBC%", "NM", "26479-1", "LN"}, // 29
    {OBS_PLTCLUMP_NUM, "*PLTClump#", "NM", "26480-0", "LN"}, // 30
    {OBS_PLTCLUMP_PER, "*PLTClump%", "NM", "26480-1", "LN"}, // 31
    {OBS_LIP_NUM, "*Lip#", "NM", "26481-0", "LN"}, // 32
    {OBS_LIP_PER, "*Lip%", "NM", "26481-1", "LN"}, // 33
    {OBS_NLR, "*NLR", "NM", "8080-0", "LN"}, // 34
    {OBS_PLR, "*PLR", "NM", "8081-1", "LN"}, // 35
    {OBS_NEU_X, "*Neu-X", "NM", "26482-0", "LN"}, // 36
    {OBS_NEU_Y, "*Neu-Y", "NM", "26483-0", "LN"}, // 37
    {OBS_NEU_Z, "*Neu-Z", "NM", "26484-0", "LN"}, // 38
    {OBS_LYM_X, "*Lym-X", "NM", "26485-0", "LN"}, // 39
    {OBS_LYM_Y, "*Lym-Y", "NM", "26486-0", "LN"}, // 40
    {OBS_LYM_Z, "*Lym-Z", "NM", "26487-0", "LN"}, // 41
    {OBS_MON_X, "*Mon-X", "NM", "26488-0", "LN"}, // 42
    {OBS_MON_Y, "*Mon-Y", "NM", "26489-0", "LN"}, // 43
    {OBS_MON_Z, "*Mon-Z", "NM", "26490-0", "LN"}, // 44
    {OBS_MI, "*MI", "NM", "8082-2", "LN"}, // 45
    {OBS_RDWI, "*RDWI", "NM", "8083-3", "LN"}, // 46
    {OBS_GKI, "*GKI", "NM", "8084-4", "LN"}, // 47
    {OBS_GRAN_X, "GRAN-X", "NM", "10003", "99KTV"}, // 48
    {OBS_GRAN_Y, "GRAN-Y", "NM", "10004", "99KTV"}, // 49
    {OBS_GRAN_Y_W, "GRAN-Y(W)", "NM", "10005", "99KTV"}, // 50
    {OBS_WBC_MCV, "WBC-MCV", "NM", "10006", "99KTV"}, // 51
    {OBS_NAME_ONLY, "WBC Histogram. Left Line Adjusted", "NM", "15005", "99KTV"}, // 52
    {OBS_NAME_ONLY, "WBC Histogram. Right Line Adjusted", "NM", "15006", "99KTV"}, // 53
    {OBS_NAME_ONLY, "WBC Histogram. Middle Line Adjusted", "NM", "15007", "99KTV"}, // 54
    {OBS_NAME_ONLY, "WBC Histogram. Total", "NM", "15009", "99KTV"}, // 55
    {OBS_NAME_ONLY, "RBC Histogram. Left Line Adjusted", "IS", "15054", "99KTV"}, // 56
    {OBS_NAME_ONLY, "RBC Histogram. Right Line Adjusted", "IS", "15055", "99KTV"}, // 57
    {OBS_NAME_ONLY, "PLT Histogram. Left Line Adjusted", "IS", "15114", "99KTV"}, // 58
    {OBS_NAME_ONLY, "PLT Histogram. Right Line Adjusted", "IS", "15115", "99KTV"}, // 59
    {OBS_WBC_DIFF_SCATTERGRAM_BMP, "WBC DIFF Scattergram. BMP", "ED", "15200", "99KTV"}, // 60
    {OBS_WBC_DIFF_SCATTERGRAM_BIN, "WBC DIFF Scattergram. BIN", "ED", "15201", "99KTV"}, // 61
    {OBS_WBC_DIFF_SCATTERGRAM_BIN_TYPE_DATA, "WBC DIFF Scattergram. BIN type data", "ED", "15202", "99KTV"}, // 62
    {OBS_WBC_DIFF_SCATTERGRAM_META_LEN, "WBC DIFF Scattergram. Meta len", "NM", "15203", "99KTV"}, // 63
    {OBS_WBC_DIFF_SCATTERGRAM_META_COUNT, "WBC DIFF Scattergram. Meta count", "NM", "15204", "99KTV"}, // 64
    {OBS_WBC_DIFF_SCATTERGRAM_FSC_DIMENSION, "WBC DIFF Scattergram. Fsc dimension", "NM", "15205", "99KTV"}, // 65
    {OBS_WBC_DIFF_SCATTERGRAM_SSC_DIMENSION, "WBC DIFF Scattergram. Ssc dimension", "NM", "15206", "99KTV"}, // 66
    {OBS_BASO_SCATTERGRAM_BMP, "Baso Scattergram. BMP", "NM", "15250", "99KTV"}, // 67
    {OBS_BASO_SCATTERGRAM_META_LEN, "Baso Scattergram. Meta Len", "NM", "15253", "99KTV"}, // 68
    {OBS_BASO_SCATTERGRAM_BIN, "Baso Scattergram. BIN", "NM", "15251", "99KTV"}, // 69
    {OBS_BASO_SCATTERGRAM_BIN_COLOR, "Baso Scattergram. BIN Color", "NM", "15252", "99KTV"}, // 70
    {OBS_BASO_DIFF_SCATTERGRAM_FSC_DIMENSION, "BASO DIFF Scattergram. Fsc dimension", "NM", "15255", "99KTV"}, // 71
    {OBS_BASO_DIFF_SCATTERGRAM_SSC_DIMENSION, "BASO DIFF Scattergram. Ssc dimension", "NM", "15256", "99KTV"}, // 72
    {OBS_WBC_ABNORMAL, "WBC Abnormal", "IS", "12011", "99KTV"}, // 73
    {OBS_IMM_GRANULOCYTES, "Imm Granulocytes?", "IS", "34165-1", "LN"}, // 74
    {OBS_ATYPICAL_LYMPHS, "Atypical Lymphs?", "IS", "15192-8", "LN"}, // 75
    {OBS_RBC_ABNORMAL_DISTRIBUTION, "RBC Abnormal distribution", "IS", "12013", "99KTV"}, // 76
    {OBS_ANEMIA, "Anemia", "IS", "12014", "99KTV"}, // 77
    {OBS_HGB_INTERFERE, "HGB Interfere", "IS", "12015", "99KTV"}, // 78
    {OBS_PLT_ABNORMAL_DISTRIBUTION, "PLT Abnormal Distribution", "IS", "12016", "99KTV"}, // 79
    {OBS_LEUCOCYTOSIS, "Leucocytosis", "IS", "12002", "99KTV"}, // 80
    {OBS_LEUCOPENIA, "Leucopenia", "IS", "12003", "99KTV"}, // 81
    {OBS_LYMPHOCYTOSIS, "Lymphocytosis", "IS", "12006", "99KTV"}, // 82
    {OBS_LYMPHOPENIA, "Lymphopenia", "IS", "12007", "99KTV"}, // 83
    {OBS_EOSINOPHILIA, "Eosinophilia", "IS", "12009", "99KTV"}, // 84
    {OBS_MACROCYTES, "Macrocytes", "IS", "15198-5 ", "LN"}, // 85
    {OBS_MICROCYTES, "Microcytes", "IS", "15199-3 ", "LN"}, // 86
    {OBS_ERYTHROCYTOSIS, "Erythrocytosis", "IS", "12012", "99KTV"}, // 87
    {OBS_THROMBOCYTOSIS, "Thrombocytosis", "IS", "12017", "99KTV"}, // 88
    {OBS_THROMBOPENIA, "Thrombopenia", "IS", "12018", "99KTV"}, // 89
    {OBS_LYM_NUM, "Lymph#", "NM", "731-0", "LN"}, // 90
    {OBS_MID_NUM, "Mid#", "NM", "10027", "99KTV"}, // 91
    {OBS_GRAN_NUM, "Gran#", "NM", "10028", "99KTV"}, // 92
    {OBS_NEU_NUM, "Neut#", "NM", "10029", "99KTV"}, // 93
    {OBS_LYM_PER, "Lymph%", "NM", "736-9", "LN"}, // 94
    {OBS_MID_PER, "Mid%", "NM", "10029", "99KTV"}, // 95
    {OBS_GRAN_PER, "Gran%", "NM", "10030", "99KTV"}, // 96
    {OBS_NEU_PER, "Neut%", "NM", "10031", "99KTV"}, // 97
    {OBS_RBC, "RBC", "NM", "789-8", "LN"}, // 98
    {OBS_HGB, "HGB", "NM", "718-7", "LN"}, // 99
    {OBS_HCT, "HCT", "NM", "4544-3", "LN"}, // 100
    {OBS_MCV, "MCV", "NM", "787-2", "LN"}, // 101
    {OBS_MCH, "MCH", "NM", "785-6", "LN"}, // 102
    {OBS_MCHC, "MCHC", "NM", "786-4", "LN"}, // 103
    {OBS_RDW_CV, "RDW-CV", "NM", "788-0", "LN"}, // 104
    {OBS_RDW_SD, "RDW-SD", "NM", "21000-5", "LN"}, // 105
    {OBS_PLT, "PLT", "NM", "777-3", "LN"}, // 106
    {OBS_MPV, "MPV", "NM", "32623-1", "LN"}, // 107
    {OBS_PDW, "PDW", "NM", "32207-3", "LN"}, // 108
    {OBS_PCT, "PCT", "NM", "10002", "99KTV"}, // 109
    {OBS_P_LCC, "P-LCC", "NM", "10013", "99KTV"}, // 110
    {OBS_P_LCR, "P-LCR", "NM", "10014", "99KTV"}, // 111
    {OBS_WBC_HISTOGRAM_BINARY, "WBC Histogram Binary", "ED", "15000", "99KTV"}, // 112
    {OBS_WBC_HISTOGRAM_BMP, "WBC Histogram BMP", "ED", "15008", "99KTV"}, // 113
    {OBS_WBC_LYM_LEFT_LINE, "WBC Lym Left line", "NM", "15001", "99KTV"}, // 114
    {OBS_WBC_LYM_MID_LINE, "WBC Lym Mid line", "NM", "15003", "99KTV"}, // 115
    {OBS_WBC_LYM_GRAN_LINE, "WBC Lym Gran line", "NM", "15004", "99KTV"}, // 116
    {OBS_WBC_LYM_RIGHT_LINE, "WBC Lym Right line", "NM", "15002", "99KTV"}, // 117
    {OBS_RBC_HISTOGRAM_BINARY, "RBC Histogram Binary", "ED", "15050", "99KTV"}, // 118
    {OBS_RBC_HISTOGRAM_BMP, "RBC Histogram BMP", "ED", "15053", "99KTV"}, // 119
    {OBS_RBC_LEFT_LINE, "RBC Left line", "NM", "15051", "99KTV"}, // 120
    {OBS_RBC_RIGHT_LINE, "RBC Right line", "NM", "15052", "99KTV"}, // 121
    {OBS_PLT_HISTOGRAM_BINARY, "PLT Histogram Binary", "ED", "15100", "99KTV"}, // 122
    {OBS_PLT_HISTOGRAM_BMP, "PLT Histogram BMP", "ED", "15113", "99KTV"}, // 123
    {OBS_PLT_LEFT_LINE, "PLT Left line", "NM", "15111", "99KTV"}, // 124
    {OBS_PLT_RIGHT_LINE, "PLT Right line", "NM", "15112", "99KTV"}, // 125
    {OBS_NAME_ONLY, "Multiple alerts", "IS", "12045", "99KTV"}, // 126
    {OBS_NAME_ONLY, "Lym left region alert", "IS", "12046", "99KTV"}, // 127
    {OBS_NAME_ONLY, "Mid gran region alert", "IS", "12048", "99KTV"}, // 128
    {OBS_NAME_ONLY, "Gran right region alert", "IS", "12049", "99KTV"}, // 129
    {OBS_NAME_ONLY, "Plt rbc boundary blur", "IS", "12050", "99KTV"}, // 130
    {OBS_NAME_ONLY, "Micro plt over aboundce", "IS", "12051", "99KTV"}, // 131
    {OBS_NAME_ONLY, "Macro plt over aboundce", "IS", "12052", "99KTV"}, // 132
    {OBS_NAME_ONLY, "WBC Lym left line.", "NM", "15010", "99KTV"}, // 133
    {OBS_NAME_ONLY, "WBC Lym Mid line.", "NM", "15011", "99KTV"}, // 134
    {OBS_NAME_ONLY, "WBC Mid Gran line.", "NM", "15012", "99KTV"}, // 135
    {OBS_NAME_ONLY, "WBC Gran right line", "NM", "15013", "99KTV"}, // 136
    {OBS_DEVICE_TYPE, "DeviceType", "IS", "64-001", "99KTV"}, // 137
    {OBS_SAMPLE_IS_QC, "SampleIsQC", "IS", "64-002", "99KTV"}, // 138
};

// Stops the build when a row is added or lost without this count being changed as well. It checks
// neither the order of the rows nor the positions written beside them.
static_assert(sizeof(kObsRows) / sizeof(kObsRows[0]) == 139, "the observation table has 139 rows");

// The run-time form of kObsRows. The two lists run in parallel: position i in one belongs to
// position i in the other, so a position found in upperNames can be used directly in rows.
struct ObsTable
{
    QList<LisObsCodeInfo> rows;
    QStringList upperNames; // Name of each row upper-cased, for the look-up by name
};

// Gives the one shared table, building it on the first call. Callers get a const reference, so
// nothing is copied and nobody can put the two lists out of step.
const ObsTable &obsTable()
{
    // A function-local static is built once, thread-safely, on the first call,
    // even when that call comes from another translation unit's static
    // initialiser.
    static const ObsTable table = [] {
        ObsTable t;
        // Walks the constant rows from the top, so the lists keep the order on which the
        // first-match rule rests.
        for (const ObsRow &row : kObsRows) {
            // The literals are copied as they stand, without trimming: the code of row 85 keeps
            // its final blank here and so also in the coded text.
            t.rows.append(LisObsCodeInfo(row.id, QString::fromLatin1(row.name), QString::fromLatin1(row.valueType),
                {QString::fromLatin1(row.code), QString::fromLatin1(row.system)}));
            // Reads back the row just appended, so this line has to follow the append above; on an
            // empty list constLast() would have nothing to return.
            t.upperNames.append(t.rows.constLast().Name.toUpper());
        }
        return t;
    }();
    return table;
}

// Puts the name between the two parts of code, which holds the observation code first and the
// coding system second. With {"789-8", "LN"} and "RBC" the result is "789-8^RBC^LN"; with
// {"789-8"} alone it is "789-8^RBC". Parts after the second are ignored.
QString codedText(const QStringList &code, const QString &name)
{
    QString text;
    // Without a code the result stays empty, even when there is a name, so no text starts with a
    // bare "^".
    if (!code.isEmpty()) {
        text = code.at(0) + QLatin1Char('^') + name;
        if (code.size() > 1)
            text += QLatin1Char('^') + code.at(1);
    }
    return text;
}

} // namespace

// Takes id as a plain int, so a caller may build an observation that is not in the table and still
// format it with lisObsCodeText().
LisObsCodeInfo::LisObsCodeInfo(int id, const QString &name, const QString &valueType, const QStringList &code)
    : Id(id), Name(name), ValueType(valueType), Code(code)
{ }

// The reference stays good until the program's statics are destroyed, so callers need no copy of
// the list.
const QList<LisObsCodeInfo> &lisObsCodeTable()
{
    return obsTable().rows;
}

// Compares ids row by row, because an id is no index into the table: id 22 is found at row 91
// ("Mid#"), while row 22 holds "*ALY#". OBS_NAME_ONLY is an id like the others here and gives the
// first row that carries it, row 52, so it cannot pick out a particular name-only row.
bool lisObsCodeById(int id, LisObsCodeInfo &out)
{
    for (const LisObsCodeInfo &row : obsTable().rows) {
        if (row.Id == id) {
            // Copies the row, so the caller may change out without touching the shared table.
            // Returning at once is what makes the earlier of two rows with the same id win.
            out = row;
            return true;
        }
    }
    return false;
}

// Uses only what info holds and never consults the table, so a changed Name or Code shows in the
// text. An empty Code gives an empty text, unlike lisObsCodeTextByName(), which falls back on the
// name.
QString lisObsCodeText(const LisObsCodeInfo &info)
{
    return codedText(info.Code, info.Name);
}

// For example, "neut#" is upper-cased to "NEUT#", matches row 93 and gives "10029^neut#^99KTV".
// This also reaches the later rows that a look-up by id passes over, and the name-only ones.
QString lisObsCodeTextByName(const QString &name)
{
    const ObsTable &table = obsTable();
    // The whole name has to match, marks included: "NLR" does not find "*NLR". QString::toUpper()
    // does not depend on the user's locale, so both sides are folded alike on every machine.
    const int row = table.upperNames.indexOf(name.toUpper());
    // indexOf() gives -1 when nothing matches. The bare name then holds no "^", unless the
    // caller's own text does, which is how a caller can tell it from a coded one.
    if (row < 0)
        return name;
    // The caller's name is passed on, not the row's Name, so the caller's spelling is kept while
    // code and system come from the table.
    return codedText(table.rows.at(row).Code, name);
}
