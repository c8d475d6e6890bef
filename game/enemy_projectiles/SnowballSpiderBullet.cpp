// The snowball spider's snowball: it flies straight for a range of its own,
// bursts on walls and shields and at the end of its range, hurts a moving
// player, freezes the nearest walking or pop-up enemy it touches without
// hurting it, and melts into a boss without effect.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/enemy_projectiles/ProjectileHits.h"

namespace snowball_spider_bullet {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kBurstObject = game::object::o_snowball_spider_bullet_hit_wall;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr double kNoone = -4;

constexpr double kSpeed = 1.5;
constexpr double kDepthAbove = 4;
constexpr double kBurstImageSpeed = 0.3;
constexpr game::SoundIndex kBurstSounds[3] = {game::sound::snd_snowball_spider_bullet_burst_1,
                                              game::sound::snd_snowball_spider_bullet_burst_2,
                                              game::sound::snd_snowball_spider_bullet_burst_3};
constexpr double kHitSound = game::sound::snd_snowball_spider_bullet_hit;
constexpr double kSoundPriority = 11, kNoLoop = 0, kOwnPitch = -1;
constexpr double kFreezeSeconds = 3;
constexpr double kShortestRange = 0.8, kLongestRange = 1.2, kRangeUnit = 100;

// Whether the snowball has ended in this step: it goes at the end of the
// step (see the Step).
struct StepLocals {
    bool ended = false;
};

inline bool Meets(CInstance* self, CInstance* other, double target) {
    using namespace script;
    return Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), target));
}

inline int32_t Found(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return int32_t(BuiltinReal(self, other, builtin::instance_place, Get(self, var::x), Get(self, var::y), object));
}

inline void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r,
                        {.sound = sound, .priority = kSoundPriority, .loop = kNoLoop, .pitch = kOwnPitch});
}

inline double BurstSound(CInstance* self, CInstance* other) {
    return script::BuiltinReal(self, other, builtin::choose, kBurstSounds[0], kBurstSounds[1], kBurstSounds[2]);
}

// The burst left where the snowball is, at its depth, facing nowhere.
inline void Burst(CInstance* self, CInstance* other) {
    using namespace script;
    const int32_t burst = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                              Get(self, var::y), Get(self, var::depth), kBurstObject));
    SetOf(burst, var::delta_image_speed, kBurstImageSpeed);
}

inline void Walls(CInstance* self, CInstance* other, StepLocals& l) {
    using namespace script;
    if (!projectile_hits::WallMet(self, other)) return;
    Burst(self, other);
    Sound(self, other, BurstSound(self, other));
    l.ended = true;
}

inline void Players(CInstance* self, CInstance* other, StepLocals& l) {
    using namespace script;
    if (!projectile_hits::MovingPlayerHit(self, other)) return;
    Sound(self, other, kHitSound);
    l.ended = true;
}

// The nearest instance of `object` when its hit rectangle meets the
// snowball and it can be hurt; null otherwise. Only the nearest one counts:
// a farther one that the snowball overlaps is flown through.
inline CInstance* NearestTouched(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, object))) return nullptr;
    const double id = BuiltinReal(self, other, builtin::instance_nearest, Get(self, var::x), Get(self, var::y), object);
    CInstance* e = Ge(id, kFirstInstanceId) ? InstanceHash::Find(int32_t(id)) : nullptr;
    if (!e) return nullptr;
    const double x = Get(e, var::x), y = Get(e, var::y);
    const double met =
        BuiltinReal(self, other, builtin::collision_rectangle, x + Get(e, var::x1), y + Get(e, var::y1),
                    x + Get(e, var::x2), y + Get(e, var::y2), double(self->id), 0, 0);
    if (Eq(met, kNoone)) return nullptr;
    if (!Gt(Get(e, var::enemy_lives), 0) || !Eq(Get(e, var::invincible), 0)) return nullptr;
    return e;
}

