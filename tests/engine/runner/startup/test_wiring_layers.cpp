// Layers through the real start-up: a layer-format game whose first room has
// a background, an instance, an asset and a tile layer and a view camera. The
// code rows read the layers and the tilemap with the built-ins, move an
// instance by depth and by its `layer` variable, change the persistent room,
// leave it and find the changes there on return.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/ValueConvert.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/Layers.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"

namespace wiring_layers {

enum Ref {
    kGetAll,
    kTilemapGetId,
    kTilemapGet,
    kTilemapSet,
    kCameraViewWidth,
    kLayerX,
    kLayerGetX,
    kLayerCreate,
    kHasInstance,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"layer_get_all", -7},      {"layer_tilemap_get_id", -7},  {"tilemap_get", -7},
    {"tilemap_set", -7},        {"camera_get_view_width", -7}, {"layer_x", -7},
    {"layer_get_x", -7},        {"layer_create", -7},          {"layer_has_instance", -7},
};

// An argument of a bound call: a number or a text.
struct Arg {
    double number = 0.0;
    const char* text = nullptr;
    Arg(double n) : number(n) {}     // NOLINT: arguments read as written
    Arg(int n) : number(n) {}        // NOLINT
    Arg(const char* t) : text(t) {}  // NOLINT
};

// A built-in called by its bound index, as compiled code calls it. A number
// result is returned; an array result's first row goes to `row`.
double CallIndex(int32_t index, CInstance* self, std::vector<Arg> args, std::vector<double>* row = nullptr) {
    std::vector<ScriptValue> values(args.size());
    std::vector<ScriptValue*> pointers;
    for (size_t i = 0; i < args.size(); ++i) {
        values[i].InitUnset();
        if (args[i].text)
            values[i].SetString(args[i].text);
        else
            values[i].SetReal(args[i].number);
        pointers.push_back(&values[i]);
    }
    ScriptValue result;
    result.InitUnset();
    CallBuiltinByIndex(self, self, result, int(args.size()), index, pointers.data());
    double value = -999;
    if (result.Kind() == kKindArray) {
        if (row && result.arr && result.arr->rowCount > 0)
            for (int32_t i = 0; i < result.arr->rows[0].length; ++i) row->push_back(result.arr->rows[0].values[i].real);
    } else {
        value = ScriptValue_ToReal(result);
    }
    result.Free();
    for (ScriptValue& v : values) v.Free();
    return value;
}

double Call(Ref ref, CInstance* self, std::vector<Arg> args, std::vector<double>* row = nullptr) {
    return CallIndex(g_refs[ref].index, self, std::move(args), row);
}

// What the rows saw, stage by stage.
struct Seen {
    int32_t stage = 0;
    std::vector<double> allFirst, allReturn, allOther;
    double tilemapId = -2, cell = -2, viewWidth = -2;
    double heroLayerStart = -2, heroLayerAfterDepth = -2, heroLayerWritten = -2, heroLayerReturn = -2;
    bool heroOnDynamicAt50 = false;
    double heroDepthWritten = -2;
    double made = -2, backdropXReturn = -2, cellReturn = -2, hasHeroReturn = -2, hasProbeReturn = -2;
    double templateCell = -2;
    bool templateIdsRepeat = false;
    int32_t roomAtReturn = -2;
};
Seen g_seen;
int32_t g_heroId = -1;

