// The end of a run: one column per player, in the order and at the places the
// run's end gave them (label and hero, panel, where and how the run ended,
// time, kills, coins, deals, the items found), then the run's seed line.
// Each column is told which slot's records it shows by matching its player
// against the four slot ids.
#include "game/GameMediaRefs.h"
#include "game/HudCalls.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace hud {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kWhite = 0xFFFFFF, kBlack = 0;
constexpr double kLeft = 0, kCentre = 1, kMiddle = 1;
constexpr double kPanel = game::sprite::s_run_results_panel, kFirstArea = game::sprite::s_run_results_first_area,
                 kUnknownKiller = game::sprite::s_killedby_unknown;
constexpr double kAreaIcon = game::sprite::s_run_results_area_icon, kTimeIcon = game::sprite::s_run_results_time_icon,
                 kKillsIcon = game::sprite::s_run_results_kills_icon,
                 kCoinsIcon = game::sprite::s_run_results_coins_icon,
                 kDealsIcon = game::sprite::s_run_results_deals_icon;
constexpr double kCountFont = 3;  // the last cell's count of the items not shown
constexpr int32_t kAreas = 6;
constexpr int32_t kGridColumns = 9, kGridRows = 4;
constexpr double kGridCells = kGridColumns * kGridRows;
constexpr double kTurkish = 3, kChinese = 6;

struct Slot {
    const VariableRefEntry* id;
    double frame;        // the column's frame in the slot's colour
    const char* suffix;  // after the "player" text
};
// Slot 0's frame is the one out of order.
const Slot kSlots[4] = {{&var::player0_id, game::sprite::s_run_results_slots_1, " 1"},
                        {&var::player1_id, game::sprite::s_run_results_slots_2, " 2"},
                        {&var::player2_id, game::sprite::s_run_results_slots_3, " 3"},
                        {&var::player3_id, game::sprite::s_run_results_slots_4, " 4"}};

// A built-in whose result is not used: a draw or a draw setting.

// The text of a key followed by one more piece.
void TextAnd(CInstance* self, CInstance* other, const char* key, const char* tail, script::Value& out) {
    script::LanguageText(self, other, key, out);
    script::Join(out, tail);
}

// `string` of slot p's element of a global array, a space, the text of a key.
void CountLine(CInstance* self, CInstance* other, const VariableRefEntry& counts, int32_t p, const char* key,
               script::Value& out) {
    using namespace script;
    Value count, word;
    ReadGlobal(counts.slot, *count, p);
    Builtin(self, other, out, builtin::string, count);
    Join(out, " ");
    LanguageText(self, other, key, word);
    Join(out, word.Get());
}

// The player is still alive: a player gone from the room counts as not.
bool Alive(CInstance* self, CInstance* other, double player) {
    using namespace script;
    const int32_t id = int32_t(player);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, id))) return false;
    return Gt(GetOf(id, var::player_lives), 0);
}

// How the slot's run ended: no killer on record, the win, or who killed
// the player in the language's word order; then the matching picture.
void FateLine(CInstance* self, CInstance* other, double x, double player, int32_t p) {
    using namespace script;
    const double textY = Get(self, var::end_text_killed_by_y), pictureY = Get(self, var::end_killed_by_sprite_y);
    Value sprite, text;
    ReadGlobal(var::killed_by_sprite.slot, *sprite, p);
    if (Eq(ScriptValue_ToReal(*sprite), -1)) {
        LanguageText(self, other, "killed_by_unknown", text);
        Call(self, other, builtin::draw_text, x + 102, textY, text);
        Call(self, other, builtin::draw_sprite, kUnknownKiller, 0, x + 53, pictureY);
        return;
    }
    if (Eq(GetGlobal(var::the_end), 1) && Alive(self, other, player)) {
        LanguageText(self, other, "win_text", text);
    } else {
        Value raw, name, word;
        ReadGlobal(var::killed_by_name.slot, *raw, p);
        const double language = GetGlobal(var::lan_number);
        if (Eq(language, kTurkish)) {
            // The name first, then the words.
            Builtin(self, other, text, builtin::string, raw);
            Join(text, " ");
            LanguageText(self, other, "killed_by", word);
            Join(text, word.Get());
        } else if (Eq(language, kChinese)) {
            // The name between two words, with no spaces.
            Builtin(self, other, name, builtin::string, raw);
            LanguageText(self, other, "killed_by", text);
            Join(text, name.Get());
            LanguageText(self, other, "killed_by2", word);
            Join(text, word.Get());
        } else {
            Builtin(self, other, name, builtin::string, raw);
            LanguageText(self, other, "killed_by", text);
            Join(text, " ");
            Join(text, name.Get());
        }
    }
    Call(self, other, builtin::draw_text, x + 102, textY, text);
    Call(self, other, builtin::draw_sprite, sprite, 0, x + 53, pictureY);
}

