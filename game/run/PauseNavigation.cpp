// Up and down in the open pause popup: the menu cursor at the top menu, or
// the switch between a player page's item and artefact strips. Down is
// tested first, and a move shuts the gate, so one step makes one move.
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PauseMenuInput.h"

namespace runstate {
namespace {

namespace var = game::var;
using namespace pausemenu;

constexpr double kRepeatSeconds = 0.35;
constexpr double kDailyRun = 2;
// Strips this short fit their window whole, so the strip cursor must stay
// on one of their entries.
constexpr double kOnePlayerWindow = 13;
constexpr double kPageWindow = 6;

// The top menu's cursor one entry on, wrapping at both ends; the daily run
// has one entry the cursor steps over, and with one player an empty strip
// is no stop. The first page's player is looked up only where its strips
// count, with one player: a tournament's pause fills no pages, and its row
// names no player.
void MoveMenuCursor(CInstance* self, CInstance* other, bool down) {
    using namespace script;
    const double last = Get(self, var::popup_menu_index_count);
    const bool onePlayer = OnePlayer();
    const double p0 = onePlayer ? PagePlayerNumber(self, 0) : -1;
    const bool daily = Eq(GetGlobal(var::run), kDailyRun);
    double index = GetGlobal(var::popup_index);
    if (down) {
        if (Lt(index, last)) {
            index += 1;
            if (daily && onePlayer && Eq(index, 3)) index = 4;
            if (daily && !onePlayer && Eq(index, 2)) index = 3;
        } else {
            index = 0;
        }
        if (onePlayer) {
            if (Eq(index, 0) && Eq(ItemsFound(p0), 0)) index = 1;
            if (Eq(index, 1) && Eq(ArtefactsFound(p0), 0)) index = 2;
        }
    } else if (Gt(index, 0)) {
        index -= 1;
        if (daily && onePlayer && Eq(index, 3)) index = 2;
        if (daily && !onePlayer && Eq(index, 2)) index = 1;
        if (onePlayer) {
            if (Eq(index, 1) && Eq(ArtefactsFound(p0), 0)) index = 0;
            if (Eq(index, 0) && Eq(ItemsFound(p0), 0)) index = last;
        }
    } else {
        index = last;
    }
    SetGlobal(var::popup_index, index);
    PlayMoveSound(self, other);
}

// Inside a page: the other strip, only when both have entries.
void SwitchStrip(CInstance* self, CInstance* other, bool down) {
    using namespace script;
    const double ps = PagePlayerNumber(self, Get(self, var::pause_player_select));
    if (Eq(ItemsFound(ps), 0) || Eq(ArtefactsFound(ps), 0)) return;
    const double strip = GetGlobal(var::popup_v_index);
    if (down)
        SetGlobal(var::popup_v_index, Eq(strip, 0) ? 1 : 0);
    else
        SetGlobal(var::popup_v_index, Eq(strip, 1) ? 0 : 1);
    PlayMoveSound(self, other);
}

// A strip shorter than its window keeps the strip cursor on its last entry
// at most.
void KeepCursorOnShortStrip(CInstance* self) {
    using namespace script;
    if (OnePlayer()) {
        const double p0 = PagePlayerNumber(self, 0);
        const double index = GetGlobal(var::popup_index);
        if (!Eq(index, 0) && !Eq(index, 1)) return;
        const double n = Eq(index, 0) ? ItemsFound(p0) : ArtefactsFound(p0);
        if (Ne(n, 0) && Lt(n, kOnePlayerWindow) && Lt(n - 1, GetGlobal(var::popup_h_index)))
            SetGlobal(var::popup_h_index, n - 1);
        return;
    }
    if (!Eq(Get(self, var::pause_index_depth), 1)) return;
    const double select = Get(self, var::pause_player_select);
    const double strip = GetGlobal(var::popup_v_index);
    if (!Eq(strip, 0) && !Eq(strip, 1)) return;
    const double ps = PagePlayerNumber(self, select);
    const double n = Eq(strip, 0) ? ItemsFound(ps) : ArtefactsFound(ps);
    const int32_t row = Index(select);
    if (Ne(n, 0) && Lt(n, kPageWindow) && Lt(n - 1, GetGlobal(var::popup_h2_index, row)))
        SetGlobal(var::popup_h2_index, n - 1, row);
}

void VerticalMove(CInstance* self, CInstance* other, bool down) {
    using namespace script;
    CloseGate(self, other, kRepeatSeconds);
    if (Eq(Get(self, var::pause_index_depth), 0))
        MoveMenuCursor(self, other, down);
    else
        SwitchStrip(self, other, down);
    KeepCursorOnShortStrip(self);
    RebuildPopup(self, other);
}

}  // namespace

void PauseVerticalMoves(CInstance* self, CInstance* other, GameStateLocals&) {
    if (AnySlotPushes(self, Push::kDown) && GateOpen(self)) VerticalMove(self, other, true);
    if (AnySlotPushes(self, Push::kUp) && GateOpen(self)) VerticalMove(self, other, false);
}

}  // namespace runstate
