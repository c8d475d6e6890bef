// The scrambling of the skeleton and atlas texts embedded in the game data
// file: each byte is stored plus a running 8-bit key that starts from a fixed
// seed and steps by a multiplicative rule after every byte. The data-file
// writer scrambles with these, the sprite loader restores.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint8_t kSkeletonTextSeed = 0x5D;

inline uint8_t SkeletonText_NextKey(uint8_t key) { return static_cast<uint8_t>(key * 0xA7u + 0x3Du); }

inline void SkeletonText_Scramble(uint8_t* bytes, size_t count) {
    uint8_t key = kSkeletonTextSeed;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] + key);
        key = SkeletonText_NextKey(key);
    }
}

inline void SkeletonText_Restore(uint8_t* bytes, size_t count) {
    uint8_t key = kSkeletonTextSeed;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] - key);
        key = SkeletonText_NextKey(key);
    }
}
