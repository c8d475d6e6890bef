// The rift boss's events and those of its shadow, its shots, the ground it
// throws, its vomit and what rises from it: each runs its one script.
#include "game/common/EventRows.h"

// Connects the engine's events for the rift boss, its shadow, its shots, the ground bits and the
// vomit to the scripts that do the work. Every handler takes the same two steps: it opens a
// script::Frame under its own function name, then hands self, other, that frame and one row
// constant to event_rows::Run. No handler keeps state or decides anything, so what an event does
// is found by following its row. The frame has to be built first, since Run takes it as an
// argument, and it lives until the handler returns.
void tsl_Object_o_evil_teal_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealCreate);
}
void tsl_Object_o_evil_teal_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTeal);
}
// Alarms 0 to 5 each have a row of their own, and the number in the function name matches the
// number in the row. Two swapped rows would still compile, as they are passed the same way, and
// would show only as the wrong action when a timer runs out.
void tsl_Object_o_evil_teal_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealAlarm0);
}
void tsl_Object_o_evil_teal_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealAlarm1);
}
void tsl_Object_o_evil_teal_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealAlarm2);
}
void tsl_Object_o_evil_teal_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealAlarm3);
}
void tsl_Object_o_evil_teal_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealAlarm4);
}
void tsl_Object_o_evil_teal_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealAlarm5);
}
// Other_7 is GameMaker's Animation End event, which comes when the current sprite has played its
// last frame. The boss has its own row for it rather than the shared AnimationEnd row.
void tsl_Object_o_evil_teal_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealEnd);
}
// GameMaker stops drawing an object by default once it has a Draw event of its own, so whatever
// shows of the boss has to come from this row.
void tsl_Object_o_evil_teal_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::EvilTealDraw);
}
// The ShadowColor row also serves the pile, crow and artefact shadows, so a change to its script
// reaches all of them.
void tsl_Object_o_evil_teal_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
// Create runs once, before the first Step, so dir, spd and last_part_dist are in place when the
// shot first reads them.
void tsl_Object_o_rift_boss_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftBossProjectileCreate);
}
void tsl_Object_o_rift_boss_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftBossProjectile);
}
// Trail makes these bits and writes their dir afterwards, because the bit's own Create script sets
// dir to 0.
void tsl_Object_o_rift_boss_projectile_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftBossProjectilePartCreate);
}
void tsl_Object_o_rift_boss_projectile_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftBossProjectilePart);
}
// The front and back ground hits have no event here but the end of their animation, and both use
// the same AnimationEnd row.
void tsl_Object_o_rift_boss_ground_hit_front_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
void tsl_Object_o_rift_boss_ground_hit_back_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
// Burst gives this object an animation speed of 0.3, and the event comes when that animation has
// played through.
void tsl_Object_o_rift_boss_projectile_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
void tsl_Object_o_rift_ground_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftGroundProjectileCreate);
}
void tsl_Object_o_rift_ground_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftGroundProjectile);
}
void tsl_Object_o_rift_ground_projectile_hit_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftGroundProjectileHitPartCreate);
}
void tsl_Object_o_rift_ground_projectile_hit_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftGroundProjectileHitPart);
}
void tsl_Object_o_rift_ground_small_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftGroundSmallPartCreate);
}
void tsl_Object_o_rift_ground_small_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftGroundSmallPart);
}
void tsl_Object_o_rift_ground_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftGroundPartCreate);
}
void tsl_Object_o_rift_ground_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftGroundPart);
}
void tsl_Object_o_vomit_drop_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitDropCreate);
}
void tsl_Object_o_vomit_drop_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitDrop);
}
// rift_shots::Splash makes these three or four at a time, each within a pixel of the given point
// on either axis.
void tsl_Object_o_vomit_drop_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitDropPartCreate);
}
void tsl_Object_o_vomit_drop_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitDropPart);
}
void tsl_Object_o_vomit_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitPartCreate);
}
void tsl_Object_o_vomit_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitPart);
}
void tsl_Object_o_vomit_puddle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitPuddleCreate);
}
void tsl_Object_o_vomit_puddle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitPuddle);
}
// The puddle is the only vomit object here with an alarm, so it can act on a timer as well as in
// its Step.
void tsl_Object_o_vomit_puddle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitPuddleAlarm0);
}
void tsl_Object_o_vomit_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitBubbleCreate);
}
// The bubble has no Step here, so after its Create the next thing it runs is the end of its
// animation.
void tsl_Object_o_vomit_bubble_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::VomitBubbleEnd);
}
// The fake penguin and the turnip have separate rows for their animation end, so one can be
// changed without touching the other.
void tsl_Object_o_black_matter_fake_penguin_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackMatterFakePenguinEnd);
}
void tsl_Object_o_black_matter_turnip_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BlackMatterTurnipEnd);
}
