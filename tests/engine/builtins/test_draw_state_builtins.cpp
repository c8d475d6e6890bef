// The draw state, colour, pixel, clear and screenshot built-ins: the colour
// arithmetic as a table (spill, signs, HSV both ways, merge rounding), the
// draw colour and alpha clamps, the circle precision steps, the switches, the
// GPU states they set, and on a started device the pixel reads through the
// view being drawn and the current target, the clears, and the screenshots
// written into the save area (a red screen saves red through screen_save and
// through the screenshot command alike).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/builtins/DrawBuiltins.h"
#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/system/Screenshot.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewPorts.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sprite/VectorSprite.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/variable/SaveAreaTestSupport.h"

namespace test_draw_state_builtins {

using builtincall::Arg;

// Calls a built-in by its name and gives its result as a number. The default argument list serves
// the getters that take none.
double Num(const char* name, const std::vector<Arg>& args = {}) { return builtincall::Real(name, args); }
// A setter: its result stays undefined.
void Set(const char* name, const std::vector<Arg>& args) { builtincall::ExpectUndefined(name, args); }

// The draw state, GPU states, switches and the registered table of the
// graphics module, each put back afterwards.
class DrawStateBuiltinsTest : public ::testing::Test {
protected:
    // Everything is saved before the first reset, so the copies hold the state found and not the
    // defaults. The table is then filled by the graphics registrar alone.
    void SetUp() override {
        MemoryManager::Init();
        // Copies the whole state object, so a test may change any render state without listing it
        // here.
        savedState_ = std::make_unique<GPUState>(gpuState);
        // The word holds the alpha in its top byte as well as the colour, so this one value is
        // enough to restore both.
        savedColour_ = Draw_GetColour();
        savedCornerId_ = Draw_GetCornerId();
        savedPrecision_ = Draw_GetCirclePrecision();
        savedDrawing_ = Runner_Common().automaticDrawing;
        savedSwf_ = Vector_GetAntiAlias();
        savedSwfLevel_ = Vector_GetAntiAliasLevel();
        savedSkeleton_ = g_DrawSkeletonBlendModes;
        // Gives each test the same starting state, whatever ran before it in the process.
        Draw_ResetState();
        Function_FreeTable();
        Function_Graphics_Init();
    }
    void TearDown() override {
        Function_FreeTable();
        g_DrawSkeletonBlendModes = savedSkeleton_;
        Vector_SetAntiAliasLevel(savedSwfLevel_);
        Vector_SetAntiAlias(savedSwf_);
        Runner_Common().automaticDrawing = savedDrawing_;
        Draw_SetCirclePrecision(savedPrecision_);
        Draw_ResetState();
        // The saved word is put back in two steps, the colour here and the alpha from its top byte
        // in the next call. A top byte of 0x7F, for example, is passed on as 127 / 255.
        Draw_SetColour(savedColour_);
        Draw_SetAlpha(static_cast<float>(savedColour_ >> 24) / 255.0f);
        Draw_SetCornerId(savedCornerId_);
        // Comes last, so that whatever the setters above wrote into the GPU state is overwritten
        // by the saved copy.
        gpuState = *savedState_;
    }

private:
    std::unique_ptr<GPUState> savedState_;
    // This value and the defaults below are only placeholders, as SetUp overwrites each of them
    // before a test body runs.
    uint32_t savedColour_ = 0;
    bool savedCornerId_ = false;
    int32_t savedPrecision_ = 24;
    bool savedDrawing_ = true;
    bool savedSwf_ = false;
    float savedSwfLevel_ = 1.0f;
    bool savedSkeleton_ = false;
};

// Runs one table of calls through the registered names, so both the arithmetic and the link from
// each spelling to its routine are covered.
TEST_F(DrawStateBuiltinsTest, ColourArithmeticGivesTheNumbersOfEachSpelling) {
    // Arguments are kept as plain doubles, the form in which a script passes its numbers, and are
    // turned into Arg values just before the call.
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // Colours hold red in the low byte, green in the next and blue in the third, so full green is
    // 255 * 256 and full blue is 255 * 65536.
    const double kGreen = 65280.0;
    const double kBlue = 16711680.0;
    const double kNaN = std::nan("");
    // Some rows worked out: a red of 300 stays 300, which reads back as red 44 and green 1. Hue 85
    // of 255 is a third of a turn, 120 degrees, so green. Grey is the value times 65793, which is
    // 0x010101. For 0x0080FF, red is 255 and green 128, so the hue is 60 * 128 / 255 degrees,
    // about 21.33 on the scale of 255. For 0x4080C0 the saturation is 128 / 192 * 255 = 170.
    const Case cases[] = {
        // Packed in 32-bit arithmetic: excess spills into the next channel, a negative channel stays negative.
        {"make_colour", {300, 0, 0}, 300},
        {"make_color", {255, 128, 1}, 255 + 128 * 256 + 65536},
        {"make_colour_rgb", {0, 0, -1}, -65536},
        {"make_color_rgb", {-1, 0, 0}, -1},
        {"make_colour", {0, 256, 0}, 65536},
        // Hue, saturation and value in 0..255, each clamped; hue 255 is a full turn.
        {"make_colour_hsv", {0, 255, 255}, 255},
        {"make_color_hsv", {255, 255, 255}, 255},
        {"make_colour_hsv", {85, 255, 255}, kGreen},
        {"make_colour_hsv", {170, 255, 255}, kBlue},
        {"make_colour_hsv", {40, 0, 128}, 128 * 65793.0},
        {"make_colour_hsv", {300, 400, 255}, 255},
        {"make_color_hsv", {0, 255, -5}, 0},
        // A NaN channel (ln(-1) as a hue, say) counts as 0: red, grey or black.
        {"make_colour_hsv", {kNaN, 255, 255}, 255},
        {"make_colour_hsv", {85, kNaN, 200}, 200 * 65793.0},
        {"make_colour_hsv", {85, 255, kNaN}, 0},
        // Channels.
        {"colour_get_red", {0x123456}, 0x56},
        {"color_get_red", {0x123456}, 0x56},
        {"colour_get_green", {0x123456}, 0x34},
        {"color_get_green", {0x123456}, 0x34},
        {"colour_get_blue", {0x123456}, 0x12},
        {"color_get_blue", {4279383126.0}, 0x12},  // 0xFF123456: the top byte plays no part
        // Hue, saturation and value of a colour, not rounded.
        {"colour_get_hue", {kGreen}, 85},
        {"color_get_hue", {kBlue}, 170},
        {"colour_get_hue", {0}, 0},
        {"colour_get_saturation", {0}, 0},
        {"colour_get_value", {0}, 0},
        {"color_get_saturation", {0x808080}, 0},
        {"color_get_value", {0x000080}, 128},
        {"colour_get_saturation", {0x0000FF}, 255},
        {"colour_get_hue", {0x0080FF}, 30 * 255 / 360.0 * (128 / 127.5)},
        {"colour_get_saturation", {0x4080C0}, (192 - 64) / 192.0 * 255},
        // Per-channel blends rounded to nearest, halves to even, kept to the low byte.
        {"merge_colour", {0, 255, 0.5}, 128},
        {"merge_color", {255, 0, 0.5}, 128},
        {"merge_colour", {0, 0xFF00FF, 0.25}, 0x400040},
        {"merge_colour", {0, 255, 1.5}, 126},  // 382.5 -> 382, low byte 126
        {"merge_color", {0xFFFFFF, 0xFFFFFF, 1}, 16777215},
        {"merge_colour", {0x000010, 0x000030, 0.5}, 0x000020},
        {"merge_colour", {0x030000, 0x000000, 0.5}, 0x020000},  // 1.5 -> 2
        {"merge_colour", {0x050000, 0x000000, 0.5}, 0x020000},  // 2.5 -> 2
        // A NaN amount gives 0, and so does one whose channels pass 2^62
        // (whole multiples of 256 there), whatever the C library's lrint makes of them.
        {"merge_colour", {0x102030, 0xFFFFFF, kNaN}, 0},
        {"merge_colour", {0x102030, 0xFFFFFF, 1e30}, 0},
        {"merge_colour", {0x102030, 0xFFFFFF, -1e30}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Arg> args(c.args.begin(), c.args.end());
        const double got = Num(c.name, args);
        // The tolerance is there for the hue and saturation rows, which give fractions. It is far
        // below 1, so a packed colour that is off by a single step still fails.
        EXPECT_NEAR(got, c.expected, 1e-3) << c.name << " of " << (c.args.empty() ? 0 : c.args[0]);
    }
    // The short name and the _rgb name in the other spelling must be one routine, not two that
    // happen to agree on the rows above.
    EXPECT_EQ(builtincall::RoutineOf("make_colour"), builtincall::RoutineOf("make_color_rgb"));
}

// The colour and the alpha share one 32-bit word. The test sets each in turn and checks that the
// other part of the word is left as it was.
TEST_F(DrawStateBuiltinsTest, TheDrawColourKeepsItsAlphaAndTheAlphaIsClamped) {
    Set("draw_set_alpha", {0.5});
    Set("draw_set_colour", {255});
    // An alpha of 0.5 is 127.5 in a byte and is cut to 127, which is 0x7F, not rounded up to 0x80.
    EXPECT_EQ(Draw_GetColour(), 0x7F0000FFu);
    EXPECT_EQ(Num("draw_get_colour"), 255);
    // The getter works from the stored byte, so a script that sets 0.5 reads back about 0.498.
    EXPECT_NEAR(Num("draw_get_alpha"), 127 / 255.0, 1e-9);

    // Only the low 24 bits of a colour reach the draw colour.
    Set("draw_set_color", {4278190335.0});  // 0xFF0000FF
    // The colour given had 0xFF in its top byte. The word is the same as before, so that byte did
    // not replace the alpha of 0x7F.
    EXPECT_EQ(Draw_GetColour(), 0x7F0000FFu);
    Set("draw_set_colour", {0x123456});
    EXPECT_EQ(Num("draw_get_color"), 0x123456);

    struct Case {
        double alpha;
        uint32_t byte;
        double read;
    };
    // 2 and -1 fall outside 0..1 and stop at the ends. 0.25 gives 63.75, stored as 63 and read
    // back as 63 / 255.
    for (const Case& c : {Case{2, 255, 1}, Case{-1, 0, 0}, Case{1, 255, 1}, Case{0.25, 63, 63 / 255.0}}) {
        Set("draw_set_alpha", {c.alpha});
        EXPECT_EQ(Draw_GetColour() >> 24, c.byte) << c.alpha;
        // The colour set just before this loop must survive each change of alpha.
        EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 0x123456u) << c.alpha;
        EXPECT_NEAR(Num("draw_get_alpha"), c.read, 1e-9) << c.alpha;
    }
}

TEST_F(DrawStateBuiltinsTest, CirclePrecisionIsClampedAndRoundedDownToAMultipleOfFour) {
    // Before anything is set, the built-in must already agree with the engine's own getter, so
    // both read one stored value.
    EXPECT_EQ(Num("draw_get_circle_precision"), Draw_GetCirclePrecision());
    struct Case {
        double steps;
        double expected;
    };
    // The range is 4 to 64 and both ends are multiples of four, so clamping first or rounding
    // first gives the same answer. 30 becomes 28, 63 becomes 60 and 9 becomes 8, while 2 and -7
    // are raised to 4 and 100 is lowered to 64.
    for (const Case& c : {Case{2, 4}, Case{30, 28}, Case{100, 64}, Case{24, 24}, Case{4, 4}, Case{-7, 4},
                          Case{63, 60}, Case{64, 64}, Case{9, 8}}) {
        Set("draw_set_circle_precision", {c.steps});
        EXPECT_EQ(Num("draw_get_circle_precision"), c.expected) << c.steps;
    }
}

// Each switch is written through its built-in and read through the engine's variable or getter,
// which shows that the two meet in one place.
TEST_F(DrawStateBuiltinsTest, SwitchesAreStoredWhereTheirReadersLook) {
    Set("draw_enable_drawevent", {0});
    // Every switch here is driven both ways, so a setter that did nothing would fail at one of the
    // two checks whatever the state was at the start.
    EXPECT_FALSE(Runner_Common().automaticDrawing);
    Set("draw_enable_drawevent", {1});
    EXPECT_TRUE(Runner_Common().automaticDrawing);

    Set("shader_enable_corner_id", {1});
    EXPECT_TRUE(Draw_GetCornerId());
    Set("shader_enable_corner_id", {0});
    EXPECT_FALSE(Draw_GetCornerId());

    Set("draw_enable_swf_aa", {1});
    EXPECT_TRUE(Vector_GetAntiAlias());
    Set("draw_enable_swf_aa", {0});
    EXPECT_FALSE(Vector_GetAntiAlias());
    struct Level {
        double given;
        double stored;
    };
    // The level is clamped to 0..1: 1.7 is stored as 1 and -0.3 as 0, while a value inside the
    // range such as 0.25 is kept.
    for (const Level& l : {Level{1.7, 1}, Level{-0.3, 0}, Level{0.25, 0.25}, Level{1, 1}, Level{0, 0}}) {
        Set("draw_set_swf_aa_level", {l.given});
        // The stored level is a float, so the expected value is narrowed before the two are
        // compared.
        EXPECT_FLOAT_EQ(Vector_GetAntiAliasLevel(), static_cast<float>(l.stored)) << l.given;
        EXPECT_NEAR(Num("draw_get_swf_aa_level"), l.stored, 1e-7) << l.given;
    }

    // The skeleton switch's setter answers -1.
    EXPECT_EQ(Num("draw_enable_skeleton_blendmodes", {1}), -1);
    // Read from the global itself as well as through the getter, so the pair of built-ins cannot
    // agree on some other variable.
    EXPECT_TRUE(g_DrawSkeletonBlendModes);
    EXPECT_EQ(Num("draw_get_enable_skeleton_blendmodes"), 1);
    EXPECT_EQ(Num("draw_enable_skeleton_blendmodes", {0}), -1);
    EXPECT_EQ(Num("draw_get_enable_skeleton_blendmodes"), 0);
}

// A script sees what a built-in leaves in its result, so a setter that began to answer a number
// would change what scripts read. The skeleton switch is absent from the list because it answers
// -1.
TEST_F(DrawStateBuiltinsTest, SettersLeaveTheirResultUndefined) {
    // One argument of 1 is acceptable to each of these names, which lets a single loop cover them.
    for (const char* name : {"draw_set_colour", "draw_set_alpha", "draw_set_circle_precision", "draw_enable_drawevent",
                             "shader_enable_corner_id", "draw_enable_swf_aa", "draw_set_swf_aa_level",
                             "draw_set_blend_mode", "draw_set_alpha_test", "draw_set_alpha_test_ref_value"})
        builtincall::ExpectUndefined(name, {1});
    // These two take more than one argument, so they are called outside the loop.
    builtincall::ExpectUndefined("draw_set_blend_mode_ext", {5, 6});
    builtincall::ExpectUndefined("draw_set_colour_write_enable", {1, 1, 1, 1});
}

// Checks the render states themselves after each call, as there is no getter call for the blend
// modes or the write mask in this test.
TEST_F(DrawStateBuiltinsTest, BlendModesWriteMaskAndAlphaTestReachTheGPUStates) {
    struct Mode {
        double mode;
        uint32_t source, destination;
    };
    // Modes 1, 2 and 3 each have their own pair of factors. Mode 0 is tried after them, so it has
    // to bring 5 and 6 back from mode 3's pair, and with the unlisted mode 9 the factors are 5 and
    // 6 too.
    for (const Mode& m : {Mode{1, 5, 2}, Mode{2, 5, 4}, Mode{3, 1, 4}, Mode{0, 5, 6}, Mode{9, 5, 6}}) {
        Set("draw_set_blend_mode", {m.mode});
        EXPECT_EQ(GPUState_GetRenderState(kRSSrcBlend), m.source) << m.mode;
        EXPECT_EQ(GPUState_GetRenderState(kRSDestBlend), m.destination) << m.mode;
        // One mode sets the factors for the alpha channel to the same pair as those for the
        // colour.
        EXPECT_EQ(GPUState_GetRenderState(kRSSrcBlendAlpha), m.source) << m.mode;
        EXPECT_EQ(GPUState_GetRenderState(kRSDestBlendAlpha), m.destination) << m.mode;
    }
    // The extended form takes the two factors directly and passes them on unchanged, again for
    // both colour and alpha.
    Set("draw_set_blend_mode_ext", {9, 3});
    EXPECT_EQ(GPUState_GetRenderState(kRSSrcBlend), 9u);
    EXPECT_EQ(GPUState_GetRenderState(kRSDestBlend), 3u);
    EXPECT_EQ(GPUState_GetRenderState(kRSSrcBlendAlpha), 9u);
    EXPECT_EQ(GPUState_GetRenderState(kRSDestBlendAlpha), 3u);

    struct Mask {
        std::vector<double> flags;
        uint32_t mask;
    };
    // Each flag is one bit, the first argument being the lowest: {1, 0, 1, 0} gives 1 + 4 = 5 and
    // {0, 1, 0, 1} gives 2 + 8 = 10.
    for (const Mask& m : {Mask{{1, 0, 1, 0}, 5}, Mask{{0, 1, 0, 1}, 10}, Mask{{0, 0, 0, 0}, 0}, Mask{{1, 1, 1, 1}, 15}}) {
        Set("draw_set_colour_write_enable", {m.flags[0], m.flags[1], m.flags[2], m.flags[3]});
        EXPECT_EQ(GPUState_GetRenderState(kRSColourWriteEnable), m.mask);
    }
    Set("draw_set_color_write_enable", {0, 0, 1, 0});
    // The third flag alone is bit value 4, set here through the other spelling of the name.
    EXPECT_EQ(GPUState_GetRenderState(kRSColourWriteEnable), 4u);

    Set("draw_set_alpha_test_ref_value", {200});
    EXPECT_EQ(Num("draw_get_alpha_test_ref_value"), 200);
    // The reference value is checked in the render state too, not only through the getter that
    // belongs to the setter.
    EXPECT_EQ(GPUState_GetRenderState(kRSAlphaRef), 200u);
    // Read as unsigned.
    Set("draw_set_alpha_test_ref_value", {-1});
    // The 32 bits of -1 read back as 2^32 - 1, so a script that stores a negative value does not
    // get it back.
    EXPECT_EQ(Num("draw_get_alpha_test_ref_value"), 4294967295.0);
}

// ---------------------------------------------------------------------------
// With a started device: pixels, clears and screenshots

class ClientWindow final : public IRunnerWindow {
public:
    // Answers from the two fields below, so the client area is whatever the test holds in them,
    // with no real window behind it.
    void ClientSize(int32_t* w, int32_t* h) override {
        *w = width;
        *h = height;
    }
    // Small enough for the tests to check every pixel. The screen pattern relies on this as well:
    // its largest red is 15 * 10 + 1 = 151 and its largest green 7 * 10 + 2 = 72, so no channel
    // passes 255.
    int32_t width = 16;
    int32_t height = 8;
};

// Adds a started graphics device and the registered graphics built-ins to a test that has a save
// area, since the screenshots are read back as files from there.
class PixelBuiltinsTest : public savetest::SaveAreaTest {
protected:
    PixelBuiltinsTest() : SaveAreaTest("draw_state_builtins") {}

