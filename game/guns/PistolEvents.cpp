// The events of the pistol's bullets and of the marks they leave: each runs
// its one script; the marks go when their animation has played once (their
// pausing Create and Step are the shared ones of the pausable effects).
#include "game/common/GameScript.h"

void tsl_Object_o_bullet_pistol_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::BulletPistolCreate);
}

void tsl_Object_o_bullet_pistol_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::BulletPistol);
}

void tsl_Object_o_bullet_pistol_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_pistol_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_pistol_spec2_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::BulletPistolSpec2Create);
}

void tsl_Object_o_bullet_pistol_spec2_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::BulletPistolSpec2);
}
