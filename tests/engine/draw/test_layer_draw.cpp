// The layer walk and the legacy depth merge on the recording device: a draw
// per layer from back to front, each element kind, culling, forced depth,
// layer scripts and shaders, the stop at a deactivated instance, the tie
// order of rooms without layers, and the draw-event walks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/LayerDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/LayerElements.h"
#include "engine/sprite/Sprite.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tests/engine/room/LayerTestSupport.h"

namespace test_layer_draw {

using namespace layertest;

constexpr int32_t kSpriteA = 3;
constexpr int32_t kSpriteB = 4;

// One drawn item: a textured quad by its first corner and depth, or a fill.
struct Item {
    bool fill = false;
    float x = 0, y = 0, z = 0;
    float x2 = 0, y2 = 0;  // the opposite corner of a quad
    uint32_t colour = 0;
};

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
std::map<int32_t, CSprite*>& Sprites() {
    static std::map<int32_t, CSprite*> sprites;
    return sprites;
}
CSprite* FindSprite(int32_t index) {
    auto it = Sprites().find(index);
    return it == Sprites().end() ? nullptr : it->second;
}
void RunScript(int32_t script, CInstance* self, CInstance*) {
    Log().push_back("script " + std::to_string(script) + " layer " + std::to_string(Layer_CurrentId) + " event " +
                    std::to_string(EventContext.type) + "," + std::to_string(EventContext.subtype) +
                    (self && self->layerId == Layer_CurrentId ? " on layer" : ""));
}
void SetShader(int32_t shader) { Log().push_back("shader " + std::to_string(shader)); }
void ResetShader() { Log().push_back("shader reset"); }
void DrawParticleSystem(int32_t system) { Log().push_back("system " + std::to_string(system)); }
// Particle systems of a room without layers at the depths of this set.
std::set<float, std::greater<float>>& ParticleDepths() {
    static std::set<float, std::greater<float>> depths;
    return depths;
}
float ParticleMax() { return ParticleDepths().empty() ? kParticleNoDepth : *ParticleDepths().begin(); }
float ParticleBelow(float depth) {
    auto it = ParticleDepths().upper_bound(depth);
    return it == ParticleDepths().end() ? kParticleNoDepth : *it;
}
void ParticlesAt(float depth) { Log().push_back("particles " + std::to_string(int(depth))); }
bool BackgroundPart(int32_t background, float, float, float, float, float x, float y, float, float, uint32_t, float) {
    Log().push_back("tile bg" + std::to_string(background) + " at " + std::to_string(int(x)) + "," +
                    std::to_string(int(y)));
    return true;
}
void Clear() { Log().push_back("clear"); }

// Draw events of the objects in `withDraw` are logged; others have none.
class DrawEvents final : public RoomEventDispatcher {
public:
    std::set<int32_t> withDraw;
    void Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) override {
        Log().push_back("event " + std::to_string(type) + "," + std::to_string(subtype) + " of " +
                        std::to_string(self->id) + (other == self ? "" : " other?") + " z " +
                        std::to_string(int(GR_3D_GetDepth())));
    }
    bool HasEvent(CInstance* instance, int32_t, int32_t) override { return withDraw.count(instance->objectIndex) != 0; }
};

class LayerDrawTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        savedState_ = std::make_unique<GPUState>(gpuState);
        savedRecord_ = StateManager_Get();
        for (int32_t i = 0; i < kMatrixCount; ++i) GR_3D_GetMatrix(i, savedMatrices_[i]);
        savedDisplay_ = Graphics_Display();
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
        GPUState_SetDefaults();
        StateManager_Install(true);
        ASSERT_TRUE(Batch_CreateDefaultShaders());

        std::vector<uint32_t> pixels(64 * 32, 0xFFFFFFFFu);
        slot = Texture_CreateFromPixels(64, 32, pixels.data(), pixels.size() * 4);
        ASSERT_GE(slot, 0);
        entry = {0, 0, 10, 10, 0, 0, 10, 10, 10, 10, int16_t(slot)};
        for (CSprite*& s : made) {
            s = new CSprite();
            s->frameCount = 1;
            s->width = s->height = 10;
            s->cullRadius = 15;
            s->name = "spr";
            s->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*), true));
            s->frameEntries[0] = &entry;
            s->frameEntryCount = 1;
        }
        Sprites()[kSpriteA] = made[0];
        Sprites()[kSpriteB] = made[1];

        DrawServices services;
        services.sprite = FindSprite;
        services.runScript = RunScript;
        services.setShader = SetShader;
        services.resetShader = ResetShader;
        services.drawParticleSystem = DrawParticleSystem;
        services.particleMaxDepth = ParticleMax;
        services.particleNextDepthBelow = ParticleBelow;
        services.drawParticlesAtDepth = ParticlesAt;
        services.drawBackgroundPart = BackgroundPart;
        services.clearToWindowColour = Clear;
        Draw_SetServices(&services);
        RoomEvents_SetDispatcher(&drawEvents);
        Log().clear();
        ParticleDepths().clear();
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        view = {0, 0, 100, 100};
        Graphics_SetViewBoundsRect(view);
        device->ClearRecords();
    }
    void TearDown() override {
        Batch_Flush();
        RoomEvents_SetDispatcher(&events);
        Draw_SetServices(nullptr);
        Sprites().clear();
        for (CSprite* s : made) delete s;
        Texture_Free(slot);
        Batch_ReleaseResources();
        Draw_ResetState();
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        Layers_ForceDrawDepth = false;
        Layers_ForcedDrawDepth = 0.0f;
        Layers_DestroyScriptInstance();
        for (int32_t i = 0; i < 3; ++i) {
            ObjectEventCounts[8 * kObjectEventSubtypes + i] = savedCounts_[i];
            ObjectEventLists[8 * kObjectEventSubtypes + i].objects = savedLists_[i];
        }
        StateManager_Install(false);
        StateManager_ReleaseAll();
        GR_3D_SetMatrices(&savedMatrices_[kMatrix_World], &savedMatrices_[kMatrix_View],
                          &savedMatrices_[kMatrix_Projection]);
        delete device;
        Graphics_Display() = savedDisplay_;
        StateManager_Get() = savedRecord_;
        gpuState = *savedState_;
        LayersTest::TearDown();
    }

    // Everything drawn since the last call.
    std::vector<Item> Drawn() {
        Batch_Flush();
        std::vector<Item> items;
        for (int32_t i = 0; i < device->DrawCount(); ++i) {
            if (device->DrawAt(i).draw.stride == sizeof(ColourVertex)) {
                const auto v = device->DrawVertices<ColourVertex>(i);
                Item it;
                it.fill = true;
                it.colour = v.empty() ? 0 : v[0].colour;
                it.x = v.empty() ? 0 : v[0].x;
                it.y = v.empty() ? 0 : v[0].y;
                it.x2 = v.size() < 4 ? 0 : v[3].x;
                it.y2 = v.size() < 4 ? 0 : v[3].y;
                items.push_back(it);
                continue;
            }
            const auto v = device->DrawVertices<BatchVertex>(i);
            for (size_t q = 0; q + 6 <= v.size(); q += 6) {
                Item it;
                it.x = v[q].x;
                it.y = v[q].y;
                it.z = v[q].z;
                it.x2 = v[q + 2].x;
                it.y2 = v[q + 2].y;
                it.colour = v[q].colour;
                items.push_back(it);
            }
        }
        device->ClearRecords();
        return items;
    }
    static std::vector<std::string> Corners(const std::vector<Item>& items) {
        std::vector<std::string> out;
        for (const Item& i : items)
            out.push_back(i.fill ? "fill" : std::to_string(int(std::lround(i.x))) + "," +
                                                std::to_string(int(std::lround(i.y))) + "@" +
                                                std::to_string(int(std::lround(i.z))));
        return out;
    }

    CInstance* Put(RoomLayer* layer, float x, float y, int32_t sprite) {
        CInstance* i = Make(float(layer->depth));
        Layer_RemoveInstance(room, i);
        Layer_AddInstanceToLayer(room, layer, i);
        i->x = x;
        i->y = y;
        i->sprite_index = sprite;
        return i;
    }
    void Deactivate(RoomLayer* layer, CInstance* i) {
        i->instanceFlags |= kInstanceDeactivated;
        Layer_SortDeactivatedToEnd(layer);
    }
    SpriteElement* AddSprite(RoomLayer* layer, float x, float y, int32_t sprite = kSpriteA) {
        SpriteElement* e = SpriteElement_Alloc();
        e->sprite = sprite;
        e->x = x;
        e->y = y;
        Layer_AddElement(room, layer, e, false);
        return e;
    }
    TileElement* AddTile(RoomLayer* layer, float x, float y, float xscale = 1, float yscale = 1) {
        TileElement* e = TileElement_Alloc();
        e->visible = true;
        e->sprite = kSpriteA;
        e->x = x;
        e->y = y;
        e->width = e->height = 10;
        e->xscale = xscale;
        e->yscale = yscale;
        Layer_AddElement(room, layer, e, false);
        return e;
    }
    BackgroundElement* AddBackground(RoomLayer* layer, int32_t sprite) {
        BackgroundElement* e = BackgroundElement_Alloc();
        e->data = BackgroundElementData_Create();
        e->data->sprite = sprite;
        Layer_AddElement(room, layer, e, false);
        return e;
    }
    // Moves an element to the very end of its layer's list.
    static void MoveToEnd(RoomLayer* layer, LayerElement* e) {
        Layer_UnlinkElement(layer, e);
        e->layer = layer;
        e->prev = layer->elements.last;
        e->next = nullptr;
        if (layer->elements.last) layer->elements.last->next = e;
        else layer->elements.first = e;
        layer->elements.last = e;
        ++layer->elements.count;
    }
    // The object list of draw event (8, subtype) becomes these objects.
    void SetDrawObjects(int32_t subtype, std::vector<int32_t> list) {
        static std::vector<int32_t> storage[3];
        const int32_t k = 8 * kObjectEventSubtypes + subtype;
        if (!saved_[subtype]) {
            savedCounts_[subtype] = ObjectEventCounts[k];
            savedLists_[subtype] = ObjectEventLists[k].objects;
            saved_[subtype] = true;
        }
        storage[subtype] = std::move(list);
        ObjectEventCounts[k] = int32_t(storage[subtype].size());
        ObjectEventLists[k].objects = storage[subtype].data();
    }

    RecordingGPUDevice* device = nullptr;
    DrawEvents drawEvents;
    int32_t slot = -1;
    TexturePageEntry entry{};
    CSprite* made[2] = {};
    ViewBounds view{};

