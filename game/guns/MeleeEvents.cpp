// The events of the four melee swings (crowbar, pickaxe, chain, mace):
// each runs its one script.
#include "game/common/EventRows.h"

// Ties the create, destroy, step and animation end events of four objects to the same four rows,
// so a change behind one row reaches all four swings. Create makes the `targets` list, later steps
// check it and add whoever they hurt, and destroy frees it, so create has to run before the steps.
// Nothing is stored here; what lasts between events lives on the instance.
void tsl_Object_o_bullet_crowbar_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeCreate);
}

void tsl_Object_o_bullet_crowbar_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // A ds_list is not released with the instance holding its id, so without this event each swing
    // would leave its list behind.
    event_rows::Run(self, other, frame, game::row::BulletMeleeDestroy);
}

void tsl_Object_o_bullet_crowbar_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // The first unpaused step only shows and aims: a bullet_dir of 180 keeps image_yscale, while
    // 90 or 300 sets it to -1. Flight and hits begin with the next one.
    event_rows::Run(self, other, frame, game::row::BulletMelee);
}

void tsl_Object_o_bullet_crowbar_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // Other_7 is GameMaker's animation end event; it bounds the swing, since neither a wall, a hit
    // nor a range stops the step.
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_pickaxe_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeCreate);
}

void tsl_Object_o_bullet_pickaxe_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeDestroy);
}

void tsl_Object_o_bullet_pickaxe_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMelee);
}

void tsl_Object_o_bullet_pickaxe_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_chain_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeCreate);
}

void tsl_Object_o_bullet_chain_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeDestroy);
}

void tsl_Object_o_bullet_chain_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMelee);
}

void tsl_Object_o_bullet_chain_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_mace_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeCreate);
}

void tsl_Object_o_bullet_mace_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeDestroy);
}

void tsl_Object_o_bullet_mace_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // The hit flag starts false on each step, but `targets` persists, so a target still overlapped
    // is not hurt again.
    event_rows::Run(self, other, frame, game::row::BulletMelee);
}

void tsl_Object_o_bullet_mace_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
