// The controller's state while a level is played: the blocks that always
// run, then the running level or the open pause popup, chosen by `paused`
// after the popup closing had its say. Nothing is kept between steps but
// the game's variables.
#include "game/CommonCalls.h"
#include "game/HudCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

ScriptValue* tsl_Script_GameState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace runstate;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    GameStateLocals locals;
    Value r;
    frame.Line(1);
    locals.dt = GetGlobal(var::dtr);
    frame.Line(2);
    PauseKey(self, other, locals);
    frame.Line(3);
    PopupClosing(self, other, locals);
    frame.Line(4);
    LevelStartAndCountdown(self, other, locals);
    frame.Line(5);
    CountdownBeep(self, other, locals);
    frame.Line(6);
    if (Eq(GetGlobal(var::paused), 0.0)) {
        common::UnpauseGame(self, other, r);
        RunClock(self, other, locals);
        LevelClear(self, other, locals);
        LimitWindowAndAmbience(self, other, locals);
        if (Eq(GetGlobal(var::t_on), 1.0))
            TournamentBoxDrops(self, other, locals);
        else
            DailyTexts(self, other, locals);
        hud::UISkullCalculate(self, other, r);
        NextLevel(self, other, locals);
        CountPlayers(self, other, locals);
        SpearCap(self, other, locals);
        LevelEnd(self, other, locals);
        ResultScreens(self, other, locals);
        FinishedRun(self, other, locals);
        ArtefactWeightBar(self, other, locals);
        return result;
    }
    frame.Line(7);
    common::PauseGame(self, other, r);
    PopupOpening(self, other, locals);
    if (Eq(GetGlobal(var::menu_lock), 0.0)) {
        PauseConfirm(self, other, locals);
        PauseVerticalMoves(self, other, locals);
        PauseHorizontalMoves(self, other, locals);
        PauseEntryDescription(self, other, locals);
        PauseRestCheck(self, other, locals);
    }
    settings::InputUsage(self, other, r);
    Set(self, var::ui_hints, 160);
    return result;
}
