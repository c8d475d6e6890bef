// The nail gun's nail (o_bullet_nail_gun): a frame bullet fanned with its volley
// on its first step, its range and speed cut by a random share; its hits are
// heard once after the step's flight, its other ends by one of three impacts.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFan.h"
#include "game/guns/BulletFrame.h"

namespace nail_gun {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::Kind;
using script::BuiltinReal;
using script::Get;
using script::Set;
using script::SetOf;

constexpr int32_t kGround = game::object::o_bullet_nail_gun_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_nail_gun_hit_wall;
constexpr double kEffectSpeed = 0.3;
constexpr double kImpacts[] = {game::sound::snd_nail_gun_wall, game::sound::snd_nail_gun_impacts_2,
                               game::sound::snd_nail_gun_impacts_3};
constexpr double kImpactPriority = 10;
constexpr double kRandomPitch = 0;  // the sound script's pitch argument for a drawn pitch

// The first step: the fan, then the range and then the speed each cut to a
// random share, the picture turned to the flight, the nail shown.
inline void Aim(CInstance* self, CInstance* other) {
    bullet_fan::Spread(self, other);
    Set(self, var::bullet_distance,
        Get(self, var::bullet_distance) * BuiltinReal(self, other, builtin::random_range, 0.8, 1));
    Set(self, var::bullet_speed,
        Get(self, var::bullet_speed) * BuiltinReal(self, other, builtin::random_range, 0.7, 1));
    bullet_frame::Show(self);
}

// One of the three impacts, a little below the bullets' own sounds.
inline void Impact(CInstance* self, CInstance* other) {
    const double sound = BuiltinReal(self, other, builtin::choose, kImpacts[0], kImpacts[1], kImpacts[2]);
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kImpactPriority, .loop = 0, .pitch = -1});
}

// An effect where the nail stands, at its depth; the wall's turned as it is.
inline void Mark(CInstance* self, CInstance* other, int32_t kind) {
    const double e = player_bullet::Effect(self, other, bullet_frame::X(self), bullet_frame::Y(self),
                                           Get(self, var::depth), kind, kEffectSpeed);
    if (kind == kWall) SetOf(int32_t(e), var::image_angle, Get(self, var::image_angle));
}

// The standard hits without their sound, which waits for the end of the
// step: an enemy or a static enemy (in a `with` on it), back toward the start.
inline void StrikeEnemy(CInstance* self, CInstance* other, const bullet_frame::Target& t) {
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(t.id), [&] {
        const double dir = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y),
                                       Get(o, var::dist_start_x), Get(o, var::dist_start_y));
        bullet_frame::HitEnemyTarget(s, o, t.kind, dir);
    });
}

inline void StrikeBoss(CInstance* self, CInstance* other, double boss) {
    script::Value r;
    combat::HitBoss(self, other, r,
                    {.boss = boss, .damage = Get(self, var::bullet_hitpoints), .attacker = Get(self, var::bullet_id)});
}

// A tournament player: the damage rounded up, from the start toward the
// player half a turn round (added in single precision, as the runtime adds).
inline void StrikePlayer(CInstance* self, CInstance* other, double player) {
    const int32_t p = int32_t(player);
    const double from = BuiltinReal(self, other, builtin::point_direction, Get(self, var::dist_start_x),
                                    Get(self, var::dist_start_y), script::GetOf(p, var::x), script::GetOf(p, var::y));
    script::Value r;
    combat::HitPlayer(self, other, r,
                      {.target = script::GetOf(p, var::id), .damage = std::ceil(Get(self, var::bullet_hitpoints)),
                       .knock = Get(self, var::player_hit_knockoff), .fade = Get(self, var::player_hit_knockoff_fade),
                       .direction = double(float(from) + 180.0f), .cause = Get(self, var::bullet_id),
                       .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
}

// One part's tests in the frame's order; true when the nail ends, `hurt`
// once it hurt something. At a wall the door is looked at after the impact.
inline bool PartEnds(CInstance* self, CInstance* other, script::Frame& frame, bool& hurt) {
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            hurt = true;
            StrikeEnemy(self, other, t);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id)) {
                StrikeBoss(self, other, t.id);
                hurt = true;
            } else {
                Mark(self, other, kWall);
                Impact(self, other);
            }
            return true;
        case Kind::Player:
            hurt = true;
            StrikePlayer(self, other, t.id);
            return true;
        case Kind::None:
            break;
    }
    if (bullet_frame::TouchedWall(self, other, frame, false)) {
        Mark(self, other, kWall);
        Impact(self, other);
        player_bullet::RevealDoorHere(self, other);
        return true;
    }
    if (bullet_frame::PastRange(self, other, frame)) {
        Mark(self, other, kGround);
        Impact(self, other);
        return true;
    }
    return false;
}

}  // namespace nail_gun

ScriptValue* tsl_Script_BulletNailGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace nail_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Defaults(
        self, other, frame,
        [&] {
            Set(self, var::angle_gap, 0);
            Set(self, var::angle_half, 0);
            Set(self, var::half_dir, 0);
        },
        [&] {
            Set(self, var::visible, 0);
            Set(self, var::delta_image_speed, 0.2);
        });
    return result;
}

ScriptValue* tsl_Script_BulletNailGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace nail_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bool hurt = false;
    bullet_frame::Step(
        self, other, frame, 4, [&] { Aim(self, other); }, [&](int32_t) { return PartEnds(self, other, frame, hurt); });
    // However the flight ended, the nail (gone or not) is heard once for a
    // hit, at a drawn pitch, unless its sound is still playing.
    frame.Line(9);
    if (hurt) {
        const double sound = Get(self, var::bullet_sound);
        if (!script::Truth(BuiltinReal(self, other, builtin::audio_is_playing, sound))) {
            script::Value r;
            settings::PlaySound(
                self, other, r,
                {.sound = sound, .priority = player_bullet::kSoundPriority, .loop = 0, .pitch = kRandomPitch});
        }
    }
    return result;
}

// The events of the nail gun's nails, their shadow and their hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
void tsl_Object_o_bullet_nail_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletNailGunCreate);
}

void tsl_Object_o_bullet_nail_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletNailGun);
}

void tsl_Object_o_bullet_nail_gun_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}

void tsl_Object_o_bullet_nail_gun_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_nail_gun_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_nail_gun_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_nail_gun_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_nail_gun_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_nail_gun_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