void Probe(CInstance* self, CInstance*) {
    CInstance* hero = Instance_FindById(g_heroId);
    switch (g_seen.stage++) {
        case 0: {
            Call(kGetAll, self, {}, &g_seen.allFirst);
            g_seen.tilemapId = Call(kTilemapGetId, self, {"Tiles"});
            g_seen.cell = Call(kTilemapGet, self, {g_seen.tilemapId, 1, 1});
            g_seen.viewWidth = Call(kCameraViewWidth, self, {rungame::ReadBuiltIn(self, "view_camera", 0)});
            g_seen.heroLayerStart = hero ? rungame::ReadBuiltIn(hero, "layer") : -3;
            if (hero) rungame::WriteBuiltIn(hero, "depth", 50);  // applied after this step
            Call(kLayerX, self, {"Backdrop", 77});
            g_seen.made = Call(kLayerCreate, self, {5, "Made"});
            Call(kTilemapSet, self, {g_seen.tilemapId, 9, 0, 0});
            break;
        }
        case 1: {
            if (!hero) break;
            g_seen.heroLayerAfterDepth = rungame::ReadBuiltIn(hero, "layer");
            const RoomLayer* dynamicLayer = Room_FindLayerById(CurrentRoom, hero->layerId);
            g_seen.heroOnDynamicAt50 = dynamicLayer && dynamicLayer->dynamic && dynamicLayer->depth == 50;
            rungame::WriteBuiltIn(hero, "layer", 3);
            g_seen.heroLayerWritten = rungame::ReadBuiltIn(hero, "layer");
            g_seen.heroDepthWritten = rungame::ReadBuiltIn(hero, "depth");
            Command_GotoRoom(1);
            break;
        }
        default: {
            g_seen.roomAtReturn = CurrentRoomIndex;
            Call(kGetAll, self, {}, &g_seen.allReturn);
            g_seen.backdropXReturn = Call(kLayerGetX, self, {"Backdrop"});
            g_seen.cellReturn = Call(kTilemapGet, self, {g_seen.tilemapId, 0, 0});
            g_seen.hasHeroReturn = Call(kHasInstance, self, {"Assets", double(g_heroId)});
            g_seen.hasProbeReturn = Call(kHasInstance, self, {"Instances", double(self->id)});
            g_seen.heroLayerReturn = hero ? rungame::ReadBuiltIn(hero, "layer") : -3;
            // The room table's record keeps the data file's cells and the ids
            // its running copy repeats.
            Room* record = Room_Get(0);
            RoomLayer* tiles = record ? Room_FindLayerByName(record, "Tiles") : nullptr;
            if (tiles && tiles->elements.first && tiles->elements.first->kind == kLayerElementTilemap) {
                const auto* map = static_cast<const TilemapElement*>(tiles->elements.first);
                g_seen.templateCell = map->cells ? double(map->cells[0]) : -3;
                g_seen.templateIdsRepeat = map->id == int32_t(g_seen.tilemapId);
            }
            rungame::EndGame(0);
            break;
        }
    }
}

void Returner(CInstance* self, CInstance*) {
    Call(kGetAll, self, {}, &g_seen.allOther);
    Command_GotoRoom(0);
}

class LayerWiring : public rungame::RunnerGameTest {
protected:
    void MakeGame() {
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_probe", {{kEventStep, 0, Probe}});
        AddObject("o_hero");
        AddObject("o_returner", {{kEventStep, 0, Returner}});
        // A tileset of 16 tiles of one frame each.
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

        RoomDesc& room = AddRoom("r_layers", 640, 480);
        room.persistent = true;
        room.roomFormat = 2;
        room.flags = kRoomFlagViewsEnabled;
        RoomViewDesc view;
        view.visible = true;
        view.width = 320;
        view.height = 200;
        room.views.push_back(view);
        const int32_t probeId = Place(room, "o_probe", 0, 0).id;
        g_heroId = Place(room, "o_hero", 32, 32).id;

        RoomLayerDesc backdrop;
        backdrop.name = "Backdrop";
        backdrop.id = 1;
        backdrop.type = kLayerTypeBackground;
        backdrop.depth = 1000;
        backdrop.background.sprite = ResourceRef::Index(-1);
        RoomLayerDesc instances;
        instances.name = "Instances";
        instances.id = 2;
        instances.type = kLayerTypeInstances;
        instances.depth = 0;
        instances.instanceIds = {probeId, g_heroId};
        RoomLayerDesc assets;
        assets.name = "Assets";
        assets.id = 3;
        assets.type = kLayerTypeAssets;
        assets.depth = 100;
        assets.tiles.resize(1);
        assets.tiles[0].sprite = ResourceRef::Index(0);
        assets.sprites.resize(1);
        assets.sprites[0].name = "graphic_1";
        assets.sprites[0].sprite = ResourceRef::Index(0);
        RoomLayerDesc tiles;
        tiles.name = "Tiles";
        tiles.id = 4;
        tiles.type = kLayerTypeTiles;
        tiles.depth = 200;
        tiles.tileSet = "bg_tiles";
        tiles.width = 3;
        tiles.height = 2;
        tiles.cells = {1, 2, 3, 4, 0x10000005u, 6};
        room.layers = {backdrop, instances, assets, tiles};

        RoomDesc& other = AddRoom("r_other");
        other.roomFormat = 2;
        const int32_t returnerId = Place(other, "o_returner", 0, 0).id;
        RoomLayerDesc otherLayer;
        otherLayer.name = "Other";
        otherLayer.id = 7;
        otherLayer.instanceIds = {returnerId};
        other.layers = {otherLayer};
    }
};

