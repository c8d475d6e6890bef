// The 3D-mode, light and frustum built-ins called by name: the legacy and
// version-2 light names sharing their routines, d3d_start and d3d_end with
// the flags they drive, the depth, the lights reported by draw_light_get, the
// messages with nothing changed, ambient and lighting, the light bytes a draw
// gets, and the frustum built from view x projection with its sphere test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Frustum.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Lights.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Transform.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"

namespace test_light_builtins {

using builtincall::Arg;
using devicebuiltinstest::LastError;
using devicebuiltinstest::RowOf;

// A started recording device with the 3D module registered in one mode; the
// lights, the frustum planes and the matrices are put back after.
class LightBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    LightBuiltinsTest() : DeviceBuiltinsTest(true) {}
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // Lights and planes are copied by value, so later calls on the globals do not touch the
        // saved ones.
        savedLights_ = Graphics_Lights();
        savedPlanes_ = FrustumPlanes;
        for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, savedMatrices_[i]);
        // Each test starts from the default lights and the version-2 names; a test of the legacy
        // names registers again itself.
        Lights_Reset();
        Register(true);
    }
    void TearDown() override {
        // Ends 3D mode even when a test stopped between d3d_start and d3d_end.
        GR_3D_Enable(false);
        GR_3D_SetMatrices(&savedMatrices_[kMatrix_World], &savedMatrices_[kMatrix_View],
                          &savedMatrices_[kMatrix_Projection]);
        FrustumPlanes = savedPlanes_;
        // The reset comes before the saved table is assigned; the other way round it would wipe
        // the restored lights.
        Lights_Reset();
        Graphics_Lights() = savedLights_;
        DeviceBuiltinsTest::TearDown();
    }
    // The module's names as a game of that version sees them.
    static void Register(bool version2) {
        // Emptying the table first removes the other version's names. Without it a lookup such as
        // d3d_start could still succeed after a switch to version 2.
        Function_FreeTable();
        Version2Mode = version2 ? 1 : 0;
        Function_3D_Init();
    }

private:
    LightTable savedLights_{};
    FrustumPlaneStore savedPlanes_{};
    Matrix savedMatrices_[3];
};

// Gives the seven numbers draw_light_get returns: enabled, kind (0 for a direction, 1 for a
// point), x, y, z, range and colour. They are copied out before the result is freed.
std::vector<double> LightGet(int32_t index) {
    ScriptValue r = builtincall::Call("draw_light_get", {index});
    std::vector<double> row = RowOf(r);
    r.Free();
    return row;
}

TEST_F(LightBuiltinsTest, BothNameSetsShareTheirRoutines) {
    const struct {
        const char* legacy;
        const char* version2;
    } pairs[] = {
        {"d3d_light_define_ambient", "draw_light_define_ambient"},
        {"d3d_light_define_direction", "draw_light_define_direction"},
        {"d3d_light_define_point", "draw_light_define_point"},
        {"d3d_light_enable", "draw_light_enable"},
        {"d3d_set_lighting", "draw_set_lighting"},
    };
    // One set of names is registered at a time, so the legacy routines are looked up and kept
    // before the switch to version 2 empties the table.
    Register(false);
    std::vector<BuiltinRoutine> legacy;
    for (const auto& p : pairs) legacy.push_back(builtincall::RoutineOf(p.legacy));
    EXPECT_EQ(builtincall::RoutineOf("draw_light_get"), nullptr) << "version-2 only";
    Register(true);
    for (size_t i = 0; i < std::size(pairs); ++i) {
        // Without this check two failed lookups would compare equal, null with null, and the pair
        // would pass.
        EXPECT_NE(legacy[i], nullptr) << pairs[i].legacy;
        EXPECT_EQ(builtincall::RoutineOf(pairs[i].version2), legacy[i]) << pairs[i].version2;
    }
    EXPECT_EQ(builtincall::RoutineOf("d3d_start"), nullptr) << "legacy only";
}

