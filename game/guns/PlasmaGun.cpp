// The plasma gun's shot (o_bullet_plasma_gun) and its sparks: the shot bounces
// off walls, sparking and splitting at its first two contacts, and ends at a
// hit, at a boss it cannot hurt or when its path over every leg reaches its range.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/WeaponsCalls.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletBounce.h"
#include "game/guns/BulletFrame.h"

namespace plasma_gun {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Eq;
using script::Get;
using script::Set;

constexpr int32_t kBullet = game::object::o_bullet_plasma_gun;
constexpr int32_t kGround = game::object::o_bullet_plasma_gun_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_plasma_gun_hit_wall;
constexpr int32_t kParticle = game::object::o_bullet_plasma_gun_particle;
constexpr double kSparks[] = {game::sprite::s_bullet_plasma_gun_spark_0,
                              game::sprite::s_bullet_plasma_gun_spark_1};  // s_bullet_plasma_gun_spark_0, _1
constexpr double kBounceSound = game::sound::snd_plasma_gun_bounce;
constexpr double kWallSpeed = 0.5, kGroundSpeed = 0.3;
constexpr double kWallAhead = 3, kBurstAhead = 4, kGroundAhead = 4;
constexpr int32_t kBurst = 3;
constexpr double kSplits = 2;  // splits a fired shot makes at most
constexpr double kSplitTurn = 20, kSparkShrink = 0.03, kSparkLeast = 0.1, kSparkSlowdown = 0.95;

// The step's statements by number.
enum Line : int32_t {
    kLinePause = 1,
    kLineDepth = 2,
    kLineFirstStep = 3,
    kLineParts = 4,
    kLineMove = 5,
    kLinePlayer = 7,
    kLineEnemy = 8,
    kLineStatic = 9,
    kLineBoss = 10,
    kLineRange = 16,
};
constexpr bounce::Lines kBounceLines = {11, 12, 13, 14, 15};

// Three sparks just ahead of the shot, at its depth.
inline void Burst(CInstance* self, CInstance* other) {
    for (int32_t k = 0; k < kBurst; ++k) {
        const bounce::Point at = bounce::Ahead(self, other, kBurstAhead);
        BuiltinReal(self, other, builtin::instance_create_depth, at.x, at.y, Get(self, var::depth), kParticle);
    }
}

// One more shot where this one is, with its values, flying the way this one
// came in turned by a whole -20 to 20 degrees, on the same range; it never
// splits itself.
inline void Split(CInstance* self, CInstance* other) {
    const double c = BuiltinReal(self, other, builtin::instance_create_depth, bullet_frame::X(self),
                                 bullet_frame::Y(self), Get(self, var::depth), kBullet);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(c), [&] {
        Set(s, var::bullet_id, Get(o, var::bullet_id));
        Set(s, var::bullet_speed, Get(o, var::bullet_speed));
        Set(s, var::bullet_dir,
            Get(o, var::bullet_dir) + BuiltinReal(s, o, builtin::irandom_range, -kSplitTurn, kSplitTurn));
        for (const VariableRefEntry* v :
             {&var::bullet_distance, &var::bullet_spread, &var::bullet_count, &var::bullet_number,
              &var::player_hit_knockoff, &var::player_hit_knockoff_fade, &var::bullet_hitpoints,
              &var::bullet_hitpoints_static, &var::bullet_sound, &var::bullet_environment_sound, &var::distance,
              &var::dist_bounce})
            Set(s, *v, Get(o, *v));
        Set(s, var::can_clone, 0);
    });
    Set(self, var::clone, Get(self, var::clone) + 1);
}

// A new wall contact: sparks, the leg closed, the bounce sound, and a split
// while the shot may still make one.
inline void Contact(CInstance* self, CInstance* other) {
    Burst(self, other);
    bounce::CloseLeg(self, other);
    bounce::BounceSound(self, other, kBounceSound);
    if (Eq(Get(self, var::can_clone), 1) && script::Lt(Get(self, var::clone), kSplits)) Split(self, other);
}

// A boss that takes no damage turns the shot aside: its wall effect just
// ahead, in front of the boss and turned like the shot, sparks, the end sound.
inline void Deflected(CInstance* self, CInstance* other, double boss) {
    const bounce::Point at = bounce::Ahead(self, other, kWallAhead);
    const double w =
        player_bullet::Effect(self, other, at.x, at.y, script::GetOf(int32_t(boss), var::depth) - 1, kWall, kWallSpeed);
    script::SetOf(int32_t(w), var::image_angle, Get(self, var::image_angle));
    Burst(self, other);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
}

