// The worm's lobbed shot and the shadow that runs along the ground under it:
// thrown at the spot where a player stood, it flies a high arc over walls and
// heads alike and does all its work in the one step in which it lands.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/CommonCalls.h"
#include "game/EnemyProjectilesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/ProjectileOwner.h"

namespace worm_projectile {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_worm_projectile_shadow;
constexpr int32_t kPuddle = game::object::o_worm_projectile_puddle;
constexpr int32_t kPuddlePart = game::object::o_worm_projectile_puddle_part;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr double kNoone = -4;

constexpr double kLaunchHeight = 20;  // the throw leaves this far above the ground
constexpr double kShortestFlight = 80, kFlightPerPixel = 0.25;
constexpr double kLowestArc = 200, kArcPerPixel = 0.8;
constexpr double kDepthAbove = 10;  // drawn over what stands on its ground spot
constexpr double kShadowChange = 0.02, kShadowSmallest = 0.5, kShadowFull = 1;
constexpr double kCentre = 8;  // a level block's centre, right of and below its origin
constexpr double kReach = 24;  // breakables and statues this near the landing point react
constexpr double kGraveyard = 1;
constexpr double kKnockLeast = 170,
                 kKnockMost = 190;  // thrown back, roughly the way it came
constexpr double kShakeAmp = 3, kShakeFade = 0.2;
constexpr double kPuddleBelow = 5, kPuddleJitter = 2, kPuddleDepth = 1;
constexpr double kSplashesLeast = 2, kSplashesMost = 4;
constexpr double kHitSound = game::sound::snd_worm_projectile_hit,
                 kSplashSound0 = game::sound::snd_worm_projectile_splash_sound0,
                 kSplashSound1 = game::sound::snd_worm_projectile_splash_sound1,
                 kSplashSound2 = game::sound::snd_worm_projectile_splash_sound2;
constexpr double kSoundPriority = 13, kSoundPitch = -1;

// An id that names a live instance (an id, not a selector such as -1 for self).
inline bool Live(CInstance* self, CInstance* other, double id) {
    return id >= kFirstInstanceId && script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

inline double Knockback(CInstance* self, CInstance* other, double dir) {
    return dir + script::BuiltinReal(self, other, builtin::irandom_range, kKnockLeast, kKnockMost);
}

// The first unpaused step: where the throw goes, how long it flies and how
// high. The direction and distance are the ground's, from under the launch
// point; the duration and height come from the launch point itself.
inline void PlanFlight(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(31);
    Set(self, var::first_time, 0);
    frame.Line(32);
    Set(self, var::real_y, Get(self, var::y) + Get(self, var::fake_y));
    const double x = Get(self, var::x), ground = Get(self, var::real_y);
    const double destX = Get(self, var::dest_x), destY = Get(self, var::dest_y);
    frame.Line(33);
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, x, ground, destX, destY));
    frame.Line(34);
    Set(self, var::dist, BuiltinReal(self, other, builtin::point_distance, x, ground, destX, destY));
    const double startX = Get(self, var::start_x), startY = Get(self, var::start_y);
    frame.Line(35);
    const double throwLength = BuiltinReal(self, other, builtin::point_distance, startX, startY, destX, destY);
    Set(self, var::spd, BuiltinReal(self, other, builtin::max, kShortestFlight, throwLength * kFlightPerPixel));
    frame.Line(36);
    Set(self, var::max_height, BuiltinReal(self, other, builtin::max, kLowestArc, throwLength * kArcPerPixel));
}

// The shadow under the shot, smaller while the shot is high: it shrinks in
// the first half of the flight and grows back in the second.
inline void FollowShadow(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    using namespace script;
    const double shadow = Get(self, var::shadow);
    // Only the shot removes its shadow, but a sweep of the room may take it
    // first: a gone shadow is not read.
    if (!Live(self, other, shadow)) return;
    const int32_t s = int32_t(shadow);
    frame.Line(8);
    SetOf(s, var::x, Get(self, var::x));
    SetOf(s, var::y, Get(self, var::real_y));
    const double loc = Get(self, var::loc);
    const double half = BuiltinReal(self, other, builtin::round, Get(self, var::spd) * 0.5);
    const double scale = GetOf(s, var::image_xscale);
    if (Le(loc, half)) {
        frame.Line(91);
        if (Ge(scale - kShadowChange * dt, kShadowSmallest)) SetOf(s, var::image_xscale, scale - kShadowChange * dt);
    } else {
        frame.Line(92);
        SetOf(s, var::image_xscale,
              Gt(scale + kShadowChange * dt, kShadowFull) ? kShadowFull : scale + kShadowChange * dt);
    }
    frame.Line(93);
    SetOf(s, var::image_yscale, GetOf(s, var::image_xscale));
}

