// The collection log's popup after its picture: the category row's arrows,
// the page counter and the page-turn arrows, the grid of the page's entries
// (found, locked or not yet found), the cursor's frame, and the selected
// entry's page with its more-text glyph.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/CollectionLogPagesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/hud/HudParts.h"

namespace hud_popup_log {

namespace var = game::var;
namespace builtin = game::builtin;
using hud::Call;

// Draws the log popup in one pass, with PopupLog as the entry point. It takes the category, page
// and cursor from globals, then hands each cell of the page to Entry, which chooses between the
// picture, the lock, a custom character's badge and the shaded picture. Last comes the selected
// entry's text, drawn by Page either straight to the screen or, through SurfacePage, onto a
// surface kept on the generator between frames. Font, alignment, colour, shader and surface target
// are shared drawing state, so the order of the calls matters.
constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;  // the page surface's holder
constexpr double kCounterColour[3] = {223, 220, 216};
// Twelve cells in rows of four make three rows, which is why PopupLog frames the cursor only while
// its row is below 3.
constexpr int32_t kPerPage = 12, kColumns = 4;
constexpr double kPitch = 34;
constexpr double kCharacters = 4, kEnemies = 5;
constexpr double kAbilities = 2, kWeapons = 3;
constexpr double kLock = game::sprite::s_popup_log_lock, kBadgeLocal = game::sprite::s_popup_log_badge_local,
                 kBadgeOther = game::sprite::s_popup_log_badge_other;
constexpr double kCursorFrame = game::sprite::s_popup_log_cursor_frame;
constexpr double kUnfoundShader = 2;
constexpr double kPageLeft = game::sprite::s_popup_log_page_left, kPageRight = game::sprite::s_popup_log_page_right;
constexpr double kMoreTextKey = game::sprite::s_popup_log_more_text_key;
// Drawn at x + 146, y + 24, the surface covers the popup up to x + 284, y + 150; text beyond that
// is cut.
constexpr double kSurfaceWidth = 138, kSurfaceHeight = 126;
constexpr double kClearWhite = 16777215;
constexpr double kPlayStation = 14, kSwitchConsole = 21;

// Truncation goes toward zero, so 2.9 gives 2 and -0.5 gives 0, while -1 stays negative for the
// caller's c >= 0 test.
int32_t Index(double v) { return static_cast<int32_t>(std::trunc(v)); }

// The glyphs of the previous-page and next-page buttons for the input in use.
struct PageGlyphs {
    game::SpriteIndex previous, next;
};

PageGlyphs Glyphs(CInstance* self) {
    using namespace script;
    namespace sprite = game::sprite;
    if (Eq(GetGlobal(var::os_console), 0))
        return Eq(GetGlobal(var::menu_gamepad), 1)
                   ? PageGlyphs{sprite::s_log_page_previous_pad, sprite::s_log_page_next_pad}
                   : PageGlyphs{sprite::s_log_page_previous_key, sprite::s_log_page_next_key};
    const double os = Get(self, var::os_type);
    if (Eq(os, kPlayStation)) return {sprite::s_log_page_previous_playstation, sprite::s_log_page_next_playstation};
    if (Eq(os, kSwitchConsole)) {
        // The full flag is consulted only once the half flag is 1; with any other half value the
        // pair glyphs win, whatever the full flag says.
        if (!Eq(GetGlobal(var::switch_gamepad_half), 1))
            return {sprite::s_log_page_previous_switch_pair, sprite::s_log_page_next_switch_pair};
        return Eq(GetGlobal(var::switch_gamepad_full), 1)
                   ? PageGlyphs{sprite::s_log_page_previous_switch_full, sprite::s_log_page_next_switch_full}
                   : PageGlyphs{sprite::s_log_page_previous_switch_half, sprite::s_log_page_next_switch_half};
    }
    return {sprite::s_log_page_previous_console, sprite::s_log_page_next_console};
}

// Weapons the log always shows as found, whatever their count.
bool AlwaysShownWeapon(double n) {
    for (double w : {0.0, 12.0, 23.0}) {
        if (script::Eq(n, w)) return true;
    }
    // Both ends count: 25 and 29 are shown, 24 and 30 depend on their count.
    return script::Ge(n, 25) && script::Le(n, 29);
}

bool Locked(CInstance* self, CInstance* other, double grid, double cat, double n) {
    script::Value cell;
    script::Builtin(self, other, cell, builtin::ds_grid_get, grid, cat, n);
    // The number test comes first, so a cell that holds no number counts as not locked.
    return script::IsNumber(*cell) && script::Eq(cell.Real(), 1);
}

void Picture(CInstance* self, CInstance* other, double cat, double n, double x, double y) {
    script::Value sprite;
    collection_log_pages::ShowCollectibles(self, other, sprite, {.category = cat, .entry = n});
    Call(self, other, builtin::draw_sprite, sprite, 0, x, y);
}

// A custom character's badge: the kind of mod its settings name.
void Badge(CInstance* self, CInstance* other, double k, double x, double y) {
    using namespace script;
    Value number, kind, map;
    Builtin(self, other, number, builtin::string, k);
    const char* digits = number->GetStringText();
    char key[64];
    // For k = 3 the key reads "3_mod_type". The numbering starts at 0 with the first custom
    // character, not with the log's first entry.
    std::snprintf(key, sizeof key, "%s_mod_type", digits ? digits : "");
    ReadGlobal(var::custom_characters.slot, *map);
    Builtin(self, other, kind, builtin::ds_map_find_value, map, key);
    // A key missing from the map yields no number, so such a character gets the other badge, not
    // the local one.
    const bool local = IsNumber(*kind) && Eq(kind.Real(), 0);
    Call(self, other, builtin::draw_sprite, local ? kBadgeLocal : kBadgeOther, 0, x + 8, y + 9);
}

// Entry n of category cat on the cell at (x, y).
void Entry(CInstance* self, CInstance* other, double cat, double n, double x, double y) {
    using namespace script;
    const double grid = GetGlobal(var::log_locked);
    if (Eq(cat, kCharacters)) {
        // A custom hero's cell shows its origin badge alone: no picture of
        // its own, and the log's locks do not apply to it.
        const double builtIn = Get(self, var::collectibles_count, Index(kCharacters));
        // Custom characters follow the built-in ones: with 20 built in, entry 22 is custom
        // character 2. Returning here also keeps such an entry away from the lock grid.
        if (Ge(n, builtIn)) return Badge(self, other, n - builtIn, x, y);
        if (Locked(self, other, grid, cat, n))
            Call(self, other, builtin::draw_sprite, kLock, 0, x, y);
        else
            Picture(self, other, cat, n, x, y);
        return;
    }
    double count;
    // Both stay false for enemies and bosses, so those cells show no lock and depend on the count
    // alone.
    bool shown = false, locked = false;
    // Category 4 has already returned above, so this takes the categories below it; 5 reads
    // col_enm and whatever is left reads col_boss.
    if (Lt(cat, 4)) {
        count = Get(self, var::col_count, Element(Index(cat), Index(n)));
        shown = (Eq(cat, kAbilities) && Eq(n, 0)) || (Eq(cat, kWeapons) && AlwaysShownWeapon(n));
        locked = Locked(self, other, grid, cat, n);
    } else if (Eq(cat, kEnemies)) {
        count = Get(self, var::col_enm, Element(1, Index(n)));
    } else {
        count = Get(self, var::col_boss, Element(1, Index(n)));
    }
    // A lock outranks everything else: an entry with a count of 3, or one that is always shown,
    // still draws the lock while its grid cell is 1.
    if ((Gt(count, 0) || shown) && !locked) {
        Picture(self, other, cat, n, x, y);
    } else if (locked) {
        Call(self, other, builtin::draw_sprite, kLock, 0, x, y);
    } else {
        Call(self, other, builtin::shader_set, kUnfoundShader);
        Picture(self, other, cat, n, x, y);
        // Without the reset, later cells and the rest of the popup would be drawn through the
        // shader too.
        Call(self, other, builtin::shader_reset);
    }
}

// The selected entry's page script, when it names one. Only the log's own
// page scripts are run: a state that names another script (a pick that has
// not chosen yet leaves 0) would run it on the controller.
void Page(CInstance* self, CInstance* other) {
    using namespace script;
    const double state = Get(self, var::collectible_state);
    if (Eq(state, -1)) return;
    const int32_t row = Index(state);
    // The state must be a whole number, so 2.5 is refused and not rounded to a script. The range
    // check includes both ends and relies on the page scripts being numbered in one unbroken run.
    if (!Eq(state, row) || row < game::row::Col_Gen_Items || row > game::row::Col_Char_Custom) return;
    Value position, r;
    Read(self, var::log_position.slot, *position);
    Script(self, other, r, row, position);
}

// The languages whose page goes through the surface, so that its long text
// is cut at the box's edges.
bool SurfaceLanguage(double lan) {
    return script::Eq(lan, 6) || script::Eq(lan, 9) || script::Eq(lan, 10);
}

// The page through the generator's surface; made when missing, and then
// shown from the next frame on. Without a generator no surface can be kept,
// so no page is drawn.
void SurfacePage(CInstance* self, CInstance* other, double x, double y) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kMainMenuGenerator))) return;
    Value surface;
    ReadOf(kMainMenuGenerator, var::log_surf.slot, *surface);
    // A surface can vanish between frames even though its handle is still stored, so its existence
    // is tested on every draw.
    if (Truth(BuiltinReal(self, other, builtin::surface_exists, surface))) {
        Call(self, other, builtin::surface_set_target, surface);
        // Clearing to zero alpha each frame removes the previous text and lets the popup behind
        // show through.
        Call(self, other, builtin::draw_clear_alpha, kClearWhite, 0);
        Page(self, other);
        // The target must be reset before the surface itself is drawn; until then all drawing
        // lands on the surface, in its own coordinates.
        Call(self, other, builtin::surface_reset_target);
        Call(self, other, builtin::draw_surface, surface, x + 146, y + 24);
        return;
    }
    Builtin(self, other, surface, builtin::surface_create, kSurfaceWidth, kSurfaceHeight);
    // The handle is kept on the generator so that the next frame finds it; otherwise every frame
    // would create another surface.
    WriteTo(kMainMenuGenerator, var::log_surf.slot, *surface);
    Call(self, other, builtin::surface_set_target, surface);
    // A new surface's contents are undefined until it is cleared.
    Call(self, other, builtin::draw_clear_alpha, kClearWhite, 0);
    Call(self, other, builtin::surface_reset_target);
}

