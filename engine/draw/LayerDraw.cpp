// Layer walk, element drawers, the legacy depth merge and the draw events.
#include "engine/draw/LayerDraw.h"

#include <cmath>
#include <utility>

#include "engine/code/RunState.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Matrix.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/draw/TilemapDraw.h"
#include "engine/graphics/Transform.h"
#include "engine/object/Instance.h"
#include "engine/object/InstanceTrail.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/LayerElements.h"
#include "engine/room/Layers.h"
#include "engine/room/Room.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/SpatialIndex.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"

namespace {

// Type 8 with subtype 0 is the event Instance_DrawSelf looks up and the pair Layer_DrawAll hands
// to layer scripts. EventWalk gets its own pair from the caller instead.
constexpr int32_t kDrawEventType = 8;
constexpr int32_t kDrawEventNormal = 0;

// Held by value, so the caller's table need not outlive Draw_SetServices. Calls made through it in
// these functions test the pointer first, so a service left null is skipped or reads as a default.
DrawServices g_services;

// The layer's own depth unless every layer is forced to one.
float LayerDepth(const RoomLayer* layer) {
    // Forcing changes only the depth value that is set; drawing order comes from the layer list
    // and stays as it was.
    return Layers_ForceDrawDepth ? Layers_ForcedDrawDepth : static_cast<float>(layer->depth);
}

// Tested right before each draw rather than once up front, because an earlier handler in the same
// walk can hide an instance that is still to come.
bool Drawable(const CInstance* instance) {
    return instance->IsVisible() && !instance->IsMarked() && !instance->IsDeactivated();
}

// An animation position as a whole frame; a position no integer holds (or
// NaN) cannot pick a frame and draws frame 0.
int32_t WholeFrame(float index, int32_t frameCount) {
    // Truncation goes toward zero, so 2.9 becomes 2. Double holds every float exactly and also
    // holds the int32 limits used below.
    const double whole = std::trunc(static_cast<double>(index));
    // Converting NaN or infinity to an integer is undefined in C++, so both leave here.
    if (!std::isfinite(whole)) return 0;
    // With 4 frames, 7.8 becomes 7 and then 3. fmod keeps the sign of its first operand, so -5
    // gives -1. Wrapping before the cast also keeps a huge position within int32.
    if (frameCount > 0) return static_cast<int32_t>(std::fmod(whole, static_cast<double>(frameCount)));
    // With no frame count to wrap by, the range must be tested before the cast: 3000000000 gives
    // 0.
    return whole > 2147483647.0 || whole < -2147483648.0 ? 0 : static_cast<int32_t>(whole);
}

// A tile's rectangle from (x, y) by width x xscale and height x yscale, in
// either direction, touching the view (edges included).
bool TouchesView(const ViewBounds& view, float x, float y, int32_t width, int32_t height, float xScale,
                 float yScale) {
    // A negative scale puts the far edge before the near one: x 100, width 32 and xScale -1 give
    // x2 68, which the next lines order as 68 to 100.
    const float x2 = x + static_cast<float>(width) * xScale;
    const float y2 = y + static_cast<float>(height) * yScale;
    const float minX = x < x2 ? x : x2, maxX = x < x2 ? x2 : x;
    const float minY = y < y2 ? y : y2, maxY = y < y2 ? y2 : y;
    return float(view.right) >= minX && float(view.bottom) >= minY && maxX >= float(view.left) &&
           maxY >= float(view.top);
}

// The whole render target in one colour: every transform at identity, one
// clip-space quad, culling off for it.
void FillTarget(uint32_t colour, float alpha) {
    // The scope lasts to the end of the function, so the flush below still happens with identity
    // transforms.
    const IdentityMatrixScope identity;
    GPUState_Push();
    D3D_SetCulling(false);
    // Only the low 24 bits of the colour are used; the top byte is replaced by the alpha argument
    // turned into a byte.
    Graphics_AddClipSpaceQuad(1.0f, Colour_WithAlphaByte(colour & 0xFFFFFFu, Alpha_ToByte(alpha)));
    // The quad has to be submitted before the pop, or it would still be queued when the culling
    // state is put back.
    Batch_Flush();
    GPUState_Pop();
}

void DrawParticleSystem(int32_t system) {
    if (g_services.drawParticleSystem) g_services.drawParticleSystem(system);
}

// Without the service this reads as no particles at all, which ends the particle loops and lets
// Room_DrawLegacy take its instances-only path.
float ParticleMaxDepth() { return g_services.particleMaxDepth ? g_services.particleMaxDepth() : kParticleNoDepth; }

// The particle loops end only when this reaches kParticleNoDepth, so the service must step
// strictly downward and finally return that value.
float ParticleNextDepthBelow(float depth) {
    return g_services.particleNextDepthBelow ? g_services.particleNextDepthBelow(depth) : kParticleNoDepth;
}

void DrawParticlesAtDepth(float depth) {
    if (g_services.drawParticlesAtDepth) g_services.drawParticlesAtDepth(depth);
}

// The cap touches only the depth handed to the GPU side. Room_DrawLegacy compares the uncapped
// depths, so items above the cap keep their order among themselves.
void SetCappedDepth(float depth) { GR_3D_SetDepth(depth < kLegacyDrawDepthCap ? depth : kLegacyDrawDepthCap); }

// A legacy tile of the room, drawn from its background resource.
void DrawRoomTile(const ViewBounds& view, const RoomTile& tile) {
    if (!tile.visible) return;
    if (!TouchesView(view, tile.x, tile.y, tile.width, tile.height, tile.xscale, tile.yscale)) return;
    // A tile whose background does not resolve draws nothing. The blend is cut to 24 bits because
    // opacity travels separately in tile.alpha.
    if (const BackgroundImage* image = Background_Get(tile.background))
        image->DrawPart(float(tile.left), float(tile.top), float(tile.width), float(tile.height), tile.x, tile.y,
                        tile.xscale, tile.yscale, static_cast<uint32_t>(tile.blend) & 0xFFFFFFu, tile.alpha);
}

// Own instances of the object (not its descendants').
int32_t ObjectInstanceCount(int32_t objectIndex) { return ObjectInstances_Count(objectIndex); }

CInstance* ObjectFirstInstance(int32_t objectIndex) { return ObjectInstances_At(objectIndex, 0); }

// The draw event walk shared by Post-Draw, GUI and Pre-Draw: `clear` (when
// non-null and true) asks for the window-colour clear before the first
// handler, and is set false once it has happened.
struct EventWalk {
    int32_t type;
    int32_t subtype;
    // Points at the caller's flag, so the const methods can still lower it and
    // DrawEvent_PerformPreDraw can read the outcome after the walk.
    bool* clear;