TEST_F(LightBuiltinsTest, StartAndEndSwitch3DWithPerspectiveAndDepthTest) {
    Register(false);
    // A reference into the live state, so the checks below see each change without fetching it
    // again.
    const GPULegacyMirrors& legacy = gpuState.legacy;
    // One call turns on the mode, perspective and hidden surfaces, and with the last the depth
    // test.
    ScriptValue r = builtincall::Call("d3d_start", {});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindBool));
    EXPECT_EQ(r.real, 1.0);
    r.Free();
    EXPECT_EQ(legacy.mode3D, 1);
    EXPECT_EQ(legacy.perspective, 1);
    EXPECT_EQ(legacy.hidden, 1);
    EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), 1u);

    // Inside 3D mode the depth test follows the hidden switch in both directions.
    builtincall::ExpectUndefined("d3d_set_hidden", {0});
    EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), 0u);
    builtincall::ExpectUndefined("d3d_set_hidden", {1});
    EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), 1u);
    builtincall::ExpectUndefined("d3d_set_perspective", {0});
    EXPECT_EQ(legacy.perspective, 0);

    // The depth is clamped in 3D mode and 0 outside it (a legacy game).
    builtincall::ExpectUndefined("d3d_set_depth", {20000});
    // 20000 lies above the upper bound and comes back as 16000; -123.5 is within range and passes
    // unchanged.
    EXPECT_EQ(GR_3D_GetDepth(), 16000.0f);
    builtincall::ExpectUndefined("d3d_set_depth", {-123.5});
    EXPECT_EQ(GR_3D_GetDepth(), -123.5f);

    r = builtincall::Call("d3d_end", {});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindBool));
    EXPECT_EQ(r.real, 1.0);
    r.Free();
    EXPECT_EQ(legacy.mode3D, 0);
    EXPECT_EQ(legacy.perspective, 0);
    EXPECT_EQ(legacy.hidden, 0);
    EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), 0u);
    // The same 20000 that gave 16000 in 3D mode now gives 0.
    builtincall::ExpectUndefined("d3d_set_depth", {20000});
    EXPECT_EQ(GR_3D_GetDepth(), 0.0f);
    // With hidden surfaces asked for outside 3D mode the depth test stays off.
    builtincall::ExpectUndefined("d3d_set_hidden", {1});
    EXPECT_EQ(legacy.hidden, 1);
    // The wish is remembered in legacy.hidden while the render state stays off, so the two may
    // differ outside 3D mode.
    EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), 0u);
}

TEST_F(LightBuiltinsTest, LightGetReportsEachLightAsTheScriptDefinedIt) {
    // The colour of a light that no call has defined is plain 0, without the full alpha a defined
    // light's colour gets.
    const double all = 0.0;
    EXPECT_EQ(LightGet(6), (std::vector<double>{0, 0, 0, 0, 0, 0, all})) << "never defined";

    // The colour 0x0000FF is reported with full alpha as 0xFF0000FF. The direction (0, 0, 1) is
    // stored as given but reported negated, as (0, 0, -1), and a directional light reports a range
    // of 1.
    builtincall::ExpectUndefined("draw_light_define_direction", {0, 0, 0, 1, 0x0000FF});
    EXPECT_EQ(LightGet(0), (std::vector<double>{0, 0, 0, 0, -1, 1, 0xFF0000FFu}));
    // The shader side keeps the direction the light shines in.
    EXPECT_EQ(Graphics_Lights().direction[0][2], 1.0f);
    // Enabling changes the first number and leaves the definition alone.
    builtincall::ExpectUndefined("draw_light_enable", {0, 1});
    EXPECT_EQ(LightGet(0), (std::vector<double>{1, 0, 0, 0, -1, 1, 0xFF0000FFu}));

    // A vector of length 0 cannot be brought to length 1. Dividing by that length would put NaN in
    // the row, and NaN equals nothing, so this comparison would fail.
    builtincall::ExpectUndefined("draw_light_define_direction", {1, 0, 0, 0, 0xFFFFFF});
    EXPECT_EQ(LightGet(1), (std::vector<double>{0, 0, 0, 0, 0, 1, 0xFFFFFFFFu})) << "a zero direction stays zero";

    // A point light's position is neither normalised nor negated, and its range comes back as
    // given. Defining it does not enable it.
    builtincall::ExpectUndefined("draw_light_define_point", {7, 10, -20, 30.5, 100, 0x336699});
    EXPECT_EQ(LightGet(7), (std::vector<double>{0, 1, 10, -20, 30.5, 100, 0xFF336699u}));
    builtincall::ExpectUndefined("draw_light_enable", {7, 1});
    builtincall::ExpectUndefined("draw_light_enable", {7, 0});
    EXPECT_EQ(LightGet(7)[0], 0.0);
}

