// Layers read from a game data image (all four layer types, names and cells
// used in place, every fault of the lists refused without a read outside the
// image), copied into a starting room with their source's ids, and read back
// from a saved game.
#include "tests/engine/room/LayerTestSupport.h"

#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "engine/io/ByteStream.h"
#include "engine/object/InstanceSave.h"
#include "engine/room/LayerLoad.h"

namespace test_layer_load {

using namespace layertest;

// A little-endian image built word by word; offset 0 holds no record.
class Image {
public:
    // The eight zero bytes keep offset 0 free, so a stored offset of 0 can mean "no name", "no
    // list" or "no layer" without clashing with a real record. The first record written starts at
    // offset 8.
    Image() { Zeros(8); }
    uint32_t Here() const { return uint32_t(bytes.size()); }
    void U32(uint32_t v) {
        // Shifting the low byte out first fixes the byte order of the image whatever the host is:
        // 0x80112233 is stored as 33 22 11 80.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f) {
        uint32_t w;
        // The bits of the float are copied into a word, not its value converted, so 1.5f is stored
        // as 0x3FC00000.
        std::memcpy(&w, &f, 4);
        U32(w);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    uint32_t Text(const char* text) {
        const uint32_t at = Here();
        // The added 1 takes in the terminating zero, which the loader needs because names are used
        // in place. The padding after it keeps the next record on a word boundary: "Back" takes 5
        // bytes and is filled up to 8.
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        while (bytes.size() % 4) bytes.push_back(0);
        return at;
    }
    // Overwrites a word that was already appended, and never grows the image: at + 3 must lie
    // below Here(). It fills in offsets that were not yet known when their word was written, and
    // lets the tests damage single fields.
    void Put(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    }
    // Reads a word back from the image bytes, so a test can see whether a write through a loaded
    // room reached the image or stayed in a copy.
    uint32_t Get(uint32_t at) const {
        return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
               (uint32_t(bytes[at + 3]) << 24);
    }
    // A layer head; the payload follows.
    uint32_t Head(uint32_t name, int32_t id, int32_t type, int32_t depth, bool visible = true) {
        // The head is nine words, 36 bytes: name, id, type, depth, x, y, hspeed, vspeed, visible.
        // The payload therefore starts at the returned offset + 36, which is where the + 36, + 40
        // and + 44 in the tests come from.
        const uint32_t at = Here();
        U32(name);
        I32(id);
        I32(type);
        I32(depth);
        F32(1.5f);
        F32(2.5f);
        F32(0.25f);
        F32(-0.5f);
        U32(visible ? 1 : 0);
        return at;
    }

    // Loaded rooms keep pointers into this storage for names and cells. Appending may move it, so
    // nothing may be appended while a room loaded from the image is still in use; Put is fine, as
    // it leaves the storage where it is.
    std::vector<uint8_t> bytes;
};

// Offsets of the parts of the standard image.
struct Parts {
    // Offsets of the layer list and of the five layer heads. Add 36 to a head's offset to reach
    // its payload.
    uint32_t list = 0, background = 0, instances = 0, assets = 0, tiles = 0, odd = 0;
    // The lists inside the asset layer start with a count, followed by one offset per record, so
    // entry n lies at the list's offset + 4 + 4 * n. The field sprite is the record itself, whose
    // first word is the offset of its name.
    uint32_t tileList = 0, spriteList = 0, sprite = 0, cells = 0;
    uint32_t backName = 0, spriteName = 0;
};

// One layer of each type, one of an unknown type, in the file order
// background (300), instances (0), assets (100), tiles (200), odd (-50).
Parts Standard(Image& img, uint32_t tilemapPad = 0) {
    Parts p;
    // The names come first because the heads store their offsets.
    p.backName = img.Text("Back");
    const uint32_t instName = img.Text("Inst");
    const uint32_t tilesName = img.Text("Tiles");
    const uint32_t oddName = img.Text("Odd");
    p.spriteName = img.Text("graphic_7");

    p.background = img.Head(p.backName, 20, 1, 300);
    img.U32(1);            // visible
    img.U32(0);            // foreground
    img.I32(7);            // sprite
    img.U32(1);            // htiled
    img.U32(0);            // vtiled
    img.U32(1);            // stretch
    // The top byte is the alpha and the lower three are the colour: this reads back as blend
    // 0x112233 and alpha 128 / 255.
    img.U32(0x80112233u);  // blend
    img.F32(2.0f);         // image index
    img.F32(0.5f);         // image speed
    img.I32(1);            // speed type

    p.instances = img.Head(instName, 21, 2, 0, false);
    img.U32(2);
    img.I32(100001);
    img.I32(100002);

    // The name offset 0 makes this the layer without a name. Its id 25 is the highest in the image
    // although the layer is third in the list, so the highest id has to be found by comparing, not
    // by taking the last.
    p.assets = img.Head(0, 25, 3, 100);
    // Two words are held open for the offsets of the tile list and the sprite list, which are
    // written after this payload and filled in by the two Put calls below.
    const uint32_t lists = img.Here();
    img.U32(0);
    img.U32(0);
    p.tileList = img.Here();
    img.U32(2);
    // Placeholders for the two record offsets; the loop puts the real ones in as it reaches the
    // records.
    img.U32(0);
    img.U32(0);
    for (int t = 0; t < 2; ++t) {
        // Entry t gets the offset at which its record is about to begin, so this must run before
        // the first word of the record is appended. Each record is 12 words, 48 bytes long.
        img.Put(p.tileList + 4 + 4 * t, img.Here());
        // Position and sprite differ per tile, so mixed-up records would show: the first has x 32
        // and sprite 4, the second x 33 and sprite 5.
        img.I32(32 + t);      // x
        img.I32(-16);         // y
        img.I32(4 + t);       // sprite
        img.I32(8);           // left
        img.I32(4);           // top
        img.I32(24);          // width
        img.I32(12);          // height
        img.I32(77);          // not read
        img.I32(78);          // not read
        img.F32(2.0f);        // xscale
        img.F32(-1.0f);       // yscale
        img.U32(0xFF00FF00u); // blend
    }
    p.spriteList = img.Here();
    img.U32(1);
    // Here() is taken before this word is appended, so adding 4 gives the offset just behind it,
    // which is where the sprite record starts.
    img.U32(img.Here() + 4);
    p.sprite = img.Here();
    img.U32(p.spriteName);
    img.I32(9);             // sprite
    img.I32(64);            // x
    img.I32(80);            // y
    img.F32(0.5f);          // xscale
    img.F32(3.0f);          // yscale
    // Alpha 0x7F and colour 0xFFFFFF. Read as a signed number this is the largest positive one, so
    // the alpha has to be taken from the bits.
    img.U32(0x7FFFFFFFu);   // blend
    img.F32(2.0f);          // image speed
    img.I32(1);             // speed type
    img.F32(4.0f);          // image index
    img.F32(45.0f);         // angle
    img.Put(lists, p.tileList);
    img.Put(lists + 4, p.spriteList);

    // Everything before this point is a multiple of 4 bytes long, so a pad of 2 moves the tile
    // layer and its cells off the word boundary. The odd layer and the layer list behind them move
    // as well, so the loader must also read those from unaligned offsets.
    img.Zeros(tilemapPad);
    p.tiles = img.Head(tilesName, 22, 4, 200);
    img.I32(3);  // tile set
    img.I32(3);  // width
    img.I32(2);  // height
    p.cells = img.Here();
    // Six cells for the 3 x 2 map. The fourth has its top bit set, to show that a cell keeps all
    // 32 bits.
    for (uint32_t c : {1u, 2u, 3u, 0x80000004u, 5u, 0u}) img.U32(c);

    // Type 9 is none of the four known types, so no payload is written after the head.
    p.odd = img.Head(oddName, 23, 9, -50);

    // The list comes last because it stores the offsets of the heads. It is a count followed by
    // five offsets, so p.list + 4 is the entry of the background layer, which the error messages
    // call layer 0.
    p.list = img.Here();
    img.U32(5);
    for (uint32_t at : {p.background, p.instances, p.assets, p.tiles, p.odd}) img.U32(at);
    return p;
}

class LayerLoadTest : public LayersTest {
protected:
    void TearDown() override {
        // The rooms are emptied before the script instance is destroyed and the saved names are
        // freed, so no layer or element is left that could still use either. The image is a member
        // of the fixture and outlives this call, which matters because names and cells may point
        // into it.
        for (Room* r : extraRooms) Room_ClearLayers(r);
        Room_ClearLayers(room);
        Layers_DestroyScriptInstance();
        LayerLoad_FreeSavedNames();
        LayersTest::TearDown();
    }

