// The process-wide built-in variables: the running script's arguments, the
// constant values, the instance list, folders, clock, event, input, error and
// platform values.
#include <cstdlib>
#include <unistd.h>

#include "tests/engine/variable/VariableTestSupport.h"
#include "engine/platform/Timing.h"

using namespace vartest;

namespace process_variables {

// The fixture adds nothing to VariableTest; the class only gives these tests a suite name of their
// own. The tests prepare state in objects such as runner, graphics, platform and input, then read
// it back by variable name. The instance passed is nullptr throughout, because the values under
// test belong to the process and must be readable without an instance.
class ProcessVariableTest : public VariableTest {};

// ---------------------------------------------------------------------------
// Arguments

TEST_F(ProcessVariableTest, ArgumentsOfAScriptCalledWithTwo) {
    ScriptValue a = Real(10);
    Text b("two");
    ScriptValue* args[] = {&a, &b.value};
    // The scope makes args the running script's arguments until it is destroyed. Locals are
    // destroyed in reverse order, so a, b and args, declared earlier, outlive it.
    ScriptArgumentsScope scope(2, args);

    EXPECT_EQ(GetNumber(nullptr, "argument_count"), 2);
    EXPECT_EQ(GetNumber(nullptr, "argument0"), 10);
    EXPECT_EQ(GetString(nullptr, "argument1"), "two");
    Read third;
    // Reading a numbered argument past the count succeeds and gives undefined. The indexed form
    // argument[i] treats the same situation as an error, as the next test shows.
    Get(third, nullptr, "argument2");
    EXPECT_TRUE(third.ok);
    EXPECT_EQ(third.Kind(), kKindUndefined);
    Read last;
    Get(last, nullptr, "argument15");
    EXPECT_EQ(last.Kind(), kKindUndefined);

    // argument[i] reads the same values.
    EXPECT_EQ(GetNumber(nullptr, "argument", 0), 10);
    EXPECT_EQ(GetString(nullptr, "argument", 1), "two");
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(error_occurred, 0);
}

TEST_F(ProcessVariableTest, ArgumentIndexOutsideTheCountIsAnError) {
    ScriptValue a = Real(1);
    ScriptValue b = Real(2);
    ScriptValue* args[] = {&a, &b};
    ScriptArgumentsScope scope(2, args);

    // With two arguments the valid indexes are 0 and 1: 2 is the first one past the end, -1 lies
    // below the start, and NoArrayIndex stands for argument read without brackets.
    const int32_t bad[] = {2, -1, NoArrayIndex};
    for (int32_t index : bad) {
        // Reset on each pass, so that the message checked below must come from this read and not
        // from the index before it.
        Error_ResetState();
        Read r;
        Get(r, nullptr, "argument", index);
        EXPECT_FALSE(r.ok) << index;
        EXPECT_EQ(r.Kind(), kKindUnset) << index;  // the result is not written
        // An ASSERT, because the checks after it take the text of error_last, which needs a
        // string.
        ASSERT_EQ(error_last.Kind(), kKindString) << index;
        EXPECT_NE(std::string(error_last.GetStringText()).find(
                      "illegal access of argument, argument is not provided to script"),
                  std::string::npos);
        EXPECT_NE(std::string(error_last.GetStringText()).find("FATAL "), std::string::npos);
    }
}

TEST_F(ProcessVariableTest, ArgumentCopiesShareStringsAndArrays) {
    Text s("shared");
    ScriptValue* args[] = {&s.value};
    ScriptArgumentsScope scope(1, args);
    // Only the change matters, so the count is taken after the scope is set up, whatever
    // references exist by then.
    const int32_t before = s.value.str->refCount;
    {
        // The inner block limits the life of r. While r holds the argument the string has one more
        // reference, and leaving the block must give it back.
        Read r;
        Get(r, nullptr, "argument", 0);
        EXPECT_EQ(r.value.str, s.value.str);
        EXPECT_EQ(s.value.str->refCount, before + 1);
    }
    EXPECT_EQ(s.value.str->refCount, before);
}

TEST_F(ProcessVariableTest, IndexedArgumentNumberReadsAnElementOfAnArrayArgument) {
    ScriptValue arr;
    // Gives arr a defined kind before the first SetVariable call turns it into an array.
    arr.InitUnset();
    arr.SetVariable(Real(5), 0);
    arr.SetVariable(Real(6), 1);
    arr.SetVariable(Real(7), 2);
    ScriptValue* args[] = {&arr};
    ScriptArgumentsScope scope(1, args);
    // An index on argument0 selects an element inside that argument, so argument0[2] is 7, while
    // an index on plain argument selects which argument is read.
    EXPECT_EQ(GetNumber(nullptr, "argument0", 2), 7);

    // Writing an element of argument0 writes into the caller's array.
    EXPECT_TRUE(SetNumber(nullptr, "argument0", 70, 2));
    EXPECT_EQ(GetNumber(nullptr, "argument0", 2), 70);
    EXPECT_EQ(arr.arr->rows[0].values[2].real, 70);
    // The test owns arr and frees it by hand. This comes last because args still points at arr, so
    // no argument may be read afterwards.
    arr.Free();
}

TEST_F(ProcessVariableTest, ArgumentWritesStayInsideTheCallersArray) {
    ScriptValue values[2] = {Real(1), Real(2)};
    ScriptArgumentsScope scope(2, values);  // the interpreter's contiguous form

    // In the contiguous form argument1 is values[1] itself, so the write shows in the caller's
    // array.
    EXPECT_TRUE(SetNumber(nullptr, "argument1", 20));
    EXPECT_EQ(values[1].real, 20);
    // Writing past the count is refused, although reading the same name succeeds with undefined.
    EXPECT_FALSE(SetNumber(nullptr, "argument3", 30));  // not given to the script
    EXPECT_FALSE(SetNumber(nullptr, "argument15", 30));

    // argument[i]: an index outside 0..15 means 0.
    EXPECT_TRUE(SetNumber(nullptr, "argument", 11, 1));
    EXPECT_EQ(values[1].real, 11);
    EXPECT_TRUE(SetNumber(nullptr, "argument", 99, 16));
    EXPECT_EQ(values[0].real, 99);
    // Without an index the write goes to argument 0, whereas a read without an index is an error.
    EXPECT_TRUE(SetNumber(nullptr, "argument", 98));
    EXPECT_EQ(values[0].real, 98);
    // The value is 5 and the index 2. Since 2 lies within 0..15 it is not replaced by 0, but only
    // two arguments were given, so the write is refused without a message.
    EXPECT_FALSE(SetNumber(nullptr, "argument", 5, 2));
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ProcessVariableTest, ArgumentScopesNestAndRestore) {
    ScriptValue outer = Real(1);
    ScriptValue* outerArgs[] = {&outer};
    ScriptArgumentsScope a(1, outerArgs);
    {
        ScriptValue inner[3] = {Real(4), Real(5), Real(6)};
        // The inner scope hides the outer one completely: argument2 reads 6 here, though the outer
        // script has a single argument.
        ScriptArgumentsScope b(3, inner);
        EXPECT_EQ(GetNumber(nullptr, "argument_count"), 3);
        EXPECT_EQ(GetNumber(nullptr, "argument2"), 6);
    }
    // The outer scope uses a list of pointers and the inner one contiguous values, so reading 1
    // again shows that the form of the list is restored along with the count.
    EXPECT_EQ(GetNumber(nullptr, "argument_count"), 1);
    EXPECT_EQ(GetNumber(nullptr, "argument0"), 1);
}

TEST_F(ProcessVariableTest, ArgumentRelativeFollowsTheActionsFlag) {
    EXPECT_EQ(GetNumber(nullptr, "argument_relative"), 0);
    // The flag is read when the variable is read, and no argument scope is needed for it.
    runner.actionRelative = true;
    EXPECT_EQ(GetNumber(nullptr, "argument_relative"), 1);
}

// ---------------------------------------------------------------------------
// Constants and header values

TEST_F(ProcessVariableTest, ConstantValues) {
    Read r;
    Get(r, nullptr, "pointer_invalid");
    EXPECT_EQ(r.Kind(), kKindPtr);
    EXPECT_EQ(r.value.bits, ~uint64_t{0});
    Get(r, nullptr, "pointer_null");
    EXPECT_EQ(r.Kind(), kKindPtr);
    EXPECT_EQ(r.value.bits, 0u);
    Get(r, nullptr, "undefined");
    EXPECT_EQ(r.Kind(), kKindUndefined);
    Get(r, nullptr, "NaN");
    EXPECT_EQ(r.Kind(), kKindReal);
    // Compared by bits because a NaN is equal to nothing, itself included; a comparison of the
    // real values would fail even for the right result.
    EXPECT_EQ(r.value.bits, 0xFFF8000000000000ull);
    EXPECT_TRUE(std::isnan(r.value.real));
    EXPECT_EQ(GetNumber(nullptr, "infinity"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(GetNumber(nullptr, "secure_mode"), 0);
    EXPECT_EQ(GetNumber(nullptr, "webgl_enabled"), 1);
    EXPECT_EQ(GetNumber(nullptr, "iap_data"), -1);
    EXPECT_EQ(GetString(nullptr, "game_guid"), "");
    EXPECT_EQ(GetNumber(nullptr, "os_type"), 0);
    EXPECT_EQ(GetNumber(nullptr, "os_browser"), -1);
}

TEST_F(ProcessVariableTest, HeaderAndPlatformValuesComeFromTheirSubsystems) {
    // Read before the test assigns displayName, so this pins the starting value. The same variable
    // is read again at the end, once a name is set.
    EXPECT_EQ(GetString(nullptr, "game_display_name"), "Made with Tessic");
    runner.debugMode = true;
    runner.gameId = 4242;
    runner.displayName = "Bird Game";
    runner.projectName = "bird";
    runner.asyncLoadMap = 3;
    runner.eventDataMap = 9;
    runner.framesLastSecond = 59;
    // 0.1f widened to double is about 0.1000000015, not 0.1, which is why the table below expects
    // static_cast<double>(0.1f).
    runner.fpsReal = 0.1f;
    runner.deltaTime = 16667;
    // The bits are read back as one number: 2 + 4 + 8 = 14.
    graphics.displayAA = 2 | 4 | 8;
    graphics.applicationSurface = 0;
    platform.osDevice = 2;
    platform.osVersion = 393216;
    platform.browserWidth = 800;
    platform.browserHeight = 600;

    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"debug_mode", 1},    {"game_id", 4242},  {"async_load", 3},     {"event_data", 9},
        {"fps", 59},          {"fps_real", static_cast<double>(0.1f)},  {"delta_time", 16667},
        {"display_aa", 14},   {"application_surface", 0},               {"os_device", 2},
        {"os_version", 393216},                   {"browser_width", 800}, {"browser_height", 600},
    };
    for (const Case& c : cases) EXPECT_EQ(GetNumber(nullptr, c.name), c.value) << c.name;
    EXPECT_EQ(GetString(nullptr, "game_display_name"), "Bird Game");
    EXPECT_EQ(GetString(nullptr, "game_project_name"), "bird");
}

// ---------------------------------------------------------------------------
// The instance list

TEST_F(ProcessVariableTest, InstanceCountAndIds) {
    // The third parameter puts the instance in the room. The ids are expected in the order of
    // creation.
    CInstance* a = NewInstance(0, 0, true);
    CInstance* b = NewInstance(0, 0, true);
    CInstance* c = NewInstance(0, 0, true);
    NewInstance(0, 0, false);  // not in the room
    EXPECT_EQ(GetNumber(nullptr, "instance_count"), 3);
    EXPECT_EQ(GetNumber(nullptr, "instance_id"), -4);  // no index
    EXPECT_EQ(GetNumber(nullptr, "instance_id", 0), a->id);
    EXPECT_EQ(GetNumber(nullptr, "instance_id", 1), b->id);
    EXPECT_EQ(GetNumber(nullptr, "instance_id", 2), c->id);
    // With three instances the valid indexes are 0 to 2; one step outside at either end gives -4
    // instead of an error.
    EXPECT_EQ(GetNumber(nullptr, "instance_id", 3), -4);
    EXPECT_EQ(GetNumber(nullptr, "instance_id", -1), -4);

    // Without a current room the list counts as empty, so even index 0, valid a moment ago, gives
    // -4.
    CurrentRoom = nullptr;
    EXPECT_EQ(GetNumber(nullptr, "instance_count"), 0);
    EXPECT_EQ(GetNumber(nullptr, "instance_id", 0), -4);
}

// ---------------------------------------------------------------------------
// Folders

TEST_F(ProcessVariableTest, WorkingDirectoryIsSetOnceFromTheGameFile) {
    EXPECT_EQ(GetString(nullptr, "working_directory"), "");
    // The folder is the path up to and including its last separator, so the file name is cut off
    // and the slash stays.
    Variable_SetWorkingDirectory("/games/bird/data.win");
    EXPECT_EQ(GetString(nullptr, "working_directory"), "/games/bird/");
    EXPECT_TRUE(AnyContains(g_console, "####!!!!$$$$$$ pwd - /games/bird/"));
    // The call prints three entries: a rule of 73 signs, the folder line and the same rule again.
    // They are looked up from the end of the console, so earlier output does not matter.
    const std::string rule(73, '#');
    // Must stop the test on failure, since size() is unsigned and size() - 3 would wrap round to a
    // huge index.
    ASSERT_GE(g_console.size(), 3u);
    EXPECT_EQ(g_console[g_console.size() - 3], rule + "\n");
    EXPECT_EQ(g_console[g_console.size() - 1], rule + "\n");

    // Later calls change nothing while one is set.
    Variable_SetWorkingDirectory("/elsewhere/game.win");
    EXPECT_EQ(GetString(nullptr, "working_directory"), "/games/bird/");

    // Freeing clears the folder and with it the set-once state, so the next call takes effect. The
    // accessor returns nullptr now, while the script variable reads an empty string when nothing
    // is set.
    Variable_FreeWorkingDirectory();
    EXPECT_EQ(Variable_GetWorkingDirectory(), nullptr);
    Variable_SetWorkingDirectory("/elsewhere/game.win");
    EXPECT_EQ(GetString(nullptr, "working_directory"), "/elsewhere/");
}

TEST_F(ProcessVariableTest, WorkingDirectoryOfPathsWithoutAFolder) {
    struct Case {
        const char* path;
        const char* directory;
        const char* read;
    };
    const Case cases[] = {
        {"data.win", "", ""},                      // the current folder
        {"/data.win", "/", "/"},                   // the root folder
        {"games\\bird\\data.win", "games\\bird\\", "games\\bird\\"},
        {"a/b\\c.win", "a/", "a/"},                // the last "/" wins over a later "\"
    };
    for (const Case& c : cases) {
        // Needed on each pass: a folder that is already set is kept, so without this all rows
        // after the first would see the first row's folder.
        Variable_FreeWorkingDirectory();
        Variable_SetWorkingDirectory(c.path);
        // A path without a folder part still leaves a string set, only an empty one. That differs
        // from the null pointer of the unset state.
        ASSERT_NE(Variable_GetWorkingDirectory(), nullptr) << c.path;
        EXPECT_STREQ(Variable_GetWorkingDirectory(), c.directory) << c.path;
        EXPECT_EQ(GetString(nullptr, "working_directory"), c.read) << c.path;
    }
}

TEST_F(ProcessVariableTest, DirectoryValuesEndInASeparator) {
    struct Case {
        const char* text;
        const char* value;
    };
    // A missing separator is added as "/", and an ending "/" or "\" is kept as it is. Empty text
    // stays empty, because adding a slash would turn it into the root folder; null gives an empty
    // string too.
    const Case cases[] = {
        {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"C:\\temp\\", "C:\\temp\\"}, {"", ""}, {nullptr, ""},
    };
    for (const Case& c : cases) {
        ScriptValue v;
        v.InitUnset();
        ScriptValue_SetDirectory(v, c.text);
        ASSERT_EQ(v.Kind(), kKindString);
        EXPECT_STREQ(v.GetStringText(), c.value);
        // The stored length has to include the added separator: "/tmp" has 4 bytes and its value
        // 5.
        EXPECT_EQ(v.str->length, static_cast<int32_t>(std::strlen(c.value)));
        v.Free();
    }
}

// Supplies fixed paths in place of real ones. The exe field is public so that a test can change
// the path between two reads.
class FolderPlatform final : public VariablePlatformServices {
public:
    const char* TempDirectory() override { return "/var/tmp"; }
    const char* ExecutablePath() override { return exe; }
    const char* exe = "/opt/bird/bin/runner";
};

TEST_F(ProcessVariableTest, TempProgramAndSaveFolders) {
    FolderPlatform folders;
    VariableServices_SetPlatform(&folders);
    EXPECT_EQ(GetString(nullptr, "temp_directory"), "/var/tmp/");
    EXPECT_EQ(GetString(nullptr, "program_directory"), "/opt/bird/bin/");
    // The path is asked for again on this read. A bare file name has no separator, so no folder is
    // left.
    folders.exe = "runner";
    EXPECT_EQ(GetString(nullptr, "program_directory"), "");
    // The prefix is taken as a folder and only gains a separator, whereas the executable path
    // above loses its last part.
    runner.savePrefix = "/home/u/.local/share/bird";
    EXPECT_EQ(GetString(nullptr, "game_save_id"), "/home/u/.local/share/bird/");
    // The fixture's platform has to be put back before folders, a local object, goes out of scope.
    VariableServices_SetPlatform(&platform);
}

TEST_F(ProcessVariableTest, StandInTempFolderFollowsTheEnvironment) {
    const char* old = std::getenv("TMPDIR");
    // Copied because getenv returns a pointer into the environment, which the setenv and unsetenv
    // calls below may invalidate.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", "/scratch", 1);
    EXPECT_EQ(GetString(nullptr, "temp_directory"), "/scratch/");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetString(nullptr, "temp_directory"), "/tmp/");
    // If TMPDIR was not set at the start, the unsetenv above has already restored that state.
    if (old) setenv("TMPDIR", saved.c_str(), 1);
}

