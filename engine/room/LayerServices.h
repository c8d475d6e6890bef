// The layer side of the room services: what the room code asks of layers
// (engine/room/Room.h, RoomServices) answered by the layer store. The runner's
// room services derive from this class and add the rest.
#pragma once

#include "engine/room/Room.h"

class LayerRoomServices : public RoomServices {
public:
    void ClearLayers(Room* room) override;
    void UpdateLayers(Room* room) override;
    int32_t FindInstanceLayerId(Room* room, int32_t instanceId) override;
    bool FindLayerById(Room* room, int32_t layerId, RoomLayerInfo& out) override;
    bool FindLayerByName(Room* room, const char* name, RoomLayerInfo& out) override;
    void AddInstanceToLayer(Room* room, CInstance* instance, int32_t layerId) override;
    void AddInstance(Room* room, CInstance* instance) override;
    void RemoveInstance(Room* room, CInstance* instance) override;
    void UpdateInstanceActivation(Room* room, CInstance* instance, bool active) override;
    void MoveInstanceToDepth(Room* room, CInstance* instance) override;
    const char* InstanceLayerName(Room* room, CInstance* instance) override;
    void PlaceCarriedInstance(Room* room, CInstance* instance, const char* layerName) override;
    void ReleaseLayers(Room* room) override;
    void BuildLayers(Room* room) override;
};
