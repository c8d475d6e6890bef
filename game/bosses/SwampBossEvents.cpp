// The swamp boss's event rows and its shadow's: each event runs its one
// script.
#include "game/common/EventRows.h"

// The frame is built first under the event's own name and handed to Run by reference, so it stays
// open until the row's script has returned. The other handlers here have the same shape and differ
// just in the row they name, so behaviour is changed in the scripts behind the rows.
void tsl_Object_o_swamp_boss_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossCreate);
}
// The step row is plain SwampBoss, without the event suffix that the create and alarm rows carry.
void tsl_Object_o_swamp_boss_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBoss);
}
void tsl_Object_o_swamp_boss_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossAlarm0);
}
void tsl_Object_o_swamp_boss_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossAlarm1);
}
// The countdown for this event is started in the tongue attack: Hooked writes slot 2 of
// delta_alarm when the tongue has caught a log.
void tsl_Object_o_swamp_boss_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossAlarm2);
}
void tsl_Object_o_swamp_boss_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossAlarm3);
}
void tsl_Object_o_swamp_boss_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossAlarm4);
}
void tsl_Object_o_swamp_boss_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossAlarm5);
}
void tsl_Object_o_swamp_boss_Alarm_6(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossAlarm6);
}
// Other event 7 is GameMaker's animation end, which fires when the current sprite has played its
// last frame.
void tsl_Object_o_swamp_boss_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossEnd);
}
void tsl_Object_o_swamp_boss_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossDraw);
}
void tsl_Object_o_swamp_boss_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
