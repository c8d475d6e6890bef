// The dried-out lake boss's objects: each event runs its one script for self and other; the shadow draws in the area's shadow colour.
#include "game/common/EventRows.h"

// Binds the engine's events to script rows: every handler opens a frame under its own name and
// hands self, other and that frame to event_rows::Run with the row to run. The handlers hold no
// state, so whatever one event leaves for the next lives in the instance's variables.
void tsl_Object_o_driedoutlake_boss_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossCreate);
}
void tsl_Object_o_driedoutlake_boss_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBoss);
}
void tsl_Object_o_driedoutlake_boss_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossAlarm0);
}
void tsl_Object_o_driedoutlake_boss_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossAlarm1);
}
// Other 7 is GameMaker's animation end event, so it comes when the current sprite has played
// through.
void tsl_Object_o_driedoutlake_boss_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossEnd);
}
// A Draw event replaces the default drawing, so the shadow shows only what this row draws.
void tsl_Object_o_driedoutlake_boss_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_driedoutlake_boss_mud_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossMudCreate);
}
void tsl_Object_o_driedoutlake_boss_mud_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossMud);
}
// Starts the next throw or the burst; the end of each throw animation sets this alarm again.
void tsl_Object_o_driedoutlake_boss_mud_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossMudAlarm0);
}
// Starts the drying; the boss's defeat sets this alarm to 1.2 seconds.
void tsl_Object_o_driedoutlake_boss_mud_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossMudAlarm1);
}
// Moves the mud on to its next phase, chosen by the sprite that has just ended.
void tsl_Object_o_driedoutlake_boss_mud_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossMudEnd);
}
void tsl_Object_o_driedoutlake_boss_mud_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossMudDraw);
}
// Runs while the instance is being created, so what Defeat writes to the body afterwards replaces
// these starting values.
void tsl_Object_o_driedoutlake_boss_dead_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossDeadCreate);
}
void tsl_Object_o_driedoutlake_boss_dead_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossDead);
}
// Brings the body to rest on a fixed frame, after which its step begins to test for things lying
// under it.
void tsl_Object_o_driedoutlake_boss_dead_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossDeadEnd);
}
void tsl_Object_o_driedoutlake_boss_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossPartCreate);
}
void tsl_Object_o_driedoutlake_boss_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DriedOutLakeBossPart);
}