TEST_F(ProcessVariableTest, StandInProgramFolderIsTheTestProgramsFolder) {
    char exe[4096];
    // On Linux this link names the running program. readlink writes no terminating zero, so one
    // byte is held back for the zero added below.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string folder(exe);
    // Adding 1 keeps the slash: in "/opt/t/run" the last one is at 6, so 7 characters remain,
    // "/opt/t/".
    folder.resize(folder.rfind('/') + 1);
    EXPECT_EQ(GetString(nullptr, "program_directory"), folder);
}

// ---------------------------------------------------------------------------
// Clock and event

TEST_F(ProcessVariableTest, CurrentDateFields) {
    runner.tm = std::tm{};
    runner.tm.tm_year = 124;  // 2024
    runner.tm.tm_mon = 0;     // January
    runner.tm.tm_mday = 7;
    runner.tm.tm_wday = 0;    // Sunday
    runner.tm.tm_hour = 23;
    runner.tm.tm_min = 59;
    runner.tm.tm_sec = 58;
    struct Case {
        const char* name;
        double value;
    };
    // std::tm counts years from 1900 and months from 0, so 124 reads as 2024 and 0 as 1. The
    // weekday is passed on unchanged, with 0 for Sunday.
    const Case cases[] = {{"current_year", 2024}, {"current_month", 1},   {"current_day", 7},
                          {"current_weekday", 0}, {"current_hour", 23},   {"current_minute", 59},
                          {"current_second", 58}};
    for (const Case& c : cases) EXPECT_EQ(GetNumber(nullptr, c.name), c.value) << c.name;
}

