// What the coin, the heart and the key share on top of the pickups' flight:
// the head of their Create (the delta-time base, their alarms, their depth
// from their feet, their looks and their shadow), the step's choice between
// flight and rest, and the draw-in that brings a resting one to a player.
#pragma once

#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/Pickup.h"
#include "game/pickups/PickupBlast.h"

namespace thrown_pickup {

using items_pickup::Motion;

// The first line of the Create: the delta-time base's Create, `alarms` delta
// alarms, not paused yet, drawn `lift` above its feet.
inline void Begin(CInstance* self, CInstance* other, script::Frame& frame, double alarms, double lift) {
    namespace var = game::var;
    frame.Line(1);
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
    script::Set(self, var::delta_alarms, alarms);
    script::Set(self, var::pause_started, 0);
    script::Set(self, var::depth, -script::Get(self, var::y) - lift);
}

// Its animation at `speed`, from one of its first three frames at random.
inline void Animate(CInstance* self, CInstance* other, double speed) {
    namespace var = game::var;
    script::Set(self, var::delta_image_speed, speed);
    script::Set(self, var::image_index, script::BuiltinReal(self, other, game::builtin::irandom, 3));
}

// Its shadow `object`, made under it in `sprite`; the shadow's id.
inline int32_t MakeShadow(CInstance* self, CInstance* other, int32_t object, double sprite) {
    namespace var = game::var;
    const int32_t shadow =
        pickups_blast::Create(self, other, script::Get(self, var::x), script::Get(self, var::y), 0, object);
    script::Set(self, var::shadow, double(shadow));
    script::SetOf(shadow, var::sprite_index, sprite);
    return shadow;
}

// The step's depth, from its feet.
inline void Depth(Motion& s, script::Frame& frame, double lift) {
    frame.Line(3);
    script::Set(s.self, game::var::depth, -s.y - lift);
}

// The step's flight with friction (false) or, once it has no speed left, its
// rest begun with the speed cleared (true).
inline bool Resting(Motion& s, script::Frame& frame) {
    if (script::Gt(s.spd, 0)) {
        frame.Line(4);
        items_pickup::Fly(s);
        items_pickup::Slow(s, true);
        return false;
    }
    frame.Line(5);
    s.spd = 0;
    script::Set(s.self, game::var::spd, 0);
    return true;
}

// A resting pickup that a player's draw-in picked moves `speed` toward that
// player, who is handed back; with the player gone it rests where it is
// (nullptr).
inline CInstance* DrawnIn(Motion& s, double speed) {
    namespace var = game::var;
    namespace builtin = game::builtin;
    using items_pickup::Fn2;
    using items_pickup::Fn4;
    const double who = script::Get(s.self, var::go_to_player_id);
    CInstance* player = who >= 100000 ? InstanceHash::Find(Real_ToInt32(who)) : nullptr;
    if (!player || player->IsMarked()) {
        script::Set(s.self, var::go_to_player, 0);
        return nullptr;
    }
    const double a =
        Fn4(s, builtin::point_direction, s.x, s.y, script::Get(player, var::x), script::Get(player, var::y));
    items_pickup::MoveTo(s, s.x + Fn2(s, builtin::lengthdir_x, speed * s.dtr, a),
                         s.y + Fn2(s, builtin::lengthdir_y, speed * s.dtr, a));
    return player;
}

}  // namespace thrown_pickup
