// The black matter gun: a slow bullet that bursts on whatever it touches or
// at the end of its range; the burst pushes the crowd away and then, once its
// animation has turned past its second frame, throws a ring of six second
// bullets that fly on without limit until they hit something themselves.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/GunsCalls.h"
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace black_matter_gun {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kSecondBullet = game::object::o_black_matter_gun_bullet2;
constexpr int32_t kSmallBurst = game::object::o_black_matter_gun_bullet2_explosion;
constexpr int32_t kBurst = game::object::o_black_matter_gun_bullet_explosion;

constexpr double kNoone = -4;
constexpr double kSoundPriority = 12;
constexpr double kBlastSound = game::sound::snd_black_matter_gun_blast,
                 kSecondHitSound = game::sound::snd_black_matter_gun_second_hit,
                 kSecondWallSound = game::sound::snd_black_matter_gun_second_wall;
constexpr double kPushReach = 100, kPush = 3, kPushFade = 0.1;
constexpr double kRingBullets = 6, kRingStep = 60, kRingRadius = 5;

// What tells the two bullets apart in the tests they share: the variable of
// their heading, their sounds and the burst they make.
struct Kind {
    const VariableRefEntry* dir;
    bool ownSounds;    // the first bullet plays the gun's sounds, the second its fixed ones
    bool wallHolds;    // a level object clears can_move (the first) or ends the step (the second)
    int32_t burst;     // the burst script's row
};
inline const Kind kFirst{&var::bullet_dir, true, true, game::row::BulletBlackMatterExplode};
inline const Kind kSecond{&var::dir, false, false, game::row::BulletBlackMatterExplode2};

using player_bullet::Sound;
inline void HitSound(CInstance* self, CInstance* other, const Kind& k) {
    Sound(self, other, k.ownSounds ? script::Get(self, var::bullet_sound) : kSecondHitSound);
}
inline void WallSound(CInstance* self, CInstance* other, const Kind& k) {
    Sound(self, other, k.ownSounds ? script::Get(self, var::bullet_environment_sound) : kSecondWallSound);
}

// The burst; the bullet's end waits for the end of the part (below).
inline void Burst(CInstance* self, CInstance* other, const Kind& k, bool& ended) {
    script::Value r;
    script::Script(self, other, r, k.burst);
    ended = true;
}
// A target hit: the burst and the stop of this part's move.
inline void Stop(CInstance* self, CInstance* other, const Kind& k, bool& ended) {
    Burst(self, other, k, ended);
    script::Set(self, var::can_move, 0);
}

// Tournament play: a player in the ordinary state and not invincible, unless
// the bullet still overlaps its shooter.
inline void PlayerTest(CInstance* self, CInstance* other, const Kind& k, bool& ended) {
    using namespace script;
    const double met = player_bullet::PlayerMet(self, other);
    if (Eq(met, kNoone)) return;
    const int32_t p = Real_ToInt32(met);
    HitSound(self, other, k);
    Value r;
    combat::HitPlayer(self, other, r,
                      {.target = double(p), .damage = Get(self, var::bullet_hitpoints),
                       .knock = Get(self, var::player_hit_knockoff), .fade = Get(self, var::player_hit_knockoff_fade),
                       .direction = Get(self, *k.dir) + 180, .cause = Get(self, var::bullet_id), .killed_by_name = -1,
                       .killed_by_sprite = -1, .attacker = -1});
    Stop(self, other, k, ended);
}

inline void EnemyTest(CInstance* self, CInstance* other, const Kind& k, bool statics, bool& ended) {
    using namespace script;
    const double e = player_bullet::HurtableEnemy(self, other, statics ? kEnemyStatic : kEnemy);
    if (Eq(e, kNoone)) return;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, Real_ToInt32(e), [&] {
        Value r;
        const double hitpoints = Get(o, var::bullet_hitpoints), back = Get(o, *k.dir) + 180;
        const double shooter = Get(o, var::bullet_id), id = Get(s, var::id);
        if (statics)
            combat::HitStaticEnemy(
                s, o, r,
                {.enemy = id, .damage = hitpoints, .splat = 1, .direction = back, .alarm_on = 0, .attacker = shooter});
        else
            combat::HitEnemy(s, o, r,
                             {.enemy = id, .damage = hitpoints, .knock = Get(o, var::player_hit_knockoff),
                              .fade = Get(o, var::player_hit_knockoff_fade), .direction = back, .alarm_on = 0,
                              .attacker = shooter});
    });
    HitSound(self, other, k);
    Stop(self, other, k, ended);
}

