// The toaster's shot (o_bullet_toaster): a frame bullet with a width across its
// flight, which squeezes past a wall it grazes a pixel at a time and stops only
// at a wall it cannot get past or at a breakable; its hits point back home.
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace toaster {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::X;
using bullet_frame::Y;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kGround = game::object::o_bullet_toaster_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_toaster_hit_wall;
constexpr double kMarkSpeed = 0.3;       // both marks animate at it
constexpr double kFullWidth = 8;         // as fired, the sprite's own height
constexpr double kNarrowest = 2;         // it never gets thinner
constexpr double kPerPixel = 0.125;      // the sprite's height in pixels, as a scale
constexpr double kBossMarkDepth = -998;  // a boss's deflection shows in front of everything
constexpr double kBlockCentre = 8;       // a breakable's centre from its origin
constexpr double kJumpFrom = 2;          // at most this far from a breakable's centre it stays put
constexpr double kContactLeft = 2;       // beyond this from its last contact, its width is kept

// The wall mark where the bullet stands, as tall as the bullet was before its
// latest narrowing (scaled by `k`).
inline void WallMark(CInstance* self, CInstance* other, double depth, double k) {
    const int32_t w = int32_t(player_bullet::Effect(self, other, X(self), Y(self), depth, kWall, kMarkSpeed));
    script::SetOf(w, var::image_angle, Get(self, var::image_angle));
    script::SetOf(w, var::image_yscale, Get(self, var::old_col_dist) * kPerPixel * k);
}

// The targets of one part, as the frame finds and strikes them (hits back
// toward the firing point); a boss that takes no damage leaves the bullet's
// own mark in front of everything. True when one ended the bullet.
inline bool Targets(CInstance* self, CInstance* other, script::Frame& frame) {
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double sound = Get(self, var::bullet_sound);
    switch (t.kind) {
        case bullet_frame::Kind::Enemy:
        case bullet_frame::Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, sound, bullet_frame::Back::ToStart);
            return true;
        case bullet_frame::Kind::Boss:
            if (player_bullet::BossHurtable(t.id)) {
                bullet_frame::StrikeBoss(self, other, t.id, sound);
            } else {
                WallMark(self, other, kBossMarkDepth, 1);
                player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
            }
            return true;
        case bullet_frame::Kind::Player:
            bullet_frame::StrikePlayer(self, other, t.id, Get(self, var::bullet_hitpoints), sound,
                                       bullet_frame::Back::ToStart);
            return true;
        case bullet_frame::Kind::None:
            break;
    }
    return false;
}

// A breakable the bullet meets breaks along the flight, and the bullet jumps
// half-way to its centre unless it is nearly there.
inline void BreakThrough(CInstance* self, CInstance* other, double prop) {
    const int32_t sel = int32_t(prop);
    const double cx = script::GetOf(sel, var::x) + kBlockCentre;
    const double cy = script::GetOf(sel, var::y) + kBlockCentre;
    const double dir = BuiltinReal(self, other, builtin::point_direction, X(self), Y(self), cx, cy);
    const double dist = BuiltinReal(self, other, builtin::point_distance, X(self), Y(self), cx, cy);
    player_bullet::Break(self, other, sel, Get(self, var::bullet_dir));
    if (script::Gt(dist, kJumpFrom)) player_bullet::Move(self, other, dist * 0.5, dir);
}

// The bullet loses a pixel of width at a time while it still touches a wall,
// down to the narrowest; only its mask shrinks.
inline void Narrow(CInstance* self, CInstance* other) {
    if (!script::Gt(Get(self, var::col_dist), kNarrowest)) return;
    do {
        Set(self, var::col_dist, Get(self, var::col_dist) - 1);
        Set(self, var::image_yscale, Get(self, var::col_dist) * kPerPixel);
    } while (!script::Le(Get(self, var::col_dist), kNarrowest) &&
             player_bullet::Meets(self, other, bullet_frame::object::kLevelObject));
}

// The wall test of one part: a breakable breaks and stops the bullet;
// otherwise it narrows and stops only if it still touches. A graveyard
// statue lets its ghost go either way; a hidden door shows only on a stop.
// True when the bullet ends.
inline bool Walls(CInstance* self, CInstance* other, script::Frame& frame) {
    namespace object = player_bullet::object;
    frame.Line(bullet_frame::kLineWall);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) return false;
    const double prop = player_bullet::Meets(self, other, object::kDestruct)
                            ? player_bullet::PlaceOf(self, other, object::kDestruct)
                            : bullet_frame::kNoone;
    const bool broke = !script::Eq(prop, bullet_frame::kNoone);
    if (broke)
        BreakThrough(self, other, prop);
    else
        Narrow(self, other);
    Set(self, var::col_x, X(self));
    Set(self, var::col_y, Y(self));
    if (script::Eq(script::GetGlobal(var::world_number), 1) && player_bullet::Meets(self, other, object::kStatue))
        player_bullet::FreeGhost(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kStatue)),
                                 Get(self, var::bullet_dir) + 180);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject) && !broke) return false;
    WallMark(self, other, Get(self, var::depth), broke ? 0.5 : 1);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    player_bullet::RevealDoorHere(self, other);
    return true;
}

// Strictly past its range it ends with the ground mark, turned as it is.
inline bool Range(CInstance* self, CInstance* other, script::Frame& frame) {
    if (!bullet_frame::PastRange(self, other, frame)) return false;
    const int32_t g =
        int32_t(player_bullet::Effect(self, other, X(self), Y(self), Get(self, var::depth), kGround, kMarkSpeed));
    script::SetOf(g, var::image_angle, Get(self, var::image_angle));
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    return true;
}

}  // namespace toaster

ScriptValue* tsl_Script_BulletToasterCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace toaster;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::HiddenShot(self, other, frame);
    frame.Line(8);
    Set(self, var::col_dist, kFullWidth);
    Set(self, var::old_col_dist, kFullWidth);
    Set(self, var::col_x, X(self));
    Set(self, var::col_y, Y(self));
    return result;
}

ScriptValue* tsl_Script_BulletToaster(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace toaster;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // Its first step only shows it, turned, where the firing code left it.
    bullet_frame::StepAs(
        self, other, frame, 4, {.startAgain = false}, [&] { bullet_frame::Show(self); },
        [&] {
            // Clear of its last contact, its width now is the one a later mark shows.
            if (script::Gt(BuiltinReal(self, other, builtin::point_distance, X(self), Y(self), Get(self, var::col_x),
                                       Get(self, var::col_y)),
                           kContactLeft))
                Set(self, var::old_col_dist, Get(self, var::col_dist));
        },
        [&](int32_t) { return Targets(self, other, frame) || Walls(self, other, frame) || Range(self, other, frame); });
    return result;
}

// The events of the toaster's shot and its hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
void tsl_Object_o_bullet_toaster_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletToasterCreate);
}

void tsl_Object_o_bullet_toaster_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletToaster);
}

void tsl_Object_o_bullet_toaster_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_toaster_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_toaster_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_toaster_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_toaster_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_toaster_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