void MoreText(CInstance* self, CInstance* other, double x, double y) {
    using namespace script;
    if (!Gt(Get(self, var::log_text_pages), 0) || !Eq(Get(self, var::log_text_set), 1)) return;
    // A console always counts as a pad; elsewhere menu_gamepad decides. Only then is the button's
    // sprite read from the controller.
    const bool pad = Ne(GetGlobal(var::os_console), 0) || Eq(GetGlobal(var::menu_gamepad), 1);
    Call(self, other, builtin::draw_sprite, pad ? Get(self, var::btn_log_page_down) : kMoreTextKey, 0, x + 146,
         y + 146);
}

}  // namespace hud_popup_log

namespace hud {

// `half` is the distance from the centre at x + 143 to each board, before a gap of 4: with half =
// 40 the boards stand at x + 99 and x + 187.
void PopupLog(CInstance* self, CInstance* other, double half, bool selected) {
    using namespace script;
    using namespace hud_popup_log;
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    Call(self, other, builtin::draw_sprite,
         selected ? game::sprite::s_popup_board_lit_left : game::sprite::s_popup_board_dull_left, 0, x + 143 - half - 4,
         y + 160);
    Call(self, other, builtin::draw_sprite,
         selected ? game::sprite::s_popup_board_lit_right : game::sprite::s_popup_board_dull_right, 0,
         x + 143 + half + 4, y + 160);

    Call(self, other, builtin::draw_set_font, 0);
    Call(self, other, builtin::draw_set_valign, 1);
    Call(self, other, builtin::draw_set_halign, 1);
    Call(self, other, builtin::draw_set_colour,
         BuiltinReal(self, other, builtin::make_colour_rgb, kCounterColour[0], kCounterColour[1], kCounterColour[2]));
    const double cat = GetGlobal(var::popup_collectibles_index);
    const int32_t c = Index(cat);
    const double page = GetGlobal(var::collectibles_page_current);
    // A negative category would index before the array, so it counts as zero pages: the counter
    // stays "1 / 1" and neither arrows nor cells are drawn.
    const double pages = c >= 0 ? Get(self, var::collectibles_pages, c) : 0;
    char counter[64] = "1 / 1";
    if (Gt(pages, 1)) {
        Value shown, total;
        // Pages are counted from 0, so page 0 of 3 reads "1 / 3".
        Builtin(self, other, shown, builtin::string, page + 1);
        Builtin(self, other, total, builtin::string, pages);
        const char* a = shown->GetStringText();
        const char* b = total->GetStringText();
        std::snprintf(counter, sizeof counter, "%s / %s", a ? a : "", b ? b : "");
    }
    Call(self, other, builtin::draw_text, x + 74, y + 36, counter);

    const PageGlyphs glyphs = Glyphs(self);
    if (Gt(pages, 0)) {
        if (Gt(page, 0)) {
            Call(self, other, builtin::draw_sprite, kPageLeft, 0, x + 14, y + 35);
            Call(self, other, builtin::draw_sprite, glyphs.previous, 0, x + 17, y + 28);
        }
        // On the last page, page + 1 equals pages and the next arrow is left out; page 2 of 3 is
        // such a page.
        if (Ne(page + 1, pages)) {
            Call(self, other, builtin::draw_sprite, kPageRight, 0, x + 134, y + 35);
            Call(self, other, builtin::draw_sprite, glyphs.next, 0, x + 131, y + 28);
        }
    }

    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    if (c >= 0) {
        const double extra = Eq(cat, kCharacters) ? GetGlobal(var::additional_characters) : 0;
        // What is left after the earlier pages: 30 entries on page 2 leave 30 - 24 = 6 cells. A
        // page past the end gives zero or less, and the loop below does not run.
        const double count = Get(self, var::collectibles_count, c) + extra - kPerPage * page;
        const double entries = std::min(double(kPerPage), count);
        for (int32_t i = 0; Lt(i, entries); ++i) {
            const double n = kPerPage * page + i;
            // Cell 6 is column 2, row 1, so it lands at x + 91, y + 99.
            Entry(self, other, cat, n, x + 23 + kPitch * (i % kColumns), y + 65 + kPitch * (i / kColumns));
        }
    }
    const double row = GetGlobal(var::popup_index);
    // From row 3 on the cursor is off the grid and no frame is drawn. The frame's point lies 17
    // pixels left of and above the cell's, half the pitch, so the two offsets must move together.
    if (Lt(row, 3))
        Call(self, other, builtin::draw_sprite, kCursorFrame, 0, x + 6 + kPitch * GetGlobal(var::popup_h_index),
             y + 48 + kPitch * row);

    // The counter needed centred text; the page scripts start from left and top alignment, with
    // the small font still set.
    Call(self, other, builtin::draw_set_halign, 0);
    Call(self, other, builtin::draw_set_valign, 0);
    if (!SurfaceLanguage(GetGlobal(var::lan_number))) {
        Page(self, other);
        return;
    }
    SurfacePage(self, other, x, y);
    // Reached only by the surface languages, since the direct path has returned. Drawn after the
    // page, the glyph lies on top of it.
    MoreText(self, other, x, y);
}

}  // namespace hud
