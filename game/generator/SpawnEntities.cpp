// The level's entity script: in a tournament the players spread over the
// arena; otherwise the hatch and the players at it, then the enemies, the
// layout's own on boss and special levels, random ones on area levels.
// The enemy placement grid ends here on every path.
#include "game/LayoutsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/generator/Spawning.h"

namespace generator::spawn {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kGridKind = 5;  // ds_exists kinds
// Ids of instances start here; anything below would name an object.

}  // namespace

void RemoveTrapsNear(CInstance* self, CInstance* other, double offset, double px, double py, double limit) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kSwampTrap))) return;
    With(self, other, kSwampTrap, [&] {
        const double d = BuiltinReal(self, other, builtin::point_distance, Get(self, var::x) + offset,
                                     Get(self, var::y) + offset, px, py);
        if (!Lt(d, limit)) return;
        // A trap whose spikes were never made would otherwise name object 0.
        Value spikes, r;
        Read(self, var::spikes.slot, *spikes);
        if (IsNumber(*spikes) && spikes.Real() >= kFirstInstanceId)
            With(self, other, static_cast<int32_t>(spikes.Real()),
                 [&] { Builtin(self, other, r, builtin::instance_destroy); });
        Builtin(self, other, r, builtin::instance_destroy);
    });
}

void FreePlaceGrid(CInstance* self, CInstance* other) {
    using namespace script;
    Value place, r;
    Read(self, var::enemy_place_grid.slot, *place);
    if (!IsNumber(*place)) return;
    if (Truth(BuiltinReal(self, other, builtin::ds_exists, place, kGridKind)))
        Builtin(self, other, r, builtin::ds_grid_destroy, place);
}

}  // namespace generator::spawn

ScriptValue* tsl_Script_SpawnEntities(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace generator::spawn;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const bool tournament = Eq(GetGlobal(var::t_on), 1);
    frame.Line(1);
    if (Eq(GetGlobal(var::tournament), 3) && tournament) PlaceSkullCentre(self, other);
    frame.Line(2);
    Set(self, var::player_number, 0);
    for (const VariableRefEntry* v :
         {&var::player0_created, &var::player1_created, &var::player2_created, &var::player3_created})
        Set(self, *v, 0);
    frame.Line(3);
    if (tournament) {
        PlaceArenaPlayers(self, other);
        FreePlaceGrid(self, other);
        return result;
    }
    frame.Line(4);
    SpawnLocals s;
    PlaceAtHatch(self, other, s);
    const Enemies enemies = CountEnemies(self, other, s);
    if (enemies == Enemies::kRandom) {
        PlaceRandomEnemies(self, other, s);
    } else if (enemies == Enemies::kLayout) {
        Value r;
        layouts::SwitchMaps(self, other, r, {.layout = Get(self, var::map_number), .pass = 6});
    }
    FreePlaceGrid(self, other);
    return result;
}