    void SetUp() override {
        SaveAreaTest::SetUp();
        // A fatal failure in the base returns only from the base's own function, so it has to be
        // asked for here. started_ is then still false and TearDown leaves the device alone.
        if (HasFatalFailure()) return;
        MemoryManager::Init();
        // The saved values are taken before the device starts, as starting it may change the
        // states.
        savedState_ = std::make_unique<GPUState>(gpuState);
        savedHeadless_ = g_Headless;
        savedVersion2_ = Version2Mode;
        g_Headless = true;
        Version2Mode = 0;
        // The call hands back the factory that was installed before, which TearDown needs in order
        // to put it back.
        savedFactory_ = GPUDevice_SetFactory(nullptr);
        Graphics_Display() = DisplayDevice{};
        // The window is installed before the device starts, and the previous one is kept so that
        // it can be given back.
        previousWindow_ = RunnerHost_SetWindow(&window);
        Runner_InstallGraphics(true);
        // The device is started at the size the window reports, so screen pixels and client
        // positions are the same thing in these tests.
        ASSERT_TRUE(RunnerHost_Graphics().StartDevice(window.width, window.height, 0));
        ASSERT_NE(Texture_ScreenTexture(), nullptr);
        ViewPorts_Reset();
        // With view 0 and the ports reset, a room position is simply a screen pixel. The view test
        // changes this and sets it back itself.
        Frame_State().currentView = 0;
        Function_FreeTable();
        Function_Graphics_Init();
        Error_ResetState();
        // Set at the very end, so it stands for a complete set-up: device running, ports reset and
        // table filled.
        started_ = true;
    }
    void TearDown() override {
        // The releases below need a running device, so they are done only after a complete SetUp.
        if (started_) {
            Error_ResetState();
            Function_FreeTable();
            ViewPorts_Reset();
            Frame_ResetState();
            // Surfaces are freed while the device still exists, because their textures belong to
            // it.
            Surface_FreeAll();
            RunnerHost_Graphics().ReleaseDevice();
            Runner_InstallGraphics(false);
            // The fixture's window is a member and dies with the test object, so the host must be
            // given its earlier pointer back before that.
            RunnerHost_SetWindow(previousWindow_);
            Graphics_Display() = DisplayDevice{};
            GPUDevice_SetFactory(savedFactory_);
            Version2Mode = savedVersion2_;
            g_Headless = savedHeadless_;
            Draw_ResetState();
            // Done after Draw_ResetState, so the saved states are what remains.
            gpuState = *savedState_;
        }
        // Runs whether or not the device started, to match the base SetUp, which is called in
        // either case.
        SaveAreaTest::TearDown();
    }

