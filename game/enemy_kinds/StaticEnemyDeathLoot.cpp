// What a dead pop-up enemy drops: its type's chances, an artefact made likelier
// by the first kills while no artefact is about and sure once the run's
// artefact luck says so, thrown back along the last blow. The odds are worked
// out, and the bonus counted, even where nothing drops.
#include "game/CombatCalls.h"
#include "game/enemy_kinds/StaticEnemyDieParts.h"

namespace static_enemy_death_loot {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kItem = game::object::o_item;
constexpr double kArtefactBonus = 38;
constexpr double kSureArtefact = 100;
constexpr double kThrowSpeed = 3.5;

// The first two qualifying kills, past the first level, while no player slot
// has found an artefact and none lies about, raise the artefact chance.
double ArtefactBonus(CInstance* self, CInstance* other) {
    using namespace script;
    double found = 0;
    for (int32_t i = 0; i < 4; ++i) found += GetGlobal(var::artefacts_found, i);
    found += BuiltinReal(self, other, builtin::instance_number, kItem);
    const double adjusted = GetGlobal(var::artefact_drop_adjusted);
    if (!Eq(found, 0) || !Lt(adjusted, 2) || !Gt(GetGlobal(var::level_number), 0)) return 0;
    SetGlobal(var::artefact_drop_adjusted, adjusted + 1);
    return kArtefactBonus;
}

// This death already counts in enemies_dead.
double SureArtefact() {
    using namespace script;
    return Gt(GetGlobal(var::rng_artefacts), 2) && Gt(GetGlobal(var::enemies_dead), GetGlobal(var::rng_enm_threshold))
               ? kSureArtefact
               : 0;
}

}  // namespace static_enemy_death_loot

namespace static_enemy_die {

void DeathLoot(CInstance* self, CInstance* other, int32_t row) {
    using namespace script;
    using namespace static_enemy_death_loot;
    const double bonus = ArtefactBonus(self, other);
    const double sure = SureArtefact();
    if (row < 0 || !Eq(GetGlobal(var::artefact_sand), 0) || !Eq(GetGlobal(var::tutorial), 0)) return;
    const TypeRecord& t = kTypeRecords[row];
    const double artefacts = BuiltinReal(self, other, builtin::max, sure, t.artefacts + bonus);
    const double dir = Get(self, var::knockoff_dir) + 180 + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
    const double x = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -1, 1);
    const double y = Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -1, 1);
    Value r;
    combat::DropLoot(self, other, r,
                     {.coin = t.coins, .key = t.keys, .heart = t.hearts, .item = t.items, .artefact = artefacts,
                      .ability = t.abilities, .direction = dir, .speed = kThrowSpeed, .x = x, .y = y,
                      .player = Get(self, var::killed_by)});
}

}  // namespace static_enemy_die
