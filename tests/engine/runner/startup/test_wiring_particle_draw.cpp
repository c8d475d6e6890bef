// Particle drawing through the real start-up, headless on the recording
// device: the start-up step makes the 15 shape textures from the compiled
// images, an embedded image named after a shape replaces that shape, a
// layered room draws its systems through their layer elements (not those
// drawn by hand), and a room without layers interleaves systems with
// instances by depth.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Texture.h"
#include "engine/particle/ParticleDraw.h"
#include "engine/particle/ParticleSystem.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tools/datafile/WriteResources.h"
#include "tools/datafile/WriteTextureGroups.h"

namespace wiring_particle_draw {

struct Seen {
    int32_t steps = 0;
    int32_t texturesMade = 0;
    int32_t texturesOf64 = 0;
    bool diskEmbedded = false;
    bool starEmbedded = true;
    bool starDrawn = false;       // a 16 x 16 quad round (100, 80) on the star texture
    bool diskDrawn = false;       // the embedded region's 40 x 40 round (200, 60)
    bool manualDrawn = false;     // a system whose automatic draw is off
    std::vector<char> order;      // legacy room: d(eep), i(nstance), f(ront) as first drawn
};
Seen g_seen;

// A system of one particle of a fresh type of that shape.
int32_t OneParticle(int32_t shape, float x, float y, float size) {
    const int32_t type = ParticleType_Create();
    ParticleType_Shape(type, shape);
    ParticleType_Size(type, size, size, 0.0f, 0.0f);
    ParticleType_Life(type, 1000, 1000);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, x, y, type, 1);
    return system;
}

void LayeredCreate(CInstance*, CInstance*) {
    OneParticle(4, 100.6f, 80.3f, 0.25f);
    OneParticle(1, 200.0f, 60.0f, 1.0f);
    ParticleSystem_SetAutomaticDraw(OneParticle(4, 300.0f, 200.0f, 1.0f), false);
}

bool Near(float a, float b) { return a > b - 0.01f && a < b + 0.01f; }

void LayeredStep(CInstance*, CInstance*) {
    if (++g_seen.steps < 3) return;
    for (int32_t i = 0; i <= kParticleWhiteTexture; ++i) {
        const int32_t slot = Particle_ShapeTexture(i);
        g_seen.texturesMade += slot >= 0;
        if (const TextureSlot* s = Texture_GetSlot(slot)) g_seen.texturesOf64 += s->width == 64 && s->height == 64;
    }
    g_seen.diskEmbedded = Particle_EmbeddedShape(1) != nullptr;
    g_seen.starEmbedded = Particle_EmbeddedShape(4) != nullptr;
    const GPUTexture* star = Texture_GetHandle(Particle_ShapeTexture(4));
    RecordingGPUDevice* device = RecordingGPUDevice_Last();
    for (int32_t i = 0; device && i < device->DrawCount(); ++i) {
        const GPURecord& draw = device->DrawAt(i);
        if (draw.draw.stride != sizeof(BatchVertex)) continue;
        const std::vector<BatchVertex> v = device->DrawVertices<BatchVertex>(i);
        for (size_t q = 0; q + 6 <= v.size(); q += 6) {
            if (Near(v[q].x, 92) && Near(v[q].y, 72) && Near(v[q + 2].x, 108) && Near(v[q + 2].y, 88))
                g_seen.starDrawn = star && star->d3d && draw.draw.textures[0] == star->d3d->texture;
            if (Near(v[q].x, 180) && Near(v[q].y, 40) && Near(v[q + 2].x, 220) && Near(v[q + 2].y, 80))
                g_seen.diskDrawn = true;
            if (Near(v[q].x, 268) && Near(v[q].y, 168)) g_seen.manualDrawn = true;
        }
    }
    rungame::EndGame(0);
}

void LegacyCreate(CInstance*, CInstance*) {
    ParticleSystem_SetDepth(OneParticle(0, 50.0f, 100.0f, 1.0f), 10.0f);
    ParticleSystem_SetDepth(OneParticle(0, 250.0f, 100.0f, 1.0f), -10.0f);
}

