// The graphics modules on a device for the drawing benchmarks: a 640 x 480
// target with a 2D view over it (y down, depth 0) and one texture page of
// the given pixels; everything is let go again at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace benchgpu {

constexpr int32_t kTargetW = 640;  // the display record's window size: the screen texture's
constexpr int32_t kTargetH = 480;

class BenchDeviceLayer {
public:
    BenchDeviceLayer(IGPUDevice* device, int32_t pageW, int32_t pageH, const std::vector<uint32_t>& pixels) {
        Graphics_Display().device = device;
        Graphics_Display().windowWidth = kTargetW;
        Graphics_Display().windowHeight = kTargetH;
        GPUState_SetDefaults();
        StateManager_Install(true);
        Texture_CreateBuiltins();
        ok_ = Batch_CreateDefaultShaders() && Texture_ScreenTexture() && Texture_WhiteTexture();
        slot_ = Texture_CreateFromPixels(pageW, pageH, pixels.data(), pixels.size() * 4);
        ok_ = ok_ && slot_ >= 0;
        GR_3D_SetDepth(0.0f);
        device->RSSetViewport({0, 0, float(kTargetW), float(kTargetH), 0, 1});
        Matrix world, view, projection;
        Matrix_Identity(world);
        const float eye[3] = {kTargetW / 2.0f, kTargetH / 2.0f, -16000.0f};
        const float at[3] = {kTargetW / 2.0f, kTargetH / 2.0f, 0.0f};
        const float up[3] = {0.0f, 1.0f, 0.0f};
        Matrix_BuildLookAt(view, eye, at, up);
        Matrix_BuildOrtho(projection, float(kTargetW), -float(kTargetH), 1.0f, 32000.0f);
        GR_3D_SetMatrices(&world, &view, &projection);
    }
    ~BenchDeviceLayer() {
        Batch_Flush();
        RenderTarget_Reset();
        if (slot_ >= 0) Texture_Free(slot_);
        Batch_ReleaseResources();
        Texture_DeleteBuiltins();
        StateManager_Install(false);
        StateManager_ReleaseAll();
        Graphics_Display().device = nullptr;
    }
    BenchDeviceLayer(const BenchDeviceLayer&) = delete;
    BenchDeviceLayer& operator=(const BenchDeviceLayer&) = delete;

    bool Ok() const { return ok_; }
    int32_t Slot() const { return slot_; }

private:
    bool ok_ = false;
    int32_t slot_ = -1;
};

// Runs one frame of a scene per iteration on a recording device that keeps
// no records, and reports the draws per frame. The scene is built from the
// device and tells with Ok() whether the device layer started.
template <typename Scene, void (Scene::*kFrame)()>
void RunSceneFrames(benchmark::State& state) {
    RecordingGPUDevice* device = new RecordingGPUDevice(kDriver_Hardware, kFeatureLevel_11_0);
    device->SetRecording(false);
    {
        Scene scene(device);
        if (!scene.Ok()) {
            state.SkipWithError("the device layer did not start");
        } else {
            Batch_ResetFrameStats();
            for (auto _ : state) (scene.*kFrame)();
            state.counters["draws"] =
                benchmark::Counter(double(Batch_Stats().drawCalls), benchmark::Counter::kAvgIterations);
        }
    }
    delete device;
}

}  // namespace benchgpu
