// The snowball cannon's shot (o_bullet_snowball_cannon) and its snow
// (o_snowball_cannon_part): a plain frame bullet that turns up to 5 whole
// degrees on its first step and then sheds a chunk of snow every 8 to 15 pixels.
#include <cmath>
#include <cstdint>
#include <utility>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace snowball_cannon {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kGround = game::object::o_bullet_snowball_cannon_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_snowball_cannon_hit_wall;
constexpr int32_t kChunk = game::object::o_snowball_cannon_part;
constexpr double kEffectSpeed = 0.3;
constexpr bullet_frame::Marks kMarks = {kWall, kEffectSpeed, kGround, kEffectSpeed};
constexpr double kAhead = 3;               // where a wall's or a boss's mark goes
constexpr double kImmuneBossDepth = -998;  // in front of any boss, whatever its own depth
constexpr double kFirstChunkAfter = 10;
// The chunks: s_snowball_cannon_chunk_0 to _3, sent at 0.7 of the bullet's
// speed, slowing to 0.95 of it and shrinking by 0.05 each step at dtr 1; no
// chunk is left at 0.2 or smaller.
constexpr double kChunkSprites[] = {game::sprite::s_snowball_cannon_chunk_0, game::sprite::s_snowball_cannon_chunk_1,
                                    game::sprite::s_snowball_cannon_chunk_2, game::sprite::s_snowball_cannon_chunk_3};
constexpr double kChunkSpeed = 0.7;
constexpr double kChunkSlowing = 0.95;
constexpr double kChunkShrink = 0.05;
constexpr double kChunkGone = 0.2;

// The trail's step, after the depth and before the flight: the step's
// number among the frame's, where an error names it.
constexpr int32_t kLineTrail = 9;

// The bullet's place 3 pixels on along its flight.
inline std::pair<double, double> Ahead(CInstance* self, CInstance* other) {
    const double dir = Get(self, var::bullet_dir);
    return {bullet_frame::X(self) + BuiltinReal(self, other, builtin::lengthdir_x, kAhead, dir),
            bullet_frame::Y(self) + BuiltinReal(self, other, builtin::lengthdir_y, kAhead, dir)};
}

// One chunk of snow where the bullet starts this step, once it is more than
// part_dist from the last: off by up to 3 whole pixels each way, sent along
// the bullet's flight at 0.7 of its speed; the next needs 8 to 15 pixels.
inline void Trail(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineTrail);
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    const double since = BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::part_last_x),
                                     Get(self, var::part_last_y));
    if (!script::Gt(since, Get(self, var::part_dist))) return;
    const double cx = x + BuiltinReal(self, other, builtin::irandom_range, -3, 3);
    const double cy = y + BuiltinReal(self, other, builtin::irandom_range, -3, 3);
    const int32_t chunk =
        int32_t(BuiltinReal(self, other, builtin::instance_create_depth, cx, cy, Get(self, var::depth), kChunk));
    script::SetOf(chunk, var::spd, Get(self, var::bullet_speed) * kChunkSpeed);
    script::SetOf(chunk, var::dir, Get(self, var::bullet_dir));
    Set(self, var::part_last_x, x);
    Set(self, var::part_last_y, y);
    Set(self, var::part_dist, BuiltinReal(self, other, builtin::irandom_range, 8, 15));
}

// What the snowball leaves where it stops at `depth`, and its environment
// sound: at a wall or a boss that takes no damage its wall mark 3 pixels on,
// turned with it; at the range end the ground mark where it is.
inline void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double depth) {
    if (at == bullet_frame::Stop::Range) {
        bullet_frame::Mark(self, other, kMarks, at, depth, bullet_frame::X(self), bullet_frame::Y(self));
    } else {
        const auto [x, y] = Ahead(self, other);
        bullet_frame::Mark(self, other, kMarks, at, depth, x, y);
    }
    player_bullet::Sound(self, other, bullet_frame::PlainWeapon::StopSound(self));
}

