// Shared set-up of the draw tests: a layered room fixture on the recording
// device with two 10 x 10 sprites, draw services that log scripts, shaders,
// particle systems and background tiles, a draw-event dispatcher that logs
// the events of chosen objects, and readers of what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/FrameDraw.h"
#include "engine/draw/LayerDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewPorts.h"
#include "engine/graphics/Surface.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/LayerElements.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tests/engine/code/ScriptTableTestSupport.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/room/LayerTestSupport.h"

namespace drawtest {

using namespace layertest;

// Table slots of the two sprites that SetUp puts in place. It resets the table to kSpriteB + 1,
// that is 5 entries, so a further sprite with a higher index needs a larger reset.
constexpr int32_t kSpriteA = 3;
constexpr int32_t kSpriteB = 4;

// One drawn item: a textured quad by its first corner and depth, or a fill.
struct Item {
    bool fill = false;
    // Drawn fills in z for textured quads alone; a fill keeps 0 here.
    float x = 0, y = 0, z = 0;
    float x2 = 0, y2 = 0;  // the opposite corner of a quad
    uint32_t colour = 0;
};

// One log for all the hooks below, so that their entries stay in the order of the calls. It is a
// static of an inline function and outlives a single test, which is why SetUp clears it.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
// Every script of the script table logs its index, the layer and the event.
inline void RunScript(int32_t script, CInstance* self, CInstance*, ScriptValue*) {
    // An example line is "script 5 layer 2 event 8,0 on layer". The ending appears when self is
    // given and its layerId is the layer being drawn, so a null self simply leaves it out.
    Log().push_back("script " + std::to_string(script) + " layer " + std::to_string(Layer_CurrentId) + " event " +
                    std::to_string(EventContext.type) + "," + std::to_string(EventContext.subtype) +
                    (self && self->layerId == Layer_CurrentId ? " on layer" : ""));
}
inline void SetShader(int32_t shader) { Log().push_back("shader " + std::to_string(shader)); }
inline void ResetShader() { Log().push_back("shader reset"); }
inline void DrawParticleSystem(int32_t system) { Log().push_back("system " + std::to_string(system)); }
// Particle systems of a room without layers at the depths of this set.
inline std::set<float, std::greater<float>>& ParticleDepths() {
    // Sorted from the greatest depth down, so begin() is the greatest and a step forward goes to a
    // lesser depth. ParticleMax and ParticleBelow both rely on this order.
    static std::set<float, std::greater<float>> depths;
    return depths;
}
inline float ParticleMax() { return ParticleDepths().empty() ? kParticleNoDepth : *ParticleDepths().begin(); }
inline float ParticleBelow(float depth) {
    // With the descending order, upper_bound finds the first depth strictly below the one given.
    // With 300 and 100 in the set, ParticleMax gives 300, ParticleBelow(300) gives 100 and
    // ParticleBelow(100) gives kParticleNoDepth, which ends a walk through the depths.
    auto it = ParticleDepths().upper_bound(depth);
    return it == ParticleDepths().end() ? kParticleNoDepth : *it;
}
inline void ParticlesAt(float depth) { Log().push_back("particles " + std::to_string(int(depth))); }
inline void Clear() { Log().push_back("clear"); }

// Draw events of the objects in `withDraw` are logged; others have none.
class DrawEvents final : public RoomEventDispatcher {
public:
    // Object indices, not instance ids. HasEvent looks here; Perform does not and logs whatever it
    // is asked to run.
    std::set<int32_t> withDraw;
    // Runs inside every event, after it is logged.
    std::function<void(CInstance* self, int32_t type, int32_t subtype)> onEvent;
    void Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) override {
        // The entry is written before onEvent runs, so anything the callback causes to be logged
        // comes after it. " other?" marks a call whose other is not self, and the depth is cut to
        // a whole number.
        Log().push_back("event " + std::to_string(type) + "," + std::to_string(subtype) + " of " +
                        std::to_string(self->id) + (other == self ? "" : " other?") + " z " +
                        std::to_string(int(GR_3D_GetDepth())));
        if (onEvent) onEvent(self, type, subtype);
    }
    // The answer goes by the object alone: an object in the set claims every event type and
    // subtype.
    bool HasEvent(CInstance* instance, int32_t, int32_t) override { return withDraw.count(instance->objectIndex) != 0; }
};

