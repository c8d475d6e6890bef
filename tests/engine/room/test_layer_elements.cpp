// Background, sprite and tile layer elements through their built-ins: start
// values, the values of a missing element, layer and element arguments, the
// wrong-count and not-found texts, removal of any kind, and the animation step
// of the per-frame layer update.
#include "tests/engine/room/ElementTestSupport.h"

namespace test_layer_elements {

using namespace elementtest;

class LayerElementsTest : public ElementsTest {};

// ---------------------------------------------------------------------------
// Backgrounds

TEST_F(LayerElementsTest, BackgroundCreateGivesTheStartValues) {
    RoomLayer* layer = NewLayer(0, "back");
    const double id = Call("layer_background_create", {"BACK", 7});
    ASSERT_GE(id, 0.0);
    EXPECT_EQ(Room_FindElementById(room, int32_t(id))->layer, layer);
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"layer_background_get_visible", 1},  {"layer_background_get_htiled", 0},
        {"layer_background_get_vtiled", 0},   {"layer_background_get_stretch", 0},
        {"layer_background_get_xscale", 1},   {"layer_background_get_yscale", 1},
        {"layer_background_get_blend", -1},   {"layer_background_get_alpha", 1},
        {"layer_background_get_index", 0},    {"layer_background_get_speed", 1},
        {"layer_background_get_sprite", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, {id}), c.value) << c.name;
    const BackgroundElement* e = Element<BackgroundElement>(int32_t(id));
    ASSERT_NE(e->data, nullptr);
    EXPECT_FALSE(e->data->foreground);
    EXPECT_EQ(e->data->speedType, 0);
    EXPECT_EQ(e->name, nullptr);
    EXPECT_TRUE(e->built);  // made in the current room
    // A second one gets the next id.
    EXPECT_EQ(Call("layer_background_create", {layer->id, -1}), id + 1);
}

TEST_F(LayerElementsTest, MissingElementsGiveTheMissingValues) {
    NewLayer(0, "l");
    const double sprite = Call("layer_sprite_create", {"l", 0, 0, 1});
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_htiled", 0},
        {"layer_background_get_vtiled", 0},  {"layer_background_get_stretch", 0},
        {"layer_background_get_xscale", 1},  {"layer_background_get_yscale", 1},
        {"layer_background_get_blend", 0},   {"layer_background_get_alpha", 0},
        {"layer_background_get_index", -1},  {"layer_background_get_speed", 0},
        {"layer_background_get_sprite", -1}, {"layer_sprite_get_sprite", -1},
        {"layer_sprite_get_index", -1},      {"layer_sprite_get_speed", 0},
        {"layer_sprite_get_xscale", 1},      {"layer_sprite_get_yscale", 1},
        {"layer_sprite_get_angle", 0},       {"layer_sprite_get_blend", 0},
        {"layer_sprite_get_alpha", 0},       {"layer_sprite_get_x", 0},
        {"layer_sprite_get_y", 0},           {"layer_tile_get_sprite", -1},
        {"layer_tile_get_x", 0},             {"layer_tile_get_y", 0},
        {"layer_tile_get_xscale", 1},        {"layer_tile_get_yscale", 1},
        {"layer_tile_get_blend", 0},         {"layer_tile_get_alpha", 0},
        {"layer_tile_get_visible", 0},       {"layer_tile_get_region", -1},
    };
    // An unknown id, and an element of another kind (a sprite for the
    // background and tile getters, a background for the sprite getters).
    const double background = Call("layer_background_create", {"l", 1});
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.name, {987654}), c.value) << c.name;
        const bool spriteGetter = std::strncmp(c.name, "layer_sprite", 12) == 0;
        EXPECT_EQ(Call(c.name, {spriteGetter ? background : sprite}), c.value) << c.name << " other kind";
    }
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(DebugText(), "");
}