    void Perform(CInstance* instance) const {
        // Once the first handler has lowered the flag, later instances take this short path as
        // well, so the clear happens at most once in a walk.
        if (!clear || !*clear) {
            RoomEvents_PerformIfHas(instance, instance, type, subtype);
            return;
        }
        // The clear is still owed: it comes only before a handler that runs.
        if (!RoomEvents_HasEvent(instance, type, subtype)) return;
        // The clear comes before the handler; the other way round it would wipe what the handler
        // had just drawn.
        if (g_services.clearToWindowColour) g_services.clearToWindowColour();
        *clear = false;
        RoomEvents_Perform(instance, instance, type, subtype);
    }

    // The layer's instance elements from its front: a deactivated instance
    // ends the walk, any other element kind too (instances lead the list).
    void Layer(RoomLayer* layer) const {
        // The shader goes on before the begin script and comes off after the end script, so
        // drawing done by either script uses it too.
        Layer_SetShader(layer->shader);
        Layer_RunScript(layer->id, layer->scriptBegin, type, subtype);
        // Set after the begin script, so a depth that script leaves behind does not reach the
        // instances. Layer_DrawAll sets its depth before the script instead.
        GR_3D_SetDepth(LayerDepth(layer));
        for (LayerElement* e = layer->elements.first; e && e->kind == kLayerElementInstance;) {
            // Read before the handler runs, since the handler may remove this element from the
            // list.
            LayerElement* next = e->next;
            CInstance* instance = static_cast<InstanceElement*>(e)->instance;
            if (instance) {
                // Breaking, rather than returning, still lets the end script run and the shader
                // come off.
                if (instance->IsDeactivated()) break;
                if (instance->IsVisible() && !instance->IsMarked()) Perform(instance);
            }
            e = next;
        }
        Layer_RunScript(layer->id, layer->scriptEnd, type, subtype);
        Layer_ResetShader(layer->shader);
    }