// Swaps the global graphics state for a fresh one on a recording device and puts the old one back
// afterwards. SetUp saves before it changes anything, and TearDown frees what the test made while
// the device still exists, then restores the saved copies. A test places instances and elements
// with the helpers, runs a draw, and compares Drawn and Log with what it expects.
class LayerDrawTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        savedState_ = std::make_unique<GPUState>(gpuState);
        // A copy, taken before the pointers of the live record are set to null below.
        savedRecord_ = StateManager_Get();
        for (int32_t i = 0; i < kMatrixCount; ++i) GR_3D_GetMatrix(i, savedMatrices_[i]);
        savedDisplay_ = Graphics_Display();
        // A reference to the live record. Once its pointers are null, the earlier state objects
        // are held in savedRecord_ alone, so the StateManager_ReleaseAll of TearDown does not find
        // them here.
        StateManagerRecord& r = StateManager_Get();
        r.blend = nullptr;
        r.rasterizer = nullptr;
        r.depthStencil = nullptr;
        for (auto& s : r.samplers) s = nullptr;
        for (auto& b : r.constants) b = nullptr;
        for (auto& e : r.extra) e = nullptr;
        r.stageHasTexture = 0;
        // The device has to be in the display record before the state defaults, the state manager
        // and the default shaders are set up, so that they work on this one.
        device = new RecordingGPUDevice(kDriver_Hardware, kFeatureLevel_11_0);
        Graphics_Display().device = device;
        GPUState_SetDefaults();
        StateManager_Install(true);
        ASSERT_TRUE(Batch_CreateDefaultShaders());

        slot = graphicstest::MakeFilledTexture(64, 32, 0xFFFFFFFFu);
        ASSERT_GE(slot, 0);
        // The top left 10 x 10 texels, untrimmed and unscaled: an unscaled sprite quad at (x, y)
        // reaches to (x + 10, y + 10).
        entry = {0, 0, 10, 10, 0, 0, 10, 10, 10, 10, int16_t(slot)};
        for (CSprite*& s : made) {
            s = new CSprite();
            s->frameCount = 1;
            s->width = s->height = 10;
            // More than the diagonal of a 10 x 10 square, about 14.1, so the sprite stays within
            // the radius at any angle.
            s->cullRadius = 15;
            s->name = "spr";
            s->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*), true));
            // Both sprites point at the same member of the fixture, so it has to outlive them;
            // TearDown frees the sprites while the fixture is still there.
            s->frameEntries[0] = &entry;
            s->frameEntryCount = 1;
        }
        // The sprite table owns them from here.
        ASSERT_TRUE(Sprite_Reset(kSpriteB + 1));
        Sprite_Put(kSpriteA, made[0]);
        Sprite_Put(kSpriteB, made[1]);

        DrawServices services;
        services.setShader = SetShader;
        services.resetShader = ResetShader;
        services.drawParticleSystem = DrawParticleSystem;
        services.particleMaxDepth = ParticleMax;
        services.particleNextDepthBelow = ParticleBelow;
        services.drawParticlesAtDepth = ParticlesAt;
        services.clearToWindowColour = Clear;
        Draw_SetServices(&services);
        scripttest::PutRecordedScripts(RunScript);
        RoomEvents_SetDispatcher(&drawEvents);
        Log().clear();
        ParticleDepths().clear();
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        view = {0, 0, 100, 100};
        Graphics_SetViewBoundsRect(view);
        // Comes last, so that nothing the set-up sent to the device counts as drawn by the test.
        device->ClearRecords();
    }
    void TearDown() override {
        // Quads still waiting in the batch go out first, while their texture, the shaders and the
        // device exist.
        Batch_Flush();
        RoomEvents_SetDispatcher(&events);
        Draw_SetServices(nullptr);
        scripttest::FreeRecordedScripts();
        Sprite_FreeAll();
        Texture_Free(slot);
        Batch_ReleaseResources();
        Draw_ResetState();
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        Layers_ForceDrawDepth = false;
        Layers_ForcedDrawDepth = 0.0f;
        Layers_DestroyScriptInstance();
        // Puts back the counts and list pointers that SetDrawObjects replaced. Otherwise the
        // global lists would point into listStorage_, which dies with the fixture.
        for (const auto& [k, saved] : savedLists_) {
            ObjectEventCounts[k] = saved.first;
            ObjectEventLists[k].objects = saved.second;
        }
        StateManager_Install(false);
        // The state objects belong to the device, so they are released before it is deleted.
        StateManager_ReleaseAll();
        GR_3D_SetMatrices(&savedMatrices_[kMatrix_World], &savedMatrices_[kMatrix_View],
                          &savedMatrices_[kMatrix_Projection]);
        delete device;
        // Also brings back the earlier device pointer, replacing the one just deleted.
        Graphics_Display() = savedDisplay_;
        StateManager_Get() = savedRecord_;
        gpuState = *savedState_;
        LayersTest::TearDown();
    }

    // Everything drawn since the last call.
    std::vector<Item> Drawn() {
        // Quads may still wait in the batch; without the flush they would be missing from the
        // records.
        Batch_Flush();
        std::vector<Item> items;
        for (int32_t i = 0; i < device->DrawCount(); ++i) {
            // The vertex stride tells the two kinds apart: ColourVertex for fills, BatchVertex for
            // textured quads. Each fill draw gives one item, while a textured draw may hold many
            // quads.
            if (device->DrawAt(i).draw.stride == sizeof(ColourVertex)) {
                const auto v = device->DrawVertices<ColourVertex>(i);
                Item it;
                it.fill = true;
                it.colour = v.empty() ? 0 : v[0].colour;
                it.x = v.empty() ? 0 : v[0].x;
                it.y = v.empty() ? 0 : v[0].y;
                // The fourth vertex is the opposite corner; a draw with fewer than four leaves the
                // corner at 0.
                it.x2 = v.size() < 4 ? 0 : v[3].x;
                it.y2 = v.size() < 4 ? 0 : v[3].y;
                items.push_back(it);
                continue;
            }
            const auto v = device->DrawVertices<BatchVertex>(i);
            // Six vertices, two triangles, make a quad: 12 vertices give items at 0 and 6, and a
            // rest shorter than six is left out. The first vertex and the third are opposite
            // corners.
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
    // Short text for comparing: a quad at (10, 20) and depth 100 becomes "10,20@100", a fill just
    // "fill". Coordinates are rounded, so small float errors do not matter.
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
        // Make is given a depth and not a layer, so the instance is taken off whatever layer it
        // has and put on the wanted one. This matters when two layers share a depth.
        Layer_RemoveInstance(room, i);
        Layer_AddInstanceToLayer(room, layer, i);
        i->x = x;
        i->y = y;
        i->sprite_index = sprite;
        return i;
    }
    void Deactivate(RoomLayer* layer, CInstance* i) {
        // The flag has to be set before the sort, which goes by it.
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
        // Unlinking comes first, as the element is then appended by hand. If it was alone on the
        // layer, the list is empty at this point and the element becomes first as well as last.
        // The count is raised to match the new link.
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
        const int32_t k = 8 * kObjectEventSubtypes + subtype;
        // Saved on the first call for a subtype only; a second call would otherwise save the
        // test's own list as the original.
        if (!savedLists_.count(k)) savedLists_[k] = {ObjectEventCounts[k], ObjectEventLists[k].objects};
        std::vector<int32_t>& storage = listStorage_[k];
        storage = std::move(list);
        ObjectEventCounts[k] = int32_t(storage.size());
        // The global list points straight into the vector kept in listStorage_, so the pointer
        // holds until the next call for the same subtype or the end of the fixture.
        ObjectEventLists[k].objects = storage.data();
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
    // By list index: the original count first, then the original list pointer.
    std::map<int32_t, std::pair<int32_t, int32_t*>> savedLists_;
    std::map<int32_t, std::vector<int32_t>> listStorage_;
};

// The subtypes of the frame's draw events, in the order a frame runs them.
constexpr int32_t kFrameSubtypes[] = {76, 72, 0, 73, 77, 74, 64, 75};

// A whole frame's draw: the frame state and view hooks fresh, and the
// surfaces, cameras and views it leaves behind cleared afterwards.
class FrameTest : public LayerDrawTest {
protected:
    void SetUp() override {
        LayerDrawTest::SetUp();
        Frame_ResetState();
        Frame_InstallViewHooks(true);
        ViewPorts_Reset();
    }
    void TearDown() override {
        while (Surface_StackCount() > 0) Surface_ResetTarget();
        // Comes after the loop has emptied the target stack, so no surface is freed while it is
        // still a target.
        Surface_FreeAll();
        Frame_InstallViewHooks(false);
        Frame_ResetState();
        CameraManager_Clear();
        // The default camera went with the manager's cameras, so its id must not stay behind for
        // the next test.
        defaultCameraId = -1;
        ViewPorts_Reset();
        // Comes last because it deletes the device, which the surfaces above still need.
        LayerDrawTest::TearDown();
    }
    // One instance of object 1 at (x, y) with every draw event, on a layer.
    CInstance* Drawer(float x = 10, float y = 10) {
        objects.Add(1, 0);
        drawEvents.withDraw = {1};
        RoomLayer* layer = Layer_Create(room, 0, "l");
        CInstance* i = Put(layer, x, y, kSpriteA);
        objects.MoveTo(i, 1);
        // Lists object 1 under all eight subtypes, so a frame finds it at every draw event. The
        // originals come back in the base TearDown.
        for (int32_t subtype : kFrameSubtypes) SetDrawObjects(subtype, {1});
        return i;
    }
};

}  // namespace drawtest
