// Screenshots on the GL device through the real start-up: a room filled red
// with a green square drawn in Draw GUI at its top-left corner is saved by
// screen_save, by screen_save_part and by the screenshot command, and each
// file holds red where the window shows red and green where it shows green
// (red stays red both ways: the built-ins write the screen's red-first bytes,
// the command swaps the device's blue-first read back), every pixel opaque.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/system/Screenshot.h"
#include "engine/graphics/Display.h"
#include "engine/room/Room.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/variable/VariableServices.h"
#include "host/gl/GLGPUDevice.h"
#include "tests/engine/graphics/PngTestSupport.h"

namespace test_gl_screen_save {

using gltest::Frame;
using gltest::Rgb;
using gltest::Word;

constexpr Rgb kRed{0xFF, 0x00, 0x00};
constexpr Rgb kGreen{0x00, 0xFF, 0x00};
constexpr int32_t kRoomW = 64, kRoomH = 40;
constexpr int32_t kSquare = 8;  // the green square covers [0, 8) x [0, 8)

enum Ref { kSetColour, kRectangle, kScreenSave, kScreenSavePart, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"draw_set_colour", -7}, {"draw_rectangle", -7}, {"screen_save", -7}, {"screen_save_part", -7}};
BuiltinRefEntry* g_refTable[kRefCount + 1] = {&g_refs[0], &g_refs[1], &g_refs[2], &g_refs[3], nullptr};

int32_t g_steps = 0;
std::string g_savePrefix;
Frame g_window;  // what the window showed

void Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    r.Free();
}

void Gui(CInstance* self, CInstance*) {
    Call(kSetColour, self, {double(Word(kGreen))});
    // A filled rectangle covers its larger corner's pixel too.
    Call(kRectangle, self, {0, 0, kSquare - 1, kSquare - 1, 0});
}

void Step(CInstance* self, CInstance*) {
    if (++g_steps < 4) return;
    // The screen as the last frame left it.
    g_savePrefix = VariableServices_Runner().SavePrefix();
    Call(kScreenSave, self, {"builtin.png"});
    Call(kScreenSavePart, self, {"part.png", -2, 4, 12, 100});
    Command_SaveScreenshot("command.png");
    gltest::ReadWindow(&g_window, kRoomW, kRoomH);
    rungame::EndGame(0);
}

class GLScreenSaveTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        g_steps = 0;
        g_savePrefix.clear();
        g_window = Frame{};
        for (BuiltinRefEntry& r : g_refs) r.index = -7;
        rungame::g_builtinRefs = g_refTable;
    }
};

// A pixel of a decoded file's RGBA rows.
Rgb At(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y) {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST_F(GLScreenSaveTest, ARedFrameSavesRedThroughTheBuiltInsAndTheCommand) {
    MakeOneObjectGame(2, kRoomW, kRoomH, kRed, Step, Gui);
    ASSERT_EQ(Run({}, false), 0) << output;
    ASSERT_EQ(g_steps, 4);
    ASSERT_FALSE(g_window.pixels.empty()) << "the window could not be read";
    ASSERT_EQ(g_window.At(20, 20), kRed) << "the frame is red";
    ASSERT_EQ(g_window.At(2, 2), kGreen) << "with the green square";

    struct Saved {
        const char* file;
        int32_t left, top, width, height;  // the window rectangle it holds
    };
    for (const Saved& s : {Saved{"builtin.png", 0, 0, kRoomW, kRoomH}, Saved{"command.png", 0, 0, kRoomW, kRoomH},
                           Saved{"part.png", 0, 4, 10, kRoomH - 4}}) {
        SCOPED_TRACE(s.file);
        pngtest::Decoded png;
        ASSERT_TRUE(pngtest::ReadPng(g_savePrefix + s.file, &png));
        ASSERT_EQ(png.width, uint32_t(s.width));
        ASSERT_EQ(png.height, uint32_t(s.height));
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                const int32_t wx = s.left + x, wy = s.top + y;
                const Rgb expected = (wx < kSquare && wy < kSquare) ? kGreen : kRed;
                ASSERT_EQ(At(png.rgba, s.width, x, y), expected) << "at " << wx << "," << wy;
                ASSERT_EQ(g_window.At(wx, wy), expected) << "the window at " << wx << "," << wy;
                ASSERT_EQ(png.rgba[(size_t(y) * size_t(s.width) + size_t(x)) * 4 + 3], 0xFF);
            }
    }
}

}  // namespace test_gl_screen_save