TEST_F(LayerElementsTest, SettersChangeOnlyTheirField) {
    NewLayer(0, "l");
    const double id = Call("layer_background_create", {"l", 3});
    struct Case {
        const char* setter;
        double value;
        const char* getter;
        double read;
    };
    const Case cases[] = {
        {"layer_background_visible", 0.4, "layer_background_get_visible", 0},
        {"layer_background_visible", 0.6, "layer_background_get_visible", 1},
        {"layer_background_htiled", 1, "layer_background_get_htiled", 1},
        {"layer_background_vtiled", 1, "layer_background_get_vtiled", 1},
        {"layer_background_stretch", 1, "layer_background_get_stretch", 1},
        {"layer_background_xscale", 2.5, "layer_background_get_xscale", 2.5},
        {"layer_background_yscale", -1, "layer_background_get_yscale", -1},
        {"layer_background_blend", 0xFF8040, "layer_background_get_blend", 0xFF8040},
        {"layer_background_blend", 4294967295.0, "layer_background_get_blend", -1},
        {"layer_background_alpha", 3, "layer_background_get_alpha", 3},  // not clamped
        {"layer_background_index", 9.5, "layer_background_get_index", 9.5},  // not wrapped
        {"layer_background_speed", -2, "layer_background_get_speed", -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.setter, {id, c.value}), -1.0) << c.setter;
        EXPECT_EQ(Call(c.getter, {id}), c.read) << c.setter << " " << c.value;
    }
    // sprite and change: the sprite alone.
    EXPECT_EQ(Call("layer_background_sprite", {id, 11}), -1.0);
    EXPECT_EQ(Call("layer_background_get_sprite", {id}), 11);
    EXPECT_EQ(Call("layer_background_change", {id, 12}), -1.0);
    EXPECT_EQ(Call("layer_background_get_sprite", {id}), 12);
    EXPECT_EQ(Call("layer_background_get_index", {id}), 9.5);
    EXPECT_EQ(Call("layer_background_get_speed", {id}), -2);
    // Setters on a missing element change nothing and answer -1.
    EXPECT_EQ(Call("layer_background_alpha", {id + 100, 0.5}), -1.0);
}

TEST_F(LayerElementsTest, WrongCountsShowTheirTexts) {
    NewLayer(0, "l");
    const double tile = Call("layer_tile_create", {"l", 0, 0, 1, 0, 0, 4, 4});
    struct Case {
        const char* name;
        std::vector<Arg> args;
        double result;
        const char* text;
    };
    const Case cases[] = {
        {"layer_background_exists", {"l"}, 0, "layer_background_exists() - wrong number of arguments"},
        {"layer_background_alpha", {1}, -1, "layer_background_alpha() - wrong number of arguments"},
        {"layer_background_change", {1}, -1, "layer_background_sprite() - wrong number of arguments"},
        {"layer_background_get_visible", {}, -1, "layer_background_get_visible() - wrong number of arguments"},
        {"layer_background_create", {"l"}, -1, "layer_background_create() - wrong number of arguments"},
        {"layer_sprite_alpha", {1, 2, 3}, -1, "layer_sprite_alpha() - wrong number of arguments"},
        {"layer_sprite_get_x", {}, -1, "layer_sprite_get_x() - wrong number of arguments"},
        {"layer_sprite_exists", {1}, 0, "layer_sprite_exists() - wrong number of arguments"},
        {"layer_tile_region", {tile, 1}, -1, "layer_tile_region() - wrong number of arguments"},
        {"layer_tile_get_region", {}, -1, "layer_tile_get_region() - wrong number of arguments"},
        {"layer_tile_create", {"l"}, -1, "layer_tile_create() - wrong number of arguments"},
        {"layer_tile_destroy", {}, -1, "layer_tile_destroy() - wrong number of arguments"},
        {"layer_tile_alpha", {tile}, -1, "\"layer_tile_alpha\"() - wrong number of arguments"},
        {"layer_tile_visible", {tile}, -1, "\"layer_tile_visible\"() - wrong number of arguments"},
        {"layer_tile_get_visible", {}, -1, "\"layer_tile_get_visible\"() - wrong number of arguments"},
        {"layer_tile_get_blend", {tile, 1}, -1, "\"layer_tile_get_blend\"() - wrong number of arguments"},
        {"layer_tile_exists", {"l", tile, 1}, 0, "layer_tile_exists() - takes one or two parameters"},
        {"layer_tile_exists", {}, 0, "layer_tile_exists() - takes one or two parameters"},
    };
    for (const Case& c : cases) {
        ClearMessages();
        EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(LastError(), c.text) << c.name;
    }
    // Nothing changed: the tile's alpha is still 1.
    EXPECT_EQ(Call("layer_tile_get_alpha", {tile}), 1);
}

