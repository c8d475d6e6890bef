// The melee swings (o_bullet_crowbar, _pickaxe, _chain, _mace, which share
// these scripts; the ice stick's Destroy is this one too): an arc turned back
// along its way, mirrored on one side, that drifts through walls and targets,
// hurting each once, with at most one hit sound at a time, for one run of its
// animation.
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/PierceAttack.h"

ScriptValue* tsl_Script_BulletMeleeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::SwingDefaults(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletMelee(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::Swing swing;
    pierce::Step(self, other, frame, swing);
    return result;
}

// Whatever object runs it: its own list goes, if it still has one.
ScriptValue* tsl_Script_BulletMeleeDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::Destroy(self, other, frame);
    return result;
}

// The events of the four melee swings (crowbar, pickaxe, chain, mace):
// each runs its one script.
void tsl_Object_o_bullet_crowbar_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeCreate);
}

void tsl_Object_o_bullet_crowbar_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeDestroy);
}

void tsl_Object_o_bullet_crowbar_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMelee);
}

void tsl_Object_o_bullet_crowbar_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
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
    event_rows::Run(self, other, frame, game::row::BulletMelee);
}

void tsl_Object_o_bullet_mace_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
