// Colour blends, alpha bytes and the hue-saturation-value conversions.
#include "engine/graphics/Colour.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace colour {

// Both blend functions run on the same table, so they must agree bit for bit. Each channel is
// blended by itself: at amount 0.25 green gives 255 × 0.75 = 191.25, so 0xBF, and red gives 255 ×
// 0.25 = 63.75, so 0x40. The amount isn't clamped, which is why -1 can reach 510.
TEST(Colour, MergeRoundsHalvesToEvenPerChannelAndDropsAlpha) {
    struct Case {
        uint32_t a, b;
        float amount;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 0.5f, 0x808080},        // 127.5 → 128
        {0x000001, 0x000000, 0.5f, 0x000000},        // 0.5 → 0
        {0x000003, 0x000000, 0.5f, 0x000002},        // 1.5 → 2
        {0xFF102030, 0x00405060, 0.0f, 0x102030},    // alpha byte is 0
        {0x102030, 0x405060, 1.0f, 0x405060},
        {0x0000FF, 0x000000, -1.0f, 0x0000FE},       // 510 kept to its low byte
        {0x00FF00, 0x0000FF, 0.25f, 0x00BF40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(Colour_Merge(c.a, c.b, c.amount), c.expected);
        EXPECT_EQ(Colour_MergeReal(c.a, c.b, c.amount), c.expected);
    }
}

// Unlike the blends, this conversion cuts the fraction off: 0.5 × 255 = 127.5 gives 127, not 128.
// Amounts outside 0 to 1 are clamped first.
TEST(Colour, AlphaByteAndAlphaToByte) {
    EXPECT_EQ(Colour_WithAlphaByte(0xAB123456, 0x7F), 0x7F123456u);
    EXPECT_EQ(Alpha_ToByte(0.5f), 127);
    EXPECT_EQ(Alpha_ToByte(1.0f), 255);
    EXPECT_EQ(Alpha_ToByte(2.0f), 255);
    EXPECT_EQ(Alpha_ToByte(-1.0f), 0);
    EXPECT_EQ(Alpha_ToByte(0.0f), 0);
}

TEST(Colour, HsvToColourTable) {
    struct Case {
        float h, s, v;
        uint32_t expected;  // engine colour, red low
    };
    const Case cases[] = {
        {0, 255, 255, 0x0000FF},      // red
        {85, 255, 255, 0x00FF00},     // green (120 degrees)
        {170, 255, 255, 0xFF0000},    // blue (240 degrees)
        {255, 255, 255, 0x0000FF},    // a full turn wraps to red
        {42.5f, 255, 255, 0x00FFFF},  // yellow
        {213, 255, 255, 0xFC00FF},    // sector 5: blue is q = 1 - f = 252 / 255
        {0, 0, 128, 0x808080},        // grey: no saturation
        {123, 200, 0, 0x000000},      // black
        {0, 0, 255, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        ColourRGB hsv;
        ColourRGB_Set(&hsv, c.h, c.s, c.v);
        EXPECT_EQ(Colour_FromHSV(hsv), c.expected);
    }
}

// The expected hues are degrees × 255 / 360: 300 degrees gives 212.5. Colours without saturation
// report hue 0.
TEST(Colour, ColourToHsvTable) {
    struct Case {
        uint32_t colour;
        float h, s, v;
    };
    const Case cases[] = {
        {0x0000FF, 0, 255, 255},       // red
        {0x00FF00, 85, 255, 255},      // green
        {0xFF0000, 170, 255, 255},     // blue
        {0xFF00FF, 212.5f, 255, 255},  // magenta: -60 degrees wraps to 300
        {0x808080, 0, 0, 128},         // grey
        {0x000000, 0, 0, 0},           // black
        {0x000080, 0, 255, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const ColourRGB hsv = Colour_ToHSV(c.colour);
        EXPECT_NEAR(hsv.h, c.h, 1e-3);
        EXPECT_NEAR(hsv.s, c.s, 1e-3);
        EXPECT_NEAR(hsv.v, c.v, 1e-3);
    }
}

TEST(Colour, HsvRoundTripOfPrimaryAndMixedColours) {
    const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x336699, 0x808080};
    for (uint32_t c : colours) {
        const uint32_t back = Colour_FromHSV(Colour_ToHSV(c));
        // One step of error per channel is allowed, because the way back rounds to whole bytes.
        // The shift binds tighter than the mask, so each pass compares one byte.
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>(back >> shift & 0xFF), static_cast<int>(c >> shift & 0xFF), 1) << c;
    }
}

// Out-of-range parts are clamped to 0 and 255, while fractions stay. The byte triple is stored in
// reverse: the first argument lands in b[2] and packs into the lowest byte.
TEST(Colour, SetClampsAndByteTriplePacksBack) {
    ColourRGB hsv;
    ColourRGB_Set(&hsv, -5, 300, 12.5f);
    EXPECT_EQ(hsv.h, 0.0f);
    EXPECT_EQ(hsv.s, 255.0f);
    EXPECT_EQ(hsv.v, 12.5f);
    ColourBytes bytes;
    ColourHSV_Set(&bytes, 0x11, 0x22, 0x33);
    EXPECT_EQ(bytes.b[0], 0x33);
    EXPECT_EQ(bytes.b[2], 0x11);
    EXPECT_EQ(Colour_PackTriple(bytes), 0x332211u);
}

}  // namespace colour
