// The surface built-ins: creation with its zero-size check and debug lines,
// resizing (the size limit, the application surface, missing surfaces, a
// surface on the target stack), freeing a surface in use, the targets and the
// depth switch, pixel reads, saving whole surfaces and rectangles into the
// save area (sides sized in 64 bits), copies into another surface, and the
// nine surface draws with their missing-surface reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/graphics/Batch.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/Room.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runner/FrameDrawServices.h"
#include "engine/runstate/CommonServices.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace test_surface_builtins {

using builtincall::Arg;
using devicebuiltinstest::g_fatal;
using devicebuiltinstest::LastError;

// Only the core of the message. The tests look for it inside the report, because LastError may
// return more text around it.
constexpr const char* kNoSurface = "Trying to use non-existing surface.";

double Num(const char* name, const std::vector<Arg>& args = {}) { return builtincall::Real(name, args); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Writes one colour word (red in the low byte) over a rectangle of a surface.
void Fill(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t word) {
    // Both sides are widened before the multiplication, so the pixel count is worked out in
    // size_t. The buffer holds the rectangle row by row with no gap between rows.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), word);
    Texture_WritePixels(pixels.data(), Texture_GetHandle(Surface_GetTexture(surface)), x, y, w, h);
}
// Red tells the column and green the row, with blue fixed at 3 and alpha at 0x40. Pixel (3, 2) has
// red 31 and green 22, so its word is 0x4003161F. The words differ across the small test surface
// and none of them is 0, so a shifted read or an outside pixel shows up.
uint32_t Pattern(int32_t x, int32_t y) { return 0x40000000u | 3u << 16 | uint32_t(y * 10 + 2) << 8 | uint32_t(x * 10 + 1); }

// The device, a save area in a temporary folder and the debug console captured.
class SurfaceBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    // The flag goes to the base fixture and selects the recording device. The tests of what is
    // drawn derive from this class and pass true.
    explicit SurfaceBuiltinsTest(bool recording = false) : DeviceBuiltinsTest(recording) {}

    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // Leaving here keeps installed_ false, so TearDown does not write back values that were
        // not saved.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder_.Made());
        area_ = folder_.Path() + "/save";
        prefix_ = area_ + "/";
        // The services keep a bare pointer into prefix_. The string is a member and must not be
        // changed while the services are installed, since that could move its characters.
        runner_.savePrefix = prefix_.c_str();
        previousRunner_ = VariableServices_SetRunner(&runner_);
        previousDebug_ = Console_SetDebug(&debug_);
        savedDepth_ = Texture_GetSurfaceDepth();
        savedApplication_ = Surface_GetApplicationSurface();
        savedDebugByte_ = HeaderDebugByte;
        // Set last, once everything that TearDown restores has been saved.
        installed_ = true;
    }
    void TearDown() override {
        if (installed_) {
            HeaderDebugByte = savedDebugByte_;
            Surface_SetApplicationSurface(savedApplication_);
            // The resize tests leave a request pending on purpose. It lives in the runner's shared
            // state and would otherwise be taken up by a later test.
            Runner_Common().applicationSurfaceResizePending = false;
            Texture_SetSurfaceDepth(savedDepth_);
            Console_SetDebug(previousDebug_);
            VariableServices_SetRunner(previousRunner_);
        }
        DeviceBuiltinsTest::TearDown();
    }

    int32_t Create(int32_t w, int32_t h) {
        const double id = Num("surface_create", {w, h});
        // An EXPECT is used because the ASSERT macros return without a value and so do not compile
        // in a function that returns one. The caller receives the negative id after a failure.
        EXPECT_GE(id, 0);
        return static_cast<int32_t>(id);
    }

    std::string area_;
    consoletest::CaptureConsole debug_;

private:
    filetest::TempFolder folder_{"surface_builtins"};
    std::string prefix_;
    VariableRunnerServices runner_;
    VariableRunnerServices* previousRunner_ = nullptr;
    tagIConsole* previousDebug_ = nullptr;
    bool savedDepth_ = true;
    int32_t savedApplication_ = kSurfaceNoApplication;
    uint8_t savedDebugByte_ = 1;
    bool installed_ = false;
};

