// The event rows of the swamp boss's tongue, tongue tip, logs and log
// shadows: each event runs its one script; a log's pause step and End Step come from elsewhere (the shared
// pause rows and its animated level-object parent).
#include "game/common/EventRows.h"

void tsl_Object_o_swamp_log_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampLogCreate);
}
void tsl_Object_o_swamp_log_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampLogEnd);
}
void tsl_Object_o_swamp_log_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_swamp_boss_tongue_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossTongueCreate);
}
void tsl_Object_o_swamp_boss_tongue_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossTongue);
}
