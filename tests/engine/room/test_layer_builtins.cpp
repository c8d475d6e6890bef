// The layer built-ins through the built-in table: registration with their
// argument counts, start values, count messages and not-found lines, layer
// names made at run time, the lists of layers and elements, instances on
// layers, the target room, the forced draw depth and element moves.
#include "tests/engine/room/LayerTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/LayerBuiltins.h"

namespace test_layer_builtins {

using namespace layertest;

// An argument: a number or a string.
struct Arg {
    double number = 0.0;
    const char* text = nullptr;
    Arg(double n) : number(n) {}       // NOLINT: arguments read as written
    Arg(int n) : number(n) {}          // NOLINT
    Arg(const char* t) : text(t) {}    // NOLINT
};

class LayerBuiltinsTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        m_registered = g_BuiltinTable.count == 0;
        if (m_registered) Layers_RegisterBuiltins();
        m_forced = Layers_ForceDrawDepth;
        m_forcedDepth = Layers_ForcedDrawDepth;
        Layers_TargetRoomIndex = -1;
    }
    void TearDown() override {
        result.Free();
        DepthChangeList.count = 0;
        Layers_ForceDrawDepth = m_forced;
        Layers_ForcedDrawDepth = m_forcedDepth;
        Layers_DestroyScriptInstance();
        tableRooms.Release();  // the fixture's rooms are freed by the fixture
        if (m_registered) Function_FreeTable();
        LayersTest::TearDown();
    }

    // Runs the named built-in with these arguments; the result is in `result`.
    ScriptValue& Call(const char* name, std::initializer_list<Arg> args = {}) {
        int index = -1;
        EXPECT_TRUE(Function_FindIndex(name, &index)) << name;
        const char* found = nullptr;
        BuiltinRoutine routine = nullptr;
        int argc = 0;
        Function_GetEntry(index, &found, &routine, &argc);
        std::vector<ScriptValue> values(args.size());
        size_t i = 0;
        for (const Arg& a : args) {
            if (a.text)
                values[i].SetString(a.text);
            else
                values[i].SetReal(a.number);
            ++i;
        }
        result.Free();
        result.SetUndefined();
        if (routine) routine(result, nullptr, nullptr, int(values.size()), values.data());
        for (ScriptValue& v : values) v.Free();
        return result;
    }
    double Number(const char* name, std::initializer_list<Arg> args = {}) {
        Call(name, args);
        EXPECT_EQ(result.Kind(), uint32_t(kKindReal)) << name;
        return result.real;
    }
    std::vector<double> Numbers(const char* name, std::initializer_list<Arg> args = {}) {
        Call(name, args);
        std::vector<double> out;
        if (result.Kind() != kKindArray || !result.arr) {
            ADD_FAILURE() << name << " did not return an array";
            return out;
        }
        if (result.arr->rowCount == 0) return out;
        const ScriptArrayRow& row = result.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) out.push_back(row.values[i].real);
        return out;
    }
    bool ConsoleSaid(const std::string& text) const {
        for (const std::string& l : console.lines)
            if (l == "ERROR!!! :: " + text + "\n") return true;
        return false;
    }
    bool DebugSaid(const std::string& text) const {
        for (const std::string& l : debug.lines)
            if (l == text) return true;
        return false;
    }
    size_t Said() const { return console.lines.size() + debug.lines.size(); }

    RoomLayer* Named(const char* name, int32_t depth) { return Layer_Create(room, depth, name); }
    // A new instance of the object in the room, moved onto the layer.
    CInstance* OnLayer(RoomLayer* layer, int32_t objectIndex = 0) {
        CInstance* i = new CInstance(0.0f, 0.0f, Instance_NextId(), objectIndex, true);
        Room_InsertInstance(room, i);
        Layer_RemoveInstance(room, i);
        Layer_AddInstanceToLayer(room, layer, i);
        return i;
    }
    SpriteElement* AddSprite(RoomLayer* layer) {
        SpriteElement* e = SpriteElement_Alloc();
        Layer_AddElement(room, layer, e, true);
        return e;
    }

    ScriptValue result{};
    TableRooms tableRooms;

private:
    bool m_registered = false;
    bool m_forced = false;
    float m_forcedDepth = 0.0f;
};

// ---------------------------------------------------------------------------
// Registration

