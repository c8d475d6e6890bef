// The invisible frog's spit: tilted off its aim in its first step, it runs
// over the ground at its own speed while it rises and falls on an arc, and
// bursts where it lands, where it meets a wall or a shield, or on a player
// that it hurts. Its burst sounds share a ration per sound window with every
// other spit.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/enemy_projectiles/ProjectileHits.h"

namespace inv_frog_projectile {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kExplode = game::object::o_inv_frog_projectile_explode;
constexpr int32_t kExplodeWall = game::object::o_inv_frog_projectile_explode_wall;

constexpr double kDepthAbove = 10;
constexpr double kTilt = 20;
constexpr double kRiseDecay = 0.9, kFallGrowth = 1.1;
constexpr double kApexSpeed = 0.1;
constexpr double kGround = -0.1;
constexpr double kBurstSounds[3] = {game::sound::snd_inv_frog_projectile_burst_1,
                                    game::sound::snd_inv_frog_projectile_burst_2,
                                    game::sound::snd_inv_frog_projectile_burst_3};
constexpr double kHitSound = game::sound::snd_inv_frog_projectile_hit;
constexpr double kSoundPriority = 11, kNoLoop = 0, kOwnPitch = -1;
constexpr double kLowestSpeed = 1.2, kHighestSpeed = 1.8;
constexpr double kLeastLift = 1.4, kMostLift = 1.7;
constexpr double kImageSpeed = 0.35;
constexpr double kFrames = 3;  // the last start frame
constexpr double kSoundRation = 2;

// What the step reads once and keeps: the frame-time factor and whether the
// spit has ended in this step (it goes at the end of the step, see Step).
struct StepLocals {
    double dt = 1;
    bool ended = false;
};

inline bool Meets(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), object));
}

inline int32_t Found(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return int32_t(BuiltinReal(self, other, builtin::instance_place, Get(self, var::x), Get(self, var::y), object));
}

// Leftwards: strictly between 90 and 270.
inline bool FliesLeft(double dir) { return script::Gt(dir, 90) && script::Lt(dir, 270); }

// A burst is heard only while the spits of this sound window have not used
// up the ration; each heard one counts.
inline void BurstSound(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Gt(Get(self, var::hit_sound_limit), GetGlobal(var::inv_frog_proj_limit))) return;
    SetGlobal(var::inv_frog_proj_limit, GetGlobal(var::inv_frog_proj_limit) + 1);
    const double sound = BuiltinReal(self, other, builtin::choose, kBurstSounds[0], kBurstSounds[1], kBurstSounds[2]);
    Value r;
    settings::PlaySound(self, other, r,
                        {.sound = sound, .priority = kSoundPriority, .loop = kNoLoop, .pitch = kOwnPitch});
}

inline int32_t Burst(CInstance* self, CInstance* other, double x, double y, double depth, int32_t object) {
    return int32_t(script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth, object));
}

// The landing: a burst where the spit was before this step's move, facing
// the way it flew. The spit ends, but the move and the tests still follow.
inline void Land(CInstance* self, CInstance* other, StepLocals& l) {
    using namespace script;
    l.ended = true;
    const int32_t burst = Burst(self, other, Get(self, var::x), Get(self, var::y), 1, kExplode);
    SetOf(burst, var::image_xscale, FliesLeft(Get(self, var::dir)) ? 1 : -1);
    BurstSound(self, other);
}

// The arc: rising slower and slower to the apex, where it hangs for a step,
// then falling faster and faster until the next fall would reach the ground.
inline void Arc(CInstance* self, CInstance* other, script::Frame& frame, StepLocals& l) {
    using namespace script;
    const double spdY = Get(self, var::spd_y), offset = Get(self, var::offset_y);
    if (Eq(Get(self, var::go_up), 1)) {
        frame.Line(4);
        const double decay = CrMath_Pow(kRiseDecay, l.dt);
        if (Gt(spdY * decay, kApexSpeed)) {
            Set(self, var::offset_y, offset - spdY * l.dt);
            Set(self, var::spd_y, spdY * decay);
        } else {
            Set(self, var::spd_y, kApexSpeed);
            Set(self, var::go_up, 0);
        }
        return;
    }
    frame.Line(5);
    if (Lt(offset + spdY * l.dt, kGround)) {
        Set(self, var::offset_y, offset + spdY * l.dt);
        Set(self, var::spd_y, spdY * CrMath_Pow(kFallGrowth, l.dt));
    } else {
        Land(self, other, l);
    }
}

