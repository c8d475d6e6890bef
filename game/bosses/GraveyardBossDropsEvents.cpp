// The event rows of the graveyard boss's mound, drops and splats: each
// event runs its one script.
#include "game/common/EventRows.h"

// Runs one script row for each event of the mound's shadow, the drops and the splats. A handler
// opens a frame under its own function name and passes it with self and other to event_rows::Run;
// only the row constant differs.
void tsl_Object_o_graveyard_boss_bump_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_graveyard_boss_drop_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossDropCreate);
}
void tsl_Object_o_graveyard_boss_drop_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossDrop);
}
// Pairs with the drop's step row: the step moves the drop, and this one leaves the splat once the
// drop is destroyed.
void tsl_Object_o_graveyard_boss_drop_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossDropDestroy);
}
void tsl_Object_o_graveyard_boss_splat_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossSplatCreate);
}
