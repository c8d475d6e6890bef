// The controller step's blocks around the state dispatch: the main menu's
// upkeep before and after it, the mouse lock, the room height and view, the
// screenshot and the picture fitted to the window. Each runs on the
// controller with the step's own copy of dtr.
#pragma once

#include <cstdint>

class CInstance;

namespace controller {

inline constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;

// What the blocks share: the step's copy of dtr.
struct StepLocals {
    double dt = 0;
};

// Menu ambience gain, camera pan, gamepad flags, menu input and the daily
// countdown; only while a menu generator exists.
void MenuUpkeepBeforeDispatch(CInstance* self, CInstance* other, const StepLocals& locals);
// The button hints' spacing for the state the dispatch left.
void MenuHintSpacing(CInstance* self, CInstance* other, const StepLocals& locals);
// One menu move per push of a direction, then one per alarm while held.
void MenuAxisRepeat(CInstance* self, CInstance* other, const StepLocals& locals);

// The cursor confined to the window while it has the focus in fullscreen.
void MouseLock(CInstance* self, CInstance* other, const StepLocals& locals);
// Room 0's height and view 0's look-at from the scroll position and the shake.
void RoomAndView(CInstance* self, CInstance* other, const StepLocals& locals);
// A screenshot the overlay asked for, saved under the next screenshot name.
void Screenshot(CInstance* self, CInstance* other, const StepLocals& locals);
// The picture's scale, place and GUI for the window as it is now, when the
// window is not the one the display option set (Alt+Enter, a resize from
// outside): fitted as the fitted fullscreen mode fits it. The window, the
// option and the save stay as they are.
void FitPicture(CInstance* self, CInstance* other, const StepLocals& locals);

}  // namespace controller