private:
    std::unique_ptr<GPUState> savedState_;
    StateManagerRecord savedRecord_;
    Matrix savedMatrices_[kMatrixCount];
    DisplayDevice savedDisplay_;
    int32_t savedCounts_[3] = {};
    int32_t* savedLists_[3] = {};
    bool saved_[3] = {};
};

TEST_F(LayerDrawTest, LayersDrawFromTheDeepestWithInstancesFirstThenElementsNewestFirst) {
    RoomLayer* back = Layer_Create(room, 100, "back");
    RoomLayer* front = Layer_Create(room, -5, "front");
    RoomLayer* hidden = Layer_Create(room, 50, "hidden");
    hidden->visible = 0;
    AddSprite(hidden, 70, 70);
    back->x = 5;
    back->y = 6;
    AddBackground(back, kSpriteA);
    AddSprite(front, 30, 30);
    AddTile(front, 40, 40);
    Put(front, 20, 20, kSpriteB);
    Layer_DrawAll(view);
    EXPECT_EQ(Corners(Drawn()), (std::vector<std::string>{"5,6@100", "20,20@-5", "40,40@-5", "30,30@-5"}));
}

TEST_F(LayerDrawTest, AnInstanceWithADrawEventPerformsItElseItsSpriteDraws) {
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* layer = Layer_Create(room, 0, "l");
    CInstance* plain = Put(layer, 10, 10, kSpriteA);
    CInstance* custom = Put(layer, 50, 50, kSpriteA);
    custom->objectIndex = 1;
    CInstance* invisible = Put(layer, 60, 60, kSpriteA);
    invisible->instanceFlags &= ~kInstanceVisible;
    CInstance* noSprite = Put(layer, 70, 70, 99);
    (void)noSprite;
    Layer_DrawAll(view);
    EXPECT_EQ(Corners(Drawn()), (std::vector<std::string>{"10,10@0"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"event 8,0 of " + std::to_string(custom->id) + " z 0"}));
    (void)plain;
}

