// The event rows of the training book's cue, the hidden door's sparks and the
// item machine: each event runs its one script.
#include "game/common/EventRows.h"

// Forwards GameMaker events to the scripts behind them. Each handler opens a script::Frame under
// its own function name, then hands both instances, the frame and one row to event_rows::Run,
// which does the rest. The frame has to be built first, because Run is given it. No handler keeps
// state or calls another, so what a Create event sets up reaches the later Step, Alarm or Draw
// only through the instance. Since the frame's name comes from __func__, renaming a handler
// changes that name too.
void tsl_Object_o_training_book_cue_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TrainingBookCueCreate);
}
void tsl_Object_o_training_book_cue_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TrainingBookCue);
}
// Other_7 is GameMaker's animation end event. The row passed here is not named for the cue, so
// look at its other users before changing it.
void tsl_Object_o_training_book_cue_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
void tsl_Object_o_hidden_door_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::HiddenDoorSparkCreate);
}
void tsl_Object_o_hidden_door_spark_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::HiddenDoorSparkAlarm0);
}
// This step passes the general PauseStep row, where the run and run2 sparks pass step rows of
// their own.
void tsl_Object_o_hidden_door_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
void tsl_Object_o_hidden_door_spark_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::HiddenDoorSparkEnd);
}
void tsl_Object_o_hidden_door_spark_run_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::HiddenDoorSparkRunCreate);
}
void tsl_Object_o_hidden_door_spark_run_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::HiddenDoorSparkRun);
}
void tsl_Object_o_hidden_door_spark_run2_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::HiddenDoorSparkRun2Create);
}
void tsl_Object_o_hidden_door_spark_run2_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::HiddenDoorSparkRun2);
}
// Unlike the cue's animation end, this one has its own row, so a change to it stays with the run2
// spark.
void tsl_Object_o_hidden_door_spark_run2_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::HiddenDoorSparkRun2End);
}
void tsl_Object_o_machine_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::MachineCreate);
}
void tsl_Object_o_machine_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::MachineAlarm0);
}
void tsl_Object_o_machine_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::Machine);
}
// The shadow has no row of its own name either: its drawing goes through ShadowColor.
void tsl_Object_o_machine_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_machine_item_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::MachineItemCreate);
}
void tsl_Object_o_machine_item_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::MachineItem);
}
