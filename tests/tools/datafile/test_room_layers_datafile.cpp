// The layer lists of layer-format rooms as the writer lays them out: the
// layer head and the payloads of the four layer types at the offsets the
// loader reads, lists left out as offset 0, the description's mistakes, and
// the JSON form writing the same bytes as the description it stands for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/room/LayerServices.h"
#include "engine/room/Layers.h"
#include "tests/tools/datafile/ResourceTestSupport.h"
#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonResources.h"

namespace room_layers_datafile {

using dftest::ChunkData;
using dftest::g_console;
using dftest::Get32;
using dftest::Put32;
using Bytes = std::vector<uint8_t>;

// Reads the four bytes as a word and copies its bits into a float, so 0x3FC00000 gives 1.5. The
// copy through memcpy avoids reading an integer object through a float pointer, which the language
// does not allow, and the assertion stops the build if the sizes differ.
float GetF32(const Bytes& b, size_t at) {
    const uint32_t word = Get32(b, at);
    float f = 0.0f;
    static_assert(sizeof f == sizeof word);
    std::memcpy(&f, &word, sizeof f);
    return f;
}

// Reads up to the zero byte or the end of the data, whichever comes first. An offset at or past
// the end gives an empty string, so a wrong name offset fails a comparison instead of reading
// outside the buffer.
std::string GetText(const Bytes& b, size_t at) {
    std::string s;
    while (at < b.size() && b[at] != 0) s.push_back(char(b[at++]));
    return s;
}

// A layer-format room with one layer of each type and one of an unknown type.
RoomDesc LayerRoom() {
    RoomDesc r;
    r.name = "r_layers";
    // Layers are accepted only in a room format above 1; with 1 the writer reports an error, as
    // MistakesInTheLayersAreReported checks.
    r.roomFormat = 2;

    RoomLayerDesc bg;
    bg.name = "Background";
    bg.id = 10;
    bg.type = kLayerTypeBackground;
    bg.depth = 400;
    bg.x = 1.5f;
    bg.y = -2.0f;
    bg.hspeed = 0.25f;
    bg.vspeed = -0.5f;
    // The layer is hidden while its background payload below is visible. The two flags are
    // separate words in the file, and opposite values tell them apart.
    bg.visible = false;
    bg.background.visible = true;
    bg.background.foreground = true;
    bg.background.sprite = "s_sky";
    bg.background.htiled = true;
    bg.background.vtiled = false;
    bg.background.stretch = true;
    // The top byte is set on purpose: the writer keeps the whole word, while the loaded element is
    // expected to hold only 0x112233.
    bg.background.blend = 0x80112233;
    bg.background.imageIndex = 2.0f;
    bg.background.imageSpeed = 0.5f;
    bg.background.speedType = 1;

    RoomLayerDesc inst;
    inst.name = "Instances";
    inst.id = 11;
    inst.type = kLayerTypeInstances;
    inst.depth = 0;
    inst.instanceIds = {100001, 100002, 100005};

    RoomLayerDesc assets;
    assets.id = 12;  // no name
    assets.type = kLayerTypeAssets;
    assets.depth = 100;
    RoomLayerTileDesc tile;
    tile.x = 32;
    tile.y = -16;
    // A plain index goes into the file as it stands. Sections defines only sprites 0 and 1, and
    // the 3 is still written and loaded back unchanged.
    tile.sprite = ResourceRef::Index(3);
    tile.left = 8;
    tile.top = 4;
    tile.width = 24;
    tile.height = 12;
    // This word and the next are named after their byte offsets in the tile record, 28 and 32.
    tile.word28 = 7;
    tile.word32 = 9;
    tile.xscale = 2.0f;
    tile.yscale = -1.0f;
    tile.blend = 0xFF00FF00;
    // The second, default record is there so that the distance between two tile records can be
    // checked.
    assets.tiles = {tile, RoomLayerTileDesc{}};
    RoomLayerSpriteDesc sprite;
    sprite.name = "graphic_1";
    sprite.sprite = "s_sky";
    sprite.x = 64;
    sprite.y = 80;
    sprite.xscale = 0.5f;
    sprite.yscale = 3.0f;
    sprite.blend = 0x7FFFFFFF;
    sprite.imageSpeed = 2.0f;
    sprite.speedType = 1;
    sprite.imageIndex = 4.0f;
    sprite.angle = 45.0f;
    assets.sprites = {sprite};

    RoomLayerDesc tiles;
    tiles.name = "Tiles";
    tiles.id = 13;
    tiles.type = kLayerTypeTiles;
    tiles.depth = 200;
    tiles.tileSet = "bg_tiles";
    tiles.width = 3;
    tiles.height = 2;
    // Six words for 3 x 2 cells, row by row; the writer refuses another number. The fourth has its
    // top bit set, so it has to pass through as an unsigned word.
    tiles.cells = {1, 2, 3, 0x80000004u, 5, 0};

    RoomLayerDesc odd;
    odd.name = "Odd";
    odd.id = 14;
    odd.type = 9;
    odd.depth = -7;
    odd.instanceIds = {1};  // not written: the type has no payload

    r.layers = {bg, inst, assets, tiles, odd};
    return r;
}

// The positions are what the tests expect in the file: s_sky resolves to 1 and bg_tiles to 0.
// s_other stands first so that a resolved s_sky differs from a plain zero.
ResourceSections Sections(std::vector<RoomDesc> rooms) {
    ResourceSections s;
    s.sprites.resize(2);
    s.sprites[0].name = "s_other";
    s.sprites[1].name = "s_sky";
    s.backgrounds.resize(1);
    s.backgrounds[0].name = "bg_tiles";
    s.rooms = std::move(rooms);
    return s;
}

GameDescription Describe(const ResourceSections& s) {
    GameDescription d;
    d.header.formatVersion = 17;
    d.header.majorVersion = 2;
    AddResourceSections(d, s);
    return d;
}

// The errors argument also chooses the expected outcome. Without it the write must succeed, and a
// failure prints the collected text; with it the write must fail, and the caller looks at the
// messages. The result is compared with errors == nullptr to cover both.
Bytes Write(const GameDescription& d, std::string* errors = nullptr) {
    Bytes bytes;
    std::string local;
    EXPECT_EQ(WriteGameDataBytes(d, &bytes, errors ? errors : &local), errors == nullptr) << local;
    return bytes;
}

// The file offset of room i's layer list.
size_t LayerList(const Bytes& bytes, uint32_t room = 0) {
    // The chunk data is a room count followed by one file offset per room, so room 1 is found at
    // data + 8. The word at +88 of a layer-format entry is the file offset of its layer list; an
    // older entry has no such field, so this helper must not be used on one.
    const size_t data = ChunkData(bytes, "ROOM");
    const size_t entry = Get32(bytes, data + 4 + 4 * room);
    return Get32(bytes, entry + 88);
}

// Checks the bytes directly, without the loader, so an error made alike in writer and loader
// cannot hide. The numbers come from LayerRoom and have to be changed together with it.
TEST(RoomLayersWriter, EveryLayerTypeIsLaidOutAtTheOffsetsTheLoaderReads) {
    const Bytes b = Write(Describe(Sections({LayerRoom()})));
    const size_t list = LayerList(b);
    ASSERT_NE(list, 0u);
    ASSERT_EQ(Get32(b, list), 5u);
    // The list is a count followed by one file offset per layer, in the order of the description.
    size_t layer[5];
    for (uint32_t i = 0; i < 5; ++i) layer[i] = Get32(b, list + 4 + 4 * i);

    // Head of the background layer.
    size_t at = layer[0];
    // The head is nine words, 36 bytes, so every payload starts at +36. The background payload
    // adds ten words, which makes the record 76 bytes long.
    EXPECT_EQ(GetText(b, Get32(b, at + 0)), "Background");
    EXPECT_EQ(int32_t(Get32(b, at + 4)), 10);
    EXPECT_EQ(int32_t(Get32(b, at + 8)), 1);
    EXPECT_EQ(int32_t(Get32(b, at + 12)), 400);
    EXPECT_EQ(GetF32(b, at + 16), 1.5f);
    EXPECT_EQ(GetF32(b, at + 20), -2.0f);
    EXPECT_EQ(GetF32(b, at + 24), 0.25f);
    EXPECT_EQ(GetF32(b, at + 28), -0.5f);
    EXPECT_EQ(Get32(b, at + 32), 0u);
    // Its background payload.
    EXPECT_EQ(Get32(b, at + 36), 1u);
    EXPECT_EQ(Get32(b, at + 40), 1u);
    EXPECT_EQ(int32_t(Get32(b, at + 44)), 1);  // s_sky
    EXPECT_EQ(Get32(b, at + 48), 1u);
    EXPECT_EQ(Get32(b, at + 52), 0u);
    EXPECT_EQ(Get32(b, at + 56), 1u);
    EXPECT_EQ(Get32(b, at + 60), 0x80112233u);
    EXPECT_EQ(GetF32(b, at + 64), 2.0f);
    EXPECT_EQ(GetF32(b, at + 68), 0.5f);
    EXPECT_EQ(int32_t(Get32(b, at + 72)), 1);
    EXPECT_EQ(layer[1], at + 76);  // records follow each other

    // Instances.
    at = layer[1];
    EXPECT_EQ(int32_t(Get32(b, at + 8)), 2);
    EXPECT_EQ(Get32(b, at + 32), 1u);
    // The ids follow their count directly, with no offsets between.
    ASSERT_EQ(Get32(b, at + 36), 3u);
    EXPECT_EQ(Get32(b, at + 40), 100001u);
    EXPECT_EQ(Get32(b, at + 44), 100002u);
    EXPECT_EQ(Get32(b, at + 48), 100005u);

    // Assets: no name, then the tile list and the sprite list.
    at = layer[2];
    // A layer without a name has offset 0 here, not the offset of an empty string.
    EXPECT_EQ(Get32(b, at + 0), 0u);
    EXPECT_EQ(int32_t(Get32(b, at + 8)), 3);
    // The payload of an assets layer is only two file offsets. Each leads to a list of its own,
    // made of a count and then record offsets.
    const size_t tileList = Get32(b, at + 36);
    const size_t spriteList = Get32(b, at + 40);
    ASSERT_NE(tileList, 0u);
    ASSERT_NE(spriteList, 0u);
    ASSERT_EQ(Get32(b, tileList), 2u);
    const size_t t = Get32(b, tileList + 4);
    EXPECT_EQ(Get32(b, tileList + 8), t + 48);  // 48-byte tile records
    EXPECT_EQ(int32_t(Get32(b, t + 0)), 32);
    EXPECT_EQ(int32_t(Get32(b, t + 4)), -16);
    EXPECT_EQ(int32_t(Get32(b, t + 8)), 3);
    EXPECT_EQ(int32_t(Get32(b, t + 12)), 8);
    EXPECT_EQ(int32_t(Get32(b, t + 16)), 4);
    EXPECT_EQ(int32_t(Get32(b, t + 20)), 24);
    EXPECT_EQ(int32_t(Get32(b, t + 24)), 12);
    EXPECT_EQ(int32_t(Get32(b, t + 28)), 7);
    EXPECT_EQ(int32_t(Get32(b, t + 32)), 9);
    EXPECT_EQ(GetF32(b, t + 36), 2.0f);
    EXPECT_EQ(GetF32(b, t + 40), -1.0f);
    EXPECT_EQ(Get32(b, t + 44), 0xFF00FF00u);
    ASSERT_EQ(Get32(b, spriteList), 1u);
    const size_t s = Get32(b, spriteList + 4);
    EXPECT_EQ(GetText(b, Get32(b, s + 0)), "graphic_1");
    EXPECT_EQ(int32_t(Get32(b, s + 4)), 1);
    EXPECT_EQ(int32_t(Get32(b, s + 8)), 64);
    EXPECT_EQ(int32_t(Get32(b, s + 12)), 80);
    EXPECT_EQ(GetF32(b, s + 16), 0.5f);
    EXPECT_EQ(GetF32(b, s + 20), 3.0f);
    EXPECT_EQ(Get32(b, s + 24), 0x7FFFFFFFu);
    EXPECT_EQ(GetF32(b, s + 28), 2.0f);
    EXPECT_EQ(int32_t(Get32(b, s + 32)), 1);
    EXPECT_EQ(GetF32(b, s + 36), 4.0f);
    EXPECT_EQ(GetF32(b, s + 40), 45.0f);
    // The assets layer's lists and records lie between its payload and the next layer, so the next
    // head starts right after the last sprite record.
    EXPECT_EQ(layer[3], s + 44);  // 44-byte sprite records

    // Tiles: tile set, size, then the cells row by row.
    at = layer[3];
    EXPECT_EQ(int32_t(Get32(b, at + 8)), 4);
    EXPECT_EQ(int32_t(Get32(b, at + 36)), 0);  // bg_tiles
    EXPECT_EQ(int32_t(Get32(b, at + 40)), 3);
    EXPECT_EQ(int32_t(Get32(b, at + 44)), 2);
    // The first three words are the upper row, the last three the lower one.
    const uint32_t cells[] = {1, 2, 3, 0x80000004u, 5, 0};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Get32(b, at + 48 + 4 * i), cells[i]) << i;