TEST_F(SurfaceBuiltinsTest, CreateQueryAndFreeWithTheDebugLinesOfTheLaterFormatUnlessQuiet) {
    const int32_t a = Create(8, 4);
    EXPECT_EQ(Num("surface_exists", {a}), 1);
    EXPECT_EQ(Num("surface_get_width", {a}), 8);
    EXPECT_EQ(Num("surface_get_height", {a}), 4);
    // The texture index travels as a pointer-kind value, so the number is read back from the
    // pointer's bits. After the surface is freed the same call gives -1 in that form.
    ScriptValue texture = builtincall::Call("surface_get_texture", {a});
    ASSERT_EQ(texture.Kind(), kKindPtr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(texture.ptr), Surface_GetTexture(a));
    EXPECT_TRUE(debug_.text.empty()) << "no lines in the older format: " << debug_.text;
    builtincall::ExpectUndefined("surface_free", {a});
    EXPECT_EQ(Num("surface_exists", {a}), 0);
    EXPECT_EQ(Num("surface_get_width", {a}), -1);
    ScriptValue none = builtincall::Call("surface_get_texture", {a});
    EXPECT_EQ(reinterpret_cast<intptr_t>(none.ptr), -1);
    EXPECT_TRUE(debug_.text.empty()) << debug_.text;

    Version2Mode = 1;
    // The debug lines need both conditions: version-2 data and a debug byte of 0. The test passes
    // through the combinations in turn and checks after each that the captured text is still
    // empty.
    HeaderDebugByte = 1;  // quiet output: still none
    builtincall::ExpectUndefined("surface_free", {Create(2, 2)});
    EXPECT_TRUE(debug_.text.empty()) << debug_.text;
    HeaderDebugByte = 0;
    const int32_t b = Create(6, 2);
    const double c = Num("surface_create_special", {3, 5, 0});
    ASSERT_GE(c, 0);
    EXPECT_EQ(Num("surface_get_width", {c}), 3);
    builtincall::ExpectUndefined("surface_free", {b});
    builtincall::ExpectUndefined("surface_free", {-1});  // nothing, and no line
    // The whole text is compared, so the order of the lines, their exact form and the absence of a
    // line for id -1 are checked together. Both ways of creating a surface must give the same kind
    // of line.
    EXPECT_EQ(debug_.text, "Create 6x2 surface (id " + std::to_string(b) + ")\nCreate 3x5 surface (id " +
                               std::to_string(int32_t(c)) + ")\nFree surface (id " + std::to_string(b) + ")\n");
    EXPECT_FALSE(error_occurred);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(SurfaceBuiltinsTest, AZeroSideIsFatalBeforeAnySurfaceIsMade) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
    };
    const Case cases[] = {
        {"surface_create", {0, 5}},
        {"surface_create", {5, 0}},
        {"surface_create_special", {0, 0, 0}},
        {"surface_create_special", {4, 0, 1}},
    };
    for (const Case& c : cases) {
        g_fatal.clear();
        EXPECT_EQ(Num(c.name, c.args), -1) << c.name;
        // Exactly one fatal message is expected, also for the row where both sides are 0. The list
        // is cleared before each row, so an earlier message cannot stand in for a missing one.
        ASSERT_EQ(g_fatal.size(), 1u) << c.name;
        EXPECT_TRUE(Contains(g_fatal[0], "Can't create a surface with either a width or height of 0")) << g_fatal[0];
    }
    // A negative side passes the check: the table decides.
    g_fatal.clear();
    // Only the absence of the zero-size message is required. Whether a surface results is left
    // open, and one that was made is freed again.
    const double negative = Num("surface_create", {-4, 4});
    EXPECT_TRUE(g_fatal.empty() || !Contains(g_fatal[0], "width or height of 0"));
    if (negative >= 0) Surface_Free(static_cast<int32_t>(negative), true);

    Error_ResetState();
    // Arguments of a sensible size are passed, so the -1 comes from the form not being supported
    // and not from the size check.
    EXPECT_EQ(Num("surface_create_ext", {"name", 4, 4}), -1);
    EXPECT_TRUE(Contains(LastError(), "surface_create_ext() not supported")) << LastError();
}

