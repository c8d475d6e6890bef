// The event rows of the pickup and its shadow: each event runs its one
// script.
#include "game/CombatCalls.h"
#include "game/ItemsCalls.h"
#include "game/common/GameScript.h"

// Hands each engine event on to the one call that does its work, passing self and other through
// unchanged and keeping no state here. The five o_item events go to the items namespace, while the
// shadow's draw goes to combat::ShadowColor. Each handler's frame is a local, so it lasts until
// that call returns.
void tsl_Object_o_item_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    items::ItemCreate(self, other);
}

void tsl_Object_o_item_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    items::Item(self, other);
}

void tsl_Object_o_item_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    items::ItemAlarm0(self, other);
}

void tsl_Object_o_item_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    items::ItemAlarm1(self, other);
}

void tsl_Object_o_item_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    items::ItemAlarm2(self, other);
}

void tsl_Object_o_item_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
