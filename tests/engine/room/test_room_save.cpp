// Room records of saved games: a room with backgrounds, views, legacy tiles,
// layers (a background, a 2 x 3 tilemap and a tile element on one layer) and
// active and deactivated instances written and read back into a new record;
// the layer groups as written; records cut at every byte and counts too large
// for the bytes left refused without a read past the end.
#include "tests/engine/room/LayerTestSupport.h"

#include <cstring>
#include <vector>

#include "engine/io/ByteStream.h"
#include "engine/object/InstanceSave.h"
#include "engine/room/LayerElements.h"
#include "engine/room/LayerLoad.h"
#include "engine/room/RoomSave.h"
#include "engine/room/Tilemaps.h"

namespace test_room_save {

using namespace layertest;

class RoomSaveTest : public LayersTest {
protected:
    void TearDown() override {
        for (Room* r : loaded) RoomSave_Discard(r);
        loaded.clear();
        Room_ClearLayers(room);
        Layers_DestroyScriptInstance();
        LayerLoad_FreeSavedNames();
        LayersTest::TearDown();
    }

    // The room the tests save: settings, a background slot, a view, two
    // legacy tiles, three layers and three instances (one deactivated).
    void Fill() {
        Room_SetCaption(room, "Saved room");
        room->width = 800;
        room->height = 600;
        room->speed = 45;
        room->persistent = 1;
        room->colour = 0x123456;
        room->showColour = 0;
        room->backgrounds[2].visible = 1;
        room->backgrounds[2].index = 5;
        room->backgrounds[2].x = 12.5f;
        room->backgrounds[2].hspeed = -1.5f;
        room->backgrounds[2].htiled = 0;
        room->backgrounds[2].alpha = 0.25f;
        room->backgrounds[2].blend = 0x00FF00;
        room->viewsEnabled = 1;
        room->views[1].visible = 1;
        room->views[1].xview = 10.75f;
        room->views[1].wview = 320.5f;
        room->views[1].hport = 200;
        room->views[1].angle = 30.0f;
        room->views[1].object = 4;
        room->views[1].camera = 3;
        for (int i = 0; i < 2; ++i) {
            RoomTile t;
            t.x = 16.0f * float(i);
            t.background = 2 + i;
            t.width = 16;
            t.height = 8;
            t.depth = 1000.0f;
            t.visible = uint8_t(i);
            ASSERT_GE(Room_TileAdd(room, t), 0);
        }
        tileIds = {room->tiles[0].id, room->tiles[1].id};

        RoomLayer* mix = Layer_Create(room, 100, "Mix");
        ASSERT_NE(mix, nullptr);
        mixId = mix->id;
        auto* bg = BackgroundElement_Alloc();
        bg->data = BackgroundElementData_Create();
        bg->data->sprite = 9;
        bg->data->stretch = true;
        bg->data->alpha = 0.5f;
        Layer_AddElement(room, mix, bg, false);
        auto* map = TilemapElement_Alloc();
        ASSERT_TRUE(Tilemap_AllocateCells(map, 2, 3));
        for (uint32_t c = 0; c < 6; ++c) map->cells[c] = c + 1;
        map->cells[4] |= kTileMirrorBit;
        map->tileset = 7;
        map->x = 8.0f;
        map->frame = 2.0f;
        map->mask = 0x3FFu;
        Layer_AddElement(room, mix, map, false);
        auto* tile = TileElement_Alloc();
        tile->visible = true;
        tile->sprite = 11;
        tile->width = 24;
        tile->left = 4;
        tile->blend = 0x0000FF;
        Layer_AddElement(room, mix, tile, false);
        ASSERT_NE(Layer_Create(room, 0, "Inst"), nullptr);
        ASSERT_NE(Layer_Create(room, 200, "Empty"), nullptr);
        ASSERT_EQ(room->layers.count, 3);

        RoomLayer* instLayer = Room_FindLayerByName(room, "Inst");
        for (float depth : {5.0f, -5.0f, 0.0f}) {
            CInstance* i = new CInstance(0.0f, 0.0f, Instance_NextId(), 0, true);
            i->depth = depth;
            room->activeInstances.InsertByDepth(i);
            InstanceHash::Insert(i->id, i);
            Layer_AddInstanceToLayer(room, instLayer, i);
            i->x = depth * 10.0f;
            ids.push_back(i->id);
        }
        // The last one is deactivated.
        CInstance* off = InstanceHash::Find(ids[2]);
        ASSERT_NE(off, nullptr);
        off->instanceFlags |= kInstanceDeactivated;
        Room_ActivationChanged[kDeactivatedSetChanged] = true;
        Room_ApplyActivation(room);
        ASSERT_EQ(room->inactiveInstances.count, 1);
    }

