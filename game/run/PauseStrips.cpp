// Left and right in the open pause popup: along the selected item or
// artefact strip, scrolling its window at the edges, or between the two
// player columns of the top menu when several play. Right is tested first,
// and any move shuts the gate, so a step makes one move at most.
#include <algorithm>

#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PauseMenuInput.h"

namespace runstate {
namespace {

namespace var = game::var;
using namespace pausemenu;

constexpr double kRepeatSeconds = 0.25;
// Entries the pause screen shows of one strip.
constexpr double kOnePlayerWindow = 13;
constexpr double kPageWindow = 6;
constexpr int32_t kItemStartColumn = 1;
constexpr int32_t kArtefactStartColumn = 2;

// The strip a move works on: its entry count, where its cursor and window
// start live, and how wide its window is.
struct Strip {
    bool artefacts = false;
    int32_t row = 0;
    double count = 0;
    double width = 0;
    // The cursor: global popup_h_index (one player) or popup_h2_index[row].
    const VariableRefEntry* cursor = nullptr;
    int32_t cursorElement = NoArrayIndex;
};

// The chosen strip, or none: with one player popup_index chooses, on a
// player's page popup_v_index (0 items, 1 artefacts).
bool ChosenStrip(CInstance* self, Strip& strip) {
    using namespace script;
    const bool onePlayer = OnePlayer();
    const double choice = onePlayer ? GetGlobal(var::popup_index) : GetGlobal(var::popup_v_index);
    if (!Eq(choice, 0) && !Eq(choice, 1)) return false;
    strip.artefacts = Eq(choice, 1);
    strip.row = onePlayer ? 0 : Index(Get(self, var::pause_player_select));
    const double n = PagePlayerNumber(self, strip.row);
    strip.count = strip.artefacts ? ArtefactsFound(n) : ItemsFound(n);
    strip.width = onePlayer ? kOnePlayerWindow : kPageWindow;
    strip.cursor = onePlayer ? &var::popup_h_index : &var::popup_h2_index;
    strip.cursorElement = onePlayer ? NoArrayIndex : strip.row;
    return true;
}

double WindowStart(CInstance* self, const Strip& strip) {
    const int32_t column = strip.artefacts ? kArtefactStartColumn : kItemStartColumn;
    return script::Get(self, var::pause_player, script::Element(strip.row, column));
}
void SetWindowStart(CInstance* self, const Strip& strip, double start) {
    const int32_t column = strip.artefacts ? kArtefactStartColumn : kItemStartColumn;
    script::Set(self, var::pause_player, start, script::Element(strip.row, column));
}

void MarkChanged(GameStateLocals& locals, bool artefacts) {
    if (artefacts)
        locals.artefactSelectionChanged = 1;
    else
        locals.itemSelectionChanged = 1;
}

// The cursor on within the window, else the window on while an entry
// follows its last one; the strip's selection is looked up again either way.
void RightOnStrip(CInstance* self, CInstance* other, const Strip& strip, GameStateLocals& locals) {
    using namespace script;
    const double limit = std::min(std::max(0.0, strip.count - 1), Get(self, var::popup_menu_h_index_count));
    const double cursor = GetGlobal(*strip.cursor, strip.cursorElement);
    const double start = WindowStart(self, strip);
    if (Lt(cursor, limit)) {
        SetGlobal(*strip.cursor, cursor + 1, strip.cursorElement);
        PlayMoveSound(self, other);
    } else if (Lt(start + strip.width, strip.count)) {
        SetWindowStart(self, strip, start + 1);
        PlayMoveSound(self, other);
    }
    MarkChanged(locals, strip.artefacts);
}

// With the cursor at the window's first entry the window moves back, as
// far as the strip's first entry.
void LeftAtWindowEdge(CInstance* self, CInstance* other, const Strip& strip, GameStateLocals& locals) {
    using namespace script;
    const double start = WindowStart(self, strip);
    if (Ge(start - 1, 0)) {
        SetWindowStart(self, strip, start - 1);
        PlayMoveSound(self, other);
    }
    MarkChanged(locals, strip.artefacts);
}

bool AtTopMenuOfSeveral(CInstance* self) {
    return !OnePlayer() && script::Eq(script::Get(self, var::pause_index_depth), 0);
}

void RightMove(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    CloseGate(self, other, kRepeatSeconds);
    if (AtTopMenuOfSeveral(self)) {
        if (Eq(GetGlobal(var::popup_index), 0) && Eq(GetGlobal(var::popup_h_index), 0)) {
            SetGlobal(var::popup_h_index, 1);
            PlayMoveSound(self, other);
        }
    } else if (Strip strip; ChosenStrip(self, strip)) {
        RightOnStrip(self, other, strip, locals);
    }
    RebuildPopup(self, other);
}

void LeftMove(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    CloseGate(self, other, kRepeatSeconds);
    if (AtTopMenuOfSeveral(self)) {
        if (Eq(GetGlobal(var::popup_index), 0) && Eq(GetGlobal(var::popup_h_index), 1)) {
            SetGlobal(var::popup_h_index, 0);
            PlayMoveSound(self, other);
        }
        RebuildPopup(self, other);
        return;
    }
    // The cursor steps back whatever the strip choice says; only a strip's
    // own cursor marks that strip's selection.
    const bool onePlayer = OnePlayer();
    const VariableRefEntry& cursorVar = onePlayer ? var::popup_h_index : var::popup_h2_index;
    const int32_t element = onePlayer ? NoArrayIndex : Index(Get(self, var::pause_player_select));
    const double choice = onePlayer ? GetGlobal(var::popup_index) : GetGlobal(var::popup_v_index);
    const double cursor = GetGlobal(cursorVar, element);
    if (Gt(cursor, 0)) {
        SetGlobal(cursorVar, cursor - 1, element);
        if (Eq(choice, 0)) locals.itemSelectionChanged = 1;
        if (Eq(choice, 1)) locals.artefactSelectionChanged = 1;
        PlayMoveSound(self, other);
    } else if (Strip strip; ChosenStrip(self, strip)) {
        LeftAtWindowEdge(self, other, strip, locals);
    }
    RebuildPopup(self, other);
}

}  // namespace

void PauseHorizontalMoves(CInstance* self, CInstance* other, GameStateLocals& locals) {
    if (AnySlotPushes(self, Push::kRight) && GateOpen(self)) RightMove(self, other, locals);
    if (AnySlotPushes(self, Push::kLeft) && GateOpen(self)) LeftMove(self, other, locals);
}

}  // namespace runstate
