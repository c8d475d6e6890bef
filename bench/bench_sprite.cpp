// Drawing 10,000 instances of one sprite a frame, half of them outside the
// view, with CSprite::DrawInstance on the recording device (its log switched
// off), against Graphics_DrawTPE of the visible half only, measured in the
// same run: what the frame selection and culling add over the quad writer.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchDeviceLayer.h"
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
#include "engine/graphics/ViewBounds.h"
#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace {

constexpr int32_t kInstances = 10000;
using benchgpu::kTargetH;
using benchgpu::kTargetW;
constexpr int32_t kPageW = 64;
constexpr int32_t kPageH = 32;

// Even instances lie in the view, odd ones well to its left.
inline float InstanceX(int32_t i) { return (i & 1) ? -1000.0f - float(i) : float((i * 37) % (kTargetW - 20)); }
inline float InstanceY(int32_t i) { return float((i * 13) % (kTargetH - 10)); }

// The device layer, one page with a 20 x 10 frame at (4, 2), a one-frame
// sprite on it and the instances.
class Scene {
public:
    explicit Scene(IGPUDevice* device)
        : layer_(device, kPageW, kPageH, std::vector<uint32_t>(size_t(kPageW) * kPageH, 0xFF8040C0u)) {
        entry_ = {4, 2, 20, 10, 0, 0, 20, 10, 20, 10, int16_t(layer_.Slot())};
        Graphics_SetViewBoundsRect({0, 0, kTargetW, kTargetH});

        sprite_ = new CSprite();
        sprite_->frameCount = 1;
        sprite_->width = 20;
        sprite_->height = 10;
        sprite_->xOrigin = 10;
        sprite_->yOrigin = 5;
        sprite_->cullRadius = CSprite::CullRadius(20, 10, 10, 5);
        sprite_->name = "s_bench";
        sprite_->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*), true));
        sprite_->frameEntries[0] = &entry_;
        sprite_->frameEntryCount = 1;
        for (int32_t i = 0; i < kInstances; ++i) instances_.push_back(new CInstance(InstanceX(i), InstanceY(i), i + 1, -1, false));
    }
    ~Scene() {
        for (CInstance* i : instances_) delete i;
        delete sprite_;
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
    }
    bool Ok() const { return layer_.Ok(); }

    void SpriteFrame() {
        D3D_BeginScene();
        for (CInstance* i : instances_) sprite_->DrawInstance(*i);
        Batch_Flush();
        D3D_EndScene();
    }
    void WriterFrame() {
        D3D_BeginScene();
        for (int32_t i = 0; i < kInstances; i += 2)
            Graphics_DrawTPE(&entry_, 10.0f, 5.0f, InstanceX(i), InstanceY(i), 1, 1, 0, 0xFFFFFF, 1);
        Batch_Flush();
        D3D_EndScene();
    }

private:
    benchgpu::BenchDeviceLayer layer_;
    TexturePageEntry entry_{};
    CSprite* sprite_ = nullptr;
    std::vector<CInstance*> instances_;
};

void BM_SpriteDrawInstance(benchmark::State& state) {
    benchgpu::RunSceneFrames<Scene, &Scene::SpriteFrame>(state);
}
BENCHMARK(BM_SpriteDrawInstance)->Unit(benchmark::kMicrosecond);

void BM_DrawTPEVisibleHalf(benchmark::State& state) {
    benchgpu::RunSceneFrames<Scene, &Scene::WriterFrame>(state);
}
BENCHMARK(BM_DrawTPEVisibleHalf)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("10,000 instances, half off view: CSprite::DrawInstance / Graphics_DrawTPE of the visible half",
                     "BM_SpriteDrawInstance", "BM_DrawTPEVisibleHalf");
    });
}