    // An unknown type: the head alone.
    at = layer[4];
    // The tile layer takes 36 bytes of head, 12 for tile set, width and height, and 24 for its six
    // cells.
    EXPECT_EQ(layer[3] + 48 + 24, at);
    EXPECT_EQ(int32_t(Get32(b, at + 8)), 9);
    EXPECT_EQ(int32_t(Get32(b, at + 12)), -7);
    // The last layer must end exactly where the chunk does. This proves that the instance id given
    // to the layer of type 9 was not written and that nothing follows the head. The lambda is
    // needed because ChunkData returns the length through a pointer.
    EXPECT_EQ(at + 36, ChunkData(b, "ROOM") + [&] {
        uint32_t length = 0;
        ChunkData(b, "ROOM", &length);
        return length;
    }());
}

TEST(RoomLayersWriter, AnAssetsLayerWithoutListsWritesOffsetZero) {
    RoomDesc r;
    r.name = "r_bare";
    r.roomFormat = 2;
    RoomLayerDesc noTiles;
    noTiles.type = kLayerTypeAssets;
    // This flag, not an empty vector, asks for the list to be left out.
    noTiles.tileList = false;
    noTiles.sprites.resize(1);
    // The copy still holds the one sprite of noTiles. With spriteList off its list is left out all
    // the same, so the flag wins over the contents of the vector.
    RoomLayerDesc neither = noTiles;
    neither.spriteList = false;
    r.layers = {noTiles, neither};
    const Bytes b = Write(Describe(Sections({r})));
    const size_t list = LayerList(b);
    ASSERT_EQ(Get32(b, list), 2u);
    const size_t first = Get32(b, list + 4);
    EXPECT_EQ(Get32(b, first + 36), 0u);
    const size_t sprites = Get32(b, first + 40);
    ASSERT_NE(sprites, 0u);
    EXPECT_EQ(Get32(b, sprites), 1u);
    EXPECT_EQ(Get32(b, Get32(b, sprites + 4)), 0u);  // a sprite without a name
    const size_t second = Get32(b, list + 8);
    EXPECT_EQ(Get32(b, second + 36), 0u);
    EXPECT_EQ(Get32(b, second + 40), 0u);
}