TEST_F(LayerBuiltinsTest, EveryLayerBuiltinIsRegisteredWithItsArgumentCount) {
    const std::pair<const char*, int> names[] = {
        {"layer_get_id", 1}, {"layer_get_id_at_depth", 1}, {"layer_get_depth", 1}, {"layer_create", 2},
        {"layer_destroy", 1}, {"layer_destroy_instances", 1}, {"layer_add_instance", 2}, {"layer_has_instance", 2},
        {"layer_set_visible", 2}, {"layer_get_visible", 1}, {"layer_exists", 1}, {"layer_x", 2}, {"layer_y", 2},
        {"layer_get_x", 1}, {"layer_get_y", 1}, {"layer_hspeed", 2}, {"layer_vspeed", 2}, {"layer_get_hspeed", 1},
        {"layer_get_vspeed", 1}, {"layer_script_begin", 2}, {"layer_script_end", 2}, {"layer_shader", 2},
        {"layer_get_script_begin", 1}, {"layer_get_script_end", 1}, {"layer_get_shader", 1},
        {"layer_set_target_room", 1}, {"layer_get_target_room", 0}, {"layer_reset_target_room", 0},
        {"layer_get_all", 0}, {"layer_get_all_elements", 1}, {"layer_get_name", 1}, {"layer_depth", 2},
        {"layer_get_element_layer", 1}, {"layer_get_element_type", 1}, {"layer_element_move", 2},
        {"layer_force_draw_depth", 2}, {"layer_is_draw_depth_forced", 0}, {"layer_get_forced_depth", 0},
        {"layer_instance_get_instance", 1}, {"instance_activate_layer", 1}, {"instance_deactivate_layer", 1},
    };
    EXPECT_EQ(std::size(names), 41u);
    for (const auto& [name, count] : names) {
        int index = -1;
        ASSERT_TRUE(Function_FindIndex(name, &index)) << name;
        const char* found = nullptr;
        BuiltinRoutine routine = nullptr;
        int argc = -2;
        Function_GetEntry(index, &found, &routine, &argc);
        EXPECT_EQ(argc, count) << name;
        EXPECT_NE(routine, nullptr) << name;
    }
    // The module's registrar adds the element kinds' built-ins too, each name
    // once, with one routine behind the two background sprite setters.
    for (const char* name : {"layer_background_get_id", "layer_sprite_get_id", "layer_tile_get_x", "tilemap_get",
                             "layer_tilemap_create", "tile_set_flip"}) {
        int index = -1;
        EXPECT_TRUE(Function_FindIndex(name, &index)) << name;
    }
    EXPECT_GT(g_BuiltinTable.count, 41);
    for (int32_t i = 0; i < g_BuiltinTable.count; ++i)
        for (int32_t j = i + 1; j < g_BuiltinTable.count; ++j)
            EXPECT_STRNE(g_BuiltinTable.entries[i].name, g_BuiltinTable.entries[j].name);
    int change = -1, sprite = -1;
    ASSERT_TRUE(Function_FindIndex("layer_background_change", &change));
    ASSERT_TRUE(Function_FindIndex("layer_background_sprite", &sprite));
    EXPECT_EQ(g_BuiltinTable.entries[change].routine, g_BuiltinTable.entries[sprite].routine);
}

// ---------------------------------------------------------------------------
// Counts, start values and missing layers

struct CountCase {
    const char* name;
    std::vector<Arg> args;  // a wrong number of them
    double start;
    const char* message;
};

