// The level's random enemies: each on a drawn cell of enemy_place_grid that
// holds 1, walking or, one time in five, static; a static enemy uses its
// cell up and, in the swamp, takes the trap on it away. After 21 static
// enemies every further one walks.
#include <cstdint>

#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/generator/Spawning.h"

namespace generator::spawn {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kMostStatic = 20;  // counts above this place walking enemies only
constexpr double kTrapReach = 16;
constexpr double kTrapCentre = 8;
constexpr double kPlaceable = 1;

}  // namespace

void PlaceRandomEnemies(CInstance* self, CInstance* other, SpawnLocals& s) {
    using namespace script;
    Value r;
    const double place = Get(self, var::enemy_place_grid);
    const double width = Get(self, var::grid_width), height = Get(self, var::grid_height);
    const auto cell = [&](double c, double rw) { return BuiltinReal(self, other, builtin::ds_grid_get, place, c, rw); };

    if (Eq(s.extraFlag, 1)) s.enemyCount += 1;
    do {
        // The cell draw would never end on a grid without a free cell.
        if (!Truth(BuiltinReal(self, other, builtin::ds_grid_value_exists, place, 0, 0, width - 1, height - 1,
                               kPlaceable)))
            break;
        double c = run::irand(self, other, {.n = width - 1});
        double row = run::irand(self, other, {.n = height - 1});
        while (!Eq(cell(c, row), kPlaceable)) {
            c = run::irand(self, other, {.n = width - 1});
            row = run::irand(self, other, {.n = height - 1});
        }
        s.enemyCount -= 1;

        const double loop = GetGlobal(var::loop_number);
        const bool many = Gt(s.staticCount, kMostStatic);
        bool walking = (Gt(run::irand(self, other, {.n = 4}), 0) || many) && Eq(loop, 1);
        if (!walking) walking = (Gt(run::irand(self, other, {.n = 4}), 0) || many) && Gt(loop, 1);

        const double x = c * 16 + 40, y = row * 16 + 40;
        if (walking) {
            ChooseWalkingKind(self, other, s);
            Builtin(self, other, r, builtin::instance_create_depth, x, y, kEnemyDepth, kEnemy);
        } else {
            Builtin(self, other, r, builtin::ds_grid_set, place, c, row, 0);
            ChooseStaticKind(self, other);
            Builtin(self, other, r, builtin::instance_create_depth, x, y, kEnemyDepth, kEnemyStatic);
            if (Eq(GetGlobal(var::world_number), 0)) RemoveTrapsNear(self, other, kTrapCentre, x, y, kTrapReach);
            s.staticCount += 1;
        }
    } while (Gt(s.enemyCount, 0));
}

}  // namespace generator::spawn
