// Little-endian words on the wire, and the growth of the module's byte blocks.
#pragma once

#include <cstdint>

inline uint32_t Wire_Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void Wire_Put32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// Grows a memory-manager block to at least `needed` bytes, keeping its
// contents; false (the block unchanged) when memory runs out or the size does
// not fit an int32.
bool Net_GrowBlock(uint8_t** block, int32_t* capacity, int64_t needed);
