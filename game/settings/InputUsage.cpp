// Which devices the players of a run use, for the button hints beside the
// controller's prompts: popup_use_keyboard when one of them is the keyboard
// player, popup_use_controller when another has a gamepad.
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayerObject = game::object::o_Player;
constexpr int32_t kPlayerSlots = 4;

// The player_number of the live o_Player the slot names, or false: an id
// naming no such player (one that has gone, or never was) would index
// set_player_pad with undefined, and a number outside 0 to 3 past its end.
bool PlayerNumber(CInstance* self, CInstance* other, double id, int32_t* number) {
    if (id < kFirstInstanceId) return false;
    if (!script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id))) return false;
    const auto selector = static_cast<int32_t>(id);
    if (!script::Eq(script::GetOf(selector, var::object_index), kPlayerObject)) return false;
    const double n = script::GetOf(selector, var::player_number);
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        if (script::Eq(n, i)) {
            *number = i;
            return true;
        }
    return false;
}

}  // namespace

// Run by o_MainController.
ScriptValue* tsl_Script_InputUsage(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const VariableRefEntry* slots[kPlayerSlots] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                   &var::player3_id};
    const double keyboard = script::GetGlobal(var::with_keyboard);
    frame.Line(1);
    double useKeyboard = 0;
    for (const VariableRefEntry* slot : slots) {
        int32_t number = -1;
        if (PlayerNumber(self, other, script::Get(self, *slot), &number) && script::Eq(number, keyboard)) {
            useKeyboard = 1;
            break;
        }
    }
    script::Set(self, var::popup_use_keyboard, useKeyboard);
    frame.Line(2);
    double useController = 0;
    for (const VariableRefEntry* slot : slots) {
        int32_t number = -1;
        if (PlayerNumber(self, other, script::Get(self, *slot), &number) && script::Ne(number, keyboard) &&
            script::Ne(script::GetGlobal(var::set_player_pad, number), -1)) {
            useController = 1;
            break;
        }
    }
    script::Set(self, var::popup_use_controller, useController);
    return result;
}