TEST_F(LayerBuiltinsTest, AWrongArgumentCountIsShownAndTheResultKeepsItsStartValue) {
    const CountCase cases[] = {
        {"layer_get_id", {}, -1, "layer_get_id() - wrong number of arguments"},
        {"layer_get_depth", {1, 2}, -1, "layer_get_depth() - wrong number of arguments"},
        {"layer_create", {}, -1, "layer_create() - must have at least 1 argument"},
        {"layer_destroy", {}, -1, "layer_destroy() - wrong number of arguments"},
        {"layer_destroy_instances", {}, -1, "layer_destroy_instances() - takes one argument"},
        {"layer_add_instance", {1}, -1, "layer_add_instance() - wrong number of arguments"},
        {"layer_has_instance", {1}, -1, "layer_has_instance() - wrong number of arguments"},
        {"layer_set_visible", {1}, -1, "layer_set_visible() - wrong number of arguments"},
        {"layer_get_visible", {}, 0, "layer_get_visible() - wrong number of arguments"},
        {"layer_exists", {}, 0, "layer_exists() - wrong number of arguments"},
        {"layer_x", {1}, -1, "layer_x() - wrong number of arguments"},
        {"layer_y", {1}, -1, "layer_y() - wrong number of arguments"},
        {"layer_get_x", {}, 0, "layer_get_x() - wrong number of arguments"},
        {"layer_get_y", {}, 0, "layer_get_y() - wrong number of arguments"},
        {"layer_hspeed", {1}, -1, "layer_hspeed() - wrong number of arguments"},
        {"layer_vspeed", {1}, -1, "layer_vspeed() - wrong number of arguments"},
        {"layer_get_hspeed", {}, 0, "layer_get_hspeed() - wrong number of arguments"},
        {"layer_get_vspeed", {}, 0, "layer_get_vspeed() - wrong number of arguments"},
        {"layer_script_begin", {1}, -1, "layer_script_begin() - wrong number of arguments"},
        {"layer_script_end", {1}, -1, "layer_script_end() - wrong number of arguments"},
        {"layer_shader", {1}, -1, "layer_shader() - wrong number of arguments"},
        {"layer_get_script_begin", {}, -1, "layer_get_script_begin() - wrong number of arguments"},
        {"layer_get_script_end", {}, -1, "layer_get_script_end() - wrong number of arguments"},
        {"layer_get_shader", {}, -1, "layer_get_shader() - wrong number of arguments"},
        {"layer_get_all", {1}, -1, "layer_get_all() - doesn't take any arguments"},
        {"layer_get_all_elements", {}, -1, "layer_get_all_elements() - takes one argument"},
        {"layer_get_name", {}, -1, "layer_get_name() - takes a layer name or ID"},
        {"layer_depth", {1}, -1, "layer_depth() - wrong number of parameters"},
        {"layer_get_element_layer", {}, -1, "layer_get_element_layer() - takes a single parameter"},
        {"layer_get_element_type", {}, -1, "layer_get_element_type() - takes a single parameter"},
        {"layer_element_move", {1}, -1, "layer_element_move() - takes two parameters"},
        {"layer_instance_get_instance", {}, -4, "layer_instance_get_instance() - wrong number of arguments"},
        {"instance_activate_layer", {}, 0, "instance_activate_layer() - wrong number of arguments"},
        {"instance_deactivate_layer", {}, 0, "instance_deactivate_layer() - wrong number of arguments"},
    };
    Named("Existing", 0);
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        int index = -1;
        ASSERT_TRUE(Function_FindIndex(c.name, &index));
        BuiltinRoutine routine = g_BuiltinTable.entries[index].routine;
        std::vector<ScriptValue> values(c.args.size());
        for (size_t i = 0; i < c.args.size(); ++i) values[i].SetReal(c.args[i].number);
        result.SetUndefined();
        routine(result, nullptr, nullptr, int(values.size()), values.data());
        EXPECT_EQ(result.Kind(), uint32_t(kKindReal));
        EXPECT_EQ(result.real, c.start);
        EXPECT_TRUE(ConsoleSaid(c.message)) << (console.lines.empty() ? "<nothing>" : console.lines[0]);
        EXPECT_EQ(error_occurred, 1);
        EXPECT_EQ(PendingRoom, kPendingRoomNone);  // shown, not an abort
    }
    // The forced depth is left as it was.
    Layers_ForcedDrawDepth = 12.0f;
    Call("layer_force_draw_depth", {1});
    EXPECT_TRUE(ConsoleSaid("layer_force_draw_depth() - takes two parameters"));
    EXPECT_EQ(Layers_ForcedDrawDepth, 12.0f);
    // A count message of the depth query still gives the array holding -1.
    EXPECT_EQ(Numbers("layer_get_id_at_depth", {}), std::vector<double>{-1});
    EXPECT_TRUE(ConsoleSaid("layer_get_id_at_depth() - takes a single argument"));
}

struct MissingCase {
    const char* name;
    std::vector<Arg> rest;  // arguments after the layer
    double start;
    const char* line;       // debug console; null: silent
};

