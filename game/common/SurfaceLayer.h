// A drawing layer kept in a surface of the instance's own: made (cleared to
// transparent) on the first frame, or on one after the device lost it, which
// draws nothing else; from the next frame drawn into and shown.
#pragma once

#include "game/common/GameScript.h"

namespace surface_layer {

constexpr double kWhite = 16777215;

// True when the surface in `surf` exists; otherwise (statement `makeLine`)
// makes it w x h, clears it to transparent and answers false: the caller
// draws nothing this frame.
inline bool Ready(CInstance* self, CInstance* other, const VariableRefEntry& surf, double w, double h,
                  script::Frame& frame, int32_t makeLine) {
    using namespace script;
    if (Truth(BuiltinReal(self, other, game::builtin::surface_exists, Get(self, surf)))) return true;
    frame.Line(makeLine);
    Value r;
    const double made = BuiltinReal(self, other, game::builtin::surface_create, w, h);
    Set(self, surf, made);
    Builtin(self, other, r, game::builtin::surface_set_target, made);
    Builtin(self, other, r, game::builtin::draw_clear_alpha, kWhite, 0);
    Builtin(self, other, r, game::builtin::surface_reset_target);
    return false;
}

// Starts drawing into the layer, cleared to colour at alpha.
inline void Begin(CInstance* self, CInstance* other, const VariableRefEntry& surf, double colour, double alpha) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::surface_set_target, script::Get(self, surf));
    script::Builtin(self, other, r, game::builtin::draw_clear_alpha, colour, alpha);
}

// Ends the drawing begun by Begin and shows the layer at (x, y).
inline void Show(CInstance* self, CInstance* other, const VariableRefEntry& surf, double x, double y) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::surface_reset_target);
    script::Builtin(self, other, r, game::builtin::draw_surface, script::Get(self, surf), x, y);
}

// The Destroy: the layer is freed when it still exists.
inline void Free(CInstance* self, CInstance* other, const VariableRefEntry& surf) {
    using namespace script;
    const double surface = Get(self, surf);
    if (!Truth(BuiltinReal(self, other, game::builtin::surface_exists, surface))) return;
    Value r;
    Builtin(self, other, r, game::builtin::surface_free, surface);
}

}  // namespace surface_layer