// Breakables whose centre is within reach of the landing point break away
// from it; in the graveyard a statue within reach that still holds its ghost
// lets it out toward the landing point.
inline void BreakAround(CInstance*& self, CInstance*& other, script::Frame& frame) {
    using namespace script;
    const double lx = Get(self, var::x), ly = Get(self, var::y);
    frame.Line(102);
    With(self, other, kDestruct, [&] {
        const double cx = Get(self, var::x) + kCentre, cy = Get(self, var::y) + kCentre;
        if (!Lt(BuiltinReal(self, other, builtin::point_distance, cx, cy, lx, ly), kReach)) return;
        Set(self, var::destruct_dir, BuiltinReal(self, other, builtin::point_direction, lx, ly, cx, cy));
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    });
    frame.Line(103);
    if (!Eq(GetGlobal(var::world_number), kGraveyard)) return;
    With(self, other, kStatue, [&] {
        const double cx = Get(self, var::x) + kCentre, cy = Get(self, var::y) + kCentre;
        if (!Lt(BuiltinReal(self, other, builtin::point_distance, cx, cy, lx, ly), kReach)) return;
        if (!Eq(Get(self, var::with_ghost), 1) || !Eq(Get(self, var::ghost_away), 0)) return;
        Set(self, var::release_ghost, 1);
        Set(self, var::first_dir, BuiltinReal(self, other, builtin::point_direction, cx, cy, lx, ly));
    });
}

// Every player under the landing point who can be hurt is hit, each thrown
// back its own way; true when anyone was.
inline bool HitPlayers(CInstance*& self, CInstance*& other, script::Frame& frame) {
    using namespace script;
    frame.Line(104);
    if (!Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), kPlayer)))
        return false;
    CInstance* const shot = self;
    const double owner = Get(shot, var::owner);
    bool hit = false;
    With(self, other, kPlayer, [&] {
        if (!Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y),
                               double(shot->id))))
            return;
        if (!Eq(Get(self, var::state), game::row::PlayerMoveState) || !Eq(Get(self, var::invincible), 0)) return;
        // The thrower's name and picture as they are now; a thrower already
        // gone leaves " " and -1, which the results screen shows, and its id
        // goes on as it is.
        Value name, sprite;
        projectile_owner::Look(self, other, owner, name, sprite);
        frame.Line(1041);
        Value r;
        combat::HitPlayer(self, other, r,
                          {.target = Get(self, var::id), .damage = Get(shot, var::bullet_damage),
                           .knock = Get(shot, var::bullet_knockoff), .fade = Get(shot, var::bullet_knockoff_fade),
                           .direction = Knockback(self, other, Get(shot, var::dir)), .cause = owner,
                           .killed_by_name = name, .killed_by_sprite = sprite, .attacker = owner});
        frame.Line(1042);
        hit = true;
        frame.Line(1043);
        SetGlobal(var::ss_amp, kShakeAmp);
        SetGlobal(var::ss_f, kShakeFade);
    });
    return hit;
}

// Whether the enemy acting (a walking or a pop-up one) can be hurt by the
// shot: its hit rectangle meets the shot, it lives and is not invincible.
inline bool Hittable(CInstance* self, CInstance* other, CInstance* shot) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double met =
        BuiltinReal(self, other, builtin::collision_rectangle, x + Get(self, var::x1), y + Get(self, var::y1),
                    x + Get(self, var::x2), y + Get(self, var::y2), double(shot->id), 1, 0);
    return !Eq(met, kNoone) && Gt(Get(self, var::enemy_lives), 0) && Eq(Get(self, var::invincible), 0);
}

// Every enemy under the landing point is hurt too; the thrower is no exception.
inline void HitEnemies(CInstance*& self, CInstance*& other, script::Frame& frame) {
    using namespace script;
    CInstance* const shot = self;
    Value r;
    frame.Line(105);
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kEnemy))) {
        With(self, other, kEnemy, [&] {
            if (!Hittable(self, other, shot)) return;
            combat::HitEnemy(self, other, r,
                             {.enemy = Get(self, var::id), .damage = Get(shot, var::bullet_damage),
                              .knock = Get(shot, var::bullet_knockoff), .fade = Get(shot, var::bullet_knockoff_fade),
                              .direction = Knockback(self, other, Get(shot, var::dir)), .alarm_on = 0, .attacker = -1});
        });
    }
    frame.Line(106);
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kEnemyStatic))) {
        With(self, other, kEnemyStatic, [&] {
            if (!Hittable(self, other, shot)) return;
            combat::HitStaticEnemy(self, other, r,
                                   {.enemy = Get(self, var::id), .damage = Get(shot, var::bullet_damage), .splat = 1,
                                    .direction = Knockback(self, other, Get(shot, var::dir)), .alarm_on = 0,
                                    .attacker = -1});
        });
    }
}

