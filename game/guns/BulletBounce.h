// What the bouncing bullets do alike: the first step's way out of a wall the
// gun fired them into, the bounce off the wall block a part meets, and the
// range counted over every leg of the flight.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/PlayerBullet.h"

namespace bounce {

constexpr double kCentre = 8;           // a wall block's centre, right of and below its origin
constexpr double kBehind = 2;           // how far back a bullet looks to know it is clear of walls
constexpr double kBouncePriority = 10;  // a bounce sounds under the bullet's other sounds

// The way out of wall block `block`: from its centre to the bullet.
inline double AwayFrom(CInstance* self, CInstance* other, double block) {
    const int32_t b = int32_t(block);
    return script::BuiltinReal(self, other, game::builtin::point_direction, script::GetOf(b, game::var::x) + kCentre,
                               script::GetOf(b, game::var::y) + kCentre, bullet_frame::X(self), bullet_frame::Y(self));
}

// The first step's look at where the gun put it (its start already taken):
// inside a wall it turns away from the block's centre, with no turn of
// chance, and a breakable there breaks the way the bullet was flying.
// Breakables are wall blocks too, so the way it was flying is always known
// when one is met.
inline void OutOfSpawnWall(CInstance* self, CInstance* other) {
    namespace var = game::var;
    if (player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
        const double block = player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject);
        const double given = script::Get(self, var::bullet_dir);
        script::Set(self, var::bullet_dir, AwayFrom(self, other, block));
        if (player_bullet::Meets(self, other, player_bullet::object::kDestruct))
            player_bullet::Break(self, other,
                                 int32_t(player_bullet::PlaceOf(self, other, player_bullet::object::kDestruct)), given);
    }
}

// That look, then it faces its flight and shows.
inline void Spawned(CInstance* self, CInstance* other) {
    OutOfSpawnWall(self, other);
    bullet_frame::Aim(self);
    script::Set(self, game::var::visible, 1);
}

// A bullet's fixed bounce sound, once, pitch unchanged.
inline void BounceSound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kBouncePriority, .loop = 0, .pitch = -1});
}

// The leg flown since the last contact goes into dist_bounce, and the next
// leg starts here.
inline void CloseLeg(CInstance* self, CInstance* other) {
    namespace var = game::var;
    script::Set(self, var::dist_bounce, script::Get(self, var::dist_bounce) + bullet_frame::FromStart(self, other));
    player_bullet::StartHere(self);
}

// Clear of walls, a contact ends once the point 2 pixels behind the bullet
// is clear as well.
inline void LeftWalls(CInstance* self, CInstance* other) {
    namespace builtin = game::builtin;
    using script::BuiltinReal;
    const double back = script::Get(self, game::var::bullet_dir) + 180;
    const double bx = bullet_frame::X(self) + BuiltinReal(self, other, builtin::lengthdir_x, kBehind, back);
    const double by = bullet_frame::Y(self) + BuiltinReal(self, other, builtin::lengthdir_y, kBehind, back);
    if (!script::Truth(BuiltinReal(self, other, builtin::place_meeting, bx, by, bullet_frame::object::kLevelObject)))
        script::Set(self, game::var::take_hit, 0);
}

// The statements of a bounce by line: the wall test, the breakable, the
// statue, the door and the reaction.
struct Lines {
    int32_t test, breakable, statue, door, reaction;
};

