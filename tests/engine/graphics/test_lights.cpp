// The light cores: each light kept as the light table (what the light
// constants and shaders read) and as the script record, a directional light's
// normalised direction (a zero one stays zero) and its colour, point lights,
// enabling, the refused indices, the ambient colour and the lighting switch;
// the light bytes of the default shaders' constant buffer at a draw; and the
// 3D-mode switch with the flags it drives.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Lights.h"
#include "engine/graphics/StateManager.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_lights {

// A started recording device; the lights go back to their start state after.
class LightsTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // This is a copy of the whole table, taken before the reset wipes it.
        savedLights_ = Graphics_Lights();
        Lights_Reset();
    }
    void TearDown() override {
        Lights_Reset();
        // The saved table goes back after the reset, which would otherwise overwrite it.
        Graphics_Lights() = savedLights_;
        DeviceTest::TearDown();
    }
    // A reference, so a test can clear the flags before a call and then see which ones that call
    // raised. The tests mask out the lights' bit, as other bits may be raised as well.
    static uint32_t& Dirty() { return StateManager_Get().dirty; }

    // The lights' bytes of the default shaders at one draw of a coloured triangle.
    std::vector<uint8_t> DrawnLightBytes() {
        // Earlier draws are dropped so that draw 0 is the triangle queued here. The lights'
        // constants are read from that draw's record, after the flush has sent it.
        dev->ClearRecords();
        auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(kPrim_TriangleList, nullptr, kVertexFormat_Colour, 3));
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one. A failure is therefore only noted, the null pointer is skipped, and the result
        // stays empty, which the callers catch by its size.
        EXPECT_NE(v, nullptr);
        if (v)
            for (int32_t k = 0; k < 3; ++k) v[k] = ColourVertex{static_cast<float>(k), 0.0f, 0.0f, 0xFFFFFFFFu};
        Batch_Flush();
        EXPECT_EQ(dev->DrawCount(), 1);
        return dev->DrawCount() == 1 ? dev->DrawVSConstants(0, 2) : std::vector<uint8_t>{};
    }

private:
    LightTable savedLights_{};
};

// Reads the float at a word index. Past the end it gives NaN, which equals nothing, so a short
// buffer fails the comparison instead of being read out of bounds.
float At(const std::vector<uint8_t>& bytes, size_t word) {
    float f = NAN;
    if ((word + 1) * 4 <= bytes.size()) std::memcpy(&f, bytes.data() + word * 4, 4);
    return f;
}

void Expect4(const float* got, float x, float y, float z, float w, const char* what) {
    EXPECT_FLOAT_EQ(got[0], x) << what;
    EXPECT_FLOAT_EQ(got[1], y) << what;
    EXPECT_FLOAT_EQ(got[2], z) << what;
    EXPECT_FLOAT_EQ(got[3], w) << what;
}

