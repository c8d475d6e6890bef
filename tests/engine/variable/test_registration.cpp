// Registration of the built-in variables: ids from the fixed order, the
// boundary between the per-instance and the global block, which variables
// are read-only, the colour aliases, and the variable_global_* rule.
#include <set>

#include "tests/engine/variable/VariableTestSupport.h"
#include "engine/variable/BuiltinVariableDefs.h"

using namespace vartest;

namespace registration {

// The expected read-only names, written out by hand so that they do not depend on the table under
// test. A name missing here is expected to have a setter, so a variable that changes between the
// two kinds must be changed here too.
const std::set<std::string> kReadOnly = {
    "in_collision_tree", "object_index", "id", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom",
    "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index",
    "async_load", "event_data", "iap_data", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed",
    "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious",
    "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y",
    "display_aa", "delta_time", "webgl_enabled", "argument_relative", "argument_count", "debug_mode",
    "pointer_invalid", "pointer_null", "undefined", "NaN", "infinity", "room_first", "room_last", "game_id",
    "game_guid", "game_display_name", "game_project_name", "game_save_id", "working_directory", "temp_directory",
    "program_directory", "instance_count", "instance_id", "background_width", "background_height", "view_current",
    "mouse_x", "mouse_y", "fps", "fps_real", "current_time", "current_year", "current_month", "current_day",
    "current_weekday", "current_hour", "current_minute", "current_second", "event_type", "event_number",
    "event_object", "event_action", "secure_mode", "application_surface", "os_type", "os_device", "os_version",
    "os_browser", "browser_width", "browser_height",
};

// Registered in the per-instance block but process-wide: they ignore the instance.
const std::set<std::string> kProcessWideInInstanceBlock = {"async_load", "event_data", "iap_data",
                                                            "display_aa", "delta_time", "webgl_enabled"};

// Adds nothing to VariableTest; the class only groups these tests. They inspect the built-in
// table, its ids and its routines directly, and use the shared helpers where a value has to be
// read or written.
class RegistrationTest : public VariableTest {};

TEST_F(RegistrationTest, IdsFollowTheRegistrationOrder) {
    struct Case {
        const char* name;
        int32_t id;
    };
    // An id is a position in the registration order, so a variable inserted early shifts all later
    // ids. The numbered arguments run by number and not by spelling: argument0 is 89 and
    // argument10 is 89 + 10 = 99.
    const Case cases[] = {
        {"x", 0},
        {"y", 1},
        {"alarm", 16},
        {"depth", 20},
        {"sprite_index", 25},
        {"async_load", 52},
        {"phy_rotation", 55},
        {"phy_col_normal_y", 82},
        {"display_aa", 83},
        {"layer", 86},
        {"argument_relative", 87},
        {"argument", 88},
        {"argument0", 89},
        {"argument9", 98},
        {"argument10", 99},
        {"argument15", 104},
        {"argument_count", 105},
        {"room", 112},
        {"background_color", 135},
        {"background_colour", 137},
        {"view_enabled", 154},
        {"view_camera", 172},
        {"current_time", 190},
        {"font_texture_page_size", 206},
        {"os_type", 207},
        {"browser_height", 212},
    };
    for (const Case& c : cases) EXPECT_EQ(Variable_BuiltIn_Find(c.name), c.id) << c.name;
    EXPECT_EQ(g_BuiltinVariableCount, 213);
    EXPECT_EQ(Variable_BuiltIn_FirstGlobal, 87);
    // The names on both sides of the boundary are checked as well as its number, since a variable
    // registered in the wrong block could leave the number right.
    EXPECT_STREQ(Variable_BuiltIn_GetName(Variable_BuiltIn_FirstGlobal - 1), "layer");
    EXPECT_STREQ(Variable_BuiltIn_GetName(Variable_BuiltIn_FirstGlobal), "argument_relative");
}

TEST_F(RegistrationTest, InitAgainGivesTheSameTable) {
    const int32_t count = g_BuiltinVariableCount;
    // A second call must fill the table from the start again. If it appended, the count would be
    // 426 instead of 213.
    Variable_BuiltIn_Init();
    EXPECT_EQ(g_BuiltinVariableCount, count);
    EXPECT_EQ(Variable_BuiltIn_Find("room_speed"), 133);
    EXPECT_EQ(Variable_BuiltIn_FirstGlobal, 87);
}

TEST_F(RegistrationTest, EveryNameHasItsRoutinesAndNoRoutineIsLeftOver) {
    std::set<std::string> registered;
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        // First direction: a registered name must have a definition, and the entry must carry
        // exactly that definition's getter and setter. The ASSERT protects the uses of def below.
        const BuiltinVariableDef* def = BuiltinVariable_FindDef(g_BuiltinVariables[i].name);
        ASSERT_NE(def, nullptr) << g_BuiltinVariables[i].name;
        EXPECT_EQ(g_BuiltinVariables[i].getter, def->getter) << def->name;
        EXPECT_EQ(g_BuiltinVariables[i].setter, def->setter) << def->name;
        // insert reports false in second when the name is already in the set, which reveals a
        // double registration.
        EXPECT_TRUE(registered.insert(g_BuiltinVariables[i].name).second) << "twice: " << def->name;
    }
    // Every routine table entry is registered exactly once.
    const BuiltinVariableDefTable tables[] = {InstanceVariables_Defs(), ProcessVariables_Defs(), RoomVariables_Defs(),
                                              PhysicsVariables_Defs()};
    // Second direction: the definitions are walked and looked up among the registered names, so a
    // routine that was written but never registered is found.
    int32_t defs = 0;
    for (const BuiltinVariableDefTable& t : tables) {
        for (int32_t i = 0; i < t.count; ++i) {
            EXPECT_EQ(registered.count(t.defs[i].name), 1u) << t.defs[i].name;
            // Compares addresses, not names. If two tables define the same name, the lookup can
            // return only one of them, and the other entry fails here.
            EXPECT_EQ(BuiltinVariable_FindDef(t.defs[i].name), &t.defs[i]) << "defined twice: " << t.defs[i].name;
        }
        defs += t.count;
    }
    EXPECT_EQ(defs, g_BuiltinVariableCount);
}

