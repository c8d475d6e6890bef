// The place of particle systems on room layers (rooms with layers only):
// every system owns at most one particle-system layer element, whose own
// field is the system's index. Where an element goes when a system is made,
// cleared, given a depth or a layer, and what happens at a room change. All
// in the current room; main thread only.
#pragma once

#include <cstdint>

// A new element for a system about to be made: with layer -1 on the dynamic
// layer at depth 0 of the current room; with a layer id, on that layer when
// the room the layer built-ins act on holds it and is the current room, at
// depth 0 of the current room when that room is another one. -1 (nothing
// made) when that room or its layer is missing or the element cannot be added.
int32_t ParticleLayer_NewElement(int32_t layerId);
// Binds the element made above to the new system: its system index, the
// system's element id and destroy-at-room-change = not persistent; with a
// layer id the system takes the depth of the element's layer.
void ParticleLayer_Attach(int32_t system, int32_t element, int32_t layerId, bool persistent);
// Takes the system off its layer: its element is deleted, the id becomes -1
// and destroy-at-room-change false.
void ParticleLayer_Detach(int32_t system);

// The deferred depth move: a fresh element on the dynamic layer at the
// system's depth (made when missing). Nothing outside layer mode.
void ParticleSystem_MoveToDepthLayer(int32_t system);
// Id of the layer holding the system's element; -1 when none.
int32_t ParticleSystem_GetLayer(int32_t system);
// Moves the system's element to the layer (layer mode only); the system takes
// the layer's depth. When the layer is not in the current room, or the add
// fails, the system goes to a layer at its own depth: it always keeps one element.
void ParticleSystem_SetLayer(int32_t system, int32_t layerId);

// Room change, after the Room End events: every system leaves its layer;
// those that belong to the room are destroyed, the others remember the name
// of a named layer they were on (not one made for a depth).
void ParticleSystem_BeforeRoomChange();
// Room start, after the layers are built: every system without an element
// goes onto the layer of its remembered name (made at its depth when the new
// room lacks it), else onto a layer at its depth. The names are then dropped.
void ParticleSystem_AttachAfterRoomStart();
// Drops remembered names without attaching (shut-down).
void ParticleLayer_ForgetNames();