    bool Load(Room* r, Image& img, uint32_t list) {
        // Clearing the text first keeps a message from an earlier load from being taken for one of
        // this load, and lets a test check that success leaves it empty.
        error[0] = 0;
        return Room_LoadLayers(r, img.bytes.data(), img.bytes.size(), list, error, sizeof error);
    }

    template <typename T>
    T* Only(RoomLayer* layer, int32_t kind) {
        // EXPECT is used here because the ASSERT macros return without a value, which a function
        // returning a pointer can't do. Callers have to test the result for null themselves.
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        EXPECT_EQ(layer->elements.count, 1);
        LayerElement* e = layer->elements.first;
        EXPECT_TRUE(e && e->kind == kind);
        // The cast is made after the kind has been compared, since the elements are reached
        // through their base type and a wrong cast would read fields that are not there.
        return e && e->kind == kind ? static_cast<T*>(e) : nullptr;
    }

    char error[200] = {};
    Image img;
};

// ---------------------------------------------------------------------------
// The game data

TEST_F(LayerLoadTest, EveryLayerTypeIsReadWithNamesAndCellsInPlace) {
    const Parts p = Standard(img);
    // Set to 0 so that the 25 found after the load must come from the image.
    Layers_FileHighestId = 0;
    // Elements have no ids in the image and get theirs from this counter in file order: background
    // + 0, instances + 1 and + 2, tiles + 3 and + 4, sprite + 5, tilemap + 6. That is why the
    // counter ends 7 higher.
    const int32_t firstId = Layers_NextElementId;
    ASSERT_TRUE(Load(room, img, p.list)) << error;
    EXPECT_STREQ(error, "");
    ExpectLayersSound(room);
    // The depths are -50, 0, 100, 200 and 300 in this order; the list in the image is ordered
    // differently.
    EXPECT_EQ(LayerIds(room), (std::vector<int32_t>{23, 21, 25, 22, 20}));  // by depth
    EXPECT_EQ(Layers_FileHighestId, 25);
    EXPECT_EQ(Layers_NextElementId, firstId + 7);

    RoomLayer* back = Room_FindLayerById(room, 20);
    ASSERT_NE(back, nullptr);
    // The pointers are compared, not the text: the name must be the bytes in the image, and so
    // must not be marked as owned by the layer.
    EXPECT_EQ(back->name, reinterpret_cast<const char*>(img.bytes.data() + p.backName));  // in place
    EXPECT_FALSE(back->nameOwned);
    // The name is stored as "Back", so this also shows that the lookup ignores case.
    EXPECT_EQ(Room_FindLayerByName(room, "BACK"), back);
    EXPECT_EQ(back->depth, 300);
    EXPECT_EQ(back->x, 1.5f);
    EXPECT_EQ(back->y, 2.5f);
    EXPECT_EQ(back->hspeed, 0.25f);
    EXPECT_EQ(back->vspeed, -0.5f);
    EXPECT_EQ(back->visible, 1);
    EXPECT_EQ(back->dynamic, 0);
    EXPECT_EQ(back->scriptBegin, -1);
    EXPECT_EQ(back->shader, -1);
    auto* bg = Only<BackgroundElement>(back, kLayerElementBackground);
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->data, nullptr);
    EXPECT_EQ(bg->id, firstId);
    EXPECT_EQ(bg->name, back->name);
    EXPECT_FALSE(bg->built);
    EXPECT_TRUE(bg->data->visible);
    EXPECT_FALSE(bg->data->foreground);
    EXPECT_EQ(bg->data->sprite, 7);
    EXPECT_TRUE(bg->data->htiled);
    EXPECT_FALSE(bg->data->vtiled);
    EXPECT_TRUE(bg->data->stretch);
    EXPECT_EQ(bg->data->xscale, 1.0f);
    EXPECT_EQ(bg->data->yscale, 1.0f);
    EXPECT_EQ(bg->data->blend, 0x112233u);
    // 0x80 is 128, and the alpha is scaled by 255, not 256.
    EXPECT_FLOAT_EQ(bg->data->alpha, 128.0f / 255.0f);
    EXPECT_EQ(bg->data->imageIndex, 2.0f);
    EXPECT_EQ(bg->data->imageSpeed, 0.5f);
    EXPECT_EQ(bg->data->speedType, 1);

