// The pause page's player columns: hero, label, kills, items and artefacts,
// the scroll arrows and the cursor with its name and description boxes; with
// several players the chosen column's frame or the veil over the other one.
// The texts of a column step 141 pixels, its icons and marks 140.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/ItemsCalls.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace hud {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double Rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }

constexpr double kWhite = 0xFFFFFF, kBlack = 0;
constexpr double kVeil = Rgb(105, 104, 94);
constexpr double kVeilAlpha = 0.7;
constexpr double kLeft = 0, kCentre = 1, kTop = 0;
constexpr double kCursorFrame = game::sprite::s_pause_columns_cursor_frame,
                 kPointer = game::sprite::s_pause_columns_pointer,
                 kLeftArrow = game::sprite::s_pause_columns_left_arrow,
                 kRightArrow = game::sprite::s_pause_columns_right_arrow;
constexpr double kIdle = 0, kDead = 2;  // the hero's animations
constexpr double kKorean = 9, kJapanese = 10;
constexpr double kTextStep = 141, kIconStep = 140, kIconPitch = 20;
constexpr double kArtefactRowY = 119, kArtefactArrowY = 114;  // the same in every language
constexpr double kGuiCentre = 240;                            // the description's middle, whatever the column
constexpr int32_t kPlayerColumn = 0, kItemStart = 1, kArtefactStart = 2;

struct Slot {
    double colour;
    const char* digit;
};
constexpr Slot kSlots[4] = {{Rgb(219, 52, 92), "1"}, {Rgb(68, 143, 212), "2"}, {Rgb(129, 196, 63), "3"},
                            {Rgb(226, 200, 53), "4"}};

// A built-in whose result is not used: a draw or a draw setting.

int32_t Index(double v) { return static_cast<int32_t>(std::trunc(v)); }

// What every column's pass reads of the page once.
struct Page {
    double x, y;      // the popup stone's corner
    double players;
    double shown;     // icons a row shows at most
};

// "<key> (<count>):", a row's heading.
void Heading(CInstance* self, CInstance* other, const char* key, double count, script::Value& out) {
    using namespace script;
    Value number;
    LanguageText(self, other, key, out);
    Join(out, " (");
    NumberText(self, other, count, number);
    Join(out, number.Get());
    Join(out, "):");
}

// The window of a row: the held entries from `first` on, at most `shown`,
// 20 pixels apart from the row's first place.
void Row(CInstance* self, CInstance* other, const Page& page, double grid, double n, double first, double found,
         double x, double y) {
    using namespace script;
    const double end = std::min(found, first + page.shown);
    Value entry, icon;
    for (double k = first; Lt(k, end); k += 1) {
        Builtin(self, other, entry, builtin::ds_grid_get, grid, n, k);
        items::SwitchInventory(self, other, icon, {.id = entry});
        Call(self, other, builtin::draw_sprite, icon, 0, x + kIconPitch * (k - first), y);
    }
}

// The cursor on slot h of row r, moved right by `shift`: its frame, the
// pointer under the name, the black name and description boxes (half the
// text's width in the small font, rounded up, plus 3 and 4), then the two
// texts, white and centred.
void Cursor(CInstance* self, CInstance* other, const Page& page, double h, double r, double shift) {
    using namespace script;
    const double down = r * Get(self, var::inventory_line_dist);
    const double centre = page.x + 25 + kIconPitch * h + shift;
    Call(self, other, builtin::draw_sprite, kCursorFrame, 0, page.x + 15 + kIconPitch * h + shift,
         page.y + Get(self, var::inventory_item_selection_y) + down);
    Call(self, other, builtin::draw_sprite, kPointer, 0, centre, page.y + Get(self, var::inventory_item_name_arrow) + down);
    Call(self, other, builtin::draw_set_colour, kBlack);
    Value name, description;
    Read(self, var::menu_i_name.slot, *name);
    Read(self, var::menu_i_des.slot, *description);
    const double w = std::ceil(BuiltinReal(self, other, builtin::string_width, name) * 0.5) + 3;
    Call(self, other, builtin::draw_rectangle, centre - w, page.y + Get(self, var::inventory_item_name_box_y1) + down,
         centre + w - 1, page.y + Get(self, var::inventory_item_name_box_y2) + down, 0);
    const double d = std::ceil(BuiltinReal(self, other, builtin::string_width, description) * 0.5) + 4;
    Call(self, other, builtin::draw_rectangle, kGuiCentre - d, page.y + Get(self, var::inventory_item_des_box_y1),
         kGuiCentre + d - 1, page.y + Get(self, var::inventory_item_des_box_y2), 0);
    Call(self, other, builtin::draw_set_colour, kWhite);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_text, centre, page.y + Get(self, var::inventory_item_name_text_y) + down, name);
    Call(self, other, builtin::draw_text, kGuiCentre, page.y + Get(self, var::inventory_item_des_text_y), description);
}

