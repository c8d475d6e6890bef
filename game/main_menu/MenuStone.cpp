// The stone sign's movement and its page switch: a page change sinks the sign,
// swaps page and cursor at the bottom and raises it with the new texts, with
// dust below it and a light shake; the menu stays locked while it moves.
#include "game/GameMediaRefs.h"
#include "game/MainMenuCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"

namespace menu_stone {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kTop = 0;
constexpr double kBottom = 105;
constexpr double kShadowBottom = 62;
constexpr double kTournamentPage = 4;
constexpr double kPlayModePage = 7;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kSinkSound = game::sound::snd_menu_stone_sink, kRiseSound = game::sound::snd_menu_stone_rise,
                 kSlowRiseSound = game::sound::snd_menu_stone_slow_rise;
constexpr double kPageChangeSpeed = 3;

// The bottom: the requested page and cursor take over and the new texts are
// written, so the sign rises with them.
void ArriveAtBottom(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(5);
    SetGlobal(var::stone_down, kBottom);
    Set(self, var::stone_move_up, 1);
    SetGlobal(var::menu_content, Get(self, var::new_menu_content));
    SetGlobal(var::menu_index, Get(self, var::new_menu_index));
    Set(self, var::play_stone_up_sound, 0);
    frame.Line(6);
    if (Eq(GetGlobal(var::menu_content), kTournamentPage)) {
        // The tournament page always opens on its first settings row.
        SetOf(menuscene::kMainMenuGenerator, var::menu_tournament, 1);
        SetGlobal(var::menu_index, 1);
        SetGlobal(var::menu_row_index, 0);
    } else {
        SetOf(menuscene::kMainMenuGenerator, var::menu_tournament, 0);
    }
    frame.Line(7);
    Value r;
    With(self, other, menuscene::kMainMenuGenerator, [&] { main_menu::MainMenuContent(self, other, r); });
    frame.Line(8);
    if (Eq(GetGlobal(var::menu_content), kPlayModePage)) {
        Value list, date;
        ReadGlobal(var::daily_played_list.slot, *list);
        Read(self, var::server_seed_date.slot, *date);
        const double at = BuiltinReal(self, other, builtin::ds_list_find_index, list, date);
        Set(self, var::daily_played, Ne(at, -1) ? 1 : 0);
    }
}

// Dust puffs at the stone below the sign: more of them when a step stands for
// several reference steps.
void Dust(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(15);
    Set(self, var::stone_smoke_step_current, Get(self, var::stone_smoke_step_current) + d);
    if (!Ge(Get(self, var::stone_smoke_step_current), 0.98 * Get(self, var::stone_smoke_step))) return;
    frame.Line(16);
    const double k = Gt(d, 1) ? d : 1;
    const double burst = BuiltinReal(self, other, builtin::choose, 1.0, 2.0);
    const double puffs = BuiltinReal(self, other, builtin::round, burst * k);
    for (double i = 0; Lt(i, puffs); ++i) {
        const double x = 210 + BuiltinReal(self, other, builtin::irandom, 124.0);
        const double y = 452 + BuiltinReal(self, other, builtin::irandom, 10.0);
        const double id = BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999.0, kSmoke);
        SetOf(static_cast<int32_t>(id), var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.2, 0.4));
    }
    frame.Line(17);
    Set(self, var::stone_smoke_step_current, 0);
}

void Shake(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(18);
    Set(self, var::stone_ss_frame_current, Get(self, var::stone_ss_frame_current) + d);
    if (!Ge(Get(self, var::stone_ss_frame_current), Get(self, var::stone_ss_frame))) return;
    frame.Line(19);
    SetGlobal(var::ss_amp, BuiltinReal(self, other, builtin::choose, 0.0, 1.0));
    SetGlobal(var::ss_f, 0.5);
    Set(self, var::stone_ss_frame_current, 0);
}

}  // namespace menu_stone

// (page, cursor): locks the menu and starts the sign's sinking; the page and
// cursor take over at the bottom. A missing or non-number argument asks for 0.
ScriptValue* tsl_Script_MenuStoneContentSwitch(CInstance* self, CInstance*, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    const main_menu::MenuStoneContentSwitchParams params(argc, args);
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    SetGlobal(var::menu_lock, 1);
    frame.Line(2);
    Set(self, var::stone_go, 1);
    frame.Line(3);
    Set(self, var::new_menu_content, script::NumberOr(params.content_value(), 0));
    frame.Line(4);
    Set(self, var::new_menu_index, script::NumberOr(params.index(), 0));
    return result;
}

// One step of the sign, run by the controller every step of the menu.
ScriptValue* tsl_Script_MenuStoneMovement(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace menu_stone;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double d = Dtr();
    frame.Line(2);
    if (!Eq(Get(self, var::stone_go), 1)) return result;
    frame.Line(3);
    if (Eq(GetGlobal(var::menu_lock), 0)) SetGlobal(var::menu_lock, 1);
    frame.Line(4);
    if (Eq(Get(self, var::stone_move_up), 0)) {
        Value r;
        if (Eq(Get(self, var::play_stone_up_sound), 0)) {
            settings::PlayNewSound(self, other, r, {.sound = kSinkSound, .priority = 10.0, .pitch = -1.0});
            Set(self, var::play_stone_up_sound, 1);
        }
        if (Gt(GetGlobal(var::stone_down), kBottom - Get(self, var::stone_speed) * d)) {
            ArriveAtBottom(self, other, frame);
        } else {
            frame.Line(9);
            SetGlobal(var::stone_down, GetGlobal(var::stone_down) + Get(self, var::stone_speed) * d);
        }
    }
    // Tested after the sinking, so the step that reaches the bottom also makes the first rise.
    frame.Line(10);
    if (Eq(Get(self, var::stone_move_up), 1)) {
        Value r;
        if (Eq(Get(self, var::play_stone_down_sound), 0)) {
            // The first, slow rise of the game grinds; a page change's rise has its own sound.
            const double sound = Eq(Get(self, var::stone_speed), kPageChangeSpeed) ? kRiseSound : kSlowRiseSound;
            settings::PlaySound(self, other, r, {.sound = sound, .priority = 10.0, .loop = 0.0, .pitch = -1.0});
            Set(self, var::play_stone_down_sound, 1);
        }
        frame.Line(11);
        if (Lt(GetGlobal(var::stone_down), kTop + Get(self, var::stone_speed) * d)) {
            frame.Line(12);
            SetGlobal(var::stone_down, kTop);
            Set(self, var::stone_move_up, 0);
            Set(self, var::stone_go, 0);
            SetGlobal(var::menu_lock, 0);
            Set(self, var::play_stone_down_sound, 0);
        } else {
            frame.Line(13);
            SetGlobal(var::stone_down, GetGlobal(var::stone_down) - Get(self, var::stone_speed) * d);
        }
    }
    frame.Line(14);
    SetGlobal(var::stone_shadow_down,
              BuiltinReal(self, other, builtin::round, kShadowBottom * GetGlobal(var::stone_down) / kBottom));
    Dust(self, other, frame, d);
    Shake(self, other, frame, d);
    return result;
}
