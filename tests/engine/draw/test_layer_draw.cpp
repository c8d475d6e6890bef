// The layer walk and the legacy depth merge on the recording device: a draw
// per layer from back to front, each element kind, culling, forced depth,
// layer scripts and shaders, the stop at a deactivated instance, the tie
// order of rooms without layers, and the draw-event walks.
#include "tests/engine/draw/DrawTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/BackgroundTable.h"
#include "engine/draw/TilemapDraw.h"
#include "engine/room/Tilemaps.h"

namespace test_layer_draw {

using namespace drawtest;

// A tileset of 10 x 10 tiles in two columns on the fixture's texture, tile i drawing image tile i.
const int32_t kTileIds[] = {0, 1, 2, 3};
// The tilemap test stores the fixture's slot here before it draws. TilesetImageOf is installed as
// a plain function and has no object of its own to read it from.
int32_t g_tilesetSlot = -1;
// Knows a single tileset, background 0, and returns false for any other index without touching
// out.
class TilesetFake final : public TilesetSource {
public:
    bool Find(int32_t background, TilesetInfo& out) override {
        if (background != 0) return false;
        // kTileIds has static storage, so the pointer handed out stays valid after Find returns.
        out = TilesetInfo{10, 10, 0, 0, 2, 1, 4, 100000, reinterpret_cast<const uint8_t*>(kTileIds)};
        return true;
    }
};
// Gives the image for the same background 0 that TilesetFake knows. The output is reset first, so
// nothing from an earlier call is left in the fields not set here.
bool TilesetImageOf(int32_t background, TilesetImage& out) {
    if (background != 0) return false;
    out = TilesetImage{};
    out.slot = g_tilesetSlot;
    return true;
}

// The hidden layer at depth 50 lies between the two drawn ones, so a walk that ignored the visible
// flag would put 70,70 in the middle of the list.
TEST_F(LayerDrawTest, LayersDrawFromTheDeepestWithInstancesFirstThenElementsNewestFirst) {
    RoomLayer* back = Layer_Create(room, 100, "back");
    RoomLayer* front = Layer_Create(room, -5, "front");
    RoomLayer* hidden = Layer_Create(room, 50, "hidden");
    hidden->visible = 0;
    AddSprite(hidden, 70, 70);
    back->x = 5;
    back->y = 6;
    AddBackground(back, kSpriteA);
    AddSprite(front, 30, 30);
    AddTile(front, 40, 40);
    Put(front, 20, 20, kSpriteB);
    Layer_DrawAll(view);
    // The background has no position of its own and lands on its layer's offset 5,6. In the front
    // layer the tile at 40,40 was added after the sprite at 30,30 and so comes out before it.
    EXPECT_EQ(Corners(Drawn()), (std::vector<std::string>{"5,6@100", "20,20@-5", "40,40@-5", "30,30@-5"}));
}

TEST_F(LayerDrawTest, AnInstanceWithADrawEventPerformsItElseItsSpriteDraws) {
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* layer = Layer_Create(room, 0, "l");
    CInstance* plain = Put(layer, 10, 10, kSpriteA);
    CInstance* custom = Put(layer, 50, 50, kSpriteA);
    // Object 1 is the one listed in withDraw, so this change of index alone gives the instance a
    // Draw event.
    custom->objectIndex = 1;
    CInstance* invisible = Put(layer, 60, 60, kSpriteA);
    invisible->instanceFlags &= ~kInstanceVisible;
    CInstance* noSprite = Put(layer, 70, 70, 99);
    (void)noSprite;
    Layer_DrawAll(view);
    // The custom instance has a valid sprite too, but its event replaces the default draw and the
    // event here only writes to the log. The invisible instance and the one with sprite 99 leave a
    // trace in neither place.
    EXPECT_EQ(Corners(Drawn()), (std::vector<std::string>{"10,10@0"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"event 8,0 of " + std::to_string(custom->id) + " z 0"}));
    (void)plain;
}

// The observer hears of the sprites the engine draws itself and of nothing else.
std::vector<int32_t> g_defaultDraws;
// The observer is a plain function pointer, so the ids are gathered in a file-level vector, which
// the test clears before use.
void NoteDefaultDraw(const CInstance* instance) { g_defaultDraws.push_back(instance->id); }

TEST_F(LayerDrawTest, TheDefaultDrawObserverHearsOfEachSpriteTheEngineDrawsForAnInstance) {
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* layer = Layer_Create(room, 0, "l");
    CInstance* plain = Put(layer, 10, 10, kSpriteA);
    CInstance* custom = Put(layer, 50, 50, kSpriteA);
    custom->objectIndex = 1;
    CInstance* invisible = Put(layer, 60, 60, kSpriteA);
    invisible->instanceFlags &= ~kInstanceVisible;
    Put(layer, 70, 70, 99);  // no such sprite
    g_defaultDraws.clear();
    // The setter returns the observer it replaces: null here, as none was installed, and
    // NoteDefaultDraw when it is taken out again after the draw.
    EXPECT_EQ(Instance_SetDefaultDrawObserver(NoteDefaultDraw), nullptr);
    Layer_DrawAll(view);
    EXPECT_EQ(Instance_SetDefaultDrawObserver(nullptr), &NoteDefaultDraw);
    EXPECT_EQ(g_defaultDraws, std::vector<int32_t>{plain->id});
    EXPECT_EQ(Corners(Drawn()), (std::vector<std::string>{"10,10@0"}));
}

// A deactivated instance ends the walk of its own layer only. Elements behind it are skipped,
// while the next layer is drawn as usual.
TEST_F(LayerDrawTest, TheLayerWalkEndsAtTheFirstDeactivatedInstance) {
    RoomLayer* layer = Layer_Create(room, 0, "l");
    RoomLayer* next = Layer_Create(room, -1, "next");
    CInstance* a = Put(layer, 10, 10, kSpriteA);
    CInstance* off = Put(layer, 20, 20, kSpriteA);
    Put(layer, 30, 30, kSpriteA);
    SpriteElement* late = AddSprite(layer, 40, 40);
    Deactivate(layer, off);
    // A new element goes ahead of the older ones, so without this move the sprite would be reached
    // before the deactivated instance and would be drawn.
    MoveToEnd(layer, late);  // an element behind the deactivated instance
    AddSprite(next, 50, 50);
    // The return value is the stop signal: true for the deactivated instance, false for one after
    // which the walk goes on.
    EXPECT_TRUE(Layer_DrawInstance(view, layer, room->instanceElementMap.Find(off->id)));
    EXPECT_FALSE(Layer_DrawInstance(view, layer, room->instanceElementMap.Find(a->id)));
    // Takes away what the direct call for the active instance drew, so that the count below covers
    // the whole walk and nothing else.
    Drawn();
    Layer_DrawAll(view);
    // The layer's other active instance draws; the later sprite element does
    // not; the next layer still draws.
    const auto drawn = Corners(Drawn());
    // Three items are the two active instances of the first layer and the sprite at 50,50 of the
    // next.
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "40,40@0"), 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "20,20@0"), 0);
    EXPECT_EQ(drawn.back(), "50,50@-1");
}