TEST_F(SurfaceBuiltinsTest, ResizeChecksItsSizeAndTreatsTheApplicationSurfaceAsARequest) {
    const int32_t s = Create(4, 4);
    // The application surface need not exist: the frame draw applies the request.
    const int32_t application = 900;
    Surface_SetApplicationSurface(application);
    struct Case {
        const char* what;
        int32_t id, width, height;
        const char* message;  // null: accepted (result 1)
    };
    // The limit of 8192 is inclusive, so 8192 passes and 8193 fails, and it holds for the
    // application surface too. The last row resizes the real surface to 16 x 2, which the checks
    // after the loop rely on.
    const Case cases[] = {
        {"the application surface at the limit", application, 8192, 8192, nullptr},
        {"the application surface above it", application, 8193, 10, "Invalid surface dimensions"},
        {"a zero width", s, 0, 5, "Invalid surface dimensions"},
        {"a negative height", s, 5, -1, "Invalid surface dimensions"},
        {"a height above the limit", s, 5, 8193, "Invalid surface dimensions"},
        {"a missing surface", 777, 5, 5, "Surface does not exist"},
        {"a surface", s, 16, 2, nullptr},
    };
    for (const Case& c : cases) {
        Error_ResetState();
        // The flag is cleared before each row. Otherwise the request accepted in the first row
        // would still be pending when the refused rows check that they left none.
        Runner_Common().applicationSurfaceResizePending = false;
        // The raw value is taken instead of Num because a refusal leaves the result undefined, and
        // that kind has to be told apart from the number 1.
        ScriptValue r = builtincall::Call("surface_resize", {c.id, c.width, c.height});
        if (c.message) {
            EXPECT_EQ(r.Kind(), kKindUndefined) << c.what;
            EXPECT_TRUE(Contains(LastError(), c.message)) << c.what << ": " << LastError();
            EXPECT_FALSE(Runner_Common().applicationSurfaceResizePending) << c.what;
        } else {
            EXPECT_EQ(r.real, 1) << c.what;
            EXPECT_FALSE(error_occurred) << c.what << ": " << LastError();
        }
        r.Free();
    }
    EXPECT_EQ(Num("surface_get_width", {s}), 16);
    EXPECT_EQ(Num("surface_get_height", {s}), 2);
    // A request records the size for later and returns 1 at once; no surface changes at this
    // point.
    EXPECT_EQ(Num("surface_resize", {application, 320, 200}), 1);
    EXPECT_TRUE(Runner_Common().applicationSurfaceResizePending);
    EXPECT_EQ(Runner_Common().applicationSurfaceResizeWidth, 320);
    EXPECT_EQ(Runner_Common().applicationSurfaceResizeHeight, 200);

    // The target cannot be resized: the table's own error, and no result.
    ASSERT_TRUE(Surface_SetTarget(0, s));
    // From here on the list can only hold what the refused resize reports. The width must still be
    // 16 afterwards, so the refusal has to come before the surface is touched.
    g_fatal.clear();
    ScriptValue refused = builtincall::Call("surface_resize", {s, 8, 8});
    EXPECT_EQ(refused.Kind(), kKindUndefined);
    EXPECT_FALSE(g_fatal.empty());
    EXPECT_EQ(Num("surface_get_width", {s}), 16);
    // The surface has to leave the target stack before the resizes below can succeed.
    ASSERT_TRUE(Surface_ResetTarget());

    Version2Mode = 1;
    HeaderDebugByte = 0;
    debug_.text.clear();
    EXPECT_EQ(Num("surface_resize", {s, 8, 3}), 1);
    EXPECT_EQ(debug_.text, "Resize surface to 8x3 (id " + std::to_string(s) + ")\n");
    HeaderDebugByte = 1;
    EXPECT_EQ(Num("surface_resize", {s, 9, 3}), 1);
    // The text is the same as before the call although the resize to 9 x 3 returned 1, so the
    // debug byte silences the line and not the work.
    EXPECT_EQ(debug_.text, "Resize surface to 8x3 (id " + std::to_string(s) + ")\n") << "quiet output: no more";
}