// Keeps two cases apart: a layer-format room without layers still points to a list, whose count is
// 0, while an older room has no layer field at all.
TEST(RoomLayersWriter, ARoomWithoutLayersWritesAnEmptyListAndOldRoomsNone) {
    RoomDesc layered;
    layered.name = "r_empty";
    layered.roomFormat = 2;
    RoomDesc old;
    old.name = "r_old";
    const Bytes b = Write(Describe(Sections({layered, old})));
    const size_t list = LayerList(b, 0);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(Get32(b, list), 0u);
    // The old entry ends with the physics fields: its background list follows at 88.
    const size_t data = ChunkData(b, "ROOM");
    // The second offset in the chunk, after the count and the offset of r_empty.
    const size_t entry = Get32(b, data + 8);
    // The background list starts at the byte where a layer-format entry would hold its layer list
    // offset, so the older entry is exactly 88 bytes long.
    EXPECT_EQ(Get32(b, entry + 40), entry + 88);
}

TEST(RoomLayersWriter, MistakesInTheLayersAreReported) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*change)(RoomDesc&);
        const char* message;
    };
    const Case cases[] = {
        {"too few cells", [](RoomDesc& r) { r.layers[3].cells.pop_back(); },
         "room r_layers: tilemap layer 13 of 3 x 2 cells has 5 cell words"},
        {"negative size", [](RoomDesc& r) {
             // The product of -3 and -2 is 6, which equals the number of cell words. Comparing the
             // count with the product would let this through, so the signs have to be checked as
             // well.
             r.layers[3].width = -3;
             r.layers[3].height = -2;
         },
         "tilemap layer 13 of -3 x -2 cells has 6 cell words"},
        {"layers in an old room", [](RoomDesc& r) { r.roomFormat = 1; }, "room r_layers: layers need a room format above 1"},
        {"unknown tile set", [](RoomDesc& r) { r.layers[3].tileSet = "bg_missing"; }, "bg_missing"},
        {"unknown sprite", [](RoomDesc& r) { r.layers[2].sprites[0].sprite = "s_missing"; }, "s_missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new room for each case, so that the changes do not add up.
        RoomDesc r = LayerRoom();
        c.change(r);
        std::string errors;
        // Passing errors makes Write expect a failure; the returned bytes are of no interest.
        Write(Describe(Sections({r})), &errors);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

// ---------------------------------------------------------------------------
// JSON

const char* kLayerGame = R"({
  "sprites": [{"name": "s_other"}, {"name": "s_sky"}],
  "backgrounds": [{"name": "bg_tiles"}],
  "rooms": [{"name": "r_layers", "roomFormat": 2, "layers": [
    {"name": "Background", "id": 10, "type": 1, "depth": 400, "x": 1.5, "y": -2, "hspeed": 0.25, "vspeed": -0.5,
     "visible": false,
     "background": {"visible": true, "foreground": true, "sprite": "s_sky", "htiled": true, "vtiled": false,
                    "stretch": true, "blend": 2148606515, "imageIndex": 2, "imageSpeed": 0.5, "speedType": 1}},
    {"name": "Instances", "id": 11, "type": 2, "instanceIds": [100001, 100002, 100005]},
    {"id": 12, "type": 3, "depth": 100,
     "tiles": [{"x": 32, "y": -16, "sprite": 3, "left": 8, "top": 4, "width": 24, "height": 12, "xscale": 2,
                "yscale": -1, "blend": 4278255360}, {}],
     "sprites": [{"name": "graphic_1", "sprite": "s_sky", "x": 64, "y": 80, "xscale": 0.5, "yscale": 3,
                  "blend": 2147483647, "imageSpeed": 2, "speedType": 1, "imageIndex": 4, "angle": 45}]},
    {"name": "Tiles", "id": 13, "type": 4, "depth": 200, "tileSet": "bg_tiles", "width": 3, "height": 2,
     "cells": [1, 2, 3, 2147483652, 5, 0]},
    {"name": "Odd", "id": 14, "type": 9, "depth": -7, "instanceIds": [1]}
  ]}],
  "header": {"formatVersion": 17, "majorVersion": 2}
})";