TEST_F(LayerElementsTest, CreateOnAMissingLayerWritesTheConsoleLine) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* line;
    };
    const Case cases[] = {
        {"layer_background_create", {"nowhere", 1},
         "layer_background_create() - could not find specified layer in current room\n"},
        {"layer_sprite_create", {"nowhere", 0, 0, 1},
         "layer_sprite_create() - could not find specified layer in current room\n"},
        {"layer_tile_create", {12345, 0, 0, 1, 0, 0, 4, 4},
         "layer_tile_create() - could not find specified layer in current room\n"},
    };
    for (const Case& c : cases) {
        ClearMessages();
        EXPECT_EQ(Call(c.name, c.args), -1.0) << c.name;
        EXPECT_EQ(DebugText(), c.line) << c.name;
        EXPECT_EQ(LastError(), "");
    }
    EXPECT_EQ(room->elementMap.Count(), 0);
}

TEST_F(LayerElementsTest, LayerArgumentsAreNamesWhenStrings) {
    RoomLayer* named3 = NewLayer(0, "3");
    RoomLayer* other = NewLayer(0, "other");
    ASSERT_NE(named3->id, 3);
    const double a = Call("layer_background_create", {"3", 1});
    EXPECT_EQ(Room_FindElementById(room, int32_t(a))->layer, named3);
    // The number 3 is a layer id: none here.
    EXPECT_EQ(Call("layer_background_create", {3, 1}), -1.0);
    const double b = Call("layer_background_create", {other->id, 1});
    EXPECT_EQ(Room_FindElementById(room, int32_t(b))->layer, other);
    EXPECT_EQ(Call("layer_background_exists", {"3", a}), 1);
    EXPECT_EQ(Call("layer_background_exists", {"OTHER", a}), 0);  // elements of other layers do not count
    EXPECT_EQ(Call("layer_background_exists", {"missing", a}), 0);
}

TEST_F(LayerElementsTest, BackgroundGetIdFindsOnlyTheOneNamedLikeItsLayer) {
    RoomLayer* made = NewLayer(0, "made");
    Call("layer_background_create", {"made", 1});
    EXPECT_EQ(Call("layer_background_get_id", {"made"}), -1.0);
    // A background that came with the room carries its layer's name.
    RoomLayer* loaded = NewLayer(10, "Sky");
    BackgroundElement* e = BackgroundElement_Alloc();
    e->data = BackgroundElementData_Create();
    e->name = loaded->name;
    const int32_t id = Layer_AddElement(room, loaded, e, true);
    EXPECT_EQ(Call("layer_background_get_id", {"sky"}), id);
    EXPECT_EQ(Call("layer_background_get_id", {loaded->id}), id);
    EXPECT_EQ(Call("layer_background_get_id", {"nothing"}), -1.0);
    (void)made;
}

TEST_F(LayerElementsTest, DestroyRemovesAnyKindAndEmptyDynamicLayers) {
    RoomLayer* fixed = NewLayer(0, "fixed");
    const double sprite = Call("layer_sprite_create", {"fixed", 0, 0, 1});
    const double background = Call("layer_background_create", {"fixed", 1});
    EXPECT_EQ(Call("layer_background_destroy", {sprite}), -1.0);
    EXPECT_EQ(Room_FindElementById(room, int32_t(sprite)), nullptr);
    EXPECT_EQ(Call("layer_background_exists", {"fixed", sprite}), 0);
    // The background's data record goes with it (the sanitizer build checks).
    EXPECT_EQ(Call("layer_tile_destroy", {background}), -1.0);
    EXPECT_EQ(fixed->elements.count, 0);
    EXPECT_EQ(Room_FindLayerById(room, fixed->id), fixed);  // not dynamic: stays

    RoomLayer* dynamic = Layer_CreateDynamic(room, 50);
    const int32_t dynamicId = dynamic->id;
    const double tile = Call("layer_tile_create", {dynamicId, 0, 0, 1, 0, 0, 4, 4});
    EXPECT_EQ(Call("layer_sprite_destroy", {tile}), -1.0);
    EXPECT_EQ(Room_FindLayerById(room, dynamicId), nullptr);
    EXPECT_EQ(Call("layer_tile_destroy", {tile}), -1.0);  // gone already
}

