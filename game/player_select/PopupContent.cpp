// The entries of the popup that popup_content names: the language's text of
// each row that shows one, then the last row, the highest column and the
// first row with a text. Rows it does not write keep what an earlier popup
// left there; a kind that is no popup writes nothing at all.
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/common/GameText.h"

namespace popup_content {

namespace var = game::var;

// The log's tab names and the boards' names, by their index.
constexpr const char* kTabs[] = {"items", "artefacts", "abilities", "weapons",
                                 "characters", "enemies", "bosses", "general"};
constexpr const char* kBoards[] = {"global", "top_10", "friends"};

// The index k (0 .. count-1) the value equals within the script's
// tolerance; -1 for none.
int32_t CaseOf(double value, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (script::Eq(value, k)) return k;
    return -1;
}

void Entry(CInstance* self, CInstance* other, int32_t row, const char* key) {
    script::Value text;
    script::LanguageText(self, other, key, text);
    script::Write(self, var::popup_menu.slot, text.Get(), row);
}

void Bounds(CInstance* self, double lastRow, double lastColumn, double firstShown) {
    script::Set(self, var::popup_menu_index_count, lastRow);
    script::Set(self, var::popup_menu_h_index_count, lastColumn);
    script::Set(self, var::popup_menu_index_show, firstShown);
}

// The pause menu's three entries start below the pause screen's own rows:
// two for one player, one for more; a tournament has none.
void PauseMenu(CInstance* self, CInstance* other) {
    using namespace script;
    int32_t first = 0;
    double lastColumn = 0;
    if (Eq(GetGlobal(var::t_on), 0)) {
        first = Lt(GetGlobal(var::players), 2) ? 2 : 1;
        lastColumn = Get(self, var::pause_max_items) - 1;
    }
    Entry(self, other, first, "continue");
    Entry(self, other, first + 1, "restart");
    Entry(self, other, first + 2, "quit");
    Bounds(self, first + 2, lastColumn, first);
}

// One named row (when the index names one) above the "back" row.
void NamedThenBack(CInstance* self, CInstance* other, int32_t row, const char* key) {
    if (key) Entry(self, other, row, key);
    Entry(self, other, row + 1, "back");
    Bounds(self, row + 1, 0, row);
}

}  // namespace popup_content

// No arguments, no result; runs as the controller.
ScriptValue* tsl_Script_PopupContent(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace popup_content;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    switch (CaseOf(GetGlobal(var::popup_content), 7)) {
    case 0:
        PauseMenu(self, other);
        break;
    case 1:
        Entry(self, other, 7, "back");
        Bounds(self, 7, 2, 7);
        break;
    case 2:
        Entry(self, other, 0, "back");
        Bounds(self, 0, 0, 0);
        break;
    case 3: {
        const int32_t tab = CaseOf(GetGlobal(var::popup_collectibles_index), 8);
        NamedThenBack(self, other, 3, tab >= 0 ? kTabs[tab] : nullptr);
        break;
    }
    case 4:
        NamedThenBack(self, other, 0, "reset");
        break;
    case 5:
        NamedThenBack(self, other, 0, "rename");
        break;
    case 6: {
        const int32_t board = CaseOf(GetGlobal(var::leaderboard_popup), 3);
        NamedThenBack(self, other, 0, board >= 0 ? kBoards[board] : nullptr);
        break;
    }
    default:
        break;
    }
    return result;
}
