// The end credits' events: each runs its one script.
#include "game/common/EventRows.h"

// Ties the credits object's events to their scripts: Create sets the start values and delta alarm
// 0, the step moves the fades, the alarms change pages, and Draw shows the result.
void tsl_Object_o_end_credits_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EndCreditsCreate);
}
void tsl_Object_o_end_credits_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EndCredits);
}
void tsl_Object_o_end_credits_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EndCreditsAlarm0);
}
// Its script sets this same alarm again, until the last page's gap is over.
void tsl_Object_o_end_credits_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EndCreditsAlarm1);
}
void tsl_Object_o_end_credits_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EndCreditsDraw);
}
