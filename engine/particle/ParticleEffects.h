// Ready-made effects: two engine-owned systems (one behind, one in front) and
// a fixed set of preset types, made on first use and set up anew per effect.
#pragma once

#include <cstdint>

// Effect kinds (ef_*) and sizes.
inline constexpr int32_t kEffectKindCount = 12;
inline constexpr int32_t kEffectTypeCount = 35;

// The systems, made when missing, then the preset types when they are not
// there (or a script took one of their slots).
void Effect_Prepare();
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Clears the particles of both systems (nothing before the first effect).
void Effect_Clear();

// The speed factor of the presets: 1 at low rates, else 30 over the game
// speed or over the measured rate.
float Effect_SpeedFactor();
// n / e rounded to the nearest integer, halves to even.
int32_t Effect_Lifetime(float n, float e);

// The two systems (-1 before the first effect) and the preset type ids
// (-1 before they are made), for tests and the debug statistics.
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
int32_t Effect_PresetType(int32_t i);  // 0..34 in creation order
// Forgets the preset types (the type table was emptied).
void Effect_ForgetTypes();
// Forgets the systems and the types (shut-down).
void Effect_Reset();
