// The event rows of the props, the target puzzle and the small characters:
// each event runs its one script.
#include "game/common/EventRows.h"

// Connects the engine's object events to the game's script rows. Each handler opens a frame under
// its own name and hands it, with self and other, to event_rows::Run together with the row for
// that event. No handler keeps state or makes a decision, so behaviour is changed in the row's
// script and this code only settles which row an event runs. Create handlers run once per
// instance, Step handlers once per frame, and the Draw handlers here share a single row.
void tsl_Object_o_target_Create_0(CInstance* self, CInstance* other) {
    // Built in the handler itself because __func__ takes the name of the enclosing function;
    // inside a shared helper every event would carry the helper's name.
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TargetCreate);
}
// The engine raises Destroy when an instance is destroyed during play, not when its room merely
// ends, so this row cannot be relied on for cleanup at a room change.
void tsl_Object_o_target_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TargetDestroy);
}
// An object with its own Draw event is no longer drawn by the engine's default, so what appears of
// the shadow is up to this row. The other shadows below use the same row, and a change to it
// reaches them all.
void tsl_Object_o_target_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_target_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TargetPartCreate);
}
void tsl_Object_o_target_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TargetPart);
}
void tsl_Object_o_target_controller_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TargetControllerCreate);
}
// An alarm event fires once when its countdown runs out; it comes again only if something sets the
// alarm anew.
void tsl_Object_o_target_controller_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TargetControllerAlarm0);
}
void tsl_Object_o_target_controller_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TargetController);
}
void tsl_Object_o_eagle_cousin_pm_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EagleCousinPMCreate);
}
void tsl_Object_o_eagle_cousin_pm_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EagleCousinPM);
}
// Other_7 is the engine's animation end event, raised when the sprite passes its last frame. How
// often this row runs thus depends on the sprite's length and animation speed.
void tsl_Object_o_eagle_cousin_pm_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EagleCousinPMEnd);
}
// This object is spelled causin while its neighbours say cousin, so a search for one spelling
// misses the other.
void tsl_Object_o_eagle_causin_pm_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_dead_worm_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DeadWormCreate);
}
void tsl_Object_o_dead_worm_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DeadWorm);
}
void tsl_Object_o_dead_worm_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DeadWormEnd);
}
void tsl_Object_o_dead_worm_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_dead_worm_bottle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DeadWormBottleCreate);
}
// The bottle has rows for its creation and its destruction but none for a step, so nothing here
// runs for it per frame in between.
void tsl_Object_o_dead_worm_bottle_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DeadWormBottleDestroy);
}
void tsl_Object_o_dead_worm_bottle_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_dead_worm_bottle_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DeadWormBottlePartCreate);
}
void tsl_Object_o_dead_worm_bottle_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DeadWormBottlePart);
}
void tsl_Object_o_nest_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_nest_chicken_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NestChickenCreate);
}
// Also places the chicken's shadow, which is why the shadow object below needs only a Draw
// handler.
void tsl_Object_o_nest_chicken_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NestChicken);
}
// Picks between standing and walking at each animation end; without this row a chicken would keep
// the standing state its Create gives it.
void tsl_Object_o_nest_chicken_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::NestChickenEnd);
}
void tsl_Object_o_nest_chicken_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_tealt_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TealtCreate);
}
void tsl_Object_o_tealt_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TealtAlarm0);
}
void tsl_Object_o_tealt_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::Tealt);
}
void tsl_Object_o_tealt_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TealtEnd);
}
void tsl_Object_o_tealt_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
// Only the shadow's drawing is routed here; the wheelbarrow itself has no handler among these.
void tsl_Object_o_wheelbarrow_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
