// The muzzle flash takes the sprite of the player's current weapon, and that
// sprite takes the weapon's flash origin. The origin belongs to the sprite
// itself, so every flash drawing it shares it; a weapon without a flash
// changes nothing, and so does a player whose gun is gone.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_GunFlashSelect(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const int32_t gun = static_cast<int32_t>(Get(self, var::player_gun));
    if (!Truth(BuiltinReal(self, other, game::builtin::instance_exists, gun))) return result;
    const double flash = GetOf(gun, var::muzzle_flash);
    if (Eq(flash, 0)) return result;
    frame.Line(2);
    SetOf(static_cast<int32_t>(Get(self, var::gun_flash)), var::sprite_index, flash);
    Value r;
    Builtin(self, other, r, game::builtin::sprite_set_offset, flash, GetOf(gun, var::muzzle_flash_x),
            GetOf(gun, var::muzzle_flash_y));
    return result;
}