TEST_F(LayerBuiltinsTest, AMissingLayerLeavesTheStartValueWithItsOwnLineOrNone) {
    const MissingCase cases[] = {
        {"layer_get_id", {}, -1, nullptr},
        {"layer_get_depth", {}, -1, "layer_get_depth() - layer not found in current room\n"},
        {"layer_destroy", {}, -1, "layer_destroy() - layer not found in current room\n"},
        {"layer_destroy_instances", {}, -1, "layer_destroy_instances() - can't find specified layer\n"},
        {"layer_has_instance", {100001}, -1,
         "layer_has_instance() - could not find specified layer in current room\n"},
        {"layer_set_visible", {0}, -1, "layer_set_visible() - could not find specified layer in current room\n"},
        {"layer_get_visible", {}, 0, "layer_get_visible() - could not find specified layer in current room\n"},
        {"layer_exists", {}, 0, nullptr},
        {"layer_x", {5}, -1, nullptr},
        {"layer_y", {5}, -1, nullptr},
        {"layer_get_x", {}, 0, nullptr},
        {"layer_get_y", {}, 0, nullptr},
        {"layer_hspeed", {5}, -1, nullptr},
        {"layer_vspeed", {5}, -1, nullptr},
        {"layer_get_hspeed", {}, 0, nullptr},
        {"layer_get_vspeed", {}, 0, nullptr},
        {"layer_script_begin", {3}, -1, nullptr},
        {"layer_script_end", {3}, -1, nullptr},
        {"layer_shader", {3}, -1, nullptr},
        {"layer_get_script_begin", {}, -1, nullptr},
        {"layer_get_script_end", {}, -1, nullptr},
        {"layer_get_shader", {}, -1, nullptr},
        {"layer_get_all_elements", {}, -1, "layer_get_all_elements() - can't find specified layer\n"},
        {"layer_get_name", {}, -1, nullptr},
        {"layer_depth", {10}, -1, "layer_depth() - can't find specified layer\n"},
        {"instance_activate_layer", {}, 0, nullptr},
        {"instance_deactivate_layer", {}, 0, nullptr},
    };
    Named("Existing", 0);
    for (const Arg layer : {Arg("no_such_layer"), Arg(4242)}) {
        for (const MissingCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (layer.text ? " by name" : " by id"));
            console.lines.clear();
            debug.lines.clear();
            int index = -1;
            ASSERT_TRUE(Function_FindIndex(c.name, &index));
            std::vector<ScriptValue> values(1 + c.rest.size());
            if (layer.text)
                values[0].SetString(layer.text);
            else
                values[0].SetReal(layer.number);
            for (size_t i = 0; i < c.rest.size(); ++i) values[1 + i].SetReal(c.rest[i].number);
            result.SetUndefined();
            g_BuiltinTable.entries[index].routine(result, nullptr, nullptr, int(values.size()), values.data());
            for (ScriptValue& v : values) v.Free();
            EXPECT_EQ(result.Kind(), uint32_t(kKindReal));
            EXPECT_EQ(result.real, c.start);
            EXPECT_TRUE(console.lines.empty());
            if (c.line) {
                ASSERT_EQ(debug.lines.size(), 1u);
                EXPECT_EQ(debug.lines[0], c.line);
            } else {
                EXPECT_TRUE(debug.lines.empty()) << debug.lines[0];
            }
        }
    }
    EXPECT_EQ(room->layers.count, 1);  // nothing was made or destroyed
}

TEST_F(LayerBuiltinsTest, WithoutARoomEveryBuiltinKeepsItsStartValue) {
    CurrentRoom = nullptr;
    EXPECT_EQ(Number("layer_get_depth", {"a"}), -1);
    EXPECT_EQ(Number("layer_create", {10}), -1);
    EXPECT_EQ(Number("layer_exists", {1}), 0);
    EXPECT_EQ(Number("layer_get_all"), -1);
    EXPECT_EQ(Numbers("layer_get_id_at_depth", {0}), std::vector<double>{-1});
    EXPECT_EQ(Number("layer_get_element_layer", {0}), -1);
    EXPECT_TRUE(DebugSaid("layer_get_element_layer() - room is invalid\n"));
    EXPECT_EQ(Number("layer_get_element_type", {0}), -1);
    EXPECT_TRUE(DebugSaid("layer_get_element_type() - room is invalid\n"));
    EXPECT_EQ(Number("layer_element_move", {0, 1}), -1);
    EXPECT_TRUE(DebugSaid("layer_element_move() - room is invalid\n"));
    EXPECT_EQ(Number("layer_instance_get_instance", {0}), -4);
    CurrentRoom = room;
    EXPECT_EQ(room->layers.count, 0);
}

