// The key-cap pictures of the tutorial's control board and their widths, by
// key code: every key a player can bind has a picture; anything else gets
// the blank cap 3116 and the narrow width.
#include <iterator>

#include "game/GameMediaRefs.h"
#include "game/TutorialCalls.h"
#include "game/common/GameScript.h"

namespace tutorial_buttons {

struct KeyCap {
    double code;
    game::SpriteIndex sprite;
};

// Digits, letters (Y sits between I and J in the sprite order), arrows and
// the named keys.
constexpr KeyCap kCaps[] = {
    {48, 3117},  {49, 3118},  {50, 3119},  {51, 3120},  {52, 3121},  {53, 3122},  {54, 3123},  {55, 3124},
    {56, 3125},  {57, 3126},  {65, 3127},  {66, 3128},  {67, 3129},  {68, 3130},  {69, 3131},  {70, 3132},
    {71, 3133},  {72, 3134},  {73, 3135},  {89, 3136},  {74, 3137},  {75, 3138},  {76, 3139},  {77, 3140},
    {78, 3141},  {79, 3142},  {80, 3143},  {81, 3144},  {82, 3145},  {83, 3146},  {84, 3147},  {85, 3148},
    {86, 3149},  {87, 3150},  {88, 3151},  {90, 3152},  {38, 3153},  {40, 3154},  {37, 3155},  {39, 3156},
    {164, 3157}, {165, 3158}, {8, 3159},   {162, 3160}, {163, 3161}, {46, 3162},  {35, 3163},  {36, 3164},
    {45, 3165},  {34, 3166},  {33, 3167},  {9, 3168},   {16, 3169},  {32, 3170},
};
static_assert(std::size(kCaps) == 54);

struct KeyWidth {
    double code;
    double width;
};

// Only the wide caps; every other key is as narrow as a letter.
constexpr KeyWidth kWidths[] = {
    {164, 21}, {165, 22}, {8, 21},  {162, 26}, {163, 27}, {46, 15}, {35, 17},
    {36, 22},  {45, 27},  {34, 33}, {33, 22},  {9, 17},   {16, 24}, {32, 24},
};
static_assert(std::size(kWidths) == 14);

constexpr double kBlankCap = 3116;
constexpr double kNarrow = 11;

// The key code of the one argument; false for a missing or non-numeric one.
inline bool Code(const ScriptValue* key, double* code) {
    if (!key || !script::IsNumber(*key)) return false;
    *code = ScriptValue_ToReal(*key);
    return true;
}

}  // namespace tutorial_buttons

ScriptValue* tsl_Script_GetTutorialButtonSprite(CInstance*, CInstance*, ScriptValue* result, int argc,
                                                ScriptValue** args) {
    const tutorial::GetTutorialButtonSpriteParams params(argc, args);
    using namespace tutorial_buttons;
    script::Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    double code = 0;
    double sprite = kBlankCap;
    if (Code(params.key(), &code)) {
        for (const KeyCap& k : kCaps) {
            if (script::Eq(code, k.code)) {
                sprite = k.sprite;
                break;
            }
        }
    }
    result->SetReal(sprite);
    return result;
}

ScriptValue* tsl_Script_GetTutorialButtonWidth(CInstance*, CInstance*, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    const tutorial::GetTutorialButtonWidthParams params(argc, args);
    using namespace tutorial_buttons;
    script::Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    double code = 0;
    double width = kNarrow;
    if (Code(params.key(), &code)) {
        for (const KeyWidth& k : kWidths) {
            if (script::Eq(code, k.code)) {
                width = k.width;
                break;
            }
        }
    }
    result->SetReal(width);
    return result;
}
