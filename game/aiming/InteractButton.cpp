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
    {48, 57, game::sprite::s_interact_key_0},         // 0-9
    {65, 73, game::sprite::s_interact_key_a},         // A-I
    {74, 88, game::sprite::s_interact_key_j},         // J-X
    {89, 89, game::sprite::s_interact_key_y},         // Y
    {90, 90, game::sprite::s_interact_key_z},         // Z
    {38, 38, game::sprite::s_interact_key_up},        // up
    {37, 37, game::sprite::s_interact_key_left},      // left
    {40, 40, game::sprite::s_interact_key_down},      // down
    {39, 39, game::sprite::s_interact_key_right},     // right
    {32, 32, game::sprite::s_interact_key_space},     // space
    {164, 164, game::sprite::s_interact_key_alt_l},   // left alt
    {165, 165, game::sprite::s_interact_key_alt_r},   // right alt
    {162, 162, game::sprite::s_interact_key_ctrl_l},  // left control
    {163, 163, game::sprite::s_interact_key_ctrl_r},  // right control
    {8, 8, game::sprite::s_interact_key_bksp},        // backspace
    {9, 9, game::sprite::s_interact_key_tab},         // tab
    {16, 16, game::sprite::s_interact_key_shift},     // shift
    {33, 33, game::sprite::s_interact_key_pgup},      // page up
    {34, 34, game::sprite::s_interact_key_pgdown},    // page down
    {35, 35, game::sprite::s_interact_key_end},       // end
    {45, 45, game::sprite::s_interact_key_insert},    // insert
    {36, 36, game::sprite::s_interact_key_home},      // home
    {46, 46, game::sprite::s_interact_key_del},       // delete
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
