// The popup's cursor: rows for every kind, columns in the keyboard controls,
// the log's grid, pages and categories, the boards' kinds, the paging of long
// log texts in the languages whose lines do not wrap, and the log's page keys.
#include "game/CollectionLogCalls.h"
#include "game/CollectionLogPagesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/PlayerSelectCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/LogPaging.h"
#include "game/common/MenuScene.h"
#include "game/player_select/PopupParts.h"

namespace popup_navigation {

namespace var = game::var;
namespace row = game::row;

constexpr double kKeyboardControls = 1;
constexpr double kLog = 3;
constexpr double kBoards = 6;
constexpr double kLastCategory = 6;
constexpr double kCategoryRow = 3;   // of the log; above it the grid, below it "back"
constexpr double kLastColumn = 3;    // of the log's grid
constexpr double kPageEntries = 12;  // 3 rows of 4

constexpr double kMoveSound = game::sound::snd_menu_back;
constexpr double kWrapSound = game::sound::snd_menu_seed_editor_confirm_row;
constexpr double kSwitchSound = game::sound::snd_menu_confirm_forms_option;

void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 10.0, .loop = 0.0, .pitch = -1.0});
}

// Whether one of the controller's three axes or a figure's axis points the
// way of `sign` (1 down or right, -1 up or left).
bool Points(CInstance* self, double sign, const VariableRefEntry& axis, const VariableRefEntry& key,
            const VariableRefEntry& key2) {
    using namespace script;
    if (Gt(sign * Get(self, axis), 0) || Gt(sign * Get(self, key), 0) || Gt(sign * Get(self, key2), 0)) return true;
    CInstance* generator = menuscene::Generator();
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i)
        if (Gt(sign * menuscene::FigureInput(menuscene::MenuPlayer(generator, i), axis), 0)) return true;
    return false;
}

bool Vertical(CInstance* self, double sign) { return Points(self, sign, var::yaxis, var::yaxis_key, var::yaxis_key2); }
bool Horizontal(CInstance* self, double sign) {
    return Points(self, sign, var::xaxis, var::xaxis_key, var::xaxis_key2);
}

bool Given(CInstance* self, const VariableRefEntry& own, const VariableRefEntry& figures) {
    return script::Eq(script::Get(self, own), 1) || menuscene::AnyFigurePressed(figures);
}

// The pages of the shown category; a category outside the table has one.
double Pages(CInstance* self) {
    const double category = script::GetGlobal(var::popup_collectibles_index);
    if (!(category >= 0 && category <= kLastCategory)) return 1;
    return script::Get(self, var::collectibles_pages, static_cast<int32_t>(category));
}

// The entry under the cursor is picked and its texts built.
void CellRefresh(CInstance* self, CInstance* other) {
    using namespace script;
    const double category = GetGlobal(var::popup_collectibles_index);
    const double position = GetGlobal(var::collectibles_page_current) * kPageEntries +
                            GetGlobal(var::popup_index) * 4 + GetGlobal(var::popup_h_index);
    Set(self, var::log_position, position);
    Set(self, var::collectible_state,
        collection_log_pages::PickCollectible(self, other, {.category = category, .entry = position}));
    Value r;
    collection_log::MakeLogStrings(self, other, r, {.category = category, .entry = position});
}

void General(CInstance* self, CInstance* other) {
    script::Set(self, var::collectible_state,
                collection_log_pages::PickCollectiblesGeneral(
                    self, other, {.category = script::GetGlobal(var::popup_collectibles_index)}));
}

// What the kind does once the row may have changed.
void AfterRowStep(CInstance* self, CInstance* other) {
    using namespace script;
    const double kind = GetGlobal(var::popup_content), index = GetGlobal(var::popup_index);
    if (Eq(kind, kKeyboardControls)) {
        // Row 0 lies in the first column, rows 5 on in the second.
        if (Gt(index, 4))
            SetGlobal(var::popup_h_index, 1);
        else if (Lt(index, 1))
            SetGlobal(var::popup_h_index, 0);
    } else if (Eq(kind, kLog)) {
        if (Lt(index, kCategoryRow)) {
            CellRefresh(self, other);
            Set(self, var::log_text_set, 0);
        } else if (Eq(index, kCategoryRow)) {
            General(self, other);
        } else {
            Set(self, var::collectible_state, -1);
            Set(self, var::log_text_set, 0);
        }
    }
}

// One row down (sign 1) or up (-1).
void RowStep(CInstance* self, CInstance* other, double sign) {
    using namespace script;
    if (!Vertical(self, sign) || !Eq(Get(self, var::switch_menu_item), 1)) return;
    const double last = Get(self, var::popup_menu_index_count), index = GetGlobal(var::popup_index);
    if (Gt(last, 0) && (Gt(sign, 0) ? Lt(index, last) : Gt(index, 0))) {
        SetGlobal(var::popup_index, index + sign);
        Sound(self, other, kMoveSound);
    }
    AfterRowStep(self, other);
}

// The log's category row: the next or previous of the seven categories.
void Category(CInstance* self, CInstance* other, double sign) {
    using namespace script;
    const double category = GetGlobal(var::popup_collectibles_index);
    double next = category + sign;
    if (Gt(sign, 0) && !Lt(category, kLastCategory)) next = 0;
    if (Lt(sign, 0) && !Gt(category, 0)) next = kLastCategory;
    SetGlobal(var::popup_collectibles_index, next);
    SetGlobal(var::collectibles_page_current, 0);
    Value r;
    player_select::PopupContent(self, other, r);
    Sound(self, other, kSwitchSound);
    General(self, other);
}

