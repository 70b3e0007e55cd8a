/*
 * Maps a parameter index to its fixed set of names and its kind. The position in the array is the
 * only link between an index and its entry, and paraIndexEntry() is the one way in, checking the
 * range before it hands out a pointer to constant data.
 */
#include "common/ParaIndex.h"

namespace {
// Entry i must describe the ParaIndex value i, so a new parameter goes into the enum and here at
// the same position. An entry too many fails to compile, but one too few leaves the last with null
// names and the kind Measured. The texts of a row are not derived from one another: index 7 has
// the column "Lymper" but the range prefix "Lympher", giving "Lympher_Lower". Indexes 27 and 41
// keep separate ranges through the prefixes "NLR" and "NLR5".
const ParaIndexEntry kEntries[PARA_COUNT] = {
    {"WBC", "WBC", "Wbc", "WBC", ParaKind::Measured},
    {"Lymph#", "LYM", "Lym", "Lymph", ParaKind::Derived},
    {"Mid#", "MID", "Mid", "Mid", ParaKind::Derived},
    {"Mon#", "MON", "Mon", "Mon", ParaKind::Derived},
    {"Eos#", "EOS", "Eos", "Eos", ParaKind::Derived},
    {"Bas#", "BAS", "Bas", "Bas", ParaKind::Derived},
    {"Neut#", "GRAN", "Gran", "Gran", ParaKind::Derived},
    {"Lymph%", "LYMPER", "Lymper", "Lympher", ParaKind::Measured},
    {"Mid%", "MIDPER", "Midper", "Mider", ParaKind::Measured},
    {"Mon%", "MONPER", "Monper", "Monper", ParaKind::Measured},
    {"Eos%", "EOSPER", "Eosper", "Eosper", ParaKind::Measured},
    {"Bas%", "BASPER", "Basper", "Basper", ParaKind::Measured},
    {"Neut%", "GRANPER", "Granper", "Graner", ParaKind::Measured},
    {"RBC", "RBC", "Rbc", "RBC", ParaKind::Measured},
    {"HGB", "HGB", "Hgb", "HGB", ParaKind::Measured},
    {"HCT", "HCT", "Hct", "HCT", ParaKind::Measured},
    {"MCV", "MCV", "Mcv", "MCV", ParaKind::Derived},
    {"MCH", "MCH", "Mch", "MCH", ParaKind::Derived},
    {"MCHC", "MCHC", "Mchc", "MCHC", ParaKind::Derived},
    {"RDW-CV", "RDWCV", "Rdwcv", "RDWCV", ParaKind::Measured},
    {"RDW-SD", "RDWSD", "Rdwsd", "RDWSD", ParaKind::Measured},
    {"PLT", "PLT", "Plt", "PLT", ParaKind::Measured},
    {"MPV", "MPV", "Mpv", "MPV", ParaKind::Measured},
    {"PDW", "PDW", "Pdw", "PDW", ParaKind::Measured},
    {"PCT", "PCT", "Pct", "PCT", ParaKind::Derived},
    {"PLCC", "PLCC", "Plcc", "PLCC", ParaKind::Derived},
    {"PLCR", "PLCR", "Plcr", "PLCR", ParaKind::Measured},
    {"NLR", "NLR", nullptr, "NLR", ParaKind::Derived},
    {"PLR", "PLR", nullptr, "PLR", ParaKind::Derived},
    {"*ALY#", nullptr, "Aly", "Aly", ParaKind::Research},
    {"*ALY%", nullptr, "AlyPer", "Alyer", ParaKind::Research},
    {"*LIC#", nullptr, "Lic", "Lic", ParaKind::Research},
    {"*LIC%", nullptr, "LicPer", "Licer", ParaKind::Research},
    {"*Blast#", nullptr, "Blast", "Blast", ParaKind::Research},
    {"*Blast%", nullptr, "BlastPer", "Blaster", ParaKind::Research},
    {"*NRBC#", nullptr, "NRBC", "NRBC", ParaKind::Research},
    {"*NRBC%", nullptr, "NRBCPer", "NRBCer", ParaKind::Research},
    {"*PLTClump#", nullptr, "PLTClump", "PLTClump", ParaKind::Research},
    {"*PLTClump%", nullptr, "PLTClumpPer", "PLTClumper", ParaKind::Research},
    {"*Lip#", nullptr, "Lip", "Lip", ParaKind::Research},
    {"*Lip%", nullptr, "LipPer", "Liper", ParaKind::Research},
    {"*NLR", nullptr, "NLR", "NLR5", ParaKind::Research},
    {"*PLR", nullptr, "PLR", "PLR5", ParaKind::Research},
    {"*Neu-X", nullptr, "NeuX", "NeuX", ParaKind::Research},
    {"*Neu-Y", nullptr, "NeuY", "NeuY", ParaKind::Research},
    {"*Neu-Z", nullptr, "NeuZ", "NeuZ", ParaKind::Research},
    {"*Lym-X", nullptr, "LymX", "LymX", ParaKind::Research},
    {"*Lym-Y", nullptr, "LymY", "LymY", ParaKind::Research},
    {"*Lym-Z", nullptr, "LymZ", "LymZ", ParaKind::Research},
    {"*Mon-X", nullptr, "MonX", "MonX", ParaKind::Research},
    {"*Mon-Y", nullptr, "MonY", "MonY", ParaKind::Research},
    {"*Mon-Z", nullptr, "MonZ", "MonZ", ParaKind::Research},
    {"*MI", nullptr, "MI", "MI", ParaKind::Research},
    {"*RDWI", nullptr, "RDWI", "RDWI", ParaKind::Research},
    {"*GKI", nullptr, "GKI", "GKI", ParaKind::Research},
};
} // namespace

// Takes a plain int so that a computed or stored number can be passed without a check first; the
// caller then has to test for nullptr. Even a valid entry may have a null keyName or column.
const ParaIndexEntry *paraIndexEntry(int index)
{
    // PARA_COUNT is 55, so 54 is the last index accepted, and -1 and 55 both give nullptr.
    if (index < 0 || index >= PARA_COUNT)
        return nullptr;
    // Points into the static array, so the caller must not free it and may keep it.
    return &kEntries[index];
}
