// Shared set-up for the layer tests: the room fixture of the life-cycle tests
// with the layer store's room services installed, the layered-rooms switch on,
// the global layer counters saved and restored, the debug console recorded,
// and helpers that read layer and element orders and check list links.
#pragma once

#include "tests/engine/room/LifecycleTestSupport.h"

#include <string>
#include <vector>

#include "engine/room/LayerServices.h"
#include "engine/room/Layers.h"

namespace layertest {

using namespace roomtest;

class LayersTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        m_oldServices = Room_SetServices(&layerServices);
        m_oldDebug = Console_SetDebug(&debug);
        Version2Mode = 1;
        m_fileHighest = Layers_FileHighestId;
        m_lastIssued = Layers_LastIssuedId;
        m_nextElement = Layers_NextElementId;
        m_target = Layers_TargetRoomIndex;
        objects.Add(0, 0);
    }

    void TearDown() override {
        for (Room* r : extraRooms) {
            Room_ClearLayers(r);
            Room_Destroy(r);
        }
        extraRooms.clear();
        // The room's layers go with it while the services are still the store's.
        if (room) Room_Destroy(room);
        room = nullptr;
        ActivatedList.count = 0;
        Layers_FileHighestId = m_fileHighest;
        Layers_LastIssuedId = m_lastIssued;
        Layers_NextElementId = m_nextElement;
        Layers_TargetRoomIndex = m_target;
        Console_SetDebug(m_oldDebug);
        Room_SetServices(m_oldServices);
        RoomTest::TearDown();
    }

    Room* ExtraRoom() {
        Room* r = Room_Create();
        extraRooms.push_back(r);
        return r;
    }

    // An instance at this depth, linked into the room and put on a layer as
    // instance creation does.
    CInstance* Make(float depth) {
        CInstance* i = new CInstance(0.0f, 0.0f, Instance_NextId(), 0, true);
        i->depth = depth;
        Room_InsertInstance(room, i);
        Layer_AddInstance(room, i);
        return i;
    }

    static std::vector<int32_t> LayerIds(const Room* r) {
        std::vector<int32_t> ids;
        for (const RoomLayer* l = r->layers.first; l; l = l->next) ids.push_back(l->id);
        return ids;
    }
    static std::vector<int32_t> ElementIds(const RoomLayer* layer) {
        std::vector<int32_t> ids;
        for (const LayerElement* e = layer->elements.first; e; e = e->next) ids.push_back(e->id);
        return ids;
    }
    // Checks both directions of a layer's element links and its count.
    static void ExpectListSound(const RoomLayer* layer) {
        int32_t n = 0;
        const LayerElement* prev = nullptr;
        for (const LayerElement* e = layer->elements.first; e; e = e->next) {
            EXPECT_EQ(e->prev, prev);
            EXPECT_EQ(e->layer, layer);
            prev = e;
            ++n;
        }
        EXPECT_EQ(layer->elements.last, prev);
        EXPECT_EQ(layer->elements.count, n);
    }
    static void ExpectLayersSound(const Room* r) {
        int32_t n = 0;
        const RoomLayer* prev = nullptr;
        for (const RoomLayer* l = r->layers.first; l; l = l->next) {
            EXPECT_EQ(l->prev, prev);
            if (prev) {
                EXPECT_LE(prev->depth, l->depth);
            }
            prev = l;
            ++n;
            ExpectListSound(l);
        }
        EXPECT_EQ(r->layers.last, prev);
        EXPECT_EQ(r->layers.count, n);
        EXPECT_EQ(r->layerMap.Count(), n);
    }
    InstanceElement* ElementOf(const CInstance* instance) { return room->instanceElementMap.Find(instance->id); }

    LayerRoomServices layerServices;
    RecordingConsole debug;
    std::vector<Room*> extraRooms;

private:
    RoomServices* m_oldServices = nullptr;
    tagIConsole* m_oldDebug = nullptr;
    int32_t m_fileHighest = 0;
    int32_t m_lastIssued = 0;
    int32_t m_nextElement = 0;
    int32_t m_target = -1;
};

}  // namespace layertest