TEST_F(ProcessVariableTest, CurrentTimeIsTheClockInMilliseconds) {
    // The clock is read on both sides of the variable with the same integer division, so the value
    // must lie between the two. The bounds are inclusive because all three reads may fall in the
    // same millisecond.
    const double before = static_cast<double>(Timing_Time() / 1000u);
    const double now = GetNumber(nullptr, "current_time");
    const double after = static_cast<double>(Timing_Time() / 1000u);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_EQ(now, std::floor(now));
}

// Reports a fixed action index, counted from 0, for the event_action check.
class ActionServices final : public ErrorReportServices {
public:
    int32_t ActionIndex() override { return 2; }
};

TEST_F(ProcessVariableTest, EventVariablesReadTheRunningEvent) {
    // The fields are in the order object, type, number, and the distinct values would expose a
    // mix-up between them.
    EventContext = {12, 7, 6};
    ActionServices actions;
    // The call returns the services in use before, which must be set again at the end because
    // actions is a local object.
    ErrorReportServices* old = ErrorReport_SetServices(&actions);
    EXPECT_EQ(GetNumber(nullptr, "event_type"), 7);
    EXPECT_EQ(GetNumber(nullptr, "event_number"), 6);
    EXPECT_EQ(GetNumber(nullptr, "event_object"), 12);
    EXPECT_EQ(GetNumber(nullptr, "event_action"), 3);  // as error reports number it
    ErrorReport_SetServices(old);
}

