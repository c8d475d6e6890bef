// The console test, the menu numbering for the platform, the button prompts
// and controller scheme per platform, the popup stone and cursors, the
// countdown and the row of menu hints.
#include "game/GameMediaRefs.h"
#include "game/MainMenuCalls.h"
#include "game/controller/ControllerCreateLate.h"

namespace controller {

namespace {

namespace sprite = game::sprite;

// One platform's prompts, scheme and positions. The constants below fill it by position, so a
// field added or moved here must be added or moved in all four of them, and WriteLayout must store
// it. The array sizes 2 and 3 are also the loop bounds in WriteLayout.
struct Layout {
    game::SpriteIndex button1, button2, button3, button4, scheme;
    double schemeX, schemeY;
    double layX[2];
    double layY[3];
    game::SpriteIndex logPageDown;
};
// The PC, os_type 14, os_type 21 and the other console (15).
constexpr Layout kPc = {sprite::s_hint_pad_1, sprite::s_hint_pad_2, sprite::s_hint_pad_3,
    sprite::s_hint_pad_4, sprite::s_controller_scheme_pc,
    144, 74, {106, 184}, {80, 104, 128}, sprite::s_log_page_down_pc};
// Shares the PC's positions; only the sprites differ.
constexpr Layout kConsole14 = {sprite::s_hint_playstation_1, sprite::s_hint_playstation_2, sprite::s_hint_playstation_3,
    sprite::s_hint_playstation_4, sprite::s_controller_scheme_playstation,
    144, 74, {106, 184}, {80, 104, 128}, sprite::s_log_page_down_playstation};
// The one layout with positions of its own: the scheme sits at y 52 instead of 74, and the columns
// are wider apart, 85 and 205 against 106 and 184.
constexpr Layout kConsole21 = {sprite::s_hint_switch_1, sprite::s_hint_switch_2, sprite::s_hint_switch_3,
    sprite::s_hint_switch_4, sprite::s_controller_scheme_switch,
    144, 52, {85, 205}, {83, 113, 137}, sprite::s_log_page_down_switch};
// Equal to kPc except for the last sprite, the log's page-down prompt.
constexpr Layout kOtherConsole = {sprite::s_hint_pad_1, sprite::s_hint_pad_2, sprite::s_hint_pad_3,
    sprite::s_hint_pad_4, sprite::s_controller_scheme_pc,
    144, 74, {106, 184}, {80, 104, 128}, sprite::s_log_page_down_console};

// Stores one layout in the controller, thirteen stores in a fixed order. The comma runs line()
// before its store, so the line count advances in step with the fields; a store added or dropped
// here shifts the numbers of those after it.
void WriteLayout(CInstance* self, late::Lines& line, const Layout& l) {
    using namespace script;
    namespace var = game::var;
    line(), Set(self, var::btn_button1, l.button1);
    line(), Set(self, var::btn_button2, l.button2);
    line(), Set(self, var::btn_button3, l.button3);
    line(), Set(self, var::btn_button4, l.button4);
    line(), Set(self, var::controller_layout, l.scheme);
    line(), Set(self, var::con_lay_scheme_x, l.schemeX);
    line(), Set(self, var::con_lay_scheme_y, l.schemeY);
    // The comma expression is the whole loop body, so line() and the store both run on each pass.
    // Split into two statements, they would need braces.
    for (int32_t i = 0; i < 2; ++i) line(), Set(self, var::con_lay_x, l.layX[i], i);
    for (int32_t i = 0; i < 3; ++i) line(), Set(self, var::con_lay_y, l.layY[i], i);
    line(), Set(self, var::btn_log_page_down, l.logPageDown);
}

}  // namespace

double EngineOsType(CInstance* self) { return script::Get(self, game::var::os_type); }

void CreateControllerLayouts(CInstance* self, CInstance* other, script::Frame& frame) {
    CreateControllerLayoutsOn(self, other, frame, EngineOsType);
}

// The platform number comes from a function, so a caller can run the same steps for another
// platform. It is called once, and a second time when os_console is not 0, so it must give the
// same answer both times.
void CreateControllerLayoutsOn(CInstance* self, CInstance* other, script::Frame& frame, double (*osType)(CInstance*)) {
    using namespace script;
    namespace var = game::var;
    namespace row = game::row;
    late::Lines line(frame, 726, 838);

    // 21 has no engine constant; 14 and 15 are the two named consoles.
    line.At(726);
    const double os = osType(self);
    const bool console = Eq(os, 21) || Eq(os, 14) || Eq(os, 15);
    line.At(console ? 727 : 733), SetGlobal(var::os_console, console ? 1 : 0);

    line.At(738);
    Value r;
    main_menu::MainMenuContentNum(self, other, r);

    line.At(740);
    // Reads the global back instead of using the local console, so the branch follows what the
    // global holds after the menu call above.
    if (Eq(GetGlobal(var::os_console), 0)) {
        WriteLayout(self, line, kPc);
    } else {
        line.At(754);
        const double again = osType(self);
        if (Eq(again, 14)) {
            WriteLayout(self, line, kConsole14);
        } else if (Eq(again, 21)) {
            line.At(769);
            WriteLayout(self, line, kConsole21);
        } else {
            // Reached by 15, and by any number other than 14 and 21.
            line.At(783);
            WriteLayout(self, line, kOtherConsole);
        }
    }

    // The popup stone starts hidden above the screen.
    line.At(803), Set(self, var::popup_stone_y_max, 39);
    line(), Set(self, var::popup_stone_y_min, -250);
    line(), Set(self, var::popup_stone_x, 95);
    // Copies the minimum stored two lines up, so that store must come first; the stone starts at
    // -250.
    line(), Set(self, var::popup_stone_y_current, Get(self, var::popup_stone_y_min));
    line(), Set(self, var::popup_close, 0);
    line(), Set(self, var::popup_end, 0);
    line(), Set(self, var::popup_time, 0);
    line(), Set(self, var::popup_lerp, 0.4);

    line(), SetGlobal(var::popup_content, 0);
    line(), SetGlobal(var::popup_index, 0);
    line(), SetGlobal(var::popup_h_index, 0);
    line(), SetGlobal(var::popup_h2_index, 0, 0);
    line(), SetGlobal(var::popup_h2_index, 0, 1);
    line(), SetGlobal(var::popup_v_index, 1);

    for (const VariableRefEntry* v : {&var::popup_use_keyboard, &var::popup_use_controller, &var::play_unpause_sound,
                                      &var::mm_popup_mode, &var::mm_popup_appear, &var::mm_popup_disappear})
        line(), Set(self, *v, 0);

    line.At(826), SetGlobal(var::countdown_scale, 1);
    line(), SetGlobal(var::countdown_time, 6);
    line(), Set(self, var::countdown_change, 0);
    // Starts at the 6 stored in the global above, so changing that number changes both.
    line(), Set(self, var::countdown_current, GetGlobal(var::countdown_time));

    line.At(832), Set(self, var::player_use_gamepad, 0);
    line(), Set(self, var::ui_hints, 240);
    line(), Set(self, var::ui_hint_y, 245);
}

}  // namespace controller
