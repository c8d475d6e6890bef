// The legacy 3D built-ins called by name: fog with its 16-bit start and end,
// culling, shading and depth writes, the world transforms (set and add, the
// axis rotation's sign, transform_vertex), the projections and the flags they
// leave, primitives through the batch, and the model names with their files
// in the save area and the bundle, their buffers and their bad indices.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Legacy3D.h"
#include "engine/graphics/Model3D.h"
#include "engine/graphics/Transform.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"
#include "tests/engine/code/CommaLocale.h"

namespace test_legacy3d_builtins {

using builtincall::Arg;
using builtincall::Call;
using builtincall::Real;
using devicebuiltinstest::RowOf;

// The path sources take plain functions with nothing captured, so the two roots live in globals
// that SaveRoot and BundleDir read. SetUp fills them before any path is asked for; the pointers
// those functions return last until the strings are assigned again.
std::string g_save, g_bundle;
std::string g_debugText;  // what the debug console was given
// Text is appended, so a test clears g_debugText before it installs this hook.
void KeepDebugText(const char* text) { g_debugText += text; }
const char* SaveRoot() { return g_save.c_str(); }
const char* BundleDir() { return g_bundle.c_str(); }

// Fixture for the legacy names. It registers the 3D module in legacy mode and points saving and
// loading at two folders under the system's temporary directory. The matrices, models, buffers and
// path sources are global, so TearDown puts back or frees what a test leaves behind.
class Legacy3DBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    Legacy3DBuiltinsTest() : DeviceBuiltinsTest(true) {}
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // Taken before any built-in runs. The loop's three indices are the ones TearDown picks
        // again through the kMatrix_ constants.
        for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, saved_[i]);
        // The table is emptied and the mode set before Function_3D_Init, because the mode in force
        // at registration decides which names exist.
        Function_FreeTable();
        Version2Mode = 0;
        Function_3D_Init();
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests within one process share the folder, which is why TearDown deletes it.
        const std::string base = std::filesystem::temp_directory_path().string() + "/l3d_" + std::to_string(::getpid());
        g_save = base + "/save/";
        g_bundle = base + "/game/";
        std::filesystem::create_directories(g_save);
        std::filesystem::create_directories(g_bundle);
        LoadSavePathSources sources;
        sources.gameDirectory = BundleDir;
        sources.saveRoot = SaveRoot;
        previousSources_ = LoadSave_SetPathSources(sources);
    }
    void TearDown() override {
        // The earlier sources come back before the folders go, so nothing resolves a path into a
        // deleted directory.
        LoadSave_SetPathSources(previousSources_);
        // g_save ends in a slash, so the first parent_path turns ".../l3d_42/save/" into
        // ".../l3d_42/save" and the second gives ".../l3d_42". One removal then takes both the
        // save and the game folder.
        std::filesystem::remove_all(std::filesystem::path(g_save).parent_path().parent_path());
        Model3D_FreeAll();
        Buffer_FreeAll();
        // This flag is a global of its own beside the three saved matrices, so restoring them is
        // not relied on to clear it.
        Graphics_OrthoProjection = false;
        GR_3D_SetMatrices(&saved_[kMatrix_World], &saved_[kMatrix_View], &saved_[kMatrix_Projection]);
        DeviceBuiltinsTest::TearDown();
    }
    // Writes the bytes as given, in binary mode so that line ends are not translated. The folder
    // must exist already. ASSERT_NE leaves this function alone, so after a failed open the calling
    // test still runs on.
    static void Write(const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // A built-in's bool result as 1 or 0; -1 when the result is not a bool.
    static double Bool(const char* name, const std::vector<Arg>& args) {
        // The kind is checked together with the value, so a comparison with 1.0 or 0.0 also fails
        // for a real of the same value. The number is copied out before the result is freed.
        ScriptValue r = Call(name, args);
        const double v = r.Kind() == kKindBool ? r.real : -1.0;
        r.Free();
        return v;
    }
    // For calls whose effect is checked elsewhere. The result is not looked at, but it is still
    // freed in case it holds something.
    static void CallNone(const char* name, const std::vector<Arg>& args) {
        ScriptValue r = Call(name, args);
        r.Free();
    }

private:
    Matrix saved_[3];
    LoadSavePathSources previousSources_;
};