    RoomLayer* inst = Room_FindLayerById(room, 21);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->visible, 0);
    EXPECT_EQ(ElementIds(inst), (std::vector<int32_t>{firstId + 2, firstId + 1}));  // instances go to the front
    for (int32_t id : {100001, 100002}) {
        // This map is keyed by the instance id from the image, not by the element id. The element
        // exists before its instance does, so the instance pointer is still null.
        InstanceElement* e = room->instanceElementMap.Find(id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->instance, nullptr);
        EXPECT_EQ(e->layer, inst);
        EXPECT_EQ(Room_FindInstanceLayerId(room, id), 21);
    }

    RoomLayer* assets = Room_FindLayerById(room, 25);
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->name, nullptr);
    // A layer without a name must not be found by an empty one.
    EXPECT_EQ(Room_FindLayerByName(room, ""), nullptr);
    // Newest first: the sprite, then the second and the first tile.
    EXPECT_EQ(ElementIds(assets), (std::vector<int32_t>{firstId + 5, firstId + 4, firstId + 3}));
    // The second tile is looked up, which shows that the second list entry was followed to its own
    // record.
    auto* tile = static_cast<TileElement*>(Room_FindElementById(room, firstId + 4));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->kind, kLayerElementTile);
    EXPECT_TRUE(tile->visible);
    EXPECT_EQ(tile->x, 33.0f);
    EXPECT_EQ(tile->y, -16.0f);
    EXPECT_EQ(tile->sprite, 5);
    EXPECT_EQ(tile->left, 8);
    EXPECT_EQ(tile->top, 4);
    EXPECT_EQ(tile->width, 24);
    EXPECT_EQ(tile->height, 12);
    EXPECT_EQ(tile->xscale, 2.0f);
    EXPECT_EQ(tile->yscale, -1.0f);
    EXPECT_EQ(tile->blend, 0x00FF00u);
    // The top byte of 0xFF00FF00 is 255, which gives exactly 1.
    EXPECT_EQ(tile->alpha, 1.0f);
    EXPECT_EQ(tile->name, nullptr);
    auto* sprite = static_cast<SpriteElement*>(Room_FindElementById(room, firstId + 5));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, kLayerElementSprite);
    EXPECT_EQ(sprite->name, reinterpret_cast<const char*>(img.bytes.data() + p.spriteName));
    EXPECT_EQ(sprite->sprite, 9);
    EXPECT_EQ(sprite->x, 64.0f);
    EXPECT_EQ(sprite->y, 80.0f);
    EXPECT_EQ(sprite->xscale, 0.5f);
    EXPECT_EQ(sprite->yscale, 3.0f);
    EXPECT_EQ(sprite->blend, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(sprite->alpha, 127.0f / 255.0f);
    EXPECT_EQ(sprite->imageSpeed, 2.0f);
    EXPECT_EQ(sprite->speedType, 1);
    EXPECT_EQ(sprite->imageIndex, 4.0f);
    EXPECT_EQ(sprite->angle, 45.0f);

    RoomLayer* tiles = Room_FindLayerById(room, 22);
    auto* map = Only<TilemapElement>(tiles, kLayerElementTilemap);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->id, firstId + 6);
    EXPECT_EQ(map->name, tiles->name);
    EXPECT_EQ(map->tileset, 3);
    EXPECT_EQ(map->width, 3);
    EXPECT_EQ(map->height, 2);
    // The tilemap works directly on the image, so it must not free the cells.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(map->cells), img.bytes.data() + p.cells);
    EXPECT_FALSE(map->cellsOwned);
    EXPECT_EQ(map->cells[3], 0x80000004u);
    map->cells[4] = 0x99;  // the loaded data changes with it
    // Cell 4 lies 4 * 4 = 16 bytes behind the first.
    EXPECT_EQ(img.Get(p.cells + 16), 0x99u);

    RoomLayer* odd = Room_FindLayerById(room, 23);
    ASSERT_NE(odd, nullptr);
    // An unknown type is no fault: the layer is kept with its head and has no elements.
    EXPECT_EQ(odd->elements.count, 0);

    // Nothing is built until a room made from this one starts.
    for (RoomLayer* l = room->layers.first; l; l = l->next)
        for (LayerElement* e = l->elements.first; e; e = e->next) EXPECT_FALSE(e->built) << e->id;
}

