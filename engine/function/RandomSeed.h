// The engine's random generator: a WELL512a state of sixteen 32-bit words and
// an index, filled from a seed so that a seed always gives the same sequence,
// and the draws built on its step. Main thread only.
#pragma once

#include <cstdint>

inline constexpr uint32_t kRandomTemperMask = 0xDA442D24u;     // the current tempering mask
inline constexpr uint32_t kRandomOldTemperMask = 0xDA442D20u;  // the mask of the old version

// Stores the seed and fills the state from it with the linear congruential
// sequence x = ((x * 214013 + 2531011) as int32, shifted arithmetically right
// by 16) AND 0x7FFFFFFF; the index becomes 0. Returns the seed.
uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_GetSeed();  // the last seed set

// One WELL512a step; returns the new state word.
uint32_t Random_Next();
// Random_Next modulo |n| (0 <= r < |n|). Callers never pass 0; 0 gives 0
// without drawing.
int32_t Random_Below(int32_t n);
// Random_Next * 2^-32 * x: a real in [0, x).
double Random_Real(double x);

// The tempering mask of the step (kRandomTemperMask until changed).
void Random_SetTemperMask(uint32_t mask);
uint32_t Random_GetTemperMask();

// The state, for saving and for tests.
const uint32_t* Random_State();  // 16 words
int32_t Random_StateIndex();