// A part's wall test. Clear of walls, the contact ends once the point 2 pixels
// behind is clear as well. Inside one: the block noted, a new direction away
// from its centre turned by a whole -10 to 10 degrees (the sum in single
// precision where `singleSum`), the breakable, ghost statue and hidden door
// there told the way it was flying; at a new contact `contact(newDir)`; and in
// every part inside, new contact or not, it flies off the new way, facing it
// unless `face` is off (a round shot has no way to face).
template <typename Contact>
inline void OffWalls(CInstance* self, CInstance* other, script::Frame& frame, const Lines& lines, bool singleSum,
                     Contact&& contact, bool face = true) {
    namespace var = game::var;
    namespace builtin = game::builtin;
    using script::BuiltinReal;
    using script::Get;
    using script::Set;
    frame.Line(lines.test);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
        LeftWalls(self, other);
        return;
    }
    const double block = player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject);
    Set(self, var::coll_obj, block);
    const double away = AwayFrom(self, other, Get(self, var::coll_obj));
    const double turn = BuiltinReal(self, other, builtin::irandom_range, -10, 10);
    const double newDir = singleSum ? double(float(away) + float(turn)) : away + turn;
    const double dir = Get(self, var::bullet_dir);
    frame.Line(lines.breakable);
    if (player_bullet::Meets(self, other, player_bullet::object::kDestruct))
        player_bullet::Break(self, other,
                             int32_t(player_bullet::PlaceOf(self, other, player_bullet::object::kDestruct)), dir);
    frame.Line(lines.statue);
    if (script::Eq(script::GetGlobal(var::world_number), 1) &&
        player_bullet::Meets(self, other, player_bullet::object::kStatue))
        player_bullet::FreeGhost(self, other,
                                 int32_t(player_bullet::PlaceOf(self, other, player_bullet::object::kStatue)),
                                 Get(self, var::bullet_dir) + 180);
    frame.Line(lines.door);
    player_bullet::RevealDoorHere(self, other);
    frame.Line(lines.reaction);
    if (script::Eq(Get(self, var::take_hit), 0)) contact(newDir);
    Set(self, var::take_hit, 1);
    if (face) Set(self, var::image_angle, newDir + 180);
    Set(self, var::bullet_dir, newDir);
}

// A hidden door the bullet touches shows; true when one did.
inline bool RevealedDoor(CInstance* self, CInstance* other) {
    namespace var = game::var;
    if (!player_bullet::Meets(self, other, player_bullet::object::kDoor)) return false;
    const int32_t door = int32_t(player_bullet::PlaceOf(self, other, player_bullet::object::kDoor));
    const bool hidden = script::Eq(script::GetOf(door, var::hidden), 1);
    player_bullet::RevealDoor(door);
    return hidden && script::Eq(script::GetOf(door, var::hidden), 0);
}

// A part's wall test for a bullet that turns straight away from the block it
// meets, with no turn of chance. Clear of walls, the contact ends once the
// point 2 pixels behind is clear as well. Inside one: the block noted, what a
// wall does to breakables, statues and doors (told the way it was flying),
// and at a new contact 2 or 3 small puffs, the leg closed and the
// environment sound at `pitch`; in every part inside it then faces and flies
// away from the block's centre. True when it revealed a hidden door.
inline bool OffBlockCentre(CInstance* self, CInstance* other, double pitch) {
    namespace var = game::var;
    namespace builtin = game::builtin;
    using script::BuiltinReal;
    using script::Get;
    using script::Set;
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
        LeftWalls(self, other);
        return false;
    }
    const double block = player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject);
    Set(self, var::coll_obj, block);
    const double away = AwayFrom(self, other, block);
    player_bullet::BreakAndFreeGhost(self, other, Get(self, var::bullet_dir));
    const bool revealed = RevealedDoor(self, other);
    if (script::Eq(Get(self, var::take_hit), 0)) {
        bullet_frame::SmallSmoke(self, other, int32_t(BuiltinReal(self, other, builtin::irandom_range, 2, 3)), x, y,
                                 NAN);
        CloseLeg(self, other);
        script::Value r;
        settings::PlaySound(self, other, r,
                            {.sound = Get(self, var::bullet_environment_sound),
                             .priority = player_bullet::kSoundPriority, .loop = 0, .pitch = pitch});
    }
    Set(self, var::take_hit, 1);
    Set(self, var::image_angle, away + 180);
    Set(self, var::bullet_dir, away);
    return revealed;
}

// The path flown over every leg written into distance; true once it reaches
// bullet_distance.
inline bool RangeReached(CInstance* self, CInstance* other) {
    namespace var = game::var;
    const double distance = script::Get(self, var::dist_bounce) + bullet_frame::FromStart(self, other);
    script::Set(self, var::distance, distance);
    return script::Ge(distance, script::Get(self, var::bullet_distance));
}

// The point `ahead` pixels out along the bullet's flight.
struct Point {
    double x, y;
};
inline Point Ahead(CInstance* self, CInstance* other, double ahead) {
    const double dir = script::Get(self, game::var::bullet_dir);
    return {bullet_frame::X(self) + script::BuiltinReal(self, other, game::builtin::lengthdir_x, ahead, dir),
            bullet_frame::Y(self) + script::BuiltinReal(self, other, game::builtin::lengthdir_y, ahead, dir)};
}

}  // namespace bounce