TEST_F(Legacy3DBuiltinsTest, FogSettingsAndSwitches) {
    // Start and end wrap to 16 bits: 70000 - 65536 = 4464, and -70000 + 65536 = -4464. The colour
    // gains a full alpha byte, 0x804020 becoming 0xFF804020.
    CallNone("d3d_set_fog", {true, 0x804020, 70000, -70000});
    EXPECT_EQ(GPUState_GetRenderState(kRSFogEnable), 1u);
    EXPECT_EQ(GPUState_GetRenderState(kRSFogVertexMode), 3u);
    EXPECT_EQ(GPUState_GetRenderState(kRSFogColour), 0xFF804020u);
    // Render states hold 32-bit words, so a float state is stored as its bit pattern and has to be
    // turned back before comparing.
    EXPECT_FLOAT_EQ(GPUState_BitsFloat(GPUState_GetRenderState(kRSFogStart)), 4464.0f);
    EXPECT_FLOAT_EQ(GPUState_BitsFloat(GPUState_GetRenderState(kRSFogEnd)), -4464.0f);
    // With the switch off the other arguments are ignored: start is passed as 1 here, yet the
    // state still holds 4464.
    CallNone("d3d_set_fog", {false, 0, 1, 2});
    EXPECT_EQ(GPUState_GetRenderState(kRSFogEnable), 0u);
    EXPECT_FLOAT_EQ(GPUState_BitsFloat(GPUState_GetRenderState(kRSFogStart)), 4464.0f) << "only the switch changes";
    CallNone("d3d_set_culling", {true});
    EXPECT_EQ(GPUState_GetRenderState(kRSCullMode), 2u);
    CallNone("d3d_set_shading", {false});
    EXPECT_EQ(GPUState_GetRenderState(kRSShadeMode), 1u);
    CallNone("d3d_set_zwriteenable", {false});
    EXPECT_EQ(GPUState_GetRenderState(kRSZWriteEnable), 0u);
}

TEST_F(Legacy3DBuiltinsTest, SetAndAddTransformsComposeTheWorldMatrix) {
    // A set call replaces the world matrix, while an add call applies its step after what is
    // already there.
    CallNone("d3d_transform_set_translation", {10, 20, 30});
    CallNone("d3d_transform_add_scaling", {2, 2, 2});
    // Translation first, then the scale: (1, 1, 1) -> (11, 21, 31) -> (22, 42, 62).
    ScriptValue r = Call("d3d_transform_vertex", {1, 1, 1});
    EXPECT_EQ(RowOf(r), (std::vector<double>{22, 42, 62}));
    r.Free();
    // The set drops the earlier translation and scale. (1, 0, 0) turns onto the y axis, leaving x
    // near 0, and the added translation brings x to 5. The length of 1 is now in y, whose sign is
    // left open by fabs.
    CallNone("d3d_transform_set_rotation_z", {90});
    CallNone("d3d_transform_add_translation", {5, 0, 0});
    r = Call("d3d_transform_vertex", {1, 0, 0});
    std::vector<double> row = RowOf(r);
    r.Free();
    ASSERT_EQ(row.size(), 3u);
    EXPECT_NEAR(row[0], 5, 1e-5);
    EXPECT_NEAR(std::fabs(row[1]), 1, 1e-5);
    // The axis form about z turns the other way from set_rotation_z.
    CallNone("d3d_transform_set_rotation_axis", {0, 0, 1, 90});
    r = Call("d3d_transform_vertex", {1, 0, 0});
    const std::vector<double> axis = RowOf(r);
    r.Free();
    CallNone("d3d_transform_set_rotation_z", {90});
    r = Call("d3d_transform_vertex", {1, 0, 0});
    const std::vector<double> z = RowOf(r);
    r.Free();
    // The two y values are compared with their signs, so for 90 degrees about z both forms must
    // turn (1, 0, 0) to the same side.
    EXPECT_NEAR(axis[1], z[1], 1e-5);
    CallNone("d3d_transform_set_identity", {});
    r = Call("d3d_transform_vertex", {3, 4, 5});
    // The identity involves no rounding, so exact equality is right here, unlike after the
    // rotations.
    EXPECT_EQ(RowOf(r), (std::vector<double>{3, 4, 5}));
    r.Free();
}