    // Writes one colour word (red in the low byte) over a rectangle of a texture.
    static void Fill(GPUTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t word) {
        // Both sides are widened before they are multiplied, so the size is worked out in size_t
        // and not in 32 bits.
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), word);
        Texture_WritePixels(pixels.data(), texture, x, y, w, h);
    }
    // Every pixel of the screen a different colour: red = x * 10 + 1, green = y * 10 + 2, blue 3, alpha 0x40.
    void FillScreenPattern() {
        // Written one pixel at a time with 1 x 1 rectangles, since each pixel has a word of its
        // own.
        for (int32_t y = 0; y < window.height; ++y)
            for (int32_t x = 0; x < window.width; ++x)
                Fill(Texture_ScreenTexture(), x, y, 1, 1, Pattern(x, y));
    }
    // For (3, 2) this gives red 31, green 22, blue 3 and alpha 0x40, so 0x4003161F. Red depends
    // only on the column and green only on the row, so a wrong position shows which axis is off.
    // The alpha is not 255, which lets a test see whether a call keeps it or replaces it.
    static uint32_t Pattern(int32_t x, int32_t y) {
        return 0x40000000u | 3u << 16 | uint32_t(y * 10 + 2) << 8 | uint32_t(x * 10 + 1);
    }

    // A member of the fixture, so it outlives the time the host holds a pointer to it.
    ClientWindow window;