// ---------------------------------------------------------------------------
// Layers

TEST_F(LayerBuiltinsTest, ACreatedLayerWithoutANameIsNamedByItsIdInLowerCaseHex) {
    Layers_FileHighestId = 57;
    Layers_LastIssuedId = 0;
    EXPECT_EQ(Number("layer_create", {100}), 58);
    Call("layer_get_name", {58});
    ASSERT_EQ(result.Kind(), uint32_t(kKindString));
    EXPECT_STREQ(result.GetStringText(), "_layer_3a");
    EXPECT_EQ(Number("layer_get_id", {"_LAYER_3A"}), 58);
    EXPECT_EQ(Number("layer_create", {-7.9, "Walls"}), 59);
    EXPECT_EQ(Number("layer_get_depth", {"walls"}), -7);
    // A name argument that is a number is used as its text.
    EXPECT_EQ(Number("layer_create", {0, 12}), 60);
    EXPECT_EQ(Number("layer_get_id", {"12"}), 60);
    EXPECT_EQ(Number("layer_get_id", {12}), 60);
    ExpectLayersSound(room);
}

TEST_F(LayerBuiltinsTest, TheListsOfLayersLeaveOutDynamicLayers) {
    RoomLayer* a = Named("A", 200);
    RoomLayer* b = Named("B", -10);
    RoomLayer* c = Named("C", 50);
    Make(50);   // a dynamic layer at 50
    Make(300);  // and at 300
    ASSERT_EQ(room->layers.count, 5);
    EXPECT_EQ(Numbers("layer_get_all"), (std::vector<double>{double(b->id), double(c->id), double(a->id)}));
    EXPECT_EQ(Numbers("layer_get_id_at_depth", {50.6}), std::vector<double>{double(c->id)});
    EXPECT_EQ(Numbers("layer_get_id_at_depth", {300}), std::vector<double>{-1});  // only a dynamic layer
    RoomLayer* c2 = Named("C2", 50);
    EXPECT_EQ(Numbers("layer_get_id_at_depth", {50}), (std::vector<double>{double(c->id), double(c2->id)}));
    EXPECT_EQ(Number("layer_exists", {"c2"}), 1);
    EXPECT_EQ(Number("layer_exists", {double(c2->id)}), 1);
    // An empty room gives an empty array.
    Room* empty = ExtraRoom();
    CurrentRoom = empty;
    EXPECT_TRUE(Numbers("layer_get_all").empty());
    CurrentRoom = room;
}

TEST_F(LayerBuiltinsTest, LayerFieldsAreSetAndReadByNameOrId) {
    RoomLayer* l = Named("Sky", 10);
    EXPECT_EQ(Number("layer_x", {"sky", 2.5}), -1);
    EXPECT_EQ(Number("layer_y", {double(l->id), -4}), -1);
    EXPECT_EQ(Number("layer_hspeed", {"SKY", 0.5}), -1);
    EXPECT_EQ(Number("layer_vspeed", {"Sky", -1.25}), -1);
    EXPECT_EQ(l->x, 2.5f);
    EXPECT_EQ(l->y, -4.0f);
    EXPECT_EQ(Number("layer_get_x", {"Sky"}), 2.5);
    EXPECT_EQ(Number("layer_get_y", {"Sky"}), -4);
    EXPECT_EQ(Number("layer_get_hspeed", {"Sky"}), 0.5);
    EXPECT_EQ(Number("layer_get_vspeed", {"Sky"}), -1.25);
    EXPECT_EQ(Number("layer_get_visible", {"Sky"}), 1);
    EXPECT_EQ(Number("layer_set_visible", {"Sky", 0}), -1);
    EXPECT_EQ(Number("layer_get_visible", {"Sky"}), 0);
    EXPECT_EQ(Number("layer_shader", {"Sky", 4}), -1);
    EXPECT_EQ(Number("layer_get_shader", {"Sky"}), 4);
    EXPECT_EQ(Number("layer_get_script_begin", {"Sky"}), -1);
    EXPECT_EQ(Number("layer_script_end", {"Sky", -1}), -1);
    EXPECT_EQ(Layers_ScriptInstance, nullptr);  // -1 needs no script instance
    EXPECT_EQ(Number("layer_script_begin", {"Sky", 7}), -1);
    EXPECT_NE(Layers_ScriptInstance, nullptr);
    EXPECT_EQ(Number("layer_get_script_begin", {"Sky"}), 7);
    Layers_DestroyScriptInstance();
    EXPECT_EQ(Number("layer_script_end", {"Sky", 8}), -1);
    EXPECT_NE(Layers_ScriptInstance, nullptr);
    EXPECT_EQ(Number("layer_get_script_end", {"Sky"}), 8);
    EXPECT_EQ(Number("layer_get_depth", {double(l->id)}), 10);
}

