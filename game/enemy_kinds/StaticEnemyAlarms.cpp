// The pop-up enemy's three delta-time alarms: alarm 0 lets the type act
// again (the emerger comes up, the caster and the spawner may attack),
// alarm 1 ends the lightning caster's strike, and alarm 2 tries every few
// seconds to hang a critical mark over a living enemy, until one hangs.
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace static_enemy_alarms {

constexpr int32_t kAbilityCritical = game::object::o_ability_critical;
constexpr double kEmerger = 1, kCaster = 2, kSpawner = 4;

}  // namespace static_enemy_alarms

ScriptValue* tsl_Script_EnemyStaticAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace static_enemy_alarms;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double type = Get(self, var::enemy_type);
    if (Eq(type, kEmerger)) {
        Set(self, var::make_appear, 1);
    } else if (Eq(type, kCaster)) {
        Set(self, var::can_attack, 1);
    } else if (Eq(type, kSpawner)) {
        // Once the level is over the spawner releases nothing more.
        if (Eq(GetGlobal(var::levelend), 0)) Set(self, var::can_attack, 1);
    }
    return result;
}

ScriptValue* tsl_Script_EnemyStaticAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace static_enemy_alarms;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::enemy_type), kCaster)) Set(self, var::attack_end, 1);
    return result;
}

ScriptValue* tsl_Script_EnemyStaticAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace static_enemy_alarms;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A dead enemy ends the chain: no mark and no next try.
    if (!Gt(Get(self, var::enemy_lives), 0)) return result;
    frame.Line(2);
    const double wait = BuiltinReal(self, other, builtin::random_range, 3, 5) * QfSpeed();
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 2);
    frame.Line(3);
    if (!Eq(Get(self, var::critical), 0)) return result;
    if (!Lt(BuiltinReal(self, other, builtin::irandom, 99), 20)) return result;
    frame.Line(4);
    const double mark =
        BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                    Get(self, var::y) - Get(self, var::mumble_dist) - 1, Get(self, var::depth), kAbilityCritical);
    Set(self, var::pl_ability_item, mark);
    SetOf(Real_ToInt32(mark), var::owner, double(self->id));
    Set(self, var::critical, 1);
    return result;
}
