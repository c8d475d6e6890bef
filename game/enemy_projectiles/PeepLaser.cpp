// The peep's beam: a straight line from its eye that finds its length once,
// against the first wall, then warns by thickening slowly, opens fast, and
// only when fully open burns every player it touches, every step, until its
// enemy tells it to go. It also turns the enemy's laser hum up as it opens
// and silences it at the end.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/ProjectileOwner.h"

namespace peep_laser {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kNoone = -4;

constexpr double kReachHard = 500, kReach = 230, kHardDifficulty = 2;
constexpr double kProbeStep = 4;  // the wall search's stride in pixels
constexpr double kThinnest = 0.1, kWarnedAt = 0.3, kOpen = 1;
constexpr double kWarnGrowth = 0.006, kOpenGrowth = 0.15;
constexpr double kCapSpeed = 0.2, kCapFrames = 4;
constexpr double kQuietest = 0.5;  // the hum never falls below this while the beam opens
constexpr double kDamage = 2, kKnockoff = 3, kKnockoffFade = 0.1;
constexpr double kBurnSound = game::sound::snd_peep_laser_burn, kBurnPriority = 11, kBurnPitch = -1;
constexpr double kStartCap = game::sprite::s_peep_laser_start_cap, kEndCap = game::sprite::s_peep_laser_end_cap,
                 kWhite = 16777215;

// An id that names a live instance (an id, not an object index or a selector).
inline bool Live(CInstance* self, CInstance* other, double id) {
    return id >= kFirstInstanceId && script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

// The hum is the owner's own sound instance: a beam whose owner, or whose
// owner's sound, is gone has nothing to turn up or down.
inline void SetHum(CInstance* self, CInstance* other, double volume) {
    using namespace script;
    const double owner = Get(self, var::owner);
    if (!Live(self, other, owner)) return;
    const double hum = GetOf(int32_t(owner), var::laser_sound);
    if (!Live(self, other, hum)) return;
    SetOf(int32_t(hum), var::loop_volume, volume);
}

// The first unpaused step: out from the eye in steps of 4 px until a level
// object is met or the reach is used up (so at least 4 px, and past a reach
// that is no multiple of 4 by the rest), then the beam is laid along it.
inline void Measure(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(31);
    Set(self, var::first_time, 0);
    Set(self, var::visible, 1);
    Set(self, var::distance, 0);
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir);
    const double reach = Get(self, var::distance_max);
    frame.Line(32);
    double distance = 0;
    for (;;) {
        distance += kProbeStep;
        const double px = x + BuiltinReal(self, other, builtin::lengthdir_x, distance, dir);
        const double py = y + BuiltinReal(self, other, builtin::lengthdir_y, distance, dir);
        const double met = BuiltinReal(self, other, builtin::collision_point, px, py, kLevelObject, 1, 1);
        if (!Eq(met, kNoone) || !Lt(distance, reach)) break;
    }
    Set(self, var::distance, distance);
    frame.Line(33);
    Set(self, var::image_angle, dir);
    // A body with no width (no sprite) is not stretched: the division would
    // fail the game for a beam that only looks wrong.
    const double w = Get(self, var::w);
    if (Ne(w, 0)) Set(self, var::image_xscale, distance / w);
    Set(self, var::end_x, x + BuiltinReal(self, other, builtin::lengthdir_x, distance, dir));
    Set(self, var::end_y, y + BuiltinReal(self, other, builtin::lengthdir_y, distance, dir));
}

// Slow thickening to the warning's end, then fast to fully open; the hum
// follows the thickness.
inline void Open(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    using namespace script;
    frame.Line(42);
    const double thickness = Get(self, var::image_yscale);
    if (Eq(Get(self, var::stage), 0)) {
        if (Ge(thickness + kWarnGrowth * dt, kWarnedAt))
            Set(self, var::stage, 1);
        else
            Set(self, var::image_yscale, thickness + kWarnGrowth * dt);
    } else if (Ge(thickness + kOpenGrowth * dt, kOpen)) {
        Set(self, var::image_yscale, kOpen);
        Set(self, var::ready, 1);
    } else {
        Set(self, var::image_yscale, thickness + kOpenGrowth * dt);
    }
    frame.Line(43);
    SetHum(self, other, BuiltinReal(self, other, builtin::max, kQuietest, Get(self, var::image_yscale)));
}

// Every player the open beam touches who is alive and not invincible is hit.
inline void Burn(CInstance*& self, CInstance*& other, script::Frame& frame) {
    using namespace script;
    CInstance* const beam = self;
    const double owner = Get(beam, var::owner);
    const double back = Get(beam, var::dir) + 180;  // not wrapped: the damage rule takes it as it is
    frame.Line(44);
    With(self, other, kPlayer, [&] {
        if (!Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y),
                               double(beam->id))))
            return;
        if (!Gt(Get(self, var::player_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        // The owner's name and picture are read only while it lives; a gone
        // owner leaves a blank name and no picture (an undefined one would
        // fail the results screen), and its id goes on as it is.
        Value name, sprite;
        projectile_owner::Look(self, other, owner, name, sprite);
        frame.Line(45);
        Value r;
        combat::HitPlayer(self, other, r,
                          {.target = Get(self, var::id), .damage = Get(beam, var::hitpoints),
                           .knock = Get(beam, var::player_hit_knockoff),
                           .fade = Get(beam, var::player_hit_knockoff_fade), .direction = back, .cause = owner,
                           .killed_by_name = name, .killed_by_sprite = sprite, .attacker = owner});
        frame.Line(46);
        settings::PlayNewSound(self, other, r, {.sound = kBurnSound, .priority = kBurnPriority, .pitch = kBurnPitch});
    });
}

// The enemy's call to go: the hum silenced and the beam gone.
inline bool Ended(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    if (!Ne(Get(self, var::disappear), 0)) return false;
    frame.Line(35);
    SetHum(self, other, 0);
    Value r;
    Builtin(self, other, r, builtin::instance_destroy);
    return true;
}

// A step of the laid beam: its end cap turns, and it opens or, once open, burns.
inline void Burning(CInstance*& self, CInstance*& other, script::Frame& frame, double dt) {
    using namespace script;
    frame.Line(41);
    const double capFrame = Get(self, var::end_frame) + kCapSpeed * dt;
    Set(self, var::end_frame, Lt(capFrame, kCapFrames) ? capFrame : 0);
    if (!Eq(Get(self, var::ready), 1))
        Open(self, other, frame, dt);
    else
        Burn(self, other, frame);
}

}  // namespace peep_laser

