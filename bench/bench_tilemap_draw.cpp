// Drawing a view-sized tilemap (1920 x 1080 of 16-pixel tiles, 120 x 68
// cells, every one non-empty, a mix of mirrored, flipped and turned cells)
// with Tilemap_Draw on the recording device (its log switched off): the fast
// path that writes the vertices straight into the batch in chunks, against
// the per-tile path through the general page-entry writer on the same cells,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchDeviceLayer.h"
#include "bench/RatioReporter.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Present.h"
#include "engine/draw/TilemapDraw.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/LayerElementTypes.h"
#include "engine/room/LayerResources.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace {

constexpr int32_t kViewW = 1920;
constexpr int32_t kViewH = 1080;
constexpr int32_t kTile = 16;
constexpr int32_t kColumns = kViewW / kTile;                // 120
constexpr int32_t kRows = (kViewH + kTile - 1) / kTile;     // 68
constexpr int32_t kPageSize = 64;                           // 4 x 4 tiles
constexpr int32_t kTiles = 16;

int32_t g_tileIds[kTiles];
TilesetImage g_image;

class Tilesets final : public TilesetSource {
public:
    bool Find(int32_t background, TilesetInfo& out) override {
        if (background != 0) return false;
        out = TilesetInfo{kTile, kTile, 0, 0, 4, 1, kTiles, 100000, reinterpret_cast<const uint8_t*>(g_tileIds)};
        return true;
    }
};
Tilesets g_tilesets;

bool ImageOf(int32_t background, TilesetImage& out) {
    if (background != 0) return false;
    out = g_image;
    return true;
}

// The device layer with one 64 x 64 page, the tileset on it and the map.
class Scene {
public:
    explicit Scene(IGPUDevice* device)
        : layer_(device, kPageSize, kPageSize, std::vector<uint32_t>(size_t(kPageSize) * kPageSize, 0xFF8040C0u)) {
        for (int32_t i = 0; i < kTiles; ++i) g_tileIds[i] = i;
        cells_.resize(size_t(kColumns) * kRows);
        const uint32_t flags[4] = {0u, kTileMirrorBit, kTileFlipBit | kTileRotateBit, kTileMirrorBit | kTileRotateBit};
        for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = uint32_t(1 + i % (kTiles - 1)) | flags[(i / 7) % 4];
        map_.tileset = 0;
        map_.width = kColumns;
        map_.height = kRows;
        map_.cells = cells_.data();
        previousSource_ = Tilesets_SetSource(&g_tilesets);
        previousImages_ = TilemapDraw_SetImageSource(ImageOf);
        Graphics_SetViewBoundsRect({0, 0, kViewW, kViewH});
    }
    ~Scene() {
        map_.cells = nullptr;
        Tilesets_SetSource(previousSource_);
        TilemapDraw_SetImageSource(previousImages_);
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
    }
    bool Ok() const { return layer_.Ok(); }

    // A whole page entry: the fast path.
    void FastFrame() { Frame(kPageSize); }
    // The same page entry, its full width one column wider (trimmed, but the
    // tiles are untouched): the per-tile path.
    void PerTileFrame() { Frame(kPageSize + 1); }

private:
    void Frame(int32_t fullWidth) {
        g_image = TilesetImage{};
        g_image.onPage = true;
        g_image.entry = {0,       0,       kPageSize, kPageSize, 0, 0, kPageSize, kPageSize, int16_t(fullWidth),
                         kPageSize, int16_t(layer_.Slot())};
        D3D_BeginScene();
        Tilemap_Draw(Graphics_GetViewBounds(), nullptr, &map_, 0.0f, 0.0f, 0.0f);
        Batch_Flush();
        D3D_EndScene();
    }

    benchgpu::BenchDeviceLayer layer_;
    std::vector<TilemapCell> cells_;
    TilemapElement map_;
    TilesetSource* previousSource_ = nullptr;
    TilesetImageFn previousImages_ = nullptr;
};

void BM_TilemapDrawFastPath(benchmark::State& state) {
    benchgpu::RunSceneFrames<Scene, &Scene::FastFrame>(state);
}
BENCHMARK(BM_TilemapDrawFastPath)->Unit(benchmark::kMicrosecond);

void BM_TilemapDrawPerTilePath(benchmark::State& state) {
    benchgpu::RunSceneFrames<Scene, &Scene::PerTileFrame>(state);
}
BENCHMARK(BM_TilemapDrawPerTilePath)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("1920 x 1080 tilemap of 16-pixel tiles: Tilemap_Draw fast path / per-tile path",
                     "BM_TilemapDrawFastPath", "BM_TilemapDrawPerTilePath", 0.5);
    });
}