// Registers the resource sections with the JSON reader around each test, since the texts parsed
// here use sections such as "rooms" and "sprites".
class RoomLayersJson : public ::testing::Test {
protected:
    void SetUp() override { DescriptionJsonResources_Register(); }
    void TearDown() override { DescriptionJsonResources_Unregister(); }
    // Returns an empty string on success and the error otherwise. A failure without a text becomes
    // "<no message>", so it cannot be taken for success.
    static std::string Parse(const std::string& json, GameDescription* d) {
        std::string error;
        if (!DescriptionJson_Parse(json, "", d, &error)) return error.empty() ? "<no message>" : error;
        return "";
    }
};

// kLayerGame has to describe the same room as LayerRoom. Its colours and cells are decimal because
// JSON has no hexadecimal numbers: 2148606515 is 0x80112233 and 2147483652 is 0x80000004. Fields
// left out of the text, such as the depth of the Instances layer, rely on defaults equal to the
// values set in LayerRoom.
TEST_F(RoomLayersJson, TheJsonFormWritesTheSameBytesAsTheDescription) {
    GameDescription fromJson;
    ASSERT_EQ(Parse(kLayerGame, &fromJson), "");
    RoomDesc r = LayerRoom();
    // The JSON tile records leave the two unread words at 0.
    r.layers[2].tiles[0].word28 = 0;
    r.layers[2].tiles[0].word32 = 0;
    const Bytes expected = Write(Describe(Sections({r})));
    const Bytes written = Write(fromJson);
    // Comparing whole files also covers names, offsets and the header, not only the layers.
    EXPECT_EQ(written, expected);
}

