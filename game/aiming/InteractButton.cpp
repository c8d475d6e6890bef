// The interact prompt that floats over each player: the keyboard player's key
// cap for the action binding, and the prompt object's events (it only pauses;
// the player places, shows and hides it).
#include <cstdint>

#include "game/CommonCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace interact_button {

// Codes map to their caps in runs; the letters skip the cap of Y, which
// sits between I and J, and Z comes after X.
struct CapRange {
    int32_t first, last;
    game::SpriteIndex sprite;  // codes first..last show sprite + (code - first)
};
constexpr CapRange kCaps[] = {
    {48, 57, 851},   // 0-9
    {65, 73, 861},   // A-I
    {74, 88, 871},   // J-X
    {89, 89, 870},   // Y
    {90, 90, 886},   // Z
    {38, 38, 887},   // up
    {37, 37, 889},   // left
    {40, 40, 888},   // down
    {39, 39, 890},   // right
    {32, 32, 904},   // space
    {164, 164, 891}, // left alt
    {165, 165, 892}, // right alt
    {162, 162, 895}, // left control
    {163, 163, 896}, // right control
    {8, 8, 893},     // backspace
    {9, 9, 905},     // tab
    {16, 16, 903},   // shift
    {33, 33, 902},   // page up
    {34, 34, 901},   // page down
    {35, 35, 898},   // end
    {45, 45, 900},   // insert
    {36, 36, 899},   // home
    {46, 46, 897},   // delete
};
constexpr double kNoCap = 894;  // a key without a cap of its own

double CapOf(double key) {
    for (const CapRange& c : kCaps)
        for (int32_t code = c.first; code <= c.last; ++code)
            if (script::Eq(key, code)) return c.sprite + (code - c.first);
    return kNoCap;
}

}  // namespace interact_button

ScriptValue* tsl_Script_SetInteractButtonSprite(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A binding that is no number names no key.
    script::Value key;
    const bool number = script::ReadGlobal(game::var::bind_key_action.slot, *key) && script::IsNumber(*key);
    result->SetReal(number ? interact_button::CapOf(key.Real()) : interact_button::kNoCap);
    return result;
}

void tsl_Object_o_ingame_button_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}

void tsl_Object_o_ingame_button_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