// The edges count as inside: a tile 10 wide at x -10 reaches 0 and is drawn, at -11 it ends at -1
// and is not. With xscale -1 the tile extends to the left, so 110 reaches back to 100 and is
// drawn, while 111 stops at 101. The layer offset is added before the test: 250 with an offset of
// -200 is tested at 50.
TEST_F(LayerDrawTest, TilesAreCulledAgainstTheViewWithTheLayerOffset) {
    const struct {
        const char* what;
        float layerX, x, y, xscale, yscale;
        bool drawn;
    } cases[] = {
        {"inside", 0, 50, 50, 1, 1, true},
        {"touching the right edge", 0, 100, 50, 1, 1, true},
        {"one past the right edge", 0, 101, 50, 1, 1, false},
        {"reaching in from the left", 0, -10, 50, 1, 1, true},
        {"one short on the left", 0, -11, 50, 1, 1, false},
        {"negative scale reaching back in", 0, 110, 50, -1, 1, true},
        {"negative scale, one past", 0, 111, 50, -1, 1, false},
        {"negative scale from inside", 0, 5, 50, -1, 1, true},
        {"pushed out by the layer offset", 1000, 100, 50, 1, 1, false},
        {"pulled in by the layer offset", -200, 250, 50, 1, 1, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RoomLayer* layer = Layer_Create(room, 0, k.what);
        layer->x = k.layerX;
        TileElement* tile = AddTile(layer, k.x, k.y, k.xscale, k.yscale);
        TileElement_Draw(view, layer, tile);
        EXPECT_EQ(Drawn().size(), k.drawn ? 1u : 0u) << "tile element";

        // The same tile in an old-style tile layer.
        OldTileLayerElement* old = OldTileLayerElement_Alloc();
        // The block list is linked by hand: one block is both first and last, and the count has to
        // agree with that.
        TileBlock* block = TileBlock_Alloc();
        old->blocks.first = old->blocks.last = block;
        old->blocks.count = 1;
        TileSlot& s = block->slots[0];
        s.x = k.x;
        s.y = k.y;
        s.background = kSpriteA;
        s.width = s.height = 10;
        s.xscale = k.xscale;
        s.yscale = k.yscale;
        s.blend = 0xFFFFFF;
        s.alpha = 1;
        s.visible = 1;
        // Only slot 0 is filled, and used tells the walk how many slots of the block to look at.
        block->used = 1;
        Layer_AddElement(room, layer, old, false);
        Layer_DrawOldTiles(view, layer, old);
        EXPECT_EQ(Drawn().size(), k.drawn ? 1u : 0u) << "old-style tile";
        // Each case builds its own layer, so the layer goes with its elements before the next one
        // starts.
        Layer_Destroy(room, layer->id);
    }
}

TEST_F(LayerDrawTest, HiddenTilesAndTilesOfMissingSpritesDrawNothing) {
    RoomLayer* layer = Layer_Create(room, 0, "l");
    TileElement* hidden = AddTile(layer, 10, 10);
    hidden->visible = false;
    TileElement* missing = AddTile(layer, 20, 20);
    // The sprite is replaced after the tile was added, so the draw itself has to cope with an
    // index that has no sprite.
    missing->sprite = 42;
    Layer_DrawAll(view);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(LayerDrawTest, BackgroundsFillStretchTileAndKeepTheSpriteOrigin) {
    room->width = 200;
    room->height = 100;
    // An origin other than 0 shows two things: the stretched picture still starts at x 0 and not
    // at -3, and the sprite has its own origin back after the draw.
    made[0]->xOrigin = 3;
    made[0]->yOrigin = 4;
    RoomLayer* layer = Layer_Create(room, 0, "l");
    BackgroundElement* bg = AddBackground(layer, kSpriteA);

    bg->data->stretch = true;
    BackgroundElement_Draw(view, layer, bg);
    auto items = Drawn();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].x, 0.0f);
    EXPECT_FLOAT_EQ(items[0].x2, 200.0f);
    EXPECT_FLOAT_EQ(items[0].y2, 100.0f);
    EXPECT_EQ(made[0]->xOrigin, 3);
    EXPECT_EQ(made[0]->yOrigin, 4);

    bg->data->stretch = false;
    bg->data->htiled = true;
    BackgroundElement_Draw(view, layer, bg);
    items = Drawn();
    // Horizontal tiling gives a single row: many copies side by side, each with its upper edge at
    // 0. The smaller of the two y values is taken so that the order of the corners does not
    // matter.
    EXPECT_GE(items.size(), 10u);
    for (const Item& i : items) EXPECT_FLOAT_EQ(std::fmin(i.y, i.y2), 0.0f);

    bg->data->sprite = -1;  // no sprite: the target filled with the colour
    bg->data->blend = 0x123456;
    bg->data->alpha = 0.5f;
    BackgroundElement_Draw(view, layer, bg);
    items = Drawn();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].fill);
    // The alpha goes into the top byte, cut down and not rounded: 0.5 * 255 is 127.5, which
    // becomes 0x7F. The blend colour fills the lower three bytes.
    EXPECT_EQ(items[0].colour, 0x7F123456u);
    // The fill runs from -1 to 1, the corners of the target in clip space, and so does not depend
    // on the room size or the view.
    EXPECT_FLOAT_EQ(items[0].x, -1.0f);
    EXPECT_FLOAT_EQ(items[0].y2, 1.0f);

    bg->data->visible = false;
    BackgroundElement_Draw(view, layer, bg);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(LayerDrawTest, AForcedDepthDrawsEveryLayerThere) {
    RoomLayer* a = Layer_Create(room, 100, "a");
    RoomLayer* b = Layer_Create(room, -100, "b");
    AddSprite(a, 10, 10);
    AddSprite(b, 20, 20);
    Layers_ForceDrawDepth = true;
    Layers_ForcedDrawDepth = 7.0f;
    Layer_DrawAll(view);
    // The forced value replaces only the depth written with each item. The order still follows the
    // layers' own depths, 100 before -100.
    EXPECT_EQ(Corners(Drawn()), (std::vector<std::string>{"10,10@7", "20,20@7"}));
}

