// The controller's system event: one o_GamepadController watcher per pad the
// engine announces, the new pad offered to the first free player place, a
// connect or disconnect sound, and a running level paused when the pad of a
// player who plays on it goes away.
#include <cstring>

#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kGamepadController = game::object::o_GamepadController;
constexpr int32_t kLogo = game::object::o_logo;
constexpr double kNoone = -4;
constexpr double kWatcherDepth = 100;
constexpr double kMainMenuState = game::row::MainMenuState;
constexpr double kGameState = game::row::GameState;
constexpr double kConnectSound = game::sound::snd_main_controller_system_connect;
constexpr double kDisconnectSound = game::sound::snd_main_controller_system_disconnect;
constexpr double kPadSoundPriority = 14;
constexpr int32_t kPlaces = 4;

bool IsText(const ScriptValue& v, const char* text) {
    if (v.Kind() != kKindString || !v.str || !v.str->text) return false;
    const size_t n = std::strlen(text);
    return size_t(v.str->length) == n && std::memcmp(v.str->text, text, n) == 0;
}

// Entry pad of the controller's `player`: the pad's watcher, or noone.
double WatcherOf(CInstance* self, int32_t pad) { return script::Get(self, var::player, pad); }

bool Exists(CInstance* self, CInstance* other, double selector) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, selector));
}

void PadSound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kPadSoundPriority, .pitch = -1});
}

void Discovered(script::Frame& frame, CInstance* self, CInstance* other, int32_t pad) {
    using namespace script;
    frame.Line(2);
    // The engine announces every connected pad again after a restart.
    if (Exists(self, other, WatcherOf(self, pad))) return;
    frame.Line(3);
    const double watcher = BuiltinReal(self, other, builtin::instance_create_depth, 0, 0, kWatcherDepth, kGamepadController);
    Set(self, var::player, watcher, pad);
    SetOf(static_cast<int32_t>(watcher), var::pad_num, pad);
    frame.Line(4);
    for (int32_t i = 0; i < kPlaces; ++i) {
        if (Eq(GetGlobal(var::player_gamepad, i), -1)) {
            SetGlobal(var::player_gamepad, pad, i);
            break;
        }
    }
    frame.Line(5);
    // The logo's own chime stands alone.
    if (Eq(Get(self, var::state), kMainMenuState) && Exists(self, other, kLogo)) return;
    PadSound(self, other, kConnectSound);
}

// Whether the pad is the one a player of the running level plays on (not the
// keyboard player): players 0 to 3 in order, the first match decides.
bool PlayersPad(CInstance* self, int32_t pad) {
    using namespace script;
    const VariableRefEntry* ids[kPlaces] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    for (const VariableRefEntry* id : ids) {
        const double player = Get(self, *id);
        if (Eq(player, -1)) continue;
        const auto selector = static_cast<int32_t>(player);
        if (Eq(GetOf(selector, var::player_pad), pad) &&
            Ne(GetOf(selector, var::player_number), GetGlobal(var::with_keyboard)))
            return true;
    }
    return false;
}

void Lost(script::Frame& frame, CInstance* self, CInstance* other, int32_t pad) {
    using namespace script;
    frame.Line(2);
    const double watcher = WatcherOf(self, pad);
    if (!Exists(self, other, watcher)) return;
    frame.Line(3);
    // Its Destroy frees the pad's player places while the menu scene is up.
    With(self, other, static_cast<int32_t>(watcher), [&] {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    });
    Set(self, var::player, kNoone, pad);
    frame.Line(4);
    if (Eq(Get(self, var::state), kGameState) && PlayersPad(self, pad) && Eq(GetGlobal(var::can_pause), 1) &&
        Eq(GetGlobal(var::paused), 0)) {
        Value r;
        run::GamePauseInitiate(self, other, r);
    }
    frame.Line(5);
    PadSound(self, other, kDisconnectSound);
}

}  // namespace

ScriptValue* tsl_Script_MainControllerSystem(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double map = Get(self, var::async_load);
    Value type, r;
    Builtin(self, other, type, builtin::ds_map_find_value, map, "event_type");
    const bool discovered = IsText(type.Get(), "gamepad discovered");
    if (!discovered && !IsText(type.Get(), "gamepad lost")) return result;
    Builtin(self, other, r, builtin::ds_map_find_value, map, "pad_index");
    const auto pad = static_cast<int32_t>(r.Real());
    if (discovered)
        Discovered(frame, self, other, pad);
    else
        Lost(frame, self, other, pad);
    return result;
}
