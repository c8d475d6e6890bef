// The event rows of the graveyard boss's bones and their sparks: each
// event runs its one script.
#include "game/common/EventRows.h"

// Runs one script row for each bone and spark event. A handler opens a script frame under its own
// function name, then hands self, other and that frame to event_rows::Run, so the handlers differ
// only in the row constant they pass. They keep no state between calls.
void tsl_Object_o_graveyard_boss_bone_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossBoneCreate);
}
void tsl_Object_o_graveyard_boss_bone_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossBone);
}
void tsl_Object_o_graveyard_boss_bone_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossBoneSparkCreate);
}
void tsl_Object_o_graveyard_boss_bone_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossBoneSpark);
}
// Other_7 is GameMaker's animation end event, so this row runs when the spark's sprite has played
// through, not on a timer.
void tsl_Object_o_graveyard_boss_bone_spark_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