TEST_F(SurfaceBuiltinsTest, TargetsAndTheSurfaceInUse) {
    const int32_t a = Create(4, 4), b = Create(4, 4);
    EXPECT_EQ(Num("surface_get_target"), -1);
    // The plain form sets target 0 and the _ext form names the target number, so a and b are bound
    // at the same time below. Numbers 4 and -1 name no target and read as -1.
    EXPECT_EQ(Num("surface_set_target", {a}), 1);
    EXPECT_EQ(Num("surface_get_target"), a);
    EXPECT_EQ(Num("surface_set_target_ext", {1, b}), 1);
    EXPECT_EQ(Num("surface_get_target_ext", {1}), b);
    EXPECT_EQ(Num("surface_get_target_ext", {4}), -1);
    EXPECT_EQ(Num("surface_get_target_ext", {-1}), -1);
    EXPECT_EQ(Num("surface_set_target", {555}), 0);
    // Setting a missing surface as target may have left a fatal message, so the list is emptied
    // before the check that the refused free adds none.
    g_fatal.clear();

    // The target stays alive, with the in-use text.
    Error_ResetState();
    builtincall::ExpectUndefined("surface_free", {a});
    // A position of 0 means that the report has to begin with this text, not merely contain it.
    EXPECT_EQ(LastError().find(
              "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
              "surface stack."), 0u) << LastError();
    EXPECT_EQ(Num("surface_exists", {a}), 1);
    EXPECT_TRUE(g_fatal.empty());

    EXPECT_EQ(Num("surface_reset_target"), 1);
    EXPECT_EQ(Num("surface_get_target"), -1);
    // With the stack empty a further reset returns 0 and does nothing else, so an unmatched call
    // can be told from a matched one.
    EXPECT_EQ(Num("surface_reset_target"), 0);
    builtincall::ExpectUndefined("surface_free", {a});
    EXPECT_EQ(Num("surface_exists", {a}), 0);

    // The built-in speaks of depth being disabled while the texture module stores whether it is
    // enabled, so the two values are opposites. A mix-up would turn the switch around, hence both
    // sides are checked after each change.
    EXPECT_EQ(Num("surface_get_depth_disable"), Texture_GetSurfaceDepth() ? 0 : 1);
    builtincall::ExpectUndefined("surface_depth_disable", {1});
    EXPECT_EQ(Num("surface_get_depth_disable"), 1);
    EXPECT_FALSE(Texture_GetSurfaceDepth());
    builtincall::ExpectUndefined("surface_depth_disable", {0});
    EXPECT_EQ(Num("surface_get_depth_disable"), 0);
    EXPECT_TRUE(Texture_GetSurfaceDepth());
}

TEST_F(SurfaceBuiltinsTest, PixelReadsGiveTheColourWithOrWithoutItsAlpha) {
    const int32_t s = Create(4, 4);
    Fill(s, 0, 0, 4, 4, 0);
    // Red sits in the low byte and alpha in the high byte. The plain read drops the alpha and
    // gives 255. The _ext read keeps it: 255 + 128 * 16777216 = 2147483903, which is above the
    // largest int32_t and so must come back as an unsigned amount.
    Fill(s, 1, 2, 1, 1, 0x800000FFu);  // half-transparent red
    EXPECT_EQ(Num("surface_getpixel", {s, 1, 2}), 255);
    EXPECT_EQ(Num("surface_getpixel_ext", {s, 1, 2}), 255 + 128 * 16777216.0);
    EXPECT_EQ(Num("surface_getpixel_ext", {s, 0, 0}), 0);
    EXPECT_EQ(Num("surface_getpixel_ext", {s, 4, 0}), 0);  // beyond the surface
    EXPECT_EQ(Num("surface_getpixel", {s, -1, -1}), 0);
    for (const char* name : {"surface_getpixel", "surface_getpixel_ext"}) {
        Error_ResetState();
        // A missing surface leaves the result undefined, unlike a position outside an existing
        // surface, which reads as 0 without a report.
        builtincall::ExpectUndefined(name, {s + 40, 0, 0});
        EXPECT_TRUE(Contains(LastError(), kNoSurface)) << LastError() << name;
    }
}

