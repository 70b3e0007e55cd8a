#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The HL7 observation vocabulary: one row per observation a result message can
// carry in OBX-3 (or OBR-4 for the universal service), with its HL7 value type
// and its code in LOINC ("LN") or in the system's own coding system ("99KTV").

// Observation ids. Each id is named after the first table row that carries it;
// 14, 15, 18 and 19 also belong to a later row with the older parameter name
// (Neut#, Neut%, Lymph#, Lymph%). OBS_NAME_ONLY marks the rows without an id of
// their own, which are found by name only.
enum LisObsId : int {
    OBS_TAKE_MODE = 0, // Take Mode
    OBS_BLOOD_MODE = 1, // Blood Mode
    OBS_TEST_MODE = 2, // Test Mode
    OBS_AGE = 3, // Age
    OBS_REMARK = 4, // Remark
    OBS_REF_GROUP = 5, // Ref Group
    OBS_LJ_QCR = 6, // LJ QCR
    OBS_XB_QCR = 7, // XB QCR
    OBS_QC_LEVEL = 8, // Qc Level
    OBS_RECHECK_FLAG = 9, // Recheck flag
    OBS_AUTOMATED_COUNT = 10, // Automated Count
    OBS_WBC = 11, // WBC
    OBS_BAS_NUM = 12, // BAS#
    OBS_BAS_PER = 13, // BAS%
    OBS_NEU_NUM = 14, // NEU#
    OBS_NEU_PER = 15, // NEU%
    OBS_EOS_NUM = 16, // EOS#
    OBS_EOS_PER = 17, // EOS%
    OBS_LYM_NUM = 18, // LYM#
    OBS_LYM_PER = 19, // LYM%
    OBS_MON_NUM = 20, // MON#
    OBS_MON_PER = 21, // MON%
    OBS_MID_NUM = 22, // Mid#
    OBS_MID_PER = 23, // Mid%
    OBS_GRAN_NUM = 24, // Gran#
    OBS_GRAN_PER = 25, // Gran%
    OBS_RBC = 26, // RBC
    OBS_HGB = 27, // HGB
    OBS_HCT = 28, // HCT
    OBS_MCV = 29, // MCV
    OBS_MCH = 30, // MCH
    OBS_MCHC = 31, // MCHC
    OBS_RDW_CV = 32, // RDW-CV
    OBS_RDW_SD = 33, // RDW-SD
    OBS_PLT = 34, // PLT
    OBS_MPV = 35, // MPV
    OBS_PDW = 36, // PDW
    OBS_PCT = 37, // PCT
    OBS_P_LCC = 38, // P-LCC
    OBS_P_LCR = 39, // P-LCR
    OBS_ALY_NUM = 40, // *ALY#
    OBS_ALY_PER = 41, // *ALY%
    OBS_LIC_NUM = 42, // *LIC#
    OBS_LIC_PER = 43, // *LIC%
    OBS_BLAST_NUM = 44, // *Blast#
    OBS_BLAST_PER = 45, // *Blast%
    OBS_NRBC_NUM = 46, // *NRBC#
    OBS_NRBC_PER = 47, // *NRBC%
    OBS_PLTCLUMP_NUM = 48, // *PLTClump#
    OBS_PLTCLUMP_PER = 49, // *PLTClump%
    OBS_LIP_NUM = 50, // *Lip#
    OBS_LIP_PER = 51, // *Lip%
    OBS_NLR = 52, // *NLR
    OBS_PLR = 53, // *PLR
    OBS_NEU_X = 54, // *Neu-X
    OBS_NEU_Y = 55, // *Neu-Y
    OBS_NEU_Z = 56, // *Neu-Z
    OBS_LYM_X = 57, // *Lym-X
    OBS_LYM_Y = 58, // *Lym-Y
    OBS_LYM_Z = 59, // *Lym-Z
    OBS_MON_X = 60, // *Mon-X
    OBS_MON_Y = 61, // *Mon-Y
    OBS_MON_Z = 62, // *Mon-Z
    OBS_MI = 63, // *MI
    OBS_RDWI = 64, // *RDWI
    OBS_GKI = 65, // *GKI
    OBS_GRAN_X = 66, // GRAN-X
    OBS_GRAN_Y = 67, // GRAN-Y
    OBS_GRAN_Y_W = 68, // GRAN-Y(W)
    OBS_WBC_MCV = 69, // WBC-MCV
    OBS_WBC_HISTOGRAM_BINARY = 70, // WBC Histogram Binary
    OBS_WBC_LYM_LEFT_LINE = 71, // WBC Lym Left line
    OBS_WBC_LYM_RIGHT_LINE = 72, // WBC Lym Right line
    OBS_WBC_LYM_MID_LINE = 73, // WBC Lym Mid line
    OBS_WBC_LYM_GRAN_LINE = 74, // WBC Lym Gran line
    OBS_WBC_HISTOGRAM_BMP = 75, // WBC Histogram BMP
    OBS_RBC_HISTOGRAM_BINARY = 76, // RBC Histogram Binary
    OBS_RBC_LEFT_LINE = 77, // RBC Left line
    OBS_RBC_RIGHT_LINE = 78, // RBC Right line
    OBS_RBC_HISTOGRAM_BMP = 79, // RBC Histogram BMP
    OBS_PLT_HISTOGRAM_BINARY = 80, // PLT Histogram Binary
    OBS_PLT_LEFT_LINE = 81, // PLT Left line
    OBS_PLT_RIGHT_LINE = 82, // PLT Right line
    OBS_PLT_HISTOGRAM_BMP = 83, // PLT Histogram BMP
    OBS_WBC_DIFF_SCATTERGRAM_BMP = 84, // WBC DIFF Scattergram. BMP
    OBS_WBC_DIFF_SCATTERGRAM_BIN = 85, // WBC DIFF Scattergram. BIN
    OBS_WBC_DIFF_SCATTERGRAM_BIN_TYPE_DATA = 86, // WBC DIFF Scattergram. BIN type data
    OBS_WBC_DIFF_SCATTERGRAM_META_LEN = 87, // WBC DIFF Scattergram. Meta len
    OBS_WBC_DIFF_SCATTERGRAM_META_COUNT = 88, // WBC DIFF Scattergram. Meta count
    OBS_WBC_DIFF_SCATTERGRAM_FSC_DIMENSION = 89, // WBC DIFF Scattergram. Fsc dimension
    OBS_WBC_DIFF_SCATTERGRAM_SSC_DIMENSION = 90, // WBC DIFF Scattergram. Ssc dimension
    OBS_BASO_SCATTERGRAM_BMP = 91, // Baso Scattergram. BMP
    OBS_BASO_SCATTERGRAM_META_LEN = 92, // Baso Scattergram. Meta Len
    OBS_BASO_SCATTERGRAM_BIN = 93, // Baso Scattergram. BIN
    OBS_BASO_SCATTERGRAM_BIN_COLOR = 94, // Baso Scattergram. BIN Color
    OBS_BASO_DIFF_SCATTERGRAM_FSC_DIMENSION = 95, // BASO DIFF Scattergram. Fsc dimension
    OBS_BASO_DIFF_SCATTERGRAM_SSC_DIMENSION = 96, // BASO DIFF Scattergram. Ssc dimension
    OBS_WBC_ABNORMAL = 97, // WBC Abnormal
    OBS_IMM_GRANULOCYTES = 98, // Imm Granulocytes?
    OBS_ATYPICAL_LYMPHS = 99, // Atypical Lymphs?
    OBS_RBC_ABNORMAL_DISTRIBUTION = 100, // RBC Abnormal distribution
    OBS_ANEMIA = 101, // Anemia
    OBS_HGB_INTERFERE = 102, // HGB Interfere
    OBS_PLT_ABNORMAL_DISTRIBUTION = 103, // PLT Abnormal Distribution
    OBS_LEUCOCYTOSIS = 104, // Leucocytosis
    OBS_LEUCOPENIA = 105, // Leucopenia
    OBS_LYMPHOCYTOSIS = 106, // Lymphocytosis
    OBS_LYMPHOPENIA = 107, // Lymphopenia
    OBS_EOSINOPHILIA = 108, // Eosinophilia
    OBS_MACROCYTES = 109, // Macrocytes
    OBS_MICROCYTES = 110, // Microcytes
    OBS_ERYTHROCYTOSIS = 111, // Erythrocytosis
    OBS_THROMBOCYTOSIS = 112, // Thrombocytosis
    OBS_THROMBOPENIA = 113, // Thrombopenia
    OBS_DEVICE_TYPE = 114, // DeviceType
    OBS_SAMPLE_IS_QC = 115, // SampleIsQC
    OBS_NAME_ONLY = 116, // rows found by name only
};

// One observation of the table.
struct LisObsCodeInfo
{
    LisObsCodeInfo(int id, const QString &name, const QString &valueType, const QStringList &code);

    int Id = OBS_NAME_ONLY;
    QString Name; // observation name, also the text identifier of OBX-3
    QString ValueType; // "NM", "IS", "ST", "ED", or "" for the universal service row
    QStringList Code; // the observation code, then the coding system
};

// The 139 observations in their fixed order. Built once on first use (thread
// safe, usable before main) and never changed afterwards, so every thread may
// read it without a lock.
const QList<LisObsCodeInfo> &lisObsCodeTable();

// The first row whose Id is id; out is left unchanged when no row has it.
bool lisObsCodeById(int id, LisObsCodeInfo &out);

// The coded text "code^name^system" of an observation (parts missing from
// Code are left out).
QString lisObsCodeText(const LisObsCodeInfo &info);

// The coded text of the first row whose name equals name after upper-casing
// both, with name written as the caller gave it; name itself when no row has it.
QString lisObsCodeTextByName(const QString &name);
