// What the rift's rain and clouds share: a layer of their own, a surface that
// is made transparent on the first frame (or after it was lost) and drawn
// into from the next, then laid over the room at its origin.
#pragma once

#include "game/common/GameScript.h"

namespace rift_weather {

constexpr double kWhite = 16777215;

// Starts the frame's drawing into the layer kept in `surf`: true with the
// surface cleared and set as the target; false when it had to be made, and
// nothing is drawn this frame.
inline bool BeginLayer(CInstance* self, CInstance* other, const VariableRefEntry& surf, double width, double height,
                       script::Frame& frame) {
    using namespace script;
    Value r;
    frame.Line(1);
    double surface = Get(self, surf);
    const bool kept = Truth(BuiltinReal(self, other, game::builtin::surface_exists, surface));
    if (!kept) {
        frame.Line(2);
        surface = BuiltinReal(self, other, game::builtin::surface_create, width, height);
        Set(self, surf, surface);
    }
    Builtin(self, other, r, game::builtin::surface_set_target, surface);
    Builtin(self, other, r, game::builtin::draw_clear_alpha, kWhite, 0);
    if (!kept) Builtin(self, other, r, game::builtin::surface_reset_target);
    return kept;
}

// Ends the drawing begun by BeginLayer and shows the layer at room (0, 0).
inline void EndLayer(CInstance* self, CInstance* other, const VariableRefEntry& surf) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::surface_reset_target);
    script::Builtin(self, other, r, game::builtin::draw_surface, script::Get(self, surf), 0, 0);
}

// The Destroy: the layer is freed when it still exists.
inline void FreeLayer(CInstance* self, CInstance* other, const VariableRefEntry& surf) {
    using namespace script;
    Value r;
    const double surface = Get(self, surf);
    if (Truth(BuiltinReal(self, other, game::builtin::surface_exists, surface)))
        Builtin(self, other, r, game::builtin::surface_free, surface);
}

}  // namespace rift_weather