TEST_F(SurfaceBuiltinsTest, SavesWriteThePixelsAsReadIntoTheSaveArea) {
    const int32_t s = Create(4, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) Fill(s, x, y, 1, 1, Pattern(x, y));
    struct Case {
        const char* file;
        std::vector<Arg> args;  // after the id and the file name; empty: surface_save
        int32_t x, y, w, h;
    };
    // The last row starts at (2, 1) and asks for 4 x 3 pixels, so only columns 2 and 3 and rows 1
    // and 2 exist. The file must still have the full size asked for. Its name also contains a
    // folder that the test does not create, so the save has to.
    const Case cases[] = {
        {"all.png", {}, 0, 0, 4, 3},
        {"part.png", {1, 1, 2, 2}, 1, 1, 2, 2},
        {"over/edge.png", {2, 1, 4, 3}, 2, 1, 4, 3},  // the part outside reads transparent black
    };
    for (const Case& c : cases) {
        std::vector<Arg> args = {s, c.file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        builtincall::ExpectUndefined(c.args.empty() ? "surface_save" : "surface_save_part", args);
        pngtest::Decoded decoded;
        ASSERT_TRUE(pngtest::ReadPng(area_ + "/" + c.file, &decoded)) << c.file;
        ASSERT_EQ(decoded.width, uint32_t(c.w)) << c.file;
        ASSERT_EQ(decoded.height, uint32_t(c.h)) << c.file;
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                // The decoded picture is stored row by row with four bytes per pixel. For the 4 x
                // 3 file, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
                const uint8_t* p = &decoded.rgba[(size_t(y) * size_t(c.w) + size_t(x)) * 4];
                const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                const int32_t sx = c.x + x, sy = c.y + y;
                const uint32_t want = sx < 4 && sy < 3 ? Pattern(sx, sy) : 0u;
                ASSERT_EQ(word, want) << c.file << " " << x << "," << y;
            }
    }
    EXPECT_FALSE(error_occurred) << LastError();

    // Sides below 1 or above the largest texture read nothing, also those that
    // only 32 bits would cut to a small size.
    const double kMax = Texture_MaxSize();
    // The last two rows are 2^32 + 1 and 2^32 + 2. Cut to 32 bits they would become 1 and 2 and
    // pass as small pictures, so the size must be checked before it is narrowed. The list holds
    // doubles to carry such values to the built-in.
    const std::vector<std::vector<double>> refused = {
        {0, 0, 0, 2},        {0, 0, 2, -1},     {0, 0, kMax + 1, 1},
        {0, 0, 1, kMax + 1}, {0, 0, 4294967297.0, 1}, {0, 0, 2, 4294967298.0},
    };
    for (const std::vector<double>& r : refused) {
        builtincall::ExpectUndefined("surface_save_part", {s, "refused.png", r[0], r[1], r[2], r[3]});
        EXPECT_FALSE(std::filesystem::exists(area_ + "/refused.png")) << r[2] << " x " << r[3];
    }
    for (const char* name : {"surface_save", "surface_save_part"}) {
        Error_ResetState();
        // One argument list serves both names: surface_save needs only the first two values, and
        // the rectangle behind them is for surface_save_part.
        builtincall::ExpectUndefined(name, {s + 40, "missing.png", 0, 0, 1, 1});
        EXPECT_TRUE(Contains(LastError(), kNoSurface)) << LastError() << name;
        EXPECT_FALSE(std::filesystem::exists(area_ + "/missing.png"));
    }
}

