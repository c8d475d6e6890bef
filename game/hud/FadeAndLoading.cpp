// The black fade over the whole GUI, the first-load line shown on it, and
// the loading screen: 9 rows of 15 tiles in a checkerboard that grow in and
// shrink away by the loading sequence's arrays, with the loading line, all
// painted into one GUI-sized surface so that they lie over everything as a
// single layer. The arrays are advanced elsewhere; this only paints them.
#include <utility>

#include "game/GameMediaRefs.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace hud {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kGuiWidth = 480, kGuiHeight = 270;
constexpr double kBlack = 0, kWhite = 0xFFFFFF;
constexpr double kLeft = 0, kCentre = 1, kMiddle = 1;
constexpr double kLoadingIcon = game::sprite::s_fade_and_loading_icon, kIconX = 50, kIconY = 229, kTextX = 62;
constexpr double kOddTile = game::sprite::s_fade_and_loading_odd_tile,
                 kEvenTile = game::sprite::s_fade_and_loading_even_tile;
constexpr int32_t kRows = 9;     // rows 0 .. 8
constexpr int32_t kColumns = 15;  // columns 1 .. 15; column 0 holds the row's y

// The icon and "loading..." of the first load and of the loading screen;
// `line` is the statement line of its first draw.
void LoadingLine(CInstance* self, CInstance* other, int32_t line) {
    using namespace script;
    HudLine(line);
    Call(self, other, builtin::draw_sprite, kLoadingIcon, 0, kIconX, kIconY);
    HudLine(line + 1);
    Call(self, other, builtin::draw_set_halign, kLeft);
    HudLine(line + 2);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    HudLine(line + 3);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    HudLine(line + 4);
    Value text;
    LanguageText(self, other, "loading", text);
    Join(text, "...");
    Call(self, other, builtin::draw_text, kTextX, Get(self, var::loading_text_y), text);
    HudLine(line + 5);
    Call(self, other, builtin::draw_set_halign, kCentre);
}

void Tile(CInstance* self, CInstance* other, double sprite, double x, double y, double scale) {
    Call(self, other, builtin::draw_sprite_ext, sprite, 0, x, y, scale, scale, 0, kWhite, 1);
}

}  // namespace

void BlackFade(CInstance* self, CInstance* other) {
    using namespace script;
    HudLine(2080);
    Call(self, other, builtin::draw_set_alpha, Get(self, var::black_alpha));
    HudLine(2081);
    Call(self, other, builtin::draw_rectangle_colour, 0, 0, kGuiWidth, kGuiHeight, kBlack, kBlack, kBlack, kBlack, 0);
    HudLine(2082);
    Call(self, other, builtin::draw_set_alpha, 1);
}

void FirstLoadScreen(CInstance* self, CInstance* other) { LoadingLine(self, other, 2084); }

void LoadingScreen(CInstance* self, CInstance* other) {
    using namespace script;
    HudLine(2094);
    const double surface = Get(self, var::loading_surf);
    if (!Truth(BuiltinReal(self, other, builtin::surface_exists, surface))) {
        // A surface lost or never made: make it now and show the screen
        // from the next frame on.
        HudLine(2122);
        const double made = BuiltinReal(self, other, builtin::surface_create, kGuiWidth, kGuiHeight);
        Set(self, var::loading_surf, made);
        HudLine(2123);
        Call(self, other, builtin::surface_set_target, made);
        HudLine(2124);
        Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
        HudLine(2125);
        Call(self, other, builtin::surface_reset_target);
        return;
    }
    HudLine(2095);
    Call(self, other, builtin::surface_set_target, surface);
    HudLine(2096);
    Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
    HudLine(2097);
    const bool coming = Eq(Get(self, var::loading_screen_complete), 0);
    for (int32_t i = 0; i < kRows; ++i) {
        const double y = Get(self, var::loading_tile, Element(i, 0));
        for (int32_t j = 1; j <= kColumns; ++j) {
            // (i + j) / 2 has no fraction exactly when i + j is even.
            const double sprite = (i + j) % 2 != 0 ? kOddTile : kEvenTile;
            const double x = Get(self, var::loading_tile, Element(i, j));
            if (coming) {
                HudLine(2101);
                const double scale = Get(self, var::tile_time, Element(i, j));
                if (Gt(scale, 0)) {
                    HudLine(2102);
                    Tile(self, other, sprite, x, y, scale);
                }
            } else {
                HudLine(2104);
                const double scale = Get(self, var::tile_dis_time, Element(i, j));
                HudLine(Lt(scale, 1) ? 2105 : 2107);
                Tile(self, other, sprite, x, y, Lt(scale, 1) ? scale : 1);
            }
        }
    }
    LoadingLine(self, other, 2112);
    HudLine(2118);
    Call(self, other, builtin::surface_reset_target);
    HudLine(2119);
    Call(self, other, builtin::draw_surface, surface, 0, 0);
}

}  // namespace hud