TEST_F(LayerLoadTest, CellsOffAWordBoundaryAreCopied) {
    // With a pad of 2 the cells begin at an offset that leaves 2 when divided by 4. A pointer to
    // 32-bit cells must not be formed there, so the tilemap needs its own aligned copy, which it
    // then owns.
    const Parts p = Standard(img, 2);
    // Guards the test itself: with aligned cells the checks below would not reach the copying
    // path.
    ASSERT_NE(p.cells % 4, 0u);
    ASSERT_TRUE(Load(room, img, p.list)) << error;
    auto* map = Only<TilemapElement>(Room_FindLayerById(room, 22), kLayerElementTilemap);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->cellsOwned);
    EXPECT_NE(reinterpret_cast<uint8_t*>(map->cells), img.bytes.data() + p.cells);
    const uint32_t expected[] = {1, 2, 3, 0x80000004u, 5, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(map->cells[i], expected[i]);
}

TEST_F(LayerLoadTest, ListsGivenAsOffsetZeroAreEmpty) {
    Parts p = Standard(img);
    // 36 is the length of the head, so this is the first word of the asset layer's payload.
    img.Put(p.assets + 36, 0);  // no tile list: the sprites are still read
    ASSERT_TRUE(Load(room, img, p.list)) << error;
    RoomLayer* assets = Room_FindLayerById(room, 25);
    auto* sprite = Only<SpriteElement>(assets, kLayerElementSprite);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sprite, 9);
    // A list entry of 0 names no layer, and a list at offset 0 is no list.
    Room_ClearLayers(room);
    // The first entry belongs to the background layer, so four of the five layers are left and id
    // 20 is missing.
    img.Put(p.list + 4, 0);
    ASSERT_TRUE(Load(room, img, p.list)) << error;
    EXPECT_EQ(room->layers.count, 4);
    EXPECT_EQ(Room_FindLayerById(room, 20), nullptr);
    Room* other = ExtraRoom();
    // A room without a layer list is a valid room, so the load succeeds and adds nothing.
    EXPECT_TRUE(Load(other, img, 0));
    EXPECT_EQ(other->layers.count, 0);
    // A null room counts as success as well, even with a valid list.
    EXPECT_TRUE(Room_LoadLayers(nullptr, img.bytes.data(), img.bytes.size(), p.list, error, sizeof error));
}

struct FaultCase {
    const char* what;
    // Gets the finished standard image and its offsets. The list offset is passed by reference
    // because one case changes where the load starts and not the image.
    std::function<void(Image&, const Parts&, uint32_t& list)> corrupt;
    // The reported line must contain this text. A case can stop before an offset, which depends on
    // the layout of the image.
    const char* message;
};

TEST_F(LayerLoadTest, AFaultInTheListsIsRefusedWithALineNamingIt) {
    // A layer head at the end of the image whose payload is missing.
    auto headAtEnd = [](int32_t type) {
        // The type is captured by value because the returned function is called after headAtEnd
        // has ended.
        return [type](Image& img, const Parts& p, uint32_t&) {
            // The head is the last thing in the image, so its payload would begin exactly at the
            // end. It takes the place of the first list entry, which is why the messages speak of
            // layer 0.
            const uint32_t at = img.Head(0, 30, type, 0);
            img.Put(p.list + 4, at);
        };
    };
    // Layers are numbered by file order: background 0, instances 1, assets 2, tiles 3. Several
    // values are picked to break careless arithmetic or partial checks: 0x40000000 entries of 4
    // bytes make 2^32, which is 0 in 32 bits; a sprite list at 0xFFFFFFFC wraps to 0 once its
    // 4-byte count is added; a head at Here() - 8 has 8 of its 36 bytes inside the image, and a
    // tile at Here() - 20 has 20 of its 48.
    const FaultCase cases[] = {
        {"list past the end", [](Image& img, const Parts&, uint32_t& list) { list = img.Here(); },
         "room layers: the layer list at"},
        {"list count too large", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.list, 0x40000000u); },
         "room layers: layer count 1073741824 is too large for the file"},
        {"layer past the end", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.list + 4, img.Here() - 8); },
         "room layers: layer 0 at"},
        {"name past the end", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.background, img.Here() + 100); },
         "room layers: the name of layer 0 lies outside the file"},
        {"name without its end",
         [](Image& img, const Parts& p, uint32_t&) {
             // The name starts inside the image, but no zero byte follows before the end, so the
             // search for its end must be bounded by the image size.
             img.bytes.push_back('a');
             img.bytes.push_back('b');
             img.Put(p.background, img.Here() - 2);
         },
         "room layers: the name of layer 0 lies outside the file"},
        {"background cut short", headAtEnd(1), "room layers: layer 0: its background lies outside the file"},
        {"instance count cut short", headAtEnd(2), "room layers: layer 0: its instance count lies outside the file"},
        {"asset lists cut short", headAtEnd(3), "room layers: layer 0: its asset lists lie outside the file"},
        {"tilemap cut short", headAtEnd(4), "room layers: layer 0: its tilemap lies outside the file"},
        {"instance count too large", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.instances + 36, 0x7FFFFFFF); },
         "room layers: layer 1: instance count 2147483647 is too large for the file"},
        {"instance count negative", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.instances + 36, uint32_t(-1)); },
         "room layers: layer 1: instance count 4294967295 is too large for the file"},
        {"tile list past the end", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.assets + 36, img.Here() + 4); },
         "room layers: layer 2: tile list at"},
        {"tile count too large", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.tileList, 1000000); },
         "room layers: layer 2: tile count 1000000 is too large for the file"},
        {"tile record past the end",
         [](Image& img, const Parts& p, uint32_t&) { img.Put(p.tileList + 8, img.Here() - 20); },
         "room layers: layer 2: tile 1 at"},
        {"sprite list past the end", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.assets + 40, uint32_t(-4)); },
         "room layers: layer 2: sprite list at"},
        {"sprite record past the end", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.spriteList + 4, img.Here()); },
         "room layers: layer 2: sprite 0 at"},
        {"sprite name past the end", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.sprite, 0xFFFFFFF0u); },
         "room layers: layer 2: the name of sprite 0 lies outside the file"},
        {"negative width", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.tiles + 40, uint32_t(-3)); },
         "room layers: layer 3: tilemap size -3 x 2 is negative"},
        {"negative height", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.tiles + 44, 0x80000000u); },
         "room layers: layer 3: tilemap size 3 x -2147483648 is negative"},
        {"cells past the end", [](Image& img, const Parts& p, uint32_t&) { img.Put(p.tiles + 44, 1000); },
         "room layers: layer 3: tilemap of 3 x 1000 cells lies outside the file"},
        {"cell count past 32 bits",
         [](Image& img, const Parts& p, uint32_t&) {
             // 65536 * 65536 is 2^32, which becomes 0 in 32 bits and would pass for an empty map,
             // so the size has to be computed in a wider type.
             img.Put(p.tiles + 40, 65536);
             img.Put(p.tiles + 44, 65536);
         },
         "room layers: layer 3: tilemap of 65536 x 65536 cells lies outside the file"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh image per case, so that one fault can't hide another. It is gone at the end of
        // the pass, so the room must not keep pointers into it, which the checks for an empty room
        // below also cover.
        Image bad;
        const Parts p = Standard(bad);
        uint32_t list = p.list;
        c.corrupt(bad, p, list);
        EXPECT_FALSE(Load(room, bad, list));
        EXPECT_NE(std::string(error).find(c.message), std::string::npos) << error;
        // Layers read before the fault are gone again.
        EXPECT_EQ(room->layers.count, 0);
        // The maps are checked apart from the list: an entry left behind would point at a layer or
        // element that has been freed.
        EXPECT_EQ(room->layerMap.Count(), 0);
        EXPECT_EQ(room->elementMap.Count(), 0);
        EXPECT_EQ(room->instanceElementMap.Count(), 0);
    }
}

