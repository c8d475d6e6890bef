// The action_* built-ins: the script forms of the drag-and-drop actions. Each
// is a thin routine over another module's service; this module adds the
// relative flag, a private particle system with its type and emitter slots,
// the health-bar colour tables and a few error texts.
#pragma once

#include <cstdint>

// Registers the 136 action_* names and resets the action state (no particle
// system, every slot 0).
void Function_Action_Init();

// The action particle system (-1 none) and the two slot tables, for tests.
inline constexpr int kActionSlotCount = 16;
int32_t Action_ParticleSystem();
int32_t Action_TypeSlot(int slot);     // -1 for a slot outside the table
int32_t Action_EmitterSlot(int slot);  // -1 for a slot outside the table

// The health-bar colours of the two index tables (0xBBGGRR).
uint32_t Action_HealthBackColour(int32_t index);
void Action_HealthBarColours(int32_t index, uint32_t& low, uint32_t& middle, uint32_t& high);
