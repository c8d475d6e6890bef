// The main menu's upkeep in the controller's step, while the menu's scene
// generator exists: before the state runs, the ambience gain, the camera pan
// between pages, the menu players' pads, the menu input and the countdown to
// the next daily run; after it, the hints' spacing and the repeat of held
// menu directions.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/ControllerCalls.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "game/controller/StepBlocks.h"

namespace controller {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMenuAmbience = game::sound::snd_menu_ambience;  // the menu's ambience loop
constexpr int32_t kMainMenuState = game::row::MainMenuState;
constexpr int32_t kSelectPlayersState = game::row::SelectPlayersState;
using menuscene::kMenuPlayers;

using menuscene::Generator;
using menuscene::FigureActive;
using menuscene::MenuPlayer;

void AmbienceGain(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::audio_is_playing, kMenuAmbience))) return;
    const double ambient = GetGlobal(var::menu_ambient);
    const double volume = GetGlobal(var::snd_volume);
    if (Eq(BuiltinReal(self, other, builtin::audio_sound_get_gain, ambient), volume)) return;
    Value r;
    Builtin(self, other, r, builtin::audio_sound_gain, ambient, volume, 0);
}

// A one-second pan on the smootherstep curve, timed by the frame's real time.
void CameraPan(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    if (Ne(Get(self, var::cam_stops), 0)) return;
    if (Eq(GetGlobal(var::menu_lock), 0)) SetGlobal(var::menu_lock, 1);
    const double d = 1.0 / (60.0 / dt);
    const double time = Get(self, var::cam_time);
    if (Lt(time + d, 1)) {
        const double t = time;
        const double e = t * t * t * (t * (t * 6 - 15) + 10);
        Set(self, var::game_room_yview,
            BuiltinReal(self, other, builtin::lerp, Get(self, var::cam_old_y), Get(self, var::cam_pos), e));
        Set(self, var::cam_time, time + d);
    } else {
        Set(self, var::game_room_yview, Get(self, var::cam_pos));
        Set(self, var::cam_stops, 1);
        SetGlobal(var::menu_lock, 0);
        Set(self, var::cam_old_y, Get(self, var::game_room_yview));
        Set(self, var::cam_time, 0);
    }
}

void GamepadFlags(CInstance* self, CInstance* generator) {
    using namespace script;
    bool anyPad = false;
    for (int32_t i = 0; i < kMenuPlayers; ++i) {
        const double pad = GetGlobal(var::player_gamepad, i);
        if (CInstance* player = MenuPlayer(generator, i)) Set(player, var::pad_num, pad);
        if (Ne(pad, -1)) anyPad = true;
    }
    SetGlobal(var::menu_gamepad, anyPad ? 1 : 0);
    const double keyboardPlayer = GetGlobal(var::with_keyboard);
    for (int32_t j = 0; j < kMenuPlayers; ++j) {
        CInstance* player = MenuPlayer(generator, j);
        const bool usesPad = FigureActive(player) && Ne(Get(player, var::pad_num), -1) &&
                             Ne(Get(player, var::player_number), keyboardPlayer);
        Set(self, var::player_use_gamepad, usesPad ? 1 : 0);
        if (usesPad) break;
    }
}

// The time to the next daily run as hours:minutes:seconds, never below zero.
void DailyCountdown(CInstance* self, CInstance* other) {
    using namespace script;
    if (Ne(GetGlobal(var::menu_content), 7) || Ne(Get(self, var::daily_played), 1)) return;
    const double now = BuiltinReal(self, other, builtin::get_timer);
    const double remaining = Get(self, var::server_new_daily_in) - (now - Get(self, var::current_time_now));
    const double secs = std::floor(std::max(1.0, remaining) / 1000000);
    const double seconds = std::fmod(secs, 60);
    const double minutes = std::trunc(std::fmod(secs, 3600) / 60);
    const double hours = std::trunc(secs / 3600);
    char text[64];
    std::snprintf(text, sizeof text, "%.0f:%s%.0f:%s%.0f", hours, Lt(minutes, 10) ? "0" : "", minutes,
                  Lt(seconds, 10) ? "0" : "", seconds);
    Value entry(text);
    WriteTo(kMainMenuGenerator, var::menu.slot, *entry, static_cast<int32_t>(Get(self, var::menu_story_daily)));
}