    void Run(const ViewBounds& view) const {
        // Done ahead of every early return, so the view bounds are current even when no handler
        // runs.
        Graphics_SetViewBoundsRect(view);
        Room* room = CurrentRoom;
        if (!room) return;
        if (!room->layers.first) {
            // Spares the walk over all active instances when the event has no handler.
            if (!RoomEvents_AnyHasEvent(type, subtype)) return;
            // Deeper instances first: the list runs from the lowest depth up.
            for (CInstance* instance = room->activeInstances.last; instance;) {
                // Taken first because the handler may change the list around this instance.
                CInstance* prev = instance->prev;
                if (Drawable(instance)) Perform(instance);
                instance = prev;
            }
            return;
        }
        // While the script instance exists every visible layer is walked, because layer scripts
        // run even on layers where no instance handles the event. The shortcuts below return
        // without visiting those layers.
        if (!Layers_ScriptInstance) {
            // Most draw events belong to few objects: visit only what has the event.
            const int32_t count = ObjectLists_Count(type, subtype);
            if (count == 0) return;
            const int32_t* objects = ObjectLists_Objects(type, subtype);
            // With a single instance to serve, its layer is found directly and the remaining
            // layers are not walked. That layer still gets its shader and both scripts.
            if (count == 1 && ObjectInstanceCount(objects[0]) == 1) {
                CInstance* instance = ObjectFirstInstance(objects[0]);
                // layerId is used only when the on-layer flag is set. An instance without the
                // flag, or whose id matches no layer, ends the walk with nothing drawn.
                RoomLayer* layer = instance && (instance->instanceFlags & kInstanceOnLayer)
                                       ? Room_FindLayerById(room, instance->layerId)
                                       : nullptr;
                if (!layer || !layer->visible) return;
                Layer_SetShader(layer->shader);
                Layer_RunScript(layer->id, layer->scriptBegin, type, subtype);
                if (Drawable(instance)) {
                    GR_3D_SetDepth(LayerDepth(layer));
                    Perform(instance);
                }
                Layer_RunScript(layer->id, layer->scriptEnd, type, subtype);
                Layer_ResetShader(layer->shader);
                return;
            }
            bool any = false;
            // Stops at the first object that has an instance: with counts 0, 2 and 5 the third is
            // never asked for. If all are zero, no layer is visited.
            for (int32_t i = 0; i < count && !any; ++i) any = ObjectInstanceCount(objects[i]) > 0;
            if (!any) return;
        }
        // Runs from the last layer to the first, the same direction as Layer_DrawAll, so event
        // drawing stacks in the same order as the room content.
        for (RoomLayer* layer = room->layers.last; layer;) {
            RoomLayer* prev = layer->prev;
            if (layer->visible) Layer(layer);
            layer = prev;
        }
    }
};

}  // namespace

// Null puts the default table back instead of keeping the earlier services.
void Draw_SetServices(const DrawServices* services) { g_services = services ? *services : DrawServices{}; }

const DrawServices& Draw_Services() { return g_services; }

// ---------------------------------------------------------------------------
// Layers