TEST_F(LayerElementsTest, BackgroundAnimationWrapsByTheSpriteFrames) {
    sprites.Add(4, 16, 16, 4);
    VariableServices_Runner().fps = 60.0;
    NewLayer(0, "l");
    const double id = Call("layer_background_create", {"l", 4});
    Call("layer_background_speed", {id, 30});
    Call("layer_background_index", {id, 3});
    Room_MoveLayers(room);
    EXPECT_FLOAT_EQ(Call("layer_background_get_index", {id}), 3.5f);
    Room_MoveLayers(room);
    EXPECT_FLOAT_EQ(Call("layer_background_get_index", {id}), 0.0f);
    // The sprite changes alone; an index past a shorter sprite comes down once.
    sprites.Add(5, 16, 16, 2);
    Call("layer_background_index", {id, 3.5});
    Call("layer_background_change", {id, 5});
    EXPECT_FLOAT_EQ(Call("layer_background_get_index", {id}), 3.5f);
    Room_MoveLayers(room);
    EXPECT_FLOAT_EQ(Call("layer_background_get_index", {id}), 2.0f);
}

// ---------------------------------------------------------------------------
// Sprites

TEST_F(LayerElementsTest, SpriteCreateAndFields) {
    NewLayer(0, "l");
    const double id = Call("layer_sprite_create", {"l", 12.5, -4, 9});
    ASSERT_GE(id, 0.0);
    EXPECT_EQ(Call("layer_sprite_get_blend", {id}), 4294967295.0);
    EXPECT_EQ(Call("layer_sprite_get_speed", {id}), 1);
    EXPECT_EQ(Call("layer_sprite_get_index", {id}), 0);
    EXPECT_EQ(Call("layer_sprite_get_sprite", {id}), 9);
    EXPECT_EQ(Call("layer_sprite_get_x", {id}), 12.5);
    EXPECT_EQ(Call("layer_sprite_get_y", {id}), -4);
    EXPECT_EQ(Call("layer_sprite_get_alpha", {id}), 1);
    EXPECT_EQ(Call("layer_sprite_get_xscale", {id}), 1);
    struct Case {
        const char* setter;
        double value;
        const char* getter;
        double read;
    };
    const Case cases[] = {
        {"layer_sprite_index", 2.25, "layer_sprite_get_index", 2.25},
        {"layer_sprite_speed", 0.5, "layer_sprite_get_speed", 0.5},
        {"layer_sprite_xscale", -2, "layer_sprite_get_xscale", -2},
        {"layer_sprite_yscale", 3, "layer_sprite_get_yscale", 3},
        {"layer_sprite_angle", 90, "layer_sprite_get_angle", 90},
        {"layer_sprite_blend", -1, "layer_sprite_get_blend", 4294967295.0},
        {"layer_sprite_blend", 0x123456, "layer_sprite_get_blend", 0x123456},
        {"layer_sprite_alpha", -0.5, "layer_sprite_get_alpha", -0.5},
        {"layer_sprite_x", 100, "layer_sprite_get_x", 100},
        {"layer_sprite_y", 200, "layer_sprite_get_y", 200},
        {"layer_sprite_change", 3, "layer_sprite_get_sprite", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.setter, {id, c.value}), -1.0) << c.setter;
        EXPECT_EQ(Call(c.getter, {id}), c.read) << c.setter;
    }
    EXPECT_EQ(Call("layer_sprite_get_index", {id}), 2.25);  // change kept it
}