// With the recording device: what the copies and the draws send.
class SurfaceDrawBuiltinsTest : public SurfaceBuiltinsTest {
protected:
    SurfaceDrawBuiltinsTest() : SurfaceBuiltinsTest(true) {}

    struct Quad {
        float x1, y1, x2, y2;  // first and third corner
        float u1, v1;
        uint32_t colour;
    };
    // The quads of every draw since the last call, flushed first.
    std::vector<Quad> Drawn(std::vector<const GPURecord*>* draws = nullptr) {
        // Quads still waiting in the batch must reach the device before the records are counted,
        // or they would be credited to the next call.
        Batch_Flush();
        std::vector<Quad> out;
        RecordingGPUDevice* d = device();
        // Records are not cleared here. The counter marks where the last call stopped, and the
        // optional list points at the device's own records, which the caller reads for targets,
        // textures and states.
        for (int32_t i = drawsSeen_; i < d->DrawCount(); ++i) {
            if (draws) draws->push_back(&d->DrawAt(i));
            const std::vector<BatchVertex> v = d->DrawVertices<BatchVertex>(i);
            // A quad is two triangles, so six vertices. Vertices 0 and 2 are opposite corners and
            // give its extent, vertex 0 also its texture origin and colour. Vertices left over
            // after the last full six are skipped.
            for (size_t q = 0; q + 6 <= v.size(); q += 6)
                out.push_back({v[q].x, v[q].y, v[q + 2].x, v[q + 2].y, v[q].u, v[q].v, v[q].colour});
        }
        drawsSeen_ = d->DrawCount();
        return out;
    }

private:
    int32_t drawsSeen_ = 0;
};

TEST_F(SurfaceDrawBuiltinsTest, CopiesDrawOneWhiteQuadIntoTheDestinationAndPutEverythingBack) {
    const int32_t destination = Create(8, 8), source = Create(4, 4);
    // The copy changes blending and depth testing for its own draw, so both are read beforehand
    // and compared afterwards.
    const uint32_t blendBefore = GPUState_GetRenderState(kRSAlphaBlendEnable);
    const uint32_t depthBefore = GPUState_GetRenderState(kRSZTestEnable);
    const TextureSlot* slot = Texture_GetSlot(Surface_GetTexture(source));
    ASSERT_NE(slot, nullptr);
    // Called only to move the counter past draws made so far, so that the next result holds the
    // copy alone.
    Drawn();

    builtincall::ExpectUndefined("surface_copy", {destination, 2, 3, source});
    std::vector<const GPURecord*> draws;
    std::vector<Quad> quads = Drawn(&draws);
    ASSERT_EQ(quads.size(), 1u);
    // The quad starts at the given position and is as large as the source: 2 + 4 = 6 and 3 + 4 =
    // 7.
    EXPECT_EQ(quads[0].x1, 2);
    EXPECT_EQ(quads[0].y1, 3);
    EXPECT_EQ(quads[0].x2, 6);
    EXPECT_EQ(quads[0].y2, 7);
    EXPECT_EQ(quads[0].u1, 0);
    EXPECT_EQ(quads[0].colour, 0xFFFFFFFFu);
    ASSERT_EQ(draws.size(), 1u);
    DevTargetView* destinationView = Texture_GetTargetView(Texture_GetHandle(Surface_GetTexture(destination)));
    DevTexture2D* sourceTexture = Texture_GetDeviceTexture(Texture_GetHandle(Surface_GetTexture(source)));
    ASSERT_NE(destinationView, nullptr);
    // The quad must have gone to the destination while reading from the source. The target is
    // unset again by the time the test looks, so the record is the place where this can be seen.
    EXPECT_EQ(draws[0]->draw.targets[0], destinationView);
    EXPECT_EQ(draws[0]->draw.textures[0], sourceTexture);
    // Blending as the destination id says (on for every id but 0), where the draw carried a blend state.
    if (draws[0]->draw.hasBlend) {
        EXPECT_EQ(draws[0]->draw.blend.target.blendEnable, destination != 0);
    }
    EXPECT_FALSE(draws[0]->draw.depthStencil.depthEnable);
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(GPUState_GetRenderState(kRSAlphaBlendEnable), blendBefore);
    EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), depthBefore);

    // The arguments are the destination position, then the source and its rectangle. Reading 3 x 2
    // pixels from (1, 2) into (0, 1) ends at (3, 3), and the texture origin lies one texel in and
    // two down.
    builtincall::ExpectUndefined("surface_copy_part", {destination, 0, 1, source, 1, 2, 3, 2});
    quads = Drawn();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x1, 0);
    EXPECT_EQ(quads[0].y1, 1);
    EXPECT_EQ(quads[0].x2, 3);
    EXPECT_EQ(quads[0].y2, 3);
    EXPECT_FLOAT_EQ(quads[0].u1, 1.0f * slot->texelWidth);
    EXPECT_FLOAT_EQ(quads[0].v1, 2.0f * slot->texelHeight);
    EXPECT_EQ(quads[0].colour, 0xFFFFFFFFu);

    // A missing destination or source: the text, nothing drawn, no target left.
    for (const std::vector<Arg>& args : {std::vector<Arg>{destination + 50, 0, 0, source},
                                         std::vector<Arg>{destination, 0, 0, source + 50}}) {
        Error_ResetState();
        builtincall::ExpectUndefined("surface_copy", args);
        EXPECT_TRUE(Contains(LastError(), kNoSurface)) << LastError();
        EXPECT_TRUE(Drawn().empty());
        // The second case has a valid destination and a missing source, so a copy that set its
        // target before checking the source would leave an entry on the stack.
        EXPECT_EQ(Surface_StackCount(), 0);
    }
}