// The range spent: the ground effect ahead, sparks, the end sound.
inline void Spent(CInstance* self, CInstance* other) {
    const bounce::Point at = bounce::Ahead(self, other, kGroundAhead);
    player_bullet::Effect(self, other, at.x, at.y, Get(self, var::depth), kGround, kGroundSpeed);
    Burst(self, other);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
}

// One part's tests: a target ends the shot, a wall bounces it, then the range;
// true when the shot ends.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    using bullet_frame::Back;
    using bullet_frame::Kind;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double sound = Get(self, var::bullet_sound);
    switch (t.kind) {
        case Kind::Player:
            frame.Line(kLinePlayer);
            bullet_frame::StrikePlayer(self, other, t.id, Get(self, var::bullet_hitpoints), sound, Back::Reverse);
            return true;
        case Kind::Enemy:
        case Kind::Static:
            frame.Line(t.kind == Kind::Enemy ? kLineEnemy : kLineStatic);
            bullet_frame::StrikeEnemy(self, other, t, sound, Back::Reverse);
            return true;
        case Kind::Boss:
            frame.Line(kLineBoss);
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBoss(self, other, t.id, sound);
            else
                Deflected(self, other, t.id);
            return true;
        case Kind::None:
            break;
    }
    bounce::OffWalls(self, other, frame, kBounceLines, true, [&](double) { Contact(self, other); });
    frame.Line(kLineRange);
    if (!bounce::RangeReached(self, other)) return false;
    Spent(self, other);
    return true;
}

}  // namespace plasma_gun

ScriptValue* tsl_Script_BulletPlasmaGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace plasma_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    bullet_frame::StartRange(self);
    Set(self, var::dist_bounce, 0);
    frame.Line(7);
    Set(self, var::visible, 0);
    Set(self, var::delta_image_speed, 0.3);
    frame.Line(8);
    Set(self, var::take_hit, 0);
    Set(self, var::can_clone, 1);
    Set(self, var::clone, 0);
    return result;
}

ScriptValue* tsl_Script_BulletPlasmaGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace plasma_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(kLinePause);
    const double dt = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, kLinePause)) return result;
    frame.Line(kLineDepth);
    Set(self, var::depth, -bullet_frame::Y(self) - 4);
    frame.Line(kLineFirstStep);
    if (Eq(Get(self, var::first_time), 1)) {
        player_bullet::StartHere(self);
        bounce::Spawned(self, other);
        Set(self, var::first_time, 0);
        return result;
    }
    frame.Line(kLineParts);
    const double n = weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::bullet_speed) * dt});
    const int32_t parts = n > 0 ? int32_t(n) : 0;
    for (int32_t i = 0; i < parts; ++i) {
        frame.Line(kLineMove);
        bullet_frame::MovePart(self, other, i);
        if (Part(self, other, frame)) {
            script::BuiltinReal(self, other, builtin::instance_destroy);
            return result;
        }
    }
    return result;
}

ScriptValue* tsl_Script_BulletPlasmaGunParticleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    using namespace plasma_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, kSparks[0], kSparks[1]));
    frame.Line(4);
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(5);
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(6);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 0.5, 1.5));
    return result;
}

// A spark drifts off, slowing, and narrows until it is gone.
ScriptValue* tsl_Script_BulletPlasmaGunParticle(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace plasma_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dt = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    player_bullet::Move(self, other, Get(self, var::spd) * dt, Get(self, var::dir));
    frame.Line(3);
    Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, kSparkSlowdown, dt));
    frame.Line(4);
    const double narrower = Get(self, var::image_xscale) - kSparkShrink * dt;
    if (script::Gt(narrower, kSparkLeast))
        Set(self, var::image_xscale, narrower);
    else
        script::BuiltinReal(self, other, builtin::instance_destroy);
    return result;
}

// The events of the plasma gun's shots, their sparks and their hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
void tsl_Object_o_bullet_plasma_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPlasmaGunCreate);
}

void tsl_Object_o_bullet_plasma_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPlasmaGun);
}

void tsl_Object_o_bullet_plasma_gun_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_plasma_gun_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_plasma_gun_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_plasma_gun_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_plasma_gun_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_plasma_gun_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_plasma_gun_particle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPlasmaGunParticleCreate);
}

void tsl_Object_o_bullet_plasma_gun_particle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPlasmaGunParticle);
}