TEST_F(LightBuiltinsTest, BadIndicesAndCountsReportAndChangeNothing) {
    // Light 2 gets values that differ from the defaults, so a refused call that reset or overwrote
    // it would show.
    builtincall::ExpectUndefined("draw_light_define_point", {2, 1, 2, 3, 4, 0xFF});
    const LightTable before = Graphics_Lights();
    const char* const kIndexText = "Light index out of range - must be between 0 and 7 (inclusive)";
    // The indices cover both sides of the range 0 to 7: -1 and 8 lie just outside, and -2147483648
    // is the lowest 32-bit integer, whose negation does not fit in 32 bits.
    const struct {
        const char* name;
        std::vector<Arg> args;
        const char* text;
    } cases[] = {
        {"draw_light_define_direction", {-1, 1, 0, 0, 0xFF}, kIndexText},
        {"draw_light_define_direction", {8, 1, 0, 0, 0xFF}, kIndexText},
        {"draw_light_define_point", {8, 1, 2, 3, 4, 0xFF}, kIndexText},
        {"draw_light_define_point", {-2147483648.0, 1, 2, 3, 4, 0xFF}, kIndexText},
        {"draw_light_enable", {-3, 1}, kIndexText},
        {"draw_light_enable", {100, 1}, kIndexText},
        {"draw_light_get", {}, "draw_light_get() - wrong number of arguments - should take light index"},
        {"draw_light_get", {2, 0}, "draw_light_get() - wrong number of arguments - should take light index"},
        {"draw_light_get", {8}, "draw_light_get() - light index out of range"},
        {"draw_light_get", {-1}, "draw_light_get() - light index out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the text of the case before, so LastError can hold only this call's message.
        Error_ResetState();
        builtincall::ExpectUndefined(c.name, c.args);
        EXPECT_NE(LastError().find(c.text), std::string::npos) << LastError();
        EXPECT_EQ(LastError().find("FATAL"), std::string::npos) << "not fatal";
        // The whole table is compared, so a write to any other light is caught too.
        EXPECT_EQ(std::memcmp(&before, &Graphics_Lights(), sizeof before), 0);
    }
    // After the refusals a valid index must still answer with light 2's values and raise no error
    // of its own.
    Error_ResetState();
    EXPECT_EQ(LightGet(2), (std::vector<double>{0, 1, 1, 2, 3, 4, 0xFF0000FFu}));
    EXPECT_FALSE(error_occurred);
}

TEST_F(LightBuiltinsTest, AmbientAndLightingReadBackAsSet) {
    // 4294967295 is 0xFFFFFFFF, white with full alpha.
    EXPECT_EQ(builtincall::Real("draw_light_get_ambient", {}), 4294967295.0) << "white at start";
    builtincall::ExpectUndefined("draw_light_define_ambient", {0x336699});
    // Ambient comes back as it was given: no alpha is added, unlike the colours of the lights.
    EXPECT_EQ(builtincall::Real("draw_light_get_ambient", {}), double(0x336699));
    // -1 has all 32 bits set, and read as unsigned that is 4294967295 and not -1.
    builtincall::ExpectUndefined("draw_light_define_ambient", {-1});
    EXPECT_EQ(builtincall::Real("draw_light_get_ambient", {}), 4294967295.0) << "unsigned";

    EXPECT_EQ(builtincall::Real("draw_get_lighting", {}), 0.0);
    builtincall::ExpectUndefined("draw_set_lighting", {1});
    EXPECT_EQ(builtincall::Real("draw_get_lighting", {}), 1.0);
    // The script's answer and the render state are checked side by side, since a draw depends on
    // the state.
    EXPECT_EQ(GPUState_GetRenderState(kRSLighting), 1u);
    builtincall::ExpectUndefined("draw_set_lighting", {0});
    EXPECT_EQ(builtincall::Real("draw_get_lighting", {}), 0.0);
    EXPECT_EQ(GPUState_GetRenderState(kRSLighting), 0u);
}

TEST_F(LightBuiltinsTest, ADrawAfterTheBuiltInsCarriesTheLightBytes) {
    builtincall::ExpectUndefined("draw_light_define_ambient", {0x102030});
    builtincall::ExpectUndefined("draw_light_define_direction", {4, 0, -5, 0, 0x0000FF});
    builtincall::ExpectUndefined("draw_light_enable", {4, 1});
    RecordingGPUDevice* dev = device();
    ASSERT_NE(dev, nullptr);
    // Cleared right before the vertices are made, so the one draw expected below is this triangle.
    dev->ClearRecords();
    // The returned memory belongs to the batch and must be filled before the flush. The cast is
    // valid because the format asked for is the colour vertex.
    auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(kPrim_TriangleList, nullptr, kVertexFormat_Colour, 3));
    ASSERT_NE(v, nullptr);
    for (int32_t k = 0; k < 3; ++k) v[k] = ColourVertex{static_cast<float>(k), 0.0f, 0.0f, 0xFFFFFFFFu};
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 1);
    const std::vector<uint8_t>& b = dev->DrawVSConstants(0, 2);
    // The size is checked before the bytes are read as floats; the indexing below relies on it.
    ASSERT_EQ(b.size(), kSMLightBytes);
    std::vector<float> words(b.size() / 4);
    // Copied rather than cast, because a byte vector promises neither float alignment nor
    // permission to read it as floats.
    std::memcpy(words.data(), b.data(), b.size());
    // The lowest byte of a colour is red, so 0x102030 gives 0x30, 0x20 and 0x10 over 255. The
    // fourth word is 1 although the colour given had no alpha.
    EXPECT_FLOAT_EQ(words[0], 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(words[1], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(words[2], 0x10 / 255.0f);
    EXPECT_EQ(words[3], 1.0f);
    // Four ambient words come first, then eight for each light, so light 4 starts at word 4 + 4 *
    // 8 = 36. Its direction (0, -5, 0) arrives at length 1 as (0, -1, 0), not negated as
    // draw_light_get would report it, followed by the red colour.
    const float light4[8] = {0, -1, 0, 1, 1, 0, 0, 1};
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(words[4 + 4 * 8 + k], light4[k]) << k;
}

TEST_F(LightBuiltinsTest, TheFrustumIsBuiltFromViewTimesProjection) {
    // The camera looks from x = 128 through a 512 x 256 box, near 0, far 64
    // (values whose planes come out exact, so touching spheres give exactly 0).
    Matrix view, projection;
    Matrix_Identity(view);
    // Moving the world by -128 is the same as placing the camera at x = 128.
    view.m[12] = -128.0f;
    // Half of 512 to each side of x = 128 gives planes at -128 and 384, and half of 256 gives y
    // from -128 to 128. These sizes are powers of two, so the scale factors have exact float
    // values.
    Matrix_BuildOrtho(projection, 512.0f, 256.0f, 0.0f, 64.0f);
    GR_3D_SetMatrices(nullptr, &view, &projection);
    EXPECT_EQ(builtincall::Real("frustum_build", {}), 0.0);
    const struct {
        double x, y, z, radius;
        double inside;
    } spheres[] = {
        {128, 0, 32, 0, 1},     // the centre of the view
        {-129, 0, 32, 1, 1},    // exactly touching the left plane (x = -128) from outside
        {-130, 0, 32, 1, 0},    // just apart from it
        {385, 0, 32, 1, 1},     // touching the right plane (x = 384)
        {128, 200, 32, 50, 0},  // above the top (y = 128)
        {128, 0, -1, 0.5, 0},   // in front of the near plane
        {128, 0, -1, 1, 1},     // touching it
        {128, 0, 80, 10, 0},    // beyond the far plane (z = 64)
    };
    // Touching counts as inside. Against the left plane, x = -129 with radius 1 gives -1 + 1 = 0
    // and passes, while x = -130 gives -2 + 1 = -1 and fails.
    for (const auto& s : spheres)
        EXPECT_EQ(builtincall::Real("frustum_test_sphere", {s.x, s.y, s.z, s.radius}), s.inside)
            << s.x << "," << s.y << "," << s.z << " r " << s.radius;
}

}  // namespace test_light_builtins
