// The last of the open pause popup's menu handling: the selected strip
// entry's name and description for the pause screen, after a move or a page
// opening marked the selection as changed; then the gate of the menu moves
// opens once every player has let go, so a fresh push moves at once.
#include "game/ItemsCalls.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PauseMenuInput.h"

namespace runstate {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace pausemenu;

constexpr int32_t kMenuInventoryItem = game::object::o_menu_inventory_item;
constexpr int32_t kItemStartColumn = 1;
constexpr int32_t kArtefactStartColumn = 2;

// The keyboard player's axes rest only when they read 0; a pad's stick
// rests anywhere inside the threshold.
bool AxisAtRest(int32_t player, bool keyboard, const VariableRefEntry& stick, const VariableRefEntry& keys) {
    using namespace script;
    const double s = GetOf(player, stick);
    if (keyboard) return Eq(s, 0) && Eq(GetOf(player, keys), 0);
    return Gt(s, -kStickThreshold) && Lt(s, kStickThreshold);
}

bool SlotAtRest(CInstance* self, int32_t slot) {
    using namespace script;
    const double id = Get(self, SlotVariable(slot));
    if (Eq(id, -1)) return true;
    const int32_t player = Index(id);
    const bool keyboard = Eq(GetOf(player, var::player_number), GetGlobal(var::with_keyboard));
    return AxisAtRest(player, keyboard, var::yaxis, var::popup_yaxis) &&
           AxisAtRest(player, keyboard, var::xaxis, var::popup_xaxis);
}

}  // namespace

void PauseEntryDescription(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (!Eq(locals.itemSelectionChanged, 1) && !Eq(locals.artefactSelectionChanged, 1)) return;
    const double cursor = OnePlayer() ? GetGlobal(var::popup_h_index)
                                      : GetGlobal(var::popup_h2_index, Index(Get(self, var::pause_player_select)));
    const int32_t row = Index(Get(self, var::pause_player_select));
    const double n = PagePlayerNumber(self, row);
    // Both flags set: the artefact strip is the one shown.
    const bool artefacts = Ne(locals.artefactSelectionChanged, 0);
    const double grid = GetGlobal(artefacts ? var::artefacts_grid : var::list_items_grid);
    const double start =
        Get(self, var::pause_player, Element(row, artefacts ? kArtefactStartColumn : kItemStartColumn));
    Value entry, r;
    Builtin(self, other, entry, builtin::ds_grid_get, grid, n, start + cursor);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kMenuInventoryItem))) return;
    With(self, other, kMenuInventoryItem, [&] {
        Write(self, var::item_number.slot, *entry);
        items::SwitchItem(self, other, r);
        items::GetItemText(self, other, r);
    });
    if (IsNumber(*entry) && Eq(entry.Real(), -1)) {
        Value space(" ");
        Write(self, var::menu_i_name.slot, *space);
        Write(self, var::menu_i_des.slot, *space);
        return;
    }
    Value text;
    ReadOf(kMenuInventoryItem, var::item_name.slot, *text);
    Write(self, var::menu_i_name.slot, *text);
    ReadOf(kMenuInventoryItem, var::item_des_text.slot, *text);
    Write(self, var::menu_i_des.slot, *text);
}

void PauseRestCheck(CInstance* self, CInstance*, GameStateLocals&) {
    using namespace script;
    // Every slot is looked at, as each has its own flag.
    bool allAtRest = true;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (!SlotAtRest(self, slot)) allAtRest = false;
    if (allAtRest && Eq(Get(self, var::switch_menu_item), 0)) Set(self, var::switch_menu_item, 1);
}

}  // namespace runstate