// The five figures beside their icons.
void Statistics(CInstance* self, CInstance* other, double x, int32_t p) {
    using namespace script;
    Call(self, other, builtin::draw_sprite, kAreaIcon, 0, x + 101, Get(self, var::end_icon_area_y));
    Call(self, other, builtin::draw_sprite, kTimeIcon, 0, x + 101, Get(self, var::end_icon_time_y));
    Call(self, other, builtin::draw_sprite, kKillsIcon, 0, x + 101, Get(self, var::end_icon_kills_y));
    Call(self, other, builtin::draw_sprite, kCoinsIcon, 0, x + 101, Get(self, var::end_icon_coins_y));
    Call(self, other, builtin::draw_sprite, kDealsIcon, 0, x + 101, Get(self, var::end_icon_deals_y));
    const double loop = GetGlobal(var::loop_number);
    const bool looped = Gt(loop, 1);
    Call(self, other, builtin::draw_set_halign, kLeft);
    Value text;
    ReadGlobal(var::killed_in_area.slot, *text, p);
    Call(self, other, builtin::draw_text, x + 116, Get(self, var::end_text_area_y), text);
    ReadGlobal(var::new_run_time.slot, *text, p);
    if (looped) {
        Join(text, " ");
        Value word, count;
        LanguageText(self, other, "loop", word);
        Join(text, word.Get());
        Join(text, " ");
        NumberText(self, other, loop - 1, count);
        Join(text, count.Get());
    }
    Call(self, other, builtin::draw_text, x + 116, Get(self, var::end_text_time_y), text);
    CountLine(self, other, var::killed_enemies_counter, p, "kills", text);
    Call(self, other, builtin::draw_text, x + 116, Get(self, var::end_text_kills_y), text);
    CountLine(self, other, var::coins_collected, p, "coins", text);
    Call(self, other, builtin::draw_text, x + 116, Get(self, var::end_text_coins_y), text);
    CountLine(self, other, var::deals_made_counter, p, "deals", text);
    Call(self, other, builtin::draw_text, x + 116, Get(self, var::end_text_deals_y), text);
}

// The items found, column by column; past 36 the last cell counts itself
// and every item the grid cannot show.
void Items(CInstance* self, CInstance* other, double x, int32_t p) {
    using namespace script;
    Call(self, other, builtin::draw_set_halign, kCentre);
    Value text;
    TextAnd(self, other, "items_collected", ":", text);
    Call(self, other, builtin::draw_text, x + 102, Get(self, var::end_text_items_list_y), text);
    Value grid, cell;
    ReadGlobal(var::list_items.slot, *grid, p);
    const double found = GetGlobal(var::list_items_found, p);
    for (int32_t a = 0; a < kGridColumns; ++a) {
        for (int32_t b = 0; b < kGridRows; ++b) {
            Builtin(self, other, cell, builtin::ds_grid_get, grid, a, b);
            // A cell without a number holds no item either.
            if (!IsNumber(*cell) || Eq(cell.Real(), -1)) continue;
            if (a == kGridColumns - 1 && b == kGridRows - 1 && Gt(found, kGridCells)) {
                Call(self, other, builtin::draw_set_font, kCountFont);
                Value count("+"), number;
                NumberText(self, other, found - (kGridCells - 1), number);
                Join(count, number.Get());
                Call(self, other, builtin::draw_text, x + 22 + 20 * a, 153.0 + 20 * b, count);
            } else {
                Call(self, other, builtin::draw_sprite, cell, 0, x + 22 + 20 * a, 154.0 + 20 * b);
            }
        }
    }
}

