// The graphics module's registrar: every name it adds, in its order, with its
// argument count, and the names that share one routine (the colour twins and
// the four make_colour spellings) against every other name having its own.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/GraphicsRegistrationTestSupport.h"

namespace test_graphics_registration {

using builtincall::Row;
using graphicsregistrationtest::kRows;

// The names registered with one routine; every other name has a routine of its own.
const std::vector<std::vector<const char*>> kSharedRoutines = {
    {"window_set_color", "window_set_colour"},
    {"window_get_color", "window_get_colour"},
    {"draw_set_color", "draw_set_colour"},
    {"draw_get_color", "draw_get_colour"},
    {"make_color", "make_colour", "make_color_rgb", "make_colour_rgb"},
    {"make_color_hsv", "make_colour_hsv"},
    {"color_get_red", "colour_get_red"},
    {"color_get_green", "colour_get_green"},
    {"color_get_blue", "colour_get_blue"},
    {"color_get_hue", "colour_get_hue"},
    {"color_get_saturation", "colour_get_saturation"},
    {"color_get_value", "colour_get_value"},
    {"merge_color", "merge_colour"},
    {"draw_set_color_write_enable", "draw_set_colour_write_enable"},
    {"draw_point_color", "draw_point_colour"},
    {"draw_line_color", "draw_line_colour"},
    {"draw_line_width_color", "draw_line_width_colour"},
    {"draw_rectangle_color", "draw_rectangle_colour"},
    {"draw_roundrect_color", "draw_roundrect_colour"},
    {"draw_roundrect_color_ext", "draw_roundrect_colour_ext"},
    {"draw_triangle_color", "draw_triangle_colour"},
    {"draw_circle_color", "draw_circle_colour"},
    {"draw_ellipse_color", "draw_ellipse_colour"},
    {"draw_vertex_color", "draw_vertex_colour"},
    {"draw_vertex_texture_color", "draw_vertex_texture_colour"},
    {"draw_text_color", "draw_text_colour"},
    {"draw_text_ext_color", "draw_text_ext_colour"},
    {"draw_text_transformed_color", "draw_text_transformed_colour"},
    {"draw_text_ext_transformed_color", "draw_text_ext_transformed_colour"},
    {"skeleton_attachment_create_colour", "skeleton_attachment_create_color"},
    {"skeleton_slot_colour_set", "skeleton_slot_color_set"},
    {"skeleton_slot_colour_get", "skeleton_slot_color_get"},
};
// Names that share one routine but each read their own number of arguments.
const std::vector<std::vector<const char*>> kSharedRoutinesOwnCounts = {
    {"skeleton_animation_get", "skeleton_animation_get_ext"},
};

// Runs the graphics registrar into a freshly freed table for each test and compares the result
// with fixed lists. One test holds the table against kRows; the other groups its entries by
// routine pointer and holds the groups against the two shared lists. The table is global, so it is
// freed again after each test to keep entries from reaching the next one. A name added to the
// registrar needs a row in kRows, and also a place in a shared list if it reuses a routine.
class GraphicsRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        // Entries left over from earlier code in the same process would upset both the count and
        // the order, so the table is freed before registering as well as afterwards.
        Function_FreeTable();
        Function_Graphics_Init();
    }
    void TearDown() override { Function_FreeTable(); }
};

TEST_F(GraphicsRegistrationTest, EveryNameComesInItsOrderWithItsCount) {
    // This division counts rows only while kRows is a true array; it would give a wrong number for
    // a pointer or a vector.
    constexpr int kCount = sizeof kRows / sizeof kRows[0];
    EXPECT_EQ(g_BuiltinTable.count, kCount) << "the registrar adds exactly these names";
    builtincall::ExpectRegisteredRows(kRows);
    // One name once.
    std::set<std::string> names;
    // insert() reports false in second when the name is already present. The routine test gathers
    // names in sets, where a repeat would vanish, so repeats have to be caught here.
    for (const Row& row : kRows) EXPECT_TRUE(names.insert(row.name).second) << row.name;
}

TEST_F(GraphicsRegistrationTest, OnlyTheTwinsShareARoutineAndTheirCount) {
    std::map<BuiltinRoutine, std::set<std::string>> byRoutine;
    for (int i = 0; i < g_BuiltinTable.count; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        Function_GetEntry(i, &name, &routine, nullptr);
        // The assertion ends the test on a null name, because building a std::string from null is
        // undefined.
        ASSERT_NE(name, nullptr) << i;
        byRoutine[routine].insert(name);
    }
    std::set<std::set<std::string>> shared;
    // The map is ordered by pointer value, which can differ between builds. Collecting the groups
    // as sets of names makes the comparison independent of that order.
    for (const auto& [routine, group] : byRoutine)
        if (group.size() > 1) shared.insert(group);
    std::set<std::set<std::string>> expected;
    for (const std::vector<const char*>& group : kSharedRoutines) {
        expected.insert(std::set<std::string>(group.begin(), group.end()));
        for (const char* name : group) {
            EXPECT_EQ(builtincall::RoutineOf(name), builtincall::RoutineOf(group[0])) << name;
            EXPECT_EQ(builtincall::RegisteredCount(name), builtincall::RegisteredCount(group[0])) << name;
        }
    }
    // These groups must match by routine only; their argument counts are left out because they
    // differ by design.
    for (const std::vector<const char*>& group : kSharedRoutinesOwnCounts) {
        expected.insert(std::set<std::string>(group.begin(), group.end()));
        for (const char* name : group) EXPECT_EQ(builtincall::RoutineOf(name), builtincall::RoutineOf(group[0])) << name;
    }
    // Equality works both ways: an unlisted pair fails as well as a listed one that has split. If
    // two colour pairs came to use one routine, the pairwise checks above would still pass, but
    // here one set of four names would stand where two sets of two are expected.
    EXPECT_EQ(shared, expected);
}

}  // namespace test_graphics_registration
