// The held gun (o_gun): the weapon in a player's hands. It starts ready and
// silent, sounds a shot one step after the firing code marked it, and its two
// delta alarms end the cooldown and release the next shot of a burst. The
// player places and turns it; the stat table fills in the weapon's numbers.
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;

constexpr double kShotPriority = 13;
constexpr double kNoLoop = 0;
constexpr double kPitchUnchanged = -1;
constexpr double kSilent = -1;

}  // namespace

ScriptValue* tsl_Script_GunCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    // The fields in the order the gun's data model lists them.
    struct Field {
        const VariableRefEntry& v;
        double value;
    };
    const Field fields[] = {
        {var::delta_alarms, 2},
        {var::pause_started, 0},
        {var::outline, -4},
        {var::bullet, -4},
        {var::bullet_count, 1},
        {var::bullet_spread, 0},
        {var::bullet_speed, 0},
        {var::bullet_distance, 0},
        {var::cooldown, 0},
        {var::cooldown_end, 1},
        {var::knockoff_power, 0},
        {var::knockoff_fade, 0},
        {var::player_hit_knockoff, 2},
        {var::player_hit_knockoff_fade, 0.1},
        {var::shake_amp, 0},
        {var::shake_fade, 0},
        {var::bullet_hitpoints, 0},
        {var::bullet_hitpoints_static, 0},
        {var::tip_object, 0},
        {var::muzzle_flash, 0},
        {var::muzzle_flash_x, 0},
        {var::muzzle_flash_y, 0},
        {var::bullet_multi, 0},
        {var::fire_point_dist, 6},
        {var::bullets, 0},
        {var::shot_multi, 1},
        {var::gun_flash_cooldown, 0},
        {var::fire, 0},
        {var::fire_alternative, 0},
        {var::fire_multi, 0},
        {var::sound, kSilent},
        {var::delta_image_speed, 0},
    };
    for (const Field& f : fields) Set(self, f.v, f.value);
    return result;
}

ScriptValue* tsl_Script_Gun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    if (HeldByPause(self, other, frame)) return result;
    // A mark set while paused waits here until the pause is over.
    frame.Line(3);
    if (Eq(Get(self, var::fire), 1)) {
        if (Ne(Get(self, var::sound), kSilent)) {
            if (Eq(Get(self, var::fire_alternative), 0)) {
                settings::PlaySound(self, other, r,
                                    {.sound = Get(self, var::sound), .priority = kShotPriority, .loop = kNoLoop,
                                     .pitch = kPitchUnchanged});
            } else {
                settings::PlaySound(self, other, r,
                                    {.sound = Get(self, var::sound2), .priority = kShotPriority, .loop = kNoLoop,
                                     .pitch = kPitchUnchanged});
                Set(self, var::fire_alternative, 0);
            }
        }
        Set(self, var::fire, 0);
    }
    frame.Line(4);
    if (Eq(Get(self, var::fire_multi), 1)) {
        // A burst's shots each get a sound instance of their own.
        if (Ne(Get(self, var::sound), kSilent))
            settings::PlayNewSound(
                self, other, r, {.sound = Get(self, var::sound), .priority = kShotPriority, .pitch = kPitchUnchanged});
        Set(self, var::fire_multi, 0);
    }
    return result;
}

ScriptValue* tsl_Script_GunAlarm(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::cooldown_end, 1);
    frame.Line(2);
    Set(self, var::gun_flash_cooldown, 0);
    frame.Line(3);
    SetGlobal(var::do_not_fire_weapon, 0);
    return result;
}

ScriptValue* tsl_Script_GunAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::shot_multi, 1);
    return result;
}

void tsl_Object_o_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    weapons::GunCreate(self, other);
}

void tsl_Object_o_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    weapons::Gun(self, other);
}

void tsl_Object_o_gun_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    weapons::GunAlarm(self, other);
}

void tsl_Object_o_gun_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    weapons::GunAlarm1(self, other);
}