void Layer_SetShader(int32_t shader) {
    // -1 stands for a layer without a shader. Layer_ResetShader makes the same test, so such a
    // layer leaves the current shader alone at both ends.
    if (shader != -1 && g_services.setShader) g_services.setShader(shader);
}

void Layer_ResetShader(int32_t shader) {
    if (shader != -1 && g_services.resetShader) g_services.resetShader();
}

namespace {

// A layer script runs with no arguments, as self and other; its result goes.
void RunScript(int32_t script, CInstance* self) {
    // The value must be initialised before Script_Run gets its address, and freed afterwards to
    // release whatever the script returned.
    ScriptValue result;
    result.InitUnset();
    Script_Run(script, self, self, 0, nullptr, &result);
    result.Free();
}

}  // namespace

// Runs one layer script with the layer id and event context switched to that layer, then puts both
// back. Pre-Draw, GUI and normal draw walks share it, which is why the event pair is passed in; a
// script of -1 changes nothing.
void Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t subtype) {
    if (script == -1) return;
    const int32_t savedLayer = Layer_CurrentId;
    // A full copy, so that a script run from inside another event returns to exactly the context
    // it interrupted.
    const EventContextRecord savedContext = EventContext;
    Layer_CurrentId = layerId;
    EventContext.type = type;
    EventContext.subtype = subtype;
    // With the collector enabled, the script runs as the global instance, and no instance flags or
    // layer id need to be borrowed.
    if (g_services.collectorEnabled && g_services.collectorEnabled()) {
        CInstance* global = g_services.globalInstance ? g_services.globalInstance() : nullptr;
        RunScript(script, global);
    } else {
        CInstance* self = Layers_GetScriptInstance();
        // The script instance is shared between layers, so its flags and layer id are saved,
        // pointed at this layer for the call and restored afterwards.
        const uint32_t savedFlags = self->instanceFlags;
        const int32_t savedLayerId = self->layerId;
        self->instanceFlags |= kInstanceOnLayer;
        self->layerId = layerId;
        RunScript(script, self);
        // The script may have torn the layers down with their script instance.
        if (Layers_ScriptInstance == self) {
            self->instanceFlags = savedFlags;
            self->layerId = savedLayerId;
        }
    }
    EventContext = savedContext;
    Layer_CurrentId = savedLayer;
}

namespace {
DefaultDrawObserver g_defaultDrawObserver = nullptr;
}  // namespace

// Hands back the observer it replaces, so a caller can reinstall that one when finished; null
// turns observing off.
DefaultDrawObserver Instance_SetDefaultDrawObserver(DefaultDrawObserver observer) {
    return std::exchange(g_defaultDrawObserver, observer);
}

// A draw event handler replaces the default drawing entirely: the sprite is drawn only when
// RoomEvents_PerformIfHas reports that no handler ran. The layered and the legacy walks both come
// through here, so the visibility test holds for either.
void Instance_DrawSelf(CInstance* instance) {
    if (!instance || !Drawable(instance)) return;
    // Skeleton draws inside the event use this instance's pose. Without an
    // event nothing runs in between, and the earlier value comes back.
    CInstance* const drawing = CurrentDrawInstance;
    CurrentDrawInstance = instance;
    if (RoomEvents_PerformIfHas(instance, instance, kDrawEventType, kDrawEventNormal)) {
        CurrentDrawInstance = nullptr;
        return;
    }
    CurrentDrawInstance = drawing;
    // An instance without a valid sprite leaves before the observer is called, so the observer
    // hears only of default draws that go ahead.
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (!sprite) return;
    if (g_defaultDrawObserver) g_defaultDrawObserver(instance);
    if (instance->instanceFlags & kInstanceIdentityTransform)
        sprite->DrawInstanceSimple(*instance);
    else
        sprite->DrawInstance(*instance);
}

