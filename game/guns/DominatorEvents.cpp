// The events of the dominator's beam, its two end pieces and its parts: each
// runs its one script; the end pieces pause as the effects do.
#include "game/common/EventRows.h"

// Creating the beam also creates its two end pieces and the list of targets already hurt, so the
// Step can rely on all three.
void tsl_Object_o_bullet_dominator_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorCreate);
}

// Only the target list is released here; the Step destroys the end pieces itself once the beam has
// thinned to nothing.
void tsl_Object_o_bullet_dominator_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorDestroy);
}

// The first unpaused step lays the beam and hurts nothing. At a frame time of 1, thinning starts
// on the eleventh step after that.
void tsl_Object_o_bullet_dominator_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominator);
}

void tsl_Object_o_bullet_daminator_beginning_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorEndsCreate);
}

// A flare has no step script of its own, only the shared pause row.
void tsl_Object_o_bullet_daminator_beginning_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

// Other_7 is GameMaker's Animation End event: it sets the speed to 0 and holds frame 4, so the
// flare does not loop.
void tsl_Object_o_bullet_daminator_beginning_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorEndsAnimEnd);
}

void tsl_Object_o_bullet_daminator_end_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorEndsCreate);
}

void tsl_Object_o_bullet_daminator_end_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_daminator_end_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorEndsAnimEnd);
}

// This runs inside instance_create_depth, so the heading of 0 it sets is replaced by the beam
// straight afterwards.
void tsl_Object_o_bullet_dominator_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorPartCreate);
}

// The spark ends itself here: a radius of 0.8 losing 0.03 a step is gone on the 24th step at a
// frame time of 1.
void tsl_Object_o_bullet_dominator_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorPart);
}

// A Draw event replaces the default sprite drawing, so the spark shows only as its filled circle.
void tsl_Object_o_bullet_dominator_part_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorPartDraw);
}
