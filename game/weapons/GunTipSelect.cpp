// The gun tip takes the look of the player's current weapon: its sprite and
// animation, shown only while the player has lives; a weapon without a tip
// hides it. A player whose gun is gone keeps its tip as it is, rather than
// reading a dead instance.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_GunTipSelect(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const int32_t gun = static_cast<int32_t>(Get(self, var::player_gun));
    if (!Truth(BuiltinReal(self, other, game::builtin::instance_exists, gun))) return result;
    const double tip = GetOf(gun, var::tip_object);
    const int32_t tipInstance = static_cast<int32_t>(Get(self, var::gun_tip));
    frame.Line(2);
    if (Ne(tip, 0)) {
        SetOf(tipInstance, var::sprite_index, tip);
        SetOf(tipInstance, var::delta_image_speed, 0.3);
        // Without lives the tip keeps whatever visibility it had.
        if (Gt(Get(self, var::player_lives), 0)) SetOf(tipInstance, var::visible, 1);
    } else {
        frame.Line(3);
        SetOf(tipInstance, var::visible, 0);
    }
    return result;
}
