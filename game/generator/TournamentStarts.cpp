// A tournament's start: the skull keeper's centre in the arena's middle
// cell, and the players spread over the arena's well-open cells, numbered
// in reading order and split in quarters, slots 0 and 1 in the first and
// the last. The targets come from the engine's own generator, so no seed
// fixes them and the level's seeded draws do not move.
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/generator/Spawning.h"

namespace generator::spawn {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kSkullDepth = 9;
constexpr double kTrapReach = 40;
constexpr double kTrapCentre = 8;
// A well-open cell has free floor all around it within this many cells.
constexpr double kOpenRadius = 2;

const VariableRefEntry* const kCreated[4] = {&var::player0_created, &var::player1_created, &var::player2_created,
                                             &var::player3_created};

struct Arena {
    int32_t left, right, top, bottom;
    double freeGrid;
};

Arena ArenaOf(CInstance* self) {
    using namespace script;
    return {static_cast<int32_t>(Get(self, var::t_left)), static_cast<int32_t>(Get(self, var::t_right)),
            static_cast<int32_t>(Get(self, var::t_top)), static_cast<int32_t>(Get(self, var::t_bottom)),
            Get(self, var::free_grid)};
}

bool WellOpen(CInstance* self, CInstance* other, const Arena& a, int32_t j, int32_t i) {
    using namespace script;
    return Eq(BuiltinReal(self, other, builtin::ds_grid_get_disk_min, a.freeGrid, j, i, kOpenRadius), 1);
}

void PlaceSlot(CInstance* self, CInstance* other, int32_t k, int32_t j, int32_t i) {
    using namespace script;
    Value r;
    const double x = j * 16.0 + 40, y = i * 16.0 + 31;
    Set(self, var::player_number, k);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, kPlayerDepth, kPlayer);
    Set(self, *kCreated[k], 1);
    if (Eq(GetGlobal(var::world_number), 0)) RemoveTrapsNear(self, other, kTrapCentre, x, y, kTrapReach);
}

bool Waiting(CInstance* self, int32_t k) {
    using namespace script;
    return Eq(Get(self, *kCreated[k]), 0) && Gt(GetGlobal(var::set_player_skin, k), -1);
}

}  // namespace

void PlaceSkullCentre(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double x = Get(self, var::map_center_x) * 16 + 40, y = Get(self, var::map_center_y) * 16 + 40;
    SetGlobal(var::gs_center_x, x);
    SetGlobal(var::gs_center_y, y);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, kSkullDepth, kSkullCentre);
    if (Eq(GetGlobal(var::world_number), 0))
        RemoveTrapsNear(self, other, kTrapCentre, GetGlobal(var::gs_center_x), GetGlobal(var::gs_center_y), kTrapReach);
}

void PlaceArenaPlayers(CInstance* self, CInstance* other) {
    using namespace script;
    const Arena a = ArenaOf(self);
    double count = 0, count2 = 0;
    Set(self, var::floor_count, count);
    Set(self, var::floor_count2, count2);
    // The first well-open cell, where a slot whose target never comes goes.
    int32_t firstJ = -1, firstI = -1;
    for (int32_t i = a.top; i <= a.bottom; ++i) {
        for (int32_t j = a.left; j <= a.right; ++j) {
            if (!WellOpen(self, other, a, j, i)) continue;
            if (firstJ < 0) {
                firstJ = j;
                firstI = i;
            }
            Set(self, var::floor_count, ++count);
        }
    }

    const double q = BuiltinReal(self, other, builtin::round, count / 4);
    const double m = BuiltinReal(self, other, builtin::round, q / 2);
    const auto draw = [&](double lo, double hi) { return BuiltinReal(self, other, builtin::irandom_range, lo, hi); };
    const double s1 = draw(1, BuiltinReal(self, other, builtin::max, 1, q - m - 1));
    const double s2 = draw(q, 2 * q - m - 1);
    const double s3 = draw(2 * q, 3 * q - m - 1);
    const double s4 = draw(3 * q, count - m - 1);
    // Slot 0 first, slot 1 last, slot 2 third, slot 3 second.
    const double targets[4] = {s1, s4, s3, s2};

    for (int32_t i = a.top; i <= a.bottom; ++i) {
        for (int32_t j = a.left; j <= a.right; ++j) {
            if (WellOpen(self, other, a, j, i)) Set(self, var::floor_count2, ++count2);
            for (int32_t k = 0; k < 4; ++k)
                if (Eq(count2, targets[k]) && Waiting(self, k)) PlaceSlot(self, other, k, j, i);
        }
    }

    if (firstJ < 0) return;
    for (int32_t k = 0; k < 4; ++k)
        if (Waiting(self, k)) PlaceSlot(self, other, k, firstJ, firstI);
}

}  // namespace generator::spawn
