// The pause key and the stone panel's two slides. The key opens the pause,
// steps back from a player's page or starts the closing; the opening eases
// the panel down and keeps the menu locked until it has arrived; the closing
// eases it back up and only its end lets the level run again.
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PauseCommon.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kPageBackSound = game::sound::snd_select_players_state_leave;
constexpr double kCloseSound = game::sound::snd_pause_popup_close;
constexpr int32_t kMenuInventoryItem = game::object::o_menu_inventory_item;
// Not pi: the eased curve stays just below 1 at the end of a slide. Its sine
// is the built-in's, in float precision.
constexpr double kHalfTurn = 3.1415 * 0.5;

// One sixtieth of a second, scaled by the step's time factor.
double AnimationStep(double dt) { return 1.0 / (60.0 / dt); }

void PlaySound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 10, .loop = 0, .pitch = -1});
}

}  // namespace

void BeginPopupClosing(CInstance* controller) {
    using namespace script;
    Set(controller, var::popup_close, 1);
    Set(controller, var::popup_end, 0);
    const double time = Get(controller, var::popup_time);
    if (Ne(time, 0)) Set(controller, var::popup_time, Get(controller, var::popup_lerp) - time);
}

void ClockOnAndStripGone(CInstance* self, CInstance* other) {
    using namespace script;
    SetGlobal(var::game_time_start, BuiltinReal(self, other, builtin::get_timer));
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kMenuInventoryItem))) return;
    Value r;
    With(self, other, kMenuInventoryItem, [&] { Builtin(self, other, r, builtin::instance_destroy); });
}

void PauseKey(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    if (Ne(GetGlobal(var::can_pause), 1)) return;
    const bool paused = Eq(GetGlobal(var::paused), 1);
    // Back counts only while paused: it never opens the pause.
    if (FirstSlotPressing(self, var::key_start, paused ? &var::key_back : nullptr) < 0) return;
    Value r;
    if (Eq(GetGlobal(var::paused), 0)) {
        run::GamePauseInitiate(self, other, r);
        return;
    }
    const bool fewPlayers = Lt(GetGlobal(var::players), 2);
    if (Eq(GetGlobal(var::t_on), 0) && Gt(GetGlobal(var::players), 1) && Eq(Get(self, var::pause_index_depth), 1)) {
        Set(self, var::pause_index_depth, 0);
        PlaySound(self, other, kPageBackSound);
        return;
    }
    if (Ne(Get(self, var::popup_close), 0)) return;
    Builtin(self, other, r, builtin::audio_resume_all);
    BeginPopupClosing(self);
    ClockOnAndStripGone(self, other);
    // The continue entry's number outside a tournament; the next opening sets it again.
    SetGlobal(var::popup_index, fewPlayers ? 2 : 1);
}

void PopupClosing(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (Ne(Get(self, var::popup_close), 1)) return;
    if (Eq(Get(self, var::play_unpause_sound), 0)) {
        PlaySound(self, other, kCloseSound);
        Set(self, var::play_unpause_sound, 1);
    }
    const double step = AnimationStep(locals.dt);
    const double time = Get(self, var::popup_time);
    const double length = Get(self, var::popup_lerp);
    const double open = Get(self, var::popup_stone_y_max);
    const double closed = Get(self, var::popup_stone_y_min);
    if (Lt(time + step, length)) {
        // Placed from the time before this step's advance.
        const double k = time / length;
        const double e = BuiltinReal(self, other, builtin::sin, (1 - k * k) * kHalfTurn);
        Set(self, var::popup_stone_y_current, open + (1 - e) * (closed - open));
        Set(self, var::popup_time, time + step);
        if (Eq(GetGlobal(var::menu_lock), 0)) SetGlobal(var::menu_lock, 1);
        return;
    }
    if (!Eq(GetGlobal(var::menu_lock), 1)) return;
    Set(self, var::popup_stone_y_current, closed);
    SetGlobal(var::menu_lock, 0);
    Set(self, var::popup_close, 0);
    // Before the step picks its branch, so this step already runs the level.
    SetGlobal(var::paused, 0);
    Set(self, var::popup_time, 0);
}

void PopupOpening(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (Eq(Get(self, var::popup_close), 0) && Eq(Get(self, var::popup_end), 0)) {
        const double step = AnimationStep(locals.dt);
        const double time = Get(self, var::popup_time);
        const double length = Get(self, var::popup_lerp);
        const double open = Get(self, var::popup_stone_y_max);
        if (Lt(time + step, length)) {
            // Placed from the time before this step's advance: the first
            // paused step shows the panel where it starts.
            const double t = 1 - time / length;
            const double s = BuiltinReal(self, other, builtin::sin, (1 - t * t) * kHalfTurn);
            const double closed = Get(self, var::popup_stone_y_min);
            Set(self, var::popup_stone_y_current, closed + s * (open - closed));
            Set(self, var::popup_time, time + step);
            if (Eq(GetGlobal(var::menu_lock), 0)) SetGlobal(var::menu_lock, 1);
        } else if (Ne(Get(self, var::popup_stone_y_current), open)) {
            // Arrived: the time stays, so the next step finishes the opening.
            Set(self, var::popup_stone_y_current, open);
        } else {
            // Only a lock this slide set is released.
            if (Eq(GetGlobal(var::menu_lock), 1)) SetGlobal(var::menu_lock, 0);
            Set(self, var::popup_end, 1);
            Set(self, var::popup_time, 0);
        }
    }
    locals.itemSelectionChanged = 0;
    locals.artefactSelectionChanged = 0;
}

}  // namespace runstate
