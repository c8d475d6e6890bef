// The main-menu state: one step of the menu as the controller runs it. The
// sign moves first, the screen fades in, the title logo goes once the view
// has come down to the menu, the menu figures are reset once after a return
// from the player selection, and then the input acts on the page shown.
#include "game/MainMenuCalls.h"
#include "game/PlayerSelectCalls.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_spine {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kLogo = game::object::o_logo;
constexpr double kMenuViewY = 437;       // the view's top once it shows the menu
constexpr double kFadeStep = 0.03;       // black cover's fall per reference step
constexpr double kNormalStoneSpeed = 3;  // a page change's speed

bool LogoExists(CInstance* self, CInstance* other) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, kLogo));
}

void FadeIn(CInstance* self, script::Frame& frame, double dt) {
    using namespace script;
    frame.Line(3);
    if (!Eq(Get(self, var::start_black), 1)) return;
    if (Gt(Get(self, var::black_alpha), 0)) {
        Set(self, var::black_alpha, Get(self, var::black_alpha) - kFadeStep * dt);
    } else {
        Set(self, var::black_alpha, 0);
        Set(self, var::start_black, 0);
    }
}

void RemoveLogo(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(4);
    if (!Ge(Get(self, var::game_room_yview), kMenuViewY) || !Eq(GetGlobal(var::mm_destroy_obj), 0)) return;
    // Only an instance id: a stray small number would name an object and the
    // block would destroy all of its instances.
    const double logo = Get(self, var::logo);
    if (logo >= kFirstInstanceId && logo < 2147483647.0) {
        Value r;
        With(self, other, static_cast<int32_t>(logo), [&] { Builtin(self, other, r, builtin::instance_destroy); });
    }
    SetGlobal(var::mm_destroy_obj, 1);
}

// Back from the player selection: the four figures go back to their hidden
// start state, once, as soon as the menu is unlocked.
void ResetFigures(CInstance* self, script::Frame& frame) {
    using namespace script;
    frame.Line(6);
    if (!Eq(Get(self, var::players_reset), 0) || !Eq(GetGlobal(var::menu_lock), 0)) return;
    CInstance* generator = menuscene::Generator();
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
        CInstance* figure = menuscene::MenuPlayer(generator, i);
        if (!figure) continue;
        Set(figure, var::active, 0);
        Set(figure, var::skin, -1);
        Set(figure, var::player_ready, 0);
        Set(figure, var::visible, 0);
    }
    SetGlobal(var::menu_keyboard_free, 1);
    Set(self, var::player_use_gamepad, 0);
    Set(self, var::get_start, 0);
    Set(self, var::set_start, 0);
    Set(self, var::players_reset, 1);
}

}  // namespace main_menu_spine

// The controller's state while the main menu is shown.
ScriptValue* tsl_Script_MainMenuState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace main_menu_spine;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    main_menu::MenuStoneMovement(self, other, r);
    frame.Line(2);
    main_menu_state::StateLocals s;
    s.dt = Dtr();
    FadeIn(self, frame, s.dt);
    RemoveLogo(self, other, frame);
    frame.Line(5);
    if (Eq(Get(self, var::stone_go), 0) && !LogoExists(self, other) &&
        !Eq(Get(self, var::stone_speed), kNormalStoneSpeed))
        Set(self, var::stone_speed, kNormalStoneSpeed);
    ResetFigures(self, frame);
    frame.Line(7);
    if (Eq(GetGlobal(var::menu_lock), 0) && !LogoExists(self, other)) {
        main_menu_state::Confirm(self, other, s);
        main_menu_state::CursorDown(self, other, s);
        main_menu_state::CursorUp(self, other, s);
        main_menu_state::ValueRight(self, other, s);
        main_menu_state::ValueLeft(self, other, s);
        main_menu_state::CreditsScroll(self, other, s);
        main_menu_state::DailyEntryGuard(self, other, s);
    }
    frame.Line(8);
    main_menu_state::SeedKeypad(self, other, s);
    frame.Line(9);
    main_menu_state::BackInput(self, other, s);
    frame.Line(10);
    if (Eq(Get(self, var::mm_popup_mode), 1)) player_select::PopupMode(self, other, r);
    return result;
}
