// The graveyard boss's appear, idle and die states and its first two alarms:
// the mound crawling in and the emergence with its tremors and music, the
// wait between attacks, the steady shake while it dies, the start of each
// attack and the pace of the bone throws.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"

namespace graveyard_boss_states {

namespace var = game::var;
namespace builtin = game::builtin;
using effect_common::kBoss;

// Pixels per unit of time factor.
constexpr double kBumpSpeed = 0.4;
constexpr double kArrived = 10;
// Frames before this one are the climb out; from it on the boss counts as out.
constexpr double kOutFrame = 10;
constexpr double kEmergeSound = game::sound::snd_graveyard_boss_states_emerge;
constexpr double kAttackState = game::row::GraveyardBossAttackState;

// With gets copies of self and other, so the caller's own pair still names the boss after the
// other instance is destroyed.
inline void DestroyInstance(CInstance* self, CInstance* other, int32_t id) {
    CInstance* in = self;
    CInstance* out = other;
    script::With(in, out, id, [&] { effect_common::Destroy(in, out); });
}

}  // namespace graveyard_boss_states

// Runs in three stages over many steps: the mound crawls to the boss, the emergence plays with
// random tremors, and at the out frame one strong shake and the music follow. The can_appear and
// appear_action flags make each change happen once.
ScriptValue* tsl_Script_GraveyardBossAppearState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss_states;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    frame.Line(2);
    const int32_t bump = int32_t(Get(self, var::bump));
    // Once the mound has been destroyed this whole part is skipped, and only the animation frame
    // matters.
    if (effect_common::Live(self, other, bump)) {
        const double bx = GetOf(bump, var::x), by = GetOf(bump, var::y);
        const double distance =
            BuiltinReal(self, other, builtin::point_distance, bx, by, GetOf(kBoss, var::x), GetOf(kBoss, var::y));
        // The distance is measured before this step's move, so the mound is removed on the step
        // after it comes within 10 px.
        if (Lt(distance, kArrived) && Eq(Get(self, var::can_appear), 0)) {
            Set(self, var::can_appear, 1);
            DestroyInstance(self, other, bump);
            DestroyInstance(self, other, int32_t(Get(self, var::bump_shadow)));
            Set(self, var::delta_image_speed, 0.15);
            Value r;
            settings::PlayNewSound(self, other, r, {.sound = kEmergeSound, .priority = 14, .pitch = -1});
        } else {
            // The heading is only read here, not aimed again at the boss as the mound crawls.
            const double dir = Get(self, var::bump_dir);
            const double nx = bx + BuiltinReal(self, other, builtin::lengthdir_x, kBumpSpeed * dtr, dir);
            const double ny = by + BuiltinReal(self, other, builtin::lengthdir_y, kBumpSpeed * dtr, dir);
            SetOf(bump, var::x, nx);
            SetOf(bump, var::y, ny);
            const int32_t shadow = int32_t(Get(self, var::bump_shadow));
            SetOf(shadow, var::x, nx);
            SetOf(shadow, var::y, ny + 1);
            // Lower on the screen means a smaller depth, so the mound is drawn in front of things
            // further up.
            SetOf(bump, var::depth, -ny);
            const double sound = Get(self, var::bump_moving_sound);
            // The sound is played without looping, so it is started again whenever it has run out
            // while the mound still moves.
            if (!Truth(BuiltinReal(self, other, builtin::audio_is_playing, sound))) {
                Value r;
                settings::PlaySound(self, other, r, {.sound = sound, .priority = 14, .loop = 0, .pitch = -1});
            }
        }
    }
    frame.Line(3);
    const double index = Get(self, var::image_index);
    // The draw is 0 to 99, so each step of the climb has a 5 in 100 chance of a tremor.
    if (Lt(index, kOutFrame) && Eq(Get(self, var::can_appear), 1) &&
        Lt(effect_common::Irandom(self, other, 99), 5)) {
        SetGlobal(var::ss_amp, 1);
        SetGlobal(var::ss_f, 0.2);
    }
    frame.Line(4);
    // Tested with "at least", since the frame index can advance in fractions and pass 10 without
    // equalling it.
    if (Ge(index, kOutFrame) && Eq(Get(self, var::appear_action), 0)) {
        Set(self, var::appear_action, 1);
        SetGlobal(var::ss_amp, 4);
        SetGlobal(var::ss_f, 0.2);
        Set(self, var::boss_music_playing, 1);
        SetGlobal(var::change_music, 1);
    }
    return result;
}

// Idle waits for Alarm 0; the step's own work goes on around it.
ScriptValue* tsl_Script_GraveyardBossIdleState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    return result;
}

// Sets the same shake again on each step, which holds it steady until the defeat alarm raises it
// to 7.
ScriptValue* tsl_Script_GraveyardBossDieState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    SetGlobal(game::var::ss_amp, 1);
    SetGlobal(game::var::ss_f, 0.2);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // An attack starts only while enemies are free to act and the level hasn't ended. Otherwise
    // the alarm sets itself again for half of QfSpeed, 30 steps if that were 60, and asks again;
    // without that the boss would stay idle for good.
    if (Eq(GetGlobal(var::free_enemies), 1) && Eq(GetGlobal(var::levelend), 0))
        Set(self, var::state, graveyard_boss_states::kAttackState);
    else
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * 0.5), 0);
    return result;
}

// Allows the next throw by raising attack and clearing bone_emitted together. It doesn't set
// itself again, so the pace depends on whoever starts this alarm.
ScriptValue* tsl_Script_GraveyardBossAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::attack, 1);
    frame.Line(2);
    Set(self, var::bone_emitted, 0);
    return result;
}
