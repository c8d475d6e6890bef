// The maths and the event and variable registrars: every name in its order with its argument
// count, the extension-call names only outside the restricted mode and the
// GIF names only in debug mode (the header's option bit reaches the
// restricted mode through the start-up, tested end to end), the names that share a routine, and the
// names other modules fill in later registered without a routine, whose call
// is refused by name.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/builtins/EventVariableBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/function/MathBuiltins.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_core_registration {

using builtincall::Row;

// The registration tests walk this list by index, so the position of a row matters as much as its
// contents: a name added in the middle of the registrar needs its row at the same place here. The
// count is compared literally, and -1 is the stored value for names such as min and choose.
const Row kMathRows[] = {
    {"is_bool", 1}, {"is_real", 1}, {"is_string", 1}, {"is_array", 1}, {"is_undefined", 1}, {"is_int32", 1},
    {"is_int64", 1}, {"is_ptr", 1}, {"is_vec3", 1}, {"is_vec4", 1}, {"is_matrix", 1}, {"is_nan", 1},
    {"is_infinity", 1}, {"typeof", 1}, {"array_length_1d", 1}, {"array_length_2d", 2}, {"array_height_2d", 1},
    {"array_get", 2}, {"array_set", 3}, {"array_set_pre", 3}, {"array_set_post", 3}, {"array_get_2D", 3},
    {"array_set_2D", 4}, {"array_set_2D_pre", 4}, {"array_set_2D_post", 4}, {"array_equals", 2},
    {"array_create", -1}, {"array_copy", 5}, {"random", 1}, {"random_range", 2}, {"irandom", 1},
    {"irandom_range", 2}, {"random_use_old_version", 1}, {"random_set_seed", 1}, {"random_get_seed", 0},
    {"randomize", 0}, {"randomise", 0}, {"abs", 1}, {"round", 1}, {"floor", 1}, {"ceil", 1}, {"sign", 1},
    {"frac", 1}, {"sqrt", 1}, {"sqr", 1}, {"exp", 1}, {"ln", 1}, {"log2", 1}, {"log10", 1}, {"sin", 1}, {"cos", 1},
    {"tan", 1}, {"arcsin", 1}, {"arccos", 1}, {"arctan", 1}, {"arctan2", 2}, {"dsin", 1}, {"dcos", 1}, {"dtan", 1},
    {"darcsin", 1}, {"darccos", 1}, {"darctan", 1}, {"darctan2", 2}, {"degtorad", 1}, {"radtodeg", 1}, {"power", 2},
    {"logn", 2}, {"min", -1}, {"max", -1}, {"min3", 3}, {"max3", 3}, {"mean", -1}, {"median", -1}, {"choose", -1},
    {"clamp", 3}, {"lerp", 3}, {"real", 1}, {"bool", 1}, {"string", 1}, {"int64", 1}, {"ptr", 1},
    {"string_format", 3}, {"chr", 1}, {"ansi_char", 1}, {"ord", 1}, {"string_length", 1}, {"string_pos", 2},
    {"string_copy", 3}, {"string_char_at", 2}, {"string_ord_at", 2}, {"string_byte_length", 1},
    {"string_byte_at", 2}, {"string_set_byte_at", 3}, {"string_delete", 3}, {"string_insert", 3},
    {"string_lower", 1}, {"string_upper", 1}, {"string_repeat", 2}, {"string_letters", 1}, {"string_digits", 1},
    {"string_lettersdigits", 1}, {"string_replace", 3}, {"string_replace_all", 3}, {"string_count", 2},
    {"string_hash_to_newline", 1}, {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2},
    {"lengthdir_y", 2}, {"point_distance_3d", 6}, {"dot_product", 4}, {"dot_product_normalised", 4},
    {"dot_product_normalized", 4}, {"dot_product_3d", 6}, {"dot_product_3d_normalised", 6},
    {"dot_product_3d_normalized", 6}, {"math_set_epsilon", 1}, {"math_get_epsilon", 0}, {"angle_difference", 2}
};
// Ties the list to the literal 119 that the maths test expects as the table count, so a dropped or
// doubled row already stops the build.
static_assert(sizeof kMathRows / sizeof kMathRows[0] == 119);

