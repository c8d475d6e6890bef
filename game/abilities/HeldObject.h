// What the objects a hero carries while an ability lasts share: they play
// their animation once at a fixed speed and then hold one frame on the hero
// until the ability's end takes them away.
#pragma once

#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace held_object {

constexpr double kAnimationSpeed = 0.4;

// The instance an id names while it stands; null for anything that is no
// instance id (an object index would reach every instance of its kind).
inline CInstance* Live(double id) {
    if (!(id >= 100000 && id < 2147483648.0)) return nullptr;
    CInstance* i = InstanceHash::Find(int32_t(id));
    return i && !i->IsMarked() ? i : nullptr;
}

// The Create: the parent's first, then the pause flag and the speed.
inline void Create(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, game::var::delta_image_speed, kAnimationSpeed);
}

// The animation end: stopped on the frame it keeps showing.
inline void Hold(CInstance* self, script::Frame& frame, int32_t line, double heldFrame) {
    using namespace script;
    frame.Line(line);
    Set(self, game::var::delta_image_speed, 0);
    frame.Line(line + 1);
    Set(self, game::var::image_index, heldFrame);
}

}  // namespace held_object
