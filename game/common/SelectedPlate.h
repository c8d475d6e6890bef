// The dark plate drawn under a menu's selected entry: its gold letters need
// a dark ground, while the other entries' dark letters need the light stone
// round them, so the plate gives the selected one its own.
#pragma once

#include "game/common/GameScript.h"

namespace selected_plate {

inline constexpr double kPlate = 46 | (42 << 8) | (36 << 16);  // a dark stone, RGB (46, 42, 36)
inline constexpr double kMargin = 3;                            // past the text, left and right
// How far a font draws its texts above the point a draw names, as the
// game's font table (game/manifest/fonts.tsv) gives it: the CJK face's 7,
// the medium font's a pixel below; the others none.
inline constexpr double kCjkFont = 5, kCjkRaise = 7, kMediumFont = 2, kMediumRaise = -1;
inline double Raise(double font) { return font == kCjkFont ? kCjkRaise : font == kMediumFont ? kMediumRaise : 0; }

// Under `text` as the next draw_text at (x, y) in `font` (the font in force)
// lays it (`left`: aligned left, else centred; always centred on y), and under its
// lower copy a pixel down, `side` pixels wider each side (a letter lit amid
// others takes none, so its neighbours stay seen). Leaves the draw colour at
// the plate's: the caller sets the text's next.
inline void Draw(CInstance* self, CInstance* other, const ScriptValue& text, double font, double x, double y,
                 bool left, double side = kMargin) {
    using namespace script;
    const double w = BuiltinReal(self, other, game::builtin::string_width, text);
    const double h = BuiltinReal(self, other, game::builtin::string_height_ext, text, -1, -1);
    if (!(w > 0) || !(h > 0)) return;
    const double x0 = left ? x : x - BuiltinReal(self, other, game::builtin::floor, w * 0.5);
    const double y0 = y - BuiltinReal(self, other, game::builtin::floor, h * 0.5) - Raise(font);
    Value r;
    Builtin(self, other, r, game::builtin::draw_set_colour, kPlate);
    // No taller than the line, and the lower copy's row below it: the rows of
    // a page lie a line apart.
    Builtin(self, other, r, game::builtin::draw_rectangle, x0 - side, y0, x0 + w + side - 1, y0 + h, 0);
}

}  // namespace selected_plate
