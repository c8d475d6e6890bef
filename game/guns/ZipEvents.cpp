// The events of the zip's shot and its bounce and hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
#include "game/common/EventRows.h"

// Routes the engine's events for the zip's shot and its three effects to event_rows::Run. The shot
// has its own rows; the bounce, wall and ground effects share one set, differing only in the
// object they belong to.
void tsl_Object_o_bullet_zip_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZipCreate);
}

// A wall only bounces the shot; a target or the spent range ends it.
void tsl_Object_o_bullet_zip_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZip);
}

// Contact sets the angle after creating this mark: a new flight at 30 degrees turns it to 120.
void tsl_Object_o_bullet_zip_bounce_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zip_bounce_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zip_bounce_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

// Left at a boss that takes no damage, not at walls, with the boss's depth less 1 so that it draws
// just in front.
void tsl_Object_o_bullet_zip_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zip_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zip_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

// Left where the range runs out, at the shot's own depth.
void tsl_Object_o_bullet_zip_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zip_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zip_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