// The room is reset before its layers are read; the maps lost their slot
// blocks there and make them again on the first insert.
TEST_F(LayerLoadTest, ResetRoomsReadTheirLayersAgain) {
    const Parts p = Standard(img);
    Room* second = ExtraRoom();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // From the second round on the rooms still hold the layers of the round before, so the
        // reset has to drop those too.
        Room_Reset(room);
        Room_Reset(second);
        EXPECT_FALSE(room->layerMap.HasSlots());
        ASSERT_TRUE(Load(room, img, p.list)) << error;
        // Both rooms read the same image, so the same layer ids and instance ids exist in both.
        // That works because the maps belong to the room.
        ASSERT_TRUE(Load(second, img, p.list)) << error;
        ExpectLayersSound(room);
        ExpectLayersSound(second);
        // Still seven after three rounds, so nothing from an earlier round was left or counted
        // twice.
        EXPECT_EQ(room->elementMap.Count(), 7);
        EXPECT_EQ(second->instanceElementMap.Count(), 2);
        EXPECT_NE(Room_FindLayerByName(second, "tiles"), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Copies

TEST_F(LayerLoadTest, ACopyRepeatsTheSourceIdsAndOwnsItsCells) {
    const Parts p = Standard(img);
    Room* source = ExtraRoom();
    ASSERT_TRUE(Load(source, img, p.list)) << error;
    // Changes a copy must not take over or must copy.
    RoomLayer* owned = Layer_Create(source, 1000, "Owned");
    // The dynamic flag is expected to be 0 in the copy, while the end script is expected to be
    // carried over.
    owned->dynamic = 1;
    owned->scriptEnd = 4;
    auto* srcMap = Only<TilemapElement>(Room_FindLayerById(source, 22), kLayerElementTilemap);
    ASSERT_NE(srcMap, nullptr);
    // Of the three values set here, x and frame must reach the copy, whereas the mask must go back
    // to the default.
    srcMap->mask = 0x123;
    srcMap->x = 5.0f;
    srcMap->frame = 2.0f;
    // Taken after the source is complete, so any id drawn during the copying would show as a
    // difference.
    const int32_t counter = Layers_NextElementId;
    // The source layer has a script by now, but setting the field alone makes no script instance;
    // copying the layer does.
    EXPECT_EQ(Layers_ScriptInstance, nullptr);

    // Copying twice from one source shows that the ids can repeat between rooms and that the first
    // copy leaves the source intact.
    Room* copies[2] = {room, ExtraRoom()};
    Layer_Create(room, 0, "Old");  // replaced by the copy
    for (Room* copy : copies) {
        Room_CopyLayers(copy, source);
        ExpectLayersSound(copy);
        EXPECT_EQ(LayerIds(copy), LayerIds(source));
        EXPECT_EQ(copy->elementMap.Count(), source->elementMap.Count());
        for (RoomLayer* l = source->layers.first; l; l = l->next)
            for (LayerElement* e = l->elements.first; e; e = e->next) {
                RoomLayer* where = nullptr;
                LayerElement* c = Room_FindElementById(copy, e->id, &where);
                ASSERT_NE(c, nullptr) << e->id;
                EXPECT_NE(c, e);
                EXPECT_EQ(c->kind, e->kind);
                // The pointers are the same, since the element names lie in the image and not in
                // the source room.
                EXPECT_EQ(c->name, e->name);
                EXPECT_EQ(where->id, l->id);
                EXPECT_FALSE(c->built);
            }
    }
    EXPECT_EQ(Layers_NextElementId, counter);  // ids are not taken from the counter
    EXPECT_EQ(Room_FindLayerByName(room, "Old"), nullptr);
    EXPECT_NE(Layers_ScriptInstance, nullptr);  // a layer with a script

    RoomLayer* o = Room_FindLayerById(room, owned->id);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dynamic, 0);
    EXPECT_EQ(o->scriptEnd, 4);
    EXPECT_TRUE(o->nameOwned);
    // The name was owned by the source layer, so the copy needs its own. A shared pointer would be
    // freed twice or outlive its owner.
    EXPECT_NE(o->name, owned->name);
    EXPECT_STREQ(o->name, "Owned");
    RoomLayer* back = Room_FindLayerById(room, 20);
    EXPECT_EQ(back->name, Room_FindLayerById(source, 20)->name);  // shared: it lies in the data
    EXPECT_FALSE(back->nameOwned);
    EXPECT_EQ(back->x, 1.5f);
    EXPECT_EQ(back->vspeed, -0.5f);

    auto* bg = Only<BackgroundElement>(back, kLayerElementBackground);
    auto* srcBg = Only<BackgroundElement>(Room_FindLayerById(source, 20), kLayerElementBackground);
    ASSERT_TRUE(bg && srcBg);
    // The background's data is a separate object, so each room can change and free its own.
    EXPECT_NE(bg->data, srcBg->data);
    EXPECT_EQ(bg->data->blend, srcBg->data->blend);
    EXPECT_EQ(bg->data->imageSpeed, 0.5f);

    auto* map = Only<TilemapElement>(Room_FindLayerById(room, 22), kLayerElementTilemap);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->cellsOwned);
    EXPECT_NE(map->cells, srcMap->cells);
    // A newly made element supplies the default, so the test does not depend on its value.
    EXPECT_EQ(map->mask, TilemapElement().mask);  // the default mask
    EXPECT_EQ(map->x, 5.0f);
    EXPECT_EQ(map->frame, 2.0f);
    EXPECT_EQ(map->tileset, 3);
    map->cells[0] = 42;  // the copy's cells are its own
    // The source still uses the cells in the image, so both the source and the image are checked
    // for the old value.
    EXPECT_EQ(srcMap->cells[0], 1u);
    EXPECT_EQ(img.Get(p.cells), 1u);

    // Elements are listed newest first, and the sprite was read after the tiles, so the first
    // element of the source's asset layer is the sprite. Its id finds the copy because copies keep
    // their ids.
    auto* sprite = static_cast<SpriteElement*>(Room_FindElementById(room, Room_FindLayerById(source, 25)->elements.first->id));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->angle, 45.0f);
    EXPECT_EQ(sprite->speedType, 1);
    EXPECT_EQ(sprite->layer, Room_FindLayerById(room, 25));

    for (int32_t id : {100001, 100002}) {
        InstanceElement* e = room->instanceElementMap.Find(id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->instance, nullptr);
        EXPECT_EQ(Room_FindInstanceLayerId(room, id), 21);
    }
    // Copying a room onto itself or from nothing changes nothing.
    Room_CopyLayers(room, room);
    Room_CopyLayers(room, nullptr);
    EXPECT_EQ(LayerIds(room), LayerIds(source));
}

