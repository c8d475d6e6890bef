// The graveyard boss's and its shadow's event rows: each event runs its one
// script.
#include "game/common/EventRows.h"

// Runs one script row for each event of the boss and its shadow. A handler opens a frame under its
// own function name and passes it with self and other to event_rows::Run. The three alarms are
// separate rows, because each drives a different stage of the fight.
void tsl_Object_o_graveyard_boss_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossCreate);
}
void tsl_Object_o_graveyard_boss_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBoss);
}
void tsl_Object_o_graveyard_boss_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossEnd);
}
// Alarm 0 ends the idle wait: its script switches to the attack state or sets the same alarm
// again.
void tsl_Object_o_graveyard_boss_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossAlarm0);
}
void tsl_Object_o_graveyard_boss_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossAlarm1);
}
// Alarm 2 is the defeat, and its script destroys the boss.
void tsl_Object_o_graveyard_boss_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossAlarm2);
}
void tsl_Object_o_graveyard_boss_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