TEST_F(LayerDrawTest, ShadersAndBeginAndEndScriptsBracketEachLayer) {
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* layer = Layer_Create(room, 0, "l");
    layer->shader = 2;
    layer->scriptBegin = 3;
    layer->scriptEnd = 4;
    CInstance* i = Put(layer, 10, 10, kSpriteA);
    i->objectIndex = 1;
    // This layer is deeper and is walked first. It has no shader or scripts, and the full
    // comparison of the log shows that it adds no entry.
    RoomLayer* plain = Layer_Create(room, 10, "plain");
    AddSprite(plain, 10, 10);
    const std::string id = std::to_string(layer->id);
    Layer_DrawAll(view);
    EXPECT_EQ(Log(), (std::vector<std::string>{"shader 2", "script 3 layer " + id + " event 8,0 on layer",
                                                "event 8,0 of " + std::to_string(i->id) + " z 0",
                                                "script 4 layer " + id + " event 8,0 on layer", "shader reset"}));
    // After the walk no layer is current and the shared script instance is no longer marked as
    // being on a layer, so later code does not take it for a member of the last one.
    EXPECT_EQ(Layer_CurrentId, -1);
    EXPECT_EQ(Layers_ScriptInstance->instanceFlags & kInstanceOnLayer, 0u);
}

