// The reload indicator (o_gun_reload): an opening animation played once, then
// a loop, both at 0.3 frames a step and frozen while the game is paused. It
// follows nothing and never removes itself.
#include "game/AimingCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;

constexpr double kOpening = game::sprite::s_gun_reload_2;  // sprite of the opening animation
constexpr double kLoop = game::sprite::s_gun_reload_loop;  // sprite of the loop
constexpr double kSpeed = 0.3;

}  // namespace

ScriptValue* tsl_Script_GunReloadCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, kSpeed);
    return result;
}

ScriptValue* tsl_Script_GunReload(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    HeldByPauseAt(self, other, frame, 1);
    return result;
}

ScriptValue* tsl_Script_GunReloadEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Only the opening gives way; the loop plays on at every later end.
    if (Eq(Get(self, var::sprite_index), kOpening)) {
        Set(self, var::sprite_index, kLoop);
        Set(self, var::delta_image_speed, kSpeed);
    }
    return result;
}

void tsl_Object_o_gun_reload_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    aiming::GunReloadCreate(self, other);
}

void tsl_Object_o_gun_reload_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    aiming::GunReload(self, other);
}

void tsl_Object_o_gun_reload_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    aiming::GunReloadEnd(self, other);
}