TEST_F(LayerBuiltinsTest, AnUnnamedLayerHasTheEmptyName) {
    RoomLayer* l = Layer_Create(room, 0, nullptr);
    Call("layer_get_name", {double(l->id)});
    ASSERT_EQ(result.Kind(), uint32_t(kKindString));
    EXPECT_STREQ(result.GetStringText(), "");
    EXPECT_EQ(Number("layer_get_name", {double(l->id + 1)}), -1);
    EXPECT_EQ(Number("layer_get_id", {""}), -1);  // an unnamed layer never matches
}

TEST_F(LayerBuiltinsTest, DestroyingALayerOrItsInstances) {
    RoomLayer* l = Named("Things", 0);
    CInstance* a = OnLayer(l);
    CInstance* b = OnLayer(l);
    SpriteElement* s = AddSprite(l);
    const int32_t spriteId = s->id;
    EXPECT_EQ(Number("layer_destroy_instances", {"Things"}), -1);
    EXPECT_TRUE(a->IsMarked());
    EXPECT_TRUE(b->IsMarked());
    EXPECT_EQ(ElementIds(l), std::vector<int32_t>{spriteId});
    EXPECT_EQ(Number("layer_exists", {"Things"}), 1);
    EXPECT_EQ(Number("layer_destroy", {"Things"}), -1);
    EXPECT_EQ(Number("layer_exists", {"Things"}), 0);
    EXPECT_EQ(Room_FindElementById(room, spriteId), nullptr);
    ExpectLayersSound(room);
}

TEST_F(LayerBuiltinsTest, DestroyingInstancesSurvivesADestroyEventThatDestroysTheLayer) {
    RoomLayer* l = Named("Doomed", 0);
    CInstance* a = OnLayer(l);
    CInstance* b = OnLayer(l);
    const int32_t id = l->id;
    events.onEvent = [&](CInstance*, int32_t type, int32_t) {
        if (type == 1) Layer_Destroy(room, id);  // Destroy event
    };
    Call("layer_destroy_instances", {double(id)});
    events.onEvent = nullptr;
    EXPECT_EQ(Room_FindLayerById(room, id), nullptr);
    EXPECT_TRUE(a->IsMarked());
    EXPECT_TRUE(b->IsMarked());
    ExpectLayersSound(room);
}

TEST_F(LayerBuiltinsTest, LayerDepthMovesTheLayerAndQueuesItsInstances) {
    RoomLayer* l = Named("Movers", 10);
    RoomLayer* other = Named("Other", 20);
    CInstance* a = OnLayer(l);
    DepthChangeList.count = 0;
    EXPECT_EQ(Number("layer_depth", {"movers", 30}), -1);
    EXPECT_EQ(l->depth, 30);
    EXPECT_EQ(LayerIds(room), (std::vector<int32_t>{other->id, l->id}));
    EXPECT_EQ(a->depth, 30.0f);
    ASSERT_EQ(DepthChangeList.count, 1);
    EXPECT_EQ(DepthChangeList.items[0], a);
    // Applying the queued change leaves the instance on its layer.
    Layer_InstanceDepthChanged(room, a);
    EXPECT_EQ(a->layerId, l->id);
    // The same depth again changes nothing and queues nothing.
    DepthChangeList.count = 0;
    Call("layer_depth", {"movers", 30.9});
    EXPECT_EQ(DepthChangeList.count, 0);
}

