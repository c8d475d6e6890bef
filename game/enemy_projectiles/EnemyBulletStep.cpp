// The shared Create and step of the enemies' straight shots, run by each
// bullet's own scripts with the row of its differences.
#include "game/enemy_projectiles/EnemyBulletStep.h"

#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/ProjectileOwner.h"

namespace enemy_bullet {

namespace var = game::var;
namespace builtin = game::builtin;

namespace {

constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kGraveyard = 1;
constexpr double kFrames = 4;  // a bullet's sprite
constexpr double kShakeAmp = 3, kShakeFade = 0.2;
constexpr double kSoundPriority = 11, kSoundPitch = -1;

// What one step works with, on the caller's stack.
struct Shot {
    CInstance* self;
    CInstance* other;
    const BulletKind& kind;
    script::Frame& frame;
    double dt;  // the step's dtr, read once
};

bool Meets(const Shot& s, double what) {
    using namespace script;
    return Truth(BuiltinReal(s.self, s.other, builtin::place_meeting, Get(s.self, var::x), Get(s.self, var::y), what));
}

double PlaceOf(const Shot& s, double what) {
    using namespace script;
    return BuiltinReal(s.self, s.other, builtin::instance_place, Get(s.self, var::x), Get(s.self, var::y), what);
}

void End(const Shot& s) {
    script::Value r;
    script::Builtin(s.self, s.other, r, builtin::instance_destroy);
}

void Play(const Shot& s, double sound) {
    script::Value r;
    settings::PlaySound(s.self, s.other, r,
                        {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = kSoundPitch});
}

double Pick(const Shot& s, const Sound& sound) {
    if (sound.count < 3) return sound.sound[0];
    return script::BuiltinReal(s.self, s.other, builtin::choose, sound.sound[0], sound.sound[1], sound.sound[2]);
}

void SetDepth(const Shot& s) {
    script::Set(s.self, var::depth, -script::Get(s.self, var::y) - s.kind.depthOffset);
}

// An offset of `length` along `dir`. The moss shot works its move out in
// single precision: length and direction go in as floats and the offset
// comes back as one.
double Along(const Shot& s, const BuiltinRefEntry& axis, double length, double dir) {
    if (!s.kind.singlePrecision) return script::BuiltinReal(s.self, s.other, axis, length, dir);
    const double d = script::BuiltinReal(s.self, s.other, axis, double(float(length)), double(float(dir)));
    return double(float(d));
}

void Move(const Shot& s, double length) {
    using namespace script;
    const double dir = Get(s.self, var::dir);
    Set(s.self, var::x, Get(s.self, var::x) + Along(s, builtin::lengthdir_x, length, dir));
    Set(s.self, var::y, Get(s.self, var::y) + Along(s, builtin::lengthdir_y, length, dir));
}

// An effect at the bullet's place (or `ahead` of it), with its speed and angle.
void Leave(const Shot& s, const Effect& e) {
    using namespace script;
    const double dir = Get(s.self, var::dir);
    double x = Get(s.self, var::x), y = Get(s.self, var::y);
    if (e.ahead != 0) {
        x += BuiltinReal(s.self, s.other, builtin::lengthdir_x, e.ahead, dir);
        y += BuiltinReal(s.self, s.other, builtin::lengthdir_y, e.ahead, dir);
    }
    const double depth = e.depthZero ? 0 : Get(s.self, var::depth);
    const double made = BuiltinReal(s.self, s.other, builtin::instance_create_depth, x, y, depth, e.object);
    if (made < kFirstInstanceId) return;
    const int32_t id = int32_t(made);
    SetOf(id, var::delta_image_speed, e.speed);
    if (e.angle == EffectAngle::kDir) SetOf(id, var::image_angle, dir);
    if (e.angle == EffectAngle::kBack) SetOf(id, var::image_angle, dir + 180);
}

// The range used up: the puff or splash where the bullet stands, its sound,
// and the bullet gone. True when that happened.
bool OutOfRange(const Shot& s) {
    using namespace script;
    s.frame.Line(4);
    const double gone = BuiltinReal(s.self, s.other, builtin::point_distance, Get(s.self, var::start_x),
                                    Get(s.self, var::start_y), Get(s.self, var::x), Get(s.self, var::y));
    if (Lt(gone, Get(s.self, var::max_dist))) return false;
    s.frame.Line(41);
    Leave(s, s.kind.rangeEnd);
    s.frame.Line(42);
    Play(s, s.kind.rangeSound);
    s.frame.Line(43);
    End(s);
    return true;
}

// A breakable breaks away along the flight, with its own Destroy.
void Break(const Shot& s, double dir) {
    using namespace script;
    CInstance* self = s.self;
    CInstance* other = s.other;
    With(self, other, int32_t(PlaceOf(s, kDestruct)), [&] {
        Set(self, var::destruct_dir, dir);
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    });
}

// A graveyard statue that still holds its ghost lets it out back along the
// flight.
void WakeStatue(const Shot& s, double dir) {
    using namespace script;
    const int32_t statue = int32_t(PlaceOf(s, kStatue));
    if (!Eq(GetOf(statue, var::with_ghost), 1) || !Eq(GetOf(statue, var::ghost_away), 0)) return;
    SetOf(statue, var::release_ghost, 1);
    SetOf(statue, var::first_dir, dir + 180);
}

void UncoverDoor(const Shot& s) {
    using namespace script;
    const int32_t door = int32_t(PlaceOf(s, kDoor));
    if (Eq(GetOf(door, var::can_unhide), 1) && Eq(GetOf(door, var::hidden), 1)) SetOf(door, var::hidden, 0);
}

// A level object or a shield at the bullet's place stops it: the shield
// shakes, a breakable breaks, a statue may wake (area 1), a hidden door may
// show; the wall effect and the wall sound. True when it was stopped; the
// caller then ends it. Everything but the shield sits inside the test, so a
// breakable, statue or door alone never stops a bullet that meets no level
// object (they are level objects themselves).
bool Walled(const Shot& s) {
    using namespace script;
    s.frame.Line(8);
    if (!Meets(s, kLevelObject) && !Meets(s, kShield)) return false;
    const double dir = Get(s.self, var::dir);
    s.frame.Line(81);
    if (Meets(s, kShield)) SetOf(int32_t(PlaceOf(s, kShield)), var::vibrate_on, 1);
    s.frame.Line(82);
    if (Meets(s, kDestruct)) Break(s, dir);
    s.frame.Line(83);
    if (s.kind.statues && Eq(GetGlobal(var::world_number), kGraveyard) && Meets(s, kStatue)) WakeStatue(s, dir);
    s.frame.Line(84);
    if (Meets(s, kDoor)) UncoverDoor(s);
    s.frame.Line(85);
    Leave(s, s.kind.wall);
    s.frame.Line(86);
    Play(s, Pick(s, s.kind.wallSound));
    return true;
}

// A player at the bullet's place who can be hurt (in the move state and not
// invincible) is hit, pushed back along the flight; the screen shakes, the
// hit sounds and the bullet goes. Of overlapping players only the one
// instance_place names is looked at. True when a player was hit.
bool HitsPlayer(const Shot& s) {
    using namespace script;
    s.frame.Line(9);
    if (!Meets(s, kPlayer)) return false;
    const double player = PlaceOf(s, kPlayer);
    const int32_t p = int32_t(player);
    if (!Eq(GetOf(p, var::state), game::row::PlayerMoveState) || !Eq(GetOf(p, var::invincible), 0)) return false;
    const double dir = Get(s.self, var::dir);
    const double back = s.kind.backWrapped ? std::fmod(dir + 180, 360) : dir + 180;
    // The owner's name and picture are read only while it lives: a removed
    // enemy leaves " " and -1 (undefined ones would stop the results
    // screen). The owner itself goes on as stored.
    const double owner = Get(s.self, var::owner);
    Value name, sprite;
    projectile_owner::Look(s.self, s.other, owner, name, sprite);
    s.frame.Line(91);
    Value r;
    combat::HitPlayer(s.self, s.other, r,
                      {.target = player, .damage = Get(s.self, var::bullet_damage),
                       .knock = Get(s.self, var::bullet_hit_knockoff),
                       .fade = Get(s.self, var::bullet_hit_knockoff_fade), .direction = back, .cause = owner,
                       .killed_by_name = name, .killed_by_sprite = sprite, .attacker = owner});
    s.frame.Line(92);
    SetGlobal(var::ss_amp, kShakeAmp);
    SetGlobal(var::ss_f, kShakeFade);
    s.frame.Line(93);
    Play(s, s.kind.hitSound);
    s.frame.Line(94);
    End(s);
    return true;
}

// The flight in parts of at most 2 pixels: the wall, else the player, after
// each part; the first that stops the bullet ends the step (a wall and a
// player met in one part: only the wall).
void FlyInParts(const Shot& s) {
    using namespace script;
    s.frame.Line(6);
    const double n = std::trunc(weapons::CheckBulletSpeed(s.self, s.other, {.distance = Get(s.self, var::spd) * s.dt}));
    for (int32_t i = 0; Lt(i, n) && i < kArrayRowStride; ++i) {
        s.frame.Line(61);
        Move(s, Get(s.self, var::bullet_spd_part, i));
        if (Walled(s)) {
            s.frame.Line(87);
            End(s);
            return;
        }
        if (HitsPlayer(s)) return;
    }
}

}  // namespace

void Create(CInstance* self, CInstance* other, const BulletKind& kind) {
    using namespace script;
    Frame frame(kind.createName);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::pause_started, 0);
    if (kind.imageSpeed != kParentsImageSpeed) Set(self, var::delta_image_speed, kind.imageSpeed);
    frame.Line(3);
    Set(self, var::spd, kind.spd);
    Set(self, var::dir, 0);
    if (kind.turnsInCreate) Set(self, var::image_angle, 0);
    frame.Line(4);
    if (kind.first != FirstStep::kNone) Set(self, var::first_time, 1);
    frame.Line(5);
    Set(self, var::bullet_damage, 0);
    Set(self, var::bullet_hit_knockoff, kind.knockoff);
    Set(self, var::bullet_hit_knockoff_fade, kind.knockoffFade);
    Set(self, var::owner, -1);
    if (kind.range > 0) {
        frame.Line(6);
        Set(self, var::max_dist, kind.range);
        Set(self, var::start_x, Get(self, var::x));
        Set(self, var::start_y, Get(self, var::y));
    }
    if (kind.randomFrame) {
        frame.Line(7);
        Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, kFrames - 1));
    }
}

