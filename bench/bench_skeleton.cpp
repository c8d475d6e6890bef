// 500 instances of a 30-bone, 30-slot skeleton posed (the animation advancing
// a frame each time) and rendered per frame on the recording device (its log
// switched off), against the same 15,000 turned quads drawn as sprites
// through the batcher, measured in the same run: what posing and the
// skeleton render add over plain sprite quads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDeviceLayer.h"
#include "bench/RatioReporter.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/skeleton/SkeletonText.h"
#include "tools/datafile/PngImage.h"

namespace {

// Scene builds a generated skeleton and a one-frame sprite, and its two frame methods each draw
// 500 x 30 quads between D3D_BeginScene and D3D_EndScene. The skeleton goes through the real
// loader: JSON and atlas text are made, scrambled and loaded with an encoded PNG, then each
// instance gets its own pose. SkeletonFrame poses and renders those, while SpriteFrame works out
// the chain's positions itself and calls DrawExt. Both take their placement from X and Y, so the
// two timings that main compares cover the same spread of quads.
constexpr int32_t kInstances = 500;
constexpr int32_t kBones = 30;
constexpr int32_t kPageW = 64;
constexpr int32_t kPageH = 64;
using benchgpu::kTargetH;
using benchgpu::kTargetW;

// A chain of bones, each turning back and forth, each with one 8 x 8 region.
std::string SkeletonJson() {
    // b0 is the root and is written here without a parent, so the loop appends bones from i = 1
    // on. For i = 2 it adds b2 under b1, 3 units along and turned 5 degrees. Parents thus come
    // before their children in the list.
    std::string bones = "[{\"name\": \"b0\"}", slots = "[", skin = "{", rotate;
    for (int32_t i = 0; i < kBones; ++i) {
        const std::string b = "b" + std::to_string(i);
        if (i > 0)
            bones += ", {\"name\": \"" + b + "\", \"parent\": \"b" + std::to_string(i - 1) + "\", \"x\": 3, \"rotation\": 5}";
        slots += std::string(i ? ", " : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"" + b +
                 "\", \"attachment\": \"r\"}";
        skin += std::string(i ? ", " : "") + "\"s" + std::to_string(i) + "\": {\"r\": {\"width\": 8, \"height\": 8}}";
        // The keys take each bone from 0 to 20 degrees at half a second and back at one second, b0
        // included, so the whole chain has a timeline to apply.
        rotate += std::string(i ? ", " : "") + "\"" + b +
                  "\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 0.5, \"angle\": 20}, {\"time\": 1, "
                  "\"angle\": 0}]}";
    }
    return "{\"bones\": " + bones + "], \"slots\": " + slots + "], \"skins\": {\"default\": " + skin +
           "}}, \"animations\": {\"wave\": {\"bones\": {" + rotate + "}}}}";
}

// Region r is the attachment name the slots ask for, and its 8 x 8 rectangle at (8, 8) is the same
// one entry_ describes.
const char kAtlas[] = "page.png\nsize: 64,64\nr\n  xy: 8, 8\n  size: 8, 8\n";

// Owns what both frames draw with. If the skeleton fails to load, poses_ stays empty and
// SkeletonFrame has nothing to index, so Ok must hold before a frame is run.
class Scene {
public:
    explicit Scene(IGPUDevice* device)
        : layer_(device, kPageW, kPageH, std::vector<uint32_t>(size_t(kPageW) * kPageH, 0xFF8040C0u)) {
        Graphics_SetViewBoundsRect({0, 0, kTargetW, kTargetH});
        Version2Mode = 0;
        // The skeleton sprite, from the scrambled texts and page image a record holds.
        const std::vector<uint8_t> pixels(size_t(kPageW) * kPageH * 4, 0xC0);
        Png_EncodeRGBA(pixels.data(), kPageW, kPageH, &png_);
        // Scrambling works in place and kAtlas is const, so the atlas text is copied into a string
        // first.
        std::string json = SkeletonJson(), atlas = kAtlas;
        SkeletonText_Scramble(reinterpret_cast<uint8_t*>(json.data()), json.size());
        SkeletonText_Scramble(reinterpret_cast<uint8_t*>(atlas.data()), atlas.size());
        skeletonSprite_ = new CSprite();
        skeleton_ = std::make_unique<CSkeletonSprite>(skeletonSprite_);
        // png_ is a member, so the bytes this points at live as long as the scene.
        const SkeletonEmbeddedTexture texture{kPageW, kPageH, uint32_t(png_.size()), png_.data()};
        ok_ = skeleton_->LoadFromChunk(reinterpret_cast<const uint8_t*>(json.data()), uint32_t(json.size()),
                                       reinterpret_cast<const uint8_t*>(atlas.data()), uint32_t(atlas.size()),
                                       &texture, 1);
        if (ok_)
            for (int32_t i = 0; i < kInstances; ++i) poses_.push_back(std::make_unique<CSkeletonAnimation>(*skeleton_));

        // The bitmap sprite: one 8 x 8 frame of the same size on the layer's page.
        entry_ = {8, 8, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(layer_.Slot())};
        sprite_ = new CSprite();
        sprite_->frameCount = 1;
        sprite_->width = sprite_->height = 8;
        // The origin is the middle of the frame, so the quad turns about its centre.
        sprite_->xOrigin = sprite_->yOrigin = 4;
        sprite_->cullRadius = CSprite::CullRadius(8, 8, 4, 4);
        sprite_->name = "s_bench";
        sprite_->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*), true));
        // The array is on the heap but the entry is a member, so sprite_ has to go before entry_
        // does; the destructor body sees to that.
        sprite_->frameEntries[0] = &entry_;
        sprite_->frameEntryCount = 1;
    }
    // Tears down in reverse order of building: the poses were made from the skeleton, and the
    // skeleton from its sprite. Leaving the first two to the member destructors would delete the
    // sprite ahead of them.
    ~Scene() {
        poses_.clear();
        skeleton_.reset();
        delete skeletonSprite_;
        delete sprite_;
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
    }
    bool Ok() const { return layer_.Ok() && ok_; }

    // Spreads the instances while keeping a margin of 40 at both edges: i = 2 lands at x = 40 + 74
    // = 114 and y = 40 + 26 = 66.
    static float X(int32_t i) { return float(40 + (i * 37) % (kTargetW - 80)); }
    static float Y(int32_t i) { return float(40 + (i * 13) % (kTargetH - 80)); }

    void SkeletonFrame() {
        D3D_BeginScene();
        // Advanced once per frame, not per instance, so all 500 poses share the same time.
        ++frame_;
        for (int32_t i = 0; i < kInstances; ++i) {
            CSkeletonAnimation& pose = *poses_[size_t(i)];
            pose.Pose(float(frame_), X(i), Y(i), 1, 1, 0, nullptr, skeletonSprite_);
            skeleton_->Render(pose.Skeleton(), 0xFFFFFF, 1);
        }
        Batch_Flush();
        D3D_EndScene();
    }
    void SpriteFrame() {
        D3D_BeginScene();
        for (int32_t i = 0; i < kInstances; ++i) {
            // The chain's quads: each one further along and turned a little more.
            float x = X(i), y = Y(i), angle = 0;
            // Quad 0 is drawn at angle 0; the step then turns to 5 degrees and moves about 2.99
            // right and 0.26 up, y growing downwards. The last quad is at 29 x 5 = 145 degrees.
            // The cosines and sines are part of the frame's cost.
            for (int32_t b = 0; b < kBones; ++b) {
                sprite_->DrawExt(0, x, y, 1, 1, angle, 0xFFFFFF, 1);
                angle += 5;
                x += 3 * std::cos(angle * 0.0174533f);
                y -= 3 * std::sin(angle * 0.0174533f);
            }
        }
        Batch_Flush();
        D3D_EndScene();
    }

