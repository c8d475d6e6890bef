// Saved games through the real start-up: a layer-format game whose rows save
// the running game to a file with game_save (a room with a background, a
// 2 x 3 tilemap and a tile element, a view camera, a persistent room left
// earlier), change it, load the file with game_load (both built-ins called by
// the indices bound to their names) and find everything back in the next
// frame: values, instances and their ids, the id counter, cells, the camera
// and the stored room. The saved file cut at every byte of its cameras and
// rooms is refused without touching the running room. A game saved into a
// buffer with game_save_buffer comes back likewise from game_load_buffer.
// Loaded instances join their layers in the order of the instance id hash's
// 512 buckets; a second game_load of a missing file says it is missing, and a
// save into no buffer says nothing.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/builtins/GameSave.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/graphics/Camera.h"
#include "engine/io/ByteStream.h"
#include "engine/object/InstanceCaches.h"
#include "engine/object/InstanceSave.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/Layers.h"
#include "engine/room/RoomSwitch.h"
#include "engine/variable/GameStateVariables.h"
#include "engine/variable/VariableServices.h"

namespace wiring_save_load {

struct Seen {
    int32_t stage = 0;
    int32_t thingObject = -1;
    int32_t thingId = -1;
    int32_t savedCounter = 0;
    size_t saveSize = 0;
    int32_t cutsRefused = 0;
    int32_t cutsTried = 0;
    bool roomKeptThroughCuts = true;
    // After the load
    int32_t score = -1;
    float saverX = -1, thingX = -1, cameraX = -1;
    int32_t things = -1;
    bool thingIdKept = false, laterThingGone = false;
    int32_t cachedBeforeLoad = 0;
    bool cacheHoldsOnlyLiveInstances = false;
    int32_t nextId = -1;
    uint32_t cell = 0;
    int32_t backgrounds = 0, tiles = 0, tilemapWidth = 0, tilemapHeight = 0;
    bool keptRoomStored = false;
    float keeperXStored = -1;
    std::string queuedTwice;
    // Back in the persistent room
    float keeperXBack = -1;
    int32_t roomBack = -1;
};
Seen g_seen;
int32_t g_laterThingId = -1;

TilemapElement* FindTilemap() {
    RoomLayer* layer = CurrentRoom ? Room_FindLayerByName(CurrentRoom, "Tiles") : nullptr;
    for (LayerElement* e = layer ? layer->elements.first : nullptr; e; e = e->next)
        if (e->kind == kLayerElementTilemap) return static_cast<TilemapElement*>(e);
    return nullptr;
}

Camera* ViewCamera() { return CurrentRoom ? CameraManager_GetCamera(CurrentRoom->views[0].camera) : nullptr; }

int32_t CountThings() {
    int32_t n = 0;
    for (CInstance* i = CurrentRoom->activeInstances.first; i; i = i->next)
        if (i->objectIndex == g_seen.thingObject) ++n;
    return n;
}

// The saved-game built-ins as compiled code reaches them: by the index bound
// to their names at load.
enum Ref { kGameSave, kGameLoad, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"game_save", -7}, {"game_load", -7}};

void CallWithText(Ref ref, CInstance* self, const char* text) {
    ScriptValue result, arg;
    result.InitUnset();
    arg.InitUnset();
    arg.SetString(text);
    ScriptValue* args[1] = {&arg};
    CallBuiltinByIndex(self, self, result, 1, g_refs[ref].index, args);
    arg.Free();
    result.Free();
}

