// The events of the blitz's shot, its sparks, its split flash and its hit
// effects: each runs its one script; an effect goes when its animation has
// played once.
#include "game/common/EventRows.h"

// Hands each event of the blitz's objects to event_rows::Run, with a frame named after the event
// function and the row that picks the script. The shot and its spark have Create and Step rows of
// their own, while the split flash and both hit effects share PauseCreate, PauseStep and
// AnimationEnd, so a change to one of those rows reaches all three.
void tsl_Object_o_bullet_blitz_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBlitzCreate);
}

void tsl_Object_o_bullet_blitz_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBlitz);
}

void tsl_Object_o_bullet_blitz_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBlitzPartCreate);
}

// Works from the same kSparks values as the spark's Create, so the two stay in agreement.
void tsl_Object_o_bullet_blitz_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBlitzPart);
}

// Runs inside the instance_create_depth call in blitz::Kink, which sets the flash's random angle
// and its image speed of 0.3 only afterwards, so those values win over any set here.
void tsl_Object_o_bullet_blitz_split_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_blitz_split_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

// Other_7 is GameMaker's Animation End event, raised when the image passes its last frame.
void tsl_Object_o_bullet_blitz_split_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_blitz_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_blitz_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_blitz_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_blitz_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_blitz_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_blitz_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
