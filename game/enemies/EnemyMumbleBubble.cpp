// The speech bubble over a mumbling enemy: it counts its own lifetime on its
// one delta-time alarm (frozen while the game is paused, by its shared pause
// step) and then only asks to go; the enemy that made it removes it.
#include "game/EnemiesCalls.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_EnemyMumbleBubbleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    Set(self, var::sound, -1);
    Set(self, var::destroy, 0);
    return result;
}

ScriptValue* tsl_Script_EnemyMumbleBubbleAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::destroy, 1);
    return result;
}

void tsl_Object_o_enemy_mumble_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyMumbleBubbleCreate(self, other);
}

void tsl_Object_o_enemy_mumble_bubble_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyMumbleBubbleAlarm0(self, other);
}