    // The room's record, as bytes.
    std::vector<uint8_t> Save(const Room* r) {
        ByteStream stream;
        ByteStreamSaveBuffer w(stream, 0);
        Room_Serialise(r, w);
        EXPECT_TRUE(w.WritesOk());
        return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + w.End());
    }

    // Reads the first `size` bytes into a new room (kept for the tear-down).
    bool Load(const std::vector<uint8_t>& bytes, size_t size, Room** out = nullptr) {
        ByteStream stream;
        stream.SetBorrowed(true);
        stream.Init(const_cast<uint8_t*>(bytes.data()), int64_t(size));
        ByteStreamSaveBuffer r(stream);
        Room* room2 = Room_Create();
        loaded.push_back(room2);
        if (out) *out = room2;
        error[0] = 0;
        return Room_Deserialise(room2, r, error, sizeof error);
    }

    static void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    }

    std::vector<Room*> loaded;
    std::vector<int32_t> ids;
    std::vector<int32_t> tileIds;
    int32_t mixId = -1;
    char error[300] = {};
};

TEST_F(RoomSaveTest, ARoomReadsBackWholeIntoANewRecordThatPlaysNoPartYet) {
    Fill();
    const std::vector<uint8_t> bytes = Save(room);
    const int32_t tileCounter = TileIdCounter;
    const int hashed = InstanceHash::Count();
    const int32_t members = ObjectInstances_Count(0);
    Room* r = nullptr;
    ASSERT_TRUE(Load(bytes, bytes.size(), &r)) << error;
    EXPECT_STREQ(error, "");

    EXPECT_STREQ(r->caption, "Saved room");
    EXPECT_EQ(r->width, 800);
    EXPECT_EQ(r->height, 600);
    EXPECT_EQ(r->speed, 45);
    EXPECT_EQ(r->persistent, 1);
    EXPECT_EQ(r->colour, 0x123456u);
    EXPECT_EQ(r->showColour, 0);
    const RoomBackground& g = r->backgrounds[2];
    EXPECT_EQ(g.visible, 1);
    EXPECT_EQ(g.index, 5);
    EXPECT_EQ(g.x, 12.5f);
    EXPECT_EQ(g.hspeed, -1.5f);
    EXPECT_EQ(g.htiled, 0);
    EXPECT_EQ(g.vtiled, 1);
    EXPECT_EQ(g.alpha, 0.25f);
    EXPECT_EQ(g.blend, 0x00FF00);
    EXPECT_EQ(r->backgrounds[0].index, -1);
    EXPECT_EQ(r->viewsEnabled, 1);
    const RoomView& v = r->views[1];
    EXPECT_EQ(v.visible, 1);
    EXPECT_EQ(v.xview, 10.0f) << "view positions and sizes are saved as whole numbers";
    EXPECT_EQ(v.wview, 320.0f);
    EXPECT_EQ(v.hport, 200);
    EXPECT_EQ(v.angle, 30.0f);
    EXPECT_EQ(v.object, 4);
    EXPECT_EQ(v.camera, 3);

    ASSERT_EQ(r->tileCount, 2);
    EXPECT_EQ(r->tiles[0].id, tileIds[0]) << "tiles keep their saved ids";
    EXPECT_EQ(r->tiles[1].id, tileIds[1]);
    EXPECT_EQ(r->tiles[1].x, 16.0f);
    EXPECT_EQ(r->tiles[1].background, 3);
    EXPECT_EQ(r->tiles[0].visible, 0);
    EXPECT_EQ(r->tiles[1].visible, 1);
    EXPECT_EQ(TileIdCounter, tileCounter) << "reading hands out no tile ids";

    EXPECT_EQ(LayerIds(r), LayerIds(room));
    ExpectLayersSound(r);
    RoomLayer* mix = Room_FindLayerById(r, mixId);
    ASSERT_NE(mix, nullptr);
    EXPECT_STREQ(mix->name, "Mix");
    ASSERT_EQ(mix->elements.count, 3);
    std::vector<int32_t> kinds;
    for (LayerElement* e = mix->elements.first; e; e = e->next) {
        kinds.push_back(e->kind);
        EXPECT_FALSE(e->built) << "a room that is not playing keeps its elements unbuilt";
        if (e->kind == kLayerElementTilemap) {
            auto* map = static_cast<TilemapElement*>(e);
            ASSERT_EQ(map->width, 2);
            ASSERT_EQ(map->height, 3);
            EXPECT_EQ(map->cells[4], 5u | kTileMirrorBit);
            EXPECT_EQ(map->cells[5], 6u);
            EXPECT_EQ(map->tileset, 7);
            EXPECT_EQ(map->mask, 0x3FFu);
        } else if (e->kind == kLayerElementBackground) {
            auto* b = static_cast<BackgroundElement*>(e);
            ASSERT_NE(b->data, nullptr);
            EXPECT_EQ(b->data->sprite, 9);
            EXPECT_TRUE(b->data->stretch);
        } else if (e->kind == kLayerElementTile) {
            auto* t = static_cast<TileElement*>(e);
            EXPECT_EQ(t->sprite, 11);
            EXPECT_EQ(t->left, 4);
            EXPECT_EQ(t->blend, 0x0000FFu);
        }
    }
    std::vector<int32_t> sourceKinds;
    for (LayerElement* e = Room_FindLayerById(room, mixId)->elements.first; e; e = e->next) sourceKinds.push_back(e->kind);
    // Each kind is its own group; the source's newest-first order holds within a kind.
    std::sort(kinds.begin(), kinds.end());
    std::sort(sourceKinds.begin(), sourceKinds.end());
    EXPECT_EQ(kinds, sourceKinds);

    // Instances: the active ones by depth, the deactivated one apart, none
    // entered anywhere the running game looks.
    ASSERT_EQ(r->activeInstances.count, 2);
    EXPECT_EQ(r->activeInstances.first->id, ids[1]);
    EXPECT_EQ(r->activeInstances.first->x, -50.0f);
    EXPECT_EQ(r->activeInstances.last->id, ids[0]);
    ASSERT_EQ(r->inactiveInstances.count, 1);
    EXPECT_EQ(r->inactiveInstances.first->id, ids[2]);
    EXPECT_TRUE(r->inactiveInstances.first->IsDeactivated());
    EXPECT_EQ(InstanceHash::Count(), hashed);
    EXPECT_EQ(ObjectInstances_Count(0), members);
    for (CInstance* i = r->activeInstances.first; i; i = i->next) {
        EXPECT_NE(InstanceHash::Find(i->id), i);
        EXPECT_FALSE(i->instanceFlags & kInstanceOnLayer);
    }

    EXPECT_EQ(r->activeInstances.first->layerId, room->activeInstances.first->layerId);

    // Written again, the copy gives the same bytes (without the instances,
    // whose flags tell where the source's are placed).
    for (Room* x : {room, r}) {
        Room_DeleteActiveInstances(x);
        Room_DeleteDeactivatedInstances(x);
    }
    const std::vector<uint8_t> source = Save(room);
    const std::vector<uint8_t> again = Save(r);
    EXPECT_EQ(again, source);
}