// The bytes of the saved file.
std::vector<uint8_t> ReadSave(const char* name) {
    const std::string path = std::string(VariableServices_Runner().SavePrefix()) + name;
    const std::string text = e2e::ReadFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Loads every cut of the save from the start of its cameras to the end of its
// rooms; each must be refused and leave the running room and this instance as
// they are. (Cut in the virtual keys, the rooms before them are whole and
// replace the running ones, as any section before a failure stays applied.)
void TryCuts(CInstance* self, const std::vector<uint8_t>& bytes) {
    // The header: 14 words, the 8-byte health and three captions (as saved).
    size_t start = 14 * 4 + 8;
    for (SharedString* c : {g_GameState.captionScore, g_GameState.captionLives, g_GameState.captionHealth})
        start += (c && c->text ? std::strlen(c->text) : 0) + 1;
    ByteStream stream;
    ByteStreamSaveBuffer globals(stream, 0);
    Variable_Global_Serialise(globals);
    start += size_t(globals.End());
    Room* room = CurrentRoom;
    const size_t keys = bytes.size() - (8 + 128 * 44);  // the keys' tag, count and 128 slots
    for (size_t n = start; n < keys; ++n) {
        ++g_seen.cutsTried;
        if (!SaveGame_LoadFromBytes(bytes.data(), n)) ++g_seen.cutsRefused;
        if (CurrentRoom != room || InstanceHash::Find(self->id) != self || RoomWorkingCopies_Get(1) != room)
            g_seen.roomKeptThroughCuts = false;
    }
}

void KeeperStep(CInstance* self, CInstance*) {
    if (g_seen.stage == 0) {
        self->x = 77.0f;
        g_seen.stage = 1;
        Command_GotoRoom(1);
    } else if (g_seen.stage == 4) {
        g_seen.keeperXBack = self->x;
        g_seen.roomBack = Runner_CurrentRoomIndex();
        g_seen.stage = 5;
        rungame::EndGame(0);
    }
}

void SaverStep(CInstance* self, CInstance*) {
    if (g_seen.stage == 1) {
        g_GameState.score = 7;
        self->x = 50.0f;
        CInstance* thing = Command_CreateInstanceDepth(g_seen.thingObject, 10.0f, 20.0f, 0);
        g_seen.thingId = thing ? thing->id : -1;
        if (TilemapElement* map = FindTilemap()) map->cells[1] = 9;
        if (Camera* camera = ViewCamera()) camera->viewX = 30.0f;
        g_seen.savedCounter = InstanceIdCounter;
        CallWithText(kGameSave, self, "save1.sav");
        const std::vector<uint8_t> bytes = ReadSave("save1.sav");
        g_seen.saveSize = bytes.size();
        TryCuts(self, bytes);
        g_seen.stage = 2;
    } else if (g_seen.stage == 2) {
        g_GameState.score = 99;
        self->x = 200.0f;
        if (CInstance* thing = InstanceHash::Find(g_seen.thingId)) thing->x = 500.0f;
        CInstance* later = Command_CreateInstanceDepth(g_seen.thingObject, 1.0f, 1.0f, 0);
        g_laterThingId = later ? later->id : -1;
        if (TilemapElement* map = FindTilemap()) map->cells[1] = 3;
        if (Camera* camera = ViewCamera()) camera->viewX = 90.0f;
        // The activation cache now holds this room's instances, which the load frees.
        g_seen.cachedBeforeLoad = InstanceCaches_Active().count;
        CallWithText(kGameLoad, self, "save1.sav");
        CallWithText(kGameLoad, self, "save1.sav");
        g_seen.stage = 3;
    } else if (g_seen.stage == 3) {
        // The load was applied at the start of this frame: this is the saved saver.
        g_seen.cacheHoldsOnlyLiveInstances = true;
        for (int32_t i = 0; i < ActiveInstanceCache.list.count; ++i)
            if (!CurrentRoom->activeInstances.Contains(ActiveInstanceCache.list.items[i]))
                g_seen.cacheHoldsOnlyLiveInstances = false;
        g_seen.score = g_GameState.score;
        g_seen.saverX = self->x;
        CInstance* thing = InstanceHash::Find(g_seen.thingId);
        g_seen.thingIdKept = thing != nullptr && thing->objectIndex == g_seen.thingObject;
        g_seen.thingX = thing ? thing->x : -1;
        g_seen.laterThingGone = InstanceHash::Find(g_laterThingId) == nullptr;
        g_seen.things = CountThings();
        if (TilemapElement* map = FindTilemap()) {
            g_seen.cell = map->cells[1];
            g_seen.tilemapWidth = map->width;
            g_seen.tilemapHeight = map->height;
        }
        for (RoomLayer* l = CurrentRoom->layers.first; l; l = l->next)
            for (LayerElement* e = l->elements.first; e; e = e->next) {
                if (e->kind == kLayerElementBackground) ++g_seen.backgrounds;
                if (e->kind == kLayerElementTile) ++g_seen.tiles;
            }
        if (Camera* camera = ViewCamera()) g_seen.cameraX = camera->viewX;
        if (Room* kept = RoomWorkingCopies_Get(0)) {
            g_seen.keptRoomStored = kept != CurrentRoom;
            if (kept->activeInstances.first) g_seen.keeperXStored = kept->activeInstances.first->x;
        }
        CInstance* next = Command_CreateInstanceDepth(g_seen.thingObject, 0.0f, 0.0f, 0);
        g_seen.nextId = next ? next->id : -1;
        g_seen.stage = 4;
        Command_GotoRoom(0);
    }
}

class SaveLoadWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
    }

    void MakeGame() {
        g_seen = Seen{};
        g_laterThingId = -1;
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_keeper", {{kEventStep, 0, KeeperStep}});
        AddObject("o_saver", {{kEventStep, 0, SaverStep}});
        AddObject("o_thing");
        g_seen.thingObject = IndexOf(resources.objects, "o_thing");

        BackgroundDesc tileset;
        tileset.name = "bg_tiles";
        tileset.entryVersion = 2;
        tileset.tileWidth = tileset.tileHeight = 16;
        tileset.columns = 4;
        tileset.framesPerTile = 1;
        tileset.tileCount = 16;
        tileset.frameTime = 66666;
        for (int32_t i = 0; i < 16; ++i) tileset.tileIds.push_back(i);
        resources.backgrounds.push_back(tileset);

        RoomDesc& keep = AddRoom("r_keep");
        keep.persistent = true;
        keep.roomFormat = 2;
        RoomLayerDesc keepLayer;
        keepLayer.name = "Inst";
        keepLayer.id = 1;
        keepLayer.instanceIds = {Place(keep, "o_keeper", 5, 5).id};
        keep.layers = {keepLayer};

        RoomDesc& save = AddRoom("r_save", 640, 480);
        save.roomFormat = 2;
        save.flags = kRoomFlagViewsEnabled;
        RoomViewDesc view;
        view.visible = true;
        view.width = 320;
        view.height = 200;
        save.views.push_back(view);
        RoomLayerDesc backdrop;
        backdrop.name = "Back";
        backdrop.id = 10;
        backdrop.type = kLayerTypeBackground;
        backdrop.depth = 1000;
        backdrop.background.sprite = ResourceRef::Index(-1);
        RoomLayerDesc tiles;
        tiles.name = "Tiles";
        tiles.id = 11;
        tiles.type = kLayerTypeTiles;
        tiles.depth = 200;
        tiles.tileSet = "bg_tiles";
        tiles.width = 2;
        tiles.height = 3;
        tiles.cells = {1, 2, 3, 4, 5, 6};
        RoomLayerDesc assets;
        assets.name = "Assets";
        assets.id = 12;
        assets.type = kLayerTypeAssets;
        assets.depth = 100;
        assets.tiles.resize(1);
        assets.tiles[0].sprite = ResourceRef::Index(0);
        RoomLayerDesc instances;
        instances.name = "Inst";
        instances.id = 13;
        instances.instanceIds = {Place(save, "o_saver", 40, 40).id};
        save.layers = {backdrop, tiles, assets, instances};
        // Ids made at run time follow the placed ones.
        desc.header.lastInstanceId += 10;
    }
};