// The log's grid: a column, or past the edge column the next or previous page.
void GridColumn(CInstance* self, CInstance* other, double sign) {
    using namespace script;
    const double column = GetGlobal(var::popup_h_index), page = GetGlobal(var::collectibles_page_current);
    if (Gt(sign, 0) ? Lt(column, kLastColumn) : Gt(column, 0)) {
        SetGlobal(var::popup_h_index, column + sign);
        Sound(self, other, kMoveSound);
    } else if (Gt(sign, 0) ? Lt(page, Pages(self) - 1) : Gt(page, 0)) {
        SetGlobal(var::collectibles_page_current, page + sign);
        SetGlobal(var::popup_h_index, Gt(sign, 0) ? 0 : kLastColumn);
        Sound(self, other, kMoveSound);
    }
    CellRefresh(self, other);
}

void Board(CInstance* self, CInstance* other, double sign) {
    using namespace script;
    const double board = GetGlobal(var::leaderboard_popup), max = GetGlobal(var::leaderboard_popup_max);
    double next = board + sign;
    if (Gt(sign, 0) && !Lt(board, max)) next = 0;
    if (Lt(sign, 0) && !Gt(board, 0)) next = max;
    SetGlobal(var::leaderboard_popup, next);
    Value r;
    player_select::PopupContent(self, other, r);
    Sound(self, other, kSwitchSound);
    online::UpdateLeaderboard(self, other, r);
}

// One column right (sign 1) or left (-1), by kind.
void ColumnStep(CInstance* self, CInstance* other, double sign) {
    using namespace script;
    if (!Horizontal(self, sign) || !Eq(Get(self, var::switch_menu_item_x), 1)) return;
    const double kind = GetGlobal(var::popup_content), index = GetGlobal(var::popup_index);
    if (Eq(kind, kKeyboardControls)) {
        // Only the rows with two columns; the cursor goes to the other one.
        const double from = Gt(sign, 0) ? 0 : 1;
        if (Gt(index, 0) && Lt(index, 5) && Eq(GetGlobal(var::popup_h_index), from)) {
            SetGlobal(var::popup_h_index, 1 - from);
            Sound(self, other, kMoveSound);
        }
    } else if (Eq(kind, kLog)) {
        if (Lt(index, kCategoryRow))
            GridColumn(self, other, sign);
        else if (Eq(index, kCategoryRow))
            Category(self, other, sign);
        else
            Set(self, var::collectible_state, -1);
        Set(self, var::log_text_set, 0);
    } else if (Eq(kind, kBoards)) {
        if (Eq(index, 0)) Board(self, other, sign);
    }
}

// Languages whose log texts run longer than the box: the dismiss input shows
// the next part of the text, the last part ending at the text's foot.
bool PagedLanguage() {
    const double language = script::GetGlobal(var::lan_number);
    return script::Eq(language, 6) || script::Eq(language, 9) || script::Eq(language, 10);
}

void TextPaging(CInstance* self, CInstance* other) {
    using namespace script;
    if (!PagedLanguage() || !Eq(GetGlobal(var::popup_content), kLog) || !Eq(Get(self, var::log_text_set), 1)) return;
    if (!Given(self, var::key_dismis2, var::key_dismis0)) return;
    const double pages = Get(self, var::log_text_pages);
    if (!Gt(pages, 0)) return;
    const double current = Get(self, var::log_text_current_page);
    if (Lt(current, pages)) {
        Set(self, var::log_text_current_page, current + 1);
        Sound(self, other, kMoveSound);
    } else {
        Set(self, var::log_text_current_page, 0);
        Sound(self, other, kWrapSound);
    }
    const double shown = Get(self, var::log_text_current_page);
    Set(self, var::log_text_page_offset, log_paging::ViewOffset(shown, pages, Get(self, var::log_text_size)));
}

// The log's page keys keep the row and the column.
void PageKey(CInstance* self, CInstance* other, double sign) {
    using namespace script;
    const bool given = Gt(sign, 0) ? Given(self, var::key_page_right, var::key_page_right0)
                                : Given(self, var::key_page_left, var::key_page_left0);
    if (!given || !Eq(Get(self, var::switch_log_page), 1)) return;
    const double page = GetGlobal(var::collectibles_page_current);
    if (Gt(sign, 0) ? Lt(page, Pages(self) - 1) : Gt(page, 0)) {
        SetGlobal(var::collectibles_page_current, page + sign);
        Sound(self, other, kMoveSound);
    }
    if (Lt(GetGlobal(var::popup_index), kCategoryRow)) CellRefresh(self, other);
    Set(self, var::log_text_set, 0);
}

}  // namespace popup_navigation

namespace popup {

// Every step applies in this order, each on its own input, so inputs given
// together all act.
void Navigate(CInstance* self, CInstance* other, PopupLocals&) {
    using namespace popup_navigation;
    RowStep(self, other, 1);
    RowStep(self, other, -1);
    ColumnStep(self, other, 1);
    ColumnStep(self, other, -1);
    TextPaging(self, other);
    if (script::Eq(script::GetGlobal(var::popup_content), kLog)) {
        PageKey(self, other, 1);
        PageKey(self, other, -1);
    }
}

}  // namespace popup