// A walking enemy is frozen (when it can take damage at all) and takes a hit
// without damage; the spider that threw the snowball is no exception.
inline void WalkingEnemies(CInstance*& self, CInstance*& other, StepLocals& l) {
    using namespace script;
    CInstance* e = NearestTouched(self, other, kEnemy);
    if (!e) return;
    CInstance* const ball = self;
    With(self, other, e->id, [&] {
        if (Eq(Get(self, var::can_take_damage), 1)) Set(self, var::freeze_time, Get(ball, var::freeze_add));
        Value r;
        // The way back, not brought into 0 to 360.
        combat::HitEnemy(self, other, r,
                         {.enemy = double(self->id), .damage = 0, .knock = Get(ball, var::bullet_hit_knockoff),
                          .fade = Get(ball, var::bullet_hit_knockoff_fade), .direction = Get(ball, var::dir) + 180,
                          .alarm_on = 0, .attacker = -1});
        Sound(self, other, kHitSound);
    });
    l.ended = true;
}

// A pop-up enemy is frozen whatever it can take, and takes a hit without damage.
inline void PopUpEnemies(CInstance*& self, CInstance*& other, StepLocals& l) {
    using namespace script;
    CInstance* e = NearestTouched(self, other, kEnemyStatic);
    if (!e) return;
    CInstance* const ball = self;
    With(self, other, e->id, [&] {
        Set(self, var::freeze_time, Get(ball, var::freeze_add));
        Value r;
        combat::HitStaticEnemy(self, other, r,
                               {.enemy = double(self->id), .damage = 0, .splat = 1,
                                .direction = Get(ball, var::dir) + 180, .alarm_on = 0, .attacker = -1});
        Sound(self, other, kHitSound);
    });
    l.ended = true;
}

// A boss takes the snowball in with a burst's sound: no hit, no freeze, no burst.
inline void Bosses(CInstance* self, CInstance* other, StepLocals& l) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kBoss))) return;
    const double boss =
        BuiltinReal(self, other, builtin::instance_nearest, Get(self, var::x), Get(self, var::y), kBoss);
    if (!Ge(boss, kFirstInstanceId) || !Meets(self, other, boss)) return;
    Sound(self, other, BurstSound(self, other));
    l.ended = true;
}

inline void RangeEnd(CInstance* self, CInstance* other, StepLocals& l) {
    using namespace script;
    const double flown = BuiltinReal(self, other, builtin::point_distance, Get(self, var::start_x),
                                     Get(self, var::start_y), Get(self, var::x), Get(self, var::y));
    if (Lt(flown, Get(self, var::dist_max))) return;
    Burst(self, other);
    Sound(self, other, BurstSound(self, other));
    l.ended = true;
}

}  // namespace snowball_spider_bullet

ScriptValue* tsl_Script_SnowballSpiderBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace snowball_spider_bullet;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::pause_started, 0);
    Set(self, var::spd, kSpeed);
    for (const VariableRefEntry* v :
         {&var::dir, &var::bullet_damage, &var::bullet_hit_knockoff, &var::bullet_hit_knockoff_fade})
        Set(self, *v, 0);
    Set(self, var::owner, -1);
    frame.Line(3);
    Set(self, var::freeze_add, QfSpeed() * kFreezeSeconds);
    frame.Line(4);
    Set(self, var::dist_max,
        BuiltinReal(self, other, builtin::random_range, kShortestRange, kLongestRange) * kRangeUnit);
    frame.Line(5);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    return result;
}

ScriptValue* tsl_Script_SnowballSpiderBullet(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace snowball_spider_bullet;
    Frame frame(__func__);
    result->SetReal(0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    StepLocals l;
    frame.Line(4);
    Set(self, var::depth, -Get(self, var::y) - kDepthAbove);
    frame.Line(5);
    const double along = Get(self, var::spd) * dt, dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, along, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, along, dir));
    frame.Line(6);
    Walls(self, other, l);
    frame.Line(7);
    Players(self, other, l);
    frame.Line(8);
    WalkingEnemies(self, other, l);
    frame.Line(9);
    PopUpEnemies(self, other, l);
    frame.Line(10);
    Bosses(self, other, l);
    frame.Line(11);
    RangeEnd(self, other, l);
    // Every test runs in every step that moved, whatever an earlier one did
    // (a snowball on a wall at the end of its range bursts twice). The
    // queries see no instance once it is destroyed, so it goes here, after
    // them.
    if (l.ended) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    }
    return result;
}
