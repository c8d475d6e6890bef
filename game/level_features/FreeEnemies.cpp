// The short-lived trigger that lets a level's enemies loose: a second of
// game time after the first player is ready (five with the cloak), standing
// still while the game is paused; it also starts the paranoia timers.
#include <cstdint>

#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/LevelFeaturesCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace level_features_free_enemies_code {

// Arms alarm 0 when the trigger is created and, in the same call, sends the cloak and paranoia
// icons to the players they apply to. When the alarm fires, it raises the global free_enemies and
// destroys the instance, so one trigger acts once. Times are given in seconds and turned into game
// time by multiplying with QfSpeed().
constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kCloakIcon = game::sprite::s_cloak_picture, kParanoiaIcon = game::sprite::s_paranoia_picture;
constexpr double kCloakSeconds = 5, kParanoiaSeconds = 7;

}  // namespace level_features_free_enemies_code


ScriptValue* tsl_Script_FreeEnemiesCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_free_enemies_code;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    // The 1 matches the single alarm, index 0, that is set below.
    script::StartPausable(self, other, frame, 1);
    frame.Line(3);
    if (Eq(GetGlobal(var::inv_cloak), 0)) {
        Set(self, var::delta_alarm, QfSpeed(), 0);
    } else {
        // The delay and the icon's duration use the same product, so they agree: at a QfSpeed() of
        // 60 both are 300.
        Set(self, var::delta_alarm, QfSpeed() * kCloakSeconds, 0);
        for (int32_t i = 0; Lt(i, GetGlobal(var::players)); ++i)
            effects::SendToItemsEffect(
                self, other, r,
                {.side = i, .sprite = kCloakIcon, .number = 1, .duration = kCloakSeconds * QfSpeed(), .merge = 0});
    }
    frame.Line(4);
    for (int32_t i = 0; Lt(i, BuiltinReal(self, other, builtin::instance_number, kPlayer)); ++i) {
        const int32_t p = Real_ToInt32(BuiltinReal(self, other, builtin::instance_find, kPlayer, i));
        const double held = GetGlobal(var::artefact_paranoia, Real_ToInt32(GetOf(p, var::player_number)));
        // A player who holds none of the artefact, or has no lives left, gets neither timer nor
        // icon.
        if (!(Gt(held, 0) && Gt(GetOf(p, var::player_lives), 0))) continue;
        // The held value scales the time: 1 gives 7 seconds, 2 gives 14.
        SetOf(p, var::local_artefact_paranoia_timer, QfSpeed() * kParanoiaSeconds * held);
        // The duration is read back from the timer just stored, so the timer has to be set first.
        effects::SendToItemsEffect(self, other, r,
                                   {.side = GetOf(p, var::story_id), .sprite = kParanoiaIcon, .number = 1,
                                    .duration = GetOf(p, var::local_artefact_paranoia_timer), .merge = 0});
    }
    return result;
}

ScriptValue* tsl_Script_FreeEnemiesAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_free_enemies_code;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    SetGlobal(game::var::free_enemies, 1);
    frame.Line(2);
    // The flag is global, so it stays raised after the instance that set it is gone.
    Builtin(self, other, r, game::builtin::instance_destroy);
    return result;
}

void tsl_Object_o_free_enemies_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::FreeEnemiesCreate(self, other, r);
}
void tsl_Object_o_free_enemies_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::FreeEnemiesAlarm0(self, other, r);
}