TEST_F(SaveLoadWiring, AGameSavedToAFileIsBackInTheFrameAfterItsLoad) {
    MakeGame();
    ASSERT_GE(desc.header.majorVersion, 2u);
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    ASSERT_EQ(g_seen.stage, 5) << output;
    EXPECT_TRUE(e2e::ReadFile(dir_ + "/wiring/save1.sav").size() == g_seen.saveSize) << "saved in the save area";
    EXPECT_GT(g_seen.saveSize, 0u);

    // Every cut from the cameras on was refused, the running room untouched.
    EXPECT_GT(g_seen.cutsTried, 100);
    EXPECT_EQ(g_seen.cutsRefused, g_seen.cutsTried);
    EXPECT_TRUE(g_seen.roomKeptThroughCuts);

    // The second load in the same frame was ignored with its warning.
    EXPECT_NE(output.find("WARNING: Load game being ignored due to load game already queued\n"), std::string::npos)
        << output;

    EXPECT_EQ(g_seen.cachedBeforeLoad, 3);
    EXPECT_TRUE(g_seen.cacheHoldsOnlyLiveInstances) << "the load left no freed instance in the activation cache";
    EXPECT_EQ(g_seen.score, 7);
    EXPECT_EQ(g_seen.saverX, 50.0f);
    EXPECT_TRUE(g_seen.thingIdKept);
    EXPECT_EQ(g_seen.thingX, 10.0f);
    EXPECT_TRUE(g_seen.laterThingGone) << output;
    EXPECT_EQ(g_seen.things, 1);
    EXPECT_EQ(g_seen.nextId, g_seen.savedCounter + 1) << "the next id follows the saved counter";
    EXPECT_EQ(g_seen.cell, 9u);
    EXPECT_EQ(g_seen.tilemapWidth, 2);
    EXPECT_EQ(g_seen.tilemapHeight, 3);
    EXPECT_EQ(g_seen.backgrounds, 1);
    EXPECT_EQ(g_seen.tiles, 1);
    EXPECT_EQ(g_seen.cameraX, 30.0f);
    EXPECT_TRUE(g_seen.keptRoomStored) << "the persistent room comes back as a stored room";
    EXPECT_EQ(g_seen.keeperXStored, 77.0f);
    EXPECT_EQ(g_seen.roomBack, 0);
    EXPECT_EQ(g_seen.keeperXBack, 77.0f);
}