TEST_F(LayerBuiltinsTest, HasInstanceByObjectAndById) {
    objects.Add(5);
    objects.Add(6, 0, kObjectDefVisible, -1, 5);  // a child of object 5
    RoomLayer* l = Named("Crowd", 0);
    RoomLayer* other = Named("Elsewhere", 0);
    CInstance* kid = OnLayer(l, 6);
    CInstance* away = OnLayer(other);
    EXPECT_EQ(Number("layer_has_instance", {"Crowd", 5}), 1);  // a child of object 5
    EXPECT_EQ(Number("layer_has_instance", {"Crowd", 6}), 1);
    EXPECT_EQ(Number("layer_has_instance", {"Crowd", 0}), -1);
    EXPECT_EQ(Number("layer_has_instance", {"Crowd", double(kid->id)}), 1);
    EXPECT_EQ(Number("layer_has_instance", {"Crowd", double(away->id)}), -1);
    debug.lines.clear();
    EXPECT_EQ(Number("layer_has_instance", {"Crowd", 199999}), -1);
    EXPECT_TRUE(DebugSaid("layer_has_instance() - could not find specified instance\n"));
    // Deactivated instances count by object too.
    kid->SetActivationFlag(true);
    EXPECT_EQ(Number("layer_has_instance", {"Crowd", 5}), 1);
    kid->SetActivationFlag(false);
}

TEST_F(LayerBuiltinsTest, AddInstanceMovesALiveInstanceToTheLayer) {
    RoomLayer* l = Named("Target", 40);
    CInstance* a = Make(3);
    const int32_t dynamicId = a->layerId;
    EXPECT_EQ(Number("layer_add_instance", {"Target", double(a->id)}), -1);
    EXPECT_EQ(a->layerId, l->id);
    EXPECT_EQ(a->depth, 40.0f);
    EXPECT_EQ(Room_FindLayerById(room, dynamicId), nullptr);  // the empty dynamic layer went
    Call("layer_add_instance", {"Target", double(a->id)});
    EXPECT_EQ(l->elements.count, 1);  // twice in a row keeps one element
    console.lines.clear();
    Call("layer_add_instance", {"Target", 188888});
    EXPECT_TRUE(ConsoleSaid("layer_add_instance() - could not find specified instance"));
    Call("layer_add_instance", {"Nowhere", double(a->id)});
    EXPECT_TRUE(ConsoleSaid("layer_add_instance() - could not find specified layer in current room"));
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
}

TEST_F(LayerBuiltinsTest, WithAnotherTargetRoomAddInstanceRecordsTheIdForItsStart) {
    Room* next = ExtraRoom();
    tableRooms.Set({room, next});
    RoomLayer* target = Layer_Create(next, 0, "Arrivals");
    RoomLayer* first = Layer_Create(next, 5, "Early");
    const int32_t id = 100500;
    Call("layer_set_target_room", {1});
    EXPECT_EQ(Number("layer_get_target_room"), 1);
    EXPECT_EQ(Layer_TargetRoom(), next);
    EXPECT_EQ(Number("layer_add_instance", {"Early", double(id)}), -1);
    EXPECT_EQ(Room_FindInstanceLayerId(next, id), first->id);
    // Recording it again elsewhere moves the record.
    EXPECT_EQ(Number("layer_add_instance", {"arrivals", double(id)}), -1);
    EXPECT_EQ(Room_FindInstanceLayerId(next, id), target->id);
    EXPECT_EQ(first->elements.count, 0);
    ASSERT_EQ(target->elements.count, 1);
    auto* e = static_cast<InstanceElement*>(target->elements.first);
    EXPECT_EQ(e->instanceId, id);
    EXPECT_EQ(e->instance, nullptr);
    // The built-ins read the target room's layers.
    EXPECT_EQ(Number("layer_exists", {"Arrivals"}), 1);
    EXPECT_TRUE(room->layers.count == 0);
    // Entering that room binds the instance of that id to the recorded element.
    Call("layer_reset_target_room");
    EXPECT_EQ(Number("layer_get_target_room"), -1);
    CInstance* arriving = new CInstance(0.0f, 0.0f, id, 0, true);
    next->activeInstances.InsertByDepth(arriving);
    InstanceHash::Insert(id, arriving);
    CurrentRoom = next;
    Room_BuildLayers(next);
    EXPECT_EQ(e->instance, arriving);
    EXPECT_EQ(arriving->layerId, target->id);
    EXPECT_EQ(arriving->depth, 0.0f);
    Room_DeleteActiveInstances(next);
    CurrentRoom = room;
}