TEST_F(LayerElementsTest, SpriteGetIdTakesTheFirstElementOfThatName) {
    RoomLayer* layer = NewLayer(0, "assets");
    // Loaded elements carry names; newer ones stand before older ones.
    SpriteElement* sprite = SpriteElement_Alloc();
    sprite->name = "Tree";
    const int32_t spriteId = Layer_AddElement(room, layer, sprite, true);
    EXPECT_EQ(Call("layer_sprite_get_id", {"assets", "tREE"}), spriteId);
    EXPECT_EQ(Call("layer_sprite_get_id", {"assets", "bush"}), -1.0);
    EXPECT_EQ(Call("layer_sprite_get_id", {"nowhere", "tree"}), -1.0);
    BackgroundElement* background = BackgroundElement_Alloc();
    background->data = BackgroundElementData_Create();
    background->name = "tree";
    Layer_AddElement(room, layer, background, true);
    ASSERT_EQ(layer->elements.first, background);
    EXPECT_EQ(Call("layer_sprite_get_id", {"assets", "tree"}), -1.0);
    // A sprite made by a built-in has no name.
    const double made = Call("layer_sprite_create", {"assets", 0, 0, 1});
    EXPECT_EQ(Room_FindElementById(room, int32_t(made))->name, nullptr);
    EXPECT_EQ(Call("layer_sprite_exists", {"assets", made}), 1);
    EXPECT_EQ(Call("layer_sprite_exists", {"assets", background->id}), 0);
}

TEST_F(LayerElementsTest, SpriteAnimationStepsPerGameFrameAndPerSecond) {
    sprites.Add(4, 8, 8, 4);
    VariableServices_Runner().fps = 60.0;
    NewLayer(0, "l");
    const double perFrame = Call("layer_sprite_create", {"l", 0, 0, 4});
    Element<SpriteElement>(int32_t(perFrame))->speedType = 1;
    Call("layer_sprite_speed", {perFrame, -0.25});
    const double perSecond = Call("layer_sprite_create", {"l", 0, 0, 4});
    Call("layer_sprite_speed", {perSecond, 30});
    const double noSprite = Call("layer_sprite_create", {"l", 0, 0, 99});
    Element<SpriteElement>(int32_t(noSprite))->speedType = 1;
    Call("layer_sprite_speed", {noSprite, 3});
    Room_MoveLayers(room);
    EXPECT_FLOAT_EQ(Call("layer_sprite_get_index", {perFrame}), 3.75f);
    EXPECT_FLOAT_EQ(Call("layer_sprite_get_index", {perSecond}), 0.5f);
    for (int i = 0; i < 3; ++i) Room_MoveLayers(room);
    EXPECT_FLOAT_EQ(Call("layer_sprite_get_index", {noSprite}), 12.0f);  // never wrapped
    // A game speed of 0 leaves per-second indices alone.
    VariableServices_Runner().fps = 0.0;
    const double before = Call("layer_sprite_get_index", {perSecond});
    Room_MoveLayers(room);
    EXPECT_EQ(Call("layer_sprite_get_index", {perSecond}), before);
}

TEST_F(LayerElementsTest, ElementsBehindADeactivatedInstanceDoNotAnimate) {
    sprites.Add(4, 8, 8, 4);
    RoomLayer* layer = NewLayer(0, "l");
    const double id = Call("layer_sprite_create", {"l", 0, 0, 4});
    Element<SpriteElement>(int32_t(id))->speedType = 1;
    // A deactivated instance's element put in front of the sprite.
    CInstance* instance = new CInstance(0.0f, 0.0f, Instance_NextId(), 0, true);
    Room_InsertInstance(room, instance);
    instance->instanceFlags |= kInstanceDeactivated;
    InstanceElement* element = InstanceElement_Alloc();
    element->instanceId = instance->id;
    element->instance = instance;
    element->id = LayerElement_NextId();
    Layer_LinkElement(room, layer, element, false);
    ASSERT_EQ(layer->elements.first, element);
    Room_MoveLayers(room);
    EXPECT_EQ(Call("layer_sprite_get_index", {id}), 0);
    // Off the layer again, the sprite animates.
    element->instance = nullptr;
    Room_MoveLayers(room);
    EXPECT_EQ(Call("layer_sprite_get_index", {id}), 1);
    LayerElement_Delete(room, layer, element, false);
}

// ---------------------------------------------------------------------------
// Tiles

