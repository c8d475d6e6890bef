// Shared set-up for the state manager and transform tests: a recording device
// as the display's device, the state manager's sink installed, and everything
// they touch (GPU state, state manager record, transform set, lights, version
// flag, message boxes) put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/Constants.h"
#include "engine/code/RunState.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Transform.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace statemanagertest {

inline std::vector<std::string>& MessageBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
}
inline void CaptureMessageBox(const char* text) { MessageBoxes().emplace_back(text ? text : ""); }

class StateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedState_ = std::make_unique<GPUState>(gpuState);
        savedRecord_ = StateManager_Get();
        savedLights_ = Graphics_Lights();
        for (int32_t i = 0; i < kMatrixCount; ++i) GR_3D_GetMatrix(i, savedMatrices_[i]);
        savedVersion2_ = Version2Mode;
        savedDisplay_ = Graphics_Display();
        oldBox_ = Registry_SetMessageBoxHook(CaptureMessageBox);
        MessageBoxes().clear();
        liveBefore_ = NullGPUDevice_LiveObjects();

        // Objects of another device must not be released by this test.
        StateManagerRecord& r = StateManager_Get();
        r.blend = nullptr;
        r.rasterizer = nullptr;
        r.depthStencil = nullptr;
        for (auto& s : r.samplers) s = nullptr;
        for (auto& b : r.constants) b = nullptr;
        for (auto& e : r.extra) e = nullptr;
        r.stageHasTexture = 0;

        device = new RecordingGPUDevice(kDriver_Hardware, kFeatureLevel_11_0);
        Graphics_Display().device = device;
        Graphics_Display().deviceLostReported = false;
        GPUState_SetDefaults();
        StateManager_Install(true);
    }
    void TearDown() override {
        StateManager_Install(false);
        StateManager_ReleaseAll();
        GR_3D_SetMatrices(&savedMatrices_[kMatrix_World], &savedMatrices_[kMatrix_View],
                          &savedMatrices_[kMatrix_Projection]);
        delete device;
        EXPECT_EQ(NullGPUDevice_LiveObjects(), liveBefore_) << "device objects leaked";
        Graphics_Display() = savedDisplay_;
        Registry_SetMessageBoxHook(oldBox_);
        Version2Mode = savedVersion2_;
        Graphics_Lights() = savedLights_;
        StateManager_Get() = savedRecord_;
        gpuState = *savedState_;
    }

    // Hands every dirty GPU state to the state manager and flushes it.
    void ApplyAndFlush(bool constants) {
        GPUState_Apply();
        StateManager_Flush(constants);
    }
    static StateManagerCache& Cache() { return StateManager_Get().cache; }
    static uint32_t& Dirty() { return StateManager_Get().dirty; }

    template <class T>
    static T Word(const std::vector<uint8_t>& bytes, size_t index) {
        T value{};
        if ((index + 1) * 4 <= bytes.size()) std::memcpy(&value, bytes.data() + index * 4, 4);
        return value;
    }

    RecordingGPUDevice* device = nullptr;

private:
    std::unique_ptr<GPUState> savedState_;
    StateManagerRecord savedRecord_{};
    LightTable savedLights_{};
    Matrix savedMatrices_[kMatrixCount];
    uint8_t savedVersion2_ = 0;
    DisplayDevice savedDisplay_;
    RegistryMessageBoxHook oldBox_ = nullptr;
    int32_t liveBefore_ = 0;
};

}  // namespace statemanagertest
