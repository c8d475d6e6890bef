// A started runner device (the null device, or a recording one) with the
// graphics module registered, for the surface and texture built-in tests:
// fatal errors and error reports are recorded, and everything is put back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewPorts.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace devicebuiltinstest {

inline std::vector<std::string> g_fatal;
inline void RecordFatal(const char* text) { g_fatal.emplace_back(text ? text : ""); }

class Window final : public IRunnerWindow {
public:
    void ClientSize(int32_t* w, int32_t* h) override {
        *w = 16;
        *h = 8;
    }
};

// The text of the last error shown since the last Error_ResetState, else "".
inline std::string LastError() {
    const char* t = error_last.GetStringText();
    return error_occurred && t ? t : "";
}

// The numbers of a one-row array result (a failure when it is none).
inline std::vector<double> RowOf(const ScriptValue& value) {
    std::vector<double> out;
    EXPECT_EQ(value.Kind(), kKindArray);
    if (value.Kind() != kKindArray || !value.arr || value.arr->rowCount < 1) return out;
    const ScriptArrayRow& row = value.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) out.push_back(row.values[i].real);
    return out;
}

class DeviceBuiltinsTest : public ::testing::Test {
protected:
    // With `recording`, the device records its draws (device()).
    explicit DeviceBuiltinsTest(bool recording = false) : recording_(recording) {}

    void SetUp() override {
        MemoryManager::Init();
        savedState_ = std::make_unique<GPUState>(gpuState);
        savedHeadless_ = g_Headless;
        savedVersion2_ = Version2Mode;
        savedPending_ = PendingRoom;
        savedExit_ = g_ExitCode;
        g_Headless = true;
        Version2Mode = 0;
        g_fatal.clear();
        oldFatal_ = Fatal_SetHandler(RecordFatal);
        savedFactory_ = GPUDevice_SetFactory(recording_ ? RecordingGPUDevice_Factory : nullptr);
        Graphics_Display() = DisplayDevice{};
        previousWindow_ = RunnerHost_SetWindow(&window_);
        Runner_InstallGraphics(true);
        ASSERT_TRUE(RunnerHost_Graphics().StartDevice(16, 8, 0));
        ViewPorts_Reset();
        Frame_State().currentView = 0;
        Function_FreeTable();
        Function_Graphics_Init();
        Error_ResetState();
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        Error_ResetState();
        Function_FreeTable();
        while (Surface_StackCount() > 0) Surface_ResetTarget();
        ViewPorts_Reset();
        Frame_ResetState();
        Surface_FreeAll();
        TextureValue_ForgetAll();
        RunnerHost_Graphics().ReleaseDevice();
        Runner_InstallGraphics(false);
        RunnerHost_SetWindow(previousWindow_);
        Graphics_Display() = DisplayDevice{};
        GPUDevice_SetFactory(savedFactory_);
        Fatal_SetHandler(oldFatal_);
        PendingRoom = savedPending_;
        g_ExitCode = savedExit_;
        Version2Mode = savedVersion2_;
        g_Headless = savedHeadless_;
        Draw_ResetState();
        gpuState = *savedState_;
    }

    RecordingGPUDevice* device() const { return static_cast<RecordingGPUDevice*>(NullGPUDevice_Last()); }

private:
    bool recording_ = false;
    bool started_ = false;
    Window window_;
    std::unique_ptr<GPUState> savedState_;
    bool savedHeadless_ = false;
    uint8_t savedVersion2_ = 0;
    int32_t savedPending_ = 0;
    int32_t savedExit_ = 0;
    FatalHandler oldFatal_ = nullptr;
    GPUDeviceFactory savedFactory_ = nullptr;
    IRunnerWindow* previousWindow_ = nullptr;
};

}  // namespace devicebuiltinstest