// What a vertex of the legacy room belongs to by its x: the deep system's
// quad (18..82), the instance's sprite (150..158), the front system's (218..282).
char LegacyKind(float x) {
    if (Near(x, 18) || Near(x, 82)) return 'd';
    if (Near(x, 150) || Near(x, 158)) return 'i';
    if (Near(x, 218) || Near(x, 282)) return 'f';
    return '?';
}

void LegacyStep(CInstance*, CInstance*) {
    if (++g_seen.steps < 2) return;
    RecordingGPUDevice* device = RecordingGPUDevice_Last();
    for (int32_t i = 0; device && i < device->DrawCount() && g_seen.order.size() < 3; ++i) {
        if (device->DrawAt(i).draw.stride != sizeof(BatchVertex)) continue;
        for (const BatchVertex& v : device->DrawVertices<BatchVertex>(i)) {
            const char kind = LegacyKind(v.x);
            if (kind != '?' && (g_seen.order.empty() || g_seen.order.back() != kind) && g_seen.order.size() < 3)
                g_seen.order.push_back(kind);
        }
    }
    rungame::EndGame(0);
}

class ParticleDrawWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    }
    void TearDown() override {
        GPUDevice_SetFactory(nullptr);
        RunnerGameTest::TearDown();
    }
};

TEST_F(ParticleDrawWiring, ALayeredGameDrawsBuiltInAndEmbeddedShapesThroughTheLayers) {
    desc.header.majorVersion = 2;
    // A 64 x 64 page whose region stands for a disk image trimmed to 40 x 40 at (12, 12).
    TexturePageDesc page;
    page.name = "page_shapes";
    const std::vector<uint8_t> pixels(64 * 64 * 4, 0xff);
    ASSERT_TRUE(Png_EncodeRGBA(pixels.data(), 64, 64, &page.image));
    desc.texturePages.push_back(page);
    TextureRegionDesc region;
    region.name = "r_disk";
    region.width = region.height = region.targetWidth = region.targetHeight = 40;
    region.xOffset = region.yOffset = 12;
    region.fullWidth = region.fullHeight = 64;
    region.page = page.name;
    desc.textureRegions.push_back(region);
    desc.extraChunks.push_back(EmbeddedImagesChunk({{"my_pt_shape_disk_big", "r_disk"}}));
    AddObject("o_parts", {{kEventCreate, 0, LayeredCreate}, {kEventStep, 0, LayeredStep}});
    RoomDesc& room = AddRoom("r_parts", 320, 240);
    room.roomFormat = 2;
    const int32_t id = Place(room, "o_parts", 0, 0).id;
    RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = kLayerTypeInstances;
    instances.depth = 0;
    instances.instanceIds = {id};
    room.layers = {instances};
    desc.header.lastInstanceId += 1;

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.steps, 3);
    EXPECT_EQ(g_seen.texturesMade, 15);
    EXPECT_EQ(g_seen.texturesOf64, 15);
    EXPECT_TRUE(g_seen.diskEmbedded);
    EXPECT_FALSE(g_seen.starEmbedded);
    EXPECT_TRUE(g_seen.starDrawn);
    EXPECT_TRUE(g_seen.diskDrawn) << "origin 32, 32 of the embedded image";
    EXPECT_FALSE(g_seen.manualDrawn);
    // The shut-down deletes the textures, and the embedded images went with the data file.
    EXPECT_EQ(Particle_ShapeTexture(0), -1);
    EXPECT_EQ(Particle_EmbeddedShape(1), nullptr);
}

TEST_F(ParticleDrawWiring, ARoomWithoutLayersDrawsSystemsBetweenInstancesByDepth) {
    desc.header.majorVersion = 1;
    AddSprite("s_box", 8, 8);
    ObjectDesc& object = AddObject("o_parts", {{kEventCreate, 0, LegacyCreate}, {kEventStep, 0, LegacyStep}});
    object.sprite = ResourceRef("s_box");
    Place(AddRoom("r_legacy", 320, 240), "o_parts", 150, 96);
    desc.header.lastInstanceId += 1;

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.order, (std::vector<char>{'d', 'i', 'f'})) << "depth 10, the instance at 0, then -10";
}

}  // namespace wiring_particle_draw