// The nearest boss stops the bullet when their masks meet, hurt or not.
inline void BossTest(CInstance* self, CInstance* other, const Kind& k, bool& ended) {
    using namespace script;
    const double b = player_bullet::BossMet(self, other);
    if (Eq(b, kNoone)) return;
    if (player_bullet::BossHurtable(b)) {
        Value r;
        combat::HitBoss(self, other, r,
                        {.boss = b, .damage = Get(self, var::bullet_hitpoints), .attacker = Get(self, var::bullet_id)});
        HitSound(self, other, k);
    } else {
        WallSound(self, other, k);
    }
    Stop(self, other, k, ended);
}

// Walls and props: breakables break, a ghost statue lets its ghost go, a
// hidden door shows; the bullet bursts either way. True when it met one.
inline bool LevelObjectTest(CInstance* self, CInstance* other, const Kind& k, bool& ended) {
    using namespace script;
    if (!player_bullet::Meets(self, other, kLevelObject)) return false;
    if (k.wallHolds) Set(self, var::can_move, 0);
    player_bullet::TouchLevel(self, other, Get(self, *k.dir));
    WallSound(self, other, k);
    Burst(self, other, k, ended);
    return true;
}

// The part loop both bullets share: each part is tested where the bullet
// stands, then the bullet moves by it unless a test stopped it. A hit does
// not cut the part short: every later test of the part runs on its own
// condition and may burst again. The engine's collision tests no longer see
// a destroyed instance, so the bullet that burst is destroyed once, after
// the last test of its part; nothing in between looks for it. `afterMove`
// runs after each move and ends the step when it returns true.
template <typename AfterMove>
inline void Fly(CInstance* self, CInstance* other, script::Frame& frame, const Kind& k, double speed, double dtr,
                AfterMove&& afterMove) {
    using namespace script;
    frame.Line(5);
    const double count = std::trunc(weapons::CheckBulletSpeed(self, other, {.distance = speed * dtr}));
    // The parts array holds no more entries than one array row.
    for (int32_t index = 0; Lt(index, count) && index < kArrayRowStride; ++index) {
        frame.Line(6);
        const double part = Get(self, var::bullet_spd_part, index), heading = Get(self, *k.dir);
        const double dx = BuiltinReal(self, other, builtin::lengthdir_x, part, heading);
        const double dy = BuiltinReal(self, other, builtin::lengthdir_y, part, heading);
        bool ended = false;
        if (Eq(GetGlobal(var::t_on), 1)) {
            PlayerTest(self, other, k, ended);
        } else {
            EnemyTest(self, other, k, false, ended);
            EnemyTest(self, other, k, true, ended);
            BossTest(self, other, k, ended);
        }
        const bool wall = LevelObjectTest(self, other, k, ended);
        Value r;
        if (ended) Builtin(self, other, r, builtin::instance_destroy);
        if (wall && !k.wallHolds) return;
        if (!Eq(Get(self, var::can_move), 1)) return;
        Set(self, var::x, Get(self, var::x) + dx);
        Set(self, var::y, Get(self, var::y) + dy);
        if (afterMove()) return;
    }
}

}  // namespace black_matter_gun

namespace bmg = black_matter_gun;

ScriptValue* tsl_Script_BulletBlackMatterGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    player_bullet::ClearShot(self);
    player_bullet::Silence(self);
    Set(self, var::first_time, 1);
    Set(self, var::distance, 0);
    player_bullet::StartHere(self);
    Set(self, var::can_move, 1);
    Set(self, var::delta_image_speed, 0.3);
    Set(self, var::image_index, BuiltinReal(self, other, game::builtin::irandom, 3));
    return result;
}

ScriptValue* tsl_Script_BulletBlackMatterGun(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y) - 12);
    frame.Line(4);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        return result;
    }
    bmg::Fly(self, other, frame, bmg::kFirst, Get(self, var::bullet_speed), dtr, [&] {
        const double gone = BuiltinReal(self, other, game::builtin::point_distance, Get(self, var::dist_start_x),
                                        Get(self, var::dist_start_y), Get(self, var::x), Get(self, var::y));
        if (Lt(gone, Get(self, var::bullet_distance))) return false;
        Value r;
        guns::BulletBlackMatterExplode(self, other, r);
        Builtin(self, other, r, game::builtin::instance_destroy);
        return true;
    });
    return result;
}

