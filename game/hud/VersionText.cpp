// The version text in the main menu's bottom-right corner, with a black
// shadow one pixel below. The frame has set right and top alignment and
// font 0 for it; the colour it leaves is white, as it found it.
#include "game/hud/HudParts.h"

namespace hud {

namespace {

constexpr const char* kVersion = "v.1.2.0.0";
constexpr double kRight = 475, kShadowTop = 259, kTop = 258;
constexpr double kBlack = 0, kWhite = 0xFFFFFF;

}  // namespace

void VersionText(CInstance* self, CInstance* other) {
    using script::Builtin;
    script::Value r;
    HudLine(2073);
    Builtin(self, other, r, game::builtin::draw_set_colour, kBlack);
    HudLine(2074);
    Builtin(self, other, r, game::builtin::draw_text, kRight, kShadowTop, kVersion);
    HudLine(2075);
    Builtin(self, other, r, game::builtin::draw_set_colour, kWhite);
    HudLine(2076);
    Builtin(self, other, r, game::builtin::draw_text, kRight, kTop, kVersion);
}

}  // namespace hud