TEST_F(RoomLayersJson, MistakesAreNamedByTheirPlace) {
    // Each message begins with the path to the faulty value, counting list positions from 0.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"rooms": [{"name": "r", "roomFormat": 2, "layers": [{"id": 1}]}]})", "rooms[0].layers[0].type is missing"},
        {R"({"rooms": [{"name": "r", "roomFormat": 2, "layers": [{"type": 2, "name": 5}]}]})",
         "rooms[0].layers[0].name must be a string or null"},
        {R"({"rooms": [{"name": "r", "roomFormat": 2, "layers": [{"type": 4, "cells": [-1]}]}]})",
         "rooms[0].layers[0].cells[0] is out of range"},
        {R"({"rooms": [{"name": "r", "roomFormat": 2, "layers": [{"type": 2, "instanceIds": ["a"]}]}]})",
         "rooms[0].layers[0].instanceIds[0] must be an integer"},
        {R"({"rooms": [{"name": "r", "roomFormat": 2, "layers": [{"type": 3, "tiles": [{"colour": 1}]}]}]})",
         "rooms[0].layers[0].tiles[0].colour is not a known field"},
        {R"({"rooms": [{"name": "r", "roomFormat": 2, "layers": [{"type": 1, "background": {"blend": -1}}]}]})",
         "rooms[0].layers[0].background.blend is out of range"},
        {R"({"rooms": [{"name": "r", "roomFormat": 2, "layers": [{"type": 3, "sprites": [{"nam": "x"}]}]}]})",
         "rooms[0].layers[0].sprites[0].nam is not a known field"},
    };
    for (const auto& [json, message] : cases) {
        GameDescription d;
        const std::string error = Parse(json, &d);
        // A text that is accepted gives an empty error, in which no message can be found, so
        // wrongly accepted input fails here too.
        EXPECT_NE(error.find(message), std::string::npos) << json << " -> " << (error.empty() ? "<accepted>" : error);
    }
}