// ---------------------------------------------------------------------------
// Input

TEST_F(ProcessVariableTest, MouseButtonsKeepOnlyRealButtons) {
    graphics.mouseX = 120.5;
    graphics.mouseY = -3;
    EXPECT_EQ(GetNumber(nullptr, "mouse_x"), 120.5);
    EXPECT_EQ(GetNumber(nullptr, "mouse_y"), -3);

    // A fraction is brought to a whole number, so 2.4 is stored as button 2.
    EXPECT_TRUE(SetNumber(nullptr, "mouse_button", 2.4));
    EXPECT_EQ(GetNumber(nullptr, "mouse_button"), 2);
    // The write still returns true, so a script cannot tell from the result that the button was
    // dropped.
    EXPECT_TRUE(SetNumber(nullptr, "mouse_button", 4));  // ignored
    EXPECT_EQ(GetNumber(nullptr, "mouse_button"), 2);
    EXPECT_TRUE(SetNumber(nullptr, "mouse_lastbutton", 3));
    EXPECT_EQ(GetNumber(nullptr, "mouse_lastbutton"), 3);
    // mouse_lastbutton is backed by element 0 of the input layer's array.
    EXPECT_EQ(input.mouseLastButton[0], 3);
}

TEST_F(ProcessVariableTest, KeyboardKeysBeyondTheTableAreIgnored) {
    SetNumber(nullptr, "keyboard_key", 65);
    EXPECT_EQ(GetNumber(nullptr, "keyboard_key"), 65);
    SetNumber(nullptr, "keyboard_key", 300);
    EXPECT_EQ(GetNumber(nullptr, "keyboard_key"), 65);
    SetNumber(nullptr, "keyboard_key", -1);  // taken as unsigned
    EXPECT_EQ(GetNumber(nullptr, "keyboard_key"), 65);
    // The fraction goes first and the range check passes: 255.4 becomes 255, which is accepted.
    SetNumber(nullptr, "keyboard_key", 255.4);
    EXPECT_EQ(GetNumber(nullptr, "keyboard_key"), 255);
    // keyboard_lastkey has no such limit: the 300 that keyboard_key dropped is stored here.
    SetNumber(nullptr, "keyboard_lastkey", 300);
    EXPECT_EQ(GetNumber(nullptr, "keyboard_lastkey"), 300);
}