// These four rows open the event and variable table in each of the four switch settings, so the
// rows after them start at index 4.
const Row kEventVariableEventRows[] = {
    {"event_inherited", 0}, {"event_perform", 2}, {"event_user", 1}, {"event_perform_object", 3}
};
// The numbered call names are stored with one argument more than their number (external_call3 has
// 4). The define names grow the same way from 3 to 7 up to external_define4, then go back to 3
// from external_define5 on.
const Row kEventVariableExternalRows[] = {
    {"external_define", -1}, {"external_call", -1}, {"external_free", 1}, {"external_define0", 3},
    {"external_call0", 1}, {"external_define1", 4}, {"external_call1", 2}, {"external_define2", 5},
    {"external_call2", 3}, {"external_define3", 6}, {"external_call3", 4}, {"external_define4", 7},
    {"external_call4", 5}, {"external_define5", 3}, {"external_call5", 6}, {"external_define6", 3},
    {"external_call6", 7}, {"external_define7", 3}, {"external_call7", 8}, {"external_define8", 3},
    {"external_call8", 9}
};
// Kept apart from the external rows because these have a routine, yet both groups come and go
// together with the restricted mode.
const Row kEventVariableWindowRows[] = {{"window_handle", 0}, {"window_device", 0}};
// In spite of the name, these rows do not depend on debugMode: the test expects them in all four
// cases.
const Row kEventVariableDebugRows[] = {
    {"show_debug_message", 1}, {"show_debug_overlay", 1}, {"debug_event", 1}, {"debug_get_callstack", 0},
    {"set_program_priority", 1}, {"set_application_title", 1}
};
// Sits between the debug and the variable rows when debugMode is on. When it is off, the variable
// rows move up by four places.
const Row kEventVariableGifRows[] = {
    {"gif_add_surface", 3}, {"gif_save", 2}, {"gif_save_buffer", 1}, {"gif_open", -1}
};
const Row kEventVariableVariableRows[] = {
    {"alarm_set", 2}, {"alarm_get", 1}, {"variable_global_exists", 1}, {"variable_global_get", 1},
    {"variable_global_set", 2}, {"variable_instance_exists", 2}, {"variable_instance_get", 2},
    {"variable_instance_set", 3}, {"variable_instance_get_names", 1}, {"variable_instance_names_count", 1},
    {"clipboard_has_text", 0}, {"clipboard_set_text", 1}, {"clipboard_get_text", 0}
};
// With 49 rows this is the largest group. It is expected whatever the switches say, so the
// smallest table, restricted and without debug, still has 75 entries.
const Row kEventVariableDateRows[] = {
    {"date_current_datetime", 0}, {"date_current_date", 0}, {"date_current_time", 0}, {"date_create_datetime", 6},
    {"date_create_date", 3}, {"date_create_time", 3}, {"date_valid_datetime", 6}, {"date_valid_date", 3},
    {"date_valid_time", 3}, {"date_inc_year", 2}, {"date_inc_month", 2}, {"date_inc_week", 2}, {"date_inc_day", 2},
    {"date_inc_hour", 2}, {"date_inc_minute", 2}, {"date_inc_second", 2}, {"date_get_year", 1},
    {"date_get_month", 1}, {"date_get_week", 1}, {"date_get_day", 1}, {"date_get_hour", 1}, {"date_get_minute", 1},
    {"date_get_second", 1}, {"date_get_weekday", 1}, {"date_get_day_of_year", 1}, {"date_get_hour_of_year", 1},
    {"date_get_minute_of_year", 1}, {"date_get_second_of_year", 1}, {"date_year_span", 2}, {"date_month_span", 2},
    {"date_week_span", 2}, {"date_day_span", 2}, {"date_hour_span", 2}, {"date_minute_span", 2},
    {"date_second_span", 2}, {"date_compare_datetime", 2}, {"date_compare_date", 2}, {"date_compare_time", 2},
    {"date_date_of", 1}, {"date_time_of", 1}, {"date_datetime_string", 1}, {"date_date_string", 1},
    {"date_time_string", 1}, {"date_days_in_month", 1}, {"date_days_in_year", 1}, {"date_leap_year", 1},
    {"date_is_today", 1}, {"date_set_timezone", 1}, {"date_get_timezone", 0}
};
// The last group: once these rows are checked, the running index must equal the number of entries
// in the table.
const Row kEventVariableSpeedRows[] = {
    {"game_set_speed", 2}, {"game_get_speed", 1}, {"extension_get_string", 2}
};