TEST_F(SurfaceDrawBuiltinsTest, TheNineDrawsDrawAnExistingSurfaceAndReportAMissingOneOnce) {
    const int32_t s = Create(4, 4);
    // Forms without an alpha argument are told apart by this value: 0.5 becomes the byte 0x7F in
    // their vertices, while an explicit 1 gives 0xFF.
    Draw_SetAlpha(0.5f);
    // The tiled forms cover the room: 8 x 4 holds two tiles.
    Room room;
    room.width = 8;
    room.height = 4;
    Room* const previousRoom = CurrentRoom;
    CurrentRoom = &room;
    // Restores the room on leaving the test, also when an ASSERT returns early. It is declared
    // after room and so destroyed before it, which means CurrentRoom does not point at a dead
    // object.
    struct RoomBack {
        Room* previous;
        ~RoomBack() { CurrentRoom = previous; }
    } roomBack{previousRoom};
    struct Case {
        const char* name;
        std::vector<double> args;  // after the id
        float x1, y1, x2, y2;      // the first quad's corners; x2 < x1: not checked
        uint32_t alpha;            // of the first vertex
    };
    // The corners follow from the 4 x 4 surface. At (10, 20) with scale 2, 3 it ends at (18, 32).
    // Stretched to 8 x 2 from (1, 2) it ends at (9, 4). A 2 x 2 part doubled at (5, 6) ends at (9,
    // 10). An alpha of 0.25 gives 63, which is 0x3F.
    const Case cases[] = {
        {"draw_surface", {10, 20}, 10, 20, 14, 24, 0x7F},  // the core takes the draw alpha
        {"draw_surface_ext", {10, 20, 2, 3, 0, 0xFFFFFF, 1}, 10, 20, 18, 32, 0xFF},
        {"draw_surface_stretched", {1, 2, 8, 2}, 1, 2, 9, 4, 0x7F},
        {"draw_surface_stretched_ext", {1, 2, 8, 2, 0xFFFFFF, 0.25}, 1, 2, 9, 4, 0x3F},
        {"draw_surface_part", {1, 1, 2, 2, 5, 6}, 5, 6, 7, 8, 0x7F},
        {"draw_surface_part_ext", {1, 1, 2, 2, 5, 6, 2, 2, 0xFFFFFF, 1}, 5, 6, 9, 10, 0xFF},
        {"draw_surface_general", {0, 0, 4, 4, 3, 3, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}, 3, 3, 7, 7,
         0xFF},
        {"draw_surface_tiled", {0, 0}, 0, 0, 4, 4, 0x7F},
        {"draw_surface_tiled_ext", {0, 0, 1, 1, 0xFFFFFF, 1}, 0, 0, 4, 4, 0xFF},
    };
    Drawn();
    for (const Case& c : cases) {
        std::vector<Arg> args = {s};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Error_ResetState();
        builtincall::ExpectUndefined(c.name, args);
        EXPECT_FALSE(error_occurred) << c.name << ": " << LastError();
        const std::vector<Quad> quads = Drawn();
        ASSERT_FALSE(quads.empty()) << c.name;
        EXPECT_EQ(quads[0].colour >> 24, c.alpha) << c.name << " " << std::hex << quads[0].colour;
        if (c.x2 >= c.x1) {
            EXPECT_FLOAT_EQ(quads[0].x1, c.x1) << c.name;
            EXPECT_FLOAT_EQ(quads[0].y1, c.y1) << c.name;
            EXPECT_FLOAT_EQ(quads[0].x2, c.x2) << c.name;
            EXPECT_FLOAT_EQ(quads[0].y2, c.y2) << c.name;
        }

        // The same call on a missing surface: one report, nothing drawn.
        args[0] = Arg(s + 60);
        Error_ResetState();
        // A fresh capture for each case keeps the count below to this one call. It is a local
        // object, so the previous output has to be put back before the loop body ends.
        consoletest::CaptureConsole output;
        tagIConsole* previous = Console_SetOutput(&output);
        builtincall::ExpectUndefined(c.name, args);
        Console_SetOutput(previous);
        EXPECT_TRUE(Contains(LastError(), kNoSurface)) << LastError() << c.name;
        // The last error alone cannot show a repeated report, since it reads the same after one or
        // two. Counting the text in the captured output does, for instance when both the built-in
        // and the core below it complain.
        size_t reports = 0;
        for (size_t at = output.text.find(kNoSurface); at != std::string::npos;
             at = output.text.find(kNoSurface, at + 1))
            ++reports;
        EXPECT_EQ(reports, 1u) << c.name << ": " << output.text;
        EXPECT_TRUE(Drawn().empty()) << c.name;
    }
}

}  // namespace test_surface_builtins

