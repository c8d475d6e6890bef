// The key-cap pictures of the tutorial's control board and their widths, by
// key code: every key a player can bind has a picture; anything else gets
// the blank cap 3116 and the narrow width.
#include <iterator>

#include "game/GameMediaRefs.h"
#include "game/TutorialCalls.h"
#include "game/common/GameScript.h"

namespace tutorial_buttons {

// One row pairs a key code with its cap picture. The code is a double because the lookups compare
// it with script::Eq against a number taken from a script value.
struct KeyCap {
    double code;
    game::SpriteIndex sprite;
};

// Digits, letters (Y sits between I and J in the sprite order), arrows and
// the named keys.
constexpr KeyCap kCaps[] = {
    {48, game::sprite::s_tutorial_key_0},       {49, game::sprite::s_tutorial_key_1},
    {50, game::sprite::s_tutorial_key_2},       {51, game::sprite::s_tutorial_key_3},
    {52, game::sprite::s_tutorial_key_4},       {53, game::sprite::s_tutorial_key_5},
    {54, game::sprite::s_tutorial_key_6},       {55, game::sprite::s_tutorial_key_7},
    {56, game::sprite::s_tutorial_key_8},       {57, game::sprite::s_tutorial_key_9},
    {65, game::sprite::s_tutorial_key_a},       {66, game::sprite::s_tutorial_key_b},
    {67, game::sprite::s_tutorial_key_c},       {68, game::sprite::s_tutorial_key_d},
    {69, game::sprite::s_tutorial_key_e},       {70, game::sprite::s_tutorial_key_f},
    {71, game::sprite::s_tutorial_key_g},       {72, game::sprite::s_tutorial_key_h},
    {73, game::sprite::s_tutorial_key_i},       {89, game::sprite::s_tutorial_key_y},
    {74, game::sprite::s_tutorial_key_j},       {75, game::sprite::s_tutorial_key_k},
    {76, game::sprite::s_tutorial_key_l},       {77, game::sprite::s_tutorial_key_m},
    {78, game::sprite::s_tutorial_key_n},       {79, game::sprite::s_tutorial_key_o},
    {80, game::sprite::s_tutorial_key_p},       {81, game::sprite::s_tutorial_key_q},
    {82, game::sprite::s_tutorial_key_r},       {83, game::sprite::s_tutorial_key_s},
    {84, game::sprite::s_tutorial_key_t},       {85, game::sprite::s_tutorial_key_u},
    {86, game::sprite::s_tutorial_key_v},       {87, game::sprite::s_tutorial_key_w},
    {88, game::sprite::s_tutorial_key_x},       {90, game::sprite::s_tutorial_key_z},
    {38, game::sprite::s_tutorial_key_up},      {40, game::sprite::s_tutorial_key_down},
    {37, game::sprite::s_tutorial_key_left},    {39, game::sprite::s_tutorial_key_right},
    {164, game::sprite::s_tutorial_key_alt_l},  {165, game::sprite::s_tutorial_key_alt_r},
    {8, game::sprite::s_tutorial_key_bsp},      {162, game::sprite::s_tutorial_key_ctrl_l},
    {163, game::sprite::s_tutorial_key_ctrl_r}, {46, game::sprite::s_tutorial_key_dl},
    {35, game::sprite::s_tutorial_key_en},      {36, game::sprite::s_tutorial_key_hom},
    {45, game::sprite::s_tutorial_key_ins},     {34, game::sprite::s_tutorial_key_pgdn},
    {33, game::sprite::s_tutorial_key_pgu},     {9, game::sprite::s_tutorial_key_tb},
    {16, game::sprite::s_tutorial_key_shft},    {32, game::sprite::s_tutorial_key_spc},
};
// The 54 rows are 10 digits, 26 letters, 4 arrows and 14 named keys. The check catches a lost or
// extra row, but not a wrong code or a wrong picture.
static_assert(std::size(kCaps) == 54);

// Code and width of one cap, in the same units as the board's item offsets, since LayRow adds
// these widths straight onto an offset.
struct KeyWidth {
    double code;
    double width;
};

// Only the wide caps; every other key is as narrow as a letter.
constexpr KeyWidth kWidths[] = {
    {164, 21}, {165, 22}, {8, 21},  {162, 26}, {163, 27}, {46, 15}, {35, 17},
    {36, 22},  {45, 27},  {34, 33}, {33, 22},  {9, 17},   {16, 24}, {32, 24},
};
// These are the same 14 named keys that close kCaps. A new wide cap needs a row in both tables:
// with one only in kCaps its picture would be found, but the row layout would still space it as a
// narrow key.
static_assert(std::size(kWidths) == 14);

// Starting value of the sprite lookup, so a missing argument, a non-numeric one and an unlisted
// code all end here.
constexpr double kBlankCap = 3116;
// Digits, letters and arrows get this width by having no row in kWidths, and so does whatever is
// drawn with the blank cap.
constexpr double kNarrow = 11;

// The key code of the one argument; false for a missing or non-numeric one.
inline bool Code(const ScriptValue* key, double* code) {
    // The null test has to come first because IsNumber takes the dereferenced value. On false,
    // *code is left as it was, so callers must go by the return value.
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
    // A plain scan from the top. Code 89 passes the ten digits and A to I, then matches the Y row;
    // code 112 matches nothing and leaves 3116 in place. The codes are unique, so row order does
    // not change the answer.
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
    // Code 32 gives 24, while code 65 has no row and stays at 11. Without a usable code the scan
    // is skipped, which also gives 11, so a row can be laid out whatever the binding holds.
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
