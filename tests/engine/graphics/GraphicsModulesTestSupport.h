// The graphics modules over the display's device, for fixtures that put a
// device there themselves: the state manager, the built-in textures and the
// default shaders, started and stopped in the order the engine needs; a back
// buffer, plain textures to draw with, and the vertices a recording device
// was handed.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace graphicstest {

// Starts them with no texture bound; fails when the default shaders are not made.
inline ::testing::AssertionResult StartGraphicsModules() {
    StateManager_Init();
    Texture_CreateBuiltins();
    Texture_UnbindAllStages();
    if (!Batch_CreateDefaultShaders()) return ::testing::AssertionFailure() << "the default shaders were not made";
    return ::testing::AssertionSuccess();
}

// Frees every texture and render target, then stops them.
inline void StopGraphicsModules() {
    TextureTable_FreeAll();
    RenderTarget_Reset();
    Texture_DeleteBuiltins();
    Batch_Shutdown();
    StateManager_ReleaseAll();
    StateManager_Shutdown();
}

// A width x height swap chain on the device, with its back buffer and that
// buffer's target view in the display record as the window's device has them.
inline ::testing::AssertionResult StartBackBuffer(RecordingGPUDevice& device, int32_t width, int32_t height) {
    if (device.CreateSwapChain(width, height, false) != kGPU_OK) return ::testing::AssertionFailure() << "no swap chain";
    DisplayDevice& d = Graphics_Display();
    if (device.GetBackBuffer(&d.backBuffer) != kGPU_OK) return ::testing::AssertionFailure() << "no back buffer";
    if (device.CreateRenderTargetView(d.backBuffer, &d.backBufferView) != kGPU_OK)
        return ::testing::AssertionFailure() << "no back buffer view";
    d.swapWidth = width;
    d.swapHeight = height;
    return ::testing::AssertionSuccess();
}

// Unbinds the targets and releases the back buffer, its view and the swap chain.
inline void StopBackBuffer(RecordingGPUDevice& device) {
    DisplayDevice& d = Graphics_Display();
    device.OMSetRenderTargets(0, nullptr, nullptr);
    if (d.backBufferView) d.backBufferView->Release();
    if (d.backBuffer) d.backBuffer->Release();
    d.backBufferView = nullptr;
    d.backBuffer = nullptr;
    device.ReleaseSwapChain();
}

// A width x height texture of one pixel word in a new slot: the slot, or -1
// when it was not made.
inline int32_t MakeFilledTexture(int32_t width, int32_t height, uint32_t word) {
    const std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), word);
    return Texture_CreateFromPixels(width, height, pixels.data(), pixels.size() * 4);
}

// Every vertex drawn since the last look, in drawing order and read as Vertex:
// the batch is flushed first and the device's records are cleared after.
template <class Vertex = BatchVertex>
std::vector<Vertex> TakeDrawnVertices(RecordingGPUDevice& device) {
    Batch_Flush();
    std::vector<Vertex> all;
    for (int32_t i = 0; i < device.DrawCount(); ++i) {
        const auto v = device.DrawVertices<Vertex>(i);
        all.insert(all.end(), v.begin(), v.end());
    }
    device.ClearRecords();
    return all;
}

}  // namespace graphicstest
