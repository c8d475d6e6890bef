// The four crosshairs, one per player colour: made by the player, they take
// their player from their own object's name and their sprite from the
// crosshair style and the number of players; beyond that they only pause.
// The player's ground shadow, made with them, draws in the area's shadow
// colour like every other shadow.
#include <cstdint>
#include <cstring>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
using namespace script;

// The position here is the player number, and one more than it is the column in kSprites, so both
// lists must keep the order red, blue, green, yellow.
constexpr const char* kNames[4] = {"o_crosshair_red", "o_crosshair_blue", "o_crosshair_green", "o_crosshair_yellow"};
// Sets the row count of kSprites and the range of styles CrosshairCreate looks for, so a new style
// needs a row and a higher count together.
constexpr int32_t kStyles = 8;

// Per style: the one-player sprite, then players 0 to 3 (red, blue, green,
// yellow). Data, not a formula: the numbers skip 936 and 942.
constexpr double kSprites[kStyles][5] = {
    {game::sprite::s_crosshair_1_white, game::sprite::s_crosshair_1_red, game::sprite::s_crosshair_1_blue,
     game::sprite::s_crosshair_1_green, game::sprite::s_crosshair_1_yellow},
    {game::sprite::s_crosshair_2_white, game::sprite::s_crosshair_2_red, game::sprite::s_crosshair_2_blue,
     game::sprite::s_crosshair_2_green, game::sprite::s_crosshair_2_yellow},
    {game::sprite::s_crosshair_3_white, game::sprite::s_crosshair_3_red, game::sprite::s_crosshair_3_blue,
     game::sprite::s_crosshair_3_green, game::sprite::s_crosshair_3_yellow},
    {game::sprite::s_crosshair_4_white, game::sprite::s_crosshair_4_red, game::sprite::s_crosshair_4_blue,
     game::sprite::s_crosshair_4_green, game::sprite::s_crosshair_4_yellow},
    {game::sprite::s_crosshair_5_white, game::sprite::s_crosshair_5_red, game::sprite::s_crosshair_5_blue,
     game::sprite::s_crosshair_5_green, game::sprite::s_crosshair_5_yellow},
    {game::sprite::s_crosshair_6_white, game::sprite::s_crosshair_6_red, game::sprite::s_crosshair_6_blue,
     game::sprite::s_crosshair_6_green, game::sprite::s_crosshair_6_yellow},
    {game::sprite::s_crosshair_7_white, game::sprite::s_crosshair_7_red, game::sprite::s_crosshair_7_blue,
     game::sprite::s_crosshair_7_green, game::sprite::s_crosshair_7_yellow},
    {game::sprite::s_crosshair_8_white, game::sprite::s_crosshair_8_red, game::sprite::s_crosshair_8_blue,
     game::sprite::s_crosshair_8_green, game::sprite::s_crosshair_8_yellow},
};

// Runs a script by its row number and drops what it returns; r is there to give the call somewhere
// to write its result.
void Run(CInstance* self, CInstance* other, int32_t row) {
    Value r;
    Script(self, other, r, row);
}

}  // namespace

// Serves all four crosshair objects: it works out the player from the name of the object it runs
// for, then picks the sprite. The player number has to be settled first, because it selects the
// sprite's column.
ScriptValue* tsl_Script_CrosshairCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Stays 0 when the name matches none of kNames, so such an object is treated as the red
    // player's.
    Set(self, var::player_number, 0);
    frame.Line(4);
    {
        Value name;
        Builtin(self, other, name, game::builtin::object_get_name, Get(self, var::object_index));
        // The text is taken only from a string; for another kind it stays null, which ends the
        // loop below before strcmp could read it.
        const char* text = name->Kind() == kKindString ? name->GetStringText() : nullptr;
        for (int32_t n = 0; text && n < 4; ++n) {
            if (std::strcmp(text, kNames[n]) == 0) {
                Set(self, var::player_number, n);
                break;
            }
        }
    }
    frame.Line(5);
    // A style that equals none of 0 to 7 leaves sprite_index as it was.
    const double style = GetGlobal(var::crosshair_style);
    for (int32_t s = 0; s < kStyles; ++s) {
        if (!Eq(style, s)) continue;
        // Example: style 2 with three players and o_crosshair_green gives player 2, so
        // kSprites[2][3], s_crosshair_3_green. With one player the same style gives column 0,
        // s_crosshair_3_white, whatever the colour of the object.
        const auto player = static_cast<int32_t>(Get(self, var::player_number));
        // player_number is 0 to 3 here: only this script set it.
        Set(self, var::sprite_index, Gt(GetGlobal(var::players), 1) ? kSprites[s][1 + player] : kSprites[s][0]);
        break;
    }
    return result;
}

// The Create and Step events are the same for each colour; what sets the four objects apart is the
// object name that CrosshairCreate looks up.
void tsl_Object_o_crosshair_red_Create_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::CrosshairCreate);
}
void tsl_Object_o_crosshair_red_Step_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::PauseStep);
}
void tsl_Object_o_crosshair_blue_Create_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::CrosshairCreate);
}
void tsl_Object_o_crosshair_blue_Step_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::PauseStep);
}

void tsl_Object_o_crosshair_green_Create_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::CrosshairCreate);
}
void tsl_Object_o_crosshair_green_Step_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::PauseStep);
}
void tsl_Object_o_crosshair_yellow_Create_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::CrosshairCreate);
}
void tsl_Object_o_crosshair_yellow_Step_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::PauseStep);
}

void tsl_Object_o_shadow_player_Draw_0(CInstance* self, CInstance* other) {
    Frame frame(__func__);
    Run(self, other, game::row::ShadowColor);
}