// The landing, in its one step: the shield, the breakables and statues, the
// players and enemies below, the puddle and its splashes, the sound, and the
// shot and its shadow gone.
inline void Land(CInstance*& self, CInstance*& other, script::Frame& frame) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(101);
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, kShield))) {
        const double shield = BuiltinReal(self, other, builtin::instance_place, x, y, kShield);
        if (!Eq(shield, kNoone)) SetOf(int32_t(shield), var::vibrate_on, 1);
        // The shot ends here, but the rest of the landing still happens
        // under the shield: the players and enemies below are tested against
        // the shot itself, which a query no longer finds once it is
        // destroyed, so it goes with its shadow at the end of the landing.
    }
    BreakAround(self, other, frame);
    const bool hit = HitPlayers(self, other, frame);
    HitEnemies(self, other, frame);
    frame.Line(107);
    const double px = BuiltinReal(self, other, builtin::irandom_range, -kPuddleJitter, kPuddleJitter);
    const double py = BuiltinReal(self, other, builtin::irandom_range, -kPuddleJitter, kPuddleJitter);
    Builtin(self, other, r, builtin::instance_create_depth, x + px, y + kPuddleBelow + py, kPuddleDepth, kPuddle);
    frame.Line(108);
    const double splashes = BuiltinReal(self, other, builtin::irandom_range, kSplashesLeast, kSplashesMost);
    for (int32_t i = 0; i < int32_t(splashes); ++i)
        Builtin(self, other, r, builtin::instance_create_depth, x, y + kPuddleBelow, 0, kPuddlePart);
    frame.Line(109);
    const double sound =
        hit ? kHitSound : BuiltinReal(self, other, builtin::choose, kSplashSound0, kSplashSound1, kSplashSound2);
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = kSoundPitch});
    frame.Line(110);
    Builtin(self, other, r, builtin::instance_destroy);
    const double shadow = Get(self, var::shadow);
    if (Live(self, other, shadow)) Builtin(self, other, r, builtin::instance_destroy, shadow);
}

}  // namespace worm_projectile

ScriptValue* tsl_Script_WormProjectileCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace worm_projectile;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    for (const VariableRefEntry* v :
         {&var::dest_x, &var::dest_y, &var::spd, &var::dir, &var::real_y, &var::loc, &var::dist, &var::max_height})
        Set(self, *v, 0);
    Set(self, var::fake_y, kLaunchHeight);
    frame.Line(3);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    frame.Line(4);
    Set(self, var::first_time, 1);
    Set(self, var::owner, -1);
    frame.Line(5);
    Set(self, var::shadow,
        BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                    Get(self, var::y) - Get(self, var::fake_y), 0, kShadow));
    return result;
}

ScriptValue* tsl_Script_WormProjectile(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace worm_projectile;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    const double dt = Dtr();
    frame.Line(2);
    if (Paused()) {
        // Kept as thrown: the shot is frozen while paused but never thawed.
        // It has no delta alarms or animation of its own, so the saved
        // values have nothing to restore.
        Value r;
        common::PauseGame(self, other, r);
        return result;
    }
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        PlanFlight(self, other, frame);
        return result;
    }
    frame.Line(4);
    const double spd = Get(self, var::spd);
    const bool landing = !Lt(Get(self, var::loc), spd);
    if (!landing) Set(self, var::loc, Get(self, var::loc) + dt);
    const double loc = Get(self, var::loc);
    frame.Line(5);
    const double startX = Get(self, var::start_x), startY = Get(self, var::start_y);
    const double destX = Get(self, var::dest_x), destY = Get(self, var::dest_y);
    const double along = Get(self, var::dist) / spd * loc;
    Set(self, var::real_y,
        startY + Get(self, var::fake_y) + BuiltinReal(self, other, builtin::lengthdir_y, along, Get(self, var::dir)));
    frame.Line(6);
    const double height = Get(self, var::max_height);
    Set(self, var::x,
        combat::CurveMovement(self, other,
                              {.x1 = startX, .y1 = startY, .x2 = destX, .y2 = destY, .height = height, .duration = spd,
                               .time = loc, .axis = 0}));
    Set(self, var::y,
        combat::CurveMovement(self, other,
                              {.x1 = startX, .y1 = startY, .x2 = destX, .y2 = destY, .height = height, .duration = spd,
                               .time = loc, .axis = 1}));
    frame.Line(7);
    Set(self, var::depth, -Get(self, var::real_y) - kDepthAbove);
    FollowShadow(self, other, frame, dt);
    if (landing) Land(self, other, frame);
    return result;
}

void tsl_Object_o_worm_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectileCreate(self, other);
}

void tsl_Object_o_worm_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectile(self, other);
}

void tsl_Object_o_worm_projectile_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