// Names whose routines later modules provide (extension calls, GIF writer).
const std::vector<std::string> kNoRoutineYet = {
    "external_define", "external_call", "external_free", "external_define0",
    "external_call0", "external_define1", "external_call1", "external_define2",
    "external_call2", "external_define3", "external_call3", "external_define4",
    "external_call4", "external_define5", "external_call5", "external_define6",
    "external_call6", "external_define7", "external_call7", "external_define8",
    "external_call8", "gif_add_surface", "gif_save", "gif_save_buffer", "gif_open"
};

// Names registered twice with one routine.
const std::vector<std::vector<const char*>> kTwins = {
    {"min", "min3"}, {"max", "max3"}, {"randomize", "randomise"},
    {"dot_product_normalised", "dot_product_normalized"},
    {"dot_product_3d_normalised", "dot_product_3d_normalized"},
    {"date_current_datetime", "date_current_date", "date_current_time"},
};

// The table from `from` on holds the rows in order, each with its count; a
// routine unless the name is one that later modules fill.
void ExpectRows(std::span<const Row> rows, int& at) {
    // The index is passed by reference and left just past the last row checked, so consecutive
    // calls walk one table group by group.
    for (const Row& row : rows) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // No row uses -99, so an entry whose count was not filled in cannot pass for a registered
        // one, not even for a -1 row.
        int argCount = -99;
        Function_GetEntry(at, &name, &routine, &argCount);
        // A missing name ends the walk here, but only this helper returns. The caller goes on with
        // its next group from the same index, so one missing row can bring further failures after
        // it.
        ASSERT_NE(name, nullptr) << "at " << at;
        EXPECT_STREQ(name, row.name) << "at " << at;
        EXPECT_EQ(argCount, row.argCount) << row.name;
        bool later = false;
        // The left side is a std::string, so the names are compared by their text and not by their
        // address.
        for (const std::string& n : kNoRoutineYet) later = later || n == row.name;
        // The check works both ways: once a module supplies a routine for one of these names, the
        // null check fails until the name is taken out of kNoRoutineYet.
        if (later) {
            EXPECT_EQ(routine, nullptr) << row.name;
        } else {
            EXPECT_NE(routine, nullptr) << row.name;
        }
        ++at;
    }
}

// Each test starts with an empty built-in table and may change the runner settings freely, because
// they are put back afterwards.
class CoreRegistrationTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        // The base set-up runs first and its tear-down last, so the error handling it provides
        // covers everything done in between.
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        saved_ = Runner_Settings();
        // The walks start at index 0 and compare the total count, so entries left by an earlier
        // test in the same process would shift every row.
        Function_FreeTable();
    }
    void TearDown() override {
        // The table goes before the settings are restored, so no entries chosen under a test's
        // switches outlive them.
        Function_FreeTable();
        Runner_Settings() = saved_;
        QuietErrorsTest::TearDown();
    }

private:
    // A copy of the whole settings object, so a test that changes another setting needs no extra
    // code to restore it.
    RunnerSettings saved_;
};

TEST_F(CoreRegistrationTest, TheMathsRegistrarAddsItsNamesInOrder) {
    Function_Math_Init();
    // ExpectRows looks only at the rows it is given. The count is what catches a name registered
    // after the last of them.
    EXPECT_EQ(g_BuiltinTable.count, 119);
    int at = 0;
    ExpectRows(kMathRows, at);
}