TEST_F(LayerElementsTest, TileCreateAndRegion) {
    NewLayer(0, "l");
    const double id = Call("layer_tile_create", {"l", 10, 20, 6, 1, 2, 30, 40});
    ASSERT_GE(id, 0.0);
    EXPECT_EQ(Call("layer_tile_get_visible", {id}), 1);
    EXPECT_EQ(Call("layer_tile_get_blend", {id}), 4294967295.0);
    EXPECT_EQ(Call("layer_tile_get_xscale", {id}), 1);
    EXPECT_EQ(Call("layer_tile_get_sprite", {id}), 6);
    EXPECT_EQ(Call("layer_tile_get_x", {id}), 10);
    EXPECT_EQ(Call("layer_tile_get_y", {id}), 20);
    ScriptValue region = CallValue("layer_tile_get_region", {id});
    ASSERT_EQ(region.Kind(), uint32_t(kKindArray));
    ASSERT_EQ(region.arr->rowCount, 1);
    ASSERT_EQ(region.arr->rows[0].length, 4);
    const double expected[4] = {1, 2, 30, 40};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(region.arr->rows[0].values[i].real, expected[i]);
    region.Free();
    // change keeps the region; region sets it.
    Call("layer_tile_change", {id, 8});
    const TileElement* e = Element<TileElement>(int32_t(id));
    EXPECT_EQ(e->sprite, 8);
    EXPECT_EQ(e->left, 1);
    EXPECT_EQ(e->width, 30);
    EXPECT_EQ(Call("layer_tile_region", {id, 5, 6, 7, 8}), -1.0);
    EXPECT_EQ(e->left, 5);
    EXPECT_EQ(e->top, 6);
    EXPECT_EQ(e->width, 7);
    EXPECT_EQ(e->height, 8);
    EXPECT_EQ(e->reserved, 0.0f);
}

TEST_F(LayerElementsTest, TileSettersConvertLikeTheirParts) {
    NewLayer(0, "l");
    const double tile = Call("layer_tile_create", {"l", 0, 0, 1, 0, 0, 4, 4});
    const double background = Call("layer_background_create", {"l", 1});
    struct Case {
        const char* setter;
        double value;
        const char* getter;
        double read;
    };
    const Case cases[] = {
        {"layer_tile_visible", 0, "layer_tile_get_visible", 0},
        {"layer_tile_visible", 0.3, "layer_tile_get_visible", 1},  // any non-zero value
        {"layer_tile_visible", -1, "layer_tile_get_visible", 1},
        {"layer_tile_visible", std::nan(""), "layer_tile_get_visible", 1},
        {"layer_tile_blend", 16777215, "layer_tile_get_blend", 16777215},
        {"layer_tile_blend", 16777217, "layer_tile_get_blend", 16777216},  // single precision
        {"layer_tile_blend", 4294967295.0, "layer_tile_get_blend", 0},  // 2^32 as a float: low bits 0
        {"layer_tile_alpha", 0.25, "layer_tile_get_alpha", 0.25},
        {"layer_tile_x", -7, "layer_tile_get_x", -7},
        {"layer_tile_y", 7, "layer_tile_get_y", 7},
        {"layer_tile_xscale", -1, "layer_tile_get_xscale", -1},
        {"layer_tile_yscale", 2, "layer_tile_get_yscale", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.setter, {tile, c.value}), -1.0) << c.setter;
        EXPECT_EQ(Call(c.getter, {tile}), c.read) << c.setter << " " << c.value;
    }
    // The background's visible flag reads 0.3 as false.
    Call("layer_background_visible", {background, 0.3});
    EXPECT_EQ(Call("layer_background_get_visible", {background}), 0);
}

TEST_F(LayerElementsTest, TileExistsWithOneOrTwoArguments) {
    NewLayer(0, "l");
    RoomLayer* second = NewLayer(5, "second");
    const double sprite = Call("layer_sprite_create", {"l", 0, 0, 1});
    const double tile = Call("layer_tile_create", {"second", 0, 0, 1, 0, 0, 4, 4});
    EXPECT_EQ(Call("layer_tile_exists", {sprite}), 1);  // any kind
    EXPECT_EQ(Call("layer_tile_exists", {"l", sprite}), 0);
    EXPECT_EQ(Call("layer_tile_exists", {second->id, tile}), 1);
    EXPECT_EQ(Call("layer_tile_exists", {"l", tile}), 0);
    EXPECT_EQ(Call("layer_tile_exists", {"gone", tile}), 0);
    EXPECT_EQ(Call("layer_tile_exists", {tile + 50}), 0);
}

