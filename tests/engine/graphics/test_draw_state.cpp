// The draw colour and alpha, alpha bytes of colour words and the corner
// colours of quads with and without corner ids.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/DrawState.h"

namespace draw_state {

// Checks that the draw colour and alpha live in a single word with alpha in the top byte, and that
// quad corners are built from a colour, an alpha and the corner id switch. The settings are
// global, so the fixture resets them before and after each test and no test inherits another's
// alpha or switch. Expected words are written out in full, which pins the truncation of alpha as
// well as the bit layout.
class DrawStateTest : public ::testing::Test {
protected:
    void SetUp() override { Draw_ResetState(); }
    void TearDown() override { Draw_ResetState(); }
};

TEST_F(DrawStateTest, ColourAndAlphaShareOneWord) {
    EXPECT_EQ(Draw_GetColour(), 0xFF000000u);
    EXPECT_FLOAT_EQ(Draw_GetAlpha(), 1.0f);
    Draw_SetAlpha(0.5f);
    Draw_SetColour(0x0000FF);
    // 0.5 * 255 is 127.5 and truncates to 127, or 0x7F; setting the colour afterwards replaces the
    // low 24 bits only.
    EXPECT_EQ(Draw_GetColour(), 0x7F0000FFu);
    // The alpha is read back from its byte, so 0.5 returns as 127/255, about 0.498.
    EXPECT_FLOAT_EQ(Draw_GetAlpha(), 127.0f / 255.0f);
    Draw_SetColour(0xAB123456);  // the top byte given is not the alpha
    EXPECT_EQ(Draw_GetColour(), 0x7F123456u);
    Draw_SetAlpha(3.0f);
    EXPECT_EQ(Draw_GetColour(), 0xFF123456u);
    Draw_SetAlpha(-1.0f);
    EXPECT_EQ(Draw_GetColour(), 0x00123456u);
    EXPECT_FLOAT_EQ(Draw_GetAlpha(), 0.0f);
}

TEST_F(DrawStateTest, ColourWithAlphaTruncatesAndClampsTheByte) {
    const struct {
        uint32_t colour;
        float alpha;
        uint32_t word;
    } cases[] = {
        {0x123456, 0.5f, 0x7F123456u},  {0xFF123456u, 1.0f, 0xFF123456u}, {0x123456, 1.5f, 0xFF123456u},
        {0x123456, -0.2f, 0x00123456u}, {0x123456, std::nanf(""), 0x00123456u},
        {0x123456, 0.999f, 0xFE123456u}, {0x000000, 2.0f / 255.0f, 0x02000000u},
    };
    // Truncation turns 0.999 (254.745) into 0xFE, out-of-range alphas clamp to 0 or 0xFF, and NaN
    // has to end as 0.
    for (const auto& c : cases) EXPECT_EQ(Colour_WithAlpha(c.colour, c.alpha), c.word) << std::hex << c.colour << " " << c.alpha;
}

TEST_F(DrawStateTest, QuadCornersCarryCornerIdsInRedAndBlueBitsWhenSwitchedOn) {
    const struct {
        uint32_t colour;
        float alpha;
        bool cornerId;
        uint32_t words[4];
    } cases[] = {
        {0x0000FF, 1.0f, false, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}},
        {0x000000, 0.5f, true, {0x7F000000u, 0x7F000001u, 0x7F010000u, 0x7F010001u}},
        {0xFFFFFF, 1.0f, true, {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}},
        {0xFFFFFF, 1.0f, false, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {0x345679, 0.0f, true, {0x00345678u, 0x00345679u, 0x00355678u, 0x00355679u}},
    };
    for (const auto& c : cases) {
        Draw_SetCornerId(c.cornerId);
        uint32_t out[4] = {};
        // The corner number replaces the lowest blue bit (its bit 0) and the lowest red bit (its
        // bit 1). For 0x345679, corner 0 clears blue to 0x78 and corner 3 gives 0x355679.
        Colour_QuadCorners(c.colour, c.alpha, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.words[i]) << std::hex << c.colour << " corner " << i << " id " << c.cornerId;
    }
}

TEST_F(DrawStateTest, WhiteCornersFollowEveryAlphaByteAndSwitchChange) {
    uint32_t out[4];
    Colour_QuadCorners(0xFFFFFF, 0.5f, out);
    EXPECT_EQ(out[0], 0x7FFFFFFFu);
    // Two alphas closer than 0.0001 that truncate to different bytes.
    Colour_QuadCorners(0xFFFFFF, 99.99995f / 255.0f, out);
    EXPECT_EQ(out[2], 0x63FFFFFFu);
    Colour_QuadCorners(0xFFFFFF, 100.00005f / 255.0f, out);
    EXPECT_EQ(out[2], 0x64FFFFFFu);
    Draw_SetCornerId(true);
    Colour_QuadCorners(0xFFFFFF, 100.00005f / 255.0f, out);
    // The same colour and alpha as the call before, so only the switch can account for the cleared
    // red and blue bits.
    EXPECT_EQ(out[0], 0x64FEFFFEu);
    Draw_SetCornerId(false);
    Colour_QuadCorners(0xFFFFFF, 100.00005f / 255.0f, out);
    EXPECT_EQ(out[0], 0x64FFFFFFu);
}

}  // namespace draw_state
