// The developer's overlay, drawn last while dev_ui is 1: status lines in
// the top-left corner and the debug keys on a dark band near the bottom.
// The keys are texts only. The real frame rate is sampled anew each time
// the controller's alarm 1 asks for it, so the number stays readable.
#include <utility>

#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace hud {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kX = 10;
constexpr double kLeft = 0, kMiddle = 1;
// Colours keep red in the lowest byte, so 0x00FFFF is full red and green without blue, which is
// yellow.
constexpr double kWhite = 0xFFFFFF, kGrey = 0x808080, kYellow = 0x00FFFF, kBlack = 0;
constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr int32_t kSampleAlarm = 1;
// Counted in steps: at 60 steps a second the frame rate is sampled about six times a second.
constexpr double kSampleSteps = 10;

void Text(CInstance* self, CInstance* other, int32_t line, double y, const char* text) {
    HudLine(line);
    Call(self, other, builtin::draw_text, kX, y, text);
}

// A label and a value as `string` writes it, whatever the value holds.
void Line(CInstance* self, CInstance* other, int32_t line, double y, const char* label, const ScriptValue& value) {
    using namespace script;
    // One mark covers both the conversion and the draw, so a fault in either is recorded under the
    // same line.
    HudLine(line);
    // Join appends text, so the value goes through `string` first: 60 under the label "FPS: " is
    // drawn as "FPS: 60".
    Value text(label), shown;
    Builtin(self, other, shown, builtin::string, value);
    Join(text, shown.Get());
    Call(self, other, builtin::draw_text, kX, y, text);
}

// The value of a variable: the controller's or an engine variable (self),
// or a global.
void LineOfSelf(CInstance* self, CInstance* other, int32_t line, double y, const char* label,
                const VariableRefEntry& v) {
    // Read into a Value rather than as a number through Get, so a text or a flag reaches `string`
    // in its own kind.
    script::Value value;
    script::Read(self, v.slot, *value);
    Line(self, other, line, y, label, value.Get());
}
void LineOfGlobal(CInstance* self, CInstance* other, int32_t line, double y, const char* label,
                  const VariableRefEntry& v) {
    script::Value value;
    script::ReadGlobal(v.slot, *value);
    Line(self, other, line, y, label, value.Get());
}

struct KeyLine {
    // The middle of the text's height, since the overlay sets the vertical alignment to middle
    // before drawing.
    double y;
    const char* text;
};
// The runs of blanks line the second key of a line up in a second column.
constexpr KeyLine kKeys[] = {
    {205, "Debug keys:"},
    {211, "'R' - Loads next level in the area;   'T' - Reloads current level;"},
    {217, "'P' - Quick exit to Main Menu;        'L' - Switch to 3 FPS / 60 FPS (INGAME ONLY);"},
    {223, "'N' - Open all doors in the level;    'Y' - Creates an artefact in the shop;"},
    {229, "'U' - Give every player +20 coins;    'O' - Add 1 key to each player;"},
    {235, "'I' - Take all players coins;          'M' - +10 HP, +10 max HP;"},
    {241, "'J' - Spawn objects (P1);"},
};

}  // namespace

// Sets alignment and font itself but no colour or alpha at first, so the top lines take what the
// earlier blocks left. It ends with white, alpha 1, left and middle alignment and font 0 still
// set.
void DebugOverlay(CInstance* self, CInstance* other) {
    using namespace script;
    HudLine(2154);
    Call(self, other, builtin::draw_set_halign, kLeft);
    HudLine(2155);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    HudLine(2156);
    Call(self, other, builtin::draw_set_font, 0);
    HudLine(2158);
    // The flag is a one-shot request: it is cleared once served and the alarm is set again, so the
    // next sample waits for the alarm. While the overlay is not drawn a raised flag simply stays
    // up, and sampling resumes with the next draw.
    if (Eq(Get(self, var::show_fps), 1)) {
        HudLine(2159);
        Set(self, var::text_fps, BuiltinReal(self, other, builtin::round, Get(self, var::fps_real)));
        HudLine(2160);
        Set(self, var::show_fps, 0);
        HudLine(2161);
        Set(self, var::delta_alarm, kSampleSteps, kSampleAlarm);
    }
    LineOfSelf(self, other, 2163, 11, "Real FPS: ", var::text_fps);
    LineOfSelf(self, other, 2164, 17, "FPS: ", var::fps);
    LineOfSelf(self, other, 2165, 23, "Instances: ", var::instance_count);
    LineOfGlobal(self, other, 2166, 29, "Keyboard no: ", var::with_keyboard);
    HudLine(2168);
    // The three menu values are read only while the menu's object exists. Otherwise grey
    // placeholders fill the same heights, 39, 45 and 51, so the lines below do not move. Only that
    // branch changes the colour, hence its own return to white.
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kMainMenuGenerator))) {
        LineOfGlobal(self, other, 2169, 39, "Menu gamepad (T/F): ", var::menu_gamepad);
        LineOfGlobal(self, other, 2170, 45, "Keyboard free (T/F): ", var::menu_keyboard_free);
        LineOfSelf(self, other, 2171, 51, "No gamepad (T/F): ", var::player_use_gamepad);
    } else {
        HudLine(2173);
        Call(self, other, builtin::draw_set_colour, kGrey);
        Text(self, other, 2174, 39, "Main Menu only");
        Text(self, other, 2175, 45, "Main Menu only");
        Text(self, other, 2176, 51, "Main Menu only");
        HudLine(2177);
        Call(self, other, builtin::draw_set_colour, kWhite);
    }
    Value speed;
    // Argument 0 asks for the speed in frames per second rather than microseconds per frame.
    Builtin(self, other, speed, builtin::game_get_speed, 0);
    Line(self, other, 2179, 61, "Game Speed: ", speed.Get());
    Text(self, other, 2181, 75, "F1-30, F3-60, F4-20(min), F6-5, F5-restart");
    LineOfGlobal(self, other, 2182, 82, "GUN ('G'): ", var::dev_gun);
    LineOfGlobal(self, other, 2183, 89, "LEVEL WITHOUT ENEMIES ('H'): ", var::dev_no_enemies);
    LineOfGlobal(self, other, 2184, 96, "ABILITIES COOLDOWN 0.5 ('B'): ", var::dev_cooldown);
    LineOfGlobal(self, other, 2185, 103, "+1 LOOP NUMBER ('C'): ", var::loop_number);
    LineOfGlobal(self, other, 2187, 120, "Seed: ", var::seed);
    LineOfGlobal(self, other, 2188, 127, "Console: ", var::os_console);
    HudLine(2190);
    // Half opacity is for the band alone; without the return to 1 below, the key texts would be
    // see-through as well.
    Call(self, other, builtin::draw_set_alpha, 0.5);
    HudLine(2191);
    Call(self, other, builtin::draw_rectangle_color, 0, 200, 480, 246, kBlack, kBlack, kBlack, kBlack, 0);
    HudLine(2192);
    Call(self, other, builtin::draw_set_alpha, 1);
    HudLine(2194);
    Call(self, other, builtin::draw_set_colour, kYellow);
    int32_t line = 2195;
    for (const KeyLine& k : kKeys) Text(self, other, line++, k.y, k.text);
    HudLine(2203);
    Call(self, other, builtin::draw_set_colour, kWhite);
}

}  // namespace hud