TEST_F(LayerLoadTest, OldStyleTileLayersAreCopiedWithTheirBlocks) {
    Room* source = ExtraRoom();
    RoomLayer* layer = Layer_Create(source, 0, "Legacy");
    OldTileLayerElement* empty = OldTileLayerElement_Alloc();
    // This element shares the layer with a filled one, so the copied layer must end up with one
    // element, not two.
    Layer_AddElement(source, layer, empty, false);  // neither table nor blocks: not copied
    OldTileLayerElement* e = OldTileLayerElement_Alloc();
    e->tableCount = 40;
    e->tiles = static_cast<RoomTemplateTile*>(MM_ALLOC(sizeof(RoomTemplateTile) * 40, true));
    for (int i = 0; i < 40; ++i) {
        // The allocation is raw memory, so each record has to be constructed in place before its
        // fields are set.
        new (&e->tiles[i]) RoomTemplateTile();
        e->tiles[i].x = i;
        e->tiles[i].id = 1000 + i;
    }
    // Adding with true fills the blocks from the table. A block takes 32 tiles, so the 40 tiles
    // make two blocks, of 32 and 8.
    Layer_AddElement(source, layer, e, true);
    ASSERT_EQ(e->blocks.count, 2);

    Room_CopyLayers(room, source);
    RoomLayer* copyLayer = Room_FindLayerById(room, layer->id);
    ASSERT_NE(copyLayer, nullptr);
    EXPECT_EQ(copyLayer->elements.count, 1);
    EXPECT_EQ(Room_FindElementById(room, empty->id), nullptr);
    auto* c = static_cast<OldTileLayerElement*>(Room_FindElementById(room, e->id));
    ASSERT_NE(c, nullptr);
    // Unlike the elements in the test above, this one counts as built at once, since its blocks
    // are copied along with the table.
    EXPECT_TRUE(c->built);
    EXPECT_NE(c->tiles, e->tiles);
    EXPECT_EQ(c->tableCount, 40);
    EXPECT_EQ(c->tiles[39].id, 1039);
    EXPECT_EQ(c->tileCount, e->tileCount);
    ASSERT_EQ(c->blocks.count, 2);
    EXPECT_NE(c->blocks.first, e->blocks.first);
    EXPECT_EQ(c->blocks.first->used, 32);
    EXPECT_EQ(c->blocks.last->used, 8);
    // The links must run between the copy's own blocks and not lead back into the source.
    EXPECT_EQ(c->blocks.last->prev, c->blocks.first);
    // Slot 7 of the second block is tile 32 + 7 = 39, which has the id 1039 and x 39.
    EXPECT_EQ(c->blocks.last->slots[7].id, 1039);
    EXPECT_EQ(c->blocks.last->slots[7].x, 39.0f);
}

// ---------------------------------------------------------------------------
// Saved games

