// The event rows of the red wire, the radioactive donut line, the artefact
// fumes, the pocket ghost and the artefact particles with their sparkles:
// each event runs its one script.
#include "game/EffectsCalls.h"
#include "game/PickupsCalls.h"
#include "game/common/GameScript.h"

// Binds engine events to scripts: each handler opens a Frame named after itself and forwards self
// and other, keeping no state of its own. Create runs once before the first Step, so the variables
// Step reads must be filled there or by whoever creates the instance. The sparkle's animation end
// goes to a general effects call, while the other handlers call into pickups.
void tsl_Object_o_artefact_red_wire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactRedWireCreate(self, other);
}

void tsl_Object_o_artefact_red_wire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactRedWire(self, other);
}

// In the engine an object with a Draw event is no longer drawn by default, so what shows of the
// wire is up to this script.
void tsl_Object_o_artefact_red_wire_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactRedWireDraw(self, other);
}

void tsl_Object_o_artefact_radioactive_donut_line_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactRadioactiveDonutLineCreate(self, other);
}

void tsl_Object_o_artefact_radioactive_donut_line_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactRadioactiveDonutLine(self, other);
}

void tsl_Object_o_artefact_fumes_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactFumesCreate(self, other);
}

// This Step also ends the wisp: once it has risen 25 pixels it destroys itself, so no alarm or
// animation event is needed.
void tsl_Object_o_artefact_fumes_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactFumes(self, other);
}

void tsl_Object_o_artefact_pocket_ghost_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::PocketGhostCreate(self, other);
}

void tsl_Object_o_artefact_pocket_ghost_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::PocketGhost(self, other);
}

void tsl_Object_o_artefact_pocket_ghost_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::PocketGhostAlarm0(self, other);
}

void tsl_Object_o_artefact_pocket_ghost_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::PocketGhostDraw(self, other);
}

// Create resets player to 0, so the number of the player must be written after the instance is
// made.
void tsl_Object_o_artefact_particles_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactParticlesCreate(self, other);
}

void tsl_Object_o_artefact_particles_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactParticles(self, other);
}

void tsl_Object_o_artefact_particles_secondary_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactParticlesSecondaryCreate(self, other);
}

void tsl_Object_o_artefact_particles_secondary_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::ArtefactParticlesSecondary(self, other);
}

// Neither Create nor Step of the sparkle destroys it or looks at its animation; the end of the
// animation is handled here alone.
void tsl_Object_o_artefact_particles_secondary_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}