TEST_F(LayerDrawTest, TheLayerWalkEndsAtTheFirstDeactivatedInstance) {
    RoomLayer* layer = Layer_Create(room, 0, "l");
    RoomLayer* next = Layer_Create(room, -1, "next");
    CInstance* a = Put(layer, 10, 10, kSpriteA);
    CInstance* off = Put(layer, 20, 20, kSpriteA);
    Put(layer, 30, 30, kSpriteA);
    SpriteElement* late = AddSprite(layer, 40, 40);
    Deactivate(layer, off);
    MoveToEnd(layer, late);  // an element behind the deactivated instance
    AddSprite(next, 50, 50);
    EXPECT_TRUE(Layer_DrawInstance(view, layer, room->instanceElementMap.Find(off->id)));
    EXPECT_FALSE(Layer_DrawInstance(view, layer, room->instanceElementMap.Find(a->id)));
    Drawn();
    Layer_DrawAll(view);
    // The layer's other active instance draws; the later sprite element does
    // not; the next layer still draws.
    const auto drawn = Corners(Drawn());
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "40,40@0"), 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "20,20@0"), 0);
    EXPECT_EQ(drawn.back(), "50,50@-1");
}

TEST_F(LayerDrawTest, TilesAreCulledAgainstTheViewWithTheLayerOffset) {
    const struct {
        const char* what;
        float layerX, x, y, xscale, yscale;
        bool drawn;
    } cases[] = {
        {"inside", 0, 50, 50, 1, 1, true},
        {"touching the right edge", 0, 100, 50, 1, 1, true},
        {"one past the right edge", 0, 101, 50, 1, 1, false},
        {"reaching in from the left", 0, -10, 50, 1, 1, true},
        {"one short on the left", 0, -11, 50, 1, 1, false},
        {"negative scale reaching back in", 0, 110, 50, -1, 1, true},
        {"negative scale, one past", 0, 111, 50, -1, 1, false},
        {"negative scale from inside", 0, 5, 50, -1, 1, true},
        {"pushed out by the layer offset", 1000, 100, 50, 1, 1, false},
        {"pulled in by the layer offset", -200, 250, 50, 1, 1, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RoomLayer* layer = Layer_Create(room, 0, k.what);
        layer->x = k.layerX;
        TileElement* tile = AddTile(layer, k.x, k.y, k.xscale, k.yscale);
        TileElement_Draw(view, layer, tile);
        EXPECT_EQ(Drawn().size(), k.drawn ? 1u : 0u) << "tile element";

        // The same tile in an old-style tile layer.
        OldTileLayerElement* old = OldTileLayerElement_Alloc();
        TileBlock* block = TileBlock_Alloc();
        old->blocks.first = old->blocks.last = block;
        old->blocks.count = 1;
        TileSlot& s = block->slots[0];
        s.x = k.x;
        s.y = k.y;
        s.background = kSpriteA;
        s.width = s.height = 10;
        s.xscale = k.xscale;
        s.yscale = k.yscale;
        s.blend = 0xFFFFFF;
        s.alpha = 1;
        s.visible = 1;
        block->used = 1;
        Layer_AddElement(room, layer, old, false);
        Layer_DrawOldTiles(view, layer, old);
        EXPECT_EQ(Drawn().size(), k.drawn ? 1u : 0u) << "old-style tile";
        Layer_Destroy(room, layer->id);
    }
}

TEST_F(LayerDrawTest, HiddenTilesAndTilesOfMissingSpritesDrawNothing) {
    RoomLayer* layer = Layer_Create(room, 0, "l");
    TileElement* hidden = AddTile(layer, 10, 10);
    hidden->visible = false;
    TileElement* missing = AddTile(layer, 20, 20);
    missing->sprite = 42;
    Layer_DrawAll(view);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(LayerDrawTest, BackgroundsFillStretchTileAndKeepTheSpriteOrigin) {
    room->width = 200;
    room->height = 100;
    made[0]->xOrigin = 3;
    made[0]->yOrigin = 4;
    RoomLayer* layer = Layer_Create(room, 0, "l");
    BackgroundElement* bg = AddBackground(layer, kSpriteA);

    bg->data->stretch = true;
    BackgroundElement_Draw(view, layer, bg);
    auto items = Drawn();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].x, 0.0f);
    EXPECT_FLOAT_EQ(items[0].x2, 200.0f);
    EXPECT_FLOAT_EQ(items[0].y2, 100.0f);
    EXPECT_EQ(made[0]->xOrigin, 3);
    EXPECT_EQ(made[0]->yOrigin, 4);

    bg->data->stretch = false;
    bg->data->htiled = true;
    BackgroundElement_Draw(view, layer, bg);
    items = Drawn();
    EXPECT_GE(items.size(), 10u);
    for (const Item& i : items) EXPECT_FLOAT_EQ(std::fmin(i.y, i.y2), 0.0f);

    bg->data->sprite = -1;  // no sprite: the target filled with the colour
    bg->data->blend = 0x123456;
    bg->data->alpha = 0.5f;
    BackgroundElement_Draw(view, layer, bg);
    items = Drawn();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].fill);
    EXPECT_EQ(items[0].colour, 0x7F123456u);
    EXPECT_FLOAT_EQ(items[0].x, -1.0f);
    EXPECT_FLOAT_EQ(items[0].y2, 1.0f);

    bg->data->visible = false;
    BackgroundElement_Draw(view, layer, bg);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(LayerDrawTest, AForcedDepthDrawsEveryLayerThere) {
    RoomLayer* a = Layer_Create(room, 100, "a");
    RoomLayer* b = Layer_Create(room, -100, "b");
    AddSprite(a, 10, 10);
    AddSprite(b, 20, 20);
    Layers_ForceDrawDepth = true;
    Layers_ForcedDrawDepth = 7.0f;
    Layer_DrawAll(view);
    EXPECT_EQ(Corners(Drawn()), (std::vector<std::string>{"10,10@7", "20,20@7"}));
}