// Writes a saved layer: id 500 named "Saved" with one element of each saved kind.
void WriteSavedLayer(InstanceSaveBuffer& w, const char* tilemapName = "Saved", int32_t width = 2, int32_t height = 3) {
    // The order and width of the writes must match what Room_ReadLayer reads, as the record
    // carries no tags: the layer's own fields first, then backgrounds, tilemaps, sprites and
    // tiles, each group led by its count.
    w.WriteS32(500);
    w.WriteString("Saved");
    w.WriteS32(-20);
    w.WriteF32(3.0f);
    w.WriteF32(4.0f);
    w.WriteF32(0.5f);
    w.WriteF32(0.75f);
    w.WriteS32(1);
    w.WriteS32(1);   // dynamic
    w.WriteS32(-1);
    w.WriteS32(6);   // end script
    w.WriteS32(2);   // shader
    w.WriteS32(1);   // backgrounds
    w.WriteS32(1);
    w.WriteS32(0);
    w.WriteS32(12);
    w.WriteS32(1);
    w.WriteS32(1);
    w.WriteF32(2.0f);
    w.WriteF32(3.0f);
    w.WriteS32(0);
    w.WriteU32(0x00FF00);
    w.WriteF32(0.5f);
    w.WriteF32(1.0f);
    w.WriteF32(0.25f);
    w.WriteS32(0);
    w.WriteS32(1);   // tilemaps
    w.WriteS32(8);
    w.WriteString(tilemapName);
    w.WriteF32(16.0f);
    w.WriteF32(32.0f);
    w.WriteS32(width);
    w.WriteS32(height);
    w.WriteF32(1.5f);
    // The product is taken in 64 bits, so 65536 x 65536 does not overflow, and the limit of 64
    // keeps such a record short while its size claims far more. A negative size writes no cells.
    // The 2 x 3 default writes the values 10 to 15.
    for (int64_t i = 0; i < int64_t(width) * height && i < 64; ++i) w.WriteU32(uint32_t(10 + i));
    // The mask follows the cells, so its place depends on width * height, and a wrong size would
    // shift everything behind it.
    w.WriteU32(0x7FFF);
    w.WriteS32(1);   // sprites
    w.WriteS32(13);
    w.WriteF32(0.5f);
    w.WriteS32(1);
    w.WriteF32(2.0f);
    w.WriteF32(2.5f);
    w.WriteF32(90.0f);
    w.WriteU32(0x123456);
    w.WriteF32(0.75f);
    // For sprites the position comes last, behind the colour values; for tiles it comes near the
    // start.
    w.WriteF32(100.0f);
    w.WriteF32(200.0f);
    w.WriteS32(1);   // tiles
    w.WriteS32(1);
    w.WriteS32(14);
    w.WriteF32(5.0f);
    w.WriteF32(6.0f);
    w.WriteS32(16);
    w.WriteS32(8);
    w.WriteF32(1.0f);
    w.WriteF32(-1.0f);
    w.WriteF32(0.0f);
    w.WriteU32(0xABCDEF);
    w.WriteF32(0.5f);
    // The last two values of a tile are its left and top in the sprite.
    w.WriteS32(32);
    w.WriteS32(48);
}

class SavedLayerTest : public LayerLoadTest {
protected:
    void TearDown() override {
        stream.Free();
        LayerLoadTest::TearDown();
    }
    // Writes with `write`, then reads the bytes back (cut to `keep` when given).
    bool ReadBack(const std::function<void(InstanceSaveBuffer&)>& write, bool current, int64_t keep = -1) {
        stream.Free();
        // The stream is used again for each call, so it is emptied and set back to the start
        // before writing.
        stream.SetPosition(0);
        ByteStreamSaveBuffer w(stream, 0);
        write(w);
        stream.SetPosition(0);
        // A shortened end hides the rest of the record from the reader, although the bytes are
        // still in the stream. A read beyond the end is therefore not stopped by missing data; the
        // reader has to respect the end it was given.
        ByteStreamSaveBuffer r(stream, keep >= 0 ? keep : w.End());
        // The full length even when the reading is cut, so the test of short records knows how far
        // to go.
        written = w.End();
        // Reads into the fixture's room, so a test that wants another room has to swap that
        // pointer first.
        return Room_ReadLayer(room, r, current);
    }
    ByteStream stream;
    int64_t written = 0;
};