private:
    bool started_ = false;
    std::unique_ptr<GPUState> savedState_;
    bool savedHeadless_ = false;
    uint8_t savedVersion2_ = 0;
    GPUDeviceFactory savedFactory_ = nullptr;
    IRunnerWindow* previousWindow_ = nullptr;
};

// Goes through the three things that decide which pixel is read: the position alone, the view
// being drawn and the surface set as target. The expected words come from Pattern, so each read
// proves its exact pixel.
TEST_F(PixelBuiltinsTest, GetPixelReadsTheCurrentTargetUnderTheRoomPosition) {
    FillScreenPattern();
    // No view drawn: room positions are screen pixels, rounded to the nearest.
    EXPECT_EQ(Num("draw_getpixel_ext", {3, 2}), static_cast<double>(Pattern(3, 2)));
    // 2.6 goes up to column 3 and 1.4 down to row 1, so neither cutting off nor always rounding up
    // would give this pixel.
    EXPECT_EQ(Num("draw_getpixel_ext", {2.6, 1.4}), static_cast<double>(Pattern(3, 1)));
    // The plain form leaves out the top byte, while the _ext form above returns the whole word
    // with its alpha.
    EXPECT_EQ(Num("draw_getpixel", {3, 2}), static_cast<double>(Pattern(3, 2) & 0xFFFFFFu));
    // Outside the target nothing can be read.
    EXPECT_EQ(Num("draw_getpixel_ext", {-5, 2}), 0);
    // Column 16 is the first one past the 16 pixel wide screen, so this checks the edge itself.
    EXPECT_EQ(Num("draw_getpixel", {16, 0}), 0);

    // Through the view being drawn: view (100, 50) 8 x 4 shown at port (4, 2) 8 x 4.
    ViewPort_Set(1, 4, 2, 8, 4, 100, 50, 8, 4, 0, -1, -1);
    Frame_State().currentView = 1;
    // View and port have the same size, so the position is only shifted: 103 - 100 + 4 = 7 and 51
    // - 50 + 2 = 3.
    EXPECT_EQ(Num("draw_getpixel_ext", {103, 51}), static_cast<double>(Pattern(7, 3)));
    // Back to no view, or the small surface positions below would be moved by the view as well.
    Frame_State().currentView = 0;

    // A surface set as the target is read instead of the screen.
    const int32_t surface = Surface_Create(4, 4, -1);
    ASSERT_GE(surface, 0);
    // The surface is filled with a colour that does not occur in the screen pattern, so a read
    // from the wrong target cannot pass.
    Fill(Texture_GetHandle(Surface_GetTexture(surface)), 0, 0, 4, 4, 0x800000FFu);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    EXPECT_EQ(Num("draw_getpixel_ext", {1, 1}), static_cast<double>(0x800000FFu));
    EXPECT_EQ(Num("draw_getpixel", {1, 1}), 255);  // half-transparent red reads red
    // Position (5, 1) lies inside the 16 x 8 screen, so a result of 0 shows that the limits come
    // from the surface being read.
    EXPECT_EQ(Num("draw_getpixel", {5, 1}), 0);    // beyond the surface
    ASSERT_TRUE(Surface_ResetTarget());
    // After the reset the same position gives the screen's pixel again, which also shows that the
    // surface did not write over the screen.
    EXPECT_EQ(Num("draw_getpixel_ext", {1, 1}), static_cast<double>(Pattern(1, 1)));
}