// Column n: its header, then (for a player of a slot) the rest of it.
void Column(CInstance* self, CInstance* other, int32_t n) {
    using namespace script;
    Value place, player;
    // A column the run's end gave no place is not drawn.
    if (!Read(self, var::story_end_pos.slot, *place, n) || !IsNumber(*place)) return;
    const double x = place.Real();
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
    Call(self, other, builtin::draw_set_halign, kLeft);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    Call(self, other, builtin::draw_set_colour, kWhite);
    if (!Read(self, var::story_end_player.slot, *player, n) || !IsNumber(*player)) return;
    const double id = player.Real();
    int32_t p = -1;
    // An empty slot (-1) holds no player, also when the column's entry is
    // still the -1 it starts as.
    for (int32_t k = 0; k < 4 && p < 0; ++k) {
        const double slotId = Get(self, *kSlots[k].id);
        if (!Eq(slotId, -1) && Eq(id, slotId)) p = k;
    }
    // A player of no slot has no records to show.
    if (p < 0) return;
    Call(self, other, builtin::draw_sprite, kSlots[p].frame, 0, x, 22);
    Value label, skin;
    TextAnd(self, other, "player", kSlots[p].suffix, label);
    const double width = BuiltinReal(self, other, builtin::string_width, label);
    const double half = BuiltinReal(self, other, builtin::round, (width + 12) * 0.5);
    Call(self, other, builtin::draw_text, x + 114 - half, Get(self, var::end_text_name_y), label);
    // The hero's look is read off the slot's player: one gone from the room
    // shows none (the look-up would end the game on the missing player).
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, int32_t(id)))) {
        hud::UISkin(self, other, skin, {.slot = p});
        Call(self, other, builtin::draw_sprite, skin, 0, x + 102 - half, 35);
    }
    Call(self, other, builtin::draw_sprite_ext, kPanel, 0, x, 47, 1, 1, 0, kWhite, 0.8);
    const double area = GetGlobal(var::killed_in_area_sprite, p);
    for (int32_t a = 0; a < kAreas; ++a)
        if (Eq(area, a))
            Call(self, other, builtin::draw_sprite, kFirstArea + a, 0, x + 10, Get(self, var::end_area_sprite_y));
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    Call(self, other, builtin::draw_set_halign, kCentre);
    FateLine(self, other, x, id, p);
    Statistics(self, other, x, p);
    Items(self, other, x, p);
}

}  // namespace

void RunResults(CInstance* self, CInstance* other) {
    using namespace script;
    HudLine(804);
    Set(self, var::story_end_number, 0);
    const double columns = std::trunc(GetGlobal(var::players));
    for (int32_t n = 0; Lt(n, columns); ++n) {
        Column(self, other, n);
        Set(self, var::story_end_number, Get(self, var::story_end_number) + 1);
    }
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_x6y5));
    Value seed;
    Read(self, var::menu_banner_seed.slot, *seed);
    Call(self, other, builtin::draw_set_colour, kBlack);
    Call(self, other, builtin::draw_text, 240, Get(self, var::end_text_seed_shadow_y), seed);
    Call(self, other, builtin::draw_set_colour, kWhite);
    Call(self, other, builtin::draw_text, 240, Get(self, var::end_text_seed_y), seed);
}

}  // namespace hud