TEST_F(LightsTest, ADirectionalLightIsNormalisedForShadersAndReportedReversed) {
    const struct {
        float dx, dy, dz;
        float nx, ny, nz;  // the table's direction
    } cases[] = {
        {0, 0, 1, 0, 0, 1},
        {3, 0, -4, 0.6f, 0, -0.8f},
        {0, -7, 0, 0, -1, 0},
        {0, 0, 0, 0, 0, 0},  // no direction: stays zero rather than NaN
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << "," << c.dz);
        // The row before has already raised the bit, so it is cleared to show that this call
        // raises it again.
        Dirty() = 0;
        ASSERT_TRUE(GR_3D_SetLightDirection(2, c.dx, c.dy, c.dz, 0xFF804020u));
        EXPECT_EQ(Dirty() & kSMDirty_Lights, static_cast<uint32_t>(kSMDirty_Lights));
        const LightTable& t = Graphics_Lights();
        EXPECT_EQ(t.kind[2], 0);
        // (3, 0, -4) has length 5 and becomes (0.6, 0, -0.8). The fourth component is 1 even for
        // the zero direction.
        Expect4(t.direction[2], c.nx, c.ny, c.nz, 1.0f, "table direction");
        Expect4(t.position[2], 0, 0, 0, 0, "table position");
        // The lowest byte is red: 0xFF804020 gives red 0x20, green 0x40 and blue 0x80.
        Expect4(t.colour[2], 0x20 / 255.0f, 0x40 / 255.0f, 0x80 / 255.0f, 1.0f, "table colour (alpha byte ignored)");
        const LightRecord* r = Lights_GetRecord(2);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->type, 0.0f);
        Expect4(r->direction, -c.nx, -c.ny, -c.nz, 1.0f, "record direction");
        // Reversing a direction by plain negation would turn 0 into -0, which compares equal to 0
        // and so passes the checks above. Only the sign bit shows it.
        for (float v : r->direction) EXPECT_FALSE(std::signbit(v) && v == 0.0f) << "no negative zero";
        Expect4(r->positionRange, 0, 0, 0, 0, "record position");
        Expect4(r->colour, 0x20 / 255.0f, 0x40 / 255.0f, 0x80 / 255.0f, 1.0f, "record colour");
        EXPECT_EQ(r->enabled, 0.0f) << "defining does not enable";
    }
}

TEST_F(LightsTest, APointLightReplacesADirectionalOneInBothViews) {
    ASSERT_TRUE(GR_3D_SetLightDirection(5, 1, 0, 0, 0xFFFFFF));
    Dirty() = 0;
    ASSERT_TRUE(GR_3D_SetLightPoint(5, 10, -20, 30, 250, 0x0000FF));
    EXPECT_EQ(Dirty() & kSMDirty_Lights, static_cast<uint32_t>(kSMDirty_Lights));
    const LightTable& t = Graphics_Lights();
    EXPECT_EQ(t.kind[5], 1);
    Expect4(t.position[5], 10, -20, 30, 250, "table position");
    // All four components go to zero, the fourth one too, which is 1 for a directional light.
    Expect4(t.direction[5], 0, 0, 0, 0, "no direction left for shaders");
    Expect4(t.colour[5], 1, 0, 0, 1, "red");
    const LightRecord* r = Lights_GetRecord(5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, 1.0f);
    Expect4(r->positionRange, 10, -20, 30, 250, "record position");
    Expect4(r->direction, 0, 0, 0, 0, "record direction");
    // And back: the position goes.
    ASSERT_TRUE(GR_3D_SetLightDirection(5, 0, 1, 0, 0xFFFFFF));
    // `t` and `r` still point at the live table and record, so they show the second definition
    // without being fetched again.
    Expect4(t.position[5], 0, 0, 0, 0, "table position after");
    Expect4(r->positionRange, 0, 0, 0, 0, "record position after");
}