TEST_F(Legacy3DBuiltinsTest, ProjectionsLeaveTheirFlagsAndMatrices) {
    // A 200 x 100 view at the origin with no turn. The global flag and the projection record are
    // kept apart, so both are checked after each projection call.
    CallNone("d3d_set_projection_ortho", {0, 0, 200, 100, 0});
    EXPECT_TRUE(Graphics_OrthoProjection);
    EXPECT_TRUE(GR_3D_Projection().orthographic);
    Matrix view, projection, wvp;
    GR_3D_GetMatrix(kMatrix_View, view);
    GR_3D_GetMatrix(kMatrix_Projection, projection);
    // The view's corner (200, 100) lands at clip (1, -1): y grows downwards.
    CallNone("d3d_transform_set_identity", {});
    // Read after the world became the identity, so the product holds just view times projection.
    GR_3D_GetMatrix(kMatrix_WorldViewProjection, wvp);
    const float x = 200, y = 100;
    // The point is a row vector with z = 0 and w = 1: row 2 drops out and row 3 adds the
    // translation. Dividing by cw below turns clip values into the -1 to 1 range.
    const float cx = x * wvp.At(0, 0) + y * wvp.At(1, 0) + wvp.At(3, 0);
    const float cy = x * wvp.At(0, 1) + y * wvp.At(1, 1) + wvp.At(3, 1);
    const float cw = x * wvp.At(0, 3) + y * wvp.At(1, 3) + wvp.At(3, 3);
    EXPECT_NEAR(cx / cw, 1.0f, 1e-4);
    EXPECT_NEAR(cy / cw, -1.0f, 1e-4);

    // Run after the orthographic case, so the false flags show that this call cleared them. The
    // last two arguments, 2 and 500, are the near and far distances.
    CallNone("d3d_set_projection_ext", {0, 0, -10, 0, 0, 0, 0, 1, 0, 60, 1.5, 2, 500});
    EXPECT_FALSE(Graphics_OrthoProjection);
    EXPECT_FALSE(GR_3D_Projection().orthographic);
    EXPECT_FLOAT_EQ(GR_3D_Projection().zNear, 2.0f);
    EXPECT_FLOAT_EQ(GR_3D_Projection().zFar, 500.0f);
    // No distances are passed here, so the built-in supplies its own, 1 and 32000, in place of the
    // 2 and 500 left by the call before.
    CallNone("d3d_set_projection_perspective", {0, 0, 200, 100, 0});
    EXPECT_FALSE(Graphics_OrthoProjection);
    EXPECT_FLOAT_EQ(GR_3D_Projection().zNear, 1.0f);
    EXPECT_FLOAT_EQ(GR_3D_Projection().zFar, 32000.0f);
}

TEST_F(Legacy3DBuiltinsTest, PrimitivesAndShapesReachTheBatch) {
    device()->ClearRecords();
    // The three vertices name different attributes: colour, normal, then normal with texture and
    // colour. They still have to join into one triangle.
    CallNone("d3d_primitive_begin", {kPrim_TriangleList});
    CallNone("d3d_vertex_colour", {0, 0, 0, 0xFF, 1});
    CallNone("d3d_vertex_normal", {1, 0, 0, 0, 0, 1});
    CallNone("d3d_vertex_normal_texture_colour", {0, 1, 0, 0, 0, 1, 0.5, 0.5, 0xFF00, 0.5});
    CallNone("d3d_primitive_end", {});
    // A block has six faces of two triangles each, which gives 6 * 2 * 3 = 36 vertices.
    CallNone("d3d_draw_block", {0, 0, 0, 1, 1, 1, -1, 1, 1});
    // This primitive gets no vertices, so it adds nothing to the sum below.
    CallNone("d3d_primitive_begin_texture", {kPrim_TriangleList, 987654});
    EXPECT_EQ(GR_3D_PrimitiveState().textureSlot, -1) << "an unknown texture draws untextured";
    // Vertices wait in the batch until it is flushed, so the device's records are complete after
    // this call. The loop adds up the counts of all draws, which leaves the batch free to split or
    // join them.
    Batch_Flush();
    int64_t vertices = 0;
    for (int32_t d = 0; d < device()->DrawCount(); ++d) vertices += device()->DrawAt(d).count;
    EXPECT_EQ(vertices, 3 + 36);
}

// A model's file keeps a point in its numbers under a thread's comma locale,
// and reads them back so.
TEST_F(Legacy3DBuiltinsTest, ModelFilesKeepTheirPointUnderACommaLocale) {
    const commalocale::Scope comma;
    // Without such a locale numbers would be written with a point anyway, and the test would pass
    // without having tried anything.
    if (!comma.Installed()) GTEST_SKIP() << "no comma locale installed";
    const double m = Real("d3d_model_create", {});
    // 1.5, -2.25 and 0.5 are exact in binary and fit in four decimals, so they can be compared
    // exactly after the trip through text.
    CallNone("d3d_model_vertex_colour", {m, 1.5, -2.25, 3, 0xFF00FF, 0.5});
    // SetUp makes the save folder but no "models" folder in it, so the save has to create that
    // itself.
    CallNone("d3d_model_save", {m, "models/point.txt"});
    // The file is read straight from disk: a save and a load that both used commas would agree
    // with each other and hide the mistake.
    std::ifstream saved(g_save + "models/point.txt");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("1.5000"), std::string::npos) << text;
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    const double n = Real("d3d_model_create", {});
    EXPECT_EQ(Bool("d3d_model_load", {n, "models/point.txt"}), 1.0);
    Graphics3DModel* loaded = Model3D_Get(int32_t(n));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->CommandCount(), 1);
    EXPECT_EQ(loaded->Command(0).Float(0), 1.5f);
    EXPECT_EQ(loaded->Command(0).Float(1), -2.25f);
    EXPECT_EQ(loaded->Command(0).Float(4), 0.5f);
}

