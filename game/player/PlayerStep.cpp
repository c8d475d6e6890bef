// The player's Step: its input and the pause first, then its timers and aim,
// then the in-level branch around its state script or the door-and-hatch
// branch, then the interaction phase, the level's end and the black-fire
// trail. Each phase lives in the file PlayerParts.h names.
#include "game/ControllerCalls.h"
#include "game/common/StateScript.h"
#include "game/player/PlayerParts.h"

namespace {

namespace var = game::var;

}  // namespace

ScriptValue* tsl_Script_Player(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace player;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    StepLocals s;
    frame.Line(1);
    s.dtr = GetGlobal(var::dtr);
    s.device = !Eq(Get(self, var::player_pad), -1) || Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number));
    frame.Line(2);
    // Input is read before the pause test, so a paused frame reads it too.
    if (s.device) controller::Input(self, other, r);
    if (HeldByPauseAt(self, other, frame, 3)) return result;
    frame.Line(4);
    StepTimers(self, other, s);
    frame.Line(5);
    CrosshairToMouse(self, other, s);
    frame.Line(6);
    if (s.device) AimUpdate(self, other, s);
    frame.Line(7);
    const bool tournament = Eq(GetGlobal(var::t_on), 1);
    const bool story = Eq(GetGlobal(var::t_on), 0);
    if (Eq(Get(self, var::player_freeze), 0)) {
        if ((Eq(Get(self, var::jump_in_door), 0) && Eq(Get(self, var::player_ready_to_fight), 1) && story) ||
            tournament) {
            BodyDepthAndLives(self, other, s);
            PlaceCrosshair(self, other, s);
            GunRecoilAndAngle(self, other, s);
            state_script::Run(self, other);
            GunShadowAndMarker(self, other, s);
        } else {
            DoorAndHatch(self, other, s);
        }
    }
    frame.Line(8);
    if (s.device) {
        // Unlike the in-level branch, a frozen tournament player still interacts.
        if ((Eq(Get(self, var::player_freeze), 0) && Eq(Get(self, var::jump_in_door), 0) &&
             Eq(Get(self, var::player_ready_to_fight), 1)) ||
            tournament) {
            AbilityMagnetsChestsHearts(self, other, s);
            TouchPickupsAndKnockback(self, other, s);
            GunTipFlashReload(self, other, s);
            SpearPromptBlink(self, other, s);
        }
        if (Eq(GetGlobal(var::levelend), 1)) LevelEnd(self, other, s);
    }
    frame.Line(9);
    if (Eq(Get(self, var::spawn_black_fire), 1)) BlackFireTrail(self, other, s);
    return result;
}