// The result tells Layer_DrawAll whether to stop with this layer's elements. Only a deactivated
// instance gives true; an empty element or a hidden instance gives false and the walk goes on.
bool Layer_DrawInstance(const ViewBounds&, RoomLayer*, InstanceElement* element) {
    CInstance* instance = element ? element->instance : nullptr;
    if (!instance) return false;
    if (instance->IsDeactivated()) return true;
    Instance_DrawSelf(instance);
    return false;
}

void Layer_DrawOldTiles(const ViewBounds& view, RoomLayer* layer, OldTileLayerElement* element) {
    for (TileBlock* block = element->blocks.first; block; block = block->next) {
        // Clamped to the block's capacity, so a larger count cannot index past the slot array.
        const int32_t used = block->used < kTileBlockSlots ? block->used : kTileBlockSlots;
        for (int32_t i = 0; i < used; ++i) {
            const TileSlot& tile = block->slots[i];
            if (!tile.visible) continue;
            CSprite* sprite = Sprite_Get(tile.background);
            // The tile's background number is looked up in the sprite table here, whereas
            // DrawRoomTile uses the background table.
            if (!sprite) continue;
            // The layer offset is added before the view test, so a scrolled layer is culled by
            // where it really lands: a tile at 100 on a layer at -30 is tested at 70.
            const float x = tile.x + layer->x, y = tile.y + layer->y;
            if (!TouchesView(view, x, y, tile.width, tile.height, tile.xscale, tile.yscale)) continue;
            sprite->DrawPart(0, float(tile.left), float(tile.top), float(tile.width), float(tile.height), x, y,
                             tile.xscale, tile.yscale, static_cast<uint32_t>(tile.blend) & 0xFFFFFFu, tile.alpha);
        }
    }
}

void BackgroundElement_Draw(const ViewBounds& view, RoomLayer* layer, BackgroundElement* element) {
    const BackgroundElementData* data = element->data;
    if (!data || !data->visible) return;
    CSprite* sprite = Sprite_Get(data->sprite);
    // A background without a sprite is a plain colour: it fills the whole target, and the layer
    // position, scale and tiling play no part.
    if (!sprite) {
        FillTarget(data->blend, data->alpha);
        return;
    }
    // Stretched over the room by the sprite being drawn.
    float xScale = data->xscale, yScale = data->yscale;
    // Stretching replaces the stored scales rather than multiplying them: a 256 wide sprite in a
    // 1024 wide room gets an xScale of 4.
    if (data->stretch && CurrentRoom) {
        xScale = static_cast<float>(CurrentRoom->width) / static_cast<float>(sprite->width);
        yScale = static_cast<float>(CurrentRoom->height) / static_cast<float>(sprite->height);
    }
    // Backgrounds hang from their top-left corner whatever the sprite's origin.
    const int32_t xOrigin = sprite->xOrigin, yOrigin = sprite->yOrigin;
    // The sprite belongs to the shared table, so both origins must be put back after the draw. An
    // early return added in between would shift every later user of this sprite.
    sprite->xOrigin = sprite->yOrigin = 0;
    // The view goes in as a corner and a size, not as two corners: left 100 and right 740 pass a
    // width of 640.
    sprite->DrawTiled(WholeFrame(data->imageIndex, sprite->frameCount), layer->x, layer->y, xScale, yScale,
                      data->htiled, data->vtiled, float(view.left), float(view.top), float(view.right - view.left),
                      float(view.bottom - view.top), data->blend, data->alpha);
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
}

void SpriteElement_Draw(const ViewBounds&, RoomLayer* layer, SpriteElement* element) {
    CSprite* sprite = Sprite_Get(element->sprite);
    if (!sprite) return;
    // There is no view test here, so a sprite element is submitted even when it lies outside the
    // view.
    sprite->DrawExt(element->imageIndex, element->x + layer->x, element->y + layer->y, element->xscale,
                    element->yscale, element->angle, element->blend, element->alpha);
}

