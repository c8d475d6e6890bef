// Drawing 10,000 quads of one texture page a frame, against baselines
// measured in the same run:
// (1) Graphics_DrawTPE through the batcher on the recording device (its log
//     switched off, so the device does what the null device does: maps,
//     copies and draws) against the same vertices written straight into an
//     array; a frame is the scene start (white stages, the screen texture as
//     target), the draws, the flush and the scene end, without a present.
// (2) With a display: the same frame on the OpenGL device, against SDL2's
//     own renderer drawing the same texture rectangle
//     10,000 times with SDL_RenderCopy. Both frames end by reading one pixel
//     back, so each waits for its GPU work. Without a display the pair is
//     not run (a line says so).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/BenchDeviceLayer.h"
#include "bench/BenchGlProbe.h"
#include "bench/RatioReporter.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace {

constexpr int32_t kQuads = 10000;
using benchgpu::kTargetH;
using benchgpu::kTargetW;
constexpr int32_t kPageW = 64;
constexpr int32_t kPageH = 32;

// Where quad i goes: spread over the target, never the same place twice in a row.
inline float QuadX(int32_t i) { return float((i * 37) % (kTargetW - 20)); }
inline float QuadY(int32_t i) { return float((i * 13) % (kTargetH - 10)); }

// A page whose entry is a 20 x 10 rectangle at (4, 2), trimmed by (3, 1).
TexturePageEntry PageEntry(int32_t slot) { return {4, 2, 20, 10, 3, 1, 20, 10, 30, 15, int16_t(slot)}; }

std::vector<uint32_t> PagePixels() {
    std::vector<uint32_t> pixels(size_t(kPageW) * kPageH);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return pixels;
}

// The device layer on a given device with the page and its entry.
class DeviceLayer {
public:
    explicit DeviceLayer(IGPUDevice* device) : layer_(device, kPageW, kPageH, PagePixels()) {
        entry_ = PageEntry(layer_.Slot());
    }
    bool Ok() const { return layer_.Ok(); }

    void Frame() {
        D3D_BeginScene();
        for (int32_t i = 0; i < kQuads; ++i) Graphics_DrawTPE(&entry_, 0, 0, QuadX(i), QuadY(i), 1, 1, 0, 0xFFFFFF, 1);
        Batch_Flush();
        D3D_EndScene();
    }
    // Waits for the GPU: one pixel of the screen texture read back.
    uint32_t ReadOne() {
        uint8_t* p = Texture_ReadPixels(Texture_ScreenTexture(), 0, 0, 1, 1);
        uint32_t v = 0;
        if (p) {
            v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            MM_FREE(p);
        }
        return v;
    }

private:
    benchgpu::BenchDeviceLayer layer_;
    TexturePageEntry entry_{};
};

// ---------------------------------------------------------------------------
// Recording device against an array

void BM_DrawTPERecording(benchmark::State& state) {
    RecordingGPUDevice* device = new RecordingGPUDevice(kDriver_Hardware, kFeatureLevel_11_0);
    device->SetRecording(false);
    {
        DeviceLayer layer(device);
        if (!layer.Ok()) {
            state.SkipWithError("the device layer did not start");
        } else {
            Batch_ResetFrameStats();
            for (auto _ : state) layer.Frame();
            state.counters["draws"] = benchmark::Counter(double(Batch_Stats().drawCalls), benchmark::Counter::kAvgIterations);
        }
    }
    delete device;
}
BENCHMARK(BM_DrawTPERecording)->Unit(benchmark::kMicrosecond);

