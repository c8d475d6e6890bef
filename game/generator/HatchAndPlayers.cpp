// The way into an ordinary level: the start block low in the level, the
// entry hatch on it (or where the layout or the shop puts it), the swamp's
// traps beside it cleared, and every taking-part player on one point by the
// hatch, the first two paired as partners. No draw is made here.
#include <cstdint>

#include "game/LayoutsCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/Spawning.h"

namespace generator::spawn {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// The shop's hatch and the start cell it stands for.
constexpr double kShopHatchX = 256, kShopHatchY = 192;
constexpr double kShopStartColumn = 14, kShopStartRow = 10;
// Players appear this far right of and below the hatch's corner.
constexpr double kPlayerDx = 8, kPlayerDy = 4;
constexpr double kTrapReach = 50;
// The start block: five columns by two rows of free floor.
constexpr int32_t kBlockColumns = 5, kBlockRows = 2;

const VariableRefEntry* const kCreated[4] = {&var::player0_created, &var::player1_created, &var::player2_created,
                                             &var::player3_created};

double Corner(double cell) { return cell * 16 + 32; }

// Rows from the bottom up, each from the right; row 0 and column 0 are
// never looked at. With `single` the test is one free cell, not a block.
bool FindStart(CInstance* self, CInstance* other, bool single, double* column, double* row) {
    using namespace script;
    const double freeGrid = Get(self, var::free_grid);
    const auto w = static_cast<int32_t>(Get(self, var::grid_width));
    const auto h = static_cast<int32_t>(Get(self, var::grid_height));
    for (int32_t i = h - 1; i >= 1; --i) {
        for (int32_t j = w - 4; j >= 1; --j) {
            bool found;
            if (single) {
                found = Eq(BuiltinReal(self, other, builtin::ds_grid_get, freeGrid, j, i), 1);
            } else {
                const int32_t x2 = j + kBlockColumns - 1, y2 = i + kBlockRows - 1;
                found = Eq(BuiltinReal(self, other, builtin::ds_grid_get_min, freeGrid, j, i, x2, y2), 1) &&
                        Eq(BuiltinReal(self, other, builtin::ds_grid_get_max, freeGrid, j, i, x2, y2), 1);
            }
            if (found) {
                *column = j;
                *row = i;
                return true;
            }
        }
    }
    return false;
}

void CreatePlayers(CInstance* self, CInstance* other, SpawnLocals& s) {
    using namespace script;
    s.firstPlayer = -1;
    s.secondPlayer = -1;
    for (int32_t k = 0; k < 4; ++k) {
        if (!Eq(Get(self, *kCreated[k]), 0) || !Gt(GetGlobal(var::set_player_skin, k), -1)) continue;
        Set(self, var::player_number, k);
        const double player = BuiltinReal(self, other, builtin::instance_create_depth, s.hatchX + kPlayerDx,
                                          s.hatchY + kPlayerDy, kPlayerDepth, kPlayer);
        if (Eq(s.firstPlayer, -1)) {
            s.firstPlayer = player;
        } else if (Eq(s.secondPlayer, -1)) {
            s.secondPlayer = player;
            SetOf(static_cast<int32_t>(s.secondPlayer), var::player_coop, s.firstPlayer);
            SetOf(static_cast<int32_t>(s.firstPlayer), var::player_coop, s.secondPlayer);
        }
        SetGlobal(var::players_list, player, static_cast<int32_t>(Get(self, var::player_number)));
        Set(self, *kCreated[k], 1);
    }
}

}  // namespace

void PlaceAtHatch(CInstance* self, CInstance* other, SpawnLocals& s) {
    using namespace script;
    Value r;
    double j = 0, i = 0;
    const double location = GetGlobal(var::level_location);
    const bool layout = Eq(location, kBossLevel) || Eq(location, kSingleLayout);
    // Layout levels and the shop place their hatch whatever the block; an
    // area level with no block takes the first free cell instead.
    if (layout) {
        s.startColumn = layouts::SwitchMaps(self, other, {.layout = Get(self, var::map_number), .pass = 4});
        s.startRow = layouts::SwitchMaps(self, other, {.layout = Get(self, var::map_number), .pass = 5});
        s.hatchX = Corner(s.startColumn);
        s.hatchY = Corner(s.startRow);
    } else if (Eq(location, kShop)) {
        s.hatchX = kShopHatchX;
        s.hatchY = kShopHatchY;
        s.startColumn = kShopStartColumn;
        s.startRow = kShopStartRow;
    } else if (FindStart(self, other, false, &j, &i)) {
        s.startColumn = j + 2;
        s.startRow = i;
        s.hatchX = Corner(j + 2);
        s.hatchY = Corner(i);
    } else if (FindStart(self, other, true, &j, &i)) {
        s.startColumn = j;
        s.startRow = i;
        s.hatchX = Corner(j);
        s.hatchY = Corner(i);
    } else {
        return;
    }
    s.started = true;

    Builtin(self, other, r, builtin::instance_create_depth, s.hatchX, s.hatchY, kHatchDepth, kHatch);
    if (Eq(GetGlobal(var::world_number), 0) && !Eq(location, kBossLevel))
        RemoveTrapsNear(self, other, 0, s.hatchX, s.hatchY, kTrapReach);
    CreatePlayers(self, other, s);
}

}  // namespace generator::spawn