TEST_F(LayerBuiltinsTest, SetTargetRoomWithoutAnArgumentChangesNothing) {
    Layers_TargetRoomIndex = 3;
    Call("layer_set_target_room", {});
    EXPECT_EQ(Layers_TargetRoomIndex, 3);
    Call("layer_set_target_room", {2, 9});  // any count: the first argument
    EXPECT_EQ(Layers_TargetRoomIndex, 2);
    // A target index that names no room acts on the current room.
    Named("Here", 0);
    EXPECT_EQ(Number("layer_exists", {"Here"}), 1);
    Call("layer_reset_target_room", {7});
    EXPECT_EQ(Layers_TargetRoomIndex, -1);
}

TEST_F(LayerBuiltinsTest, ForcedDrawDepthIsClampedTo16000) {
    const struct {
        Arg force;
        double depth;
        bool flag;
        float stored;
    } cases[] = {
        {1, 20000, true, 16000.0f}, {1, -20000, true, -16000.0f}, {0, 15.7, false, 15.0f},
        {1, 16000, true, 16000.0f}, {1, -16001, true, -16000.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        Call("layer_force_draw_depth", {c.force, c.depth});
        EXPECT_EQ(Layers_ForceDrawDepth, c.flag);
        EXPECT_EQ(Layers_ForcedDrawDepth, c.stored);
        EXPECT_EQ(Number("layer_is_draw_depth_forced"), c.flag ? 1 : 0);
        EXPECT_EQ(Number("layer_get_forced_depth"), c.stored);
    }
}

// ---------------------------------------------------------------------------
// Elements

TEST_F(LayerBuiltinsTest, ElementsAreListedFoundTypedAndMoved) {
    RoomLayer* l = Named("Stuff", 0);
    RoomLayer* to = Named("Dest", 5);
    CInstance* a = OnLayer(l);
    SpriteElement* s1 = AddSprite(l);
    SpriteElement* s2 = AddSprite(l);
    InstanceElement* ie = ElementOf(a);
    ASSERT_NE(ie, nullptr);
    EXPECT_EQ(Numbers("layer_get_all_elements", {"Stuff"}),
              (std::vector<double>{double(ie->id), double(s2->id), double(s1->id)}));
    EXPECT_EQ(Number("layer_get_element_layer", {double(s1->id)}), l->id);
    EXPECT_EQ(Number("layer_get_element_type", {double(s1->id)}), kLayerElementSprite);
    EXPECT_EQ(Number("layer_get_element_type", {double(ie->id)}), kLayerElementInstance);
    EXPECT_EQ(Number("layer_instance_get_instance", {double(ie->id)}), a->id);
    EXPECT_EQ(Number("layer_instance_get_instance", {double(s1->id)}), -4);  // a sprite element
    EXPECT_EQ(Number("layer_instance_get_instance", {99999}), -4);
    EXPECT_EQ(Number("layer_element_move", {double(s1->id), double(to->id)}), -1);
    EXPECT_EQ(Number("layer_get_element_layer", {double(s1->id)}), to->id);
    EXPECT_EQ(ElementIds(to), std::vector<int32_t>{s1->id});

    debug.lines.clear();
    EXPECT_EQ(Number("layer_get_element_layer", {99999}), -1);
    EXPECT_EQ(Number("layer_get_element_type", {99999}), -1);
    EXPECT_EQ(Number("layer_element_move", {99999, double(to->id)}), -1);
    EXPECT_EQ(Number("layer_element_move", {double(s2->id), 4242}), -1);
    const std::vector<std::string> expected = {
        "layer_get_element_layer() - can't find specified element\n",
        "layer_get_element_type() - can't find specified element\n",
        "layer_element_move() - can't find specified element\n",
        "layer_element_move() - can't find target layer\n",
    };
    EXPECT_EQ(debug.lines, expected);
    EXPECT_EQ(s2->layer, l);
}

TEST_F(LayerBuiltinsTest, ActivatingAndDeactivatingALayersInstances) {
    RoomLayer* l = Named("Sleepers", 0);
    CInstance* a = OnLayer(l);
    CInstance* b = OnLayer(l);
    EXPECT_EQ(Number("instance_deactivate_layer", {"Sleepers"}), 0);
    EXPECT_TRUE(a->IsDeactivated());
    EXPECT_TRUE(b->IsDeactivated());
    EXPECT_EQ(Number("instance_activate_layer", {double(l->id)}), 0);
    EXPECT_FALSE(a->IsDeactivated());
    EXPECT_FALSE(b->IsDeactivated());
    ActivatedList.count = 0;
}

}  // namespace test_layer_builtins
