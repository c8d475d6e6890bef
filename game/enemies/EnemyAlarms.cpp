// The enemy's delta-time alarms other than the attack start (alarm 7): most
// end a timed condition of its states by setting one flag back; alarm 2 tries
// every few seconds to hang a critical mark over the enemy.
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace enemies_alarms_code {

constexpr int32_t kAbilityCritical = game::object::o_ability_critical;

// An alarm that only writes its flag, whatever the flag held.
inline ScriptValue* WriteFlag(const char* name, CInstance* self, const VariableRefEntry& flag, double value,
                              ScriptValue* result) {
    script::Frame frame(name);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, flag, value);
    return result;
}

}  // namespace enemies_alarms_code


// No enemy script arms alarm 0; it is there to be counted like the others.
ScriptValue* tsl_Script_EnemyAlarm0(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    return result;
}

ScriptValue* tsl_Script_EnemyAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    return enemies_alarms_code::WriteFlag("tsl_Script_EnemyAlarm1", self, game::var::check_player, 1, result);
}

ScriptValue* tsl_Script_EnemyAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemies_alarms_code;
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
    if (Ne(Get(self, var::critical), 0)) return result;
    if (Ne(Get(self, var::seagull_bomb), 0)) return result;
    frame.Line(4);
    if (Gt(BuiltinReal(self, other, builtin::irandom, 99), 9)) return result;
    frame.Line(5);
    if (Gt(BuiltinReal(self, other, builtin::instance_number, kAbilityCritical), 1)) return result;
    frame.Line(6);
    const double mark =
        BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                    Get(self, var::y) - Get(self, var::mumble_dist) - 1, Get(self, var::depth), kAbilityCritical);
    Set(self, var::pl_ability_item, mark);
    frame.Line(7);
    SetOf(Real_ToInt32(mark), var::owner, double(self->id));
    frame.Line(8);
    Set(self, var::critical, 1);
    return result;
}

ScriptValue* tsl_Script_EnemyAlarm3(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    return enemies_alarms_code::WriteFlag("tsl_Script_EnemyAlarm3", self, game::var::dont_use_los, 0, result);
}

ScriptValue* tsl_Script_EnemyAlarm4(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    return enemies_alarms_code::WriteFlag("tsl_Script_EnemyAlarm4", self, game::var::choose_where_to_go, 1, result);
}

ScriptValue* tsl_Script_EnemyAlarm5(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    return enemies_alarms_code::WriteFlag("tsl_Script_EnemyAlarm5", self, game::var::runaway, 0, result);
}

ScriptValue* tsl_Script_EnemyAlarm6(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    return enemies_alarms_code::WriteFlag("tsl_Script_EnemyAlarm6", self, game::var::dont_go_to_player, 0, result);
}

// Only a gunner's shot wait ends here; an enemy without a gun keeps its flag.
ScriptValue* tsl_Script_EnemyAlarm8(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::have_gun), 1) && Eq(Get(self, var::shot_delay), 1)) Set(self, var::shot_delay, 0);
    return result;
}

ScriptValue* tsl_Script_EnemyAlarm9(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    return enemies_alarms_code::WriteFlag("tsl_Script_EnemyAlarm9", self, game::var::shot_multi_delay, 0, result);
}
