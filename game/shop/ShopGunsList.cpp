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

// One gun's entry. The weapon field points to a variable and not to an id, because the ids live on
// the calling instance and are read at lookup time: the caller must already hold its weapon-id
// variables when Find runs. The rows fill these fields by position, so a new or moved field means
// changing each row with it.
struct Row {
    const VariableRefEntry* weapon;  // compared against the caller's own weapon-id variable
    // The plain sprite comes first and the highlighted one second. Both have the same type, so a
    // swapped pair in a row would compile and show the wrong picture.
    game::SpriteIndex unselected, selected;
    // The base price, a double since it is written to a script variable as it is.
    double price;
    // This is not the row's position: the seventh row, purple_s_blaster, has number 9, and toaster
    // with 27 stands before swift with 25. Reordering the rows therefore leaves the texts alone,
    // while changing a number moves a gun to another name and stat line.
    int32_t name;  // the collection-log number: the name key and the stat line
};

// In the order they are compared: the first match wins.
const Row kRows[] = {
    {&var::pistol, game::sprite::s_pistol_shop, game::sprite::s_pistol_outline, 1, 0},
    {&var::double_pistol, game::sprite::s_double_pistol_shop, game::sprite::s_double_pistol_outline, 4, 1},
    {&var::shotgun, game::sprite::s_shotgun_shop, game::sprite::s_shotgun_outline, 6, 2},
    {&var::crystal_s_gun, game::sprite::s_crystal_s_gun_shop, game::sprite::s_crystal_s_gun_outline, 7, 3},
    {&var::crystal_m_gun, game::sprite::s_crystal_m_gun_shop, game::sprite::s_crystal_m_gun_outline, 11, 4},
    {&var::crystal_gun, game::sprite::s_crystal_gun_shop, game::sprite::s_crystal_gun_outline, 19, 5},
    {&var::purple_s_blaster, game::sprite::s_purple_s_blaster_shop, game::sprite::s_purple_s_blaster_outline, 5, 9},
    {&var::purple_m_blaster, game::sprite::s_purple_m_blaster_shop, game::sprite::s_purple_m_blaster_outline, 9, 10},
    {&var::purple_blaster, game::sprite::s_purple_blaster_shop, game::sprite::s_purple_blaster_outline, 16, 11},
    {&var::railgun, game::sprite::s_railgun_shop, game::sprite::s_railgun_outline, 11, 14},
    {&var::acid_gun, game::sprite::s_acid_gun_shop, game::sprite::s_acid_gun_outline, 8, 6},
    {&var::compressor, game::sprite::s_compressor_shop, game::sprite::s_compressor_outline, 12, 8},
    {&var::pistol_spec2, game::sprite::s_pistol_spec2_shop, game::sprite::s_pistol_spec2_outline, 6, 12},
    {&var::razor_gun, game::sprite::s_razor_gun_shop, game::sprite::s_razor_gun_outline, 13, 13},
    {&var::black_matter_gun, game::sprite::s_black_matter_gun_shop, game::sprite::s_black_matter_gun_outline, 9, 7},
    {&var::ice_gun, game::sprite::s_ice_gun_shop, game::sprite::s_ice_gun_outline, 9, 15},
    {&var::nail_gun, game::sprite::s_nail_gun_shop, game::sprite::s_nail_gun_outline, 5, 16},
    {&var::azure, game::sprite::s_azure_shop, game::sprite::s_azure_outline, 7, 17},
    {&var::golden_gun, game::sprite::s_golden_gun_shop, game::sprite::s_golden_gun_outline, 8, 18},
    {&var::granade_launcher, game::sprite::s_granade_launcher_shop, game::sprite::s_granade_launcher_outline, 16, 19},
    {&var::knife_arbalest, game::sprite::s_knife_arbalest_shop, game::sprite::s_knife_arbalest_outline, 20, 20},
    {&var::poison_gun, game::sprite::s_poison_gun_shop, game::sprite::s_poison_gun_outline, 10, 21},
    {&var::rocket_launcher, game::sprite::s_rocket_launcher_shop, game::sprite::s_rocket_launcher_outline, 16, 22},
    {&var::teeny_tiny_laser, game::sprite::s_teeny_tiny_laser_shop, game::sprite::s_teeny_tiny_laser_outline, 3, 23},
    {&var::zip, game::sprite::s_zip_shop, game::sprite::s_zip_outline, 6, 24},
    {&var::toaster, game::sprite::s_toaster_shop, game::sprite::s_toaster_outline, 8, 27},
    {&var::swift, game::sprite::s_swift_shop, game::sprite::s_swift_outline, 5, 25},
    {&var::drizzler, game::sprite::s_drizzler_shop, game::sprite::s_drizzler_outline, 4, 26},
    {&var::harpoon, game::sprite::s_harpoon_shop, game::sprite::s_harpoon_outline, 4, 28},
    {&var::snowball_cannon, game::sprite::s_snowball_cannon_shop, game::sprite::s_snowball_cannon_outline, 4, 29},
    {&var::plasma_gun, game::sprite::s_plasma_gun_shop, game::sprite::s_plasma_gun_outline, 7, 30},
    {&var::crowbar, game::sprite::s_crowbar_shop, game::sprite::s_crowbar_outline, 15, 31},
    {&var::pickaxe, game::sprite::s_pickaxe_shop, game::sprite::s_pickaxe_outline, 20, 32},
    {&var::chain, game::sprite::s_chain_shop, game::sprite::s_chain_outline, 12, 33},
    {&var::mace, game::sprite::s_mace_shop, game::sprite::s_mace_outline, 27, 34},
    {&var::void_, game::sprite::s_void_shop, game::sprite::s_void_outline, 7, 35},
    {&var::dominator, game::sprite::s_dominator_shop, game::sprite::s_dominator_outline, 17, 36},
    {&var::frostbite, game::sprite::s_frostbite_shop, game::sprite::s_frostbite_outline, 12, 37},
    {&var::icy, game::sprite::s_icy_shop, game::sprite::s_icy_outline, 8, 38},
    {&var::polar_mg, game::sprite::s_polar_mg_shop, game::sprite::s_polar_mg_outline, 14, 39},
    {&var::fracture_gun, game::sprite::s_fracture_gun_shop, game::sprite::s_fracture_gun_outline, 16, 40},
    {&var::spool, game::sprite::s_spool_shop, game::sprite::s_spool_outline, 13, 41},
    {&var::swarm_gun, game::sprite::s_swarm_gun_shop, game::sprite::s_swarm_gun_outline, 20, 42},
    {&var::blitz, game::sprite::s_blitz_shop, game::sprite::s_blitz_outline, 13, 43},
    {&var::magnetic_gun, game::sprite::s_magnetic_gun_shop, game::sprite::s_magnetic_gun_outline, 17, 44},
    {&var::piranha, game::sprite::s_piranha_shop, game::sprite::s_piranha_shop_selected, 11, 45},
    {&var::zig_zag, game::sprite::s_zig_zag_shop, game::sprite::s_zig_zag_outline, 14, 46},
    {&var::thistle, game::sprite::s_thistle_shop, game::sprite::s_thistle_outline, 15, 47},
    {&var::bit, game::sprite::s_bit_shop, game::sprite::s_bit_outline, 17, 48},
    {&var::crag, game::sprite::s_crag_shop, game::sprite::s_crag_outline, 16, 49},
    {&var::wane, game::sprite::s_wane_shop, game::sprite::s_wane_outline, 16, 50},
    {&var::fireball_blaster, game::sprite::s_fireball_blaster_shop, game::sprite::s_fireball_blaster_outline, 9, 51},
    {&var::vengeance_gun, game::sprite::s_vengeance_gun_shop, game::sprite::s_vengeance_gun_outline, 9, 52},
    {&var::iceberg, game::sprite::s_iceberg_shop, game::sprite::s_iceberg_outline, 10, 53},
    {&var::banana, game::sprite::s_banana_shop, game::sprite::s_banana_outline, 14, 54},
    {&var::ice_stick, game::sprite::s_ice_stick_shop, game::sprite::s_ice_stick_outline, 4, 55},
    {&var::spear_bomb, game::sprite::s_spear_bomb_shop, game::sprite::s_spear_bomb_outline, 17, 56},
};

