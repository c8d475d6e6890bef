// The event rows of the red wire, the radioactive donut line, the artefact
// fumes, the pocket ghost and the artefact particles with their sparkles:
// each event runs its one script.
#include "game/common/GameScript.h"

void tsl_Object_o_artefact_red_wire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactRedWireCreate);
}

void tsl_Object_o_artefact_red_wire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactRedWire);
}

void tsl_Object_o_artefact_red_wire_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactRedWireDraw);
}

void tsl_Object_o_artefact_radioactive_donut_line_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactRadioactiveDonutLineCreate);
}

void tsl_Object_o_artefact_radioactive_donut_line_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactRadioactiveDonutLine);
}

void tsl_Object_o_artefact_fumes_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactFumesCreate);
}

void tsl_Object_o_artefact_fumes_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactFumes);
}

void tsl_Object_o_artefact_pocket_ghost_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PocketGhostCreate);
}

void tsl_Object_o_artefact_pocket_ghost_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PocketGhost);
}

void tsl_Object_o_artefact_pocket_ghost_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PocketGhostAlarm0);
}

void tsl_Object_o_artefact_pocket_ghost_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PocketGhostDraw);
}

void tsl_Object_o_artefact_particles_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactParticlesCreate);
}

void tsl_Object_o_artefact_particles_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactParticles);
}

void tsl_Object_o_artefact_particles_secondary_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactParticlesSecondaryCreate);
}

void tsl_Object_o_artefact_particles_secondary_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ArtefactParticlesSecondary);
}

void tsl_Object_o_artefact_particles_secondary_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}