TEST_F(LayerDrawTest, TilemapElementsDrawAtTheLayerOffsetAndDepthInLayerOrder) {
    TilesetFake tilesets;
    TilesetSource* oldSource = Tilesets_SetSource(&tilesets);
    TilesetImageFn oldImages = TilemapDraw_SetImageSource(TilesetImageOf);
    g_tilesetSlot = slot;
    RoomLayer* tiles = Layer_Create(room, 20, "tiles");
    tiles->x = 30;
    RoomLayer* front = Layer_Create(room, 0, "front");
    AddSprite(front, 60, 60);
    TilemapElement* map = TilemapElement_Alloc();
    map->tileset = 0;
    map->x = 5;
    ASSERT_TRUE(Tilemap_AllocateCells(map, 2, 1));
    map->cells[0] = 1;
    map->cells[1] = 2;
    Layer_AddElement(room, tiles, map, false);
    Layer_DrawAll(view);
    const auto drawn = Corners(Drawn());
    // The tileset source is a local object and a failed ASSERT leaves the test at once, so the old
    // sources are put back before the checks below.
    Tilesets_SetSource(oldSource);
    TilemapDraw_SetImageSource(oldImages);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2], "60,60@0");
    std::vector<std::string> cells(drawn.begin(), drawn.begin() + 2);
    std::sort(cells.begin(), cells.end());
    // Layer offset 30 plus map offset 5 puts the first cell at 35, and the second is one tile of
    // 10 further on. The cells are sorted first because their order within the map is not part of
    // this test.
    EXPECT_EQ(cells, (std::vector<std::string>{"35,0@20", "45,0@20"}));
}