TEST_F(ProcessVariableTest, KeyboardLastCharTakesTheFirstByteOfAString) {
    Text abc("xyz");
    EXPECT_TRUE(Set(nullptr, "keyboard_lastchar", abc.value));
    EXPECT_EQ(GetString(nullptr, "keyboard_lastchar"), "x");
    EXPECT_TRUE(SetNumber(nullptr, "keyboard_lastchar", 65));  // not a string: unchanged
    EXPECT_EQ(GetString(nullptr, "keyboard_lastchar"), "x");

    // The first byte of a multi-byte character, as a code point of its own.
    Text euro("\xE2\x82\xAC");
    Set(nullptr, "keyboard_lastchar", euro.value);
    // The three bytes are not decoded together, so only 0xE2 is stored. Read back as code point
    // U+00E2, it encodes to the two bytes C3 A2.
    EXPECT_EQ(input.lastChar, 0xE2u);
    EXPECT_EQ(GetString(nullptr, "keyboard_lastchar"), "\xC3\xA2");

    // Code points the input layer stores read as their UTF-8.
    input.lastChar = 0x20AC;
    EXPECT_EQ(GetString(nullptr, "keyboard_lastchar"), "\xE2\x82\xAC");
    // This code point does not fit in 16 bits and needs four UTF-8 bytes, so it fails if the value
    // is narrowed on the way.
    input.lastChar = 0x1F600;
    EXPECT_EQ(GetString(nullptr, "keyboard_lastchar"), "\xF0\x9F\x98\x80");
}

