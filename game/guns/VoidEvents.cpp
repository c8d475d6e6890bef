// The events of the void's shot, its trail parts, its bounce and its ground
// effect: each runs its one script; an effect goes when its animation has
// played once.
#include "game/common/EventRows.h"

// Hands each engine event of the void's shot, trail part, bounce and ground effect to
// event_rows::Run, with a row constant that picks the script, so these functions hold no behaviour
// of their own. The shot and the part have their own rows, while both effects share the pausing
// and animation-end rows.
void tsl_Object_o_bullet_void_Create_0(CInstance* self, CInstance* other) {
    // The frame takes its name from __func__, so renaming the function also changes the name it
    // carries.
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVoidCreate);
}

void tsl_Object_o_bullet_void_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVoid);
}

void tsl_Object_o_bullet_void_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVoidPartCreate);
}

void tsl_Object_o_bullet_void_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVoidPart);
}

void tsl_Object_o_bullet_void_bounce_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_void_bounce_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

// Other_7 is GameMaker's Animation End event, raised when the sprite runs past its last frame.
void tsl_Object_o_bullet_void_bounce_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

// Same rows as the bounce, so a change to what PauseCreate does reaches both effects.
void tsl_Object_o_bullet_void_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_void_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_void_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
