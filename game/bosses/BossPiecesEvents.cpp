// The event rows of the bosses' remains and spit: each event runs its one
// script.
#include "game/common/EventRows.h"

// Ties the engine's events for these objects to the game's scripts: a function opens a Frame under
// its own name and passes self, other and one `game::row` constant to `event_rows::Run`. The
// functions keep no state and do no other work, so a piece's behaviour is changed in the script
// behind its row. The three shadow objects share `ShadowColor` and the two splash objects share
// `AnimationEnd`, so a change to either script reaches all of them.
void tsl_Object_o_swamp_boss_zit_ball_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossZitBallCreate);
}
void tsl_Object_o_swamp_boss_zit_ball_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossZitBall);
}
// An object with a Draw event is no longer drawn by the engine itself, so the shadow shows only
// what this row's script draws.
void tsl_Object_o_swamp_boss_zit_ball_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_swamp_boss_drop_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossDropCreate);
}
void tsl_Object_o_swamp_boss_drop_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossDrop);
}
// The engine runs Destroy while the instance can still be read, so the script can use the drop's
// last position.
void tsl_Object_o_swamp_boss_drop_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossDropDestroy);
}
void tsl_Object_o_swamp_boss_light_spot_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossLightSpotCreate);
}
void tsl_Object_o_swamp_boss_dark_spot_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwampBossDarkSpotCreate);
}
// Other_7 is the engine's animation end event: it comes when the sprite passes its last frame, not
// on every step.
void tsl_Object_o_swamp_boss_die_splash_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
void tsl_Object_o_swamp_boss_body_part_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_graveyard_boss_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossPartCreate);
}
void tsl_Object_o_graveyard_boss_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossPart);
}
void tsl_Object_o_graveyard_boss_part_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_graveyard_boss_explosion_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossExplosionPartCreate);
}
void tsl_Object_o_graveyard_boss_explosion_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GraveyardBossExplosionPart);
}
void tsl_Object_o_graveyard_boss_spash_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