void TileElement_Draw(const ViewBounds& view, RoomLayer* layer, TileElement* element) {
    if (!element->visible) return;
    CSprite* sprite = Sprite_Get(element->sprite);
    if (!sprite) return;
    // The layer is passed along so that its offset counts in the test, as it does in the draw
    // below.
    if (!TileElement_TouchesView(element, layer, view.left, view.top, view.right, view.bottom)) return;
    sprite->DrawPart(0, float(element->left), float(element->top), float(element->width), float(element->height),
                     element->x + layer->x, element->y + layer->y, element->xscale, element->yscale, element->blend,
                     element->alpha);
}

// Draws the room content of one view, from the last layer to the first and within each layer from
// the first element on. Each visible layer is bracketed by its shader and its begin and end
// scripts.
void Layer_DrawAll(const ViewBounds& view) {
    Room* room = CurrentRoom;
    if (!room) return;
    for (RoomLayer* layer = room->layers.last; layer;) {
        RoomLayer* prev = layer->prev;
        // A hidden layer is skipped whole, so its scripts do not run either.
        if (!layer->visible) {
            layer = prev;
            continue;
        }
        GR_3D_SetDepth(LayerDepth(layer));
        Layer_SetShader(layer->shader);
        Layer_RunScript(layer->id, layer->scriptBegin, kDrawEventType, kDrawEventNormal);
        for (LayerElement* e = layer->elements.first; e;) {
            // Saved before drawing, since an instance's draw event can remove its own element.
            LayerElement* next = e->next;
            switch (e->kind) {
                case kLayerElementBackground:
                    BackgroundElement_Draw(view, layer, static_cast<BackgroundElement*>(e));
                    break;
                case kLayerElementInstance:
                    // Clearing next ends only this layer's elements; the end script and the shader
                    // reset below still run.
                    if (Layer_DrawInstance(view, layer, static_cast<InstanceElement*>(e))) next = nullptr;
                    break;
                case kLayerElementOldTileLayer:
                    Layer_DrawOldTiles(view, layer, static_cast<OldTileLayerElement*>(e));
                    break;
                case kLayerElementSprite:
                    SpriteElement_Draw(view, layer, static_cast<SpriteElement*>(e));
                    break;
                case kLayerElementTilemap:
                    // Takes the depth in force at this moment, so a change made by the begin
                    // script or an earlier element carries over to the tilemap.
                    Tilemap_Draw(view, layer, static_cast<TilemapElement*>(e), 0.0f, 0.0f, GR_3D_GetDepth());
                    break;
                case kLayerElementParticleSystem:
                    DrawParticleSystem(static_cast<ParticleElement*>(e)->systemId);
                    break;
                case kLayerElementTile:
                    TileElement_Draw(view, layer, static_cast<TileElement*>(e));
                    break;
                default:
                    break;
            }
            e = next;
        }
        Layer_RunScript(layer->id, layer->scriptEnd, kDrawEventType, kDrawEventNormal);
        Layer_ResetShader(layer->shader);
        layer = prev;
    }
    // Submits whatever is still batched, so no layer drawing is left queued when the caller moves
    // on.
    Batch_Flush();
}

// ---------------------------------------------------------------------------
// Rooms without layers

void Room_DrawInstancesOnly() {
    Room* room = CurrentRoom;
    if (!room) return;
    // Read once, so a handler that switches the 3D mode does not change how depth is set during
    // the rest of this walk.
    const bool threeD = gpuState.legacy.mode3D != 0;
    size_t k = 0;
    for (CInstance* instance = room->activeInstances.last; instance; ++k) {
        CInstance* prev = instance->prev;
        // k also counts instances that are not drawn, which keeps it equal to the position in the
        // list.
        InstanceTrail_PrefetchBehind(k);
        if (Drawable(instance)) {
            if (threeD) GR_3D_SetDepth(instance->depth);
            Instance_DrawSelf(instance);
        }
        instance = prev;
    }
}