// The popup's spacing: wide for the first three lines of popup 3.
double PopupHints() {
    using namespace script;
    return Eq(GetGlobal(var::popup_content), 3) && Le(GetGlobal(var::popup_index), 2) ? 240 : 160;
}

// Whether any of the seven directions of one axis is pushed.
bool AnyPushed(CInstance* self, CInstance* generator, const VariableRefEntry& axis, const VariableRefEntry& key,
               const VariableRefEntry& key2) {
    using namespace script;
    if (Ne(Get(self, axis), 0) || Ne(Get(self, key), 0) || Ne(Get(self, key2), 0)) return true;
    for (int32_t i = 0; i < kMenuPlayers; ++i)
        if (CInstance* player = MenuPlayer(generator, i); player && Ne(Get(player, axis), 0)) return true;
    return false;
}

// A push takes the move and arms the alarm that opens the next; letting go
// opens it at once.
void RepeatAxis(CInstance* self, CInstance* other, CInstance* generator, const VariableRefEntry& flag,
                const VariableRefEntry& axis, const VariableRefEntry& key, const VariableRefEntry& key2,
                int32_t alarm, double seconds) {
    using namespace script;
    const bool pushed = AnyPushed(self, generator, axis, key, key2);
    if (Eq(Get(self, flag), 1) && pushed) {
        Set(self, flag, 0);
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, Seconds(seconds)), alarm);
    }
    if (Eq(Get(self, flag), 0) && !pushed) Set(self, flag, 1);
}

}  // namespace

void MenuUpkeepBeforeDispatch(CInstance* self, CInstance* other, const StepLocals& locals) {
    using namespace script;
    AmbienceGain(self, other);
    CameraPan(self, other, locals.dt);
    GamepadFlags(self, Generator());
    Value r;
    controller::InputMenu(self, other, r);
    DailyCountdown(self, other);
}

void MenuHintSpacing(CInstance* self, CInstance*, const StepLocals&) {
    using namespace script;
    const double state = Get(self, var::state);
    const bool noPopup = Eq(Get(self, var::mm_popup_mode), 0);
    if (Eq(state, kMainMenuState))
        Set(self, var::ui_hints, noPopup ? (Eq(GetGlobal(var::menu_content), 0) ? 240 : 160) : PopupHints());
    // The keyboard player's own menu player is read only when a keyboard
    // player is named: there is no menu player -1.
    int32_t kind = 3;
    const double keyboardPlayer = GetGlobal(var::with_keyboard);
    if (Ne(keyboardPlayer, -1) && Eq(GetGlobal(var::menu_keyboard_free), 0)) {
        CInstance* player = MenuPlayer(Generator(), std::trunc(keyboardPlayer));
        if (player && Eq(Get(player, var::pad_num), -1)) kind = 2;
    }
    if (Eq(GetGlobal(var::menu_keyboard_free), 1) && Eq(Get(self, var::player_use_gamepad), 0)) kind = 1;
    if (Eq(state, kSelectPlayersState))
        Set(self, var::ui_hints, noPopup ? (kind == 3 ? 120 : kind == 2 ? 160 : 240) : PopupHints());
}

void MenuAxisRepeat(CInstance* self, CInstance* other, const StepLocals&) {
    namespace v = game::var;
    CInstance* generator = Generator();
    RepeatAxis(self, other, generator, v::switch_menu_item, v::yaxis, v::yaxis_key, v::yaxis_key2, 2, 0.35);
    RepeatAxis(self, other, generator, v::switch_menu_item_x, v::xaxis, v::xaxis_key, v::xaxis_key2, 3, 0.6);
}

}  // namespace controller