// Entered as the current room, a read room's instances join the id hash,
// their objects' lists and their layers, its elements are built and its layer
// scripts have their instance.
TEST_F(RoomSaveTest, ARoomReadBackIsEnteredAsTheCurrentRoom) {
    Fill();
    Room_FindLayerById(room, mixId)->scriptBegin = 3;
    const int32_t instLayer = Room_FindLayerByName(room, "Inst")->id;
    const std::vector<uint8_t> bytes = Save(room);
    Room_DeleteActiveInstances(room);
    Room_DeleteDeactivatedInstances(room);
    ASSERT_EQ(InstanceHash::Count(), 0);
    Room* r = nullptr;
    ASSERT_TRUE(Load(bytes, bytes.size(), &r)) << error;
    // The old room's release comes between the read and the entry.
    Room_ReleaseLayers(room);
    ASSERT_EQ(Layers_ScriptInstance, nullptr);
    CurrentRoom = r;
    RoomSave_Enter(r);
    EXPECT_NE(Layers_ScriptInstance, nullptr);
    for (int32_t id : ids) {
        CInstance* i = InstanceHash::Find(id);
        ASSERT_NE(i, nullptr) << id;
        EXPECT_TRUE(i->instanceFlags & kInstanceOnLayer) << id;
        EXPECT_EQ(i->layerId, instLayer) << id;
    }
    EXPECT_EQ(ObjectInstances_Count(0), 2) << "the two active instances";
    for (LayerElement* e = Room_FindLayerById(r, mixId)->elements.first; e; e = e->next) EXPECT_TRUE(e->built);
    // The tear-down frees the entered room.
    Room_ReleaseLayers(r);
    CurrentRoom = room;
}

