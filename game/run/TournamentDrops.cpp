// A tournament round's two extra rules: boxes drop into the arena one after
// another with a cooldown between them, and in the spear mode no more spears
// lie about than there are living players to hold them.
#include "game/EffectsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kTournamentBoxes = game::object::o_tournament_boxes;
constexpr int32_t kSpear = game::object::o_spear;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr double kSpearMode = 4;
constexpr double kSmokeDepth = -999;

}  // namespace

void TournamentBoxDrops(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    if (Ne(GetGlobal(var::t_on), 1)) return;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kLevelGenerator))) return;
    if (Ne(GetGlobal(var::level_start), 1) || Ne(GetGlobal(var::levelend), 0)) return;
    const double most = GetGlobal(var::max_boxes);
    if (Eq(most, 0) || !Lt(GetGlobal(var::boxes), most) || Ne(GetGlobal(var::can_drop), 1)) return;
    SetGlobal(var::can_drop, 0);
    const double dropped = GetGlobal(var::boxes) + 1;
    SetGlobal(var::boxes, dropped);
    // The last box starts no cooldown, so nothing lets another one drop.
    if (Ne(dropped, most)) SetOf(kTournamentBoxes, var::delta_alarm, GetGlobal(var::box_cooldown) * QfSpeed(), 0);
    Value r;
    effects::BoxDrop(self, other, r);
}

void SpearCap(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (Ne(GetGlobal(var::t_on), 1) || Ne(GetGlobal(var::tournament), kSpearMode)) return;
    const double spears = BuiltinReal(self, other, builtin::instance_number, kSpear);
    if (!Gt(spears + locals.spearHolders, locals.living)) return;
    // One random spear per step: one in flight is left alone and the next
    // step draws again.
    const double pick = BuiltinReal(self, other, builtin::irandom, spears - 1);
    const double found = BuiltinReal(self, other, builtin::instance_find, kSpear, pick);
    if (found < kFirstInstanceId) return;
    const auto spear = static_cast<int32_t>(found);
    if (Ne(GetOf(spear, var::bullet_speed), 0)) return;
    // Only an instance: a spear without a shadow must not take every
    // instance of the object its 0 would name.
    const double shadow = GetOf(spear, var::shadow);
    Value r;
    if (shadow >= kFirstInstanceId) Builtin(self, other, r, builtin::instance_destroy, shadow);
    With(self, other, spear, [&] {
        // Where the puffs go is read before the spear is asked to go.
        const double x = Get(self, var::x), y = Get(self, var::y);
        Builtin(self, other, r, builtin::instance_destroy);
        const double puffs = BuiltinReal(self, other, builtin::choose, 3, 5);
        for (double k = 0; Lt(k, puffs); k += 1) {
            const double px = x + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
            const double py = y + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
            Builtin(self, other, r, builtin::instance_create_depth, px, py, kSmokeDepth, kSmoke);
        }
    });
}

}  // namespace runstate
