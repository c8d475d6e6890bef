// The part_* and effect_* built-ins: argument reading, then one particle,
// drawing or effect operation each.
#pragma once

// Adds the built-ins to the table; the three layer ones only when the data
// file has layers (Version2Mode).
void Function_Particle_Init();