void Step(CInstance* self, CInstance* other, const BulletKind& kind) {
    using namespace script;
    Frame frame(kind.stepName);
    frame.Line(1);
    const Shot s{self, other, kind, frame, Dtr()};
    if (HeldByPauseAt(self, other, frame, 2)) return;
    frame.Line(3);
    if (kind.depthBeforeTurn) SetDepth(s);
    if (kind.first != FirstStep::kNone && Eq(Get(self, var::first_time), 1)) {
        // Turned here, not in the Create: the firing enemy writes dir only
        // after the Create has run.
        Set(self, var::image_angle, Get(self, var::dir) + kind.turn);
        Set(self, var::first_time, 0);
        if (kind.first == FirstStep::kTurnOnly) return;
    }
    if (kind.range > 0 && kind.rangeBeforeDepth && OutOfRange(s)) return;
    frame.Line(5);
    if (!kind.depthBeforeTurn) SetDepth(s);
    if (kind.range > 0 && !kind.rangeBeforeDepth && OutOfRange(s)) return;
    if (kind.parts) {
        FlyInParts(s);
        return;
    }
    frame.Line(6);
    Move(s, Get(self, var::spd) * s.dt);
    if (kind.slowDown > 0) {
        frame.Line(7);
        const double slower = Get(self, var::spd) - kind.slowDown * s.dt;
        Set(self, var::spd, Lt(slower, kind.slowest) ? kind.slowest : slower);
    }
    // A bullet stopped by a wall still meets the player in the same step.
    // It goes after that test: a destroyed instance meets nothing, and the
    // player behind the wall's face would be spared.
    const bool walled = Walled(s);
    HitsPlayer(s);
    if (walled) {
        frame.Line(87);
        Value gone;
        Builtin(self, other, gone, builtin::instance_destroy);
    }
}

}  // namespace enemy_bullet