// A saved game in a buffer through the real start-up: game_save_buffer
// writes it at the buffer's position, the game moves to another room and
// changes, and game_load_buffer from the saved position brings the saved room
// back in the next frame, the buffer's position past what the load read.
enum BufferRef { kBufferCreate, kBufferSeek, kBufferTell, kGameSaveBuffer, kGameLoadBuffer, kBufferRefCount };
BuiltinRefEntry g_bufferRefs[kBufferRefCount] = {{"buffer_create", -7},
                                                 {"buffer_seek", -7},
                                                 {"buffer_tell", -7},
                                                 {"game_save_buffer", -7},
                                                 {"game_load_buffer", -7}};

struct BufferSeen {
    int32_t stage = 0;
    double buffer = -1;
    double savedAt = -1, savedEnd = -1;  // the position before and after the save
    int32_t roomBeforeLoad = -1;
    // After the load
    int32_t score = -1, room = -1;
    float saverX = -1;
    double positionAfterLoad = -1;
    int32_t framesWithoutLoad = 0;
};
BufferSeen g_buffer;

double CallBuffer(BufferRef ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_bufferRefs[ref], self, args);
}
void DoBuffer(BufferRef ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    rungame::CallBound(g_bufferRefs[ref], self, args).Free();
}

void BufferSaverStep(CInstance* self, CInstance*) {
    if (g_buffer.stage == 0) {
        g_GameState.score = 7;
        self->x = 50.0f;
        // A grow buffer (type 1) of 16 bytes, alignment 1, with 4 bytes of the game's own first.
        g_buffer.buffer = CallBuffer(kBufferCreate, self, {16, 1, 1});
        DoBuffer(kBufferSeek, self, {g_buffer.buffer, 0, 4});
        g_buffer.savedAt = CallBuffer(kBufferTell, self, {g_buffer.buffer});
        DoBuffer(kGameSaveBuffer, self, {g_buffer.buffer});
        g_buffer.savedEnd = CallBuffer(kBufferTell, self, {g_buffer.buffer});
        g_GameState.score = 99;
        self->x = 200.0f;
        g_buffer.stage = 1;
        Command_GotoRoom(1);
    } else if (g_buffer.stage == 2) {
        // The load was applied at the start of this frame: this is the saved saver.
        g_buffer.score = g_GameState.score;
        g_buffer.saverX = self->x;
        g_buffer.room = Runner_CurrentRoomIndex();
        g_buffer.positionAfterLoad = CallBuffer(kBufferTell, self, {g_buffer.buffer});
        g_buffer.stage = 3;
        rungame::EndGame(0);
    }
}

void BufferLoaderStep(CInstance* self, CInstance*) {
    // A load that never comes leaves the game here: it ends with code 9.
    if (g_buffer.stage == 2 && ++g_buffer.framesWithoutLoad > 3) rungame::EndGame(9);
    if (g_buffer.stage != 1) return;
    g_buffer.roomBeforeLoad = Runner_CurrentRoomIndex();
    g_GameState.score = 55;
    DoBuffer(kGameLoadBuffer, self, {4242});  // no such buffer: a warning, nothing queued
    DoBuffer(kBufferSeek, self, {g_buffer.buffer, 0, g_buffer.savedAt});
    DoBuffer(kGameLoadBuffer, self, {g_buffer.buffer});
    g_buffer.stage = 2;
}

TEST_F(SaveLoadWiring, AGameSavedToABufferIsBackInTheFrameAfterItsLoad) {
    g_buffer = BufferSeen{};
    rungame::BindBuiltinRefs(g_bufferRefs);
    AddObject("o_saver", {{kEventStep, 0, BufferSaverStep}});
    AddObject("o_loader", {{kEventStep, 0, BufferLoaderStep}});
    Place(AddRoom("r_save"), "o_saver", 40, 40);
    Place(AddRoom("r_other"), "o_loader", 0, 0);
    desc.header.lastInstanceId += 10;

    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_bufferRefs) EXPECT_GE(r.index, 0) << r.name;
    ASSERT_EQ(g_buffer.stage, 3) << output;
    EXPECT_GE(g_buffer.buffer, 0);
    EXPECT_EQ(g_buffer.savedAt, 4);
    EXPECT_GT(g_buffer.savedEnd, 16) << "the grow buffer took the whole save";
    EXPECT_EQ(g_buffer.roomBeforeLoad, 1);
    EXPECT_EQ(g_buffer.room, 0);
    EXPECT_EQ(g_buffer.score, 7);
    EXPECT_EQ(g_buffer.saverX, 50.0f);
    EXPECT_EQ(g_buffer.positionAfterLoad, g_buffer.savedEnd) << "the load read the whole save";
    EXPECT_NE(output.find("WARNING: No buffer available for 4242\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("No buffer available for " + std::to_string(int(g_buffer.buffer)) + "\n"),
              std::string::npos)
        << output;
}


