// A sprite set for instance tests: shapes by index, and skeleton states that
// are plain records (sprite, animation length, current frame) the tests can
// read and set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/object/Instance.h"

// Stands in for the sprite side of instance code, without real sprites or skeletons. A shape is
// looked up by index in a map, and a skeleton handle is a FakeSkeleton pointer cast to the
// engine's type and back. Creating and copying both go through Track, which lists the record as
// live; destroying takes it off the list, and the destructor deletes what is left.
struct FakeSkeleton {
    int32_t sprite;
    int32_t frames;
    float frame;
};

struct FakeSprites final : InstanceSprites {
    std::map<int32_t, SpriteShape> shapes;
    std::map<int32_t, int32_t> skeletonFrames;  // animation length of each skeleton sprite
    std::vector<FakeSkeleton*> live;
    int created = 0;
    int destroyed = 0;

    // Valid only for handles that came out of Track. The const is cast away so that const and
    // non-const callers share it.
    static FakeSkeleton* Of(const CSkeletonAnimation* s) {
        return reinterpret_cast<FakeSkeleton*>(const_cast<CSkeletonAnimation*>(s));
    }
    ~FakeSprites() override {
        for (FakeSkeleton* s : live) delete s;
    }
    void Add(int32_t index, int32_t frames, int32_t kind = 0) {
        SpriteShape s;
        s.frameCount = frames;
        s.kind = kind;
        shapes[index] = s;
    }
    const SpriteShape* Find(int32_t index) override {
        auto it = shapes.find(index);
        return it == shapes.end() ? nullptr : &it->second;
    }
    CSkeletonAnimation* Track(FakeSkeleton* s) {
        live.push_back(s);
        ++created;
        return reinterpret_cast<CSkeletonAnimation*>(s);
    }
    CSkeletonAnimation* CreateSkeleton(int32_t sprite) override {
        // A sprite with no entry in skeletonFrames gets one here, with a length of 0.
        return Track(new FakeSkeleton{sprite, skeletonFrames[sprite], 0.0f});
    }
    CSkeletonAnimation* CopySkeleton(const CSkeletonAnimation* source) override {
        return Track(new FakeSkeleton(*Of(source)));
    }
    void DestroySkeleton(CSkeletonAnimation* state) override {
        FakeSkeleton* s = Of(state);
        // The state must still be listed as live, because erase needs an element to remove.
        live.erase(std::find(live.begin(), live.end(), s));
        delete s;
        ++destroyed;
    }
    int32_t SkeletonFrameCount(CSkeletonAnimation* state, int32_t) override { return state ? Of(state)->frames : 0; }
    float SkeletonCurrentFrame(const CSkeletonAnimation* state) override { return Of(state)->frame; }
    void SetSkeletonCurrentFrame(CSkeletonAnimation* state, float frame) override { Of(state)->frame = frame; }
};
