// Particle systems on room layers.
#include "engine/particle/ParticleLayers.h"

#include <cmath>

#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/RoomInstances.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/Layers.h"

namespace {

// Layer names remembered across a room change, one per system slot.
char** g_names = nullptr;
int32_t g_nameCount = 0;

// Layers sit at whole depths.
int32_t LayerDepth(float depth) {
    if (!(depth > -2147483520.0f)) return std::isnan(depth) ? 0 : INT32_MIN;
    if (depth >= 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(depth);
}

// The system's own element in the current room (with its layer), null when
// it has none there.
ParticleElement* OwnElement(int32_t system, const ParticleSystem* s, RoomLayer** layer) {
    if (layer) *layer = nullptr;
    if (s->layerElement < 0) return nullptr;
    RoomLayer* found = nullptr;
    LayerElement* e = Room_FindElementById(CurrentRoom, s->layerElement, &found);
    if (!e || e->kind != kLayerElementParticleSystem) return nullptr;
    auto* pe = static_cast<ParticleElement*>(e);
    if (pe->systemId != system) return nullptr;
    if (layer) *layer = found;
    return pe;
}

// A dynamic layer left empty goes, as one an instance leaves does: a system
// moved to a new depth every step must not pile up layers.
void DeleteOwnElement(int32_t system, ParticleSystem* s) {
    if (ParticleElement* e = OwnElement(system, s, nullptr)) Room_DeleteElement(CurrentRoom, e->id, true, false);
    s->layerElement = -1;
}

// A fresh element of the system added to the layer; -1 (nothing kept) when it could not be added.
int32_t AddToLayer(int32_t system, RoomLayer* layer) {
    ParticleElement* e = ParticleElement_Alloc();
    if (!e) return -1;
    e->systemId = system;
    const int32_t id = Layer_AddElement(CurrentRoom, layer, e, true);
    if (id < 0) LayerElement_Free(e);
    return id;
}

// The same on the dynamic layer at a depth of the current room, made when missing.
int32_t AddAtDepth(int32_t system, int32_t depth) {
    ParticleElement* e = ParticleElement_Alloc();
    if (!e) return -1;
    e->systemId = system;
    const int32_t id = Layer_AddElementAtDepth(CurrentRoom, depth, e, true, true);
    if (id < 0) LayerElement_Free(e);
    return id;
}

}  // namespace

int32_t ParticleLayer_NewElement(int32_t layerId) {
    RoomLayer* layer = nullptr;
    if (layerId != -1) {
        Room* target = Layer_TargetRoom();
        layer = target ? Room_FindLayerById(target, layerId) : nullptr;
        if (!layer) return -1;
        if (target != CurrentRoom) layer = nullptr;  // another room's layer: depth 0 here
    }
    return layer ? AddToLayer(-1, layer) : AddAtDepth(-1, 0);
}

void ParticleLayer_Attach(int32_t system, int32_t element, int32_t layerId, bool persistent) {
    ParticleSystem* s = ParticleSystem_Get(system);
    RoomLayer* layer = nullptr;
    LayerElement* e = Room_FindElementById(CurrentRoom, element, &layer);
    if (!s) {
        if (e) Room_DeleteElement(CurrentRoom, element, true, false);
        return;
    }
    if (e && e->kind == kLayerElementParticleSystem) static_cast<ParticleElement*>(e)->systemId = system;
    s->layerElement = e ? element : -1;
    s->destroyAtRoomChange = !persistent;
    if (layerId != -1 && layer) s->depth = static_cast<float>(layer->depth);
}

void ParticleLayer_Detach(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    DeleteOwnElement(system, s);
    s->destroyAtRoomChange = false;
}

void ParticleSystem_MoveToDepthLayer(int32_t system) {
    if (!Version2Mode) return;
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    DeleteOwnElement(system, s);
    s->layerElement = AddAtDepth(system, LayerDepth(s->depth));
}

int32_t ParticleSystem_GetLayer(int32_t system) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return -1;
    RoomLayer* layer = nullptr;
    return OwnElement(system, s, &layer) && layer ? layer->id : -1;
}

void ParticleSystem_SetLayer(int32_t system, int32_t layerId) {
    if (!Version2Mode) return;
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    DeleteOwnElement(system, s);
    Room* target = Layer_TargetRoom();
    RoomLayer* layer = target == CurrentRoom ? Room_FindLayerById(target, layerId) : nullptr;
    int32_t id = layer ? AddToLayer(system, layer) : -1;
    if (id >= 0) {
        s->depth = static_cast<float>(layer->depth);
    } else {
        id = AddAtDepth(system, LayerDepth(s->depth));
    }
    s->layerElement = id;
}

void ParticleLayer_ForgetNames() {
    for (int32_t i = 0; i < g_nameCount; ++i) MM_FREE(g_names[i]);
    MM_FREE(g_names);
    g_names = nullptr;
    g_nameCount = 0;
}

void ParticleSystem_BeforeRoomChange() {
    if (!Version2Mode) return;
    ParticleLayer_ForgetNames();
    const int32_t slots = ParticleSystem_TableSize();
    if (slots > 0) {
        g_names = static_cast<char**>(MM_ALLOC(sizeof(char*) * static_cast<size_t>(slots), true));
        g_nameCount = g_names ? slots : 0;
    }
    for (int32_t i = 0; i < slots; ++i) {
        ParticleSystem* s = ParticleSystem_Get(i);
        if (!s) continue;
        RoomLayer* layer = nullptr;
        ParticleElement* e = OwnElement(i, s, &layer);
        // A layer made for a depth is found again by depth, so only real names count.
        char* name = nullptr;
        if (layer && layer->name && layer->name[0] && !layer->dynamic) name = String_Duplicate(layer->name);
        if (e) Room_DeleteElement(CurrentRoom, e->id, true, false);
        s->layerElement = -1;
        if (s->destroyAtRoomChange) {
            MM_FREE(name);
            ParticleSystem_Destroy(i);
            continue;
        }
        if (i < g_nameCount) {
            g_names[i] = name;
        } else {
            MM_FREE(name);
        }
    }
}

void ParticleSystem_AttachAfterRoomStart() {
    if (!Version2Mode) {
        ParticleLayer_ForgetNames();
        return;
    }
    for (int32_t i = 0; i < ParticleSystem_TableSize(); ++i) {
        ParticleSystem* s = ParticleSystem_Get(i);
        if (!s || OwnElement(i, s, nullptr)) continue;
        const int32_t depth = LayerDepth(s->depth);
        int32_t id = -1;
        if (const char* name = i < g_nameCount ? g_names[i] : nullptr) {
            RoomLayer* layer = Room_FindLayerByName(CurrentRoom, name);
            if (!layer) layer = Layer_Create(CurrentRoom, depth, name);
            if (layer) id = AddToLayer(i, layer);
        }
        if (id < 0) id = AddAtDepth(i, depth);
        s->layerElement = id;
    }
    ParticleLayer_ForgetNames();
}
