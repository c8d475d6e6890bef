// The player's ordinary state (script 289): its entry test and shared
// locals, then every section in a fixed order within one step. A section
// whose condition fails skips its own block; the only early return is the
// entry test. The sections live in the files MoveStateParts.h names.
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShopCrow = game::object::o_shop_crow;
constexpr int32_t kMachine = game::object::o_machine;
constexpr int32_t kAbilityAlarm = 2;  // delta_alarm entry of the ability cooldown
constexpr double kShopLocation = 2;   // level_location of the shop

bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

// The partner's copy is read in its own co-op check.
void TriggerState(CInstance* self) {
    using namespace script;
    Set(self, var::holding_trigger, Eq(Get(self, var::key_fire), 1) ? 1 : 0);
}

// The cage keeps the player with fewer lives from firing; tangled fingers
// keep a player from firing while its partner holds the trigger, as the
// partner's value stands when this player steps.
void CoopChecks(CInstance* self, MoveLocals& m) {
    using namespace script;
    MoveLine(142);
    const double partner = Get(self, var::player_coop);
    if (Eq(partner, -1)) return;
    const int32_t p = static_cast<int32_t>(partner);
    MoveLine(143);
    if (Eq(GetGlobal(var::artefact_cage), 1) && Gt(GetOf(p, var::player_lives), Get(self, var::player_lives))) {
        MoveLine(144);
        m.can_fire = 0;
    }
    MoveLine(148);
    if (Eq(GetGlobal(var::artefact_tangled_fingers), 1) && Eq(GetOf(p, var::holding_trigger), 1)) {
        MoveLine(149);
        m.can_fire = 0;
    }
}

bool FiringAllowed(const MoveLocals& m) {
    using namespace script;
    return Eq(GetGlobal(var::level_start), 1) && Eq(GetGlobal(var::levelend), 0) &&
           Eq(GetGlobal(var::can_use_weapon), 1) && Eq(m.can_fire, 1);
}

bool AbilityAllowed(CInstance* self) {
    using namespace script;
    return Eq(Get(self, var::key_ability), 1) && Eq(Get(self, var::ability_available), 1) &&
           Le(Get(self, var::delta_alarm, kAbilityAlarm), 0) &&
           Eq(GetGlobal(var::artefact_oblivion_stone, Real_ToInt32(Get(self, var::player_number))), 0);
}

bool DoorsAllowed(CInstance* self) {
    using namespace script;
    return Eq(GetGlobal(var::t_on), 0) && Eq(GetGlobal(var::all_doors_open), 1) &&
           Eq(Get(self, var::jump_in_door), 0) && Eq(GetGlobal(var::door_no_entry), 0);
}

}  // namespace
}  // namespace player_states

ScriptValue* tsl_Script_PlayerMoveState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace player_states;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::player_freeze), 1)) return result;
    MoveLocals m;
    frame.Line(2);
    m.dt = Dtr();
    Facing(self, other, m);
    MudFactor(self, other, m);
    Acceleration(self, other, m);
    SubstepMovement(self, other, m);
    WalkAnimationAndDust(self, other, m);
    frame.Line(138);
    TriggerState(self);
    frame.Line(140);
    m.can_fire = 1;
    CoopChecks(self, m);
    FiringBlockers(self, other, m);
    if (FiringAllowed(m)) Firing(self, other, m);
    frame.Line(407);
    if (AbilityAllowed(self)) AbilityUse(self, other, m);
    m.prompt_shown = 0;
    if (Eq(GetGlobal(var::level_location), kShopLocation) && Exists(self, other, kShopCrow)) {
        ShopRevive(self, other, m);
        ShopGuns(self, other, m);
        ShopCrowDeal(self, other, m);
    }
    if (Exists(self, other, kMachine) && Eq(m.prompt_shown, 0)) ShopMachine(self, other, m);
    m.door_enter = 0;
    if (DoorsAllowed(self)) LevelDoors(self, other, m);
    if (Eq(GetGlobal(var::t_on), 0)) FloorItems(self, other, m);
    return result;
}
