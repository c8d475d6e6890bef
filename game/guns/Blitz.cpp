// The blitz's shot (o_bullet_blitz) and its spark (o_bullet_blitz_part): every
// other shot or so kinks once, at a random point of its path, with a flash;
// the range counts the whole path; the shot ends at its first target, wall or
// range end, and sheds sparks as it flies.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/BulletTrail.h"

namespace blitz {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr double kDepthBehind = 4;
constexpr double kMarkSpeed = 0.3;
constexpr double kNoKink = 99999;                    // beyond any range: the shot flies straight
constexpr double kKinkChance = 49;                   // a roll of 0 to 99 at most this kinks
constexpr double kKinkFrom = 0.17, kKinkSpan = 0.6;  // of the range
constexpr double kKinkMost = 15;
constexpr double kSpread = 3;
constexpr double kFullTurn = 359;

constexpr bullet_trail::Trail kSparks = {.object = game::object::o_bullet_blitz_part,
                                         .gapLo = 15,
                                         .gapHi = 20,
                                         .offset = 1,
                                         .turn = 0,
                                         .speedLo = 0.05,
                                         .speedHi = 0.1,
                                         .spinLo = 0.1,
                                         .spinHi = 3,
                                         .curlLo = 0,
                                         .curlHi = 0,
                                         .shrink = 0.02,
                                         .gone = 0.1};

// The step's statements by number, as the error texts name them.
enum Line : int32_t {
    kLineWallMark = 8,
    kLineRange,
    kLineKink,
    kLineSparks,
};

double AnyAngle(CInstance* self, CInstance* other) { return BuiltinReal(self, other, builtin::irandom, kFullTurn); }

// The first step (its start taken): where the shot kinks, if it does, its
// small spread, its picture along its flight, shown.
void Aim(CInstance* self, CInstance* other) {
    if (script::Le(BuiltinReal(self, other, builtin::irandom, 99), kKinkChance)) {
        const double range = Get(self, var::bullet_distance);
        Set(self, var::change_on_dist,
            BuiltinReal(self, other, builtin::round, range * kKinkFrom) +
                BuiltinReal(self, other, builtin::irandom_range, 0, std::trunc(range * kKinkSpan)));
    }
    Set(self, var::bullet_dir,
        Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, -kSpread, kSpread));
    bullet_frame::Show(self);
}

// The path flown, over both legs, written into distance; true once it is
// beyond the range.
bool PastRange(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineRange);
    const double distance = bullet_frame::FromStart(self, other) + Get(self, var::add_distance);
    Set(self, var::distance, distance);
    return script::Gt(distance, Get(self, var::bullet_distance));
}

// Once the path reaches the kink point the shot turns a whole -15 to 15
// degrees, the sign drawn first; the next leg starts here, the path so far
// kept, and the flash shows in front of it.
void Kink(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineKink);
    if (!script::Eq(Get(self, var::changed_dir), 0) ||
        !script::Ge(Get(self, var::distance), Get(self, var::change_on_dist)))
        return;
    Set(self, var::changed_dir, 1);
    const double sign = BuiltinReal(self, other, builtin::choose, 1, -1);
    const double turn = sign * BuiltinReal(self, other, builtin::irandom, kKinkMost);
    Set(self, var::bullet_dir, Get(self, var::bullet_dir) + turn);
    bullet_frame::Aim(self);
    Set(self, var::add_distance, bullet_frame::FromStart(self, other));
    player_bullet::StartHere(self);
    const int32_t s =
        int32_t(BuiltinReal(self, other, builtin::instance_create_depth, bullet_frame::X(self), bullet_frame::Y(self),
                            Get(self, var::depth) - 1, game::object::o_bullet_blitz_split));
    script::SetOf(s, var::image_angle, AnyAngle(self, other));
    script::SetOf(s, var::delta_image_speed, kMarkSpeed);
}

// A part's tests, in the frame's order: the first target met ends the shot
// (a tournament player hurt by whole points), as does a wall, marked at any
// angle, and the range; a part the shot survives may kink it and shed a
// spark. True when it ends.
bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    using bullet_frame::Back;
    using bullet_frame::Kind;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double sound = Get(self, var::bullet_sound);
    const double stopSound = Get(self, var::bullet_environment_sound);
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, sound, Back::ToStart);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id)) {
                bullet_frame::StrikeBoss(self, other, t.id, sound);
            } else {
                const double w = player_bullet::Effect(self, other, x, y, script::GetOf(int32_t(t.id), var::depth) - 1,
                                                       game::object::o_bullet_blitz_hit_wall, kMarkSpeed);
                script::SetOf(int32_t(w), var::image_angle, Get(self, var::image_angle));
                player_bullet::Sound(self, other, stopSound);
            }
            return true;
        case Kind::Player:
            bullet_frame::StrikePlayer(self, other, t.id, std::ceil(Get(self, var::bullet_hitpoints)), sound,
                                       Back::ToStart);
            return true;
        case Kind::None:
            break;
    }
    const double depth = Get(self, var::depth);
    if (bullet_frame::TouchedWall(self, other, frame)) {
        frame.Line(kLineWallMark);
        const double w =
            player_bullet::Effect(self, other, x, y, depth, game::object::o_bullet_blitz_hit_wall, kMarkSpeed);
        script::SetOf(int32_t(w), var::image_angle, AnyAngle(self, other));
        player_bullet::Sound(self, other, stopSound);
        return true;
    }
    if (PastRange(self, other, frame)) {
        player_bullet::Effect(self, other, x, y, depth, game::object::o_bullet_blitz_hit_ground, kMarkSpeed);
        player_bullet::Sound(self, other, stopSound);
        return true;
    }
    Kink(self, other, frame);
    frame.Line(kLineSparks);
    bullet_trail::LeaveTrail(self, other, kSparks);
    return false;
}

}  // namespace blitz

ScriptValue* tsl_Script_BulletBlitzCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    bullet_frame::StartRange(self);
    frame.Line(7);
    script::Set(self, game::var::add_distance, 0);
    script::Set(self, game::var::changed_dir, 0);
    script::Set(self, game::var::change_on_dist, blitz::kNoKink);
    script::Set(self, game::var::spawn_part_dist, 20);
    script::Set(self, game::var::last_x, bullet_frame::X(self));
    script::Set(self, game::var::last_y, bullet_frame::Y(self));
    return result;
}

ScriptValue* tsl_Script_BulletBlitz(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, blitz::kDepthBehind, [&] { blitz::Aim(self, other); },
        [&](int32_t) { return blitz::Part(self, other, frame); });
    return result;
}

ScriptValue* tsl_Script_BulletBlitzPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_trail::TrailPartCreate(self, other, frame, blitz::kSparks);
    return result;
}

ScriptValue* tsl_Script_BulletBlitzPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_trail::TrailPartStep(self, other, frame, blitz::kSparks);
    return result;
}

// The events of the blitz's shot, its sparks, its split flash and its hit
// effects: each runs its one script; an effect goes when its animation has
// played once.
void tsl_Object_o_bullet_blitz_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBlitzCreate);
}

void tsl_Object_o_bullet_blitz_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBlitz);
}

void tsl_Object_o_bullet_blitz_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBlitzPartCreate);
}

void tsl_Object_o_bullet_blitz_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBlitzPart);
}

void tsl_Object_o_bullet_blitz_split_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_blitz_split_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_blitz_split_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_blitz_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_blitz_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_blitz_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_blitz_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_blitz_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_blitz_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
