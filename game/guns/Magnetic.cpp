// The magnetic gun's bolt (o_bullet_magnetic_gun) and its pieces
// (o_bullet_magnetic_gun_part): the bolt spins out, hurting each target it
// passes once, turns back at a wall, at its range or at a boss it cannot
// hurt, and flies home through walls to its shooter; flown back as far as it
// went out it bursts into pieces that drift, spin and shrink away.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/FlyingOn.h"
#include "game/guns/PlayerBullet.h"

namespace magnetic {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = player_bullet::object;
using bullet_frame::X;
using bullet_frame::Y;
using script::BuiltinReal;
using script::Get;
using script::GetOf;
using script::Set;
using script::SetOf;

constexpr int32_t kPiece = game::object::o_bullet_magnetic_gun_part;
constexpr double kSpin = 3;
constexpr double kSpentSound = game::sound::snd_magnetic_spent;
constexpr double kCaughtSound = game::sound::snd_magnetic_caught;
constexpr int32_t kPieces = 4;
constexpr double kDepthBehind = 4;
constexpr double kReturnDepth = -999;  // coming home it shows in front of everything
constexpr double kShakeAmp = 2;
constexpr double kShakeFreq = 0.2;
constexpr double kPieceSmallest = 0.1;

// Puffs of small smoke: the slower kind where it is caught or made in a wall.
inline void SmallPuffs(CInstance* self, CInstance* other, int32_t k) {
    flying_on::Puffs(self, other, game::object::o_smoke_small, k, 0.2, 0.4);
}
inline void Puffs(CInstance* self, CInstance* other, int32_t k) {
    flying_on::Puffs(self, other, game::object::o_smoke_small, k, 0.3, 0.6);
}

// The way home starts here and is measured from here; the way out is done.
inline void TurnBack(CInstance* self, CInstance* other) {
    Set(self, var::reached_dist, bullet_frame::FromStart(self, other));
    Set(self, var::bullet_dir, Get(self, var::bullet_dir) + 180);
    player_bullet::StartHere(self);
    Set(self, var::go_back, 1);
}

inline bool Outward(CInstance* self) { return script::Eq(Get(self, var::go_back), 0); }

// After a turn at a wall or at the range every target can be hurt again.
inline void Forget(CInstance* self, CInstance* other) {
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    BuiltinReal(self, other, builtin::ds_list_clear, Get(self, var::targets));
}

// Whether the bolt `bolt` hurt `id` on this leg.
inline bool Listed(CInstance* self, CInstance* other, CInstance* bolt, double id) {
    return !script::Eq(BuiltinReal(self, other, builtin::ds_list_find_index, Get(bolt, var::targets), id), -1);
}

// `id` hurt: remembered for this leg, and the screen shakes.
inline void Hurt(CInstance* self, CInstance* other, CInstance* bolt, double id) {
    BuiltinReal(self, other, builtin::ds_list_add, Get(bolt, var::targets), id);
    script::SetGlobal(var::ss_amp, kShakeAmp);
    script::SetGlobal(var::ss_f, kShakeFreq);
}

inline void HitSound(CInstance* self, CInstance* other, CInstance* bolt) {
    script::Value r;
    settings::PlayNewSound(
        self, other, r,
        {.sound = Get(bolt, var::bullet_sound), .priority = player_bullet::kSoundPriority, .pitch = -1});
}

// Every player the bolt touches but its shooter, in the ordinary state, not
// invincible and not hurt on this leg; the screen shakes whether or not.
inline void Players(CInstance* self, CInstance* other) {
    if (!player_bullet::Meets(self, other, object::kPlayer) ||
        player_bullet::Meets(self, other, Get(self, var::bullet_id)))
        return;
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, object::kPlayer, [&] {
        const double p = double(s->id);
        if (!player_bullet::Meets(s, o, double(o->id)) || !script::Eq(Get(s, var::state), player_bullet::kMoveState) ||
            !script::Eq(Get(s, var::invincible), 0) || Listed(s, o, o, p))
            return;
        script::Value r;
        combat::HitPlayer(s, o, r,
                          {.target = Get(s, var::id), .damage = Get(o, var::bullet_hitpoints),
                           .knock = Get(o, var::player_hit_knockoff), .fade = Get(o, var::player_hit_knockoff_fade),
                           .direction = Get(o, var::bullet_dir) + 180, .cause = Get(o, var::bullet_id),
                           .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
        HitSound(s, o, o);
        BuiltinReal(s, o, builtin::ds_list_add, Get(o, var::targets), p);
    });
    script::SetGlobal(var::ss_amp, kShakeAmp);
    script::SetGlobal(var::ss_f, kShakeFreq);
}

// The nearest of an enemy kind, when its hit box holds the bolt's exact
// mask, it has lives, is not invincible and was not hurt on this leg.
inline void Enemies(CInstance* self, CInstance* other, bullet_frame::Kind kind) {
    const int32_t object =
        kind == bullet_frame::Kind::Static ? bullet_frame::object::kEnemyStatic : bullet_frame::object::kEnemy;
    if (!script::Truth(BuiltinReal(self, other, builtin::instance_exists, object))) return;
    const int32_t sel = int32_t(BuiltinReal(self, other, builtin::instance_nearest, X(self), Y(self), object));
    if (!flying_on::HitBoxHolds(self, other, sel, true) || Listed(self, other, self, GetOf(sel, var::id))) return;
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, sel, [&] {
        HitSound(s, o, o);
        bullet_frame::HitEnemyTarget(s, o, kind, Get(o, var::bullet_dir) + 180);
        Hurt(s, o, o, Get(s, var::id));
    });
}

// The nearest boss it touches: hurt once, or, on the way out, it turns the
// bolt back when it cannot be hurt (or was hurt already), the list kept.
inline void Bosses(CInstance* self, CInstance* other) {
    if (!script::Truth(BuiltinReal(self, other, builtin::instance_exists, object::kBoss))) return;
    const double b = BuiltinReal(self, other, builtin::instance_nearest, X(self), Y(self), object::kBoss);
    if (!player_bullet::Meets(self, other, b)) return;
    if (player_bullet::BossHurtable(b) && !Listed(self, other, self, GetOf(int32_t(b), var::id))) {
        script::Value r;
        combat::HitBoss(self, other, r,
                        {.boss = b, .damage = Get(self, var::bullet_hitpoints), .attacker = Get(self, var::bullet_id)});
        BuiltinReal(self, other, builtin::ds_list_add, Get(self, var::targets), GetOf(int32_t(b), var::id));
        HitSound(self, other, self);
        script::SetGlobal(var::ss_amp, kShakeAmp);
        script::SetGlobal(var::ss_f, kShakeFreq);
    } else if (Outward(self)) {
        TurnBack(self, other);
        Puffs(self, other, 3);
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    }
}

// A level object: a breakable breaks either way; on the way out the bolt
// wakes a statue, shows a hidden door and turns back, dropping the rest of
// this step's flight (true). Coming home it flies through.
inline bool World(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineWall);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) return false;
    const double back = Get(self, var::bullet_dir) + 180;
    if (player_bullet::Meets(self, other, object::kDestruct))
        player_bullet::Break(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kDestruct)), back);
    if (!Outward(self)) return false;
    if (script::Eq(script::GetGlobal(var::world_number), 1) && player_bullet::Meets(self, other, object::kStatue))
        player_bullet::FreeGhost(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kStatue)), back);
    player_bullet::RevealDoorHere(self, other);
    Puffs(self, other, int32_t(BuiltinReal(self, other, builtin::irandom_range, 2, 3)));
    TurnBack(self, other);
    Forget(self, other);
    return true;
}