// The first row whose weapon variable on the caller equals `id`, or none.
const Row* Find(CInstance* self, double id) {
    // A plain scan that reads one variable of the caller per row until one matches. The pointer
    // handed back leads into the constant table, so it stays valid after the call and nobody frees
    // it.
    for (const Row& row : kRows)
        if (script::Eq(script::Get(self, *row.weapon), id)) return &row;
    // Having no row is an ordinary outcome: both callers test for null before they read a field.
    return nullptr;
}

}  // namespace shop_guns_list

// Serves two kinds of caller. With a mode of 0 it looks up the gun the calling instance holds,
// writes sprites and base price onto that instance and returns 0. Otherwise it looks up the id
// passed in, changes nothing on the caller and returns the offer text, or "None" if the id has no
// row.
ScriptValue* tsl_Script_ShopGunsList(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    const shop::ShopGunsListParams params(argc, args);
    using namespace script;
    namespace here = shop_guns_list;
    namespace var = game::var;
    Frame frame(__func__);
    // This 0 is what stand mode returns; the text branch replaces it further down.
    result->SetReal(0.0);
    const ScriptValue* mode = params.mode();
    // The tests run left to right: a missing mode is never dereferenced and one that is not a
    // number is never converted. Both cases end up in the text branch, as does any number other
    // than 0.
    const bool standMode = mode && IsNumber(*mode) && Eq(ScriptValue_ToReal(*mode), 0);
    frame.Line(1);
    if (standMode) {
        // The id comes from the instance's own gun variable here; the id argument is not looked at
        // in this mode.
        const here::Row* row = here::Find(self, Get(self, var::gun));
        // A gun without a row (the random offer, the spear) leaves a bare stand.
        Set(self, var::gun_unselected, row ? row->unselected : 0);
        // All three variables are written even without a row, so a stand that showed a gun before
        // does not keep that gun's sprite or price.
        Set(self, var::gun_selected, row ? row->selected : 0);
        // For a stand holding the shotgun's id this stores 6, the row's price.
        Set(self, var::gun_price_static, row ? row->price : 0);
        return result;
    }
    frame.Line(2);
    // Read only after stand mode has returned, so a stand's call does not depend on this argument.
    const double id = params.id();
    const here::Row* row = here::Find(self, id);
    if (!row) {
        // A string and not 0, so a caller in text mode gets text on this path too.
        result->SetString("None");
        return result;
    }
    frame.Line(3);
    // The separator is held as a script value because the joining below works on script values,
    // not on C++ strings.
    Value texts, text, separator(": "), stats;
    ReadGlobal(var::lan_map.slot, *texts);
    // The number must stay an integer here: for the shotgun, 2 gives "weapon_name_2", whereas a
    // double would be spelled "2.000000" and match no such key. The string is a named local, so
    // the pointer taken from it on the next line stays valid during the lookup.
    const std::string key = "weapon_name_" + std::to_string(row->name);
    Builtin(self, other, text, game::builtin::ds_map_find_value, texts, key.c_str());
    // Takes the same number as the name key, which keeps name and stats on the same gun.
    combat::GenerateWeaponDes(self, other, stats, {.weapon = row->name});
    // Joined with the script language's +, as the game's other texts are.
    ScriptValue_AddAssign(*text, *separator);
    // The appends build the text in place, so their order is the order on screen: name, then ": ",
    // then stats.
    ScriptValue_AddAssign(*text, *stats);
    // The result still holds the 0 from the start. It is released and reset before it receives the
    // joined text, which has to be copied out because the local value ends with this call.
    result->Free();
    result->InitUnset();
    result->CopyFrom(*text);
    return result;
}
