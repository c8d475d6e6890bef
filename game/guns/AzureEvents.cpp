// The events of the azure's shot and its reduce, wall and ground effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
#include "game/common/EventRows.h"

// Forwards each event of the bullet and its three effects to a single row through event_rows::Run,
// keeping no state of its own. The bullet has its own rows for Create and Step, so its behaviour
// changes behind those. The reduce, wall and ground effects share PauseCreate, PauseStep and
// AnimationEnd, so a change to one of these rows reaches all three effects at once.
void tsl_Object_o_bullet_azure_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletAzureCreate);
}

void tsl_Object_o_bullet_azure_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletAzure);
}

void tsl_Object_o_bullet_azure_reduce_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_azure_reduce_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

// Other_7 is GameMaker's Animation End event, raised when the sprite passes its last frame. The
// effects handle it and the bullet does not, so nothing here ends the bullet when its sprite
// finishes a run.
void tsl_Object_o_bullet_azure_reduce_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_azure_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_azure_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_azure_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_azure_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_azure_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_azure_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
