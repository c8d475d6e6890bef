// The event rows of the menu scene's fisher, background, stone base, duck
// with its shadow, the two chickens and the pause screen's inventory item:
// each event runs its one script.
#include "game/common/EventRows.h"

// Binds the engine's events to rows, with the state that links one event to the next kept on the
// instance. A Step arms the alarms, an alarm only sets a flag, and a later Step or animation end
// acts on it. The two chickens differ in their Create row alone and share the others.
void tsl_Object_o_duck_mm_running_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DuckMMRunningCreate);
}

void tsl_Object_o_duck_mm_running_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DuckMMRunning);
}

void tsl_Object_o_duck_mm_running_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DuckMMRunningAlarm);
}

// Ends the rest's countdown of 1 to 4 seconds but does not move the duck: duck_stops stays 1 until
// the next animation end.
void tsl_Object_o_duck_mm_running_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DuckMMRunningAlarm1);
}

// Other_7 is GameMaker's animation end event, so a rest is always rounded up to a whole breathing
// cycle.
void tsl_Object_o_duck_mm_running_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DuckMMRunningEnd);
}

void tsl_Object_o_chicken1_mm_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ChickenMMCreate);
}

void tsl_Object_o_chicken1_mm_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ChickenMM);
}

// Until this alarm sets idle_end back to 1, the Step returns early and the chicken stays idle.
void tsl_Object_o_chicken1_mm_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ChickenMMAlarm0);
}

void tsl_Object_o_chicken1_mm_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ChickenMMEnd);
}

// Needs its own row: it stores chicken as 1 and the second set of sprites, which the shared rows
// read back from self.
void tsl_Object_o_chicken2_mm_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::Chicken2MMCreate);
}

// With chicken at 1, sounds need a view above 585; at exactly 585 neither chicken is heard from
// its Step.
void tsl_Object_o_chicken2_mm_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ChickenMM);
}

void tsl_Object_o_chicken2_mm_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ChickenMMAlarm0);
}

void tsl_Object_o_chicken2_mm_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ChickenMMEnd);
}

void tsl_Object_o_menu_inventory_item_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::MenuInventoryItemCreate);
}
