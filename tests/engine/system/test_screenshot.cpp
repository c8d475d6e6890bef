// The screenshot command over a fake window and device: the name checks, the
// read at the window's size, and the saved file holding the read pixels with
// red and blue swapped, made opaque.
#include "engine/system/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/RunnerHost.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/engine/variable/SaveAreaTestSupport.h"

namespace screenshot {

class FakeWindow final : public IRunnerWindow {
public:
    void ClientSize(int32_t* w, int32_t* h) override {
        ++sizeCalls;
        *w = width;
        *h = height;
    }
    int32_t width = 0;
    int32_t height = 0;
    int sizeCalls = 0;
};

class FakeGraphics final : public IRunnerGraphics {
public:
    uint8_t* ReadScreenPixels(int32_t x, int32_t y, int32_t w, int32_t h) override {
        ++reads;
        lastRead = {x, y, w, h};
        if (!givePixels || w <= 0 || h <= 0) return nullptr;
        const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (size != source.size()) return nullptr;
        uint8_t* block = static_cast<uint8_t*>(MM_ALLOC(size, false));
        if (block) std::memcpy(block, source.data(), size);
        return block;
    }
    std::vector<uint8_t> source;  // what the screen holds, 4 bytes a pixel
    bool givePixels = true;
    int reads = 0;
    std::vector<int32_t> lastRead;
};

using filetest::Exists;

// The save area fixture plus a fake window and device; the console capture
// adds the normal console and the debug hook to the fixture's debug console.
class ScreenshotTest : public savetest::SaveAreaTest {
protected:
    ScreenshotTest() : SaveAreaTest("screenshot") {}

    void SetUp() override {
        SaveAreaTest::SetUp();
        if (HasFatalFailure()) return;
        previousWindow_ = RunnerHost_SetWindow(&window_);
        previousGraphics_ = RunnerHost_SetGraphics(&graphics_);
        savedExitCode_ = g_ExitCode;
        savedPendingRoom_ = PendingRoom;
        Error_ResetState();
    }
    void TearDown() override {
        Error_ResetState();
        g_ExitCode = savedExitCode_;
        PendingRoom = savedPendingRoom_;
        RunnerHost_SetGraphics(previousGraphics_);
        RunnerHost_SetWindow(previousWindow_);
        SaveAreaTest::TearDown();
    }

    // A screen of the window's size whose bytes all differ from their neighbours.
    void FillScreen(int32_t width, int32_t height) {
        window_.width = width;
        window_.height = height;
        graphics_.source.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (size_t i = 0; i < graphics_.source.size(); ++i)
            graphics_.source[i] = static_cast<uint8_t>(i * 37 + i / 4 * 11 + 5);
    }

    runnertest::ConsoleCapture console_;
    FakeWindow window_;
    FakeGraphics graphics_;
    IRunnerWindow* previousWindow_ = nullptr;
    IRunnerGraphics* previousGraphics_ = nullptr;
    int32_t savedExitCode_ = 0;
    int32_t savedPendingRoom_ = 0;
};

TEST_F(ScreenshotTest, AnEmptyOrMissingNameIsReportedAndNothingIsRead) {
    FillScreen(4, 4);
    const int32_t pending = PendingRoom;
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(name ? "empty" : "null");
        Error_ResetState();
        console_.output.text.clear();
        Command_SaveScreenshot(name);
        ASSERT_NE(error_last.GetStringText(), nullptr);
        const std::string report = error_last.GetStringText();
        EXPECT_NE(report.find("Trying to save screen to empty image file name."), std::string::npos) << report;
        EXPECT_EQ(report.find("FATAL"), std::string::npos) << report;
        EXPECT_NE(console_.output.text.find("ERROR!!! :: "), std::string::npos);
        EXPECT_EQ(PendingRoom, pending);  // not fatal: the run goes on
        EXPECT_FALSE(g_ErrorAbortInProgress);
    }
    EXPECT_EQ(window_.sizeCalls, 0);
    EXPECT_EQ(graphics_.reads, 0);
    EXPECT_FALSE(Exists(area_));
}

TEST_F(ScreenshotTest, NoPixelsWriteNoFile) {
    struct Case {
        const char* what;
        int32_t width, height;
        bool givePixels;
        bool nullDevice;
        int reads;  // expected read calls on the fake
    };
    const Case cases[] = {
        {"the device reads nothing", 8, 6, false, false, 1},
        {"no client area", 0, 0, true, false, 0},
        {"no client height", 8, 0, true, false, 0},
        {"negative client width", -8, 6, true, false, 0},
        {"the null device", 8, 6, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillScreen(8, 6);
        window_.width = c.width;
        window_.height = c.height;
        graphics_.givePixels = c.givePixels;
        graphics_.reads = 0;
        if (c.nullDevice) RunnerHost_SetGraphics(nullptr);
        Command_SaveScreenshot("shot.png");
        RunnerHost_SetGraphics(&graphics_);
        EXPECT_EQ(graphics_.reads, c.reads);
        if (c.reads) {
            EXPECT_EQ(graphics_.lastRead, (std::vector<int32_t>{0, 0, c.width, c.height}));
        }
        EXPECT_FALSE(Exists(area_));
        EXPECT_EQ(error_last.GetStringText(), nullptr);
    }
}

TEST_F(ScreenshotTest, TheSavedFileHoldsTheScreenWithRedAndBlueSwappedAndOpaque) {
    const int32_t width = 7;
    const int32_t height = 5;
    FillScreen(width, height);
    Command_SaveScreenshot("shots/screen.png");
    EXPECT_EQ(graphics_.reads, 1);
    EXPECT_EQ(graphics_.lastRead, (std::vector<int32_t>{0, 0, width, height}));
    EXPECT_EQ(error_last.GetStringText(), nullptr);

    pngtest::Decoded decoded;
    ASSERT_TRUE(pngtest::ReadPng(area_ + "/shots/screen.png", &decoded));
    ASSERT_EQ(decoded.width, static_cast<uint32_t>(width));
    ASSERT_EQ(decoded.height, static_cast<uint32_t>(height));
    ASSERT_EQ(decoded.rgba.size(), graphics_.source.size());
    for (size_t p = 0; p < decoded.rgba.size() / 4; ++p) {
        const uint8_t* screen = &graphics_.source[p * 4];
        const uint8_t* file = &decoded.rgba[p * 4];
        SCOPED_TRACE("pixel " + std::to_string(p));
        EXPECT_EQ(file[0], screen[2]);  // red came third on the screen
        EXPECT_EQ(file[1], screen[1]);
        EXPECT_EQ(file[2], screen[0]);
        EXPECT_EQ(file[3], 255);  // opaque, as the window shows it, whatever the frame's alpha
    }
    EXPECT_EQ(debug_.text, "");
    EXPECT_EQ(console_.debug.text, "");  // the debug hook
}

}  // namespace screenshot