// ---------------------------------------------------------------------------
// Layers rebuilt after a load, and the load and save refusals

enum OrderRef { kOrderSave, kOrderLoad, kOrderSaveBuffer, kOrderRefCount };
BuiltinRefEntry g_orderRefs[kOrderRefCount] = {{"game_save", -7}, {"game_load", -7}, {"game_save_buffer", -7}};

constexpr int32_t kThingsOnTheLayer = 600;  // ids over more than 512 buckets

struct OrderSeen {
    int32_t stage = 0;
    int32_t thingObject = -1;
    // After the load: the instances on the layer in the order they joined it.
    std::vector<int32_t> joinOrder;
    bool elementIdsFollowTheOrder = true;
};
OrderSeen g_order;

void OrderSaverStep(CInstance* self, CInstance*) {
    if (g_order.stage == 0) {
        for (int32_t i = 0; i < kThingsOnTheLayer; ++i)
            Command_CreateInstanceLayer(g_order.thingObject, float(i), 0.0f, "Inst");
        rungame::CallBound(g_orderRefs[kOrderSave], self, {"order.sav"}).Free();
        rungame::CallBound(g_orderRefs[kOrderLoad], self, {"order.sav"}).Free();
        // While that load waits: a missing file says so first.
        rungame::CallBound(g_orderRefs[kOrderLoad], self, {"missing.sav"}).Free();
        rungame::CallBound(g_orderRefs[kOrderSaveBuffer], self, {4243}).Free();
        g_order.stage = 1;
    } else if (g_order.stage == 1) {
        // The saved saver, in the frame after the load. Active instances go to
        // the front of their layer as they join, their element ids rising.
        RoomLayer* layer = Room_FindLayerByName(CurrentRoom, "Inst");
        int32_t lastElementId = INT32_MAX;
        for (LayerElement* e = layer ? layer->elements.first : nullptr; e; e = e->next) {
            if (e->kind != kLayerElementInstance) continue;
            const InstanceElement* ie = static_cast<const InstanceElement*>(e);
            if (!ie->instance) continue;
            g_order.joinOrder.insert(g_order.joinOrder.begin(), ie->instance->id);
            if (e->id >= lastElementId) g_order.elementIdsFollowTheOrder = false;
            lastElementId = e->id;
        }
        g_order.stage = 2;
        rungame::EndGame(0);
    }
}

TEST_F(SaveLoadWiring, LoadedInstancesJoinTheirLayerInTheIdHashsBucketOrder) {
    g_order = OrderSeen{};
    rungame::BindBuiltinRefs(g_orderRefs);
    AddObject("o_saver", {{kEventStep, 0, OrderSaverStep}});
    AddObject("o_thing");
    g_order.thingObject = IndexOf(resources.objects, "o_thing");
    RoomDesc& room = AddRoom("r_order");
    room.roomFormat = 2;
    RoomLayerDesc instances;
    instances.name = "Inst";
    instances.id = 13;
    instances.instanceIds = {Place(room, "o_saver", 40, 40).id};
    room.layers = {instances};
    desc.header.lastInstanceId += 10;

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_order.stage, 2) << output;
    ASSERT_EQ(g_order.joinOrder.size(), size_t(kThingsOnTheLayer + 1));
    EXPECT_TRUE(g_order.elementIdsFollowTheOrder);
    // Bucket by bucket (id mod 512): the walk order of the id hash.
    for (size_t i = 1; i < g_order.joinOrder.size(); ++i)
        ASSERT_LE(g_order.joinOrder[i - 1] % 512, g_order.joinOrder[i] % 512)
            << "at " << i << ": " << g_order.joinOrder[i - 1] << " then " << g_order.joinOrder[i];

    // The second load names the missing file rather than the queue.
    EXPECT_NE(output.find("WARNING: Game load failed, "), std::string::npos) << output;
    EXPECT_NE(output.find("missing.sav not found\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Load game being ignored"), std::string::npos) << output;
    // A save into no buffer says nothing.
    EXPECT_EQ(output.find("No buffer available for 4243"), std::string::npos) << output;
}

}  // namespace wiring_save_load