// ---------------------------------------------------------------------------
// Loading

class RoomLayersLoad : public dftest::ResourceLoadTest {
protected:
    // The base is set up first, then the layer services are installed in place of the current
    // ones. Both globals changed by these tests are remembered for TearDown.
    void SetUp() override {
        ResourceLoadTest::SetUp();
        previous_ = Room_SetServices(&layers_);
        fileHighest_ = Layers_FileHighestId;
    }
    // The order matters: the rooms are freed while layers_ is still installed, and the previous
    // services return before layers_ is destroyed along with the fixture.
    void TearDown() override {
        FreeTables();  // the rooms' layers go back to the pools with the store's services
        Room_SetServices(previous_);
        Layers_FileHighestId = fileHighest_;
        ResourceLoadTest::TearDown();
    }
    // Follows the room's linked list, so the ids come out in the room's own layer order, not that
    // of the file.
    static std::vector<int32_t> LayerIds(const Room* r) {
        std::vector<int32_t> ids;
        for (const RoomLayer* l = r->layers.first; l; l = l->next) ids.push_back(l->id);
        return ids;
    }

    // Installed by address, so it has to live until TearDown has put the previous services back.
    LayerRoomServices layers_;
    RoomServices* previous_ = nullptr;
    int32_t fileHighest_ = 0;
};

