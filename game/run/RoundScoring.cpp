// A tournament round's result: each slot's gain of the round and the present
// players' placings, ranked by total points, then by the round's gain, then
// by the higher slot. The round's points are already in the totals.
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PlayerSlots.h"

namespace runstate {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

bool Present(CInstance* self, int32_t k) { return SlotPlayer(self, k) != -1; }

}  // namespace

void RoundScoring(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    double keys[kPlayerSlots];
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        const double total = GetGlobal(var::points_p, i);
        const double gain = total - Get(self, var::all_old_points, i);
        Set(self, var::current_points, gain, i);
        // The gain weighs a hundredth of a point and the slot a thousandth,
        // so no two slots share a key.
        keys[i] = total + gain * 0.01 + 0.001 * (i + 1);
    }
    const double list = BuiltinReal(self, other, builtin::ds_list_create);
    Value r;
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        if (Present(self, i)) Builtin(self, other, r, builtin::ds_list_add, list, keys[i]);
    Builtin(self, other, r, builtin::ds_list_sort, list, 0);
    Value v;
    for (int32_t place = 0; place < kPlayerSlots; ++place) {
        // Past the list's end the entry is no number and places nobody.
        Builtin(self, other, v, builtin::ds_list_find_value, list, place);
        if (!IsNumber(v.Get())) continue;
        const double key = v.Real();
        for (int32_t i = 0; i < kPlayerSlots; ++i) {
            if (!Eq(key, keys[i])) continue;
            if (Present(self, i)) Set(self, var::player_pos, place + 1, i);
            break;
        }
    }
    Builtin(self, other, r, builtin::ds_list_destroy, list);
}

}  // namespace runstate
