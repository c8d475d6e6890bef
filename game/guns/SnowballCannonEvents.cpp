// The events of the snowball cannon's shot, its snow and its hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
#include "game/common/EventRows.h"

// Hands each engine event of these objects to a shared runner: a handler opens a script frame
// under its own name, then passes it with both instances and one row constant to event_rows::Run.
// The row alone picks the behaviour, so the handlers keep no state between calls. The engine runs
// an instance's Create before its first Step, so a Step row can rely on what the Create row has
// set.
void tsl_Object_o_bullet_snowball_cannon_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSnowballCannonCreate);
}

void tsl_Object_o_bullet_snowball_cannon_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSnowballCannon);
}

// The wall and ground effects use the same three rows, so a change behind one of them reaches
// both.
void tsl_Object_o_bullet_snowball_cannon_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_snowball_cannon_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

// Other_7 is GameMaker's Animation End event: the sprite running past its last frame raises it,
// not a timer.
void tsl_Object_o_bullet_snowball_cannon_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_snowball_cannon_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_snowball_cannon_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_snowball_cannon_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_snowball_cannon_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SnowballCannonPartCreate);
}

void tsl_Object_o_snowball_cannon_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SnowballCannonPart);
}