TEST_F(LayerWiring, TheLayersOfALayerFormatGameAreRunAndKeptInAPersistentRoom) {
    MakeGame();
    ASSERT_GE(desc.header.majorVersion, 2u);
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    ASSERT_EQ(g_seen.stage, 3) << output;

    // First visit: the file's layers in depth order, the tilemap's cells, the view camera.
    EXPECT_EQ(g_seen.allFirst, (std::vector<double>{2, 3, 4, 1}));
    EXPECT_GE(g_seen.tilemapId, 0);
    EXPECT_EQ(g_seen.cell, double(0x10000005u));
    EXPECT_EQ(g_seen.viewWidth, 320);
    EXPECT_EQ(g_seen.heroLayerStart, 2);
    // A depth change puts the hero on a dynamic layer, which `layer` does not name.
    EXPECT_EQ(g_seen.heroLayerAfterDepth, -1);
    EXPECT_TRUE(g_seen.heroOnDynamicAt50);
    EXPECT_EQ(g_seen.heroLayerWritten, 3);
    EXPECT_EQ(g_seen.heroDepthWritten, 100);
    // The other room's own layer.
    EXPECT_EQ(g_seen.allOther, std::vector<double>{7});

    // On return the persistent room has what the first visit changed.
    EXPECT_EQ(g_seen.roomAtReturn, 0);
    EXPECT_GT(g_seen.made, 7);  // ids after the file's highest
    EXPECT_EQ(g_seen.allReturn, (std::vector<double>{2, g_seen.made, 3, 4, 1}));
    EXPECT_EQ(g_seen.backdropXReturn, 77);
    EXPECT_EQ(g_seen.cellReturn, 9);
    EXPECT_EQ(g_seen.hasHeroReturn, 1);
    EXPECT_EQ(g_seen.hasProbeReturn, 1);
    EXPECT_EQ(g_seen.heroLayerReturn, 3);
    // The room table's record kept the file's cell; its copy repeated its ids.
    EXPECT_EQ(g_seen.templateCell, 1);
    EXPECT_TRUE(g_seen.templateIdsRepeat);
}

// A room that is not persistent is made again from its record on every
// visit: its elements repeat the record's ids, while layers made at run time
// take new ids and are gone with the visit.
struct Visit {
    std::vector<double> elements;
    std::vector<double> all;
    double made = -2;
};
std::vector<Visit> g_visits;

BuiltinRefEntry g_visitRefs[] = {{"layer_get_all_elements", -7}, {"layer_get_all", -7}, {"layer_create", -7}};

double CallVisitRef(int ref, CInstance* self, std::vector<Arg> args, std::vector<double>* row) {
    return CallIndex(g_visitRefs[ref].index, self, std::move(args), row);
}