// Past its range it turns back; coming home it steers at its shooter (one
// no longer there leaves its heading be and never catches it), bursts into
// pieces once it has flown back farther than it went out, or ends caught.
// True when it ended.
inline bool Range(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineRange);
    const double distance = bullet_frame::FromStart(self, other);
    Set(self, var::distance, distance);
    if (Outward(self)) {
        if (script::Gt(distance, Get(self, var::bullet_distance))) {
            TurnBack(self, other);
            Puffs(self, other, 3);
            Forget(self, other);
        }
        return false;
    }
    const double shooter = Get(self, var::bullet_id);
    const bool home = script::Truth(BuiltinReal(self, other, builtin::instance_exists, shooter));
    if (home) {
        const int32_t p = int32_t(shooter);
        Set(self, var::bullet_dir,
            BuiltinReal(self, other, builtin::point_direction, X(self), Y(self), GetOf(p, var::x), GetOf(p, var::y)));
    }
    if (script::Gt(distance, Get(self, var::reached_dist))) {
        const double depth = Get(self, var::depth);
        for (int32_t k = 0; k < kPieces; ++k) {
            const int32_t piece =
                int32_t(BuiltinReal(self, other, builtin::instance_create_depth, X(self), Y(self), depth, kPiece));
            SetOf(piece, var::depth, depth);
        }
        Puffs(self, other, 3);
        player_bullet::Sound(self, other, kSpentSound);
        script::BuiltinReal(self, other, builtin::instance_destroy);
        return true;
    }
    if (home && player_bullet::Meets(self, other, shooter)) {
        SmallPuffs(self, other, 2);
        player_bullet::Sound(self, other, kCaughtSound);
        script::BuiltinReal(self, other, builtin::instance_destroy);
        return true;
    }
    return false;
}

}  // namespace magnetic

