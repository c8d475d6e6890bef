// The pixel block fixes: each touches exactly the width x rows pixels it is
// given, one byte of each, and nothing for an empty or missing block.
#include "engine/graphics/Pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pixels {

// A block of `count` pixels whose bytes all differ, followed by guard pixels.
std::vector<uint8_t> Block(size_t count, size_t guard = 2) {
    std::vector<uint8_t> bytes((count + guard) * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

struct Case {
    const char* name;
    int32_t width;
    int32_t rows;
    size_t touched;  // pixels the call may change
};

const Case kCases[] = {
    {"one pixel", 1, 1, 1},
    {"three by two", 3, 2, 6},
    {"one row", 5, 1, 5},
    {"one column", 1, 4, 4},
    {"no width", 0, 3, 0},
    {"no rows", 3, 0, 0},
    {"negative width", -2, 3, 0},
    {"negative rows", 2, -3, 0},
};

TEST(PixelsTest, SwapRedBlueExchangesTheFirstAndThirdByteOfEachPixel) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = Block(8);
        std::vector<uint8_t> after = before;
        Pixels_SwapRedBlue(after.data(), c.width, c.rows);
        for (size_t i = 0; i < after.size(); ++i) {
            const size_t pixel = i / 4;
            const size_t byte = i % 4;
            uint8_t expected = before[i];
            if (pixel < c.touched && byte == 0) expected = before[i + 2];
            if (pixel < c.touched && byte == 2) expected = before[i - 2];
            EXPECT_EQ(after[i], expected) << "byte " << i;
        }
        // Swapping again restores the block.
        Pixels_SwapRedBlue(after.data(), c.width, c.rows);
        EXPECT_EQ(after, before);
    }
}

TEST(PixelsTest, SetOpaqueSetsOnlyTheAlphaByteOfEachPixel) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = Block(8);
        std::vector<uint8_t> after = before;
        Pixels_SetOpaque(after.data(), c.width, c.rows);
        for (size_t i = 0; i < after.size(); ++i) {
            const bool alpha = i / 4 < c.touched && i % 4 == 3;
            EXPECT_EQ(after[i], alpha ? 255 : before[i]) << "byte " << i;
        }
    }
}

TEST(PixelsTest, AMissingBlockIsLeftAlone) {
    Pixels_SwapRedBlue(nullptr, 4, 4);
    Pixels_SetOpaque(nullptr, 4, 4);
    // A block of a single pixel checks the exact bytes of a known colour.
    uint8_t pixel[4] = {0x10, 0x20, 0x30, 0x40};
    Pixels_SwapRedBlue(pixel, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x40}));
    Pixels_SetOpaque(pixel, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF}));
}

}  // namespace pixels