ScriptValue* tsl_Script_BulletBlackMatterExplode(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0);
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(1);
    const int32_t ex = Real_ToInt32(
        BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), bmg::kBurst));
    frame.Line(2);
    SetOf(ex, var::delta_image_speed, 0.2);
    frame.Line(3);
    SetOf(ex, var::bullet_id, Get(self, var::bullet_id));
    frame.Line(4);
    const bool tournament = Eq(GetGlobal(var::t_on), 1);
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, tournament ? bmg::kPlayer : bmg::kEnemy, [&] {
        const double px = Get(s, var::x), py = Get(s, var::y);
        const double d = BuiltinReal(s, o, builtin::point_distance, px, py, x, y);
        if (!Lt(d, bmg::kPushReach)) return;
        if (tournament && Eq(Get(s, var::id), Get(o, var::bullet_id))) return;
        Set(s, var::knockoff, bmg::kPush);
        Set(s, var::knockoff_fade, bmg::kPushFade);
        Set(s, var::knockoff_dir, BuiltinReal(s, o, builtin::point_direction, x, y, px, py));
    });
    frame.Line(5);
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = bmg::kBlastSound, .priority = bmg::kSoundPriority, .pitch = -1});
    return result;
}

ScriptValue* tsl_Script_BlackMatterGunBulletExplosionCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                                            int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    Set(self, game::var::exploded, 0);
    Set(self, game::var::bullet_id, 0);
    return result;
}

ScriptValue* tsl_Script_BlackMatterGunBulletExplosion(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!Gt(Get(self, var::image_index), 1) || !Eq(Get(self, var::exploded), 0)) return result;
    Set(self, var::exploded, 1);
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
    const double a = BuiltinReal(self, other, builtin::irandom, 360);
    const double x = Get(self, var::x), y = Get(self, var::y), shooter = Get(self, var::bullet_id);
    for (int32_t n = 1; n <= bmg::kRingBullets; ++n) {
        frame.Line(4);
        const double heading = a + bmg::kRingStep * n;
        const double bx = x + BuiltinReal(self, other, builtin::lengthdir_x, bmg::kRingRadius, heading);
        const double by = y + BuiltinReal(self, other, builtin::lengthdir_y, bmg::kRingRadius, heading);
        const int32_t b =
            Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, bmg::kSecondBullet));
        SetOf(b, var::dir, heading);
        SetOf(b, var::bullet_id, shooter);
    }
    return result;
}

ScriptValue* tsl_Script_Bullet2BlackMatterGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    Set(self, var::dir, 0);
    Set(self, var::spd, 3);
    // Both sides are drawn, left first, before the choice between them.
    const double left = BuiltinReal(self, other, builtin::random_range, -10, -5);
    const double right = BuiltinReal(self, other, builtin::random_range, 10, 5);
    Set(self, var::rot_spd, BuiltinReal(self, other, builtin::choose, left, right));
    Set(self, var::bullet_id, 0);
    Set(self, var::player_hit_knockoff, 2);
    Set(self, var::player_hit_knockoff_fade, 0.1);
    Set(self, var::bullet_hitpoints, 1);
    Set(self, var::bullet_hitpoints_static, 1);
    Set(self, var::first_time, 1);
    Set(self, var::can_move, 1);
    return result;
}

ScriptValue* tsl_Script_Bullet2BlackMatterGun(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y) - 8);
    frame.Line(4);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        return result;
    }
    bmg::Fly(self, other, frame, bmg::kSecond, Get(self, var::spd), dtr, [&] {
        Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * dtr);
        return false;
    });
    return result;
}

ScriptValue* tsl_Script_BulletBlackMatterExplode2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    frame.Line(2);
    const int32_t ex = Real_ToInt32(BuiltinReal(self, other, game::builtin::instance_create_depth, Get(self, var::x),
                                                Get(self, var::y), Get(self, var::depth), bmg::kSmallBurst));
    frame.Line(3);
    SetOf(ex, var::delta_image_speed, 0.2);
    return result;
}

// The objects' events: each runs its one script.
void tsl_Object_o_bullet_black_matter_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletBlackMatterGunCreate(self, other);
}
void tsl_Object_o_bullet_black_matter_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletBlackMatterGun(self, other);
}
void tsl_Object_o_black_matter_gun_bullet_explosion_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BlackMatterGunBulletExplosionCreate(self, other);
}
void tsl_Object_o_black_matter_gun_bullet_explosion_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BlackMatterGunBulletExplosion(self, other);
}
void tsl_Object_o_black_matter_gun_bullet_explosion_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}
void tsl_Object_o_black_matter_gun_bullet2_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::Bullet2BlackMatterGunCreate(self, other);
}
void tsl_Object_o_black_matter_gun_bullet2_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::Bullet2BlackMatterGun(self, other);
}
void tsl_Object_o_black_matter_gun_bullet2_explosion_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}
