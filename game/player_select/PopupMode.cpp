// The popup dialog's frame: the panel slides in and out, all input waits
// while it moves, and then the confirm, the cursor and the page latch run, or
// the wait for a typed key. The openers set the kind and the cursor; closing
// is asking for the slide-out.
#include "game/player_select/PopupParts.h"

namespace popup_frame {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kPi = 3.1415;  // the slide's own constant, not pi

// The eased share of a slide: sin((1 - t^2) * pi/2).
double Ease(CInstance* self, CInstance* other, double t) {
    return script::BuiltinReal(self, other, builtin::sin, (1 - t * t) * kPi * 0.5);
}

// One step of the panel coming down. The position comes from the time
// before it advances, so the first step stands at the start.
void SlideIn(CInstance* self, CInstance* other, double d) {
    using namespace script;
    const double time = Get(self, var::popup_time), length = Get(self, var::popup_lerp);
    const double shown = Get(self, var::popup_stone_y_max);
    if (Lt(time + d, length)) {
        const double t = 1 - time / length;
        Set(self, var::popup_stone_y_current,
            script::BuiltinReal(self, other, builtin::lerp, Get(self, var::popup_stone_y_min), shown,
                                Ease(self, other, t)));
        Set(self, var::popup_time, time + d);
        if (Eq(GetGlobal(var::menu_lock), 0)) SetGlobal(var::menu_lock, 1);
    } else if (Ne(Get(self, var::popup_stone_y_current), shown)) {
        Set(self, var::popup_stone_y_current, shown);
    } else {
        Set(self, var::mm_popup_appear, 0);
        Set(self, var::popup_time, 0);
    }
}

// One step of the panel going back up; the popup closes when it is over and
// the lock is still the slide's.
void SlideOut(CInstance* self, CInstance* other, double d) {
    using namespace script;
    const double time = Get(self, var::popup_time), length = Get(self, var::popup_lerp);
    if (Lt(time + d, length)) {
        const double t = time / length;
        Set(self, var::popup_stone_y_current,
            script::BuiltinReal(self, other, builtin::lerp, Get(self, var::popup_stone_y_max),
                                Get(self, var::popup_stone_y_min), 1 - Ease(self, other, t)));
        Set(self, var::popup_time, time + d);
        if (Eq(GetGlobal(var::menu_lock), 0)) SetGlobal(var::menu_lock, 1);
    } else if (Eq(GetGlobal(var::menu_lock), 1)) {
        Set(self, var::popup_stone_y_current, Get(self, var::popup_stone_y_min));
        SetGlobal(var::menu_lock, 0);
        Set(self, var::mm_popup_disappear, 0);
        Set(self, var::mm_popup_mode, 0);
        Set(self, var::popup_time, 0);
    }
}

}  // namespace popup_frame

// The open popup's step, run by the state that owns the screen while
// mm_popup_mode is 1.
ScriptValue* tsl_Script_PopupMode(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace popup_frame;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    popup::PopupLocals s;
    s.dt = Dtr();
    // 1 / (60 / dt): a dt of 0 gives an infinite quotient and so no time at all.
    const double d = 1 / (60 / s.dt);
    frame.Line(2);
    if (Eq(Get(self, var::mm_popup_appear), 1)) SlideIn(self, other, d);
    frame.Line(3);
    if (Eq(Get(self, var::mm_popup_disappear), 1)) {
        SlideOut(self, other, d);
        // A popup that has just closed takes no input: a confirm in that call
        // would act on a closed popup (close it again, reset twice, or wait
        // for a key with nothing shown).
        if (Eq(Get(self, var::mm_popup_mode), 0)) return result;
    }
    frame.Line(4);
    if (Ne(Get(self, var::mm_popup_appear), 0) || Ne(Get(self, var::mm_popup_disappear), 0)) return result;
    frame.Line(5);
    if (Eq(GetGlobal(var::waiting_key), 0)) {
        popup::Confirm(self, other, s);
        popup::Navigate(self, other, s);
        popup::PageLatch(self, other, s);
        return result;
    }
    frame.Line(6);
    popup::Waiting(self, other, s);
    return result;
}