// Three layers, one holding a background, a 2 x 3 tilemap and a tile element:
// its groups are 1, 1, 0 and 1 records long, the cells in storage order.
TEST_F(RoomSaveTest, ALayerIsWrittenAsItsHeadThenOneGroupPerElementKind) {
    Fill();
    EXPECT_EQ(room->layers.count, 3);
    ByteStream stream;
    ByteStreamSaveBuffer w(stream, 0);
    Room_WriteLayer(Room_FindLayerById(room, mixId), w);
    stream.SetPosition(0);
    ByteStreamSaveBuffer r(stream, w.End());
    int32_t i32 = 0;
    float f = 0;
    uint32_t u = 0;
    char* text = nullptr;
    ASSERT_TRUE(r.ReadS32(i32));
    EXPECT_EQ(i32, mixId);
    ASSERT_TRUE(r.ReadString(text));
    EXPECT_STREQ(text, "Mix");
    MM_FREE(text);
    ASSERT_TRUE(r.ReadS32(i32));
    EXPECT_EQ(i32, 100);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(r.ReadF32(f));
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(r.ReadS32(i32));  // visible, dynamic, scripts, shader
    EXPECT_EQ(i32, -1);
    ASSERT_TRUE(r.ReadS32(i32));
    EXPECT_EQ(i32, 1) << "backgrounds";
    for (int k = 0; k < 13; ++k) ASSERT_TRUE(r.ReadU32(u));
    ASSERT_TRUE(r.ReadS32(i32));
    EXPECT_EQ(i32, 1) << "tilemaps";
    ASSERT_TRUE(r.ReadS32(i32));
    EXPECT_EQ(i32, 7);
    ASSERT_TRUE(r.ReadString(text));
    EXPECT_STREQ(text, "");
    MM_FREE(text);
    ASSERT_TRUE(r.ReadF32(f));
    EXPECT_EQ(f, 8.0f);
    ASSERT_TRUE(r.ReadF32(f));
    int32_t width = 0, height = 0;
    ASSERT_TRUE(r.ReadS32(width) && r.ReadS32(height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
    ASSERT_TRUE(r.ReadF32(f));
    EXPECT_EQ(f, 2.0f);
    for (uint32_t c = 0; c < 6; ++c) {
        ASSERT_TRUE(r.ReadU32(u));
        EXPECT_EQ(u, c == 4 ? (5u | kTileMirrorBit) : c + 1);
    }
    ASSERT_TRUE(r.ReadU32(u));
    EXPECT_EQ(u, 0x3FFu);
    ASSERT_TRUE(r.ReadS32(i32));
    EXPECT_EQ(i32, 0) << "sprites";
    ASSERT_TRUE(r.ReadS32(i32));
    EXPECT_EQ(i32, 1) << "tiles";
    for (int k = 0; k < 13; ++k) ASSERT_TRUE(r.ReadU32(u));
    EXPECT_EQ(r.Remaining(), 0);
}

// Cut anywhere, the record is refused and the partly read room frees cleanly
// (the sanitizer build sees every read past the end and every leak).
TEST_F(RoomSaveTest, ARecordCutAtAnyByteIsRefused) {
    Fill();
    const std::vector<uint8_t> bytes = Save(room);
    for (size_t n = 0; n < bytes.size(); ++n) {
        ASSERT_FALSE(Load(bytes, n)) << "cut at " << n;
        EXPECT_STRNE(error, "") << "cut at " << n;
        RoomSave_Discard(loaded.back());
        loaded.pop_back();
    }
    EXPECT_EQ(Room_FindLayerById(room, mixId)->elements.count, 3) << "the source room is untouched";
    EXPECT_EQ(room->activeInstances.count, 2);
}

// An empty room's record ends with its four counts: tiles, layers, active
// and deactivated instances. Each too large for the bytes left, or negative,
// is refused before anything is allocated for it.
TEST_F(RoomSaveTest, CountsTooLargeForTheBytesLeftAreRefused) {
    const std::vector<uint8_t> empty = Save(room);
    struct Case {
        size_t fromEnd;
        uint32_t value;
        const char* words;
    };
    const Case cases[] = {
        {16, 0x7FFFFFFFu, "tile count"},   {16, 0xFFFFFFFFu, "tile count"},
        {12, 0x7FFFFFFFu, "layer count"},  {12, 0x80000000u, "layer count"},
        {8, 0x7FFFFFFFu, "active instance count"}, {8, 1u, "active instance"},
        {4, 0x7FFFFFFFu, "deactivated instance count"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = empty;
        PutWord(bytes, bytes.size() - c.fromEnd, c.value);
        EXPECT_FALSE(Load(bytes, bytes.size())) << c.words << " " << c.value;
        EXPECT_NE(std::string(error).find(c.words), std::string::npos) << error;
    }
    ASSERT_TRUE(Load(empty, empty.size())) << error;
}

// A tilemap claiming more cells than the bytes left is refused inside its layer.
TEST_F(RoomSaveTest, ATilemapClaimingHugeSizesIsRefused) {
    Fill();
    std::vector<uint8_t> bytes = Save(room);
    // The tilemap's width and height follow its tile set 7, its empty name and x = 8.0.
    const uint8_t pattern[] = {7, 0, 0, 0, 0, 0, 0, 0, 0x41, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    auto it = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(it, bytes.end());
    const size_t at = size_t(it - bytes.begin()) + 13;  // width
    PutWord(bytes, at, 0x40000000u);
    PutWord(bytes, at + 4, 0x40000000u);
    EXPECT_FALSE(Load(bytes, bytes.size()));
    EXPECT_NE(std::string(error).find("layer"), std::string::npos) << error;
}

}  // namespace test_room_save