namespace test_surface_builtins {

// The runner hands a pending application-surface resize to the frame draw once.
TEST_F(SurfaceBuiltinsTest, TheFrameDrawTakesAnApplicationSurfaceRequestOnce) {
    Runner_InstallFrameDraw(true);
    // Takes the frame draw out again on leaving the test, even if one of the ASSERT lines ends it
    // early.
    struct Uninstall {
        ~Uninstall() { Runner_InstallFrameDraw(false); }
    } uninstall;
    const FrameServices& frame = Frame_Services();
    ASSERT_NE(frame.takeAppSurfaceResize, nullptr);
    int32_t w = 0, h = 0;
    // Nothing has been requested yet, so the service must answer false; this is the state the last
    // line has to return to.
    EXPECT_FALSE(frame.takeAppSurfaceResize(&w, &h));
    // No surface has to exist under this id, since the request is only stored for the frame draw.
    Surface_SetApplicationSurface(901);
    EXPECT_EQ(Num("surface_resize", {901, 640, 360}), 1);
    ASSERT_TRUE(frame.takeAppSurfaceResize(&w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    // Taking the request also clears it. If it stayed pending, each later frame would resize the
    // application surface again.
    EXPECT_FALSE(frame.takeAppSurfaceResize(&w, &h));
}

}  // namespace test_surface_builtins