TEST_F(LayerDrawTest, ParticleElementsDrawTheirSystem) {
    RoomLayer* layer = Layer_Create(room, 0, "l");
    ParticleElement* p = ParticleElement_Alloc();
    p->systemId = 6;
    Layer_AddElement(room, layer, p, false);
    Layer_DrawAll(view);
    // The element carries just a system id. The draw is handed to the particle service, which
    // shows up in the log and not among the drawn items.
    EXPECT_EQ(Log(), (std::vector<std::string>{"system 6"}));
}

// ---------------------------------------------------------------------------
// Rooms without layers

// Legacy tiles draw to the device; the test that merges them with the logged
// events and particles notes them in the log as they happen.
std::function<void()> g_noteTiles;
// Tiles drawn since the last entry are written down before the particles, which keeps the log in
// true drawing order.
void NoteTilesThenParticlesAt(float depth) {
    g_noteTiles();
    ParticlesAt(depth);
}

TEST_F(LayerDrawTest, LegacyRoomsMergeByDepthWithInstancesThenParticlesThenTiles) {
    Version2Mode = 0;
    // Background 1 draws from the test page.
    ASSERT_TRUE(Background_Reset(2));
    auto* background = new BackgroundImage();
    background->page = &entry;
    background->width = background->height = 10;
    Background_Put(1, background, "bg");
    // Drawn() hands over the items and empties the record, so each tile is noted once, at the
    // first event or particle call after it.
    g_noteTiles = [this] {
        for (const Item& it : Drawn())
            Log().push_back("tile bg1 at " + std::to_string(int(it.x)) + "," + std::to_string(int(it.y)));
    };
    // Starts from the services in place and swaps one function, so the rest of the fixture's fakes
    // keep working.
    DrawServices services = Draw_Services();
    services.drawParticlesAtDepth = NoteTilesThenParticlesAt;
    Draw_SetServices(&services);
    // The event is already in the log when this runs, but the tiles waiting on the device were
    // drawn before it. The entry is taken off, the tiles are noted and the entry is put back
    // behind them.
    drawEvents.onEvent = [](CInstance*, int32_t, int32_t) {
        const std::string event = Log().back();
        Log().pop_back();
        g_noteTiles();
        Log().push_back(event);
    };
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    auto make = [&](float depth) {
        CInstance* i = new CInstance(0.0f, 0.0f, Instance_NextId(), 1, true);
        i->depth = depth;
        Room_InsertInstance(room, i);
        return i;
    };
    CInstance* deep = make(10);
    CInstance* near = make(0);
    CInstance* hidden = make(5);
    hidden->instanceFlags &= ~kInstanceVisible;
    RoomTile t;
    t.width = t.height = 10;
    t.background = 1;
    t.depth = 10;
    t.x = 1;
    Room_TileAdd(room, t);
    t.depth = 5;
    t.x = 2;
    Room_TileAdd(room, t);
    t.depth = 7;
    t.x = 500;  // outside the view
    Room_TileAdd(room, t);
    // The tiles were added at depths 10, 5 and 7. The merge with instances and particles goes down
    // through the depths and needs them in order.
    Room_SortTilesByDepth(room);
    ParticleDepths() = {10.0f, 5.0f};
    Room_DrawLegacy(view);
    // Tiles drawn after the last event or particle call have nothing behind them to trigger a
    // note, so they are collected here.
    g_noteTiles();
    drawEvents.onEvent = nullptr;
    Background_FreeAll();
    // At depth 10 the instance comes first, then the particles, then the tile. At 5 the hidden
    // instance is left out, and the tile at depth 7 is culled. The events report z 0 even for the
    // instance at depth 10.
    EXPECT_EQ(Log(), (std::vector<std::string>{"event 8,0 of " + std::to_string(deep->id) + " z 0", "particles 10",
                                                "tile bg1 at 1,0", "particles 5", "tile bg1 at 2,0",
                                                "event 8,0 of " + std::to_string(near->id) + " z 0"}));
}

