// The events of the rift boss room's piles, small teal and crow: each runs
// its one script.
#include "game/common/EventRows.h"

// Connects the engine's events for the piles, the small teal, the crow, the artefact and their
// shadows to their scripts. Each handler opens a script::Frame named after itself and passes it to
// event_rows::Run with the row for that object and event. The handlers share no state and do not
// call each other; the creatures affect one another only through what their scripts write. A new
// event needs the same pair of lines and a row of its own, or a shared one such as ShadowColor.
void tsl_Object_o_rift_pile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPileCreate);
}
void tsl_Object_o_rift_pile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPile);
}
// The pile's shadow has only a Draw event here, so it neither moves nor changes by a step of its
// own.
void tsl_Object_o_rift_pile_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_rift_pile_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPilePartCreate);
}
void tsl_Object_o_rift_pile_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPilePart);
}
void tsl_Object_o_rift_pile_big_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPileBigPartCreate);
}
void tsl_Object_o_rift_pile_big_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPileBigPart);
}
void tsl_Object_o_rift_pile_final_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPileFinalPartCreate);
}
void tsl_Object_o_rift_pile_final_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPileFinalPart);
}
// The small teal has the fullest set here: Create, Step, six alarms and an animation end, each
// with its own row.
void tsl_Object_o_small_teal_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealCreate);
}
void tsl_Object_o_small_teal_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTeal);
}
// The alarm number in each function name matches the one in its row, and the pair has to stay
// matched for the right timer to do the right thing.
void tsl_Object_o_small_teal_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealAlarm0);
}
void tsl_Object_o_small_teal_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealAlarm1);
}
void tsl_Object_o_small_teal_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealAlarm2);
}
void tsl_Object_o_small_teal_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealAlarm3);
}
void tsl_Object_o_small_teal_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealAlarm4);
}
void tsl_Object_o_small_teal_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealAlarm5);
}
// The crow can change the small teal's sprite from outside, as it does when it starts to stand up,
// so this event may follow an animation the teal did not start itself.
void tsl_Object_o_small_teal_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealEnd);
}
// Unlike the other shadows here, this one has a Create event and its own Draw row instead of
// ShadowColor.
void tsl_Object_o_small_teal_shadow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealShadowCreate);
}
void tsl_Object_o_small_teal_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SmallTealShadowDraw);
}
void tsl_Object_o_rift_crow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCrowCreate);
}
// Intro arms this alarm for half a second once the crow may throw and has stood up; its script
// only raises now_throw.
void tsl_Object_o_rift_crow_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCrowAlarm0);
}
void tsl_Object_o_rift_crow_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCrow);
}
// This event moves the crow on from waking to rising to standing, so its introduction depends on
// it.
void tsl_Object_o_rift_crow_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCrowEnd);
}
// The crow makes its shadow invisible, and GameMaker skips the Draw event of an invisible
// instance, so this first runs after the wake animation ends.
void tsl_Object_o_rift_crow_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
// Intro creates the artefact part way through the crow's throw.
void tsl_Object_o_rift_crow_artefact_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCrowArtefactCreate);
}
void tsl_Object_o_rift_crow_artefact_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCrowArtefact);
}
void tsl_Object_o_rift_crow_artefact_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