// Two layer rooms loaded twice: every load resets a room (its maps lose their
// slot blocks) before its layers are read into it.
TEST_F(RoomLayersLoad, TwoLayerRoomsAreReadAsWrittenOnEveryLoad) {
    RoomDesc first = LayerRoom();
    RoomDesc second = LayerRoom();
    second.name = "r_second";
    // Keeps only the background and instance layers. Id 10 now occurs in both rooms, and 40 makes
    // the second room the one with the highest layer id.
    second.layers.resize(2);
    second.layers[1].id = 40;
    second.layers[1].instanceIds = {100009};
    const Bytes bytes = Write(Describe(Sections({first, second})));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(LoadResources(bytes)) << g_console;
        const Room* a = Room_Get(0);
        const Room* b = Room_Get(1);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->roomFormat, 2);
        // The file order is 10 to 14; the loaded list runs by rising depth instead: -7, 0, 100,
        // 200, 400.
        EXPECT_EQ(LayerIds(a), (std::vector<int32_t>{14, 11, 12, 13, 10}));
        EXPECT_EQ(LayerIds(b), (std::vector<int32_t>{40, 10}));
        // The highest id comes from the second room, so the value covers all rooms of the file.
        EXPECT_EQ(Layers_FileHighestId, 40);

        // The layer is called "Background", so the lookup has to ignore case. The cast is needed
        // because the lookup functions take a room that is not const.
        RoomLayer* bg = Room_FindLayerByName(const_cast<Room*>(a), "background");
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->visible, 0);
        EXPECT_EQ(bg->hspeed, 0.25f);
        ASSERT_EQ(bg->elements.count, 1);
        auto* be = static_cast<BackgroundElement*>(bg->elements.first);
        ASSERT_EQ(be->kind, kLayerElementBackground);
        EXPECT_EQ(be->data->sprite, 1);  // s_sky
        EXPECT_TRUE(be->data->stretch);
        // The file holds 0x80112233; the top byte is not part of the loaded blend.
        EXPECT_EQ(be->data->blend, 0x112233u);

        // Only the three ids of the Instances layer count. The id 1 of the layer of type 9 never
        // reached the file.
        EXPECT_EQ(a->instanceElementMap.Count(), 3);
        EXPECT_EQ(Room_FindInstanceLayerId(const_cast<Room*>(a), 100005), 11);
        EXPECT_EQ(Room_FindInstanceLayerId(const_cast<Room*>(b), 100009), 40);

        RoomLayer* assets = Room_FindLayerById(const_cast<Room*>(a), 12);
        ASSERT_NE(assets, nullptr);
        EXPECT_EQ(assets->name, nullptr);
        // One sprite and two tiles. They stand in reverse of the file, where the tiles come first:
        // the sprite is at the front, and the first tile, with x 32, at the end.
        ASSERT_EQ(assets->elements.count, 3);
        auto* sprite = static_cast<SpriteElement*>(assets->elements.first);
        ASSERT_EQ(sprite->kind, kLayerElementSprite);
        EXPECT_STREQ(sprite->name, "graphic_1");
        EXPECT_EQ(sprite->angle, 45.0f);
        auto* tile = static_cast<TileElement*>(assets->elements.last);
        ASSERT_EQ(tile->kind, kLayerElementTile);
        EXPECT_EQ(tile->x, 32.0f);
        EXPECT_EQ(tile->sprite, 3);
        EXPECT_EQ(tile->blend, 0x00FF00u);

        RoomLayer* tiles = Room_FindLayerByName(const_cast<Room*>(a), "TILES");
        ASSERT_NE(tiles, nullptr);
        auto* map = static_cast<TilemapElement*>(tiles->elements.first);
        ASSERT_EQ(map->kind, kLayerElementTilemap);
        EXPECT_EQ(map->tileset, 0);
        EXPECT_EQ(map->width, 3);
        EXPECT_EQ(map->height, 2);
        ASSERT_NE(map->cells, nullptr);
        // Index 3 is the first cell of the second row of a map three cells wide.
        EXPECT_EQ(map->cells[3], 0x80000004u);
        // The cells lie in the loaded data (or a copy of them when the data
        // puts them off a word boundary).
        const uint8_t* cells = reinterpret_cast<const uint8_t*>(map->cells);
        EXPECT_EQ(!map->cellsOwned, cells >= GameData_Image() && cells < GameData_Image() + GameData_ImageSize());
        // Frees the tables so that the second round loads from the same bytes again; the pointers
        // taken above must not be used after this.
        FreeTables();
    }
}

