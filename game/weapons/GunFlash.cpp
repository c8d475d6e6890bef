// The muzzle flash (o_gun_flash): it pauses with the game, and each time the
// firing code shows it, it plays its animation once and hides again.
#include "game/CommonCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_GunFlashEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::visible, 0);
    return result;
}

void tsl_Object_o_gun_flash_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    common::PauseCreate(self, other, r);
}

void tsl_Object_o_gun_flash_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    common::PauseStep(self, other, r);
}

void tsl_Object_o_gun_flash_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    weapons::GunFlashEnd(self, other, r);
}