TEST_F(LayerDrawTest, ShadersAndBeginAndEndScriptsBracketEachLayer) {
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* layer = Layer_Create(room, 0, "l");
    layer->shader = 2;
    layer->scriptBegin = 3;
    layer->scriptEnd = 4;
    CInstance* i = Put(layer, 10, 10, kSpriteA);
    i->objectIndex = 1;
    RoomLayer* plain = Layer_Create(room, 10, "plain");
    AddSprite(plain, 10, 10);
    const std::string id = std::to_string(layer->id);
    Layer_DrawAll(view);
    EXPECT_EQ(Log(), (std::vector<std::string>{"shader 2", "script 3 layer " + id + " event 8,0 on layer",
                                                "event 8,0 of " + std::to_string(i->id) + " z 0",
                                                "script 4 layer " + id + " event 8,0 on layer", "shader reset"}));
    EXPECT_EQ(Layer_CurrentId, -1);
    EXPECT_EQ(Layers_ScriptInstance->instanceFlags & kInstanceOnLayer, 0u);
}

TEST_F(LayerDrawTest, ParticleElementsDrawTheirSystem) {
    RoomLayer* layer = Layer_Create(room, 0, "l");
    ParticleElement* p = ParticleElement_Alloc();
    p->systemId = 6;
    Layer_AddElement(room, layer, p, false);
    Layer_DrawAll(view);
    EXPECT_EQ(Log(), (std::vector<std::string>{"system 6"}));
}

// ---------------------------------------------------------------------------
// Rooms without layers

TEST_F(LayerDrawTest, LegacyRoomsMergeByDepthWithInstancesThenParticlesThenTiles) {
    Version2Mode = 0;
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    auto make = [&](float depth) {
        CInstance* i = new CInstance(0.0f, 0.0f, Instance_NextId(), 1, true);
        i->depth = depth;
        Room_InsertInstance(room, i);
        return i;
    };
    CInstance* deep = make(10);
    CInstance* near = make(0);
    CInstance* hidden = make(5);
    hidden->instanceFlags &= ~kInstanceVisible;
    RoomTile t;
    t.width = t.height = 10;
    t.background = 1;
    t.depth = 10;
    t.x = 1;
    Room_TileAdd(room, t);
    t.depth = 5;
    t.x = 2;
    Room_TileAdd(room, t);
    t.depth = 7;
    t.x = 500;  // outside the view
    Room_TileAdd(room, t);
    Room_SortTilesByDepth(room);
    ParticleDepths() = {10.0f, 5.0f};
    Room_DrawLegacy(view);
    EXPECT_EQ(Log(), (std::vector<std::string>{"event 8,0 of " + std::to_string(deep->id) + " z 0", "particles 10",
                                                "tile bg1 at 1,0", "particles 5", "tile bg1 at 2,0",
                                                "event 8,0 of " + std::to_string(near->id) + " z 0"}));
}

