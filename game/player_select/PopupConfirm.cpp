// What confirming a row of the open popup does, by kind: the controls start a
// key capture or close, the log cycles its category, the reset resets, the
// rename starts the name entry, the boards cycle their kind.
#include <cstdint>

#include "game/CollectionLogPagesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/PlayerSelectCalls.h"
#include "game/SettingsCalls.h"
#include "game/player_select/PopupParts.h"

namespace popup_confirm {

namespace var = game::var;
namespace row = game::row;

constexpr double kConfirmSound = game::sound::snd_menu_seed_editor_confirm_row;
constexpr double kChangeSound = game::sound::snd_menu_confirm_forms_option;
constexpr int32_t kLastCategory = 6;  // the confirm cycles categories 0 to 6 only

// A key-binding row of the keyboard controls: the binding's number and the
// text shown for it, in column 0 and in any other column.
struct BindingRow {
    int32_t first;
    const VariableRefEntry* firstText;
    int32_t second;
    const VariableRefEntry* secondText;
};
// The position in the table is the popup row, so the order matters: entry 5 is row 5. Rows with a
// single binding repeat it, because the cursor's column is 0 on row 0 but 1 from row 5 on, and
// either must find the same binding.
const BindingRow kBindingRows[] = {
    {0, &var::bind_text_action, 0, &var::bind_text_action},
    {1, &var::bind_text_up, 5, &var::bind_text_aim_up},
    {2, &var::bind_text_down, 6, &var::bind_text_aim_down},
    {3, &var::bind_text_left, 7, &var::bind_text_aim_left},
    {4, &var::bind_text_right, 8, &var::bind_text_aim_right},
    {9, &var::bind_text_nmm_fire, 9, &var::bind_text_nmm_fire},
    {10, &var::bind_text_nmm_ability, 10, &var::bind_text_nmm_ability},
};
// Seven, which is also the index of the "back" row that PopupContent writes as row 7; a change in
// the table's length has to be matched there.
constexpr int32_t kBindingRowCount = int32_t(sizeof kBindingRows / sizeof kBindingRows[0]);

void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 10, .loop = 0, .pitch = -1});
}

// Only asks for the slide-out. PopupMode moves the panel, takes no input meanwhile, and clears
// mm_popup_mode when the slide is over.
void Close(CInstance* self, CInstance* other) {
    script::Set(self, var::mm_popup_disappear, 1);
    Sound(self, other, kConfirmSound);
}

// PopupContent reads the category and board globals to label the rows, so callers change those
// first.
void Rebuild(CInstance* self, CInstance* other) {
    script::Value r;
    player_select::PopupContent(self, other, r);
}

void KeyboardControls(CInstance* self, CInstance* other, double index) {
    using namespace script;
    // Played before the row is known, so the "back" row below sets the flag itself instead of
    // calling Close, which would play it twice.
    Sound(self, other, kConfirmSound);
    for (int32_t i = 0; i < kBindingRowCount; ++i) {
        if (!Eq(index, i)) continue;
        const BindingRow& b = kBindingRows[i];
        const bool first = Eq(GetGlobal(var::popup_h_index), 0);
        // Row 2 in the second column, for example, asks for binding 6 and blanks
        // bind_text_aim_down.
        SetGlobal(var::rebind_key_number, first ? b.first : b.second);
        Value blank("");
        Write(self, (first ? b.firstText : b.secondText)->slot, *blank);
        // PopupMode runs Waiting in place of Confirm from its next call on, until the flag is
        // cleared.
        SetGlobal(var::waiting_key, 1);
        return;
    }
    if (Eq(index, kBindingRowCount)) Set(self, var::mm_popup_disappear, 1);
}

// Only the category row, 3, and the "back" row, 4, react; confirming on the grid's rows 0 to 2
// does nothing.
void CollectionLog(CInstance* self, CInstance* other, double index) {
    using namespace script;
    if (Eq(index, 3)) {
        const double category = GetGlobal(var::popup_collectibles_index);
        // Category 2 becomes 3, and 6 goes back to 0.
        SetGlobal(var::popup_collectibles_index, Lt(category, kLastCategory) ? category + 1 : 0);
        Rebuild(self, other);
        // Page counts differ by category, so a page kept from the old one could lie beyond the new
        // one's last.
        SetGlobal(var::collectibles_page_current, 0);
        Value state;
        collection_log_pages::PickCollectiblesGeneral(self, other, state,
                                                      {.category = GetGlobal(var::popup_collectibles_index)});
        Write(self, var::collectible_state.slot, *state);
        Sound(self, other, kChangeSound);
    } else if (Eq(index, 4)) {
        Close(self, other);
    }
}

void Reset(CInstance* self, CInstance* other, double index) {
    if (script::Eq(index, 0)) {
        // Close follows in the same call, and PopupMode then returns before Confirm, so a confirm
        // still held cannot reset a second time.
        popup::ProgressReset(self, other);
        Close(self, other);
    } else if (script::Eq(index, 1)) {
        Close(self, other);
    }
}

void Rename(CInstance* self, CInstance* other, double index) {
    using namespace script;
    if (Eq(index, 0)) {
        // The name entry takes the keyboard from the next call on; no row is lit meanwhile.
        SetGlobal(var::waiting_key, 1);
        Set(self, var::pause_index_depth, 1);
        SetGlobal(var::popup_index, -1);
    } else if (Eq(index, 1)) {
        Close(self, other);
    }
}

void Leaderboards(CInstance* self, CInstance* other, double index) {
    using namespace script;
    if (Eq(index, 0)) {
        const double board = GetGlobal(var::leaderboard_popup);
        // The maximum is itself a valid board: with a maximum of 2 the order is 0, 1, 2 and 0
        // again.
        SetGlobal(var::leaderboard_popup, Lt(board, GetGlobal(var::leaderboard_popup_max)) ? board + 1 : 0);
        Rebuild(self, other);
        Sound(self, other, kChangeSound);
        Value r;
        // Comes after the global has changed, so the update is asked for with the new board
        // already selected.
        online::UpdateLeaderboard(self, other, r);
    } else if (Eq(index, 1)) {
        Close(self, other);
    }
}

}  // namespace popup_confirm

namespace popup {

// Kind and row are read once, so a handler that moves the cursor, as Rename does, cannot affect
// the dispatch. Kind 0, the pause menu's entries, has no branch here and a confirm on it does
// nothing.
void Confirm(CInstance* self, CInstance* other, PopupLocals&) {
    using namespace script;
    using namespace popup_confirm;
    if (!ConfirmGiven(self)) return;
    const double kind = GetGlobal(var::popup_content), index = GetGlobal(var::popup_index);
    if (Eq(kind, 1)) {
        KeyboardControls(self, other, index);
    } else if (Eq(kind, 2)) {
        Sound(self, other, kConfirmSound);
        if (Eq(index, 0)) Set(self, var::mm_popup_disappear, 1);
    } else if (Eq(kind, 3)) {
        CollectionLog(self, other, index);
    } else if (Eq(kind, 4)) {
        Reset(self, other, index);
    } else if (Eq(kind, 5)) {
        Rename(self, other, index);
    } else if (Eq(kind, 6)) {
        Leaderboards(self, other, index);
    }
}

}  // namespace popup
