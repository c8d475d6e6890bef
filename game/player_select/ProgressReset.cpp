// The reset popup's "reset": the player's progress back to a new save's, and
// the save file written at once. The data structures keep their handles: they
// are emptied and refilled, never made anew. Bindings, options and the name stay.
#include <cstdint>
#include <string>

#include "game/CollectionLogCalls.h"
#include "game/ControllerCalls.h"
#include "game/ItemsCalls.h"
#include "game/player_select/PopupParts.h"

namespace progress_reset {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMaps = 6;               // map_locked 0 to 5; only the first stays open
constexpr int32_t kLogColumns = 6;         // the lock grid's last column
constexpr int32_t kLogRows = 299;          // and last row
constexpr int32_t kChallengeSkins = 10;    // keys per challenge

void ClearList(CInstance* self, CInstance* other, const VariableRefEntry& list) {
    script::Value r;
    script::Builtin(self, other, r, builtin::ds_list_clear, script::GetGlobal(list));
}

// A whole number as the script language's `string` writes it.
std::string Text(CInstance* self, CInstance* other, double n) {
    script::Value text;
    script::Builtin(self, other, text, builtin::string, n);
    return text->GetStringText() ? text->GetStringText() : "";
}

}  // namespace progress_reset

namespace popup {

void ProgressReset(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace progress_reset;
    Value r;
    ClearList(self, other, var::maps_list);
    Builtin(self, other, r, builtin::ds_list_add, GetGlobal(var::maps_list), "A");

    SetGlobal(var::tutorial, 1);
    SetGlobal(var::tutorial_level, 1);
    SetGlobal(var::tutorial_shop, 1);
    SetGlobal(var::settings_area, 0);
    SetGlobal(var::difficulty, 1);
    Set(self, var::difficulty_menu, GetGlobal(var::difficulty));
    SetGlobal(var::challenge, 0);
    SetGlobal(var::map_locked, 0, 0);
    for (int32_t i = 1; i < kMaps; ++i) SetGlobal(var::map_locked, 1, i);
    // The controller's own, the one copy the menu reads (the reset runs on it).
    Set(self, var::all_maps_unlocked, 0);

    ClearList(self, other, var::log_unlocked_items);
    ClearList(self, other, var::log_unlocked_artefacts);
    ClearList(self, other, var::log_unlocked_abilities);
    ClearList(self, other, var::log_unlocked_weapons);
    ClearList(self, other, var::log_unlocked_characters);
    Builtin(self, other, r, builtin::ds_grid_set_region, GetGlobal(var::log_locked), 0, 0, kLogColumns, kLogRows, 0);

    // Every challenge, each with its ten keys "i_j" at 0; the bound is read again each pass.
    const double completed = GetGlobal(var::challenges_completed);
    Builtin(self, other, r, builtin::ds_map_clear, completed);
    for (double i = 0; !Gt(i, GetGlobal(var::challenge_max)); i += 1) {
        const std::string head = Text(self, other, i) + "_";
        for (int32_t j = 0; j < kChallengeSkins; ++j) {
            const std::string key = head + Text(self, other, j);
            Builtin(self, other, r, builtin::ds_map_set, completed, key.c_str(), 0);
        }
    }

    // The grid's starting locks after its clearing; the save last, so it holds all of the reset.
    items::ResetLogLockedGrid(self, other, r);
    collection_log::ResetCollectibles(self, other, r);
    controller::SaveNow(self, other, r);
}

}  // namespace popup
