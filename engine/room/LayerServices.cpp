// The layer side of the room services.
#include "engine/room/LayerServices.h"

#include "engine/code/IntegerHelpers.h"
#include "engine/room/Layers.h"

namespace {

// Answers the room code's layer questions by forwarding to the layer store, which keeps all the
// state; this class has none of its own. Layers leave here as a copied id, depth and dynamic flag,
// never as pointers, and a layer that is not found gives false. Instances are tied to layers by
// their on-layer flag and layer id, which the store reads and keeps up to date. Carrying an
// instance between rooms is the one job with steps of its own: drop the old element, clear the
// tie, then place by name or depth.
bool Describe(const RoomLayer* layer, RoomLayerInfo& out) {
    if (!layer) return false;
    out = RoomLayerInfo{layer->id, layer->depth, layer->dynamic != 0};
    return true;
}

}  // namespace

void LayerRoomServices::ClearLayers(Room* room) { Room_ClearLayers(room); }

void LayerRoomServices::UpdateLayers(Room* room) { Room_MoveLayers(room); }

int32_t LayerRoomServices::FindInstanceLayerId(Room* room, int32_t instanceId) {
    return Room_FindInstanceLayerId(room, instanceId);
}

bool LayerRoomServices::FindLayerById(Room* room, int32_t layerId, RoomLayerInfo& out) {
    return Describe(Room_FindLayerById(room, layerId), out);
}

bool LayerRoomServices::FindLayerByName(Room* room, const char* name, RoomLayerInfo& out) {
    return Describe(Room_FindLayerByName(room, name), out);
}

void LayerRoomServices::AddInstanceToLayer(Room* room, CInstance* instance, int32_t layerId) {
    Layer_AddInstanceToLayer(room, Room_FindLayerById(room, layerId), instance);
}

void LayerRoomServices::AddInstance(Room* room, CInstance* instance) { Layer_AddInstance(room, instance); }

void LayerRoomServices::RemoveInstance(Room* room, CInstance* instance) { Layer_RemoveInstance(room, instance); }

void LayerRoomServices::UpdateInstanceActivation(Room* room, CInstance* instance, bool) {
    // The instance's own flag decides; the room calls after setting it.
    Layer_UpdateInstanceActivation(room, instance);
}

void LayerRoomServices::MoveInstanceToDepth(Room* room, CInstance* instance) {
    Layer_InstanceDepthChanged(room, instance);
}

const char* LayerRoomServices::InstanceLayerName(Room* room, CInstance* instance) {
    if (!instance || !(instance->instanceFlags & kInstanceOnLayer)) return nullptr;
    const RoomLayer* layer = Room_FindLayerById(room, instance->layerId);
    // A dynamic layer gives null, and PlaceCarriedInstance places an instance by its depth when
    // the layer name is null.
    return layer && !layer->dynamic ? layer->name : nullptr;
}

void LayerRoomServices::PlaceCarriedInstance(Room* room, CInstance* instance, const char* layerName) {
    if (!room || !instance) return;
    // An instance of this room that took the carried state leaves its element
    // here; the carried flags and layer id may describe the room it came from.
    InstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (element && element->instance == instance && element->layer) {
        // Layer_RemoveInstance goes by the flag and the layer id, so both are first made to match
        // the element found in this room.
        instance->instanceFlags |= kInstanceOnLayer;
        instance->layerId = element->layer->id;
        Layer_RemoveInstance(room, instance);
    }
    instance->instanceFlags &= ~kInstanceOnLayer;
    instance->layerId = -1;
    if (!layerName) {
        Layer_AddInstance(room, instance);
        return;
    }
    RoomLayer* layer = Room_FindLayerByName(room, layerName);
    // A layer made here is not dynamic, so it stays when its last instance leaves.
    if (!layer) layer = Layer_Create(room, Real_ToInt32(instance->depth), layerName);
    Layer_AddInstanceToLayer(room, layer, instance);
}

void LayerRoomServices::ReleaseLayers(Room* room) { Room_ReleaseLayers(room); }

void LayerRoomServices::BuildLayers(Room* room) { Room_BuildLayers(room); }
