// The player's Destroy: what the player of the same number at the next level
// takes back (its gun, its ability and the time its cooldown still had to
// run), then its list of tournament guns freed.
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_PlayerDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    const int32_t n = Real_ToInt32(Get(self, var::player_number));
    frame.Line(2);
    SetGlobal(var::story_player_gun, Get(self, var::gun), n);
    frame.Line(3);
    SetGlobal(var::ability, Get(self, var::ability), n);
    frame.Line(4);
    SetGlobal(var::ability_cooldown, Get(self, var::ability_cooldown), n);
    frame.Line(5);
    SetGlobal(var::ability_sprite, Get(self, var::ability_sprite), n);
    frame.Line(6);
    SetGlobal(var::ability_time, Get(self, var::delta_alarm, 2), n);
    frame.Line(7);
    // A player whose Create never made the list holds no handle: freeing
    // "list 0" then would free another owner's list.
    Value list;
    Read(self, var::tournament_guns.slot, *list);
    if (IsNumber(*list)) {
        Value r;
        Builtin(self, other, r, game::builtin::ds_list_destroy, list);
    }
    return result;
}