// Column j's hero, label and three text lines.
void Header(CInstance* self, CInstance* other, const Page& page, int32_t player, double n, double j) {
    using namespace script;
    const double textX = page.x + kTextStep * j;
    const double kind = Le(GetOf(player, var::player_lives), 0) ? kDead : kIdle;
    Value sprite;
    combat::ReturnIngameCharSprite(self, other, sprite, {.hero = GetOf(player, var::skin), .kind = kind});
    Call(self, other, builtin::draw_sprite, sprite, 0, textX + 20, page.y + Get(self, var::inventory_char_y));
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
    Call(self, other, builtin::draw_set_halign, kLeft);
    Call(self, other, builtin::draw_set_valign, kTop);
    // A number of no slot shows a blank in whatever colour is set.
    Value label(" ");
    const double language = GetGlobal(var::lan_number);
    const char* word = Eq(language, kKorean) || Eq(language, kJapanese) ? "player_short" : "player";
    for (int32_t k = 0; k < 4; ++k) {
        if (!Eq(n, k)) continue;
        Call(self, other, builtin::draw_set_colour, kSlots[k].colour);
        LanguageText(self, other, word, label);
        Join(label, kSlots[k].digit);
        break;
    }
    Call(self, other, builtin::draw_text, textX + 36, page.y + Get(self, var::inventory_name_y), label);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    Call(self, other, builtin::draw_set_colour, kWhite);
    const int32_t p = Index(n);
    Value text, part;
    LanguageText(self, other, "enemies_killed", text);
    Read(self, var::inventory_enm_killed_colon.slot, *part);
    Join(text, part.Get());
    NumberText(self, other, GetGlobal(var::killed_enemies_counter, p), part);
    Join(text, part.Get());
    Call(self, other, builtin::draw_text, textX + Get(self, var::inventory_enm_killed_x),
         page.y + Get(self, var::inventory_enm_killed_y), text);
    Heading(self, other, "items", GetGlobal(var::list_items_found, p), text);
    Call(self, other, builtin::draw_text, textX + 15, page.y + Get(self, var::inventory_items_text_y), text);
    Heading(self, other, "artefacts", GetGlobal(var::artefacts_found, p), text);
    Call(self, other, builtin::draw_text, textX + 15, page.y + Get(self, var::inventory_artefacts_text_y), text);
}