// One part's tests, in the frame's order; true when the snowball ends. A
// player takes the damage rounded up; every hit points back toward the
// start; at a wall the door shows only after the mark and its sound.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    using bullet_frame::Kind;
    const double sound = Get(self, var::bullet_sound);
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, sound, bullet_frame::Back::ToStart);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBoss(self, other, t.id, sound);
            else
                Stopped(self, other, bullet_frame::Stop::Boss, kImmuneBossDepth);
            return true;
        case Kind::Player:
            bullet_frame::StrikePlayer(self, other, t.id, std::ceil(Get(self, var::bullet_hitpoints)), sound,
                                       bullet_frame::Back::ToStart);
            return true;
        case Kind::None:
            break;
    }
    const double depth = Get(self, var::depth);
    if (bullet_frame::TouchedWall(self, other, frame, false)) {
        Stopped(self, other, bullet_frame::Stop::Wall, depth);
        player_bullet::RevealDoorHere(self, other);
        return true;
    }
    if (bullet_frame::PastRange(self, other, frame)) {
        Stopped(self, other, bullet_frame::Stop::Range, depth);
        return true;
    }
    return false;
}

}  // namespace snowball_cannon

ScriptValue* tsl_Script_BulletSnowballCannonCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace snowball_cannon;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::HiddenShot(self, other, frame);
    frame.Line(8);
    Set(self, var::part_dist, kFirstChunkAfter);
    Set(self, var::part_last_x, bullet_frame::X(self));
    Set(self, var::part_last_y, bullet_frame::Y(self));
    return result;
}

// The first step keeps the start the Create took and only turns and shows
// the snowball; every later one sheds its snow, then flies.
ScriptValue* tsl_Script_BulletSnowballCannon(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace snowball_cannon;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::StepAs(
        self, other, frame, 4, {.startAgain = false},
        [&] {
            Set(self, var::bullet_dir,
                Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, -5, 5));
            bullet_frame::Show(self);
        },
        [&] { Trail(self, other, frame); }, [&](int32_t) { return Part(self, other, frame); });
    return result;
}

ScriptValue* tsl_Script_SnowballCannonPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace snowball_cannon;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, kChunkSprites[0], kChunkSprites[1], kChunkSprites[2],
                    kChunkSprites[3]));
    frame.Line(4);
    Set(self, var::spd, 0);
    frame.Line(5);
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(6);
    // The side is drawn before the size: the operands of * are drawn in no set order.
    const double side = BuiltinReal(self, other, builtin::choose, 1, -1);
    Set(self, var::rot_spd, side * BuiltinReal(self, other, builtin::random_range, 2, 4));
    frame.Line(7);
    Set(self, var::s_spd, kChunkShrink);
    return result;
}

// A chunk drifts at the speed it starts the step with, spins, slows and
// shrinks by elapsed time, and is gone once a shrink would leave it 0.2 or less.
ScriptValue* tsl_Script_SnowballCannonPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace snowball_cannon;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    player_bullet::Move(self, other, Get(self, var::spd) * dtr, Get(self, var::dir));
    frame.Line(4);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * dtr);
    frame.Line(5);
    Set(self, var::spd, Get(self, var::spd) * CrMath_Pow(kChunkSlowing, dtr));
    frame.Line(6);
    const double shrink = Get(self, var::s_spd) * dtr;
    if (script::Gt(Get(self, var::image_xscale) - shrink, kChunkGone)) {
        Set(self, var::image_xscale, Get(self, var::image_xscale) - shrink);
        Set(self, var::image_yscale, Get(self, var::image_xscale));
    } else {
        script::BuiltinReal(self, other, builtin::instance_destroy);
    }
    return result;
}

// The events of the snowball cannon's shot, its snow and its hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
void tsl_Object_o_bullet_snowball_cannon_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSnowballCannonCreate);
}

void tsl_Object_o_bullet_snowball_cannon_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSnowballCannon);
}

void tsl_Object_o_bullet_snowball_cannon_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_snowball_cannon_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_snowball_cannon_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_snowball_cannon_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_snowball_cannon_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_snowball_cannon_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_snowball_cannon_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SnowballCannonPartCreate);
}

void tsl_Object_o_snowball_cannon_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SnowballCannonPart);
}