ScriptValue* tsl_Script_BulletMagneticGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace magnetic;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    Set(self, var::rot_spd, kSpin);
    frame.Line(7);
    player_bullet::StartHere(self);
    frame.Line(8);
    Set(self, var::targets, BuiltinReal(self, other, builtin::ds_list_create));
    frame.Line(9);
    Set(self, var::reached_dist, 0);
    Set(self, var::go_back, 0);
    return result;
}

ScriptValue* tsl_Script_BulletMagneticGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace magnetic;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, bullet_frame::kLinePause)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(Get(self, var::first_time), 1)) {
        // Made inside a wall it breaks what it was made in and goes.
        if (player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
            if (player_bullet::Meets(self, other, object::kDestruct))
                player_bullet::Break(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kDestruct)),
                                     Get(self, var::bullet_dir) + 180);
            SmallPuffs(self, other, 2);
            script::BuiltinReal(self, other, builtin::instance_destroy);
        }
        Set(self, var::visible, 1);
        Set(self, var::first_time, 0);
        return result;
    }
    const bool tournament = script::Eq(script::GetGlobal(var::t_on), 1);
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * dtr);
        frame.Line(bullet_frame::kLineTarget);
        if (tournament) {
            Players(self, other);
        } else {
            Enemies(self, other, bullet_frame::Kind::Enemy);
            Enemies(self, other, bullet_frame::Kind::Static);
            Bosses(self, other);
        }
        if (World(self, other, frame)) break;
        if (Range(self, other, frame)) return result;
    }
    frame.Line(bullet_frame::kLineDepth);
    Set(self, var::depth, Outward(self) ? -Y(self) - kDepthBehind : kReturnDepth);
    return result;
}

ScriptValue* tsl_Script_BulletMagneticGunDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    player_bullet::FreeTargets(self, other);
    return result;
}

ScriptValue* tsl_Script_BulletMagneticGunPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace magnetic;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, double(game::sprite::s_magnetic_bullet_gun_part),
                    double(game::sprite::s_magnetic_bullet_gun_part_2),
                    double(game::sprite::s_magnetic_bullet_gun_part_3)));
    frame.Line(4);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 0.5, 1.7));
    frame.Line(5);
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(6);
    const double turn = BuiltinReal(self, other, builtin::random_range, 3, 8);
    Set(self, var::rot, BuiltinReal(self, other, builtin::choose, -1, 1) * turn);
    frame.Line(7);
    Set(self, var::scale_spd, BuiltinReal(self, other, builtin::random_range, 0.04, 0.07));
    return result;
}

ScriptValue* tsl_Script_BulletMagneticGunPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace magnetic;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    if (script::HeldByPause(self, other, frame)) return result;
    const double dtr = script::Dtr();
    frame.Line(3);
    player_bullet::Move(self, other, Get(self, var::spd) * dtr, Get(self, var::dir));
    frame.Line(4);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot) * dtr);
    frame.Line(5);
    const double shrunk = Get(self, var::image_xscale) - Get(self, var::scale_spd) * dtr;
    if (script::Gt(shrunk, kPieceSmallest)) {
        Set(self, var::image_xscale, shrunk);
        Set(self, var::image_yscale, shrunk);
    } else {
        script::BuiltinReal(self, other, builtin::instance_destroy);
    }
    return result;
}

// The events of the magnetic gun's bolt and its pieces: each runs its one
// script.
void tsl_Object_o_bullet_magnetic_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGunCreate);
}

void tsl_Object_o_bullet_magnetic_gun_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGunDestroy);
}

void tsl_Object_o_bullet_magnetic_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGun);
}

void tsl_Object_o_bullet_magnetic_gun_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGunPartCreate);
}

void tsl_Object_o_bullet_magnetic_gun_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGunPart);
}