TEST_F(LightsTest, EnablingSetsBothViewsAndIndicesOutside0To7ChangeNothing) {
    ASSERT_TRUE(GR_3D_EnableLight(7, true));
    EXPECT_EQ(Graphics_Lights().enable[7], 1.0f);
    EXPECT_EQ(Lights_GetRecord(7)->enabled, 1.0f);
    ASSERT_TRUE(GR_3D_EnableLight(7, false));
    EXPECT_EQ(Graphics_Lights().enable[7], 0.0f);
    EXPECT_EQ(Lights_GetRecord(7)->enabled, 0.0f);

    // Light 0 gets values of its own first, so that an index wrongly wrapped or clamped onto it
    // would show. Taken modulo 8, for example, both 8 and 1000 land on light 0.
    ASSERT_TRUE(GR_3D_SetLightPoint(0, 1, 2, 3, 4, 0x123456));
    ASSERT_TRUE(GR_3D_EnableLight(0, true));
    const LightTable before = Graphics_Lights();
    for (int32_t index : {-1, 8, 9, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        Dirty() = 0;
        EXPECT_FALSE(GR_3D_SetLightDirection(index, 1, 0, 0, 0xFFFFFF));
        EXPECT_FALSE(GR_3D_SetLightPoint(index, 1, 0, 0, 5, 0xFFFFFF));
        EXPECT_FALSE(GR_3D_EnableLight(index, true));
        EXPECT_EQ(Lights_GetRecord(index), nullptr);
        // Comparing the whole table catches a write to any light, not just to the one the index
        // might have been mistaken for.
        EXPECT_EQ(std::memcmp(&before, &Graphics_Lights(), sizeof before), 0);
        EXPECT_EQ(Dirty() & kSMDirty_Lights, 0u);
    }
}

TEST_F(LightsTest, AmbientIsKeptAsGivenAndUsedOpaque) {
    EXPECT_EQ(GR_3D_GetAmbient(), 0xFFFFFFFFu) << "white at start";
    Dirty() = 0;
    GR_3D_SetAmbient(0x00FF0080u);
    // The getter returns the alpha byte of 0 as it was given, while the table has alpha 1. The
    // colour 0x00FF0080 reads as red 0x80, green 0 and blue 0xFF.
    EXPECT_EQ(Dirty() & kSMDirty_Lights, static_cast<uint32_t>(kSMDirty_Lights));
    EXPECT_EQ(GR_3D_GetAmbient(), 0x00FF0080u);
    Expect4(Graphics_Lights().ambientColour, 0x80 / 255.0f, 0.0f, 1.0f, 1.0f, "ambient");
}

TEST_F(LightsTest, TheLightingSwitchSetsItsFlagAndRenderState21) {
    EXPECT_FALSE(GR_3D_GetLighting());
    // Lighting starts off, so going on and then off makes both passes a real change.
    for (bool on : {true, false}) {
        Dirty() = 0;
        GR_3D_SetLighting(on);
        EXPECT_EQ(GR_3D_GetLighting(), on);
        EXPECT_EQ(Graphics_Lights().lighting, on ? 1 : 0);
        EXPECT_EQ(GPUState_GetRenderState(kRSLighting), on ? 1u : 0u);
        EXPECT_EQ(Dirty() & kSMDirty_Lights, static_cast<uint32_t>(kSMDirty_Lights));
    }
}

TEST_F(LightsTest, TheDefaultShadersGetEachEnabledLightInTheGroupOfItsKind) {
    GR_3D_SetAmbient(0x000000FFu);
    ASSERT_TRUE(GR_3D_SetLightDirection(0, 0, 0, 2, 0x00FF00u));
    ASSERT_TRUE(GR_3D_EnableLight(0, true));
    ASSERT_TRUE(GR_3D_SetLightPoint(3, 10, 20, 30, 99, 0xFF0000u));
    ASSERT_TRUE(GR_3D_EnableLight(3, true));
    ASSERT_TRUE(GR_3D_SetLightPoint(4, 1, 1, 1, 5, 0xFFFFFFu));  // defined, never enabled
    const std::vector<uint8_t> b = DrawnLightBytes();
    ASSERT_EQ(b.size(), kSMLightBytes);
    // Word offsets into the constants: 4 words of ambient colour, then the directional group and
    // the point group, each 8 lights of 8 words. A light keeps its own index within its group:
    // point light 3 starts at 4 + 64 + 24 = 92.
    auto slot = [&](int32_t group, int32_t light, int32_t k) { return At(b, 4 + group * 64 + light * 8 + k); };
    EXPECT_EQ(At(b, 0), 1.0f);
    EXPECT_EQ(At(b, 1), 0.0f);
    EXPECT_EQ(At(b, 3), 1.0f);
    // The first four words are the direction, or the position and range, and the last four the
    // colour. Direction (0, 0, 2) arrives normalised, and 0xFF0000 is blue. An entry not in use is
    // not all zero: it has the direction (0, 1, 0), a 1 after it and a black colour. The values
    // are whole numbers, so they can be compared exactly.
    const float directional[8] = {0, 0, 1, 1, 0, 1, 0, 1};
    const float point[8] = {10, 20, 30, 99, 0, 0, 1, 1};
    const float unused[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(slot(0, 0, k), directional[k]) << k;
        EXPECT_EQ(slot(1, 0, k), unused[k]) << k;
        EXPECT_EQ(slot(1, 3, k), point[k]) << k;
        EXPECT_EQ(slot(0, 3, k), unused[k]) << k;
        EXPECT_EQ(slot(1, 4, k), unused[k]) << "disabled " << k;
    }

    // A change after the draw reaches the next one.
    ASSERT_TRUE(GR_3D_EnableLight(3, false));
    const std::vector<uint8_t> after = DrawnLightBytes();
    ASSERT_EQ(after.size(), kSMLightBytes);
    // This word held the range, 99, in the first draw, and the one checked next held the x
    // position, 10.
    EXPECT_EQ(At(after, 4 + 64 + 3 * 8 + 3), 1.0f) << "light 3 holds the neutral entry now";
    EXPECT_EQ(At(after, 4 + 64 + 3 * 8 + 0), 0.0f);
}

TEST_F(LightsTest, ThreeDModeDrivesThePerspectiveAndHiddenFlagsAndTheDepthTest) {
    GPULegacyMirrors& legacy = gpuState.legacy;
    const struct {
        uint8_t mode3D, perspective, hidden;
        bool on;
        uint8_t wantPerspective, wantHidden;
        uint32_t zTest;
    } cases[] = {
        {0, 0, 0, true, 1, 1, 1},   // d3d_start
        {1, 1, 1, false, 0, 0, 0},  // d3d_end
        {0, 1, 0, false, 1, 0, 0},  // asking for the mode it has: the flags stay
        {1, 0, 0, true, 0, 0, 0},
    };
    // The flags are set by hand in each row, so no row depends on what the one before it left. The
    // last two rows ask for the mode already set and start with flags that a real switch would
    // have changed, so any needless work would show.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode3D) << int(c.perspective) << int(c.hidden) << c.on);
        legacy.mode3D = c.mode3D;
        legacy.perspective = c.perspective;
        D3D_SetHidden(c.hidden != 0);
        GR_3D_Enable(c.on);
        EXPECT_EQ(legacy.mode3D, c.on ? 1 : 0);
        EXPECT_EQ(legacy.perspective, c.wantPerspective);
        EXPECT_EQ(legacy.hidden, c.wantHidden);
        EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), c.zTest);
    }
    // The last row leaves 3D mode on in the global state, where later tests would find it.
    legacy.mode3D = 0;
}

TEST_F(LightsTest, SwitchingTheModeDrawsWhatWasQueuedFirst) {
    gpuState.legacy.mode3D = 0;
    // The first two passes change the mode and the third asks for what is already set. Only a
    // change may draw the queued triangle, which then still goes out under the old mode.
    for (bool on : {true, false, false}) {
        dev->ClearRecords();
        auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(kPrim_TriangleList, nullptr, kVertexFormat_Colour, 3));
        ASSERT_NE(v, nullptr);
        for (int32_t k = 0; k < 3; ++k) v[k] = ColourVertex{static_cast<float>(k), 0.0f, 0.0f, 0xFFFFFFFFu};
        // Worked out before the call, since the call itself updates mode3D.
        const bool changes = gpuState.legacy.mode3D != (on ? 1 : 0);
        GR_3D_Enable(on);
        EXPECT_EQ(dev->DrawCount(), changes ? 1 : 0) << on;
        // In the pass that changes nothing the triangle is still queued. Flushing it here keeps it
        // out of the next test.
        Batch_Flush();
    }
}

}  // namespace test_lights
