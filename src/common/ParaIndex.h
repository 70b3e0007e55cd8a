#pragma once

// The parameter index: the position of a blood-count parameter in every value
// array, state text, unit table, reference range and flag rule. 0 to 28 are
// the standard parameters every result carries, 29 to 54 the research
// parameters. Absolute counts (1 to 6) come before percentages (7 to 12).
enum ParaIndex : int {
    PARA_WBC = 0, // WBC
    PARA_LYMPH_NUM = 1, // Lymph#
    PARA_MID_NUM = 2, // Mid#
    PARA_MON_NUM = 3, // Mon#
    PARA_EOS_NUM = 4, // Eos#
    PARA_BAS_NUM = 5, // Bas#
    PARA_NEUT_NUM = 6, // Neut#
    PARA_LYMPH_PER = 7, // Lymph%
    PARA_MID_PER = 8, // Mid%
    PARA_MON_PER = 9, // Mon%
    PARA_EOS_PER = 10, // Eos%
    PARA_BAS_PER = 11, // Bas%
    PARA_NEUT_PER = 12, // Neut%
    PARA_RBC = 13, // RBC
    PARA_HGB = 14, // HGB
    PARA_HCT = 15, // HCT
    PARA_MCV = 16, // MCV
    PARA_MCH = 17, // MCH
    PARA_MCHC = 18, // MCHC
    PARA_RDW_CV = 19, // RDW-CV
    PARA_RDW_SD = 20, // RDW-SD
    PARA_PLT = 21, // PLT
    PARA_MPV = 22, // MPV
    PARA_PDW = 23, // PDW
    PARA_PCT = 24, // PCT
    PARA_PLCC = 25, // PLCC
    PARA_PLCR = 26, // PLCR
    PARA_NLR = 27, // NLR
    PARA_PLR = 28, // PLR
    PARA_ALY_NUM = 29, // *ALY#
    PARA_ALY_PER = 30, // *ALY%
    PARA_LIC_NUM = 31, // *LIC#
    PARA_LIC_PER = 32, // *LIC%
    PARA_BLAST_NUM = 33, // *Blast#
    PARA_BLAST_PER = 34, // *Blast%
    PARA_NRBC_NUM = 35, // *NRBC#
    PARA_NRBC_PER = 36, // *NRBC%
    PARA_PLTCLUMP_NUM = 37, // *PLTClump#
    PARA_PLTCLUMP_PER = 38, // *PLTClump%
    PARA_LIP_NUM = 39, // *Lip#
    PARA_LIP_PER = 40, // *Lip%
    PARA_NLR_RESEARCH = 41, // *NLR
    PARA_PLR_RESEARCH = 42, // *PLR
    PARA_NEU_X = 43, // *Neu-X
    PARA_NEU_Y = 44, // *Neu-Y
    PARA_NEU_Z = 45, // *Neu-Z
    PARA_LYM_X = 46, // *Lym-X
    PARA_LYM_Y = 47, // *Lym-Y
    PARA_LYM_Z = 48, // *Lym-Z
    PARA_MON_X = 49, // *Mon-X
    PARA_MON_Y = 50, // *Mon-Y
    PARA_MON_Z = 51, // *Mon-Z
    PARA_MI = 52, // *MI
    PARA_RDWI = 53, // *RDWI
    PARA_GKI = 54, // *GKI
};

constexpr int STANDARD_PARA_COUNT = 29; // 0 to 28
constexpr int RESEARCH_PARA_COUNT = 26; // 29 to 54
constexpr int PARA_COUNT = STANDARD_PARA_COUNT + RESEARCH_PARA_COUNT;
constexpr int STORED_RESULT_COUNT = 27; // 0 to 26 have a result column; NLR and PLR are recomputed

enum class ParaKind { Measured, Derived, Research };

// One row of the parameter index.
struct ParaIndexEntry
{
    const char *name; // display name, not translated
    const char *keyName; // key name of a standard parameter; nullptr for research ones
    const char *column; // result column (E_SampleResult or E_ResearchParaResult); nullptr when not stored
    const char *refRangePrefix; // E_RefRange column prefix before "_Lower" / "_Upper"
    ParaKind kind;
};

// The entry of index 0 to 54; nullptr for any other index.
const ParaIndexEntry *paraIndexEntry(int index);