TEST_F(RegistrationTest, ReadOnlyVariablesHaveNoSetterAndAllOthersHaveOne) {
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        const BuiltinVariableEntry& e = g_BuiltinVariables[i];
        const bool readOnly = kReadOnly.count(e.name) != 0;
        // The settable flag and the setter pointer are stored separately, so both are compared
        // with the list; they must not disagree.
        EXPECT_EQ(e.settable, readOnly ? 0 : 1) << e.name;
        EXPECT_EQ(e.setter == nullptr, readOnly) << e.name;
    }
}

TEST_F(RegistrationTest, WritingAReadOnlyVariableIsRefusedAndChangesNothing) {
    // A real instance is passed so that the refusal of id and bbox_left comes from their being
    // read-only, and not from a missing instance.
    CInstance* self = NewInstance(5, 6);
    runner.framesLastSecond = 58;
    EXPECT_FALSE(SetNumber(self, "fps", 12));
    EXPECT_EQ(GetNumber(self, "fps"), 58);
    const int32_t id = self->id;
    EXPECT_FALSE(SetNumber(self, "id", 123));
    EXPECT_EQ(self->id, id);
    EXPECT_FALSE(SetNumber(self, "phy_mass", 3));
    EXPECT_FALSE(SetNumber(self, "bbox_left", 3));
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(error_occurred, 0);  // refused without a message
}

TEST_F(RegistrationTest, ColourSpellingsShareTheirRoutines) {
    const BuiltinVariableEntry& color = g_BuiltinVariables[IdOf("background_color")];
    const BuiltinVariableEntry& colour = g_BuiltinVariables[IdOf("background_colour")];
    EXPECT_EQ(color.getter, colour.getter);
    EXPECT_EQ(color.setter, colour.setter);
    const BuiltinVariableEntry& show = g_BuiltinVariables[IdOf("background_showcolor")];
    const BuiltinVariableEntry& showU = g_BuiltinVariables[IdOf("background_showcolour")];
    EXPECT_EQ(show.getter, showU.getter);
    EXPECT_EQ(show.setter, showU.setter);

    // Equal routines are confirmed by use: a value written under one spelling is read under the
    // other.
    EXPECT_TRUE(SetNumber(nullptr, "background_colour", 255));
    EXPECT_EQ(GetNumber(nullptr, "background_color"), 255);
}

TEST_F(RegistrationTest, PerInstanceVariablesWithoutAnInstanceAreRefusedQuietly) {
    ScriptValue value = Real(1);
    // FirstGlobal is the exclusive end, so the loop covers ids 0 to 86.
    for (int32_t id = 0; id < Variable_BuiltIn_FirstGlobal; ++id) {
        const BuiltinVariableEntry& e = g_BuiltinVariables[id];
        // These would answer even without an instance, so the refusal expected below does not
        // apply to them.
        if (kProcessWideInInstanceBlock.count(e.name)) continue;
        ScriptValue result;
        result.InitUnset();
        // The routine is called straight from the table, so the getter itself has to cope with a
        // null instance, and it must leave result unset.
        EXPECT_FALSE(e.getter(nullptr, NoArrayIndex, result)) << e.name;
        EXPECT_EQ(result.Kind(), kKindUnset) << e.name;
        // Read-only variables have a null setter, which must not be called.
        if (e.setter) {
            EXPECT_FALSE(e.setter(nullptr, NoArrayIndex, value)) << e.name;
        }
    }
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(RegistrationTest, GlobalAccessSkipsThePerInstanceBlock) {
    ScriptValue result;
    result.InitUnset();
    // x is a built-in name but no global: undefined, and the write does nothing.
    EXPECT_TRUE(Variable_BuiltIn_GlobalGet(nullptr, IdOf("x"), NoArrayIndex, result));
    EXPECT_EQ(result.Kind(), kKindUndefined);
    // Read and write differ here: the read of a per-instance name reports success with undefined,
    // while the write reports failure.
    EXPECT_FALSE(Variable_BuiltIn_GlobalSet(nullptr, IdOf("x"), NoArrayIndex, Real(3)));

    rooms.standInRoom.speed = 45;
    // The same result is used again, so the undefined left by the read of x must be replaced by
    // the real value.
    EXPECT_TRUE(Variable_BuiltIn_GlobalGet(nullptr, IdOf("room_speed"), NoArrayIndex, result));
    EXPECT_EQ(result.Kind(), kKindReal);
    EXPECT_EQ(result.real, 45);

    EXPECT_TRUE(Variable_BuiltIn_GlobalSet(nullptr, IdOf("score"), NoArrayIndex, Real(77)));
    EXPECT_EQ(g_GameState.score, 77);
    EXPECT_FALSE(Variable_BuiltIn_GlobalSet(nullptr, IdOf("fps"), NoArrayIndex, Real(1)));  // read-only
    // The count is the first id past the table: the last valid one is 212.
    EXPECT_FALSE(Variable_BuiltIn_GlobalSet(nullptr, g_BuiltinVariableCount, NoArrayIndex, Real(1)));
    // An id below the table reads like a name that is no global: success, with undefined as the
    // value.
    EXPECT_TRUE(Variable_BuiltIn_GlobalGet(nullptr, -1, NoArrayIndex, result));
    EXPECT_EQ(result.Kind(), kKindUndefined);
    result.Free();
}

}  // namespace registration
