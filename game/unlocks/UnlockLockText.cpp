// An unlock message under its lock: it drops out once the lock opens, springs
// back a little, waits and fades when the lock goes. Drawn white over a black
// copy through a surface of its own; what runs past the surface is cut.
#include "game/common/SurfaceLayer.h"
#include "game/unlocks/UnlockCommon.h"

namespace unlock_lock_text {

namespace var = game::var;
namespace builtin = game::builtin;

// Pixels and alpha per reference step, except kLowest and kRest, which are offsets from start_y.
// kRest must stay below kLowest in value, or Rise has no way to go. At a dt of 1 the drop takes 7
// steps (48 after six, then clamped to 50) and the rise 4 (47, 44, 41, then 40).
constexpr double kDrop = 8, kLowest = 50, kRise = 3, kRest = 40, kFade = 0.1;
// Full alpha is reached 40 pixels down, before the lowest point at 50; the first 8 pixels give
// 0.2.
constexpr double kFadeIn = 0.025;  // alpha per pixel dropped
constexpr double kSurfWidth = 544, kSurfHeight = 40, kMiddle = 272;
constexpr double kWhite = 16777215, kBlack = 0;
constexpr double kCentre = 1, kTop = 0;
constexpr double kWrapWidth = 1000;

// Stage 0: moves down from start_y to kLowest while fading in, then hands over to Rise by setting
// stage to 1.
void Drop(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double y = Get(self, var::y), start = Get(self, var::start_y);
    if (Lt(y + kDrop * dt, start + kLowest)) {
        Set(self, var::y, y + kDrop * dt);
        // Reads y again after the write above, so alpha matches the new position. The cap at 1
        // matters near the end: 48 pixels would give 1.2.
        Set(self, var::text_alpha,
            BuiltinReal(self, other, builtin::min, 1, (Get(self, var::y) - start) * kFadeIn));
        return;
    }
    Set(self, var::y, start + kLowest);
    Set(self, var::stage, 1);
    // A large dt can cover the whole drop in one step without passing through the fade-in, so full
    // alpha is set here as well.
    Set(self, var::text_alpha, 1);
}

// Stage 1: climbs back to kRest and stops exactly there, whatever dt is, then leaves the text to
// Fade in stage 2.
void Rise(CInstance* self, double dt) {
    using namespace script;
    const double y = Get(self, var::y), start = Get(self, var::start_y);
    if (Gt(y - kRise * dt, start + kRest)) {
        Set(self, var::y, y - kRise * dt);
        return;
    }
    Set(self, var::y, start + kRest);
    Set(self, var::stage, 2);
}

void Fade(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    // Stage 2 waits here at full alpha until disappear is 1. A disappear set during the drop or
    // rise is not lost; it takes effect once this stage begins.
    if (!Eq(Get(self, var::disappear), 1)) return;
    const double alpha = Get(self, var::text_alpha) - kFade * dt;
    if (Gt(alpha, 0)) Set(self, var::text_alpha, alpha);
    else effect_common::Destroy(self, other);
}

}  // namespace unlock_lock_text

ScriptValue* tsl_Script_UnlockLockTextCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::text_surf, -1);
    Value blank(" ");
    Write(self, var::show_text.slot, blank.Get());
    Set(self, var::appear, 0);
    Set(self, var::disappear, 0);
    Set(self, var::text_alpha, 0);
    Set(self, var::stage, 0);
    // The whole path is measured from the y the instance has at creation, so a y assigned later
    // does not shift where the text comes to rest.
    Set(self, var::start_y, Get(self, var::y));
    return result;
}

ScriptValue* tsl_Script_UnlockLockText(CInstance* self, CInstance* other, ScriptValue* result, int,
                                       ScriptValue**) {
    using namespace script;
    using namespace unlock_lock_text;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Until appear is set to 1 the text stays at its start with alpha 0, so it is drawn but not
    // seen.
    if (!Eq(Get(self, var::appear), 1)) return result;
    frame.Line(4);
    // Read once, so a step runs one stage only, even when Drop or Rise moves stage on.
    const double stage = Get(self, var::stage);
    if (Eq(stage, 0)) Drop(self, other, dt);
    else if (Eq(stage, 1)) Rise(self, dt);
    else if (Eq(stage, 2)) Fade(self, other, dt);
    return result;
}

ScriptValue* tsl_Script_UnlockLockTextDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace unlock_lock_text;
    using unlock_common::Call;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The first frame, or one after the device lost its surfaces, only makes it.
    if (!surface_layer::Ready(self, other, var::text_surf, kSurfWidth, kSurfHeight, frame, 2)) return result;
    frame.Line(3);
    surface_layer::Begin(self, other, var::text_surf, kWhite, 0);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_menu));
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_valign, kTop);
    // Applies to the black and the white copy alike. The draw alpha is global state, so it goes
    // back to 1 below; otherwise whatever is drawn next would be faded too.
    Call(self, other, builtin::draw_set_alpha, Get(self, var::text_alpha));
    Value shown, lines;
    Read(self, var::show_text.slot, *shown);
    // Turns # into line breaks, so a ## in the text leaves an empty line between its parts.
    Builtin(self, other, lines, builtin::string_hash_to_newline, shown);
    const double lineStep = GetGlobal(var::font_small_lh);
    Call(self, other, builtin::draw_set_colour, kBlack);
    // The black copy goes first and one pixel lower, so the white one covers it and leaves a thin
    // shadow underneath.
    Call(self, other, builtin::draw_text_ext, kMiddle, 2, lines, lineStep, kWrapWidth);
    Call(self, other, builtin::draw_set_colour, kWhite);
    Call(self, other, builtin::draw_text_ext, kMiddle, 1, lines, lineStep, kWrapWidth);
    Call(self, other, builtin::draw_set_alpha, 1);
    frame.Line(4);
    // The text is centred at kMiddle inside the surface, so shifting the surface left by that much
    // centres the text on the instance's x.
    surface_layer::Show(self, other, var::text_surf, Get(self, var::x) - kMiddle, Get(self, var::y));
    return result;
}

ScriptValue* tsl_Script_UnlockLockTextDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The runtime does not release a surface along with the instance that made it, so it has to be
    // freed here.
    surface_layer::Free(self, other, game::var::text_surf);
    return result;
}
