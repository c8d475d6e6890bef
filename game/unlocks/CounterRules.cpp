// The entries the collection log's counters earn, whatever kind of run is
// on: item 57 for 200 kills of enemy 1, artefact 58 for 30 pickups of
// artefact 51, artefact 66 for 50 kills of enemy 26, item 61 for 100 weapon
// pickups, weapon 42 for general statistic 3 reaching 20, and artefact 42
// once every weapon is collected and open. A count that is no number
// reaches no bound.
#include <cmath>
#include <iterator>

#include "game/common/EngineParts.h"
#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

namespace var = game::var;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kWeapons = 3;            // collectibles_count's entry and col_count's row of the weapons
constexpr int32_t kArtefacts = 1;          // col_count's row of the artefacts
constexpr int32_t kKills = 1;              // col_enm's row of the kills

// Counted as collected once open even if never picked up: the guns a hero
// starts with or that come with an unlock.
constexpr int32_t kOpenSuffices[] = {0, 12, 23, 25, 26, 27, 28, 29};

double Count(CInstance* self, int32_t row, int32_t entry) {
    return script::Get(self, var::col_count, script::Element(row, entry));
}

// Whether a count has reached its bound. A count that is no number (what a
// save holds as "NaN") has reached none: the runtime's comparison would take
// it for one above every bound and unlock what was never earned.
bool Reached(double count, double bound) { return !std::isnan(count) && script::Ge(count, bound); }

bool EnemyKills(CInstance* self, int32_t enemy, double bound) {
    return Reached(script::Get(self, var::col_enm, script::Element(kKills, enemy)), bound);
}

bool EnemyOneKills(CInstance* self, CInstance*) { return EnemyKills(self, 1, 200); }
bool ArtefactPickups(CInstance* self, CInstance*) { return Reached(Count(self, kArtefacts, 51), 30); }
bool EnemyTwentySixKills(CInstance* self, CInstance*) { return EnemyKills(self, 26, 50); }

// Every positive weapon pickup counter added up.
bool WeaponPickups(CInstance* self, CInstance*) {
    using namespace script;
    double sum = 0;
    const double weapons = Get(self, var::collectibles_count, kWeapons);
    for (double i = 0; Lt(i, weapons); i += 1) {
        const double n = Count(self, kWeapons, static_cast<int32_t>(i));
        if (Gt(n, 0)) sum += n;
    }
    return Ge(sum, 100);
}

// The controller's statistic, read by object: 0 while there is no controller.
bool StatisticReached(CInstance*, CInstance*) { return Reached(script::GetOf(kMainController, var::other_stat, 3), 20); }

const KeyedRule kRules[] = {
    {35, {Category::Item, 57, "item_name_57", &kMasculineWords}, nullptr, EnemyOneKills},
    {36, {Category::Artefact, 58, "artefact_name_58", &kMasculineWords}, nullptr, ArtefactPickups},
    {37, {Category::Artefact, 66, "artefact_name_66", &kMasculineWords}, nullptr, EnemyTwentySixKills},
    {38, {Category::Item, 61, "item_name_61", &kMasculineWords}, nullptr, WeaponPickups},
    {39, {Category::Weapon, 42, "weapon_name_42", &kGunWords}, nullptr, StatisticReached},
};

constexpr Entry kCollector = {Category::Artefact, 42, "artefact_name_42", &kMasculineWords};

bool OpenSuffices(int32_t weapon) {
    for (int32_t w : kOpenSuffices)
        if (w == weapon) return true;
    return false;
}

// Weapons collected and open; the ones that need only be open count so too.
double WeaponsCounted(CInstance* self, CInstance* other, double weapons) {
    using namespace script;
    double counted = 0;
    for (double i = 0; Lt(i, weapons); i += 1) {
        const int32_t w = static_cast<int32_t>(i);
        const double n = Count(self, kWeapons, w);
        const bool open =
            Eq(BuiltinReal(self, other, game::builtin::ds_grid_get, GetGlobal(var::log_locked), kWeapons, w), 0);
        if (Gt(n, 0) && open)
            counted += 1;
        else if (OpenSuffices(w) && Eq(n, 0) && open)
            counted += 1;
    }
    return counted;
}

}  // namespace

bool CounterRules(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    RunKeyedRules(self, other, frame, kRules, static_cast<int32_t>(std::size(kRules)));

    frame.Line(40);
    // Once artefact 42 is open the weapons are not counted again.
    if (!Locked(self, other, kCollector.category, kCollector.number)) return true;
    const double weapons = Get(self, var::collectibles_count, kWeapons);
    if (Gt(weapons, WeaponsCounted(self, other, weapons))) return false;
    Unlock(self, other, kCollector);
    return true;
}

}  // namespace unlocks
