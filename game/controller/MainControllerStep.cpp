// The controller's Step: pause bookkeeping, then the current state's script
// by its index, with the menu, mouse, view and screenshot blocks around it.
// A state that stores a new state runs to its end; the new one starts in the
// next step's dispatch, while the blocks after it here already see it.
#include <cmath>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"

namespace {

constexpr int32_t kMainMenuGenerator = 863;  // o_MainMenuGenerator

// What the blocks share: the step's copy of dtr.
struct StepLocals {
    double dt = 0;
};

bool MenuExists(CInstance* self, CInstance* other) {
    return script::Truth(script::BuiltinReal(self, other, game::builtin::instance_exists, kMainMenuGenerator));
}

void PauseBookkeeping(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    if (Eq(GetGlobal(game::var::paused), 0.0)) {
        Script(self, other, r, game::row::UnpauseGame);
        Script(self, other, r, game::row::ScreenShake);
    } else {
        Script(self, other, r, game::row::PauseGame);
    }
}

// The menu's own upkeep, the mouse lock, the view and the screenshot come
// with their own code; until then these blocks do nothing but keep their
// places in the step.
void MenuUpkeepBeforeDispatch(CInstance*, CInstance*, const StepLocals&) {}
void MouseLock(CInstance*, CInstance*, const StepLocals&) {}
void MenuHintSpacing(CInstance*, CInstance*, const StepLocals&) {}
void MenuAxisRepeat(CInstance*, CInstance*, const StepLocals&) {}
void RoomAndView(CInstance*, CInstance*, const StepLocals&) {}
void Screenshot(CInstance*, CInstance*, const StepLocals&) {}

void DispatchState(CInstance* self, CInstance* other) {
    using namespace script;
    // A script index held as a real: a value a hair off a whole index still names it.
    const double index = std::trunc(Get(self, game::var::state));
    // The game stores only its five states; anything outside the script table runs nothing.
    if (!(index >= 0 && index < double(kGameScriptRows))) return;
    Value r;
    Script(self, other, r, static_cast<int32_t>(index));
}

}  // namespace

ScriptValue* tsl_Script_MainController(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame("tsl_Script_MainController");
    result->SetReal(0.0);
    StepLocals locals;
    frame.Line(1);
    locals.dt = GetGlobal(game::var::dtr);
    frame.Line(2);
    PauseBookkeeping(self, other);
    frame.Line(3);
    if (MenuExists(self, other)) MenuUpkeepBeforeDispatch(self, other, locals);
    frame.Line(4);
    MouseLock(self, other, locals);
    frame.Line(5);
    DispatchState(self, other);
    frame.Line(6);
    if (MenuExists(self, other)) MenuHintSpacing(self, other, locals);
    frame.Line(7);
    if (MenuExists(self, other)) MenuAxisRepeat(self, other, locals);
    frame.Line(8);
    RoomAndView(self, other, locals);
    frame.Line(9);
    Screenshot(self, other, locals);
    return result;
}