private:
    // Declared first, so it is built before entry_ needs its slot and destroyed after the other
    // members.
    benchgpu::BenchDeviceLayer layer_;
    std::vector<uint8_t> png_;
    CSprite* skeletonSprite_ = nullptr;
    std::unique_ptr<CSkeletonSprite> skeleton_;
    std::vector<std::unique_ptr<CSkeletonAnimation>> poses_;
    TexturePageEntry entry_{};
    CSprite* sprite_ = nullptr;
    int64_t frame_ = 0;
    bool ok_ = false;
};

void BM_SkeletonPoseAndRender(benchmark::State& state) {
    benchgpu::RunSceneFrames<Scene, &Scene::SkeletonFrame>(state);
}
BENCHMARK(BM_SkeletonPoseAndRender)->Unit(benchmark::kMicrosecond);

void BM_SameQuadsAsSprites(benchmark::State& state) { benchgpu::RunSceneFrames<Scene, &Scene::SpriteFrame>(state); }
BENCHMARK(BM_SameQuadsAsSprites)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the benchmarks run, since the scene takes memory with MM_ALLOC.
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("500 skeletons of 30 bones and slots: pose and render / the same quads as sprites",
                     "BM_SkeletonPoseAndRender", "BM_SameQuadsAsSprites");
    });
}