TEST_F(PixelBuiltinsTest, ClearsFillTheTargetOpaqueOrWithTheGivenAlpha) {
    // The clears are made between StartFrame and EndFrame, as drawing in a running game would be.
    RunnerHost_Graphics().StartFrame();
    struct Case {
        const char* name;
        std::vector<double> args;
        uint32_t pixel;
    };
    // An alpha of 0.5 becomes 127, so 0x7F in the top byte, and 2 and -1 stop at 0xFF and 0x00.
    // With alpha 0 the blue is still written, so the colour is not multiplied by the alpha.
    const Case cases[] = {
        {"draw_clear", {255}, 0xFF0000FFu},
        {"draw_clear", {301990143.0}, 0xFF0000FFu},  // 0x120000FF: the alpha bits are ignored
        {"draw_clear", {0x00FF00}, 0xFF00FF00u},
        {"draw_clear_alpha", {255, 0.5}, 0x7F0000FFu},
        {"draw_clear_alpha", {0xFF0000, 2}, 0xFFFF0000u},
        {"draw_clear_alpha", {0xFF0000, -1}, 0x00FF0000u},
    };
    for (const Case& c : cases) {
        std::vector<Arg> args(c.args.begin(), c.args.end());
        builtincall::ExpectUndefined(c.name, args);
        // Reads one pixel inside and, on the next line, the last pixel of the screen at (15, 7),
        // so a clear that covers only part of the target is noticed.
        EXPECT_EQ(Num("draw_getpixel_ext", {5, 5}), static_cast<double>(c.pixel)) << c.name << " " << c.args[0];
        EXPECT_EQ(Num("draw_getpixel", {15, 7}), static_cast<double>(c.pixel & 0xFFFFFFu)) << c.name;
    }
    RunnerHost_Graphics().EndFrame(false);
}