TEST_F(SavedLayerTest, ASavedLayerKeepsItsIdAndItsElementsGetNewOnes) {
    // Both known highest ids are set below 500, so the 501 at the end of this test can come from
    // nothing but the saved id.
    Layers_FileHighestId = 57;
    Layers_LastIssuedId = 0;
    const int32_t counter = Layers_NextElementId;
    // The tilemap gets a name different from its layer's, so it can't share the layer's pointer.
    ASSERT_TRUE(ReadBack([](InstanceSaveBuffer& w) { WriteSavedLayer(w, "Other name"); }, true));
    RoomLayer* l = Room_FindLayerById(room, 500);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "Saved");
    EXPECT_TRUE(l->nameOwned);
    EXPECT_EQ(l->depth, -20);
    EXPECT_EQ(l->x, 3.0f);
    EXPECT_EQ(l->vspeed, 0.75f);
    EXPECT_EQ(l->dynamic, 1);
    EXPECT_EQ(l->scriptBegin, -1);
    EXPECT_EQ(l->scriptEnd, 6);
    EXPECT_EQ(l->shader, 2);
    EXPECT_NE(Layers_ScriptInstance, nullptr);
    ExpectLayersSound(room);
    ASSERT_EQ(l->elements.count, 4);
    // Four elements, numbered in the order of the record: background, tilemap, sprite, tile. The
    // lookups below rely on this.
    EXPECT_EQ(Layers_NextElementId, counter + 4);
    for (LayerElement* e = l->elements.first; e; e = e->next) {
        EXPECT_TRUE(e->built);  // the current room's elements are built at once
        EXPECT_GE(e->id, counter);
    }
    auto* bg = static_cast<BackgroundElement*>(Room_FindElementById(room, counter));
    ASSERT_TRUE(bg && bg->kind == kLayerElementBackground && bg->data);
    EXPECT_EQ(bg->data->sprite, 12);
    EXPECT_TRUE(bg->data->htiled);
    EXPECT_EQ(bg->data->xscale, 2.0f);
    EXPECT_EQ(bg->data->blend, 0x00FF00u);
    EXPECT_EQ(bg->data->imageSpeed, 0.25f);
    auto* map = static_cast<TilemapElement*>(Room_FindElementById(room, counter + 1));
    ASSERT_TRUE(map && map->kind == kLayerElementTilemap);
    EXPECT_STREQ(map->name, "Other name");
    EXPECT_EQ(map->width, 2);
    EXPECT_EQ(map->height, 3);
    EXPECT_TRUE(map->cellsOwned);
    // The last of the six cells, written as 10 + 5.
    EXPECT_EQ(map->cells[5], 15u);
    EXPECT_EQ(map->mask, 0x7FFFu);
    EXPECT_EQ(map->frame, 1.5f);
    auto* sprite = static_cast<SpriteElement*>(Room_FindElementById(room, counter + 2));
    ASSERT_TRUE(sprite && sprite->kind == kLayerElementSprite);
    EXPECT_EQ(sprite->sprite, 13);
    EXPECT_EQ(sprite->angle, 90.0f);
    EXPECT_EQ(sprite->blend, 0x123456u);
    EXPECT_EQ(sprite->y, 200.0f);
    EXPECT_EQ(sprite->imageIndex, 0.0f);  // not saved
    auto* tile = static_cast<TileElement*>(Room_FindElementById(room, counter + 3));
    ASSERT_TRUE(tile && tile->kind == kLayerElementTile);
    EXPECT_TRUE(tile->visible);
    EXPECT_EQ(tile->sprite, 14);
    EXPECT_EQ(tile->yscale, -1.0f);
    EXPECT_EQ(tile->blend, 0xABCDEFu);
    EXPECT_EQ(tile->left, 32);
    EXPECT_EQ(tile->top, 48);
    // A layer made later does not take the saved id again.
    RoomLayer* made = Layer_Create(room, 0, nullptr);
    // One above the saved 500, because reading the layer raised the mark from which new ids are
    // given out.
    EXPECT_EQ(made->id, 501);
}

TEST_F(SavedLayerTest, AnotherRoomsElementsWaitToBeBuiltAndNamesAreShared) {
    Room* other = ExtraRoom();
    Room* keep = room;
    // ReadBack works on the member room, so it is pointed at the other room for one call and put
    // back afterwards.
    room = other;
    ASSERT_TRUE(ReadBack([](InstanceSaveBuffer& w) { WriteSavedLayer(w, "Saved"); }, false));
    room = keep;
    RoomLayer* l = Room_FindLayerById(other, 500);
    ASSERT_NE(l, nullptr);
    for (LayerElement* e = l->elements.first; e; e = e->next) EXPECT_FALSE(e->built);
    // A tilemap named as its layer points at the layer's name.
    for (LayerElement* e = l->elements.first; e; e = e->next)
        if (e->kind == kLayerElementTilemap) {
            // Compares pointers: equal text leads to one shared name, so the tilemap must not
            // outlive its layer's name.
            EXPECT_EQ(e->name, l->name);
        }
}

TEST_F(SavedLayerTest, ASavedLayerCutShortOrWithImpossibleSizesFailsTheLoad) {
    // Every cut of the record fails, and nothing is read past the end.
    ASSERT_TRUE(ReadBack([](InstanceSaveBuffer& w) { WriteSavedLayer(w); }, true));
    // Kept aside because the calls in the loop write to the member again.
    const int64_t whole = written;
    // A step of 3 against values of 4 bytes makes the cuts fall inside values as well as between
    // them. The first cut leaves an empty buffer, and the whole length is never reached.
    for (int64_t keep = 0; keep < whole; keep += 3) {
        SCOPED_TRACE(keep);
        // Layer 500 from the successful read, or parts of the previous attempt, must not affect
        // the next one.
        Room_ClearLayers(room);
        EXPECT_FALSE(ReadBack([](InstanceSaveBuffer& w) { WriteSavedLayer(w); }, true, keep));
        // A failed read may stop at any point, yet the lists and maps of the room must still
        // agree. How many layers remain is not checked.
        ExpectLayersSound(room);
    }
    const struct {
        const char* what;
        std::function<void(InstanceSaveBuffer&)> write;
    } cases[] = {
        {"negative width", [](InstanceSaveBuffer& w) { WriteSavedLayer(w, "m", -2, 3); }},
        {"size beyond the buffer", [](InstanceSaveBuffer& w) { WriteSavedLayer(w, "m", 65536, 65536); }},
        {"negative count",
         [](InstanceSaveBuffer& w) {
             w.WriteS32(1);
             w.WriteString("");
             // Ten words stand for depth, x, y, both speeds, visible, dynamic, both scripts and
             // shader. A zero word is also 0.0f, so writing integers works for the floats. The
             // next word is then the background count, here -1.
             for (int i = 0; i < 10; ++i) w.WriteS32(0);
             w.WriteS32(-1);
         }},
        {"count beyond the buffer",
         [](InstanceSaveBuffer& w) {
             w.WriteS32(1);
             w.WriteString("");
             for (int i = 0; i < 10; ++i) w.WriteS32(0);
             // No backgrounds and no tilemaps, so the million is read as the sprite count. Nothing
             // follows it, and the count must be refused by comparing it with the bytes left.
             w.WriteS32(0);
             w.WriteS32(0);
             w.WriteS32(1000000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Room_ClearLayers(room);
        EXPECT_FALSE(ReadBack(c.write, true));
        ExpectLayersSound(room);
    }
}

}  // namespace test_layer_load