TEST_F(LayerDrawTest, LegacyRoomsWithoutTilesDrawInstancesWithParticlesOrAlone) {
    Version2Mode = 0;
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    CInstance* a = new CInstance(0.0f, 0.0f, Instance_NextId(), 1, true);
    a->depth = 3;
    Room_InsertInstance(room, a);
    CInstance* b = new CInstance(0.0f, 0.0f, Instance_NextId(), 1, true);
    b->depth = -3;
    Room_InsertInstance(room, b);
    const std::string ea = "event 8,0 of " + std::to_string(a->id) + " z 0";
    const std::string eb = "event 8,0 of " + std::to_string(b->id) + " z 0";
    Room_DrawLegacy(view);
    EXPECT_EQ(Log(), (std::vector<std::string>{ea, eb}));
    Log().clear();
    ParticleDepths() = {9.0f, 3.0f, -10.0f};
    Room_DrawLegacy(view);
    // Particles at 9 come before both instances and those at -10 after both. At the shared depth 3
    // the instance goes first.
    EXPECT_EQ(Log(), (std::vector<std::string>{"particles 9", ea, "particles 3", eb, "particles -10"}));
}

// ---------------------------------------------------------------------------
// Draw events

TEST_F(LayerDrawTest, ALoneInstanceWithTheEventVisitsOnlyItsLayer) {
    // With one instance holding the event and no script instance yet, only that instance's layer
    // is visited. The begin script of the other layer would show in the log if it were walked too.
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* mine = Layer_Create(room, 0, "mine");
    mine->scriptBegin = 3;
    RoomLayer* other = Layer_Create(room, 10, "other");
    other->scriptBegin = 4;
    Put(other, 0, 0, -1);
    CInstance* i = Put(mine, 0, 0, -1);
    objects.MoveTo(i, 1);
    SetDrawObjects(0, {1});
    DrawEvent_PerformAll(view, 8, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"script 3 layer " + std::to_string(mine->id) + " event 8,0 on layer",
                                                "event 8,0 of " + std::to_string(i->id) + " z 0"}));
    // Running a layer script made the script instance: every visible layer is walked now.
    Log().clear();
    DrawEvent_PerformAll(view, 8, 0);
    // The three entries are the other layer's script, from depth 10, followed by the script and
    // the event of the layer at depth 0.
    EXPECT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0], "script 4 layer " + std::to_string(other->id) + " event 8,0 on layer");
    Layers_DestroyScriptInstance();
    Log().clear();
    // With no object listed for the event and the script instance gone, nothing is walked and not
    // even the layer scripts run.
    SetDrawObjects(0, {});
    DrawEvent_PerformAll(view, 8, 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(LayerDrawTest, TheGeneralEventWalkGoesBackToFrontAndStopsAtADeactivatedInstance) {
    objects.Add(1, 0);
    drawEvents.withDraw = {1};
    RoomLayer* back = Layer_Create(room, 10, "back");
    RoomLayer* front = Layer_Create(room, 0, "front");
    CInstance* b1 = Put(back, 0, 0, -1);
    CInstance* f1 = Put(front, 0, 0, -1);
    CInstance* f2 = Put(front, 0, 0, -1);
    CInstance* f3 = Put(front, 0, 0, -1);
    for (CInstance* i : {b1, f1, f2, f3}) objects.MoveTo(i, 1);
    // Only f2 is deactivated. It must be missing from the log, while the active instances ahead of
    // it still get their event.
    Deactivate(front, f2);
    SetDrawObjects(1, {1});
    // Returns true when an event was performed. The clear is logged once, ahead of the first
    // event, and each event reports its layer's depth as z.
    EXPECT_TRUE(DrawEvent_PerformPreDraw(view, 8, 1, true));
    const auto ev = [](CInstance* i, int z) { return "event 8,1 of " + std::to_string(i->id) + " z " + std::to_string(z); };
    // f3 was added last and goes to the front of the active run.
    EXPECT_EQ(Log(), (std::vector<std::string>{"clear", ev(b1, 10), ev(f3, 0), ev(f1, 0)}));
    Log().clear();
    // Object 1 stays in the list for the event but no longer has one, so the call returns false
    // and the clear does not happen either.
    drawEvents.withDraw.clear();
    EXPECT_FALSE(DrawEvent_PerformPreDraw(view, 8, 1, true));
    EXPECT_TRUE(Log().empty());
}

}  // namespace test_layer_draw
