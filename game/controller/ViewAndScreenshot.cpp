// What the player sees on the window: the cursor confined to the window in
// fullscreen, room 0's height and view 0's look-at from the scroll position
// and the shake, a screenshot the overlay asked for, the picture fitted to a
// window the display option did not size, and the Post-Draw that puts the
// game's image on the window itself at the display scale.
#include <string>
#include <utility>

#include "game/ControllerCalls.h"
#include "game/GameCodeRefs.h"
#include "game/common/DisplayLayout.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/controller/StepBlocks.h"

namespace controller {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// The view looks at this x; apart from the shake it never moves sideways.
constexpr double kViewX = 272;
constexpr double kWhite = 16777215;

// A function of the game's extension package, bound at load when the data
// file carries the package. Without it there is nothing to confine the
// cursor with, and the call does nothing rather than raise an error per step.
template <typename... A>
void CallPackage(CInstance* self, CInstance* other, const BuiltinRefEntry& ref, A&&... args) {
    if (ref.index < kCallIndexExtensionBase) return;
    script::Value r;
    script::detail::Args<sizeof...(A)> a(std::forward<A>(args)...);
    CallExtensionFunction(self, other, *r, static_cast<int>(sizeof...(A)), ref.index, a.pointers);
}

double Camera0(CInstance* self) { return script::Get(self, var::view_camera, 0); }

}  // namespace

void MouseLock(CInstance* self, CInstance* other, const StepLocals&) {
    using namespace script;
    if (Truth(BuiltinReal(self, other, builtin::window_has_focus)) &&
        Truth(BuiltinReal(self, other, builtin::window_get_fullscreen))) {
        const double x = BuiltinReal(self, other, builtin::window_get_x);
        const double y = BuiltinReal(self, other, builtin::window_get_y);
        const double w = BuiltinReal(self, other, builtin::window_get_width);
        const double h = BuiltinReal(self, other, builtin::window_get_height);
        CallPackage(self, other, builtin::display_mouse_lock, x, y, w, h);
    } else {
        CallPackage(self, other, builtin::display_mouse_unlock);
    }
}

void RoomAndView(CInstance* self, CInstance* other, const StepLocals&) {
    using namespace script;
    Value r;
    Builtin(self, other, r, builtin::room_set_height, 0, Get(self, var::game_room_height));
    double x = kViewX;
    double y = Get(self, var::game_room_yview);
    // With the shake option off the offsets are ignored, whatever they hold.
    if (Ne(GetGlobal(var::screen_shake), 0)) {
        x += Get(self, var::screen_shake_x);
        y += Get(self, var::screen_shake_y);
    }
    Value view;
    Builtin(self, other, view, builtin::matrix_build_lookat, x, y, -10, x, y, 0, 0, 1, 0);
    Builtin(self, other, r, builtin::camera_set_view_mat, Camera0(self), view);
}

void Screenshot(CInstance* self, CInstance* other, const StepLocals&) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::steam_initialised))) return;
    if (!Truth(BuiltinReal(self, other, builtin::steam_is_screenshot_requested))) return;
    // The date text is taken once; the counter tells apart two in one second.
    std::string name = "Quillfray_Screenshot_";
    Value date;
    controller::GetDateAndTimeString(self, other, date);
    if (const char* text = date->GetStringText()) name += text;
    Value counter;
    Builtin(self, other, counter, builtin::string, GetGlobal(var::screenshot_counter));
    name += "_";
    if (const char* text = counter->GetStringText()) name += text;
    name += ".png";
    Value r;
    // What screen_save gives is not looked at: the name goes to the overlay either way.
    Builtin(self, other, r, builtin::screen_save, name.c_str());
    const double w = BuiltinReal(self, other, builtin::window_get_width);
    const double h = BuiltinReal(self, other, builtin::window_get_height);
    Builtin(self, other, r, builtin::steam_send_screenshot, name.c_str(), w, h);
    SetGlobal(var::screenshot_counter, GetGlobal(var::screenshot_counter) + 1);
}

void FitPicture(CInstance* self, CInstance* other, const StepLocals&) {
    using namespace script;
    const double w = BuiltinReal(self, other, builtin::window_get_width);
    const double h = BuiltinReal(self, other, builtin::window_get_height);
    // A headless run has no window to fit the picture to.
    if (w < 1 || h < 1) return;
    const bool fullscreen = Truth(BuiltinReal(self, other, builtin::window_get_fullscreen));
    const double dw = BuiltinReal(self, other, builtin::display_get_width);
    const double dh = BuiltinReal(self, other, builtin::display_get_height);
    const double camera = Camera0(self);
    const double vw = BuiltinReal(self, other, builtin::camera_get_view_width, camera);
    const double vh = BuiltinReal(self, other, builtin::camera_get_view_height, camera);
    const display_layout::DisplayLayout d = display_layout::PictureForWindow(
        dw, dh, vw, vh, GetGlobal(var::menu_general_index, 0), w, h, fullscreen);
    // Set once for each new window: the same numbers again would only set the GUI up anew.
    if (Get(self, var::wscale) == d.wscale && Get(self, var::display_offset_x) == d.offsetX &&
        Get(self, var::display_offset_y) == d.offsetY)
        return;
    Set(self, var::wscale, d.wscale);
    Value r;
    Builtin(self, other, r, builtin::display_set_gui_size, d.guiWidth, d.guiHeight);
    Builtin(self, other, r, builtin::display_set_gui_maximise, d.guiScaleX, d.guiScaleY, d.guiX, d.guiY);
    Set(self, var::display_offset_x, d.offsetX);
    Set(self, var::display_offset_y, d.offsetY);
}

}  // namespace controller

ScriptValue* tsl_Script_MainControllerPostDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::application_surface_draw_enable, 0);
    frame.Line(2);
    const double surface = Get(self, var::application_surface);
    const double camera = controller::Camera0(self);
    // Never below 2 by 2, whatever size the camera's view has.
    const double w = BuiltinReal(self, other, builtin::max, 2, BuiltinReal(self, other, builtin::camera_get_view_width, camera));
    const double h = BuiltinReal(self, other, builtin::max, 2, BuiltinReal(self, other, builtin::camera_get_view_height, camera));
    Builtin(self, other, r, builtin::surface_resize, surface, w, h);
    frame.Line(3);
    Builtin(self, other, r, builtin::gpu_set_blendenable, 0);
    frame.Line(4);
    Builtin(self, other, r, builtin::draw_surface_ext, surface, Get(self, var::display_offset_x),
            Get(self, var::display_offset_y), Get(self, var::wscale), Get(self, var::wscale), 0, controller::kWhite, 1);
    frame.Line(5);
    Builtin(self, other, r, builtin::gpu_set_blendenable, 1);
    return result;
}