void Room_DrawInstancesAndParticles(const ViewBounds&) {
    Room* room = CurrentRoom;
    if (!room) return;
    const bool threeD = gpuState.legacy.mode3D != 0;
    float particles = ParticleMaxDepth();
    size_t k = 0;
    for (CInstance* instance = room->activeInstances.last; instance; ++k) {
        CInstance* prev = instance->prev;
        InstanceTrail_PrefetchBehind(k);
        // Systems deeper than the instance come first; at equal depth the instance wins.
        while (particles != kParticleNoDepth && particles > instance->depth) {
            if (threeD) GR_3D_SetDepth(particles);
            DrawParticlesAtDepth(particles);
            particles = ParticleNextDepthBelow(particles);
        }
        if (Drawable(instance)) {
            if (threeD) GR_3D_SetDepth(instance->depth);
            Instance_DrawSelf(instance);
        }
        instance = prev;
    }
    // Draws the systems level with or in front of the last instance, or all of them when the room
    // has no active instances.
    while (particles != kParticleNoDepth) {
        if (threeD) GR_3D_SetDepth(particles);
        DrawParticlesAtDepth(particles);
        particles = ParticleNextDepthBelow(particles);
    }
}

void Room_DrawLegacy(const ViewBounds& view) {
    Room* room = CurrentRoom;
    if (!room) return;
    // Without tiles the three-way merge is not needed, and without particles a plain instance walk
    // is enough.
    if (room->tileCount <= 0) {
        if (ParticleMaxDepth() == kParticleNoDepth)
            Room_DrawInstancesOnly();
        else
            Room_DrawInstancesAndParticles(view);
        return;
    }
    CInstance* instance = room->activeInstances.last;
    // Tiles are taken in array order, so the merge comes out right only if room->tiles runs from
    // the greatest depth down.
    int32_t tile = 0;
    float particles = ParticleMaxDepth();
    for (;;) {
        // Skip what does not draw so that ties compare drawable items only.
        while (instance && !Drawable(instance)) instance = instance->prev;
        const bool haveTile = tile < room->tileCount;
        const bool haveParticles = particles != kParticleNoDepth;
        if (!instance && !haveTile && !haveParticles) break;
        // An exhausted source counts as minus infinity and so loses to any finite depth that
        // remains.
        const float instanceDepth = instance ? instance->depth : -INFINITY;
        const float tileDepth = haveTile ? room->tiles[tile].depth : -INFINITY;
        const float particleDepth = haveParticles ? particles : -INFINITY;
        // Ties: an instance, then particle systems, then a tile.
        if (instance && instanceDepth >= particleDepth && instanceDepth >= tileDepth) {
            CInstance* prev = instance->prev;
            SetCappedDepth(instanceDepth);
            Instance_DrawSelf(instance);
            instance = prev;
        } else if (haveParticles && particleDepth >= tileDepth) {
            SetCappedDepth(particleDepth);
            DrawParticlesAtDepth(particleDepth);
            // The next depth is asked for only after drawing, and from the uncapped value, so no
            // system between the cap and the real depth is skipped.
            particles = ParticleNextDepthBelow(particleDepth);
        } else {
            SetCappedDepth(tileDepth);
            DrawRoomTile(view, room->tiles[tile]);
            // Advances even when DrawRoomTile rejected the tile as hidden or out of view;
            // otherwise the loop would never end.
            ++tile;
        }
    }
}

// ---------------------------------------------------------------------------
// Draw events

void DrawEvent_PerformAll(const ViewBounds& view, int32_t type, int32_t subtype) {
    // The null flag means no clear is owed, so each handler runs without one.
    EventWalk{type, subtype, nullptr}.Run(view);
}

// Returns true only when a clear was asked for and a handler was found to trigger it. False after
// asking means the target has not been cleared by this walk, which the caller needs to know.
bool DrawEvent_PerformPreDraw(const ViewBounds& view, int32_t type, int32_t subtype, bool clear) {
    bool pending = clear;
    EventWalk{type, subtype, &pending}.Run(view);
    return clear && !pending;
}
