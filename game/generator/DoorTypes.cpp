// The door lists and the kinds of door an area level gets.
#include <algorithm>

#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/generator/Doors.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kPlayers = 4;

// Gives 0 to 99, both included, so a test such as below 20 holds for 20 of the 100 values.
double Draw99(CInstance* self, CInstance* other) { return run::irand(self, other, {.n = 99}); }

// The kind's number is read from the generator's own variable, so MakeDoorLists must have set it
// before.
void Append(CInstance* self, CInstance* other, const VariableRefEntry& kind) {
    using namespace script;
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, Get(self, var::door_types), Get(self, kind));
}

void Count(const VariableRefEntry& counter) { script::SetGlobal(counter, script::GetGlobal(counter) + 1); }

using script::Round;

}  // namespace

double LevelsOfArea() {
    using namespace script;
    return GetOf(kMainController, var::world_levels, static_cast<int32_t>(GetGlobal(var::world_number)));
}

void MakeDoorLists(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    Value r;
    // With a grid_width of 30 the list holds 2 to 28. PlaceAreaDoors also needs x + 1 in the list,
    // so 27 is the last left cell it can use. PlaceDoors frees both lists.
    const double columns = BuiltinReal(self, other, builtin::ds_list_create);
    Set(self, var::door_x_list, columns);
    // The columns a door's left cell may take: 2 to grid_width - 2.
    for (int32_t x = 2; Le(x, Get(self, var::grid_width) - 2); ++x)
        Builtin(self, other, r, builtin::ds_list_add, columns, x);
    Set(self, var::door_types, BuiltinReal(self, other, builtin::ds_list_create));
    Set(self, var::d_type_next, 0);
    Set(self, var::d_type_boss, 1);
    Set(self, var::d_type_workshop, 2);
    Set(self, var::d_type_world, 3);
    Set(self, var::d_type_world2, 4);
    Set(self, var::d_type_secret, 5);
    Set(self, var::d_type_hidden, 6);
}

// The order of the steps counts: the secret and hidden doors depend on how many kinds are already
// listed, and each draw moves the seeded sequence on. Starting from an empty list, at most three
// kinds come out.
int32_t ChooseDoorTypes(CInstance* self, CInstance* other) {
    using namespace script;
    const double level = GetGlobal(var::level_number);
    const double area = GetGlobal(var::world_number);
    const double loop = GetGlobal(var::loop_number);
    const double levels = LevelsOfArea();
    const bool last = Eq(level, levels);
    const bool beforeLast = Lt(level, levels);
    const double doorTypes = Get(self, var::door_types);
    auto listSize = [&] { return BuiltinReal(self, other, builtin::ds_list_size, doorTypes); };

    // Next-level door.
    if (beforeLast) Append(self, other, var::d_type_next);
    // One draw, always made, decides the boss door before the last level.
    const double r = Draw99(self, other);
    // The last level gets its boss door whatever the draw or the counter. Earlier it takes level 3
    // or later and fewer than two counted: at level 3 the draw must exceed 67, which 32 of 100
    // values do.
    if (last || (Gt(level, 2) && Lt(GetGlobal(var::boss_doors), 2) && beforeLast && Ne(area, 5) && Gt(r, 70 - level))) {
        Append(self, other, var::d_type_boss);
        Count(var::boss_doors);
    }
    // Workshop door.
    const double workshops = GetGlobal(var::workshop_doors);
    if (beforeLast && Lt(workshops, 2) && Eq(GetGlobal(var::shop_loop_chance), 1) &&
        !(Eq(area, 0) && Le(loop, 1) && Le(level, 2))) {
        bool chosen;
        const double d = Draw99(self, other);
        if (Lt(workshops, 1))
            chosen = Gt(d, std::max(1.0, 80 - 5 * level)) || (Eq(workshops, 0) && Eq(level, levels - 1));
        else
            chosen = Lt(d, 8) && Lt(loop, 3);
        if (chosen) {
            Append(self, other, var::d_type_workshop);
            Count(var::workshop_doors);
            // CountEnemies reads this flag when it decides whether to look for the extra enemy.
            SetGlobal(var::workshop_level, 1);
        }
    }
    // Any player's invisible key blocks the secret and the hidden door.
    bool extraDoorBlock = false;
    for (int32_t i = 0; i < kPlayers; ++i)
        if (Eq(GetGlobal(var::artefact_invisible_key, i), 1)) extraDoorBlock = true;
    // Secret door, only beside the next door alone.
    const double secrets = GetGlobal(var::secret_doors);
    // A size of one before the last level means that only the next-level door is listed.
    if (Eq(listSize(), 1) && beforeLast && Lt(secrets, 2 + GetGlobal(var::add_locked_doors)) && !extraDoorBlock) {
        const double chance = GetGlobal(var::mp_locked_doors_chance);
        const double d = Draw99(self, other);
        double threshold;
        if (Lt(secrets, 1) && Ge(level, 1))
            threshold = Round(self, other, std::min(20 + 10 * level, 50.0) * chance);
        else if (Lt(secrets, 1))
            threshold = Round(self, other, 10 * chance);
        else
            threshold = Round(self, other, 20 * chance);
        if (Lt(d, threshold)) {
            Append(self, other, var::d_type_secret);
            Count(var::secret_doors);
        }
    }
    // Set after the secret door's test, so this condition blocks the hidden door alone.
    if (Eq(GetGlobal(var::run), 3) && Eq(GetGlobal(var::challenge), 0)) extraDoorBlock = true;
    // Hidden door, drawn for only while the list is short.
    if (Lt(listSize(), 3)) {
        // The draw comes before the block is checked, so a blocked door still uses up its seeded
        // number.
        const double d = Draw99(self, other);
        if (Lt(d, 20) && !extraDoorBlock) {
            Append(self, other, var::d_type_hidden);
            Count(var::hidden_doors);
        }
    }
    return static_cast<int32_t>(listSize());
}

}  // namespace generator
