// The controller's Step: pause bookkeeping, then the current state's script
// by its index, with the menu, mouse, view, screenshot and picture-fit blocks
// around it. A state that stores a new state runs to its end; the new one
// starts in the next step's dispatch, while the blocks after it here already
// see it.
#include "game/CommonCalls.h"
#include "game/ControllerCalls.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/StateScript.h"
#include "game/controller/StepBlocks.h"

namespace {

using controller::StepLocals;

bool MenuExists(CInstance* self, CInstance* other) {
    return script::Truth(script::BuiltinReal(self, other, game::builtin::instance_exists, controller::kMainMenuGenerator));
}

void PauseBookkeeping(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    if (Eq(GetGlobal(game::var::paused), 0.0)) {
        common::UnpauseGame(self, other, r);
        controller::ScreenShake(self, other, r);
    } else {
        common::PauseGame(self, other, r);
    }
}

}  // namespace

ScriptValue* tsl_Script_MainController(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    StepLocals locals;
    frame.Line(1);
    locals.dt = GetGlobal(game::var::dtr);
    frame.Line(2);
    PauseBookkeeping(self, other);
    frame.Line(3);
    if (MenuExists(self, other)) controller::MenuUpkeepBeforeDispatch(self, other, locals);
    frame.Line(4);
    controller::MouseLock(self, other, locals);
    frame.Line(5);
    state_script::Run(self, other);
    frame.Line(6);
    if (MenuExists(self, other)) controller::MenuHintSpacing(self, other, locals);
    frame.Line(7);
    if (MenuExists(self, other)) controller::MenuAxisRepeat(self, other, locals);
    frame.Line(8);
    controller::RoomAndView(self, other, locals);
    frame.Line(9);
    controller::Screenshot(self, other, locals);
    frame.Line(10);
    controller::FitPicture(self, other, locals);
    return result;
}