TEST_F(PixelBuiltinsTest, ScreenSaveWritesTheWindowOpaqueAsItReadsIt) {
    FillScreenPattern();
    // The name holds a folder, so the file is expected below that folder in the save area.
    builtincall::ExpectUndefined("screen_save", {"shots/all.png"});
    pngtest::Decoded decoded;
    ASSERT_TRUE(pngtest::ReadPng(area_ + "/shots/all.png", &decoded));
    // The size is settled first because the loops below index the decoded bytes by 16 columns and
    // 8 rows.
    ASSERT_EQ(decoded.width, 16u);
    ASSERT_EQ(decoded.height, 8u);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const uint8_t* p = &decoded.rgba[(static_cast<size_t>(y) * 16 + static_cast<size_t>(x)) * 4];
            // The file's bytes come in the order red, green, blue, alpha. Putting red in the low
            // byte gives a word that can be compared with Pattern directly.
            const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            // The screen holds alpha 0x40, but the file must have 255 everywhere with the other
            // three channels unchanged.
            ASSERT_EQ(word, (Pattern(x, y) & 0xFFFFFFu) | 0xFF000000u) << x << "," << y;
        }
}

// Each row asks for a rectangle and gives the part of the screen that must end up in the file.
// Pixel contents are compared as well as the size, so a cut of the right size from the wrong place
// fails.
TEST_F(PixelBuiltinsTest, ScreenSavePartClipsToTheWindow) {
    FillScreenPattern();
    struct Case {
        const char* file;
        std::vector<double> rect;  // x, y, width, height
        int32_t left, top, width, height;  // 0 x 0: no file
    };
    // At the top, y = -3 with height 5 covers rows -3 to 1, so rows 0 and 1 remain. On the right,
    // 16 - 12 leaves 4 columns and 8 - 6 leaves 2 rows. The rectangle at y = -9 with height 9 ends
    // just before row 0, so nothing remains. In the huge case x plus width passes the largest
    // 32-bit signed value, and the result must still be 15 x 7.
    const Case cases[] = {
        {"inside.png", {2, 1, 5, 3}, 2, 1, 5, 3},
        {"left.png", {-10, 0, 13, 2}, 0, 0, 3, 2},      // x = -10, width 13: 3 columns from column 0
        {"top.png", {1, -3, 2, 5}, 1, 0, 2, 2},
        {"right.png", {12, 6, 100, 100}, 12, 6, 4, 2},  // cut to the client area
        {"outside.png", {16, 0, 4, 4}, 0, 0, 0, 0},
        {"above.png", {0, -9, 4, 9}, 0, 0, 0, 0},
        {"empty.png", {1, 1, 0, 3}, 0, 0, 0, 0},
        {"huge.png", {1, 1, 2147483647.0, 2147483647.0}, 1, 1, 15, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        builtincall::ExpectUndefined("screen_save_part", {c.file, c.rect[0], c.rect[1], c.rect[2], c.rect[3]});
        const std::string path = area_ + "/" + c.file;
        // A rectangle with nothing left in it must write no file at all, rather than an empty
        // image.
        if (c.width == 0) {
            EXPECT_FALSE(filetest::Exists(path));
            continue;
        }
        pngtest::Decoded decoded;
        ASSERT_TRUE(pngtest::ReadPng(path, &decoded));
        ASSERT_EQ(decoded.width, static_cast<uint32_t>(c.width));
        ASSERT_EQ(decoded.height, static_cast<uint32_t>(c.height));
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                // The row length is that of the saved part, not of the screen, while the expected
                // pixel is moved by the left and top of the cut.
                const uint8_t* p = &decoded.rgba[(static_cast<size_t>(y) * c.width + static_cast<size_t>(x)) * 4];
                // Red gives the column and green the row, so these two are enough to prove the
                // position. Blue is the same in the whole pattern and would add nothing.
                EXPECT_EQ(p[0], Pattern(c.left + x, c.top + y) & 0xFFu) << x << "," << y;
                EXPECT_EQ(p[1], Pattern(c.left + x, c.top + y) >> 8 & 0xFFu) << x << "," << y;
                EXPECT_EQ(p[3], 255u);
            }
    }
}

