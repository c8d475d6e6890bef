// Before the enemies: the start area kept free of them, the extra enemy
// for players short of coins after a workshop door, and how many random
// enemies the level gets, growing with the area, the level and the loop.
#include <cstdint>

#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/Spawning.h"

namespace generator::spawn {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kStartRadius = 5;
// Players with fewer coins may get the extra enemy; outside the swamp each
// must also win a draw below this.
constexpr double kFewCoins = 3;
constexpr double kExtraChance = 20;
constexpr double kLoopGrowth = 0.7;

// The flag ends 1 only when every taking-part player is short of coins
// (and, outside the swamp, wins the draw); the first failure ends the look.
double ExtraEnemyFlag(CInstance* self, CInstance* other) {
    using namespace script;
    double flag = 0;
    const double area = GetGlobal(var::world_number);
    for (int32_t k = 0; k < 4; ++k) {
        if (!Gt(GetGlobal(var::set_player_skin, k), -1)) continue;
        if (Lt(GetGlobal(var::inv_coins, k), kFewCoins) &&
            (Eq(area, 0) || (Gt(area, 0) && Lt(run::irand(self, other, {.n = 99}), kExtraChance)))) {
            flag = 1;
        } else {
            flag = 0;
            break;
        }
    }
    return flag;
}

// The count by area and level; false for an area the table does not know.
bool TableCount(CInstance* self, CInstance* other, double* count) {
    using namespace script;
    const double area = GetGlobal(var::world_number), level = GetGlobal(var::level_number);
    // The ranges of areas 1 to 3: below level 2, levels 2 to 5, level 6 on.
    struct Ranges {
        double lo[3], hi[3];
    };
    static constexpr Ranges kMiddle[3] = {
        {{5, 7, 8}, {8, 10, 12}},
        {{8, 9, 10}, {10, 11, 12}},
        {{9, 10, 11}, {11, 12, 13}},
    };
    const int32_t band = Lt(level, 2) ? 0 : Lt(level, 6) ? 1 : 2;
    if (Eq(area, 0)) {
        *count = Lt(level, 3) ? 5 + level : run::irand_range(self, other, {.low = 7, .high = 10});
    } else if (Eq(area, 1) || Eq(area, 2) || Eq(area, 3)) {
        const Ranges& r = kMiddle[static_cast<int32_t>(area + 0.5) - 1];
        *count = run::irand_range(self, other, {.low = r.lo[band], .high = r.hi[band]});
    } else if (Eq(area, 4)) {
        *count = band == 0   ? 11
                 : band == 1 ? run::irand_range(self, other, {.low = 11, .high = 12})
                             : run::irand_range(self, other, {.low = 12, .high = 13});
    } else if (Eq(area, 5)) {
        if (Lt(level, 2)) {
            *count = run::irand_range(self, other, {.low = 9, .high = 10});
        } else {
            const double d = run::irand(self, other, {.n = 2});
            *count = Eq(d, 0) ? 12 : Eq(d, 1) ? 11 : 10;
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

Enemies CountEnemies(CInstance* self, CInstance* other, SpawnLocals& s) {
    using namespace script;
    Value r;
    const double location = GetGlobal(var::level_location);
    if (!Eq(location, kShop) && s.started)
        Builtin(self, other, r, builtin::ds_grid_set_disk, Get(self, var::enemy_place_grid), s.startColumn, s.startRow,
                kStartRadius, 0);

    s.extraFlag = 0;
    s.extraCount = 0;
    const double loop = GetGlobal(var::loop_number);
    if (Eq(GetGlobal(var::t_on), 0) && Le(loop, 1) && Eq(GetGlobal(var::workshop_level), 1))
        s.extraFlag = ExtraEnemyFlag(self, other);

    if (Eq(location, kShop) || Ne(GetGlobal(var::dev_no_enemies), 0)) return Enemies::kNone;
    if (Eq(location, kBossLevel) || Eq(location, kSingleLayout)) return Enemies::kLayout;

    s.staticCount = 0;
    // An area the table does not know gets no random enemies.
    if (!TableCount(self, other, &s.enemyCount)) return Enemies::kNone;
    if (Gt(loop, 1))
        s.enemyCount += BuiltinReal(self, other, builtin::round, s.enemyCount * loop * kLoopGrowth);
    return Enemies::kRandom;
}

}  // namespace generator::spawn
