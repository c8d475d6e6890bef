// The layer store: pools, ids, layers, elements and the room-level build,
// release and clear.
#include "engine/room/Layers.h"

#include <strings.h>

#include <cmath>
#include <new>

#include "engine/code/Console.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/LayerElements.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"

namespace {

// ---------------------------------------------------------------------------
// Pools

LayerPools g_pools;
// Guards creation and teardown: Pools_Create returns when it is set, Pool_Take creates the pools
// when it is clear, and Layers_Shutdown clears it so that a later take starts with fresh pools.
bool g_poolsExist = false;

// The link may be declared with a base type; the cast back to T holds because a pool's free list
// has records of that one type only.
template <typename T>
T* NextOf(T* record) {
    return static_cast<T*>(record->next);
}

// Adds one block of at least one record to the front of the free list. Only the array of block
// pointers is ever reallocated, never a block, so records already handed out keep their addresses.
// False when memory runs out, with the free list unchanged.
template <typename T>
bool Pool_Grow(ElementPool<T>& pool, int32_t count) {
    if (count < 1) count = 1;
    if (pool.blockCount == pool.blockCapacity) {
        const int32_t capacity = pool.blockCapacity ? pool.blockCapacity * 2 : 8;
        void* grown = MM_REALLOC(pool.blocks, sizeof(void*) * static_cast<size_t>(capacity));
        if (!grown) return false;
        pool.blocks = static_cast<void**>(grown);
        pool.blockCapacity = capacity;
    }
    void* block = MM_ALLOC(sizeof(T) * static_cast<size_t>(count), false);
    if (!block) return false;
    pool.blocks[pool.blockCount++] = block;
    T* records = static_cast<T*>(block);
    // Chained in address order so that the first records taken sit together.
    for (int32_t i = count - 1; i >= 0; --i) {
        // The block is raw memory; placement new gives each record its default field values, the
        // same state Pool_Give restores.
        T* r = new (&records[i]) T();
        r->next = pool.freeFirst;
        if (pool.freeFirst) pool.freeFirst->prev = r;
        pool.freeFirst = r;
        if (!pool.freeLast) pool.freeLast = r;
    }
    pool.freeCount += count;
    return true;
}

// The first block and the first growth after it have the same size, and each later growth doubles:
// an initial count of 64 gives blocks of 64, 64, 128 and 256 records.
template <typename T>
void Pool_Create(ElementPool<T>& pool, int32_t initial) {
    pool.initialCount = initial;
    pool.growCount = initial;
    Pool_Grow(pool, initial);
}

void Pools_Create() {
    if (g_poolsExist) return;
    g_poolsExist = true;
    Pool_Create(g_pools.layers, kLayerPoolInitial);
    Pool_Create(g_pools.backgrounds, kBackgroundPoolInitial);
    Pool_Create(g_pools.instances, kInstanceElementPoolInitial);
    Pool_Create(g_pools.oldTileLayers, kOldTileLayerPoolInitial);
    Pool_Create(g_pools.sprites, kSpritePoolInitial);
    Pool_Create(g_pools.tilemaps, kTilemapPoolInitial);
    Pool_Create(g_pools.particleSystems, kParticlePoolInitial);
    Pool_Create(g_pools.tiles, kTilePoolInitial);
    Pool_Create(g_pools.tileBlocks, kTileBlockPoolInitial);
}

// Hands out the head of the free list with its links cleared. The result is null only when growing
// fails; growCount then stays as it is, so the next take tries the same size again.
template <typename T>
T* Pool_Take(ElementPool<T>& pool) {
    if (!g_poolsExist) Pools_Create();
    if (!pool.freeFirst) {
        if (!Pool_Grow(pool, pool.growCount)) return nullptr;
        pool.growCount *= 2;
    }
    T* r = pool.freeFirst;
    pool.freeFirst = NextOf(r);
    if (pool.freeFirst)
        pool.freeFirst->prev = nullptr;
    else
        pool.freeLast = nullptr;
    --pool.freeCount;
    r->next = nullptr;
    r->prev = nullptr;
    return r;
}

// Resets every field before chaining the record, so the caller must first free or hand on whatever
// it owned. The record goes to the front and is the next one taken: a pointer kept to it would
// soon name a different object.
template <typename T>
void Pool_Give(ElementPool<T>& pool, T* r) {
    *r = T();
    r->next = pool.freeFirst;
    if (pool.freeFirst) pool.freeFirst->prev = r;
    pool.freeFirst = r;
    if (!pool.freeLast) pool.freeLast = r;
    ++pool.freeCount;
}

// Frees whole blocks, whether their records are free or in use, and runs no destructors. All
// pointers taken from the pool are invalid afterwards.
template <typename T>
void Pool_Destroy(ElementPool<T>& pool) {
    for (int32_t i = 0; i < pool.blockCount; ++i) MM_FREE(pool.blocks[i]);
    if (pool.blocks) MM_FREE(pool.blocks);
    pool = ElementPool<T>();
}

// ---------------------------------------------------------------------------
// Layer list

void LayerList_Unlink(Room* room, RoomLayer* layer) {
    // Only the list changes. The room's layerMap still finds the layer, which lets Layer_SetDepth
    // unlink and relink without touching the map.
    LayerList& list = room->layers;
    if (layer->prev)
        layer->prev->next = layer->next;
    else
        list.first = layer->next;
    if (layer->next)
        layer->next->prev = layer->prev;
    else
        list.last = layer->prev;
    layer->next = nullptr;
    layer->prev = nullptr;
    --list.count;
}

// Links before `before`, or at the end when it is null.
void LayerList_InsertBefore(Room* room, RoomLayer* layer, RoomLayer* before) {
    LayerList& list = room->layers;
    layer->next = before;
    layer->prev = before ? before->prev : list.last;
    if (layer->prev)
        layer->prev->next = layer;
    else
        list.first = layer;
    if (before)
        before->prev = layer;
    else
        list.last = layer;
    ++list.count;
}

// ---------------------------------------------------------------------------
// Element lists

void ElementList_PushFront(LayerElementList& list, LayerElement* element) {
    // The list helpers set neither element->layer nor the room's maps; that is left to their
    // callers.
    element->prev = nullptr;
    element->next = list.first;
    if (list.first)
        list.first->prev = element;
    else
        list.last = element;
    list.first = element;
    ++list.count;
}

void ElementList_PushBack(LayerElementList& list, LayerElement* element) {
    element->next = nullptr;
    element->prev = list.last;
    if (list.last)
        list.last->next = element;
    else
        list.first = element;
    list.last = element;
    ++list.count;
}

// Links after `after`, or at the front when it is null.
void ElementList_InsertAfter(LayerElementList& list, LayerElement* element, LayerElement* after) {
    if (!after) {
        ElementList_PushFront(list, element);
        return;
    }
    element->prev = after;
    element->next = after->next;
    if (after->next)
        after->next->prev = element;
    else
        list.last = element;
    after->next = element;
    ++list.count;
}

// The element must be in this very list: a missing neighbour is read as being first or last, so a
// wrong list would have its ends overwritten and its count put off.
void ElementList_Unlink(LayerElementList& list, LayerElement* element) {
    if (element->prev)
        element->prev->next = element->next;
    else
        list.first = element->next;
    if (element->next)
        element->next->prev = element->prev;
    else
        list.last = element->prev;
    element->next = nullptr;
    element->prev = nullptr;
    --list.count;
}

InstanceElement* AsInstanceElement(LayerElement* element) {
    return element && element->kind == kLayerElementInstance ? static_cast<InstanceElement*>(element) : nullptr;
}

// An instance element bound to an instance that is not deactivated.
bool IsActiveInstanceElement(const LayerElement* element) {
    if (element->kind != kLayerElementInstance) return false;
    const CInstance* instance = static_cast<const InstanceElement*>(element)->instance;
    // An element that has no instance bound yet counts as not active and therefore ends the
    // leading run.
    return instance && !instance->IsDeactivated();
}

// After a merge appended a layer's list: active instance elements standing
// behind other elements go back to the leading run, keeping their order, so
// that per-layer instance events, which walk only that run, still see them.
void Layer_GatherActiveInstances(RoomLayer* layer) {
    LayerElementList& list = layer->elements;
    LayerElement* runEnd = nullptr;  // last element of the leading run
    LayerElement* e = list.first;
    while (e && IsActiveInstanceElement(e)) {
        runEnd = e;
        e = e->next;
    }
    while (e) {
        // Read before the element is unlinked and linked elsewhere, which changes e->next.
        LayerElement* next = e->next;
        // With a, b active and s, t sprites, the list a s b t becomes a b s t: b goes behind
        // runEnd, which then advances to b. While there is no leading run, runEnd is null and the
        // first active element found goes to the front.
        if (IsActiveInstanceElement(e)) {
            ElementList_Unlink(list, e);
            ElementList_InsertAfter(list, e, runEnd);
            runEnd = e;
        }
        e = next;
    }
}

// Must run before an element's record goes back to its pool, because Room_FindElementById reads
// through this pointer before it asks the map.
void Room_ForgetFoundElement(Room* room, const LayerElement* element) {
    if (room->lastFoundElement == element) room->lastFoundElement = nullptr;
}

void DropName(RoomLayer* layer) {
    // A name that is not owned, such as one lying in the game data image, is only forgotten, not
    // freed.
    if (layer->name && layer->nameOwned) MM_FREE(const_cast<char*>(layer->name));
    layer->name = nullptr;
    layer->nameOwned = false;
}

// Takes a layer out of the list and the map and returns it to its pool. Its
// element list must be empty or handed on already.
void Layer_Retire(Room* room, RoomLayer* layer) {
    LayerList_Unlink(room, layer);
    // The map is keyed by the id in the record, so this comes before RoomLayer_Free resets it.
    room->layerMap.Remove(layer->id);
    DropName(layer);
    RoomLayer_Free(layer);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pools and ids

LayerPools& Layers_Pools() { return g_pools; }
bool Layers_PoolsExist() { return g_poolsExist; }

// A repeated call leaves existing pools and the script instance alone and only sets the tilemap
// mask back to its default. The pools may also exist already because an earlier Pool_Take made
// them.
void Layers_Init() {
    if (!g_poolsExist) {
        Pools_Create();
        Layers_DestroyScriptInstance();
    }
    Tilemap_GlobalMask = kTileDefaultMask;
}

// Rooms must have given up their layers before this call: it does not visit records still in use,
// so the names, cells and tables they own are not freed here. The script instance goes even when
// no pools exist.
void Layers_Shutdown() {
    Layers_DestroyScriptInstance();
    if (!g_poolsExist) return;
    Pool_Destroy(g_pools.layers);
    Pool_Destroy(g_pools.backgrounds);
    Pool_Destroy(g_pools.instances);
    Pool_Destroy(g_pools.oldTileLayers);
    Pool_Destroy(g_pools.sprites);
    Pool_Destroy(g_pools.tilemaps);
    Pool_Destroy(g_pools.particleSystems);
    Pool_Destroy(g_pools.tiles);
    Pool_Destroy(g_pools.tileBlocks);
    g_poolsExist = false;
}

// Null when the pool cannot grow, as with the element allocators below. A fresh record is in no
// list or map until it is linked.
RoomLayer* RoomLayer_Alloc() { return Pool_Take(g_pools.layers); }
void RoomLayer_Free(RoomLayer* layer) {
    if (!layer) return;
    DropName(layer);
    Pool_Give(g_pools.layers, layer);
}
BackgroundElement* BackgroundElement_Alloc() { return Pool_Take(g_pools.backgrounds); }
InstanceElement* InstanceElement_Alloc() { return Pool_Take(g_pools.instances); }
OldTileLayerElement* OldTileLayerElement_Alloc() { return Pool_Take(g_pools.oldTileLayers); }
SpriteElement* SpriteElement_Alloc() { return Pool_Take(g_pools.sprites); }
TilemapElement* TilemapElement_Alloc() { return Pool_Take(g_pools.tilemaps); }
ParticleElement* ParticleElement_Alloc() { return Pool_Take(g_pools.particleSystems); }
TileElement* TileElement_Alloc() { return Pool_Take(g_pools.tiles); }
TileBlock* TileBlock_Alloc() { return Pool_Take(g_pools.tileBlocks); }
void TileBlock_Free(TileBlock* block) {
    if (block) Pool_Give(g_pools.tileBlocks, block);
}

// Frees what an element of this kind owns, then returns the record to the pool of its kind. The
// layer's list, the room's maps and the bound instance are not touched, so the element must have
// been taken out of them first.
void LayerElement_Free(LayerElement* element) {
    if (!element) return;
    switch (element->kind) {
    case kLayerElementBackground: {
        auto* e = static_cast<BackgroundElement*>(element);
        if (e->data) MM_FREE(e->data);
        Pool_Give(g_pools.backgrounds, e);
        break;
    }
    case kLayerElementInstance:
        Pool_Give(g_pools.instances, static_cast<InstanceElement*>(element));
        break;
    case kLayerElementOldTileLayer: {
        auto* e = static_cast<OldTileLayerElement*>(element);
        for (TileBlock* b = e->blocks.first; b;) {
            // Read first, because giving the block back resets its links.
            TileBlock* next = b->next;
            TileBlock_Free(b);
            b = next;
        }
        if (e->tiles) MM_FREE(e->tiles);
        Pool_Give(g_pools.oldTileLayers, e);
        break;
    }
    case kLayerElementSprite:
        Pool_Give(g_pools.sprites, static_cast<SpriteElement*>(element));
        break;
    case kLayerElementTilemap: {
        auto* e = static_cast<TilemapElement*>(element);
        // Cells may be used where they lie in the game data image; only an array the element owns
        // is freed.
        if (e->cells && e->cellsOwned) MM_FREE(e->cells);
        Pool_Give(g_pools.tilemaps, e);
        break;
    }
    case kLayerElementParticleSystem:
        Pool_Give(g_pools.particleSystems, static_cast<ParticleElement*>(element));
        break;
    case kLayerElementTile:
        Pool_Give(g_pools.tiles, static_cast<TileElement*>(element));
        break;
    default:
        break;  // not a pooled record
    }
}

// Counts on from the larger of the highest id in the file and the last one issued, so new ids do
// not meet those of loaded layers. With 12 highest in the file and 0 issued, the first is 13; that
// is then the larger, and the next is 14.
int32_t Layer_NextId() {
    const int32_t base = Layers_FileHighestId > Layers_LastIssuedId ? Layers_FileHighestId : Layers_LastIssuedId;
    Layers_LastIssuedId = Int32_Add(base, 1);
    return Layers_LastIssuedId;
}

// Unlike the layer counter, which holds the last id issued, this one holds the next id to issue.
int32_t LayerElement_NextId() {
    const int32_t id = Layers_NextElementId;
    Layers_NextElementId = Int32_Add(Layers_NextElementId, 1);
    return id;
}

// One shared instance, made on first use. Room_ReleaseLayers and Layers_Shutdown delete it, so a
// pointer to it must not be kept across those calls.
CInstance* Layers_GetScriptInstance() {
    if (!Layers_ScriptInstance) Layers_ScriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    return Layers_ScriptInstance;
}

void Layers_DestroyScriptInstance() {
    delete Layers_ScriptInstance;
    Layers_ScriptInstance = nullptr;
}

// ---------------------------------------------------------------------------
// Layers

RoomLayer* Layer_Create(Room* room, int32_t depth, const char* name) {
    if (!room) return nullptr;
    RoomLayer* layer = RoomLayer_Alloc();
    if (!layer) return nullptr;
    // Layer_Insert keys the map by id and picks the place by depth, so both are set before it is
    // called.
    layer->id = Layer_NextId();
    layer->depth = depth;
    layer->dynamic = 0;
    if (name) Layer_SetName(layer, name);
    Layer_Insert(room, layer);
    return layer;
}

// The flag can be set after the insertion because the place depends on depth alone. A dynamic
// layer is destroyed when the removal of an instance leaves it empty.
RoomLayer* Layer_CreateDynamic(Room* room, int32_t depth) {
    RoomLayer* layer = Layer_Create(room, depth, nullptr);
    if (layer) layer->dynamic = 1;
    return layer;
}

// Keeps the list sorted by rising depth, with a new layer behind those of equal depth: 100
// inserted into 0, 100, 200 goes just before 200. The depth searches rely on this order to stop
// early.
void Layer_Insert(Room* room, RoomLayer* layer) {
    if (!room || !layer) return;
    RoomLayer* before = room->layers.first;
    while (before && before->depth <= layer->depth) before = before->next;
    LayerList_InsertBefore(room, layer, before);
    room->layerMap.Insert(layer->id, layer);
}

// Moves the layer to its new place in the sorted list. With `merge`, raising a dynamic layer onto
// another dynamic layer of the same depth hands its elements over and frees it, so the caller must
// not use `layer` after such a call. Lowering does not merge.
void Layer_SetDepth(Room* room, RoomLayer* layer, int32_t depth, bool merge) {
    if (!room || !layer || layer->depth == depth) return;
    const int32_t old = layer->depth;
    layer->depth = depth;
    if (depth < old) {
        RoomLayer* p = layer->prev;
        while (p && p->depth >= depth) p = p->prev;
        // p is the nearest layer in front that has a smaller depth. If it is already the direct
        // neighbour, the order holds and nothing moves.
        if (p && layer->prev == p) return;
        if (!p && !layer->prev) return;
        LayerList_Unlink(room, layer);
        // The layer lands in front of those with equal depth, unlike in Layer_Insert: in 0, 100,
        // 200, lowering the last to 100 puts it between 0 and the other 100.
        LayerList_InsertBefore(room, layer, p ? p->next : room->layers.first);
        return;
    }
    for (RoomLayer* p = layer->next; p; p = p->next) {
        if (p->depth > depth) {
            // No layer lies between the old and new depth, so the new value alone is enough.
            if (layer->next == p) return;
            LayerList_Unlink(room, layer);
            LayerList_InsertBefore(room, layer, p);
            return;
        }
        if (p->depth == depth && merge && layer->dynamic && p->dynamic) {
            LayerElementList& from = layer->elements;
            for (LayerElement* e = from.first; e; e = e->next) {
                // Each element and its instance are renamed to the new layer before the lists are
                // joined; the walk would otherwise run on into or lose track of the moved chain.
                // The element map needs no change, as ids and records stay the same.
                e->layer = p;
                if (InstanceElement* ie = AsInstanceElement(e); ie && ie->instance) ie->instance->layerId = p->id;
            }
            LayerElementList& to = p->elements;
            if (from.first) {
                from.first->prev = to.last;
                if (to.last)
                    to.last->next = from.first;
                else
                    to.first = from.first;
                to.last = from.last;
                to.count += from.count;
            }
            // The chain now belongs to p. Emptying this list meets the condition under which
            // Layer_Retire may take the layer.
            from = LayerElementList();
            // Joining puts this layer's active instances behind p's other and deactivated
            // elements. The first call moves the deactivated ones to the end, the second brings
            // the active ones back to the front.
            Layer_SortDeactivatedToEnd(p);
            Layer_GatherActiveInstances(p);
            Layer_Retire(room, layer);
            return;
        }
    }
    // No deeper layer was found, so the place is the end of the list.
    if (!layer->next) return;
    LayerList_Unlink(room, layer);
    LayerList_InsertBefore(room, layer, nullptr);
}

// Deletes the elements together with their instances, then retires the layer. An unknown id does
// nothing.
void Layer_Destroy(Room* room, int32_t layerId) {
    if (!room) return;
    RoomLayer* layer = room->layerMap.Find(layerId);
    if (!layer || layer->destroying) return;
    // Deleting elements can run Destroy events, and removing an instance can itself ask for its
    // emptied dynamic layer to be destroyed. While the flag is set such a nested call returns, and
    // this one finishes the work.
    layer->destroying = 1;
    while (LayerElement* first = layer->elements.first) LayerElement_Delete(room, layer, first, true);
    layer->destroying = 0;
    Layer_Retire(room, layer);
}

// Stores a copy, so the caller's string need not outlive the layer. A null name leaves the layer
// nameless.
void Layer_SetName(RoomLayer* layer, const char* name) {
    if (!layer) return;
    DropName(layer);
    if (name) {
        layer->name = String_Duplicate(name);
        layer->nameOwned = layer->name != nullptr;
    }
}

RoomLayer* Room_FindLayerById(Room* room, int32_t id) { return room ? room->layerMap.Find(id) : nullptr; }

// Ignores case and skips nameless layers. When several share the name, the one with the smallest
// depth wins, as the list is sorted.
RoomLayer* Room_FindLayerByName(Room* room, const char* name) {
    if (!room || !name) return nullptr;
    for (RoomLayer* l = room->layers.first; l; l = l->next)
        if (l->name && strcasecmp(l->name, name) == 0) return l;
    return nullptr;
}

// Returns the first match in list order. With dynamicOnly, a layer from the room's own data at the
// same depth is passed over.
RoomLayer* Layer_FindAtDepth(Room* room, int32_t depth, bool dynamicOnly) {
    if (!room) return nullptr;
    for (RoomLayer* l = room->layers.first; l && l->depth <= depth; l = l->next)
        if (l->depth == depth && (!dynamicOnly || l->dynamic)) return l;
    return nullptr;
}

// Index -1 means the current room; an index for which Room_Get gives no room falls back to it too.
Room* Layer_TargetRoom() {
    if (Layers_TargetRoomIndex == -1) return CurrentRoom;
    Room* room = Room_Get(Layers_TargetRoomIndex);
    return room ? room : CurrentRoom;
}

// ---------------------------------------------------------------------------
// Elements

void Layer_LinkElement(Room* room, RoomLayer* layer, LayerElement* element, bool atEnd) {
    if (!room || !layer || !element) return;
    LayerElementList& list = layer->elements;
    if (atEnd) {
        ElementList_PushBack(list, element);
    } else if (element->kind == kLayerElementInstance) {
        ElementList_PushFront(list, element);
    } else {
        // Other elements go right behind the leading active instances: with i1 and i2 active,
        // adding t to i1 i2 s gives i1 i2 t s. Putting t in front would cut the run that the
        // instance events walk.
        LayerElement* runEnd = nullptr;
        for (LayerElement* e = list.first; e && IsActiveInstanceElement(e); e = e->next) runEnd = e;
        ElementList_InsertAfter(list, element, runEnd);
    }
    element->layer = layer;
    // The id must be final by now, because it is the key under which the element is found.
    room->elementMap.Insert(element->id, element);
    if (InstanceElement* ie = AsInstanceElement(element)) room->instanceElementMap.Insert(ie->instanceId, ie);
}

// Leaves the room's maps alone, so the element can still be found by id until the caller removes
// it there.
void Layer_UnlinkElement(RoomLayer* layer, LayerElement* element) {
    if (!layer || !element) return;
    ElementList_Unlink(layer->elements, element);
    element->layer = nullptr;
}

// Issues the id before linking, since the link registers it. On -1 the element has not been linked
// and stays with the caller.
int32_t Layer_AddElement(Room* room, RoomLayer* layer, LayerElement* element, bool build) {
    if (!room || !layer || !element) return -1;
    element->id = LayerElement_NextId();
    Layer_LinkElement(room, layer, element, false);
    if (build) Layer_BuildElement(room, layer, element);
    return element->id;
}

// With `dynamic`, only a dynamic layer will do and one is made if needed; without it, any layer at
// that depth serves, and having none gives -1.
int32_t Layer_AddElementAtDepth(Room* room, int32_t depth, LayerElement* element, bool build, bool dynamic) {
    if (!room || !element) return -1;
    RoomLayer* layer = Layer_FindAtDepth(room, depth, dynamic);
    if (!layer) {
        if (!dynamic) return -1;
        layer = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, layer, element, build);
}

LayerElement* Room_FindElementById(Room* room, int32_t id, RoomLayer** outLayer) {
    if (!room) return nullptr;
    // The last element found is tried before the map, which makes repeated lookups of one id
    // cheap. outLayer is written only when the element is found.
    LayerElement* element = room->lastFoundElement;
    if (!element || element->id != id) {
        element = room->elementMap.Find(id);
        if (element) room->lastFoundElement = element;
    }
    if (element && outLayer) *outLayer = element->layer;
    return element;
}

LayerElement* Layer_FindElementById(RoomLayer* layer, int32_t id) {
    if (!layer) return nullptr;
    for (LayerElement* e = layer->elements.first; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

LayerElement* Layer_FindElementByName(RoomLayer* layer, const char* name) {
    if (!layer || !name) return nullptr;
    for (LayerElement* e = layer->elements.first; e; e = e->next)
        if (e->name && strcasecmp(e->name, name) == 0) return e;
    return nullptr;
}

void Layer_MoveElement(Room* room, LayerElement* element, RoomLayer* layer) {
    if (!room || !element || !layer || element->layer == layer) return;
    // A plain list unlink is enough here: the element keeps its id and its record, and linking
    // sets its new layer.
    if (element->layer) ElementList_Unlink(element->layer->elements, element);
    InstanceElement* ie = AsInstanceElement(element);
    if (ie && ie->instance) {
        ie->instance->layerId = layer->id;
        ie->instance->instanceFlags |= kInstanceOnLayer;
    }
    Layer_LinkElement(room, layer, element, false);
    // Linking put the element at the front. This sends it to the end if its instance is
    // deactivated, and needs the layer id set above to find the layer.
    if (ie && ie->instance) Layer_UpdateInstanceActivation(room, ie->instance);
}

// Takes the element out of the maps, undoes its build, unlinks and frees it, and only then
// destroys its instance if asked. Without destroyInstance the instance lives on, marked as being
// on no layer.
void LayerElement_Delete(Room* room, RoomLayer* layer, LayerElement* element, bool destroyInstance) {
    if (!layer || !element) return;
    if (room) {
        room->elementMap.Remove(element->id);
        Room_ForgetFoundElement(room, element);
    }
    // Clears the instance's on-layer flag, so a later Layer_RemoveInstance returns at once instead
    // of looking for the freed element.
    LayerElement_Release(element);
    int32_t destroyId = -1;
    if (InstanceElement* ie = AsInstanceElement(element)) {
        // Another element may have taken over this instance id, as Layer_BindInstanceElement does;
        // its map entry must stay.
        if (room && room->instanceElementMap.Find(ie->instanceId) == ie) room->instanceElementMap.Remove(ie->instanceId);
        if (destroyInstance && ie->instanceId != -14) destroyId = ie->instanceId;
    }
    ElementList_Unlink(layer->elements, element);
    element->layer = nullptr;
    LayerElement_Free(element);
    // The Destroy event runs once the element is gone, so that whatever it
    // does to this layer finds the list consistent.
    if (destroyId >= 0) {
        // The instance is looked up by the id saved earlier, since the element's record has been
        // reset by now.
        if (CInstance* instance = InstanceHash::Find(destroyId)) Command_DestroyInstance(instance, true);
    }
}

void Room_DeleteElement(Room* room, int32_t elementId, bool dropEmptyDynamicLayer, bool destroyInstance) {
    RoomLayer* layer = nullptr;
    LayerElement* element = Room_FindElementById(room, elementId, &layer);
    if (!element || !layer) return;
    LayerElement_Delete(room, layer, element, destroyInstance);
    if (dropEmptyDynamicLayer && layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void Layer_BuildElement(Room* room, RoomLayer* layer, LayerElement* element) {
    // The built flag makes repeated calls harmless. An instance element whose instance does not
    // exist yet stays unbuilt, so a later pass tries it again.
    if (!room || !layer || !element || element->built) return;
    switch (element->kind) {
    case kLayerElementInstance:
        Layer_BindInstanceElement(room, layer, static_cast<InstanceElement*>(element));
        break;
    case kLayerElementOldTileLayer:
        OldTileLayer_Build(room, layer, static_cast<OldTileLayerElement*>(element));
        break;
    case kLayerElementBackground:
    case kLayerElementSprite:
    case kLayerElementTilemap:
    case kLayerElementParticleSystem:
    case kLayerElementTile:
        // These kinds need no setup beyond the flag.
        element->built = 1;
        break;
    default:
        break;
    }
}

// Undoes a build but keeps the element, its place and its tile table, so that Layer_BuildElement
// can build it again.
void LayerElement_Release(LayerElement* element) {
    if (!element) return;
    if (InstanceElement* ie = AsInstanceElement(element)) {
        // Looked up by id rather than through ie->instance, so an instance that has left the hash
        // is not touched.
        if (CInstance* instance = InstanceHash::Find(ie->instanceId)) {
            instance->instanceFlags &= ~kInstanceOnLayer;
            instance->layerId = -1;
        }
        ie->instance = nullptr;
    } else if (element->kind == kLayerElementOldTileLayer) {
        auto* e = static_cast<OldTileLayerElement*>(element);
        for (TileBlock* b = e->blocks.first; b;) {
            TileBlock* next = b->next;
            TileBlock_Free(b);
            b = next;
        }
        // The blocks are back in their pool. Without this reset LayerElement_Free would give them
        // back a second time.
        e->blocks = TileBlockList();
    }
    element->built = 0;
}

void OldTileLayer_Build(Room* room, RoomLayer* layer, OldTileLayerElement* element) {
    if (!room || !layer || !element) return;
    const int32_t count = element->tiles ? element->tableCount : 0;
    TileBlock* block = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // A new block starts at every multiple of kTileBlockSlots: tile 0 fills slot 0 of the
        // first block, and tile kTileBlockSlots fills slot 0 of the second. Blocks are appended,
        // so those of an earlier build must have been released.
        if (i % kTileBlockSlots == 0) {
            block = TileBlock_Alloc();
            if (!block) break;
            block->prev = element->blocks.last;
            if (element->blocks.last)
                element->blocks.last->next = block;
            else
                element->blocks.first = block;
            element->blocks.last = block;
            ++element->blocks.count;
        }
        Tile_FromTemplate(element->tiles[i], block->slots[i % kTileBlockSlots]);
        ++block->used;
    }
    element->tileCount = count;
    element->built = 1;
}

// ---------------------------------------------------------------------------
// Rooms

void Room_BuildLayers(Room* room) {
    // Elements are bound first, so that instances listed on a layer get that layer. The pass over
    // all instances after it then skips those, by their on-layer flag, and places only the rest.
    if (!Version2Mode || !room) return;
    for (RoomLayer* layer = room->layers.first; layer; layer = layer->next)
        for (LayerElement* e = layer->elements.first; e;) {
            LayerElement* next = e->next;  // binding may drop another element
            if (!e->built) Layer_BuildElement(room, layer, e);
            e = next;
        }
    HashIterator it;
    for (CInstance* instance = InstanceHash::Table().IteratorFirst(&it); instance;
         instance = Hash<CInstance>::IteratorStep(&it))
        Layer_AddInstance(room, instance);
    // Binding leaves an element where it stands, even when its instance is deactivated, so the
    // order is put right at the end.
    for (RoomLayer* layer = room->layers.first; layer; layer = layer->next) Layer_SortDeactivatedToEnd(layer);
}

// Keeps all layers and elements, ready for another Room_BuildLayers. The script instance is
// deleted even when the room is null.
void Room_ReleaseLayers(Room* room) {
    if (room)
        for (RoomLayer* layer = room->layers.first; layer; layer = layer->next)
            for (LayerElement* e = layer->elements.first; e; e = e->next) LayerElement_Release(e);
    Layers_DestroyScriptInstance();
}

// Deletes elements without destroying their instances. Each pass takes the current first entry, as
// the one before it has been freed.
void Room_ClearLayers(Room* room) {
    if (!room) return;
    while (RoomLayer* layer = room->layers.first) {
        while (LayerElement* e = layer->elements.first) LayerElement_Delete(room, layer, e, false);
        Layer_Retire(room, layer);
    }
    // The maps are empty by now; this gives up their storage as well.
    room->layerMap.FreeSlots();
    room->elementMap.FreeSlots();
    room->instanceElementMap.FreeSlots();
    room->lastFoundElement = nullptr;
}

void Room_MoveLayers(Room* room) {
    if (!room) return;
    for (RoomLayer* layer = room->layers.first; layer; layer = layer->next) {
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        // Deactivated instance elements close the list; nothing after them animates.
        for (LayerElement* e = layer->elements.first; e; e = e->next) {
            if (e->kind == kLayerElementInstance) {
                const CInstance* instance = static_cast<InstanceElement*>(e)->instance;
                // Relies on the order that Layer_SortDeactivatedToEnd and
                // Layer_UpdateInstanceActivation keep.
                if (instance && instance->IsDeactivated()) break;
            }
            LayerElement_Animate(e);
        }
    }
}

// ---------------------------------------------------------------------------
// Instances on layers

void Layer_AddInstance(Room* room, CInstance* instance) {
    // The on-layer flag makes a second call do nothing, so Room_BuildLayers can offer every
    // instance.
    if (!Version2Mode || !room || !instance || (instance->instanceFlags & kInstanceOnLayer)) return;
    // A layer id that names no layer of this room is not an error; the instance is then placed by
    // depth.
    if (instance->layerId != -1) {
        if (RoomLayer* layer = Room_FindLayerById(room, instance->layerId)) {
            Layer_AddInstanceToLayer(room, layer, instance);
            return;
        }
    }
    const int32_t depth = Real_ToInt32(instance->depth);
    RoomLayer* layer = Layer_FindAtDepth(room, depth, true);
    if (!layer) layer = Layer_CreateDynamic(room, depth);
    Layer_AddInstanceToLayer(room, layer, instance);
}

// Binds the instance to its element, making one if the room has none for its id, and gives the
// instance the layer's depth. An instance of depth 37 put on a layer of depth 100 comes out with
// depth 100.
void Layer_AddInstanceToLayer(Room* room, RoomLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || (instance->instanceFlags & kInstanceOnLayer)) return;
    InstanceElement* element = room->instanceElementMap.Find(instance->id);
    const bool reused = element != nullptr;
    if (element) {
        // An element without an instance, such as one that LayerElement_Release has unbound, waits
        // for its instance and is used again. One that is already bound is reported and left as it
        // is.
        if (element->instance) {
            Console_Debug()->Output("Attempting to add instance %d multiple times to a layer\n", instance->id);
            return;
        }
    } else {
        element = InstanceElement_Alloc();
        // Nothing on the instance has changed yet, so it simply stays off the layer.
        if (!element) return;
        element->id = LayerElement_NextId();
        element->instanceId = instance->id;
    }
    element->instance = instance;
    instance->instanceFlags |= kInstanceOnLayer;
    instance->layerId = layer->id;
    instance->depth = static_cast<float>(layer->depth);
    element->built = 1;
    if (!reused) {
        // A deactivated instance goes straight to the end, an active one to the front.
        Layer_LinkElement(room, layer, element, instance->IsDeactivated());
    } else if (element->layer != layer) {
        // The element follows the instance to the layer named, so that the
        // instance's layer id and its element agree when it is removed.
        Layer_MoveElement(room, element, layer);
    } else if (instance->IsDeactivated()) {
        Layer_UpdateInstanceActivation(room, instance);
    }
}

// Ties an element already on a layer to the live instance of its id. Unlike
// Layer_AddInstanceToLayer it does not move the element and leaves the instance's depth alone.
void Layer_BindInstanceElement(Room* room, RoomLayer* layer, InstanceElement* element) {
    if (!room || !layer || !element) return;
    CInstance* instance = InstanceHash::Find(element->instanceId);
    if (!instance) return;
    if ((instance->instanceFlags & kInstanceOnLayer) && instance->layerId != -1) {
        if (RoomLayer* other = Room_FindLayerById(room, instance->layerId)) {
            for (LayerElement* e = other->elements.first; e; e = e->next) {
                InstanceElement* ie = AsInstanceElement(e);
                // Finds the element that held this instance until now; an instance may have only
                // one, so that one is dropped. Its instance map entry is replaced at the end.
                if (!ie || ie == element || ie->instance != instance) continue;
                ElementList_Unlink(other->elements, ie);
                room->elementMap.Remove(ie->id);
                Room_ForgetFoundElement(room, ie);
                LayerElement_Free(ie);
                // The walk must stop here, since e has just been freed.
                break;
            }
        }
    }
    element->instance = instance;
    instance->instanceFlags |= kInstanceOnLayer;
    instance->layerId = layer->id;
    element->built = 1;
    // The id names the element now bound, not one just dropped.
    if (element->layer) room->instanceElementMap.Insert(element->instanceId, element);
}

// Layer_RemoveInstanceElement does the work. If the recorded layer does not exist, the instance is
// just marked as being on none.
void Layer_RemoveInstance(Room* room, CInstance* instance) {
    if (!instance || !(instance->instanceFlags & kInstanceOnLayer)) return;
    if (RoomLayer* layer = Room_FindLayerById(room, instance->layerId)) {
        Layer_RemoveInstanceElement(room, layer, instance);
        return;
    }
    instance->layerId = -1;
    instance->instanceFlags &= ~kInstanceOnLayer;
}

namespace {

// Steps 3 and 4 of taking an element off its layer.
void RemoveElementOfInstance(Room* room, RoomLayer* layer, InstanceElement* element, int32_t instanceId) {
    // Both ids are needed as keys, so the maps are updated before the element is freed.
    room->elementMap.Remove(element->id);
    room->instanceElementMap.Remove(instanceId);
    ElementList_Unlink(layer->elements, element);
    Room_ForgetFoundElement(room, element);
    LayerElement_Free(element);
    // The layer may be gone after this line, so callers must not use it again. A layer that is
    // already being destroyed is left to the call destroying it.
    if (layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

}  // namespace

void Layer_RemoveInstanceElement(Room* room, RoomLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !(instance->instanceFlags & kInstanceOnLayer)) return;
    InstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (!element || !element->layer) return;
    // The instance and its element disagree about the layer. Unlinking from the wrong list would
    // damage it, so this is reported and nothing changes.
    if (element->layer != layer) {
        Console_Debug()->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                                layer->id);
        return;
    }
    instance->instanceFlags &= ~kInstanceOnLayer;
    instance->layerId = -1;
    RemoveElementOfInstance(room, layer, element, instance->id);
}

// Works from the id alone and never looks at the instance: if it still exists, its on-layer flag
// and layer id keep their values.
void Room_RemoveInstanceIdFromLayer(Room* room, RoomLayer* layer, int32_t instanceId) {
    if (!room || !layer || instanceId == -1) return;
    InstanceElement* element = room->instanceElementMap.Find(instanceId);
    if (!element || !element->layer) return;
    if (element->layer != layer) {
        Console_Debug()->Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                                layer->id);
        return;
    }
    RemoveElementOfInstance(room, layer, element, instanceId);
}

// Answers from the element map rather than the instance's own layer id, so it works for ids that
// have no live instance.
int32_t Room_FindInstanceLayerId(Room* room, int32_t instanceId) {
    if (!room) return -1;
    InstanceElement* element = room->instanceElementMap.Find(instanceId);
    return element && element->layer ? element->layer->id : -1;
}

// Makes the layer follow a depth changed on the instance, either by moving a layer that holds
// nothing else or by moving the instance to another layer.
void Layer_InstanceDepthChanged(Room* room, CInstance* instance) {
    if (!room || !instance || !(instance->instanceFlags & kInstanceOnLayer)) return;
    RoomLayer* layer = Room_FindLayerById(room, instance->layerId);
    if (!layer) return;
    const int32_t depth = Real_ToInt32(instance->depth);
    if (depth == layer->depth) return;
    // For a small change the whole layer moves, which spares freeing and remaking it. From depth
    // 100 to 110 the difference is 10 and the layer goes along; to 130 it is 30 and the instance
    // changes layers.
    if (std::fabs(static_cast<double>(instance->depth) - static_cast<double>(layer->depth)) < 20.0 && layer->dynamic &&
        layer->elements.count == 1) {
        InstanceElement* only = AsInstanceElement(layer->elements.first);
        if (only && only->instance == instance) Layer_SetDepth(room, layer, depth, true);
        return;
    }
    Layer_RemoveInstance(room, instance);
    // With no layer id, Layer_AddInstance goes by depth instead of choosing a layer by id.
    instance->layerId = -1;
    Layer_AddInstance(room, instance);
}

// Moves the element to the end or the front of its layer by the instance's present state, so the
// activation flag must be set before the call.
void Layer_UpdateInstanceActivation(Room* room, CInstance* instance) {
    if (!Version2Mode || !room || !instance || !(instance->instanceFlags & kInstanceOnLayer)) return;
    RoomLayer* layer = Room_FindLayerById(room, instance->layerId);
    if (!layer) return;
    InstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (!element || !element->layer) return;
    // The element is moved within the layer that holds it.
    LayerElementList& list = element->layer->elements;
    ElementList_Unlink(list, element);
    if (instance->IsDeactivated())
        ElementList_PushBack(list, element);
    else
        ElementList_PushFront(list, element);
}

void Layer_SortDeactivatedToEnd(RoomLayer* layer) {
    if (!layer) return;
    LayerElementList& list = layer->elements;
    LayerElement* e = list.last;
    // Walks from the back, and moved elements land behind the walk, so none is met twice. The
    // deactivated ones end up in reverse order: d1 a d2 becomes a d2 d1.
    for (int32_t i = list.count; i > 0 && e; --i) {
        LayerElement* prev = e->prev;
        const InstanceElement* ie = AsInstanceElement(e);
        if (ie && ie->instance && ie->instance->IsDeactivated()) {
            ElementList_Unlink(list, e);
            ElementList_PushBack(list, e);
        }
        e = prev;
    }
}

// Starts at the end, where the deactivated instances stand, and stops at the first active one.
// Elements of other kinds and unbound ones are passed over. The elements themselves are not moved
// here.
void Layer_ActivateInstances(RoomLayer* layer) {
    if (!layer) return;
    for (LayerElement* e = layer->elements.last; e; e = e->prev) {
        InstanceElement* ie = AsInstanceElement(e);
        if (!ie || !ie->instance) continue;
        if (!ie->instance->IsDeactivated()) break;
        ie->instance->SetActivationFlag(false);
        // The check keeps an instance from being listed twice when its state changes more than
        // once.
        if (!ActivatedList.Contains(ie->instance)) ActivatedList.Add(ie->instance);
    }
}

// The mirror of Layer_ActivateInstances: it starts at the front, where the active instances stand,
// and stops at the first deactivated one.
void Layer_DeactivateInstances(RoomLayer* layer) {
    if (!layer) return;
    for (LayerElement* e = layer->elements.first; e; e = e->next) {
        InstanceElement* ie = AsInstanceElement(e);
        if (!ie || !ie->instance) continue;
        if (ie->instance->IsDeactivated()) break;
        ie->instance->SetActivationFlag(true);
        if (!ActivatedList.Contains(ie->instance)) ActivatedList.Add(ie->instance);
    }
}
