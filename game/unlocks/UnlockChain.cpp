// The unlock rule chain: what the players have earned becomes unlocked
// entries of the collection log, each with its message queued for the
// ceremony. The rules of deeds count only in ordinary and challenge runs
// that may unlock; the counter rules and the achievements always run. The
// chain keeps no state, so calling it again unlocks nothing twice.
#include "game/common/Achievement.h"
#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kChallengeRun = 3;

const Entry kEgg = {Category::Character, 7, "egg", &kCharacterWords};


}  // namespace

void CollectionAchievements(CInstance* self, CInstance* other, script::Frame& frame, bool allWeapons) {
    using namespace script;
    frame.Line(41);
    if (allWeapons) achievement::SetGuarded(self, other, "ach_collector");
    frame.Line(42);
    double killed = 0;
    const double enemies = Get(self, var::collectibles_count, 5);
    for (double i = 0; Lt(i, enemies); i += 1)
        if (Gt(Get(self, var::col_enm, Element(1, static_cast<int32_t>(i))), 0)) killed += 1;
    if (Eq(enemies, killed)) achievement::SetGuarded(self, other, "ach_hunter");
}

}  // namespace unlocks

ScriptValue* tsl_Script_UnlockItems(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace unlocks;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double run = GetGlobal(game::var::run);
    if ((Eq(run, 0) || Eq(run, kChallengeRun)) && Eq(GetGlobal(game::var::dont_unlock), 0)) {
        frame.Line(1);
        const bool egg = Locked(self, other, kEgg.category, kEgg.number) && Gt(GetGlobal(game::var::loop_number), 1);
        CharacterAndGun(self, other, egg, kEgg, &kGun27);
        HeroRules(self, other, frame);
        KeyedRules(self, other, frame);
    }
    const bool allWeapons = CounterRules(self, other, frame);
    CollectionAchievements(self, other, frame, allWeapons);
    return result;
}
