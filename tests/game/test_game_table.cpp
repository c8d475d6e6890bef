// The game's generated code table: its rows against the manifest, the rows
// other code calls by number, the placeholders of rows without code, the
// variable and built-in reference tables, and how they bind in the real
// start-up. The generator's own parts (manifest checks, the definition scan,
// the refusal of an event that only runs its parent's, the check of the fixed
// indices) are tested on small texts.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/code/BuiltinVariables.h"
#include "engine/object/ObjectDef.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/sound/AudioMain.h"
#include "engine/sprite/SpriteTable.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/ScriptSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/engine/runner/startup/RunnerGame.h"
#include "tools/gametable/AssetScan.h"
#include "tools/gametable/EventKinds.h"
#include "tools/gametable/FixedIndices.h"
#include "tools/gametable/GameTableScan.h"

namespace game_table {

// Reads one manifest file whole, in binary so that tabs and line ends reach the parsers as they
// are stored. A file that cannot be opened gives an empty string and no error here, so a caller
// sees the problem as a text that does not parse or lacks its header.
std::string ReadManifestFile(const char* name) {
    std::ifstream in(std::string(GAME_MANIFEST_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the entries before the null pointer that ends the table; the null itself is not counted.
// A table without that null would be read past its end, and several loops below walk the tables
// the same way.
int CountRefs(VariableRefEntry** refs) {
    int n = 0;
    while (refs[n]) ++n;
    return n;
}

// The manifest's row numbers are positions: row r of the loaded list must be entry r of the
// compiled table. A failure here means that the generated table and the manifest folder come from
// different states of the project.
TEST(GameTable, HasOneRowPerCodeIndexNamedAsTheManifestSays) {
    gametable::Manifest m;
    std::string error;
    ASSERT_TRUE(gametable::LoadManifest(GAME_MANIFEST_DIR, m, error)) << error;
    // The sizes are written out as numbers, so adding or removing a row fails here first. With
    // 3555 rows in all and 1466 of them scripts, the scripts are rows 0 to 1465 and the events are
    // rows 1466 to 3554.
    ASSERT_EQ(kGameCodeRows, 3555);
    ASSERT_EQ(kGameScriptRows, 1466);
    // This has to stop the test on failure, because the loop below indexes the manifest's list
    // with every table row and a shorter list would be read past its end.
    ASSERT_EQ(static_cast<int>(m.rows.size()), kGameCodeRows);
    for (int r = 0; r < kGameCodeRows; ++r) {
        SCOPED_TRACE(r);
        ASSERT_STREQ(g_GameCodeTable[r].name, m.rows[r].c_str());
        // Each row fills only its own call form.
        if (r < kGameScriptRows) {
            // Both prefixes are 11 characters long, the final underscore included, so the
            // comparison covers the prefix and leaves the rest of the name to the manifest check
            // above.
            EXPECT_EQ(std::strncmp(g_GameCodeTable[r].name, "tsl_Script_", 11), 0);
            EXPECT_NE(g_GameCodeTable[r].script, nullptr);
            EXPECT_EQ(g_GameCodeTable[r].event, nullptr);
        } else {
            EXPECT_EQ(std::strncmp(g_GameCodeTable[r].name, "tsl_Object_", 11), 0);
            EXPECT_EQ(g_GameCodeTable[r].script, nullptr);
            EXPECT_NE(g_GameCodeTable[r].event, nullptr);
        }
    }
}

// The row numbers are typed here by hand and compared with two generated things, the name in the
// table and the constant in game::row. Moving a row changes both of those together, so only a
// number kept apart from them can show the move.
TEST(GameTable, RowsOtherCodeCallsByNumberKeepTheirPlace) {
    struct Case {
        int row;
        const char* name;
        int32_t constant;
    };
    const Case cases[] = {
        {234, "tsl_Script_GetEnigmaFirePos", game::row::GetEnigmaFirePos},
        {288, "tsl_Script_Player", game::row::Player},
        {289, "tsl_Script_PlayerMoveState", game::row::PlayerMoveState},
        {290, "tsl_Script_PlayerAbilityState", game::row::PlayerAbilityState},
        {291, "tsl_Script_PlayerHitState", game::row::PlayerHitState},
        {292, "tsl_Script_PlayerDieState", game::row::PlayerDieState},
        {293, "tsl_Script_PlayerWinState", game::row::PlayerWinState},
        {619, "tsl_Script_EnemyAttackState", game::row::EnemyAttackState},
        {1194, "tsl_Script_MainControllerCreate", game::row::MainControllerCreate},
        {1209, "tsl_Script_FirstLoadState", game::row::FirstLoadState},
        {1210, "tsl_Script_GameState", game::row::GameState},
        {1211, "tsl_Script_LoadingState", game::row::LoadingState},
        {1212, "tsl_Script_MainMenuState", game::row::MainMenuState},
        {1224, "tsl_Script_SelectPlayersState", game::row::SelectPlayersState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first check ties the number to the name in the table and the second ties the
        // constant to the number. Together they show that code using the constant and code using
        // the bare number reach the same function.
        EXPECT_STREQ(g_GameCodeTable[c.row].name, c.name);
        EXPECT_EQ(c.constant, c.row);
    }
}

TEST(GameTable, EventRowsAreNamedByConstants) {
    struct Case {
        int32_t row;
        const char* name;
    };
    const Case cases[] = {
        {game::event::o_Delta_Create_0, "tsl_Object_o_Delta_Create_0"},
        {game::event::o_Delta_Step_2, "tsl_Object_o_Delta_Step_2"},
        {game::event::o_MainController_Create_0, "tsl_Object_o_MainController_Create_0"},
        {game::event::o_MainController_Draw_64, "tsl_Object_o_MainController_Draw_64"},
        {game::event::o_Player_Step_0, "tsl_Object_o_Player_Step_0"},
        {game::event::o_Player_Alarm_8, "tsl_Object_o_Player_Alarm_8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The range is asserted before the table is indexed. The lower bound also shows that the
        // constant is an event row: a value below 1466 would be a script, whose event pointer is
        // null.
        ASSERT_GE(c.row, kGameScriptRows);
        ASSERT_LT(c.row, kGameCodeRows);
        EXPECT_STREQ(g_GameCodeTable[c.row].name, c.name);
    }
}

TEST(GameTable, ARowWithoutCodeGivesZeroOrDoesNothing) {
    // Pick rows the game's sources do not define yet; when every row has code there is nothing to check.
    int script = -1, event = -1;
    for (int r = 0; r < kGameCodeRows; ++r) {
        if (g_GameCodeRowDefined[r]) continue;
        // The reference picks which of the two results this row may fill, by the half of the table
        // it lies in. As a result is written only while it is still -1, the loop ends with the
        // first row without code of each kind.
        int& first = r < kGameScriptRows ? script : event;
        if (first < 0) first = r;
    }
    if (script < 0 && event < 0) GTEST_SKIP() << "every row has code";
    if (script >= 0) {
        ScriptValue result;
        result.InitUnset();
        // The result starts out as a string, so the checks below can tell a placeholder that
        // really writes a real 0 from one that leaves the result untouched.
        result.SetString("before");
        ScriptValue arg;
        arg.InitUnset();
        arg.SetReal(7.0);
        ScriptValue* args[] = {&arg};
        // Both instances are null, so a placeholder that touched either one would crash here. The
        // returned pointer must be the result passed in, as callers may go on with the pointer
        // they get back.
        ScriptValue* back = g_GameCodeTable[script].script(nullptr, nullptr, &result, 1, args);
        EXPECT_EQ(back, &result);
        EXPECT_EQ(result.Kind(), kKindReal);
        EXPECT_EQ(result.real, 0.0);
        EXPECT_EQ(arg.real, 7.0);  // arguments are left alone
        result.Free();
    }
    // An event gives nothing back, so the check is simply that the call returns with null for both
    // instances.
    if (event >= 0) g_GameCodeTable[event].event(nullptr, nullptr);
}

// Checks the record through which the engine receives the game's tables. The pointers are compared
// by address, so the engine must be given these very tables and not copies; binding later writes
// ids into the entries that the game code itself reads.
TEST(GameTable, FillLinkHandsOverEveryTable) {
    CodeLinkRecord record{};
    // The record starts zeroed, and a field that has to end up null would pass without being
    // written. Giving it a non-null address first makes the clearing visible.
    record.embeddedImage = reinterpret_cast<const uint8_t*>(&record);  // must be cleared
    Game_FillLink(&record);
    EXPECT_EQ(record.embeddedImage, nullptr);
    EXPECT_EQ(record.codeCount, kGameCodeRows);
    EXPECT_EQ(record.functions, g_GameCodeTable);
    // The global and the instance counts are the same number because one list of game variables
    // serves both. The engine's own entries follow in that list and are not part of either count.
    EXPECT_EQ(record.globalCount, kGameVariableCount);
    EXPECT_EQ(record.instanceCount, kGameVariableCount);
    EXPECT_EQ(record.variables, g_GameVariableRefs);
    EXPECT_EQ(record.builtins, g_GameBuiltinRefs);
    // The pointer to the head must exist before it can be read through, hence the assert. The head
    // itself is null, which is an empty list.
    ASSERT_NE(record.traceHead, nullptr);
    EXPECT_EQ(*record.traceHead, nullptr);
}

TEST(GameTable, VariablesAreTheGameOnesInByteOrderThenTheEngineOnes) {
    // The total is asserted first because the loop below runs by the two constants and not to the
    // null at the end; a shorter table would have it follow a null pointer.
    ASSERT_EQ(CountRefs(g_GameVariableRefs), kGameVariableCount + kGameBuiltinVariableCount);
    for (int i = 0; i < kGameVariableCount + kGameBuiltinVariableCount; ++i) {
        SCOPED_TRACE(g_GameVariableRefs[i]->name);
        const bool game = i < kGameVariableCount;
        // Before the load binds them: a game variable's slot is its row, an engine one's -1.
        EXPECT_EQ(g_GameVariableRefs[i]->slot, game ? i : -1);
        // Order is checked inside each of the two blocks. The pair at kGameVariableCount is left
        // out because it joins the last game variable to the first engine one, whose names need
        // not be in order. The comparison is strict, so a name listed twice in one block fails as
        // well.
        if (i > 0 && i != kGameVariableCount) {
            EXPECT_LT(std::strcmp(g_GameVariableRefs[i - 1]->name, g_GameVariableRefs[i]->name), 0);
        }
    }
    // The entries by name are the table's own.
    EXPECT_EQ(&game::var::state, g_GameVariableRefs[game::var::state.slot]);
    EXPECT_STREQ(game::var::x.name, "x");
}

// Takes some engine variables from different parts of the engine and checks that the named entries
// code uses are the ones in the list the link binds. An entry outside that list would keep its
// slot of -1 after the start-up.
TEST(GameTable, NamesEngineVariablesOfEveryBlock) {
    struct Case {
        const VariableRefEntry* entry;
        const char* name;
    };
    // Motion, image and timing per instance, the room (global) and the platform block.
    const Case cases[] = {
        {&game::var::direction, "direction"},       {&game::var::speed, "speed"},
        {&game::var::hspeed, "hspeed"},             {&game::var::vspeed, "vspeed"},
        {&game::var::image_number, "image_number"}, {&game::var::sprite_height, "sprite_height"},
        {&game::var::alarm, "alarm"},               {&game::var::layer, "layer"},
        {&game::var::room, "room"},                 {&game::var::os_browser, "os_browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.entry->name, c.name);
        // The search starts after the game's variables and compares addresses, not names. A second
        // entry with the same name would get no id from the binding, so an equal name alone would
        // prove nothing.
        bool listed = false;
        for (int i = kGameVariableCount; g_GameVariableRefs[i]; ++i)
            listed = listed || g_GameVariableRefs[i] == c.entry;
        EXPECT_TRUE(listed) << "not among the engine entries the link binds";
    }
}

// The reference tables bound by the real start-up of a small game.
class GameTableBinding : public rungame::RunnerGameTest {
protected:
    // What the running game's built-in variable table and the table's engine
    // entries disagree on; the table is gone once the run ends.
    static inline std::string s_engineFaults;
    // Holds -1 until a step has run in this process, a value that no count of registered variables
    // can equal.
    static inline int32_t s_registered = -1;
    // Runs as the step event of the one object placed in the room. It is a plain function without
    // a fixture to write to, so it leaves its findings in the static members, which the test reads
    // after Run returns.
    static void Step(CInstance*, CInstance*) {
        s_engineFaults.clear();
        s_registered = g_BuiltinVariableCount;
        // The comparison goes both ways. The first loop takes each engine entry and checks its
        // slot against the engine's own look-up by name, while gathering the names; the second
        // takes each registered id and looks for its name among them. Either loop alone would miss
        // what the other side has too much of.
        std::set<std::string> inTable;
        for (int i = kGameVariableCount; g_GameVariableRefs[i]; ++i) {
            const VariableRefEntry& v = *g_GameVariableRefs[i];
            inTable.insert(v.name);
            if (v.slot != Variable_BuiltIn_Find(v.name))
                s_engineFaults += std::string(v.name) + " bound to " + std::to_string(v.slot) + "\n";
        }
        for (int32_t id = 0; id < g_BuiltinVariableCount; ++id)
            if (!inTable.count(Variable_BuiltIn_GetName(id)))
                s_engineFaults += std::string(Variable_BuiltIn_GetName(id)) + " missing\n";
        // One step is enough, so the game is ended from inside it with code 0, the value the tests
        // expect from Run. Without this the run would go on stepping the room.
        rungame::EndGame(0);
    }
    // Prepares a game of one room and one object, linked to the real game's reference tables
    // instead of the runner tests' own. The base set-up comes first, as the object, the room and
    // the header are then changed on top of what it made.
    void SetUp() override {
        RunnerGameTest::SetUp();
        // Bindings rewrite the entries: start each run from the generated values.
        for (int i = 0; g_GameVariableRefs[i]; ++i) g_GameVariableRefs[i]->slot = i < kGameVariableCount ? i : -1;
        // Built-in entries start unbound too. An index left over from an earlier run would
        // otherwise look like a successful binding in
        // EveryBuiltinTheGameCallsIsRegisteredOutsideTheConsoleOnes.
        for (int i = 0; g_GameBuiltinRefs[i]; ++i) g_GameBuiltinRefs[i]->index = -1;
        rungame::g_builtinRefs = g_GameBuiltinRefs;
        rungame::g_variableRefs = g_GameVariableRefs;
        // The list alone does not say where the game's own variables stop, so the count is handed
        // over beside it. Entries from that position on belong to the engine.
        rungame::g_linkVariableCount = kGameVariableCount;
        AddObject("o_table", {{kEventStep, 0, Step}});
        Place(AddRoom("r_table"), "o_table", 0, 0);
        desc.header.lastInstanceId += 1;
    }
};

// After a start-up no entry may keep a negative slot, neither a game variable nor an engine one.
// The whole list is gathered before the check, so that a failure gives the number of unbound names
// and not just the first.
TEST_F(GameTableBinding, EveryVariableGetsAnId) {
    ASSERT_EQ(Run(), 0) << output;
    std::vector<std::string> unbound;
    for (int i = 0; g_GameVariableRefs[i]; ++i)
        if (g_GameVariableRefs[i]->slot < 0) unbound.push_back(g_GameVariableRefs[i]->name);
    // The text after the check is evaluated only when the check fails, and then the list has at
    // least one name. That is what makes the call to front valid here although the list is
    // normally empty.
    EXPECT_TRUE(unbound.empty()) << unbound.size() << " without an id, first " << unbound.front();
    // Game variables get ids of the game's own range, engine ones the engine's.
    EXPECT_GE(game::var::a_blink.slot, 100000);
    // The two names looked at should have different ids, both at 100000 or above, while the
    // engine's x lies below that bound. Two equal ids would mean that two game variables share one
    // value.
    EXPECT_GE(game::var::zit_attacks.slot, 100000);
    EXPECT_NE(game::var::a_blink.slot, game::var::zit_attacks.slot);
    EXPECT_GE(game::var::x.slot, 0);
    EXPECT_LT(game::var::x.slot, 100000);
}

TEST_F(GameTableBinding, TheEngineEntriesAreEveryVariableTheEngineRegistersBoundToItsId) {
    ASSERT_EQ(Run(), 0) << output;
    // An equal count and an empty fault text together give a one-to-one match: every engine entry
    // has the id the engine looks up for its name, and no registered variable lacks an entry.
    EXPECT_EQ(s_registered, kGameBuiltinVariableCount);
    EXPECT_EQ(s_engineFaults, "");
}

// Goes through the built-ins that game code calls by reference and sorts those left unbound into
// two lists. Being unbound is accepted for the ones the manifest marks as console-only; for the
// rest it is a failure, since a call would have no routine behind it.
TEST_F(GameTableBinding, EveryBuiltinTheGameCallsIsRegisteredOutsideTheConsoleOnes) {
    ASSERT_EQ(Run(), 0) << output;
    std::string missing, console;
    int missingCount = 0;
    for (int i = 0; g_GameBuiltinRefs[i]; ++i) {
        if (g_GameBuiltinRefs[i]->index >= 0) continue;
        // The game's extension package binds these when the data file carries it, not the engine's table.
        const std::string name = g_GameBuiltinRefs[i]->name;
        // These two are skipped whether or not the manifest marks them, because they can be
        // unbound without the engine's table being at fault.
        if (name == "display_mouse_lock" || name == "display_mouse_unlock") continue;
        // The parallel flag table decides which list gets the name: entry i of the flags belongs
        // to entry i of the built-ins, so the two tables must keep the same order.
        std::string& list = g_GameBuiltinConsoleOnly[i] ? console : missing;
        list += std::string(list.empty() ? "" : " ") + g_GameBuiltinRefs[i]->name;
        if (!g_GameBuiltinConsoleOnly[i]) ++missingCount;
    }
    // Both lists are printed on success as well, with "(none)" for an empty one, so the log shows
    // which console-only names were let through even though they do not fail the test.
    std::printf("console-only built-ins not registered: %s\n", console.empty() ? "(none)" : console.c_str());
    std::printf("built-ins not registered: %s\n", missing.empty() ? "(none)" : missing.c_str());
    EXPECT_EQ(missingCount, 0) << "built-ins the game calls that are not registered: " << missing;
}

// ---------------------------------------------------------------------------
// Engine variables through the real start-up of the generated game

// A number as the report prints it: three decimals at most, no negative zero.
std::string Num(double v) {
    char text[32];
    // An example of the zero: -0.0001 times 1000 rounds to -0, and adding 0.0 turns that into
    // plain 0, so the text has no minus sign. The format keeps six significant digits, so
    // 12345.678 comes out as 12345.7; expected texts with large numbers have to allow for that.
    std::snprintf(text, sizeof text, "%g", std::round(v * 1000.0) / 1000.0 + 0.0);
    return text;
}

// Creates a player in a running game and passes values through the named variable entries, so that
// reading, writing, array elements and the engine's own reactions are tested together. What it
// sees comes back as report lines, which are compared as one text after the run.
TEST(GeneratedGameVariables, GameCodeReadsAndWritesEngineVariablesByTheirEntries) {
    // What the manifest gives the player's sprite.
    std::string spriteIndex, height, frames;
    // The values are taken from the manifest and not typed, so a changed sprite does not break the
    // test. The columns are read by position, which is why the header is checked first: index is
    // 0, name 1, height 3 and frames 4.
    const std::string sprites = ReadManifestFile("sprites.tsv");
    ASSERT_NE(sprites.find("\nindex\tname\twidth\theight\tframes\t"), std::string::npos) << "the sprite columns moved";
    for (const auto& row : gametable::ReadTsv(sprites))
        if (row.size() > 4 && row[1] == "s_Player") spriteIndex = row[0], height = row[3], frames = row[4];
    // The index is converted to a number inside the run, and std::stod throws on an empty text.
    // Stopping here gives a clear message instead.
    ASSERT_FALSE(spriteIndex.empty()) << "no s_Player in sprites.tsv";

    gameharness::GameHarness harness;
    gametest::UseGameTable(harness);
    CInstance* player = nullptr;
    harness.beforeFrame = [&](int32_t frame) {
        using script::Get;
        if (frame == 2) {
            // This object must stay in scope until the instance exists, because the create event
            // runs inside the creation call on the next line.
            playertest::SpawnAsGenerator spawn(0, true);  // the player's Create reads its number there
            player = Command_CreateInstance(Object_FindIndex("o_Player"), 100, 100);
            if (!player) return harness.Report("no player");
            // The hero's sprite, as the skin look-up (not written yet) would give it.
            script::Set(player, game::var::sprite_index, std::stod(spriteIndex));
            // Direction 90 points up the screen while y grows downwards, so speed 2 must read back
            // as hspeed 0 and vspeed -2. One frame of that motion takes y from 100 to 98, which
            // the next frame's report checks.
            script::Set(player, game::var::direction, 90);
            script::Set(player, game::var::speed, 2);
            // The value comes before the array index: alarm 3 is set to 5. After one frame it has
            // counted down once and reads 4.
            script::Set(player, game::var::alarm, 5, 3);
            harness.Report("hspeed " + Num(Get(player, game::var::hspeed)) + " vspeed " +
                           Num(Get(player, game::var::vspeed)));
            harness.Report("room " + Num(Get(player, game::var::room)));
            // Height and frame count were never written here. They follow from the sprite index
            // set above, so they match the manifest only if the write reached the engine's own
            // variable.
            harness.Report("sprite " + Num(Get(player, game::var::sprite_index)) + " height " +
                           Num(Get(player, game::var::sprite_height)) + " frames " +
                           Num(Get(player, game::var::image_number)));
        }
        // One frame of motion and of the alarm's count-down later.
        if (frame == 3 && player)
            harness.Report("y " + Num(Get(player, game::var::y)) + " alarm " + Num(Get(player, game::var::alarm, 3)));
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
    EXPECT_EQ(harness.report, "hspeed 0 vspeed -2\n"
                              "room 0\n"
                              "sprite " + spriteIndex + " height " + height + " frames " + frames + "\n"
                              "y 98 alarm 4\n")
        << harness.output;
}

// ---------------------------------------------------------------------------
// The generator's parts

const char* const kScriptsHead = "# c\nrow\tname\n";
const char* const kEventsHead = "row\tobject\tevent\tnumber\n";

// Builds a script table with rows 0 to count - 1. Row 0 has the given name and the rest are
// tsl_Script_S1, tsl_Script_S2 and so on, so passing tsl_Script_S5 as the first name makes a
// deliberate repeat with row 5.
std::string ScriptRows(int count, const char* first = "tsl_Script_A") {
    std::string s = kScriptsHead;
    for (int r = 0; r < count; ++r) s += std::to_string(r) + "\t" + (r == 0 ? first : "tsl_Script_S" + std::to_string(r)) + "\n";
    return s;
}
// Builds event rows from `from` up to but not including `to`. The event number repeats the row
// number, which keeps the names apart while all rows share one object and kind: row 1470 becomes
// tsl_Object_o_A_Step_1470.
std::string EventRows(int from, int to, const char* object = "o_A") {
    std::string s = kEventsHead;
    for (int r = from; r < to; ++r) s += std::to_string(r) + "\t" + object + "\tStep\t" + std::to_string(r) + "\n";
    return s;
}

// First parses four good texts, then replaces one of them at a time with a faulty one. As the
// other three stay good, the refusal and its message can come only from the fault the case names.
TEST(GameTableManifest, ReadsAWellFormedSetAndRejectsFaults) {
    const std::string scripts = ScriptRows(gametable::kScriptRows);
    const std::string events = EventRows(gametable::kScriptRows, gametable::kCodeRows);
    const std::string vars = "name\na\nb_c\n";
    const std::string builtins = "name\tconsole\nabs\t0\nswitch_x\t1\n";
    gametable::Manifest m;
    std::string error;
    ASSERT_TRUE(gametable::ParseManifest(scripts, events, vars, builtins, m, error)) << error;
    // An event's row name is put together from its columns: the prefix tsl_Object_, the object
    // o_A, the kind Step and the number 1466. The name is not stored anywhere in the table's text.
    EXPECT_EQ(m.rows[gametable::kScriptRows], "tsl_Object_o_A_Step_1466");
    EXPECT_EQ(m.variables, (std::vector<std::string>{"a", "b_c"}));
    // The console flags run parallel to the built-in names: abs has 0 and gives false, switch_x
    // has 1 and gives true.
    EXPECT_EQ(m.consoleOnly, (std::vector<bool>{false, true}));

    struct Case {
        const char* what;
        std::string scripts, events, vars, builtins;
        const char* message;
    };
    const Case cases[] = {
        {"too few scripts", ScriptRows(10), events, vars, builtins, "scripts.tsv"},
        {"bad script name", ScriptRows(gametable::kScriptRows, "Player"), events, vars, builtins, "bad name"},
        {"events stop short", scripts, EventRows(gametable::kScriptRows, 3000), vars, builtins, "events.tsv"},
        {"events skip a row", scripts, EventRows(gametable::kScriptRows + 1, gametable::kCodeRows), vars, builtins,
         "events.tsv"},
        {"unknown event", scripts, std::string(kEventsHead) + "1466\to_A\tTick\t0\n", vars, builtins, "events.tsv"},
        {"unsorted variables", scripts, events, "name\nb\na\n", builtins, "out of order"},
        {"repeated built-in", scripts, events, vars, "name\nabs\nabs\n", "out of order"},
        {"engine variable", scripts, events, "name\nx\n", builtins, "engine variable"},
        {"engine motion variable", scripts, events, "name\na\ndirection\n", builtins,
         "\"direction\" is an engine variable"},
        {"one name on two rows", ScriptRows(gametable::kScriptRows, "tsl_Script_S5"), events, vars, builtins,
         "two rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same string and manifest serve every case. Clearing the text keeps a message from
        // the case before from matching a refusal that gave none.
        error.clear();
        EXPECT_FALSE(gametable::ParseManifest(c.scripts, c.events, c.vars, c.builtins, m, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Parses the project's own files and compares the counts with the compiled constants, so a name
// added to the manifest without the table being generated again is noticed here.
TEST(GameTableManifest, TheRepositoryManifestIsWellFormed) {
    gametable::Manifest m;
    std::string error;
    ASSERT_TRUE(gametable::ParseManifest(ReadManifestFile("scripts.tsv"), ReadManifestFile("events.tsv"),
                                         ReadManifestFile("variables.tsv"), ReadManifestFile("builtins.tsv"), m,
                                         error))
        << error;
    EXPECT_EQ(static_cast<int>(m.variables.size()), kGameVariableCount);
    EXPECT_EQ(static_cast<int>(m.builtins.size()), kGameBuiltinCount);
}

// Feeds the scanner short sources and expects just the functions with a body and one of the two
// row prefixes. Declarations, calls, comments and string literals contain the same names, and
// counting any of them would give a row code it does not have.
TEST(GameTableScan, FindsDefinitionsOnly) {
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::string> defined;
    };
    const Case cases[] = {
        {"script definition",
         "ScriptValue* tsl_Script_Player(CInstance* self, CInstance* other, ScriptValue* r, int n, ScriptValue** a) {}",
         {"tsl_Script_Player"}},
        {"event over lines", "void tsl_Object_o_A_Step_0(CInstance*,\n CInstance*)\n{\n}", {"tsl_Object_o_A_Step_0"}},
        {"declaration", "void tsl_Object_o_A_Step_0(CInstance*, CInstance*);", {}},
        {"call inside a body", "void f() { tsl_Script_Player(nullptr, nullptr, r, 0, nullptr); }", {}},
        {"in a comment", "// void tsl_Script_A(int) {}\n/* void tsl_Script_B(int) {} */", {}},
        {"in a text", "const char* s = \"void tsl_Script_A(int) {}\";", {}},
        {"longer name", "void my_tsl_Script_A(int) {}", {}},
        {"nested parentheses", "ScriptValue* tsl_Script_A(void (*f)(int), int) noexcept { }", {"tsl_Script_A"}},
        {"other prefix", "void tsl_Other_A(int) {}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scanner adds to the collection it is given, so each case needs a fresh one; a name
        // from an earlier case would otherwise be reported again.
        gametable::Definitions found;
        gametable::FindDefinitions(c.source, "a.cpp", found);
        std::vector<std::string> names;
        for (const auto& [name, files] : found) {
            names.push_back(name);
            // The file list of a name has one element per definition found, so this also shows
            // that a single definition is not counted twice.
            EXPECT_EQ(files, std::vector<std::string>{"a.cpp"}) << name;
        }
        EXPECT_EQ(names, c.defined);
    }
}

// An event function whose whole body only runs the parent's event holds a
// row for nothing (the engine runs the parent's handler for an object without
// the event), so the generator refuses it; one that does more is kept.
TEST(GameTableScan, FindsTheEventsThatOnlyRunTheirParents) {
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::string> forwarders;
    };
    // The four accepted forms differ in which call runs the parent's event, and a frame mark, line
    // mark or result variable beside it does not count as work. One further statement, a condition
    // around the call, or a script instead of an event is enough for the function to be kept.
    const Case cases[] = {
        {"the built-in under a line mark",
         "void tsl_Object_o_A_PreCreate_0(CInstance* self, CInstance* other) {\n"
         "    script::Frame frame(__func__);\n    frame.Line(1);\n    script::Value r;\n"
         "    script::Builtin(self, other, r, game::builtin::event_inherited);\n}\n",
         {"tsl_Object_o_A_PreCreate_0"}},
        {"the shared helper", "void tsl_Object_o_A_Draw_0(CInstance* self, CInstance* other) { event_rows::Inherited(self, other); }",
         {"tsl_Object_o_A_Draw_0"}},
        {"a helper of the folder",
         "void tsl_Object_o_A_Step_0(CInstance* self, CInstance* other) {\n    Frame frame(\"tsl_Object_o_A_Step_0\");\n"
         "    here::Inherit(\"x\", self, other);\n}\n",
         {"tsl_Object_o_A_Step_0"}},
        {"the engine's call", "void tsl_Object_o_A_Create_0(CInstance* self, CInstance* other) { Event_InheritedDirect(self, other); }",
         {"tsl_Object_o_A_Create_0"}},
        {"the parent's event and more",
         "void tsl_Object_o_A_Create_0(CInstance* self, CInstance* other) {\n    event_rows::Inherited(self, other);\n"
         "    script::Set(self, game::var::pause_started, 0);\n}\n",
         {}},
        {"under a condition",
         "void tsl_Object_o_A_Step_0(CInstance* self, CInstance* other) { if (Ready(self)) { event_rows::Inherited(self, other); } }",
         {}},
        {"its one script", "void tsl_Object_o_A_Step_0(CInstance* self, CInstance* other) { event_rows::Run(self, other, frame, 7); }", {}},
        {"a script that runs the parent's first",
         "ScriptValue* tsl_Script_A(CInstance* self, CInstance* other, ScriptValue* r, int, ScriptValue**) {\n"
         "    event_rows::Inherited(self, other);\n}\n",
         {}},
        {"a commented-out call",
         "void tsl_Object_o_A_Step_0(CInstance* self, CInstance* other) {\n    // event_rows::Inherited(self, other);\n"
         "    Work(self);\n}\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gametable::FindParentForwarders(c.source), c.forwarders);
    }
}

// A small manifest: scripts tsl_Script_A, tsl_Script_S1 ..., events tsl_Object_o_A_Step_<row>, one variable and
// one built-in.
gametable::Manifest SmallManifest() {
    gametable::Manifest m;
    std::string error;
    // A check that only records the failure is used because the function returns a value; the
    // asserting kind returns without one and does not compile here. After a failure the caller
    // still gets a manifest, but not a usable one.
    EXPECT_TRUE(gametable::ParseManifest(ScriptRows(gametable::kScriptRows),
                                         EventRows(gametable::kScriptRows, gametable::kCodeRows), "name\na\n",
                                         "name\tconsole\nabs\t0\n", m, error))
        << error;
    return m;
}

// These two texts continue a source after a function's name: parameter list, body and line end. A
// case writes the return type and the name in front, and several functions can be joined into one
// source.
const char* const kScriptBody = "(CInstance*, CInstance*, ScriptValue* r, int, ScriptValue**) { return r; }\n";
const char* const kEventBody = "(CInstance*, CInstance*) {}\n";

// Runs the scan and the binding in the same order as a build would: first all sources are scanned
// into one collection, then the names are matched against the manifest. Misspellings and repeats
// can be told only at the second stage, since the scan does not know the rows.
TEST(GameTableBind, EveryFunctionNamesOneRowOnce) {
    const gametable::Manifest m = SmallManifest();
    struct Source {
        const char* file;
        std::string text;
    };
    struct Case {
        const char* what;
        std::vector<Source> sources;
        std::vector<std::string> defined;      // when the binding holds
        std::vector<std::string> messageParts;  // when it is refused
    };
    const std::string script = std::string("ScriptValue* tsl_Script_A") + kScriptBody;
    // Any number from 1466 to 3554 would do, as the small manifest gives each of those rows to
    // object o_A with the Step event. The same number under another object's name matches no row,
    // which one of the cases uses.
    const std::string event = std::string("void tsl_Object_o_A_Step_1470") + kEventBody;
    const Case cases[] = {
        {"rows of both kinds", {{"a.cpp", script}, {"b.cpp", event}}, {"tsl_Object_o_A_Step_1470", "tsl_Script_A"}, {}},
        {"misspelt script",
         {{"a.cpp", script}, {"game/x/Typo.cpp", std::string("ScriptValue* tsl_Script_AA") + kScriptBody}},
         {},
         {"game/x/Typo.cpp: tsl_Script_AA names no row"}},
        {"event of an object with no such row",
         {{"game/o/B.cpp", std::string("void tsl_Object_o_B_Step_1470") + kEventBody}},
         {},
         {"game/o/B.cpp: tsl_Object_o_B_Step_1470 names no row"}},
        {"one row in two files",
         {{"game/a/One.cpp", script}, {"game/b/Two.cpp", script}},
         {},
         {"tsl_Script_A is defined 2 times, in game/a/One.cpp and game/b/Two.cpp"}},
        {"every fault at once",
         {{"x.cpp", event + "void tsl_Object_o_A_Sttep_1470" + kEventBody}, {"y.cpp", event}},
         {},
         {"x.cpp: tsl_Object_o_A_Sttep_1470 names no row",
          "tsl_Object_o_A_Step_1470 is defined 2 times, in x.cpp and y.cpp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gametable::Definitions found;
        // All sources of a case go into one collection. That is how the same function in two files
        // becomes one name with two files, the fault that a file-by-file check could not see.
        for (const Source& src : c.sources) gametable::FindDefinitions(src.text, src.file, found);
        std::set<std::string> defined;
        std::string error;
        const bool ok = gametable::BindDefinitions(m, found, defined, error);
        // A case that expects no message is one that must bind, so the empty list doubles as the
        // expected result and no separate flag is needed.
        EXPECT_EQ(ok, c.messageParts.empty()) << error;
        if (ok) {
            // The set gives the names in byte order, so the expected list has the tsl_Object_ name
            // before the tsl_Script_ one although the sources come the other way round.
            EXPECT_EQ(std::vector<std::string>(defined.begin(), defined.end()), c.defined);
            continue;
        }
        // Every part is looked for in the same message. For the case with two faults this shows
        // that the binding goes on after the first and reports both.
        for (const std::string& part : c.messageParts) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

// The generator refuses a table with a named row that has no code: only the
// spare rows (named Unused) may stay placeholders.
TEST(GameTableBind, OnlySpareRowsMayLackCode) {
    gametable::Manifest m = SmallManifest();
    m.rows[3] = "tsl_Script_Unused3";
    m.rows[gametable::kScriptRows + 2] = "tsl_Object_Unused_Other_" + std::to_string(gametable::kScriptRows + 2);
    std::set<std::string> defined;
    // Starts from a manifest in which every row has code and then takes code away in two rounds.
    // Losing the two spare rows must change nothing; losing rows 7 and 1475, which have ordinary
    // names, must list exactly those two in row order.
    for (const std::string& row : m.rows) defined.insert(row);
    defined.erase(m.rows[3]);
    defined.erase(m.rows[gametable::kScriptRows + 2]);
    EXPECT_TRUE(gametable::RowsWithoutCode(m, defined).empty());
    defined.erase(m.rows[7]);
    defined.erase(m.rows[gametable::kScriptRows + 9]);
    const std::vector<std::string> want = {"row 7 " + m.rows[7],
                                           "row " + std::to_string(gametable::kScriptRows + 9) + " " +
                                               m.rows[gametable::kScriptRows + 9]};
    EXPECT_EQ(gametable::RowsWithoutCode(m, defined), want);
    // The word counts as spare only directly after the tsl_Script_ or tsl_Object_ prefix. An
    // object called o_Unused is a real object whose rows need code, and a name ending in _old is
    // an ordinary name.
    EXPECT_TRUE(gametable::IsSpareRow("tsl_Script_Unused1236"));
    EXPECT_FALSE(gametable::IsSpareRow("tsl_Script_PeepLaser_old"));
    EXPECT_FALSE(gametable::IsSpareRow("tsl_Object_o_Unused_Step_0"));
}

// The game's own table: every row that is not spare has the game's code.
TEST(GameTable, EveryNamedRowHasTheGamesCode) {
    int32_t named = 0;
    for (int r = 0; r < kGameCodeRows; ++r) {
        if (gametable::IsSpareRow(g_GameCodeTable[r].name)) continue;
        ++named;
        EXPECT_TRUE(g_GameCodeRowDefined[r]) << "row " << r << " " << g_GameCodeTable[r].name;
    }
    std::printf("rows with the game's code: %d named rows of %d\n", named, kGameCodeRows);
    // Guards against passing for the wrong reason: if the spare test matched nearly everything,
    // the loop would check almost nothing. Half of 3555 is 1777 in whole numbers, so at least 1778
    // rows must have been looked at.
    EXPECT_GT(named, kGameCodeRows / 2);
}

// ---------------------------------------------------------------------------
// The fixed indices (fixed_indices.tsv), checked by the generator

const char* const kFixedHead = "# c\nkind\tindex\tname\twhere\n";
// Three objects at 0, 1 and 2, with the parent column the real table has as well. One case leaves
// that column out, so the check needs index and name alone.
const char* const kSmallObjects = "# objects\nindex\tname\tparent\n0\to_a\t-\n1\to_b\t-\n2\to_c\t-\n";

// Checks the comparison of stated indices with the tables that assign them. Code that uses such an
// index as a bare number goes wrong without an error when a row moves, so the message must name
// the line, the entry, what stands in its place now and where the name went.
TEST(GameTableFixedIndices, RefusesAMisplacedStatedIndexOnASmallManifest) {
    const gametable::Manifest m = SmallManifest();
    std::string error;
    const std::string good = std::string(kFixedHead) +
                             "script\t0\ttsl_Script_A\tbullets\n"
                             "script\t5\ttsl_Script_S5\tenemies (state value)\n"
                             "object\t1\to_b\tshop (object table)\n";
    EXPECT_TRUE(gametable::CheckFixedIndexTexts(good, m, kSmallObjects, error)) << error;

    struct Case {
        const char* what;
        std::string fixed, objects;
        std::vector<const char*> message;
    };
    // The cases fall into two groups. In the first the entry is well formed but a table disagrees
    // with it, and all disagreements are listed together. In the second the entry, its header or
    // the object table cannot be used as written, and the message points at the line.
    const Case cases[] = {
        {"a script away from its stated row",
         std::string(kFixedHead) + "script\t6\ttsl_Script_S5\tenemies (state value)\n", kSmallObjects,
         {"1 stated index does not hold",
          "fixed_indices.tsv line 3: script 6 tsl_Script_S5, stated in enemies (state value)",
          "scripts.tsv row 6 holds tsl_Script_S6", "tsl_Script_S5 is at 5"}},
        {"an object away from its stated index", std::string(kFixedHead) + "object\t2\to_b\tshop\n", kSmallObjects,
         {"fixed_indices.tsv line 3: object 2 o_b, stated in shop", "objects.tsv index 2 holds o_c", "o_b is at 1"}},
        {"the object table moved a stated object", std::string(kFixedHead) + "object\t1\to_b\tshop\n",
         "index\tname\n0\to_a\n1\to_c\n2\to_b\n", {"object 1 o_b", "objects.tsv index 1 holds o_c", "o_b is at 2"}},
        {"a stated script in no row", std::string(kFixedHead) + "script\t3\ttsl_Script_Nobody\tcombat\n", kSmallObjects,
         {"scripts.tsv row 3 holds tsl_Script_S3", "tsl_Script_Nobody is not in scripts.tsv"}},
        {"an object index past the table", std::string(kFixedHead) + "object\t9\to_a\tpickups\n", kSmallObjects,
         {"objects.tsv has no index 9", "o_a is at 0"}},
        {"every fault is listed", std::string(kFixedHead) + "script\t1\ttsl_Script_S2\thud\nobject\t0\to_c\thud\n",
         kSmallObjects, {"2 stated indices do not hold", "script 1 tsl_Script_S2", "object 0 o_c"}},
        {"a kind that is neither", std::string(kFixedHead) + "sprite\t1\ts_a\thud\n", kSmallObjects,
         {"fixed_indices.tsv line 3: kind \"sprite\""}},
        {"an index that is no number", std::string(kFixedHead) + "script\tx1\ttsl_Script_S1\thud\n", kSmallObjects,
         {"line 3: index \"x1\""}},
        {"a script index past the scripts", std::string(kFixedHead) + "script\t1466\ttsl_Script_S1\thud\n",
         kSmallObjects, {"script index 1466 is not a script row"}},
        {"a script name without the prefix", std::string(kFixedHead) + "script\t1\tPlayer\thud\n", kSmallObjects,
         {"bad script name \"Player\""}},
        {"two names for one index",
         std::string(kFixedHead) + "script\t1\ttsl_Script_S1\thud\nscript\t1\ttsl_Script_S2\tshop\n", kSmallObjects,
         {"line 4: script 1 is stated for both tsl_Script_S1 (line 3) and tsl_Script_S2"}},
        {"two indices for one name",
         std::string(kFixedHead) + "object\t1\to_b\thud\nobject\t2\to_b\tshop\n", kSmallObjects,
         {"line 4: object o_b is stated at both 1 (line 3) and 2"}},
        {"one entry twice", std::string(kFixedHead) + "script\t1\ttsl_Script_S1\thud\nscript\t1\ttsl_Script_S1\thud\n",
         kSmallObjects, {"script 1 tsl_Script_S1 is listed twice (first on line 3)"}},
        {"no where column", "kind\tindex\tname\nscript\t1\ttsl_Script_S1\n", kSmallObjects,
         {"the header must name the columns kind, index, name and where"}},
        {"objects out of place", good, "index\tname\n0\to_a\n2\to_b\n", {"objects.tsv line 3: object 1 missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(gametable::CheckFixedIndexTexts(c.fixed, m, c.objects, error));
        // Several parts are looked for instead of the whole message, so that its wording may
        // change around them; the failing part is printed beside the message to show which one was
        // missing.
        for (const char* part : c.message) EXPECT_NE(error.find(part), std::string::npos) << part << "\n" << error;
    }
}

// The three parsed lists that the check of the real files works on: the rows, the stated indices,
// and the object names by index.
struct RealFixedIndices {
    gametable::Manifest manifest;
    std::vector<gametable::FixedIndex> fixed;
    std::vector<std::string> objects;
};

// Parses the real manifest without comparing anything. A file that does not parse is recorded as a
// failure of the calling test, which then goes on with whatever has been read up to there.
RealFixedIndices LoadRealFixedIndices() {
    RealFixedIndices r;
    std::string error;
    EXPECT_TRUE(gametable::LoadManifest(GAME_MANIFEST_DIR, r.manifest, error)) << error;
    EXPECT_TRUE(gametable::ParseFixedIndices(ReadManifestFile("fixed_indices.tsv"), r.fixed, error)) << error;
    EXPECT_TRUE(gametable::ParseObjectNames(ReadManifestFile("objects.tsv"), r.objects, error)) << error;
    return r;
}

// Holds the real list of stated indices against the manifest, against the compiled table and
// against numbers typed here. The last part matters when an entry is deleted from the list: the
// other checks would then have nothing to compare and would pass.
TEST(GameTableFixedIndices, EveryIndexTheRealManifestStatesHolds) {
    const RealFixedIndices r = LoadRealFixedIndices();
    std::string error;
    // The same comparison runs twice, once on the lists parsed above and once from the folder,
    // which is the entry point that reads the files itself.
    EXPECT_TRUE(gametable::CheckFixedIndices(r.fixed, r.manifest, r.objects, error)) << error;
    EXPECT_TRUE(gametable::CheckFixedIndexFiles(GAME_MANIFEST_DIR, r.manifest, error)) << error;

    // The table the build generated agrees, row by row.
    int scripts = 0, objects = 0;
    for (const gametable::FixedIndex& f : r.fixed) {
        SCOPED_TRACE(f.name);
        // The code table has rows for scripts and events but none for objects, so an object's
        // index cannot be looked up in it. Objects are counted here, and their positions were
        // checked against the object table above.
        if (f.object) {
            ++objects;
            continue;
        }
        ++scripts;
        EXPECT_STREQ(g_GameCodeTable[f.index].name, f.name.c_str());
    }
    // Exact counts, so any line added to or removed from fixed_indices.tsv has to be followed by a
    // change here. The two add up to 1050 entries.
    EXPECT_EQ(scripts, 467);
    EXPECT_EQ(objects, 583);

    // Fixed entries that the manifest once did not hold.
    auto stated = [&](bool object, int index) -> std::string {
        // Scripts and objects are numbered apart from each other, so an index means something only
        // together with its kind. An index that is not stated gives an empty name, which then
        // fails the comparison with the expected one.
        for (const gametable::FixedIndex& f : r.fixed)
            if (f.object == object && f.index == index) return f.name;
        return "";
    };
    // The order of this list is the data: the name at position i belongs to script 421 + i.
    // Position 2, BulletDominatorDestroy, is row 423, and the last of the 40 is row 460. Inserting
    // a name in the middle shifts the expected row of all that follow.
    const char* const family[] = {
        "BulletDominatorCreate", "BulletDominator", "BulletDominatorDestroy", "BulletDominatorEndsCreate",
        "BulletDominatorEndsAnimEnd", "BulletDominatorPartCreate", "BulletDominatorPart", "BulletDominatorPartDraw",
        "BulletFrostbiteCreate", "BulletFrostbite", "BulletIcyCreate", "BulletIcy", "BulletPolarMGCreate",
        "BulletPolarMG", "BulletFractureGunCreate", "BulletFractureGun", "BulletSpoolCreate", "BulletSpool",
        "BulletSpoolAlarm0", "BulletSpoolAnimEnd", "BulletSwarmGunCreate", "BulletSwarmGun", "BulletVoidCreate",
        "BulletVoid", "BulletVoidPartCreate", "BulletVoidPart", "BulletBlitzCreate", "BulletBlitz",
        "BulletBlitzPartCreate", "BulletBlitzPart", "BulletMagneticGunCreate", "BulletMagneticGun",
        "BulletMagneticGunDestroy", "BulletMagneticGunPartCreate", "BulletMagneticGunPart", "BulletPiranhaCreate",
        "BulletPiranha", "BulletPiranhaEnd", "BulletPiranhaAlarm0", "BulletPiranhaDestroy"};
    for (int i = 0; i < 40; ++i) EXPECT_EQ(stated(false, 421 + i), std::string("tsl_Script_") + family[i]) << 421 + i;
    struct Entry {
        bool object;
        int index;
        const char* name;
    };
    // Single entries from different parts of the game, scripts first and then three objects. Each
    // must be stated in the list under exactly this kind, index and name.
    const Entry entries[] = {
        {false, 616, "tsl_Script_EnemyRoamState"},         {false, 617, "tsl_Script_EnemyGoToPlayerState"},
        {false, 622, "tsl_Script_EnemyTutorialState"},     {false, 541, "tsl_Script_EnemyStaticAttackState"},
        {false, 538, "tsl_Script_EnemyStaticCreate"},      {false, 539, "tsl_Script_EnemyStatic"},
        {false, 544, "tsl_Script_EnemyStaticEnd"},         {false, 548, "tsl_Script_EnemyStaticDraw"},
        {false, 105, "tsl_Script_ShopFanCreate"},          {false, 154, "tsl_Script_ShopEyesEnd"},
        {false, 201, "tsl_Script_SetDepth"},               {false, 654, "tsl_Script_SwampBossAppearState"},
        {false, 684, "tsl_Script_GraveyardBossDieState"},  {false, 732, "tsl_Script_DriedOutLakeBossAttackState"},
        {false, 766, "tsl_Script_DungeonBossFirstState"},  {false, 811, "tsl_Script_EvilTealIdleState"},
        {false, 1196, "tsl_Script_MainControllerAlarm0"},  {false, 61, "tsl_Script_DungeonBoulderCreate"},
        {false, 289, "tsl_Script_PlayerMoveState"},        {false, 1210, "tsl_Script_GameState"},
        {true, 432, "o_Player"},                           {true, 861, "o_MainController"},
        {true, 652, "o_Enemy"},
    };
    for (const Entry& e : entries) EXPECT_EQ(stated(e.object, e.index), e.name) << e.index;

    // Where an index is stated is named by the game's folders.
    const std::set<std::string> folders = {
        "controller", "run",         "generator",       "layouts",     "player",      "player_states", "aiming",
        "weapons",    "bullets",     "enemies",         "enemy_attacks", "enemy_kinds", "enemy_projectiles",
        "combat",     "items",       "pickups",         "effects",     "hud",         "main_menu",     "player_select",
        "settings",   "environments", "level_features", "shop",        "bosses",      "rift_creatures", "unlocks",
        "collection_log", "collection_log_pages", "menu_scene", "online", "tutorial", "credits"};
    for (const gametable::FixedIndex& f : r.fixed) {
        SCOPED_TRACE(f.name);
        // An empty text would give the loop below no part to look at and so pass unnoticed; this
        // check is what makes the column compulsory.
        ASSERT_FALSE(f.where.empty());
        std::istringstream parts(f.where);
        std::string part;
        // A text may name several places with semicolons between them, each a folder with an
        // optional remark. "enemies (state value)" is cut at its first space and leaves "enemies";
        // a part without a space is compared whole.
        while (std::getline(parts, part, ';')) {
            if (!part.empty() && part[0] == ' ') part.erase(0, 1);
            EXPECT_EQ(folders.count(part.substr(0, part.find(' '))), 1u) << part;
        }
    }
}

// Moves rows in copies of the real files and expects the check to notice. The small manifest shows
// how faults are worded; this shows that the real list covers the real tables, first for two
// scripts and then for two objects.
TEST(GameTableFixedIndices, TheCheckRefusesTheRealManifestWithAStatedRowMoved) {
    const std::string fixed = ReadManifestFile("fixed_indices.tsv");
    const std::string objects = ReadManifestFile("objects.tsv");
    auto swap = [](std::string text, const std::string& a, const std::string& b) {
        // Both pieces start with a line break, which ties the number to the start of its line:
        // "\n421\t" cannot match inside row 1421. The pieces must not overlap in the text, since
        // the part between them is copied by its length.
        const size_t i = text.find(a), j = text.find(b);
        EXPECT_NE(i, std::string::npos) << a;
        EXPECT_NE(j, std::string::npos) << b;
        std::string out = text.substr(0, std::min(i, j));
        // The lines may be given in either order. From here on `first` is the one that stands
        // earlier in the text, so the result can be put together from front to back.
        const std::string& first = i < j ? a : b;
        const std::string& second = i < j ? b : a;
        const size_t lo = std::min(i, j), hi = std::max(i, j);
        // Each line keeps its number and takes the other's name.
        auto renamed = [](const std::string& line, const std::string& from) {
            // The cut is at the first tab. With "\n421\t..." and "\n616\t..." this gives "\n421"
            // followed by the name of row 616. The numbers stay in sequence, so the table still
            // parses and only the names have changed places.
            return line.substr(0, line.find('\t')) + from.substr(from.find('\t'));
        };
        out += renamed(first, second) + text.substr(lo + first.size(), hi - lo - first.size()) +
               renamed(second, first) + text.substr(hi + second.size());
        return out;
    };
    gametable::Manifest m;
    std::string error;
    const std::string scripts = swap(ReadManifestFile("scripts.tsv"), "\n421\ttsl_Script_BulletDominatorCreate\n",
                                     "\n616\ttsl_Script_EnemyRoamState\n");
    // The changed table must parse, and it does: its rows are complete and no name is repeated. A
    // swap like this is invisible to the manifest checks, so the refusal that follows comes from
    // the stated indices alone.
    ASSERT_TRUE(gametable::ParseManifest(scripts, ReadManifestFile("events.tsv"), ReadManifestFile("variables.tsv"),
                                         ReadManifestFile("builtins.tsv"), m, error))
        << error;
    EXPECT_FALSE(gametable::CheckFixedIndexTexts(fixed, m, objects, error));
    // One swap breaks two entries, since each name now stands in the other's row. The message has
    // to count both and say what row 421 holds now.
    for (const char* part :
         {"2 stated indices do not hold", "script 421 tsl_Script_BulletDominatorCreate",
          "scripts.tsv row 421 holds tsl_Script_EnemyRoamState", "script 616 tsl_Script_EnemyRoamState"})
        EXPECT_NE(error.find(part), std::string::npos) << part << "\n" << error;

    // The real manifest is loaded again in place of the swapped one, so the next refusal can be
    // caused only by the object table.
    ASSERT_TRUE(gametable::LoadManifest(GAME_MANIFEST_DIR, m, error)) << error;
    // These pieces end with a tab instead of a line break, so just the two names change places.
    // The columns after the name stay with their row number.
    const std::string moved = swap(objects, "\n432\to_Player\t", "\n861\to_MainController\t");
    error.clear();
    EXPECT_FALSE(gametable::CheckFixedIndexTexts(fixed, m, moved, error));
    for (const char* part :
         {"object 432 o_Player", "objects.tsv index 432 holds o_MainController", "o_Player is at 861"})
        EXPECT_NE(error.find(part), std::string::npos) << part << "\n" << error;
}

// Looks at the header text the generator writes for other code to include: a constant for each
// script and event row, none for a spare one. Constants for spare rows would let code refer to a
// function that does nothing.
TEST(GameTableManifest, TheHeaderNamesScriptAndEventRowsButNoSpareRow) {
    const std::string last = std::to_string(gametable::kCodeRows - 1);
    // Rows 1466 to 3553 are ordinary, and the last one, 3554, is added by hand under the name
    // Unused. The set stays complete, which parsing requires, and has exactly one spare event.
    const std::string events =
        EventRows(gametable::kScriptRows, gametable::kCodeRows - 1) + last + "\tUnused\tOther\t" + last + "\n";
    gametable::Manifest m;
    std::string error;
    // The first script is called default, which is a C++ keyword and needs a changed name in the
    // header. The variable and built-in tables have a heading and no rows, which is accepted.
    ASSERT_TRUE(gametable::ParseManifest(ScriptRows(gametable::kScriptRows, "tsl_Script_default"), events, "name\n",
                                         "name\n", m, error))
        << error;
    const std::string header = gametable::WriteRefsHeader(m);
    const std::string unused = "Unused_Other_" + last;
    const std::string lines[] = {
        "inline constexpr int32_t default_ = 0;\n",
        "inline constexpr int32_t S7 = 7;\n",
        "inline constexpr int32_t o_A_Step_1466 = 1466;\n",
        "inline constexpr int32_t o_A_Step_3553 = 3553;\n",
    };
    for (const std::string& line : lines) EXPECT_NE(header.find(line), std::string::npos) << line;
    // Script rows are expected before event rows in the header. If the namespace were missing
    // altogether, its position would be the largest possible value and the comparison would fail
    // as well.
    EXPECT_LT(header.find("namespace game::row"), header.find("o_A_Step_1466"));
    EXPECT_EQ(header.find(unused), std::string::npos);
}

// The generator program of the build the test program belongs to: the build
// folder's tools/gametable/gametable, two levels above tests/game.
std::string GeneratorProgram() {
    char self[PATH_MAX];
    // readlink does not end its result with a null, so the text is built from the returned length.
    // A failed call returns -1 and leaves the path empty; the access check in the fixture's set-up
    // then reports a program that does not exist.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
    // Each round cuts the last part of the path. From /b/tests/game/prog it leaves /b/tests/game,
    // then /b/tests, then /b, which is the build folder. The test for an empty path stops the loop
    // before a search for a slash could fail.
    for (int up = 0; up < 3 && !exe.empty(); ++up) exe.erase(exe.rfind('/'));
    return exe + "/tools/gametable/gametable";
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed assert leaves just this helper: the test that called it is marked as failed but
    // goes on running. The helper returns void because the assert needs that.
    ASSERT_TRUE(out.good()) << path;
}

// The generated asset names are the indices the generated data file gives
// those names, at the first and last rows of each table and on a few the
// game names most.
TEST(GameTableAssets, TheNamesAreTheDataFilesIndices) {
    gameharness::GameHarness harness;
    gametest::UseGameTable(harness);
    harness.beforeFrame = [&](int32_t frame) {
        // The tables are there once the game is running, so one frame is enough. The run is two
        // frames long, and the frame test keeps the report from being written more than once.
        if (frame != 1) return;
        const std::pair<const char*, int32_t> objects[] = {{"o_MainController", game::object::o_MainController},
                                                           {"o_Player", game::object::o_Player},
                                                           {"o_item", game::object::o_item}};
        const std::pair<const char*, int32_t> sprites[] = {{"s_Player", game::sprite::s_Player},
                                                           {"s_door_next", game::sprite::s_door_next},
                                                           {"s_shop_ice_outline", game::sprite::s_shop_ice_outline}};
        const std::pair<const char*, int32_t> sounds[] = {
            {"snd_short_tone", game::sound::snd_short_tone},
            {"snd_custom_menu_ready", game::sound::snd_custom_menu_ready}};
        const auto report = [&](const char* name, int32_t found, int32_t index) {
            // Reports the difference between the index the engine finds and the generated
            // constant. A match gives 0 whatever the index is, so the expected text has no asset
            // numbers in it and stays the same when the tables grow.
            harness.Report(std::string(name) + " " + Num(found - index));
        };
        for (const auto& [name, index] : objects) report(name, Object_FindIndex(name), index);
        for (const auto& [name, index] : sprites) report(name, Sprite_FindIndex(name), index);
        for (const auto& [name, index] : sounds) report(name, Audio_FindSoundByName(name), index);
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
    EXPECT_EQ(
        harness.report,
        "o_MainController 0\no_Player 0\no_item 0\ns_Player 0\ns_door_next 0\ns_shop_ice_outline 0\nsnd_short_tone 0\n"
        "snd_custom_menu_ready 0\n");
}

// The generator program run on a small manifest and sources in a scratch folder.
class GameTableProgram : public e2e::ScratchFolderTest {
protected:
    // The one event row of the scratch manifest that has a real name. The sources in the tests
    // spell the number out in the function's name, so changing it here means changing them too.
    static constexpr int kNamedEvent = 1470;
    void SetUp() override {
        e2e::ScratchFolderTest::SetUp();
        // Checked before anything is written, so a generator that has not been built shows up as
        // its missing path and not as an odd exit code from the shell.
        ASSERT_EQ(::access(GeneratorProgram().c_str(), X_OK), 0) << GeneratorProgram();
        // Two named rows, the rest spare: a named row must have code.
        std::string scripts = kScriptsHead, events = kEventsHead;
        // The full number of rows is written although two are used, because the manifest is
        // refused when its script or event rows stop short.
        for (int r = 0; r < gametable::kScriptRows; ++r)
            scripts += std::to_string(r) + "\t" + (r == 0 ? "tsl_Script_A" : "tsl_Script_Unused" + std::to_string(r)) + "\n";
        for (int r = gametable::kScriptRows; r < gametable::kCodeRows; ++r)
            events += std::to_string(r) + "\t" + (r == kNamedEvent ? "o_A" : "Unused") + "\tStep\t" + std::to_string(r) + "\n";
        WriteText(dir_ + "/scripts.tsv", scripts);
        WriteText(dir_ + "/events.tsv", events);
        WriteText(dir_ + "/variables.tsv", "name\nhp\n");
        WriteText(dir_ + "/builtins.tsv", "name\tconsole\nabs\t0\n");
        WriteText(dir_ + "/objects.tsv", "index\tname\tparent\n0\to_A\t-\n");
        // The sprite's index is 3 and the sound's is 2, although each is the sole row of its
        // table. A generator that counted rows instead of reading the index column would give 0
        // and be noticed.
        WriteText(dir_ + "/sprites.tsv", "# sprites\nindex\tname\twidth\n3\ts_A\t16\n");
        WriteText(dir_ + "/sounds.tsv", "index\tname\tkind\n2\tsnd_A\ttone\n");
        WriteText(dir_ + "/fixed_indices.tsv", "kind\tindex\tname\twhere\nscript\t0\ttsl_Script_A\tcontroller\n");
    }

    // Runs the generator over the sources (written under the folder); its exit
    // code, with what it printed in `err`.
    int Run(const std::vector<std::pair<std::string, std::string>>& sources) {
        std::string list;
        // Each source is written to the folder and its full path added to a list, one path a line.
        // The generator gets the list as a file. The list is written anew by each call, so sources
        // left from an earlier call are not read again.
        for (const auto& [name, text] : sources) {
            WriteText(dir_ + "/" + name, text);
            list += dir_ + "/" + name + "\n";
        }
        WriteText(dir_ + "/sources.txt", list);
        // The arguments go by position: manifest folder, code table to write, reference header to
        // write, list of sources, media header to write. Error output goes to a file, which is the
        // source of the messages the tests compare.
        const std::string cmd = "'" + GeneratorProgram() + "' '" + dir_ + "' '" + dir_ + "/Table.cpp' '" + dir_ +
                                "/Refs.h' '" + dir_ + "/sources.txt' '" + dir_ + "/Media.h' 2>'" + dir_ + "/err.txt'";
        const int status = std::system(cmd.c_str());
        err = e2e::ReadFile(dir_ + "/err.txt");
        // The status from std::system is encoded and has to be unpacked. A program that did not
        // end by itself gives -1, which differs from both the 0 and the 1 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Looks for the code table alone and says nothing about the two headers. Files stay in the
    // folder between runs of one test, so a true result can come from an earlier run.
    bool Wrote() const { return ::access((dir_ + "/Table.cpp").c_str(), F_OK) == 0; }

    std::string err;
};

TEST_F(GameTableProgram, WritesTheTableOfFunctionsThatNameRows) {
    ASSERT_EQ(Run({{"A.cpp", std::string("ScriptValue* tsl_Script_A") + kScriptBody +
                                 "void tsl_Object_o_A_Step_1470" + kEventBody}}),
              0)
        << err;
    // A successful run must be silent, so anything the generator prints can be taken as a
    // complaint.
    EXPECT_EQ(err, "");
    const std::string table = e2e::ReadFile(dir_ + "/Table.cpp");
    // An entry holds the row's name, the script function and the event function, in that order. A
    // row fills one of the two and leaves the other null; a spare script row gets the placeholder
    // in the script position.
    EXPECT_NE(table.find("{\"tsl_Script_A\", tsl_Script_A, nullptr}"), std::string::npos);
    EXPECT_NE(table.find("{\"tsl_Object_o_A_Step_1470\", nullptr, tsl_Object_o_A_Step_1470}"), std::string::npos);
    EXPECT_NE(table.find("{\"tsl_Script_Unused1\", PlaceholderScript, nullptr}"), std::string::npos);
    const std::string refs = e2e::ReadFile(dir_ + "/Refs.h"), media = e2e::ReadFile(dir_ + "/Media.h");
    EXPECT_NE(refs.find("namespace game::event"), std::string::npos);
    // The assets by name, each in its kind's namespace, at the index its table
    // gives: the objects with the rows, the sprites and sounds apart.
    EXPECT_NE(refs.find("namespace game::object {\ninline constexpr int32_t o_A = 0;\n}"), std::string::npos) << refs;
    // The reference header must not carry the sprites. They go to the separate media header, which
    // is checked next for both the sprites and the sounds.
    EXPECT_EQ(refs.find("game::sprite"), std::string::npos);
    for (const char* entry : {"namespace game::sprite {\ninline constexpr int32_t s_A = 3;\n}",
                              "namespace game::sound {\ninline constexpr int32_t snd_A = 2;\n}"})
        EXPECT_NE(media.find(entry), std::string::npos) << entry << "\n" << media;
}

// An asset table whose rows do not give each asset an index and a name of its own is refused.
TEST(GameTableAssets, EveryRowNeedsAnIndexAndANameOfItsOwn) {
    const struct {
        const char* text;
        const char* error;  // "" when it reads
    } cases[] = {
        {"index\tname\n0\to_A\n5\to_B\n", ""},
        {"index\tname\nx\to_A\n", "objects.tsv: a row without an index and a name"},
        {"index\tname\n-1\to_A\n", "objects.tsv: a row without an index and a name"},
        {"index\tname\n0\n", "objects.tsv: a row without an index and a name"},
        {"index\tname\n0\to_A\n1\to_A\n", "objects.tsv: \"o_A\" is no name of its own"},
        {"index\tname\n0\to-A\n", "objects.tsv: \"o-A\" is no name of its own"},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, int>> names;
        std::string error;
        // An empty expected message marks the text that must be read. The message is then compared
        // as a whole, which for that text also means that nothing may be written to it on success.
        EXPECT_EQ(gametable::ParseAssetNames(c.text, "objects.tsv", names, error), *c.error == 0) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::vector<std::pair<std::string, int>> names;
    std::string error;
    ASSERT_TRUE(gametable::ParseAssetNames("index\tname\n0\to_A\n5\to_B\n", "objects.tsv", names, error));
    // Index 1 to 4 are absent between the two rows and that is accepted: the indices come from the
    // column as they are, in contrast to the object table of the fixed indices, where a gap is
    // refused.
    EXPECT_EQ(names, (std::vector<std::pair<std::string, int>>{{"o_A", 0}, {"o_B", 5}}));
}

// The scan for asset numbers typed by hand: a number where a sprite, sound or
// object is meant is refused with where it stands and what meant it; the
// manifest's name, none (-1, -4), 0 and an offset from a name pass.
TEST(GameTableAssetNumbers, RefusesANumberWhereAnAssetIsMeantAndPassesItsName) {
    gametable::AssetRules rules;
    std::string error;
    // The third column lists what each argument holds, in order, with a dash for one that is no
    // asset. "- - - object" makes the fourth argument of instance_create_depth an object; abs has
    // no third column and so no asset arguments.
    ASSERT_TRUE(gametable::ReadBuiltinAssets("name\tconsole\tassets\nabs\t0\ndraw_sprite\t0\tsprite\n"
                                             "instance_create_depth\t0\t- - - object\n",
                                             rules, error))
        << error;
    // Only sound_hit is marked here. The cases also use sprite_index, which no table in this test
    // mentions, so the scan must know the engine's own asset variables by itself.
    ASSERT_TRUE(gametable::ReadVariableAssets("name\tasset\nhp\nsound_hit\tsound\n", rules, error)) << error;
    // The parameters of a script call are given in order and by name, because a call can be
    // written either way: {.sound = 422} is matched by the name and {423, 10} by the position.
    rules.scriptParameters["PlaySound"] = {{"sound", gametable::AssetKind::Sound}, {"priority", gametable::AssetKind::None}};
    // Positions count from 1. In the first case the second line is "    Set(self,
    // var::sprite_index, 2330);", where the number starts at character 34, hence "2:34". A number
    // reached through a constant is reported where it is typed, with the constant named after
    // "through".
    const struct {
        const char* what;
        const char* source;
        const char* refused;  // each refusal's line:column, number and what meant it; "" when all pass
    } cases[] = {
        {"a sprite written to sprite_index", "void F() {\n    Set(self, var::sprite_index, 2330);\n}\n",
         "2:34 sprite 2330 (sprite_index)"},
        {"its name", "void F() {\n    Set(self, var::sprite_index, game::sprite::s_rift_crow_idle);\n}\n", ""},
        {"none", "void F() { SetOf(p, var::mask_index, -1); Set(self, var::object_index, 0); }\n", ""},
        {"a choice",
         "void F() { Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, 3304.0, s_b)); }\n",
         "1:83 sprite 3304.0 (sprite_index (choose))"},
        {"a built-in's argument",
         "void F() { BuiltinReal(self, other, builtin::instance_create_depth, 40, 30, 0, 123);\n"
         "           Builtin(self, other, r, builtin::draw_sprite, 997, 0, 40, 30); }\n",
         "1:80 object 123 (instance_create_depth argument 4) 2:58 sprite 997 (draw_sprite argument 1)"},
        {"a typed entry's parameter",
         "void F() { settings::PlaySound(self, other, r, {.sound = 422, .priority = 10});\n"
         "           PlaySound(self, other, r, {423, 10}); }\n",
         "1:58 sound 422 (PlaySound .sound) 2:39 sound 423 (PlaySound .sound)"},
        {"a variable the manifest marks", "void F() { Set(self, var::sound_hit, 603); Set(self, var::hp, 603); }\n",
         "1:38 sound 603 (sound_hit)"},
        {"a constant that reaches one",
         "constexpr double kShot = 422, kPriority = 10;\n"
         "void F() { settings::PlaySound(self, other, r, {.sound = kShot, .priority = kPriority}); }\n",
         "1:26 sound 422 (PlaySound .sound through kShot)"},
        {"a table row that reaches one",
         "struct Kind {\n    double lives, idle;\n};\nconstexpr Kind kTable[] = {{3, 1632}, {5, 1642}};\n"
         "void F(int i) {\n    const Kind& k = kTable[i];\n    Set(self, var::sprite_index, k.idle);\n"
         "    Set(self, var::hp, k.lives);\n}\n",
         "4:32 sprite 1632 (sprite_index through k through kTable) 4:43 sprite 1642 (sprite_index through k through "
         "kTable)"},
        {"a column whose type says it holds one",
         "struct Looks {\n    game::SpriteIndex sprite;\n    double speed;\n    game::SoundIndex sounds[2];\n};\n"
         "const Looks kLooks[] = {{997, 3, {422, game::sound::snd_pistol_hit}}, {.sprite = game::sprite::s_pistol, "
         ".speed = 2}};\n",
         "6:26 sprite 997 (kLooks.sprite) 6:35 sound 422 (kLooks.sounds)"},
        {"a field whose type says it holds one, in braces after the name",
         "struct Hint {\n    const char* key;\n    game::SpriteIndex glyph, console;\n    double a;\n};\n"
         "inline const Hint kGo{\"go\", 3445, game::sprite::s_hint_key_k, 22};\n"
         "inline const Hint kNone{\"none\", -4, 0, 3469};\n",
         "6:29 sprite 3445 (kGo.glyph)"},
        {"a field named for what it holds, in a list of rows",
         "struct Row {\n    const char* name;\n    std::function<void(int)> act;\n    double hitSound, count;\n"
         "    int32_t object, soundLine;\n};\n"
         "const std::vector<Row> kRows = {{\"a\", {}, 624, 3, 811, 281}, {\"b\", {}, -1, 4, 0, 7}};\n",
         "7:43 sound 624 (kRows.hitSound) 7:51 object 811 (kRows.object)"},
        {"a designated field after fields given in braces and a nested type",
         "struct Effect {\n    double speed;\n};\nstruct Kind {\n    Effect wall{}, end{};\n"
         "    struct Part {\n        double x;\n    };\n    Part part;\n    double hitSound = -1;\n};\n"
         "constexpr Kind kKind{.wall = {.speed = 2}, .part = {3}, .hitSound = 640};\n",
         "12:69 sound 640 (kKind.hitSound)"},
        {"a helper called without its defaulted parameter",
         "inline void Hiss(CInstance* self, double sound, double priority = 15) {\n"
         "    settings::PlaySound(self, other, r, {.sound = sound, .priority = priority});\n}\n"
         "void F() { Hiss(self, 603); Hiss(self, 604, 2); }\n",
         "4:23 sound 603 (Hiss argument 2) 4:40 sound 604 (Hiss argument 2)"},
        {"a comparison",
         "bool F() { return Eq(Get(self, var::sprite_index), 2329) || Get(self, var::sprite_index) == 7; }\n",
         "1:52 sprite 2329 (sprite_index compared) 1:93 sprite 7 (sprite_index compared)"},
        {"a variable or field named for what it holds",
         "void F(const Start& s, double hitSprite, double sounds) {\n"
         "    if (s.sound == 369 || Eq(hitSprite, 3309) || s.count == 4 || Eq(sounds, 5)) return;\n}\n",
         "2:20 sound 369 (sound compared) 2:41 sprite 3309 (hitSprite compared)"},
        {"a local that holds a read",
         "void F() {\n    const double sprite = Get(self, var::sprite_index);\n    if (Eq(sprite, 2329)) return;\n"
         "    if (sprite == 7 || Eq(Get(self, var::image_index), 2330)) return;\n}\n"
         "void G(double frame) { Eq(frame, 2331); }\n",
         "3:20 sprite 2329 (sprite (sprite_index) compared) 4:19 sprite 7 (sprite (sprite_index) compared)"},
        {"a range of assets",
         "void F(double sprite, const Seen& s) {\n    if (sprite >= 3600 && sprite <= 3603) return;\n"
         "    if (s.sound < 400 || 402 < s.sound || sprite > 0 || sprite < -1) return;\n}\n",
         "2:19 sprite 3600 (sprite compared) 2:37 sprite 3603 (sprite compared) 3:19 sound 400 (sound compared) 3:26 "
         "sound 402 (sound compared)"},
        {"a range by name, a scale and an array's size",
         "std::array<double, 3> sprite;\nbool F(double sprite, double k) {\n"
         "    return (sprite >= game::sprite::s_a && sprite <= game::sprite::s_a + 3) || sprite > 3 * k;\n}\n",
         ""},
        {"a loop over assets", "void F() { for (int32_t sound = 883; sound <= 893; ++sound) Play(sound); }\n",
         "1:33 sound 883 (sound from) 1:47 sound 893 (sound compared)"},
        {"a local given one",
         "void F() {\n    double last = -1, pick = game::sound::snd_a;\n    for (;;) {\n"
         "        const double ms = Get(self, var::sprite_index);\n        if (last != 2186 || Eq(pick, 422)) return;\n"
         "        last = ms;\n    }\n}\nvoid G(double last) { if (last == 2186) return; }\n",
         "5:21 sprite 2186 (last (holds a sprite) compared) 5:38 sound 422 (pick (holds a sound) compared)"},
        {"the game's own choice helper",
         "void F() { Set(self, var::sprite_index, rift_shots::Choose(self, other, 2364, game::sprite::s_b)); }\n",
         "1:73 sprite 2364 (sprite_index (Choose))"},
        {"an offset from a name",
         "void F(double d) { Builtin(self, other, r, builtin::draw_sprite, game::sprite::s_digits + 3, d, 4, 5); }\n",
         ""},
        {"words and texts", "// Set(self, var::sprite_index, 2330);\nconst char* k = \"builtin::draw_sprite, 997\";\n",
         ""},
    };
    for (const auto& c : cases) {
        std::string refused;
        // Puts all refusals of a source into one line, in the order the scan returns them.
        // Comparing the whole line catches a number that is wrongly refused as well as one that is
        // missed.
        for (const gametable::AssetLiteral& a : gametable::FindAssetLiterals({{"game/x/F.cpp", c.source}}, rules))
            refused += std::string(refused.empty() ? "" : " ") + std::to_string(a.line) + ":" + std::to_string(a.column) +
                       " " + gametable::AssetWord(a.kind) + " " + a.number + " (" + a.where + ")";
        EXPECT_EQ(refused, c.refused) << c.what;
    }
    // A constant a header declares is found where a file that includes it uses it.
    const auto found = gametable::FindAssetLiterals(
        {{"game/x/Sprites.h", "constexpr double kIdle = 2336;\n"},
         {"game/x/F.cpp", "#include \"game/x/Sprites.h\"\nvoid F() { Set(self, var::sprite_index, kIdle); }\n"}},
        rules);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(gametable::DescribeAssetLiterals(found),
              "game/x/Sprites.h:1:26: the sprite 2336 is typed by hand (sprite_index through kIdle): name it by its "
              "manifest name (game::sprite::...)\n");
    // A word in the asset column that is none of the known kinds is an error and not taken as "no
    // asset". Otherwise a misspelt word would quietly switch the check off for that argument.
    EXPECT_FALSE(gametable::ReadBuiltinAssets("name\tconsole\tassets\ndraw_sprite\t0\tpicture\n", rules, error));
    EXPECT_EQ(error, "builtins.tsv: draw_sprite: \"picture\" is none of sprite, sound, object and -");
}

// The build's own run of the generator reads the game's and its tests'
// sources from the checked list and stops on a number typed where an asset
// is meant, naming the file, the line and the asset; the manifest's name passes.
TEST_F(GameTableProgram, TheBuildRefusesANumberTypedWhereASpriteOrSoundIsMeant) {
    // the layout of the project: the manifest in game/manifest, the paths reported from the root
    const std::string manifest = dir_ + "/game/manifest";
    ASSERT_EQ(std::system(("mkdir -p '" + manifest + "' '" + dir_ + "/game/x' '" + dir_ + "/tests/game'").c_str()), 0);
    // The fixture wrote the manifest straight into the scratch folder; here it moves to where the
    // project keeps it. The variable and built-in tables are written afresh below, because this
    // test needs their asset columns.
    for (const char* file :
         {"scripts.tsv", "events.tsv", "objects.tsv", "sprites.tsv", "sounds.tsv", "fixed_indices.tsv"})
        ASSERT_EQ(std::rename((dir_ + "/" + file).c_str(), (manifest + "/" + file).c_str()), 0) << file;
    WriteText(manifest + "/variables.tsv", "name\tasset\nhp\nsound_hit\tsound\n");
    WriteText(manifest + "/builtins.tsv", "name\tconsole\tassets\nabs\t0\ndraw_sprite\t0\tsprite\n");
    WriteText(manifest + "/script_calls.tsv", "# none\n");
    const std::string code =
        std::string("ScriptValue* tsl_Script_A") + kScriptBody + "void tsl_Object_o_A_Step_1470" + kEventBody;
    WriteText(dir_ + "/game/x/A.cpp", code);
    // The test source is left out of this list and appears only in the list of checked files. It
    // is scanned for typed numbers but gives no functions to the table.
    WriteText(dir_ + "/sources.txt", dir_ + "/game/x/A.cpp\n");
    const auto run = [&](const std::string& test) {
        WriteText(dir_ + "/tests/game/test_x.cpp", test);
        WriteText(dir_ + "/checked.txt", dir_ + "/game/x/A.cpp\n" + dir_ + "/tests/game/test_x.cpp\n");
        // Two arguments follow the usual five: the root folder, which is taken off the reported
        // paths, and the list of files to check. Run in the fixture leaves both out, so the other
        // tests work without this check.
        const std::string cmd = "'" + GeneratorProgram() + "' '" + manifest + "' '" + dir_ + "/Table.cpp' '" + dir_ +
                                "/Refs.h' '" + dir_ + "/sources.txt' '" + dir_ + "/Media.h' '" + dir_ + "' '" + dir_ +
                                "/checked.txt' 2>'" + dir_ + "/err.txt'";
        const int status = std::system(cmd.c_str());
        err = e2e::ReadFile(dir_ + "/err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The typed 3 and 2 are the very indices of s_A and snd_A in the scratch manifest. The numbers
    // are right and are refused all the same, since the rule is about how an asset is written and
    // not about its value.
    EXPECT_EQ(run("void T() {\n    Builtin(self, other, r, builtin::draw_sprite, 3, 0, 40, 30);\n"
                  "    Set(self, var::sound_hit, 2);\n}\n"),
              1);
    EXPECT_EQ(
        err,
        "gametable: tests/game/test_x.cpp:2:51: the sprite 3 is typed by hand (draw_sprite argument 1): name it by "
        "its manifest name (game::sprite::...)\n"
        "gametable: tests/game/test_x.cpp:3:31: the sound 2 is typed by hand (sound_hit): name it by its manifest "
        "name (game::sound::...)\n");
    // This has to come before the second run, which succeeds and leaves a table in the same
    // folder.
    EXPECT_FALSE(Wrote());
    EXPECT_EQ(run("void T() {\n    Builtin(self, other, r, builtin::draw_sprite, game::sprite::s_A, 0, 40, 30);\n"
                  "    Set(self, var::sound_hit, game::sound::snd_A);\n}\n"),
              0)
        << err;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(Wrote());
}

// The same faults as in the tests of the parts, now through the real program: each must end with
// exit code 1, a message that starts with the program's name, and no table. The cases share one
// folder, which works because none of them may write a table.
TEST_F(GameTableProgram, RefusesAFunctionThatNamesNoRowOrARowTwiceOrOnlyRunsItsParentsEvent) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> sources;
        std::vector<std::string> messageParts;  // the file and the name
    };
    const std::string script = std::string("ScriptValue* tsl_Script_A") + kScriptBody;
    const Case cases[] = {
        {"misspelt",
         {{"Typo.cpp", std::string("ScriptValue* tsl_Script_S01") + kScriptBody}},
         {"/Typo.cpp: tsl_Script_S01 names no row"}},
        {"twice",
         {{"One.cpp", script}, {"Two.cpp", script}},
         {"tsl_Script_A is defined 2 times", "/One.cpp and ", "/Two.cpp"}},
        {"a named row without code",
         {{"A.cpp", script}},
         {"row 1470 tsl_Object_o_A_Step_1470 has no code: write it, or name the row Unused"}},
        {"only the parent's event",
         {{"Parent.cpp", "void tsl_Object_o_A_Step_1470(CInstance* self, CInstance* other) {\n"
                         "    script::Frame frame(__func__);\n    event_rows::Inherited(self, other);\n}\n"}},
         {"/Parent.cpp: tsl_Object_o_A_Step_1470 only runs its parent's event", "make its row Unused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.sources), 1);
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the output begins with the program's name.
        EXPECT_EQ(err.rfind("gametable: ", 0), 0u) << err;
        for (const std::string& part : c.messageParts) EXPECT_NE(err.find(part), std::string::npos) << err;
        EXPECT_FALSE(Wrote());  // nothing half-made is left for the build to compile
    }
}

TEST(GameTableEvents, EachKindHasTheNumberTheEngineDispatchesItUnder) {
    // The numbers as the data file stores them, kept here rather than taken
    // from the engine, so a wrong one in the shared table shows.
    const std::pair<const char*, int32_t> cases[] = {
        {"Create", 0},     {"Destroy", 1}, {"Alarm", 2},     {"Step", 3},     {"Collision", 4},
        {"Keyboard", 5},   {"Mouse", 6},   {"Other", 7},     {"Draw", 8},     {"KeyPress", 9},
        {"KeyRelease", 10}, {"CleanUp", 12}, {"Gesture", 13}, {"PreCreate", 14},
        {"Tick", -1},      {"step", -1},   {"", -1},         {"Step ", -1},
    };
    // The last four names have no number and must give -1. They show that the look-up wants the
    // exact word: another case, an empty text or a trailing space does not match.
    for (const auto& [name, number] : cases) EXPECT_EQ(gametable::EventKindNumber(name), number) << name;
    // Fourteen kinds are listed above with a number, and 11 is not among the numbers. The size
    // check makes sure that a kind added to the shared table has to be added here too.
    EXPECT_EQ(std::size(gametable::kEventKinds), 14u);
}

TEST(GameTableScan, KeywordsBecomeIdentifiers) {
    // A keyword gets an underscore at its end and other names stay as they are. This is the rule
    // behind the constant default_ that the header test expects for a script named default.
    EXPECT_EQ(gametable::Ident("default"), "default_");
    EXPECT_EQ(gametable::Ident("state"), "state");
}

}  // namespace game_table