TEST_F(LayerDrawTest, LegacyRoomsWithoutTilesDrawInstancesWithParticlesOrAlone) {
    Version2Mode = 0;
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    CInstance* a = new CInstance(0.0f, 0.0f, Instance_NextId(), 1, true);
    a->depth = 3;
    Room_InsertInstance(room, a);
    CInstance* b = new CInstance(0.0f, 0.0f, Instance_NextId(), 1, true);
    b->depth = -3;
    Room_InsertInstance(room, b);
    const std::string ea = "event 8,0 of " + std::to_string(a->id) + " z 0";
    const std::string eb = "event 8,0 of " + std::to_string(b->id) + " z 0";
    Room_DrawLegacy(view);
    EXPECT_EQ(Log(), (std::vector<std::string>{ea, eb}));
    Log().clear();
    ParticleDepths() = {9.0f, 3.0f, -10.0f};
    Room_DrawLegacy(view);
    EXPECT_EQ(Log(), (std::vector<std::string>{"particles 9", ea, "particles 3", eb, "particles -10"}));
}

// ---------------------------------------------------------------------------
// Draw events

TEST_F(LayerDrawTest, ALoneInstanceWithTheEventVisitsOnlyItsLayer) {
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* mine = Layer_Create(room, 0, "mine");
    mine->scriptBegin = 3;
    RoomLayer* other = Layer_Create(room, 10, "other");
    other->scriptBegin = 4;
    Put(other, 0, 0, -1);
    CInstance* i = Put(mine, 0, 0, -1);
    i->objectIndex = 1;
    objects.Get(0)->members.clear();
    objects.Get(1)->members = {i};
    SetDrawObjects(0, {1});
    DrawEvent_PerformAll(view, 8, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"script 3 layer " + std::to_string(mine->id) + " event 8,0 on layer",
                                                "event 8,0 of " + std::to_string(i->id) + " z 0"}));
    // Running a layer script made the script instance: every visible layer is walked now.
    Log().clear();
    DrawEvent_PerformAll(view, 8, 0);
    EXPECT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0], "script 4 layer " + std::to_string(other->id) + " event 8,0 on layer");
    Layers_DestroyScriptInstance();
    Log().clear();
    SetDrawObjects(0, {});
    DrawEvent_PerformAll(view, 8, 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(LayerDrawTest, TheGeneralEventWalkGoesBackToFrontAndStopsAtADeactivatedInstance) {
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* back = Layer_Create(room, 10, "back");
    RoomLayer* front = Layer_Create(room, 0, "front");
    CInstance* b1 = Put(back, 0, 0, -1);
    CInstance* f1 = Put(front, 0, 0, -1);
    CInstance* f2 = Put(front, 0, 0, -1);
    CInstance* f3 = Put(front, 0, 0, -1);
    for (CInstance* i : {b1, f1, f2, f3}) i->objectIndex = 1;
    objects.Get(1)->members = {b1, f1, f2, f3};
    Deactivate(front, f2);
    SetDrawObjects(1, {1});
    EXPECT_TRUE(DrawEvent_PerformPreDraw(view, 8, 1, true));
    const auto ev = [](CInstance* i, int z) { return "event 8,1 of " + std::to_string(i->id) + " z " + std::to_string(z); };
    // f3 was added last and goes to the front of the active run.
    EXPECT_EQ(Log(), (std::vector<std::string>{"clear", ev(b1, 10), ev(f3, 0), ev(f1, 0)}));
    Log().clear();
    drawEvents.withDraw.clear();
    EXPECT_FALSE(DrawEvent_PerformPreDraw(view, 8, 1, true));
    EXPECT_TRUE(Log().empty());
}

}  // namespace test_layer_draw
