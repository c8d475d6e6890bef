// A gun's place in the collection log: its log number (the weapon id, but
// toaster, swift and drizzler stand as 27, 25 and 26) and the picture of that
// log entry, both by weapon id.
#include <cmath>
#include <cstdint>

#include "game/CollectionLogCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace weapon_log {

struct Row {
    double logNumber;
    game::SpriteIndex sprite;
};

// By weapon id 0 to 56; a row's picture is that of the entry it stands as.
constexpr Row kRows[] = {
    {0, 1019},  {1, 1021},  {2, 1023},  {3, 1050},  {4, 1051},  {5, 1052},  {6, 1066},  {7, 1112},
    {8, 1122},  {9, 1087},  {10, 1089}, {11, 1085}, {12, 1025}, {13, 1138}, {14, 1100}, {15, 1151},
    {16, 1163}, {17, 1178}, {18, 1190}, {19, 1200}, {20, 1211}, {21, 1224}, {22, 1233}, {23, 1244},
    {24, 1256}, {27, 1296}, {25, 1280}, {26, 1290}, {28, 1322}, {29, 1307}, {30, 1267}, {31, 1333},
    {32, 1341}, {33, 1349}, {34, 1357}, {35, 1436}, {36, 1365}, {37, 1375}, {38, 1384}, {39, 1394},
    {40, 1403}, {41, 1414}, {42, 1426}, {43, 1448}, {44, 1461}, {45, 1474}, {46, 1483}, {47, 1495},
    {48, 1505}, {49, 1516}, {50, 1529}, {51, 1548}, {52, 1559}, {53, 1573}, {54, 1583}, {55, 1591},
    {56, 1599},
};
static_assert(sizeof kRows / sizeof kRows[0] == 57, "one row per weapon id 0 to 56");

// The row the weapon id matches as the script's switch compares it (within
// the comparison epsilon; of the labels 0 to 56 only the nearest can match),
// or none for anything else, a text or the spear among it.
const Row* Find(const ScriptValue* weapon) {
    if (!weapon || !script::IsNumber(*weapon)) return nullptr;
    const double id = ScriptValue_ToReal(*weapon);
    if (!(id > -1 && id < 57)) return nullptr;
    const double nearest = std::nearbyint(id);
    if (!script::Eq(id, nearest) || nearest < 0 || nearest > 56) return nullptr;
    return &kRows[static_cast<int32_t>(nearest)];
}

}  // namespace weapon_log

ScriptValue* tsl_Script_WeaponLogNumber(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const collection_log::WeaponLogNumberParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const weapon_log::Row* row = weapon_log::Find(params.weapon());
    // Anything without a row counts as the pistol.
    result->SetReal(row ? row->logNumber : 0.0);
    return result;
}

ScriptValue* tsl_Script_GetLogWeaponSprite(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const collection_log::GetLogWeaponSpriteParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const weapon_log::Row* row = weapon_log::Find(params.weapon());
    result->SetReal(row ? row->sprite : -4.0);
    return result;
}
