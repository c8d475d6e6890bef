// The events of the zigzag gun's shot, its trail parts and its hit effects: each runs its one script; an effect goes when its animation has
// played once.
#include "game/common/EventRows.h"

// Connects the engine's events for the zigzag shot, its trail parts and its hit effects to their
// scripts through event_rows::Run. The shot's Create must come before its first Step, since it
// sets the leg length and last swing point that the Step measures against.
void tsl_Object_o_bullet_zigzag_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZigZagCreate);
}

// Shot 1 leaves at aim + 20 degrees, turns by -40 after 40 pixels to aim - 20, then back by +40;
// shot 2 mirrors it.
void tsl_Object_o_bullet_zigzag_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZigZag);
}

void tsl_Object_o_bullet_zigzag_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZigZagPartCreate);
}

// The part has no animation-end event here: it shrinks away in its own step.
void tsl_Object_o_bullet_zigzag_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZigZagPart);
}

// The shot leaves this effect at walls, at a boss that takes no damage and at its range end alike.
void tsl_Object_o_bullet_zigzag_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zigzag_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zigzag_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_zigzag_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zigzag_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zigzag_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
