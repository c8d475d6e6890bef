// The pause menu's confirm press: the highlighted entry opens a player's
// page, continues the level, restarts the run or quits to the main menu.
// Restart and quit bring the unlocks and the save file up to date first and
// hand the controller to the loading state; the rest of the step still runs.
#include "game/ControllerCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/UnlocksCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PauseCommon.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kConfirmSound = game::sound::snd_menu_seed_editor_confirm_row;
constexpr double kLoadingState = game::row::LoadingState;
constexpr int32_t kMusic = game::object::o_music;
// A players entry number that no entry has: a tournament shows none.
constexpr double kNoEntry = 99;
// Rounds of a tournament by its rounds setting.
constexpr double kRoundsBySetting[] = {1, 2, 3, 5, 10};

void PlayConfirm(CInstance* self, CInstance* other) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = kConfirmSound, .priority = 10, .loop = 0, .pitch = -1});
}

void OpenPlayerPage(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (!Gt(GetGlobal(var::players), 1) || !Eq(Get(self, var::pause_index_depth), 0)) return;
    Set(self, var::pause_index_depth, 1);
    const double column = GetGlobal(var::popup_h_index);
    Set(self, var::pause_player_select, column);
    SetGlobal(var::popup_v_index, 1);
    const int32_t select = Real_ToInt32(column);
    SetGlobal(var::popup_h2_index, 0, select);
    const double shown = Get(self, var::pause_player, Element(select, 0));
    const int32_t p = Real_ToInt32(GetOf(Real_ToInt32(shown), var::player_number));
    // The page opens on the artefacts row and falls back to the items row.
    if (Ne(GetGlobal(var::artefacts_found, p), 0)) {
        locals.artefactSelectionChanged = 1;
    } else if (Ne(GetGlobal(var::list_items_found, p), 0)) {
        SetGlobal(var::popup_v_index, 0);
        locals.itemSelectionChanged = 1;
    }
    PlayConfirm(self, other);
}

void Continue(CInstance* self, CInstance* other) {
    using namespace script;
    PlayConfirm(self, other);
    // paused stays 1: the closing's end clears it.
    BeginPopupClosing(self);
    Value r;
    Builtin(self, other, r, builtin::audio_resume_all);
    ClockOnAndStripGone(self, other);
}

// What restart and quit do before leaving the level.
void StoreAndSilence(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    unlocks::UnlockItems(self, other, r);
    controller::SaveNow(self, other, r);
    Builtin(self, other, r, builtin::audio_stop_all);
    PlayConfirm(self, other);
}

void Restart(CInstance* self, CInstance* other) {
    using namespace script;
    StoreAndSilence(self, other);
    Set(self, var::start_loading, 1);
    Set(self, var::load_type, 1);
    if (Eq(GetGlobal(var::t_on), 1)) {
        for (int32_t slot = 0; slot < 4; ++slot) SetGlobal(var::points_p, 0, slot);
        SetGlobal(var::round_current, 0);
        const double setting = GetGlobal(var::settings_rounds);
        for (int32_t i = 0; i < 5; ++i)
            if (Eq(setting, i)) SetGlobal(var::rounds, kRoundsBySetting[i]);
    } else {
        for (const VariableRefEntry* v :
             {&var::level_number, &var::level_location, &var::level_number_new, &var::level_location_new,
              &var::boss_doors, &var::workshop_doors, &var::secret_doors})
            SetGlobal(*v, 0);
        SetGlobal(var::world_number_new, -1);
        SetGlobal(var::player_to_revive, -1);
        const double run = GetGlobal(var::run);
        if (Eq(run, 0) || Eq(run, 3)) {
            // A fresh seed from the engine's generator, through its text to a 64-bit whole number.
            Value drawn, text, seed;
            Builtin(self, other, drawn, builtin::irandom, 999999999);
            Builtin(self, other, text, builtin::string, drawn);
            Builtin(self, other, seed, builtin::int64, text);
            WriteGlobal(var::seed.slot, *seed);
        }
    }
    Set(self, var::state, kLoadingState);
}

void Quit(CInstance* self, CInstance* other) {
    using namespace script;
    StoreAndSilence(self, other);
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kMusic))) SetOf(kMusic, var::fade_volume, 0);
    Set(self, var::start_loading, 1);
    Set(self, var::load_type, 0);
    Set(self, var::state, kLoadingState);
}

}  // namespace

void PauseConfirm(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (FirstSlotPressing(self, var::key_action, &var::key_action2) < 0) return;
    // The menu's numbering: a tournament has no players entry, one player
    // has the entry but it does nothing.
    const bool tournament = !Eq(GetGlobal(var::t_on), 0);
    const double playersEntry = tournament ? kNoEntry : 0;
    const double continueEntry = tournament ? 0 : Lt(GetGlobal(var::players), 2) ? 2 : 1;
    const double entry = GetGlobal(var::popup_index);
    if (Eq(entry, playersEntry))
        OpenPlayerPage(self, other, locals);
    else if (Eq(entry, continueEntry))
        Continue(self, other);
    else if (Eq(entry, continueEntry + 1))
        Restart(self, other);
    else if (Eq(entry, continueEntry + 2))
        Quit(self, other);
}

}  // namespace runstate