// Runs the registrar under all four pairs of switches. The external and window rows depend on the
// restricted mode alone and the GIF rows on the debug mode alone, which gives 98 entries for
// plain, 102 for debug, 75 for restricted and 79 for restricted debug.
TEST_F(CoreRegistrationTest, TheEventVariableGroupsFollowTheRestrictedAndDebugSwitches) {
    // The first pair of flags is what the settings are given, the second pair is which optional
    // groups must then appear.
    struct Case {
        const char* what;
        bool sandbox, debug;
        bool external, gif;
    };
    const Case cases[] = {
        {"plain", false, false, true, false},
        {"debug", false, true, true, true},
        {"restricted", true, false, false, false},
        {"restricted debug", true, true, false, true},
    };
    for (const Case& c : cases) {
        // ExpectRows reports lines of its own, so the trace is what tells which of the four cases
        // failed.
        SCOPED_TRACE(c.what);
        // Registering adds to whatever the table holds, so without this the second case would
        // begin with the rows of the first.
        Function_FreeTable();
        // Both switches must be set before the registrar runs, since the choice of groups is made
        // while the names are being added.
        Runner_Settings().sandboxMode = c.sandbox;
        Runner_Settings().debugMode = c.debug;
        Function_EventVariable_Init();
        int at = 0;
        ExpectRows(kEventVariableEventRows, at);
        if (c.external) ExpectRows(kEventVariableExternalRows, at);
        if (c.external) ExpectRows(kEventVariableWindowRows, at);  // sandbox mode leaves both out
        // This group begins at index 27 when the external and window rows are present (4 + 21 +
        // 2), otherwise at index 4.
        ExpectRows(kEventVariableDebugRows, at);
        if (c.gif) ExpectRows(kEventVariableGifRows, at);
        ExpectRows(kEventVariableVariableRows, at);
        ExpectRows(kEventVariableDateRows, at);
        ExpectRows(kEventVariableSpeedRows, at);
        // A group that should have been left out already upsets the order above. This catches
        // extra names after the last row.
        EXPECT_EQ(g_BuiltinTable.count, at);
        if (c.external && c.gif) {
            // The sum of all groups: 4 + 21 + 2 + 6 + 4 + 13 + 49 + 3. Only the debug case has
            // every group, so the literal is checked there.
            EXPECT_EQ(at, 102);
        }
        if (!c.external) {
            // RegisteredCount answers -2 for a name that is not in the table. It has to differ
            // from -1, which is the real stored count of external_call.
            EXPECT_EQ(builtincall::RegisteredCount("external_call"), -2);
            EXPECT_EQ(builtincall::RegisteredCount("window_handle"), -2);
            EXPECT_EQ(builtincall::RegisteredCount("window_device"), -2);
        }
        if (!c.gif) {
            EXPECT_EQ(builtincall::RegisteredCount("gif_save"), -2);
        }
    }
}

TEST_F(CoreRegistrationTest, SpellingsOfOneBuiltinShareItsRoutine) {
    // Both registrars add to the same table, which is needed here because the groups of spellings
    // come from both of them.
    Function_Math_Init();
    Function_EventVariable_Init();
    for (const auto& group : kTwins) {
        const BuiltinRoutine routine = builtincall::RoutineOf(group[0]);
        // Without this, a group whose names all lacked a routine would pass, as null equals null.
        ASSERT_NE(routine, nullptr) << group[0];
        for (const char* name : group) EXPECT_EQ(builtincall::RoutineOf(name), routine) << name;
    }
    // Checks the address itself, so the name must lead to this very function and not merely to
    // some routine.
    EXPECT_EQ(builtincall::RoutineOf("debug_get_callstack"), &debug_get_callstack);
}

TEST_F(CoreRegistrationTest, ANameWithoutItsRoutineYetIsRefusedByName) {
    // In the restricted mode the external names are not registered at all, and the lookup below
    // would fail before any call is made.
    Runner_Settings().sandboxMode = false;
    Function_EventVariable_Init();
    // The order of this list is also the order of the messages read back from fatalErrors at the
    // end.
    for (const char* name : {"external_free", "external_call", "external_define"}) {
        int index = -1;
        ASSERT_TRUE(Function_FindIndex(name, &index)) << name;
        ScriptValue result{};
        // external_free is registered with one argument and is called here with none, yet the
        // message expected below is about the missing routine and not about the count.
        CallBuiltinByIndex(nullptr, nullptr, result, 0, index, nullptr);
        // A refused call must still leave a defined result, so a script that goes on reads
        // undefined.
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindUndefined)) << name;
    }
    // One message for each name. It is an ASSERT because the lines below index into the list.
    ASSERT_EQ(fatalErrors.size(), 3u);
    EXPECT_EQ(fatalErrors[0], "CallBuiltinByIndex: built-in function external_free has no routine");
    EXPECT_EQ(fatalErrors[1], "CallBuiltinByIndex: built-in function external_call has no routine");
}

}  // namespace test_core_registration
