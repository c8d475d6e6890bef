// The players' item description boxes: who stands where something can be
// taken, or asks for the description of the gun in hand, gets the text at
// the bottom centre. One player: one box with white text. Co-op: every such
// player a row of their own, stacked upwards in slot order, all the boxes
// first so that no box covers another row's text.
#include "game/HudCalls.h"
#include "game/common/EngineParts.h"
#include "game/hud/HudParts.h"

namespace hud {
namespace {

namespace var = game::var;

constexpr const VariableRefEntry* kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                 &var::player3_id};

// True when the player of slot k, put in `id`, has a description to show.
// An empty slot is passed over before anything of it is read.
bool Describing(CInstance* self, int32_t k, double& id) {
    using namespace script;
    id = Get(self, *kSlotIds[k]);
    if (Eq(id, -1)) return false;
    const int32_t player = Real_ToInt32(id);
    if (Eq(GetOf(Real_ToInt32(GetOf(player, var::take_button_text)), var::visible), 1)) return true;
    return Eq(GetOf(player, var::show_gun_description), 1);
}

void Describe(CInstance* self, CInstance* other, double player, double row, int32_t slot, double box) {
    script::Value text, r;
    script::ReadOf(Real_ToInt32(player), var::player_item_des_text.slot, *text);
    hud::ItemDescription(self, other, r, {.text = text, .row = row, .slot = slot, .box = box});
}

}  // namespace

// The caller has seen that this is no tournament and the game is not paused.
void ItemDescriptions(CInstance* self, CInstance* other) {
    using namespace script;
    if (Gt(GetGlobal(var::players), 1)) {
        for (int32_t pass = 0; pass < 2; ++pass) {
            // The boxes' pass, then the texts': each player keeps its row.
            int32_t row = 0;
            for (int32_t k = 0; k < 4; ++k) {
                double player = -1;
                if (!Describing(self, k, player)) continue;
                Describe(self, other, player, row, k, pass == 0 ? 1 : 0);
                ++row;
            }
        }
        return;
    }
    for (int32_t k = 0; k < 4; ++k) {
        double player = -1;
        if (Describing(self, k, player)) Describe(self, other, player, 0, k, 0);
    }
}

}  // namespace hud
