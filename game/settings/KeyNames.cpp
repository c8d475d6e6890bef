// The 54 keys that can be bound, by name and by key code (the Windows
// virtual-key codes the keyboard built-ins use), both ways, and the check
// that a key is not bound to another binding already.
#include <cstring>
#include <iterator>

#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;

struct KeyName {
    const char* name;
    double code;
};

// The order the lookups test; names and codes are each unique.
constexpr KeyName kKeyNames[] = {
    {"0", 48},      {"1", 49},     {"2", 50},      {"3", 51},       {"4", 52},      {"5", 53},
    {"6", 54},      {"7", 55},     {"8", 56},      {"9", 57},       {"A", 65},      {"B", 66},
    {"C", 67},      {"D", 68},     {"E", 69},      {"F", 70},       {"G", 71},      {"H", 72},
    {"I", 73},      {"J", 74},     {"K", 75},      {"L", 76},       {"M", 77},      {"N", 78},
    {"O", 79},      {"P", 80},     {"Q", 81},      {"R", 82},       {"S", 83},      {"T", 84},
    {"U", 85},      {"V", 86},     {"W", 87},      {"X", 88},       {"Y", 89},      {"Z", 90},
    {"UP", 38},     {"LEFT", 37},  {"DOWN", 40},   {"RIGHT", 39},   {"SPACE", 32},  {"ALT-L", 164},
    {"ALT-R", 165}, {"CTRL-L", 162}, {"CTRL-R", 163}, {"BKSP", 8},  {"TAB", 9},     {"SHIFT", 16},
    {"PGUP", 33},   {"PGDOWN", 34}, {"END", 35},   {"INSERT", 45},  {"HOME", 36},   {"DEL", 46},
};
static_assert(std::size(kKeyNames) == 54);

constexpr double kNoCode = -1;
constexpr const char* kNoName = ":(";

using script::IsNumber;

// The code variables by binding number.
const VariableRefEntry* const kBindings[] = {
    &var::bind_key_action,    &var::bind_key_up,        &var::bind_key_down,     &var::bind_key_left,
    &var::bind_key_right,     &var::bind_key_aim_up,    &var::bind_key_aim_down, &var::bind_key_aim_left,
    &var::bind_key_aim_right, &var::bind_key_nmm_fire,  &var::bind_key_nmm_ability,
};

}  // namespace

// (name): the key code of the name, compared byte for byte; -1 for a name not in the table.
ScriptValue* tsl_Script_SetKeyNumber(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const settings::SetKeyNumberParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const char* name = params.key_name() ? params.key_name()->GetStringText() : nullptr;
    if (name)
        for (const KeyName& k : kKeyNames)
            if (std::strcmp(k.name, name) == 0) {
                result->SetReal(k.code);
                return result;
            }
    frame.Line(2);
    result->SetReal(kNoCode);
    return result;
}

// (code): the name of the key code; ":(" for a code not in the table.
ScriptValue* tsl_Script_SetKeyText(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const settings::SetKeyTextParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (params.key_code() && IsNumber(*params.key_code())) {
        const double code = params.key_code_real();
        for (const KeyName& k : kKeyNames)
            if (script::Eq(k.code, code)) {
                result->SetString(k.name);
                return result;
            }
    }
    frame.Line(2);
    result->SetString(kNoName);
    return result;
}

// (code): 1 when a binding other than the one being changed has the code.
ScriptValue* tsl_Script_CheckDuplicateKey(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const settings::CheckDuplicateKeyParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const bool numeric = params.key_value() && IsNumber(*params.key_value());
    const double code = numeric ? params.key() : 0.0;
    const double changing = script::GetGlobal(var::rebind_key_number);
    bool duplicate = false;
    frame.Line(2);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBindings)); ++i) {
        ScriptValue bound;
        bound.InitUnset();
        script::ReadGlobal(kBindings[i]->slot, bound);
        if (numeric && IsNumber(bound) && script::Eq(ScriptValue_ToReal(bound), code) && script::Ne(changing, i))
            duplicate = true;
        bound.Free();
    }
    frame.Line(3);
    result->SetReal(duplicate ? 1 : 0);
    return result;
}
