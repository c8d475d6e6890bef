// The eleven key bindings of the keyboard player: their codes taken from the
// start-up's staging map key_map into the globals the input script tests,
// and their names into the controller's display variables.
#include <iterator>

#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

struct Binding {
    const char* mapKey;            // the code variable's name, its key in key_map
    const VariableRefEntry* code;  // global
    const VariableRefEntry* text;  // on o_MainController
};

// In the order the scripts copy them (which has no visible effect).
const Binding kBindings[] = {
    {"bind_key_right", &var::bind_key_right, &var::bind_text_right},
    {"bind_key_left", &var::bind_key_left, &var::bind_text_left},
    {"bind_key_up", &var::bind_key_up, &var::bind_text_up},
    {"bind_key_down", &var::bind_key_down, &var::bind_text_down},
    {"bind_key_action", &var::bind_key_action, &var::bind_text_action},
    {"bind_key_aim_right", &var::bind_key_aim_right, &var::bind_text_aim_right},
    {"bind_key_aim_left", &var::bind_key_aim_left, &var::bind_text_aim_left},
    {"bind_key_aim_up", &var::bind_key_aim_up, &var::bind_text_aim_up},
    {"bind_key_aim_down", &var::bind_key_aim_down, &var::bind_text_aim_down},
    {"bind_key_nmm_fire", &var::bind_key_nmm_fire, &var::bind_text_nmm_fire},
    {"bind_key_nmm_ability", &var::bind_key_nmm_ability, &var::bind_text_nmm_ability},
};

}  // namespace

ScriptValue* tsl_Script_KeyBinding(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::Value map;
    script::ReadGlobal(var::key_map.slot, *map);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBindings)); ++i) {
        frame.Line(i + 1);
        script::Value code;
        script::Builtin(self, other, code, builtin::ds_map_find_value, map, kBindings[i].mapKey);
        script::WriteGlobal(kBindings[i].code->slot, *code);
    }
    return result;
}

// Run by o_MainController: each display variable gets its binding's key name.
ScriptValue* tsl_Script_KeyBindingText(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBindings)); ++i) {
        frame.Line(i + 1);
        script::Value code, name;
        script::ReadGlobal(kBindings[i].code->slot, *code);
        settings::SetKeyText(self, other, name, {.key_code = code});
        script::Write(self, kBindings[i].text->slot, *name);
    }
    return result;
}
