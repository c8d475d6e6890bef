// The events of the black explosion that ends the rift boss, its smoke,
// spikes, debris, lightning and vortex, and of the escape that closes the
// portal: each runs its one script.
#include "game/common/EventRows.h"

// Gives the objects of the finale their engine entry points: each handler opens a script frame
// under its own function name, then passes self, other and that frame to event_rows::Run with one
// row constant. The handlers hold no state and take no decisions, so the row is all that sets one
// body apart from another. What an object remembers lives in its instance variables, which the
// create scripts fill and the step scripts read, so Create has to come before Step. Alarms are
// armed by writing delta_alarm, as the vortex scripts do.
void tsl_Object_o_black_explosion_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionCreate);
}
void tsl_Object_o_black_explosion_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosion);
}
void tsl_Object_o_black_explosion_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionAlarm0);
}
// The vortex's end script arms this alarm from outside, setting delta_alarm 1 on the explosion to
// Seconds(0.3) as the vortex bursts.
void tsl_Object_o_black_explosion_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionAlarm1);
}
void tsl_Object_o_black_explosion_smoke_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionSmokeCreate);
}
// One step script serves the ring clouds and the main cloud alike: the variable main picks the
// kind, and move_back turns swelling into the return.
void tsl_Object_o_black_explosion_smoke_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionSmoke);
}
void tsl_Object_o_black_explosion_vortex_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionVortexCreate);
}
void tsl_Object_o_black_explosion_vortex_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionVortex);
}
// Due Seconds(1.1) after creation, as the vortex's create script sets it. It swaps in the collapse
// sprite, and the end of that animation leads on to Other_7.
void tsl_Object_o_black_explosion_vortex_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionVortexAlarm0);
}
// Other_7 is the engine's animation end event. It also comes when the spinning sprite finishes a
// pass, so the script checks sprite_index and acts only on the collapse.
void tsl_Object_o_black_explosion_vortex_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionVortexEnd);
}
void tsl_Object_o_black_explosion_vortex_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionVortexPartCreate);
}
void tsl_Object_o_black_explosion_vortex_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionVortexPart);
}
void tsl_Object_o_black_explosion_spike_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionSpikeCreate);
}
void tsl_Object_o_black_explosion_spike_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionSpike);
}
void tsl_Object_o_black_explosion_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionPartCreate);
}
void tsl_Object_o_black_explosion_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionPart);
}
void tsl_Object_o_black_explsion_lightning_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackExplosionLightningCreate);
}
// The object's name is spelled explsion here and in the constant behind kLightning, so a search
// for the usual spelling misses both.
void tsl_Object_o_black_explsion_lightning_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
// The main smoke cloud's step script creates the shadow, keeps its scale in step with the cloud
// and destroys it when the cloud goes.
void tsl_Object_o_black_explosion_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
// The vortex's end script makes eleven of these and writes dir on each after creating it,
// replacing whatever dir the create script left.
void tsl_Object_o_black_smoke_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackSmokeCreate);
}
void tsl_Object_o_black_smoke_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackSmoke);
}
void tsl_Object_o_black_smoke_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackSmokeAlarm0);
}
void tsl_Object_o_nix_escape_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NixEscapeCreate);
}
void tsl_Object_o_nix_escape_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NixEscape);
}
void tsl_Object_o_nix_escape_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NixEscapePartCreate);
}
void tsl_Object_o_nix_escape_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NixEscapePart);
}
// The vortex's end script makes eighteen of these at one point, ten in an even ring with some
// jitter and eight at random angles, and writes dir on each afterwards.
void tsl_Object_o_nix_escape_smoke_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NixEscapeSmokePartCreate);
}
void tsl_Object_o_nix_escape_smoke_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NixEscapeSmokePart);
}
void tsl_Object_o_portal_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PortalPartCreate);
}
void tsl_Object_o_portal_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PortalPart);
}