inline void Move(CInstance* self, CInstance* other, StepLocals& l) {
    using namespace script;
    const double along = Get(self, var::spd) * l.dt, dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, along, dir));
    Set(self, var::real_y, Get(self, var::real_y) + BuiltinReal(self, other, builtin::lengthdir_y, along, dir));
    Set(self, var::y, Get(self, var::real_y) + Get(self, var::offset_y));
}

// A wall or a shield: the shield shakes, a breakable breaks away along the
// flight, a hidden door that may be uncovered is, and the spit bursts.
inline void Walls(CInstance* self, CInstance* other, StepLocals& l) {
    using namespace script;
    if (!projectile_hits::WallMet(self, other)) return;
    Burst(self, other, Get(self, var::x), Get(self, var::y), 0, kExplodeWall);
    BurstSound(self, other);
    l.ended = true;
}

// Only the player the query finds is tested; one in another state than
// moving, or invincible, is flown through.
inline void Players(CInstance* self, CInstance* other, StepLocals& l) {
    using namespace script;
    if (!projectile_hits::MovingPlayerHit(self, other)) return;
    Value r;
    settings::PlaySound(self, other, r,
                        {.sound = kHitSound, .priority = kSoundPriority, .loop = kNoLoop, .pitch = kOwnPitch});
    l.ended = true;
    Burst(self, other, Get(self, var::x), Get(self, var::y), 0, kExplodeWall);
}

}  // namespace inv_frog_projectile

ScriptValue* tsl_Script_InvFrogProjectileCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace inv_frog_projectile;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    Set(self, var::delta_image_speed, kImageSpeed);
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, kFrames));
    frame.Line(3);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, kLowestSpeed, kHighestSpeed));
    Set(self, var::spd_y, Get(self, var::spd) * BuiltinReal(self, other, builtin::random_range, kLeastLift, kMostLift));
    frame.Line(4);
    for (const VariableRefEntry* v :
         {&var::dir, &var::bullet_damage, &var::bullet_hit_knockoff, &var::bullet_hit_knockoff_fade})
        Set(self, *v, 0);
    frame.Line(5);
    Set(self, var::real_y, Get(self, var::y));
    Set(self, var::offset_y, 0);
    Set(self, var::first_time, 1);
    Set(self, var::go_up, 1);
    Set(self, var::owner, -1);
    Set(self, var::hit_sound_limit, kSoundRation);
    return result;
}

ScriptValue* tsl_Script_InvFrogProjectile(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace inv_frog_projectile;
    Frame frame(__func__);
    result->SetReal(0);
    StepLocals l;
    l.dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(2);
    Set(self, var::depth, -Get(self, var::y) - kDepthAbove);
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        // Only the tilt: the creator wrote the aim after the Create. Kept as
        // tilted, not brought back into 0 to 360.
        Set(self, var::first_time, 0);
        const double dir = Get(self, var::dir);
        Set(self, var::dir, FliesLeft(dir) ? dir + kTilt : dir - kTilt);
        return result;
    }
    Arc(self, other, frame, l);
    frame.Line(6);
    Move(self, other, l);
    frame.Line(7);
    Walls(self, other, l);
    frame.Line(8);
    Players(self, other, l);
    // A spit that ended in this step still moves and runs every test of the
    // step, as it did (a landing spit may also burst on a wall and hurt a
    // player). The queries see no instance once it is destroyed, so it goes
    // here, after them.
    if (l.ended) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    }
    return result;
}