TEST_F(ProcessVariableTest, KeyboardStringDecodesAndKeepsAtMost1024Characters) {
    Text typed("h\xC3\xA9llo \xE2\x82\xAC");
    EXPECT_TRUE(Set(nullptr, "keyboard_string", typed.value));
    // The length counts characters, not bytes: the text has 7 characters in 10 bytes, as the
    // accented letter takes 2 and the euro sign 3.
    EXPECT_EQ(input.typedLength, 7);
    EXPECT_EQ(GetString(nullptr, "keyboard_string"), "h\xC3\xA9llo \xE2\x82\xAC");

    std::string longText(1500, 'a');
    Text big(longText.c_str());
    // Text beyond the limit is cut and not refused, so the first 1024 of the 1500 characters
    // remain.
    Set(nullptr, "keyboard_string", big.value);
    EXPECT_EQ(GetString(nullptr, "keyboard_string"), std::string(1024, 'a'));

    EXPECT_TRUE(SetNumber(nullptr, "keyboard_string", 5));  // any other kind: empty
    EXPECT_EQ(GetString(nullptr, "keyboard_string"), "");
}

TEST_F(ProcessVariableTest, CursorSpriteAndFontPageSize) {
    EXPECT_EQ(GetNumber(nullptr, "cursor_sprite"), -1);
    // A half goes down here: 2.5 is stored as 2, not 3.
    SetNumber(nullptr, "cursor_sprite", 2.5);
    EXPECT_EQ(g_CursorSprite, 2);

    Read r;
    Get(r, nullptr, "font_texture_page_size");
    // The value has the 64-bit integer kind, which is why the test uses Get and checks the kind
    // before the number.
    EXPECT_EQ(r.Kind(), kKindInt64);
    EXPECT_EQ(r.value.i64, 1024);
    // The fraction is dropped, not rounded, as rounding 2048.9 would give 2049.
    EXPECT_TRUE(SetNumber(nullptr, "font_texture_page_size", 2048.9));
    Get(r, nullptr, "font_texture_page_size");
    EXPECT_EQ(r.value.i64, 2048);
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(ProcessVariableTest, ErrorOccurredIsSetFromOneHalfUp) {
    struct Case {
        double value;
        double read;
    };
    // The limit is one half, not "anything but zero": 0.49 and -1 both clear the flag.
    const Case cases[] = {{0.5, 1}, {0.49, 0}, {1, 1}, {-1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SetNumber(nullptr, "error_occurred", c.value);
        EXPECT_EQ(GetNumber(nullptr, "error_occurred"), c.read) << c.value;
    }
}

TEST_F(ProcessVariableTest, ErrorOccurredConvertsAStringAsANumber) {
    // A number text counts by its number, not by the bits of its pointer.
    Text one("1");
    EXPECT_TRUE(Set(nullptr, "error_occurred", one.value));
    EXPECT_EQ(error_occurred, 1);
    // Written after "1" on purpose: if this write were ignored, the flag would still be 1 and the
    // check would fail.
    Text zero("0");
    EXPECT_TRUE(Set(nullptr, "error_occurred", zero.value));
    EXPECT_EQ(error_occurred, 0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ProcessVariableTest, ErrorLastSharesAStringAndIgnoresOtherKinds) {
    EXPECT_EQ(GetString(nullptr, "error_last"), "");  // nothing reported yet
    Text message("oops");
    EXPECT_TRUE(Set(nullptr, "error_last", message.value));
    EXPECT_EQ(error_last.str, message.value.str);  // shared, not copied
    // One reference belongs to message and one to error_last.
    EXPECT_EQ(message.value.str->refCount, 2);
    EXPECT_EQ(GetString(nullptr, "error_last"), "oops");

    // A number is not taken as a text, and the write still succeeds.
    EXPECT_TRUE(SetNumber(nullptr, "error_last", 3));
    EXPECT_EQ(GetString(nullptr, "error_last"), "oops");
    ScriptValue undefined;
    undefined.InitUnset();
    undefined.kind = kKindUndefined;
    EXPECT_TRUE(Set(nullptr, "error_last", undefined));
    EXPECT_EQ(GetString(nullptr, "error_last"), "oops");
    // Still 2, so the two ignored writes neither released the held text nor took another
    // reference.
    EXPECT_EQ(message.value.str->refCount, 2);
    // The reset drops the reference held by error_last, leaving message as the only owner.
    Error_ResetState();
    EXPECT_EQ(message.value.str->refCount, 1);
}

}  // namespace process_variables
