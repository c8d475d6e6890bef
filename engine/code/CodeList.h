// A list of code indices as the data file stores them (the global
// initialisation and game end lists): count little-endian u32 in the loaded
// image, which lives for the run.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "code lists are read in place");

struct CodeList {
    uint32_t count = 0;
    const uint8_t* indices = nullptr;
    int32_t Get(uint32_t i) const {
        int32_t index = 0;
        std::memcpy(&index, indices + 4 * size_t(i), sizeof index);
        return index;
    }
};
