// Shared set-up for the texture and batcher tests: a recording device in the
// display record, the built-in textures and default shaders made on it, the
// consoles and message boxes recorded, and everything put back afterwards
// (the device must end with no live objects).
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/Constants.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"

namespace texturetest {

// Collects console text and message boxes in memory and runs each test against a recording device
// placed in the global display record. The fixture's SetUp copies the global state before
// overwriting it, installs its two consoles and the box hook, then puts the device in place and
// starts the graphics modules on it. TearDown goes the other way: modules stop while the device
// still exists, the device is deleted, leaks are checked, and the saved globals return.
class LineConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    // One call makes one entry, whatever newlines it holds, cut to 2047 characters by the buffer.
    // Has and CountOf compare whole entries: after "n=%d\n" with 3, Has("n=3\n") is true and
    // Has("n=3") is false.
    void OutputV(const char* fmt, va_list args) override {
        char text[2048];
        std::vsnprintf(text, sizeof text, fmt, args);
        lines.emplace_back(text);
    }
    bool Has(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    int32_t CountOf(const std::string& line) const {
        int32_t n = 0;
        for (const std::string& l : lines)
            if (l == line) ++n;
        return n;
    }
    // Everything given since the lines were last emptied, as one text.
    std::string Text() const {
        std::string all;
        for (const std::string& l : lines) all += l;
        return all;
    }
    std::vector<std::string> lines;
};

// Global because the hook receives only the text, not the fixture. SetUp empties it, so boxes from
// one test stay until the next begins.
inline std::vector<std::string> g_boxes;
inline void RecordBox(const char* text) { g_boxes.emplace_back(text ? text : ""); }

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedState_ = std::make_unique<GPUState>(gpuState);
        GPUState_SetDefaults();
        GPUState_Apply();
        oldDebug_ = Console_SetDebug(&debug);
        oldOutput_ = Console_SetOutput(&output);
        oldBox_ = Registry_SetMessageBoxHook(RecordBox);
        g_boxes.clear();
        oldHeadless_ = g_Headless;
        g_Headless = true;
        oldSurfaceDepth_ = Texture_GetSurfaceDepth();
        Texture_SetSurfaceDepth(true);
        oldDebugLevel_ = Texture_GetDebugLevel();
        Texture_SetDebugLevel(0);
        DisplayDevice& display = Graphics_Display();
        savedDisplay_ = std::make_unique<DisplayDevice>(display);
        display.maxTextureSize = 16384;
        display.antialiasLevel = 0;
        display.windowWidth = 64;
        display.windowHeight = 48;
        display.deviceLostReported = false;
        dev = new RecordingGPUDevice(kDriver_Hardware, kFeatureLevel_11_0);
        display.device = dev;
        // A failed start returns from SetUp here; googletest then skips the test body but still
        // runs TearDown, so the globals are restored all the same.
        ASSERT_TRUE(graphicstest::StartGraphicsModules());
        dev->ClearRecords();
    }

    void TearDown() override {
        graphicstest::StopGraphicsModules();
        Graphics_Display().device = nullptr;
        delete dev;
        dev = nullptr;
        // Compared with zero, not with a count taken in SetUp, so an object left alive by earlier
        // code fails here too. EXPECT rather than ASSERT lets the restoring below go on after a
        // failure.
        EXPECT_EQ(NullGPUDevice_LiveObjects(), 0) << "device objects left alive";
        EXPECT_EQ(Texture_ListHead(), nullptr) << "GPU textures left alive";
        Graphics_Display() = *savedDisplay_;
        g_Headless = oldHeadless_;
        Texture_SetSurfaceDepth(oldSurfaceDepth_);
        Texture_SetDebugLevel(oldDebugLevel_);
        Error_ResetState();
        Registry_SetMessageBoxHook(oldBox_);
        Console_SetOutput(oldOutput_);
        Console_SetDebug(oldDebug_);
        gpuState = *savedState_;
    }

    // The device texture a GPU texture has now (null when not on the GPU).
    static DevTexture2D* DeviceTexture(GPUTexture* t) { return Texture_GetDeviceTexture(t); }

    // The global console pointers refer to these members during a test, so TearDown must put the
    // old ones back before the fixture is destroyed.
    LineConsole debug;
    LineConsole output;
    RecordingGPUDevice* dev = nullptr;

private:
    std::unique_ptr<GPUState> savedState_;
    std::unique_ptr<DisplayDevice> savedDisplay_;
    tagIConsole* oldDebug_ = nullptr;
    tagIConsole* oldOutput_ = nullptr;
    RegistryMessageBoxHook oldBox_ = nullptr;
    bool oldHeadless_ = false;
    bool oldSurfaceDepth_ = true;
    int32_t oldDebugLevel_ = 0;
};

}  // namespace texturetest
