// The shop's gun table: for each gun a stand can offer, the stand's two
// sprites, its base price and the number of the gun's name and stat line.
// A stand takes its sprites and base price from it; the player's offer text
// comes from it too.
#include <cstdint>
#include <string>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/ShopCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace shop_guns_list {

namespace var = game::var;

struct Row {
    const VariableRefEntry* weapon;  // compared against the caller's own weapon-id variable
    game::SpriteIndex unselected, selected;
    double price;
    int32_t name;  // the collection-log number: the name key and the stat line
};

// In the order they are compared: the first match wins.
const Row kRows[] = {
    {&var::pistol, 999, 998, 1, 0},
    {&var::double_pistol, 1002, 1001, 4, 1},
    {&var::shotgun, 1005, 1004, 6, 2},
    {&var::crystal_s_gun, 1037, 1034, 7, 3},
    {&var::crystal_m_gun, 1038, 1035, 11, 4},
    {&var::crystal_gun, 1039, 1036, 19, 5},
    {&var::purple_s_blaster, 1075, 1072, 5, 9},
    {&var::purple_m_blaster, 1076, 1074, 9, 10},
    {&var::purple_blaster, 1077, 1070, 16, 11},
    {&var::railgun, 1096, 1095, 11, 14},
    {&var::acid_gun, 1061, 1060, 8, 6},
    {&var::compressor, 1117, 1116, 12, 8},
    {&var::pistol_spec2, 1008, 1007, 6, 12},
    {&var::razor_gun, 1131, 1130, 13, 13},
    {&var::black_matter_gun, 1105, 1104, 9, 7},
    {&var::ice_gun, 1147, 1146, 9, 15},
    {&var::nail_gun, 1156, 1155, 5, 16},
    {&var::azure, 1168, 1167, 7, 17},
    {&var::golden_gun, 1183, 1182, 8, 18},
    {&var::granade_launcher, 1195, 1194, 16, 19},
    {&var::knife_arbalest, 1205, 1204, 20, 20},
    {&var::poison_gun, 1220, 1219, 10, 21},
    {&var::rocket_launcher, 1229, 1228, 16, 22},
    {&var::teeny_tiny_laser, 1238, 1237, 3, 23},
    {&var::zip, 1249, 1248, 6, 24},
    {&var::toaster, 1295, 1294, 8, 27},
    {&var::swift, 1274, 1273, 5, 25},
    {&var::drizzler, 1285, 1284, 4, 26},
    {&var::harpoon, 1321, 1320, 4, 28},
    {&var::snowball_cannon, 1306, 1305, 4, 29},
    {&var::plasma_gun, 1261, 1260, 7, 30},
    {&var::crowbar, 1332, 1331, 15, 31},
    {&var::pickaxe, 1340, 1339, 20, 32},
    {&var::chain, 1348, 1347, 12, 33},
    {&var::mace, 1356, 1355, 27, 34},
    {&var::void_, 1435, 1434, 7, 35},
    {&var::dominator, 1364, 1363, 17, 36},
    {&var::frostbite, 1374, 1373, 12, 37},
    {&var::icy, 1383, 1382, 8, 38},
    {&var::polar_mg, 1393, 1392, 14, 39},
    {&var::fracture_gun, 1402, 1401, 16, 40},
    {&var::spool, 1413, 1412, 13, 41},
    {&var::swarm_gun, 1425, 1424, 20, 42},
    {&var::blitz, 1447, 1446, 13, 43},
    {&var::magnetic_gun, 1460, 1459, 17, 44},
    {&var::piranha, 1473, 1472, 11, 45},
    {&var::zig_zag, 1482, 1481, 14, 46},
    {&var::thistle, 1494, 1493, 15, 47},
    {&var::bit, 1504, 1503, 17, 48},
    {&var::crag, 1515, 1514, 16, 49},
    {&var::wane, 1528, 1527, 16, 50},
    {&var::fireball_blaster, 1547, 1546, 9, 51},
    {&var::vengeance_gun, 1558, 1557, 9, 52},
    {&var::iceberg, 1572, 1571, 10, 53},
    {&var::banana, 1582, 1581, 14, 54},
    {&var::ice_stick, 1590, 1589, 4, 55},
    {&var::spear_bomb, 1598, 1597, 17, 56},
};

// The first row whose weapon variable on the caller equals `id`, or none.
const Row* Find(CInstance* self, double id) {
    for (const Row& row : kRows)
        if (script::Eq(script::Get(self, *row.weapon), id)) return &row;
    return nullptr;
}

}  // namespace shop_guns_list

ScriptValue* tsl_Script_ShopGunsList(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    const shop::ShopGunsListParams params(argc, args);
    using namespace script;
    namespace here = shop_guns_list;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const ScriptValue* mode = params.mode();
    const bool standMode = mode && IsNumber(*mode) && Eq(ScriptValue_ToReal(*mode), 0);
    frame.Line(1);
    if (standMode) {
        const here::Row* row = here::Find(self, Get(self, var::gun));
        // A gun without a row (the random offer, the spear) leaves a bare stand.
        Set(self, var::gun_unselected, row ? row->unselected : 0);
        Set(self, var::gun_selected, row ? row->selected : 0);
        Set(self, var::gun_price_static, row ? row->price : 0);
        return result;
    }
    frame.Line(2);
    const double id = params.id();
    const here::Row* row = here::Find(self, id);
    if (!row) {
        result->SetString("None");
        return result;
    }
    frame.Line(3);
    Value texts, text, separator(": "), stats;
    ReadGlobal(var::lan_map.slot, *texts);
    const std::string key = "weapon_name_" + std::to_string(row->name);
    Builtin(self, other, text, game::builtin::ds_map_find_value, texts, key.c_str());
    combat::GenerateWeaponDes(self, other, stats, {.weapon = row->name});
    // Joined with the script language's +, as the game's other texts are.
    ScriptValue_AddAssign(*text, *separator);
    ScriptValue_AddAssign(*text, *stats);
    result->Free();
    result->InitUnset();
    result->CopyFrom(*text);
    return result;
}
