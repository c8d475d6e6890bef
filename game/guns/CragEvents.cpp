// The events of the crag's shot, its shadow and its shards: each runs its one script.
#include "game/common/EventRows.h"

// Hands the engine's create, step, destroy and draw events to event_rows::Run, which gets the row
// of the script for that event. A Frame named after the handler is opened first and lasts until
// the handler returns. The shadow has just a draw handler here, since the rock's step script
// places and turns it and the rock's breakup destroys it.
void tsl_Object_o_bullet_crag_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletCragCreate);
}

void tsl_Object_o_bullet_crag_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletCrag);
}

void tsl_Object_o_bullet_crag_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletCragDestroy);
}

void tsl_Object_o_bullet_crag_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}

void tsl_Object_o_crag_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::CragPartCreate);
}

void tsl_Object_o_crag_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::CragPart);
}