TEST_F(PixelBuiltinsTest, ARedScreenSavesRedThroughScreenSaveAndTheScreenshotCommand) {
    RunnerHost_Graphics().StartFrame();
    Set("draw_clear", {255});
    // Sends out whatever is still batched, so that both saves read a screen on which the clear has
    // been carried out.
    Batch_Flush();
    builtincall::ExpectUndefined("screen_save", {"builtin.png"});
    // Called directly as the engine's command, not through the built-in table, with the same
    // screen still in place.
    Command_SaveScreenshot("command.png");
    RunnerHost_Graphics().EndFrame(false);
    for (const char* file : {"builtin.png", "command.png"}) {
        SCOPED_TRACE(file);
        pngtest::Decoded decoded;
        ASSERT_TRUE(pngtest::ReadPng(area_ + "/" + file, &decoded));
        ASSERT_EQ(decoded.width, 16u);
        ASSERT_EQ(decoded.height, 8u);
        // Steps through the bytes four at a time, so p / 4 in a failure message is the number of
        // the pixel.
        for (size_t p = 0; p < decoded.rgba.size(); p += 4) {
            // Pure red makes an exchange of red and blue visible: the pixel would then come out as
            // 0, 0, 255.
            ASSERT_EQ(decoded.rgba[p], 255u) << p / 4;
            ASSERT_EQ(decoded.rgba[p + 1], 0u) << p / 4;
            ASSERT_EQ(decoded.rgba[p + 2], 0u) << p / 4;
            ASSERT_EQ(decoded.rgba[p + 3], 255u) << p / 4;
        }
    }
}

// Without a device the calls must return quietly: the saves leave no file and the pixel read gives
// 0.
TEST_F(PixelBuiltinsTest, NothingIsSavedWithoutAScreenToRead) {
    RunnerHost_Graphics().ReleaseDevice();
    builtincall::ExpectUndefined("screen_save", {"none.png"});
    builtincall::ExpectUndefined("screen_save_part", {"none.png", 0, 0, 4, 4});
    EXPECT_EQ(Num("draw_getpixel_ext", {1, 1}), 0);
    EXPECT_FALSE(filetest::Exists(area_ + "/none.png"));
    // The device is started again because TearDown frees surfaces and releases the device as after
    // any other test.
    ASSERT_TRUE(RunnerHost_Graphics().StartDevice(window.width, window.height, 0));
}

}  // namespace test_draw_state_builtins