TEST_F(Legacy3DBuiltinsTest, ModelsGoThroughFilesAndBuffers) {
    const double m = Real("d3d_model_create", {});
    // The first model of a test gets slot 0, because TearDown frees the models of the test before.
    EXPECT_EQ(m, 0);
    // After the model index come ten numbers, stored as arguments 0 to 9 of the command. The
    // closing flag is therefore Int(8) and the 24 steps are Int(9) when the file is read back.
    CallNone("d3d_model_cylinder", {m, 0, 0, 0, 1, 1, 1, 1, 1, true, 24});
    CallNone("d3d_model_vertex_colour", {m, 1, 2, 3, 0xFF00FF, 0.5});
    CallNone("d3d_model_save", {m, "models/a.txt"});
    ASSERT_TRUE(std::filesystem::exists(g_save + "models/a.txt"));

    // A second model takes the load, so its commands can have come from the file alone and not
    // from m.
    const double n = Real("d3d_model_create", {});
    EXPECT_EQ(Bool("d3d_model_load", {n, "models/a.txt"}), 1.0);
    Graphics3DModel* loaded = Model3D_Get(int32_t(n));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->CommandCount(), 2);
    EXPECT_EQ(loaded->Command(0).Int(8), 1);
    EXPECT_EQ(loaded->Command(0).Int(9), 24);
    EXPECT_EQ(loaded->Command(1).Int(3), 0xFF00FF);

    // The bundle is read when the save area has no such file; a bad header still answers true.
    Write(g_bundle + "bad.txt", "101\n1\n1 0 0 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(Bool("d3d_model_load", {n, "bad.txt"}), 1.0);
    // The refused file still cleared the model: the two commands loaded before are gone. A true
    // answer therefore means that the file was found, not that the model was filled.
    EXPECT_EQ(loaded->CommandCount(), 0);
    EXPECT_EQ(Bool("d3d_model_load", {n, "missing.txt"}), 0.0);
    EXPECT_EQ(Bool("d3d_model_load", {77, "bad.txt"}), 1.0) << "an unknown model, but the file exists";

    const int32_t buffer = Buffer_Create(16, 1, 1);  // grows
    ASSERT_GE(buffer, 0);
    CallNone("d3d_model_save_buffer", {m, buffer});
    // A relative seek by 0 reports the position without moving it.
    EXPECT_EQ(Buffer_Get(buffer)->Seek(kBufferSeekRelative, 0), 0) << "the position goes back to the start";
    g_debugText.clear();
    // Hooked around this one call and put back at once, so the text holds that call's output and
    // nothing else.
    const DebugOutputHook oldHook = DebugOutput_SetHook(KeepDebugText);
    CallNone("d3d_model_load_buffer", {n, buffer});
    DebugOutput_SetHook(oldHook);
    EXPECT_EQ(g_debugText, "Calling d3d_model_load_buffer\n") << "a line of its own";
    // The bad file had left n empty, so these two commands came from the buffer.
    ASSERT_EQ(loaded->CommandCount(), 2);
    EXPECT_EQ(loaded->Command(0).type, kModelCmd_Cylinder);
    CallNone("d3d_model_load_buffer", {n, 999});
    EXPECT_EQ(loaded->CommandCount(), 0) << "an unknown buffer leaves the model cleared";

    device()->ClearRecords();
    // Draws m, since n was just cleared and would give no draw.
    CallNone("d3d_model_draw", {m, 0, 0, 0, -1});
    EXPECT_GT(device()->DrawCount(), 0);
    // An unused index, and below a negative one, must simply be passed over. Nothing is asserted:
    // coming through the calls is the test.
    CallNone("d3d_model_draw", {55, 0, 0, 0, -1});
    CallNone("d3d_model_vertex", {-3, 0, 0, 0});
    CallNone("d3d_model_destroy", {m});
    EXPECT_EQ(Model3D_Get(int32_t(m)), nullptr);
    // The lowest free slot is taken although n still exists in a later one.
    EXPECT_EQ(Real("d3d_model_create", {}), m) << "the emptied slot is reused";
}

}  // namespace test_legacy3d_builtins
