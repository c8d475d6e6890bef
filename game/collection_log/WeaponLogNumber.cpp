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
    {0, game::sprite::s_pistol_20x8},  {1, game::sprite::s_double_pistol_20x8},  {2, game::sprite::s_shotgun_20x8},
     {3, game::sprite::s_crystal_s_gun_20x8},  {4, game::sprite::s_crystal_m_gun_20x8},
     {5, game::sprite::s_crystal_gun_20x8},  {6, game::sprite::s_acid_gun_20x8},
     {7, game::sprite::s_black_matter_gun_20x8},
    {8, game::sprite::s_compressor_20x8},  {9, game::sprite::s_purple_s_blaster_20x8},
     {10, game::sprite::s_purple_m_blaster_20x8}, {11, game::sprite::s_purple_blaster_20x8},
    {12, game::sprite::s_pistol_spec2_20x8}, {13, game::sprite::s_razor_gun_20x8}, {14, game::sprite::s_railgun_20x8},
    {15, game::sprite::s_ice_gun_20x8},
    {16, game::sprite::s_nail_gun_20x8}, {17, game::sprite::s_azure_20x8}, {18, game::sprite::s_golden_gun_20x8},
    {19, game::sprite::s_granade_launcher_20x8}, {20, game::sprite::s_knife_arbalest_20x8},
    {21, game::sprite::s_poison_gun_20x8}, {22, game::sprite::s_rocket_launcher_20x8},
    {23, game::sprite::s_teeny_tiny_laser_20x8},
    {24, game::sprite::s_zip_20x8}, {27, game::sprite::s_toaster_20x8}, {25, game::sprite::s_swift_20x8},
    {26, game::sprite::s_drizzler_20x8}, {28, game::sprite::s_harpoon_20x8}, {29, game::sprite::s_snowball_cannon_20x8},
    {30, game::sprite::s_plasma_gun_20x8}, {31, game::sprite::s_crowbar_20x8},
    {32, game::sprite::s_pickaxe_20x8}, {33, game::sprite::s_chain_20x8}, {34, game::sprite::s_mace_20x8},
    {35, game::sprite::s_void_20x8}, {36, game::sprite::s_dominator_20x8}, {37, game::sprite::s_frostbite_20x8},
    {38, game::sprite::s_icy_20x8}, {39, game::sprite::s_polar_mg_20x8},
    {40, game::sprite::s_fracture_gun_20x8}, {41, game::sprite::s_spool_20x8}, {42, game::sprite::s_swarm_gun_20x8},
    {43, game::sprite::s_blitz_20x8}, {44, game::sprite::s_magnetic_gun_20x8}, {45, game::sprite::s_piranha_20x8},
    {46, game::sprite::s_zig_zag_20x8}, {47, game::sprite::s_thistle_20x8},
    {48, game::sprite::s_bit_20x8}, {49, game::sprite::s_crag_20x8}, {50, game::sprite::s_wane_20x8},
    {51, game::sprite::s_fireball_blaster_20x8}, {52, game::sprite::s_vengeance_gun_20x8},
    {53, game::sprite::s_iceberg_20x8}, {54, game::sprite::s_banana_20x8}, {55, game::sprite::s_ice_stick_20x8},
    {56, game::sprite::s_spear_bomb_20x8},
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