// The same vertices as Graphics_DrawTPE writes, straight into an array.
void BM_WriteQuadsToArray(benchmark::State& state) {
    std::vector<BatchVertex> out(size_t(kQuads) * 6);
    const TexturePageEntry e = PageEntry(0);
    const float texelW = 1.0f / kPageW, texelH = 1.0f / kPageH;
    const float z = 0.0f;
    for (auto _ : state) {
        BatchVertex* v = out.data();
        for (int32_t i = 0; i < kQuads; ++i, v += 6) {
            const float l = QuadX(i) + float(e.xOffset), t = QuadY(i) + float(e.yOffset);
            const float r = l + float(e.targetWidth), b = t + float(e.targetHeight);
            const float u0 = float(e.x) * texelW, v0 = float(e.y) * texelH;
            const float u1 = float(e.x + e.width) * texelW, v1 = float(e.y + e.height) * texelH;
            const uint32_t c = 0xFFFFFFFFu;
            v[0] = {u0, v0, c, l, t, z};
            v[1] = {u1, v0, c, r, t, z};
            v[2] = {u1, v1, c, r, b, z};
            v[3] = {u1, v1, c, r, b, z};
            v[4] = {u0, v1, c, l, b, z};
            v[5] = {u0, v0, c, l, t, z};
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriteQuadsToArray)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// OpenGL against SDL's renderer

bool g_display = false;

void BM_DrawTPEOnGL(benchmark::State& state) {
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kTargetW, kTargetH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    IGPUDevice* device = nullptr;
    uint32_t level = 0;
    GLGPUDevice_SetWindow(window);
    if (!window || (GPU_Failed(GLGPUDevice_Factory(kDriver_Hardware, nullptr, 0, &device, &level)) &&
                    GPU_Failed(GLGPUDevice_Factory(kDriver_Warp, nullptr, 0, &device, &level)))) {
        state.SkipWithError("no GL 3.3 core device");
    } else {
        DeviceLayer layer(device);
        if (!layer.Ok()) {
            state.SkipWithError("the device layer did not start on GL");
        } else {
            uint32_t sink = 0;
            Batch_ResetFrameStats();
            for (auto _ : state) {
                layer.Frame();
                sink += layer.ReadOne();
            }
            benchmark::DoNotOptimize(sink);
            state.counters["draws"] = benchmark::Counter(double(Batch_Stats().drawCalls), benchmark::Counter::kAvgIterations);
            state.SetLabel(GLGPUDevice_Renderer(device));
        }
    }
    delete device;
    GLGPUDevice_SetWindow(nullptr);
    if (window) SDL_DestroyWindow(window);
}

void BM_SDLRenderCopy(benchmark::State& state) {
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kTargetW, kTargetH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                                        SDL_TEXTUREACCESS_STATIC, kPageW, kPageH)
                                    : nullptr;
    if (!texture) {
        state.SkipWithError(SDL_GetError());
    } else {
        const std::vector<uint32_t> pixels = PagePixels();
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kPageW * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        const TexturePageEntry e = PageEntry(0);
        const SDL_Rect source = {e.x, e.y, e.width, e.height};
        uint32_t sink = 0;
        for (auto _ : state) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
            SDL_RenderClear(renderer);
            for (int32_t i = 0; i < kQuads; ++i) {
                const SDL_Rect dest = {int(QuadX(i)) + e.xOffset, int(QuadY(i)) + e.yOffset, e.targetWidth,
                                       e.targetHeight};
                SDL_RenderCopy(renderer, texture, &source, &dest);
            }
            uint32_t pixel = 0;
            const SDL_Rect one = {0, 0, 1, 1};
            SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
            sink += pixel;
        }
        benchmark::DoNotOptimize(sink);
        state.SetLabel(info.name ? info.name : "");
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
}


}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    g_display = benchgl::CanOpenGlWindow(false);
    if (g_display) {
        benchmark::RegisterBenchmark("BM_DrawTPEOnGL", BM_DrawTPEOnGL)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_SDLRenderCopy", BM_SDLRenderCopy)->Unit(benchmark::kMicrosecond);
    } else {
        std::printf("GL pair skipped: no display could be opened (%s)\n", SDL_GetError());
    }
    const int rc = RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("10,000 quads a frame, Graphics_DrawTPE on the recording device / writes to an array",
                     "BM_DrawTPERecording", "BM_WriteQuadsToArray");
        r.PrintRatio("10,000 quads a frame on GL, our batcher / SDL_RenderCopy", "BM_DrawTPEOnGL",
                     "BM_SDLRenderCopy", 1.0);
    });
    if (g_display) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return rc;
}