TEST_F(LayerElementsTest, TileVisibilityAgainstTheView) {
    RoomLayer* layer = NewLayer(0, "l");
    const double id = Call("layer_tile_create", {"l", 100, 0, 1, 0, 0, 32, 32});
    const TileElement* tile = Element<TileElement>(int32_t(id));
    layer->x = 1000;
    EXPECT_FALSE(TileElement_TouchesView(tile, layer, 0, 0, 800, 600));
    layer->x = 0;
    EXPECT_TRUE(TileElement_TouchesView(tile, layer, 0, 0, 800, 600));
    // xscale -1 at x 50, width 32: covers 18 to 50, both edges touching.
    Call("layer_tile_x", {id, 50});
    Call("layer_tile_xscale", {id, -1});
    struct Case {
        int32_t left, right;
        bool touches;
    };
    const Case cases[] = {{51, 100, false}, {50, 100, true}, {0, 18, true}, {0, 17, false}, {20, 30, true}};
    for (const Case& c : cases)
        EXPECT_EQ(TileElement_TouchesView(tile, layer, c.left, 0, c.right, 600), c.touches) << c.left << ".." << c.right;
    // Above or below the view.
    EXPECT_FALSE(TileElement_TouchesView(tile, layer, 0, 33, 800, 600));
    EXPECT_TRUE(TileElement_TouchesView(tile, layer, 0, 32, 800, 600));
}

TEST_F(LayerElementsTest, StretchedBackgroundsScaleToTheRoom) {
    sprites.Add(4, 256, 256, 1);
    room->width = 1024;
    room->height = 768;
    NewLayer(0, "l");
    const double id = Call("layer_background_create", {"l", 4});
    Call("layer_background_xscale", {id, 0.5});
    const BackgroundElementData* d = Element<BackgroundElement>(int32_t(id))->data;
    float xscale = 0, yscale = 0;
    BackgroundElement_DrawScale(d, room, xscale, yscale);
    EXPECT_EQ(xscale, 0.5f);
    EXPECT_EQ(yscale, 1.0f);
    Call("layer_background_stretch", {id, 1});
    BackgroundElement_DrawScale(d, room, xscale, yscale);
    EXPECT_EQ(xscale, 4.0f);
    EXPECT_EQ(yscale, 3.0f);
    BackgroundElement_DrawScale(d, nullptr, xscale, yscale);  // no room: its own scale
    EXPECT_EQ(xscale, 0.5f);
}

TEST_F(LayerElementsTest, TargetRoomIsUsedWhenItExists) {
    // With an empty room table the target index names no room: the current room.
    Layers_TargetRoomIndex = 7;
    NewLayer(0, "l");
    EXPECT_GE(Call("layer_sprite_create", {"l", 0, 0, 1}), 0.0);
}

TEST_F(LayerElementsTest, RegisteredNamesAndCounts) {
    struct Case {
        const char* name;
        int count;
    };
    const Case cases[] = {
        {"layer_background_create", 2}, {"layer_background_destroy", 1}, {"layer_background_exists", 2},
        {"layer_background_get_id", 1}, {"layer_background_change", 2},  {"layer_background_sprite", 2},
        {"layer_background_blend", 2},  {"layer_background_get_speed", 1}, {"layer_sprite_create", 4},
        {"layer_sprite_get_id", 2},     {"layer_sprite_destroy", 1},     {"layer_sprite_y", 2},
        {"layer_sprite_get_y", 1},      {"layer_tile_create", 8},        {"layer_tile_exists", 2},
        {"layer_tile_region", 5},       {"layer_tile_get_region", 1},    {"layer_tile_visible", 2},
        {"layer_tile_get_visible", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(RegisteredCount(c.name), c.count) << c.name;
    int index = -1, change = -1;
    ASSERT_TRUE(Function_FindIndex("layer_background_sprite", &index));
    ASSERT_TRUE(Function_FindIndex("layer_background_change", &change));
    BuiltinRoutine a = nullptr, b = nullptr;
    const char* n = nullptr;
    int c = 0;
    Function_GetEntry(index, &n, &a, &c);
    Function_GetEntry(change, &n, &b, &c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(g_BuiltinTable.count, 27 + 24 + 21 + 40);
}

}  // namespace test_layer_elements