void Visitor(CInstance* self, CInstance*) {
    Visit v;
    CallVisitRef(0, self, {"Assets"}, &v.elements);
    v.made = CallVisitRef(2, self, {-5, "Made"}, nullptr);
    CallVisitRef(1, self, {}, &v.all);
    g_visits.push_back(v);
    if (g_visits.size() < 2)
        Command_GotoRoom(1);
    else
        rungame::EndGame(0);
}

void Bouncer(CInstance*, CInstance*) { Command_GotoRoom(0); }

TEST_F(LayerWiring, ARoomVisitedAgainRepeatsItsRecordsElementIds) {
    g_visits.clear();
    rungame::BindBuiltinRefs(g_visitRefs);
    AddObject("o_visitor", {{kEventStep, 0, Visitor}});
    AddObject("o_bouncer", {{kEventStep, 0, Bouncer}});
    RoomDesc& a = AddRoom("r_a");
    a.roomFormat = 2;
    const int32_t visitorId = Place(a, "o_visitor", 0, 0).id;
    RoomLayerDesc inst;
    inst.name = "Instances";
    inst.id = 1;
    inst.instanceIds = {visitorId};
    RoomLayerDesc assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.type = kLayerTypeAssets;
    assets.depth = 10;
    assets.tiles.resize(2);
    assets.sprites.resize(1);
    a.layers = {inst, assets};
    RoomDesc& b = AddRoom("r_b");
    b.roomFormat = 2;
    Place(b, "o_bouncer", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_visits.size(), 2u) << output;
    EXPECT_EQ(g_visits[0].elements.size(), 3u);
    EXPECT_EQ(g_visits[1].elements, g_visits[0].elements);
    // Layer ids keep counting across visits (the other room made one more,
    // the dynamic layer of its instance); the first visit's layer is gone.
    EXPECT_GT(g_visits[0].made, 2);
    EXPECT_EQ(g_visits[1].made, g_visits[0].made + 2);
    EXPECT_EQ(g_visits[0].all, (std::vector<double>{g_visits[0].made, 1, 2}));
    EXPECT_EQ(g_visits[1].all, (std::vector<double>{g_visits[1].made, 1, 2}));
}

// A layer list that claims more than the file holds stops start-up with the
// load failure and a line naming the fault; nothing runs.
TEST_F(LayerWiring, ACorruptLayerListFailsTheGameLoad) {
    MakeGame();
    patchFile = [](std::vector<uint8_t>& bytes) {
        // The first room entry's layer list (at +88), its first layer, that layer's type word.
        size_t at = 8;
        while (at + 8 <= bytes.size() && std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4) != "ROOM")
            at += 8 + (size_t(bytes[at + 4]) | size_t(bytes[at + 5]) << 8 | size_t(bytes[at + 6]) << 16 |
                       size_t(bytes[at + 7]) << 24);
        ASSERT_LT(at + 8, bytes.size());
        auto get = [&bytes](size_t p) {
            return size_t(bytes[p]) | size_t(bytes[p + 1]) << 8 | size_t(bytes[p + 2]) << 16 | size_t(bytes[p + 3]) << 24;
        };
        const size_t entry = get(at + 8 + 4);
        const size_t list = get(entry + 88);
        const size_t instances = get(list + 8);  // the second layer holds the instance ids
        ASSERT_EQ(get(instances + 8), 2u);
        bytes[instances + 36] = bytes[instances + 37] = bytes[instances + 38] = 0xFF;
        bytes[instances + 39] = 0x0F;
    };
    EXPECT_NE(Run(), 0);
    EXPECT_EQ(g_seen.stage, 0);
    EXPECT_NE(output.find("Failed to load the game"), std::string::npos) << output;
    const std::string line = "room layers: layer 1: instance count 268435455 is too large for the file";
    EXPECT_NE(output.find(line), std::string::npos) << "output:\n" << output << "debug:\n" << debugLog;
}

}  // namespace wiring_layers