TEST_F(RoomLayersLoad, ACorruptLayerListFailsTheLoadNamingTheFault) {
    struct Case {
        const char* what;
        // Gets the file offset of the layer list and overwrites one word in place, so the file
        // keeps its length.
        void (*corrupt)(Bytes& b, size_t list);
        const char* expected;
    };
    // The layer offsets start at list + 4, so list + 8 belongs to layer 1 and list + 16 to layer
    // 3. In those records +36 is the instance count and +44 the tilemap height. The huge values
    // also test the arithmetic: 3 x 2147483647 cells of four bytes do not fit in 32 bits, and
    // 0xFFFFFFFF has to be reported as 4294967295, not as -1.
    const Case cases[] = {
        {"layer count", [](Bytes& b, size_t list) { Put32(b, list, 0x10000000u); }, "room layers: layer count"},
        {"layer offset", [](Bytes& b, size_t list) { Put32(b, list + 4, uint32_t(b.size()) - 4); },
         "room layers: layer 0 at"},
        {"tilemap height",
         [](Bytes& b, size_t list) { Put32(b, Get32(b, list + 16) + 44, 0x7FFFFFFFu); },
         "room layers: layer 3: tilemap of 3 x 2147483647 cells lies outside the file"},
        {"instance count",
         [](Bytes& b, size_t list) { Put32(b, Get32(b, list + 8) + 36, 0xFFFFFFFFu); },
         "room layers: layer 1: instance count 4294967295 is too large for the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeTables();
        g_console.clear();
        // Writes a sound file for each case, so that exactly one word is wrong when it is loaded.
        Bytes bytes = Write(Describe(Sections({LayerRoom()})));
        c.corrupt(bytes, LayerList(bytes));
        EXPECT_FALSE(LoadResources(bytes));
        // The full prefix is part of the search, so the message has to name the chunk as well as
        // the layer.
        EXPECT_NE(g_console.find(std::string("Data file chunk ROOM: ") + c.expected), std::string::npos) << g_console;
    }
}

}  // namespace room_layers_datafile