// Column j's two rows and their arrows: a left arrow once a row is scrolled,
// a right arrow while it holds more than its window shows.
void Rows(CInstance* self, CInstance* other, const Page& page, double n, int32_t j) {
    using namespace script;
    const int32_t p = Index(n);
    const double iconX = page.x + 25 + kIconStep * j;
    const double items = GetGlobal(var::list_items_found, p), artefacts = GetGlobal(var::artefacts_found, p);
    const double firstItem = Get(self, var::pause_player, Element(j, kItemStart));
    const double firstArtefact = Get(self, var::pause_player, Element(j, kArtefactStart));
    const double itemY = page.y + Get(self, var::inventory_item_y);
    Row(self, other, page, GetGlobal(var::list_items_grid), n, firstItem, items, iconX, itemY);
    Row(self, other, page, GetGlobal(var::artefacts_grid), n, firstArtefact, artefacts, iconX, page.y + kArtefactRowY);
    const double leftX = page.x + 8 + kIconStep * j;
    const double rightX = page.x + (Lt(page.players, 2) ? 277 : 137) + kIconStep * j;
    const double arrowY = page.y + Get(self, var::inventory_item_arrow_y);
    if (Ne(firstItem, 0)) Call(self, other, builtin::draw_sprite, kLeftArrow, 0, leftX, arrowY);
    if (Gt(items, firstItem + page.shown)) Call(self, other, builtin::draw_sprite, kRightArrow, 0, rightX, arrowY);
    if (Ne(firstArtefact, 0))
        Call(self, other, builtin::draw_sprite, kLeftArrow, 0, leftX, page.y + kArtefactArrowY);
    if (Gt(artefacts, firstArtefact + page.shown))
        Call(self, other, builtin::draw_sprite, kRightArrow, 0, rightX, page.y + kArtefactArrowY);
}

// The cursor and the marks of the choice between columns. They do not
// depend on the column but are drawn after each one, so a second column
// lies under the first pass's veil and over the second's.
void Selection(CInstance* self, CInstance* other, const Page& page) {
    using namespace script;
    const double index = GetGlobal(var::popup_index);
    const bool inside = Eq(Get(self, var::pause_index_depth), 1);
    if (Lt(page.players, 2) && Lt(index, 2)) Cursor(self, other, page, GetGlobal(var::popup_h_index), index, 0);
    if (Eq(index, 0) && Gt(page.players, 1)) {
        if (inside) {
            Call(self, other, builtin::draw_set_colour, kVeil);
            Call(self, other, builtin::draw_set_alpha, kVeilAlpha);
            const double top = page.y + Get(self, var::inventory_disable_y);
            if (Eq(Get(self, var::pause_player_select), 0))
                Call(self, other, builtin::draw_rectangle, page.x + 145, top, page.x + 283, page.y + 135, 0);
            else
                Call(self, other, builtin::draw_rectangle, page.x + 6, top, page.x + 144, page.y + 135, 0);
            Call(self, other, builtin::draw_set_alpha, 1);
        } else {
            const double frameX = page.x + (Eq(GetGlobal(var::popup_h_index), 0) ? 6 : 146);
            Call(self, other, builtin::draw_sprite, Get(self, var::inventory_2p_select_sprite), 0, frameX,
                 page.y + 42);
        }
    }
    if (Gt(page.players, 1) && inside) {
        // Only a column that holds something has a cursor to show.
        const double s = Get(self, var::pause_player_select);
        const int32_t open = Index(s);
        const double chosen = PauseId(self, var::pause_player, Element(open, kPlayerColumn));
        if (!PausePlayer(self, other, chosen)) return;
        const double q = GetOf(Index(chosen), var::player_number);
        const int32_t held = Index(q);
        if (Ne(GetGlobal(var::list_items_found, held), 0) || Ne(GetGlobal(var::artefacts_found, held), 0))
            Cursor(self, other, page, GetGlobal(var::popup_h2_index, open), GetGlobal(var::popup_v_index),
                   kIconStep * s);
    }
}

}  // namespace

void PauseColumns(CInstance* self, CInstance* other) {
    using namespace script;
    const Page page{Get(self, var::popup_stone_x), Get(self, var::popup_stone_y_current), GetGlobal(var::players),
                    Get(self, var::pause_max_items)};
    // One column for each player the run counts.
    for (int32_t i = 1; Le(i, page.players); ++i) {
        const int32_t j = i - 1;
        const double id = PauseId(self, var::pause_player, Element(j, kPlayerColumn));
        // A row the pause left without a live player has no column to show.
        if (!PausePlayer(self, other, id)) continue;
        const int32_t player = Index(id);
        const double n = GetOf(player, var::player_number);
        Header(self, other, page, player, n, j);
        Rows(self, other, page, n, j);
        Selection(self, other, page);
    }
}

}  // namespace hud