ScriptValue* tsl_Script_PeepLaserCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace peep_laser;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::pause_started, 0);
    Set(self, var::first_time, 1);
    Set(self, var::dir, 0);
    Set(self, var::distance, 0);
    Set(self, var::distance_max, Eq(GetGlobal(var::difficulty), kHardDifficulty) ? kReachHard : kReach);
    Set(self, var::disappear, 0);
    Set(self, var::w, Get(self, var::sprite_width));
    Set(self, var::image_yscale, kThinnest);
    Set(self, var::ready, 0);
    Set(self, var::stage, 0);
    Set(self, var::hitpoints, kDamage);
    Set(self, var::player_hit_knockoff, kKnockoff);
    Set(self, var::player_hit_knockoff_fade, kKnockoffFade);
    Set(self, var::owner, kNoone);
    Set(self, var::end_frame, 0);
    Set(self, var::end_x, Get(self, var::x));
    Set(self, var::end_y, Get(self, var::y));
    return result;
}

namespace peep_laser {

// The beam's step. The table's earlier step (`earlier`) lays the beam along
// its direction at once and only measures once a count of its own (`frame`,
// which the beam's Create leaves unset) reaches 10, then again in every step
// after; no event runs that one.
inline ScriptValue* Step(CInstance* self, CInstance* other, ScriptValue* result, const char* name, bool earlier) {
    using namespace script;
    Frame frame(name);
    result->SetReal(0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        if (!earlier) {
            Measure(self, other, frame);
            return result;
        }
        Set(self, var::first_time, 0);
        Set(self, var::visible, 1);
        Set(self, var::image_angle, Get(self, var::dir));
        return result;
    }
    if (Ended(self, other, frame)) return result;
    if (earlier) {
        frame.Line(40);
        const double count = Get(self, var::frame);
        if (Lt(count, 10))
            Set(self, var::frame, count + dt);
        else
            Measure(self, other, frame);
    }
    Burning(self, other, frame, dt);
    return result;
}

}  // namespace peep_laser

ScriptValue* tsl_Script_PeepLaser(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return peep_laser::Step(self, other, result, __func__, false);
}

ScriptValue* tsl_Script_PeepLaser_old(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return peep_laser::Step(self, other, result, __func__, true);
}

ScriptValue* tsl_Script_PeepLaserDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace peep_laser;
    Frame frame(__func__);
    result->SetReal(0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::draw_self);
    const double thickness = Get(self, var::image_yscale), angle = Get(self, var::image_angle);
    frame.Line(2);
    Builtin(self, other, r, builtin::draw_sprite_ext, kStartCap, 0, Get(self, var::x), Get(self, var::y), 1, thickness,
            angle, kWhite, 1);
    frame.Line(3);
    Builtin(self, other, r, builtin::draw_sprite_ext, kEndCap, std::trunc(Get(self, var::end_frame)),
            Get(self, var::end_x), Get(self, var::end_y), 1, thickness, angle, kWhite, 1);
    return result;
}
