// The controller's state between two levels: the loading tiles close, the
// step they have closed in runs the whole loading pass and the first opening
// call, and the step after they have gone hands over to the level or the
// main menu.
#include "game/ControllerCalls.h"
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"

namespace {

constexpr double kGameState = game::row::GameState;
constexpr double kMainMenuState = game::row::MainMenuState;

void LoadingPass(CInstance* self, CInstance* other) {
    using namespace runstate;
    using namespace script;
    // Each pass gets a fresh set, so musicRestart and barbedWireFactor begin at 0 and no value
    // from an earlier load reaches the parts below.
    LoadingLocals locals;
    CloseLevelLeft(self, other, locals);
    DropTileLayers(self, other, locals);
    if (Eq(Get(self, game::var::load_type), 0)) {
        ReturnToMainMenu(self, other, locals);
        return;
    }
    // With a load_type other than 0 or 1 the old level is closed and its layers are gone, but no
    // destination is built.
    if (!Eq(Get(self, game::var::load_type), 1)) return;
    EnterRequestedLevel(self, other, locals);
    PerLevelReset(self, other, locals);
    if (Ne(GetGlobal(game::var::t_on), 0))
        TournamentArea(self, other, locals);
    else
        NewRunOrNextLevel(self, other, locals);
    // Comes after NewRunOrNextLevel, which sets the world and level numbers of a new run and forms
    // barbedWireFactor.
    CreateLevel(self, other, locals);
    LevelStartEffects(self, other, locals);
    FurtherLevelStartEffects(self, other, locals);
    AmbienceAndMusic(self, other, locals);
}

}  // namespace

ScriptValue* tsl_Script_LoadingState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    if (Eq(Get(self, var::start_loading), 1)) {
        controller::LoadingScreenTiles(self, other, r, {.mode = 1});
        SetGlobal(var::can_pause, 0);
    }
    frame.Line(2);
    // The pass needs reset_complete at 0, so it cannot run again once that flag is 1.
    if (Eq(Get(self, var::start_loading), 0) && Eq(Get(self, var::loading_screen_complete), 1) &&
        Eq(Get(self, var::reset_complete), 0))
        LoadingPass(self, other);
    frame.Line(3);
    // Tested afresh rather than as an else, so a pass that leaves reset_complete at 1 gets its
    // first opening call in the same step.
    if (Eq(Get(self, var::reset_complete), 1)) {
        if (Eq(Get(self, var::loaded), 0)) {
            controller::LoadingScreenTiles(self, other, r, {.mode = 0});
        } else {
            // Left at 1, this flag would keep the next load's pass from running.
            Set(self, var::reset_complete, 0);
            Set(self, var::loaded, 0);
            if (Eq(Get(self, var::load_type), 0)) {
                Set(self, var::state, kMainMenuState);
            } else if (Eq(Get(self, var::load_type), 1)) {
                Set(self, var::state, kGameState);
                // Story time counts from the handover, so the time spent opening the tiles is not
                // banked. With a start of 5,000,000 and a get_timer of 65,000,000 at the next
                // level, NewRunOrNextLevel adds 60,000,000 microseconds.
                if (Eq(GetGlobal(var::t_on), 0))
                    SetGlobal(var::game_time_start, BuiltinReal(self, other, game::builtin::get_timer));
            }
        }
    }
    return result;
}
