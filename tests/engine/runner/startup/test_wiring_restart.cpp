// Restarts and the game end as a game sees them: a persistent instance
// carried out of a game that restarts the runner into another (-exit), with
// and without the collector; the game-end code list running once; a blocked
// game end doing nothing; a game launching another with dad_player_run, which
// reaches its launcher's save area and, failing, ends so the launcher runs
// again; FreeType's library made once for every game of the run.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/datafile/GameHeader.h"
#include "engine/draw/FrameDraw.h"
#include "engine/font/Font.h"
#include "engine/room/RoomSwitch.h"
#include "tools/datafile/BytecodeAssembler.h"

namespace wiring_restart {

// ---------------------------------------------------------------------------
// A persistent instance across a restart into another game

int g_starts = 0;        // Game Start events seen (one per game)
int g_keeperSteps = 0;   // steps of the persistent instance, over both games
int g_carriedAtStart = -1;

void KeeperGameStart(CInstance*, CInstance*) {
    ++g_starts;
    g_carriedAtStart = RoomSwitch_CarriedCount();
}

void KeeperStep(CInstance*, CInstance*) {
    ++g_keeperSteps;
    // The first room hands over to the second, which ends the game.
    if (Runner_CurrentRoomIndex() == 0) {
        PendingRoom = 1;
    } else {
        rungame::EndGame(10 + g_starts);
    }
}

class RestartWiring : public rungame::RunnerGameTest, public ::testing::WithParamInterface<bool> {};
class RestartWiringDisplay : public rungame::RunnerGameTest {};

// The game ends holding carried copies of its persistent instance; the runner
// frees them before its object definitions, so the next game (the same file
// again through -exit) starts clean, and nothing is freed twice when the
// collector also frees its objects at shut-down.
TEST_P(RestartWiring, CarriedCopiesAreFreedAtShutDownBeforeTheNextGame) {
    g_starts = g_keeperSteps = 0;
    g_carriedAtStart = -1;
    rungame::g_linkVariableCount = 4;
    if (GetParam()) desc.header.infoFlags |= kInfoNewRuntime;
    ObjectDesc& keeper =
        AddObject("o_keeper", {{kEventOther, kOtherGameStart, KeeperGameStart}, {kEventStep, 0, KeeperStep}});
    keeper.persistent = true;
    RoomDesc& first = AddRoom("r_first");
    Place(first, "o_keeper", 10, 10);
    AddRoom("r_second");

    EXPECT_EQ(Run({"-exit", dir_ + "/game.win"}), 12) << output;
    EXPECT_EQ(g_starts, 2);
    EXPECT_EQ(g_keeperSteps, 4) << "two rooms in each game";
    EXPECT_EQ(g_carriedAtStart, 0);
    EXPECT_EQ(RoomSwitch_CarriedCount(), 0) << "the last game's carried copies were freed at its shut-down";
}

INSTANTIATE_TEST_SUITE_P(Collector, RestartWiring, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// ---------------------------------------------------------------------------
// The display defaults of each game

BuiltinRefEntry g_guiRefs[] = {{"display_set_gui_size", -7}, {"display_set_gui_maximise", -7},
                               {"display_get_gui_width", -7}};
int g_guiStarts = 0;
std::string g_guiSeen;  // the GUI settings each game's first step found

void GuiGameStart(CInstance*, CInstance*) { ++g_guiStarts; }
void GuiStep(CInstance* self, CInstance*) {
    const FrameState& s = Frame_State();
    g_guiSeen += "game " + std::to_string(g_guiStarts) + ": size " + std::to_string(int(s.guiWidth)) + " x " +
                 std::to_string(int(s.guiHeight)) + " maximise " + std::to_string(s.guiMaximise) + " scale " +
                 std::to_string(s.guiMaxScaleX) + " offsets " + (s.guiOffsetX == kGuiOffsetUnset ? "unset" : "set") +
                 (s.guiOffsetY == kGuiOffsetUnset ? " unset" : " set") + " port scale " +
                 std::to_string(s.portScaleX) + "; ";
    // The first game asks for a GUI of its own; the second ends the run.
    if (g_guiStarts == 1) {
        rungame::CallBoundReal(g_guiRefs[0], self, {320, 180});
        rungame::CallBoundReal(g_guiRefs[1], self, {2, 3, 5, 6});
        rungame::EndGame(0);
    } else {
        rungame::EndGame(20 + g_guiStarts);
    }
}

// A game returned to through -exit starts from the display defaults, not
// with the GUI the game before it asked for.
TEST_F(RestartWiringDisplay, AGameStartedAgainFindsTheDisplayDefaultsNotTheLastGamesGui) {
    g_guiStarts = 0;
    g_guiSeen.clear();
    rungame::BindBuiltinRefs(g_guiRefs);
    AddObject("o_gui", {{kEventOther, kOtherGameStart, GuiGameStart}, {kEventStep, 0, GuiStep}});
    Place(AddRoom("r_gui"), "o_gui", 10, 10);
    EXPECT_EQ(Run({"-exit", dir_ + "/game.win"}), 22) << output;
    const std::string defaults = "size -1 x -1 maximise 0 scale 1.000000 offsets unset unset port scale 1.000000; ";
    EXPECT_EQ(g_guiSeen, "game 1: " + defaults + "game 2: " + defaults);
}

// ---------------------------------------------------------------------------
// The game-end code list

int g_endCodeRuns = 0;
int g_gameStarts = 0;
int g_frame = 0;

void EndCode(CInstance*, CInstance*) { ++g_endCodeRuns; }
void CountStart(CInstance*, CInstance*) { ++g_gameStarts; }

// First game: game_end, then game_restart in the same step (the restart wins).
// Second game: game_end again.
void EndThenRestart(CInstance*, CInstance*) {
    ++g_frame;
    if (g_gameStarts == 1 && g_frame == 2) {
        rungame::EndGame(1);
        Command_RestartGame();
    } else if (g_gameStarts == 2) {
        rungame::EndGame(2);
    }
}

class GameEndWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_endCodeRuns = g_gameStarts = g_frame = 0;
        GameEndBlocked = false;
        desc.gameEndCode = std::vector<std::string>{Event("tsl_Object_o_end_Other_0", EndCode)};
    }
    void TearDown() override {
        GameEndBlocked = false;
        RunnerGameTest::TearDown();
    }
};

// The game-end code runs once per process, also when the game restarts
// after it ran and ends again.
TEST_F(GameEndWiring, TheGameEndCodeRunsOnceAlsoAcrossARestart) {
    AddObject("o_ender", {{kEventOther, kOtherGameStart, CountStart}, {kEventStep, 0, EndThenRestart}});
    Place(AddRoom("r_one"), "o_ender", 10, 10);

    EXPECT_EQ(Run(), 2) << output;
    EXPECT_EQ(g_gameStarts, 2) << "the restart won over the end";
    EXPECT_EQ(g_endCodeRuns, 1);
}

int g_endsAsked = 0;

// game_end while the game end is blocked, then once it is not.
void BlockedEnd(CInstance*, CInstance*) {
    ++g_frame;
    if (g_frame == 1) GameEndBlocked = true;
    if (g_frame == 5) GameEndBlocked = false;
    if (g_frame <= 5) {
        ++g_endsAsked;
        rungame::EndGame(g_frame);
    }
}

// While blocked, the game end does nothing: no end code, no end of the game.
TEST_F(GameEndWiring, ABlockedGameEndDoesNothing) {
    g_endsAsked = 0;
    AddObject("o_ender", {{kEventStep, 0, BlockedEnd}});
    Place(AddRoom("r_one"), "o_ender", 10, 10);

    EXPECT_EQ(Run(), 5) << output;
    EXPECT_EQ(g_frame, 5) << "the game ended only after the block was lifted";
    EXPECT_EQ(g_endsAsked, 5);
    EXPECT_EQ(g_endCodeRuns, 1);
}

// ---------------------------------------------------------------------------
// A game launched by another (dad_player_run)

// The launcher's Step: on its first start it launches child.win with the save
// folder "kid" once; started again (its child has ended) it says so and ends
// with no exit code of its own. After 500 frames it gives up with code 9.
const char* kLauncherStep =
    "push.v self.frames\npush.i 1\nadd.i.v\npop.v.v self.frames\n"
    "push.v self.frames\npush.i 500\nset.i.v gt\nbf counted\n"
    "push.i 9\nconv.i.v\ncall.i game_end(1)\npopz.v\nb done\n"
    "counted:\n"
    "call.i dad_player_restarted(0)\nconv.v.b\nbt back\n"
    "push.v self.launched\nconv.v.b\nbt done\n"
    "push.i 1\nconv.i.v\npop.v.v self.launched\n"
    "push.i 0\nconv.i.v\npush.i 0\nconv.i.v\npush.s \"kid\"\nconv.s.v\npush.s \"child.win\"\nconv.s.v\n"
    "call.i dad_player_run(4)\npopz.v\nb done\n"
    "back:\n"
    "push.s \"back in the launcher\"\nconv.s.v\ncall.i show_debug_message(1)\npopz.v\n"
    "call.i game_end(0)\npopz.v\n"
    "done:\n";

class LaunchWiring : public rungame::BytecodeGameTest {
protected:
    void SetUp() override {
        BytecodeGameTest::SetUp();
        // The save areas lie outside the games' folder, so no name inside
        // them counts as the bundle's.
        saves_ = dir_ + "_saves";
        ASSERT_EQ(::mkdir(saves_.c_str(), 0700), 0);
        dataHome_.Set(saves_);
        Entry(&link, "tsl_Object_o_launcher_Create_0", "push.i 0\nconv.i.v\npop.v.v self.launched\n"
                                                       "push.i 0\nconv.i.v\npop.v.v self.frames\n");
        Entry(&link, "tsl_Object_o_launcher_Step_0", kLauncherStep);
        ObjectDesc& launcher = AddObject("o_launcher");
        On(launcher, kEventCreate, 0, "tsl_Object_o_launcher_Create_0");
        On(launcher, kEventStep, 0, "tsl_Object_o_launcher_Step_0");
        Place(AddRoom("r_launcher"), "o_launcher", 0, 0);
        desc.bytecode = link;
    }
    void TearDown() override {
        dataHome_.Restore();
        EXPECT_EQ(std::system(("rm -rf '" + saves_ + "'").c_str()), 0);
        BytecodeGameTest::TearDown();
    }

    // Assembles an entry into a link and names its code row.
    static void Entry(BytecodeLinkDesc* into, const std::string& name, const std::string& text,
                      std::vector<std::string>* rows = nullptr) {
        AsmResult r;
        ASSERT_TRUE(Bytecode_Assemble(text, &r)) << name << ": " << r.error;
        Bytecode_AddEntry(into, name, r, 4, 0);
        if (rows)
            rows->push_back(name);
        else
            rungame::g_rowNames.push_back(name);
    }

    // Writes child.win beside the launcher: one instance whose Create runs
    // `create`; `patch` may change the child's link records first.
    void WriteChild(const std::string& create, const std::function<void(BytecodeLinkDesc&)>& patch = nullptr) {
        GameDescription child;
        child.header.gameName = "child";
        child.header.projectName = "child";
        child.header.gameSpeed = 1000.0f;
        child.header.infoFlags = kInfoNewRuntime;
        BytecodeLinkDesc code;
        Entry(&code, "tsl_Object_o_child_Create_0", create, &child.codeNames);
        if (patch) patch(code);
        child.bytecode = code;
        ResourceSections parts;
        ObjectDesc object;
        object.name = "o_child";
        ObjectEventDesc event;
        event.type = kEventCreate;
        event.code = CodeRef("tsl_Object_o_child_Create_0");
        object.events.push_back(event);
        parts.objects.push_back(object);
        RoomDesc room;
        room.name = "r_child";
        room.speed = 1000;
        RoomInstanceDesc instance;
        instance.object = ResourceRef("o_child");
        instance.id = static_cast<int32_t>(child.header.lastInstanceId) + 1;
        room.instances.push_back(instance);
        parts.rooms.push_back(room);
        child.header.roomOrder.push_back("r_child");
        AddResourceSections(child, parts);
        childPath = dir_ + "/child.win";
        std::string errors;
        ASSERT_TRUE(WriteGameDataFile(child, childPath, &errors)) << errors;
    }

    bool Said(const std::string& text) const { return output.find(text) != std::string::npos; }

    std::string saves_;
    std::string childPath;

private:
    rungame::DataHomeOverride dataHome_;
};

// The launched game has a save area of its own (the folder it was given),
// and still reaches its launcher's by full paths; then the launcher runs again.
TEST_F(LaunchWiring, ALaunchedGameReachesItsLaunchersSaveArea) {
    const std::string parentFile = saves_ + "/wiring/from_child.txt";
    WriteChild("push.s \"" + parentFile + "\"\nconv.s.v\ncall.i file_text_open_write(1)\npop.v.v self.file\n"
               "push.s \"hello\"\nconv.s.v\npush.v self.file\ncall.i file_text_write_string(2)\npopz.v\n"
               "push.v self.file\ncall.i file_text_close(1)\npopz.v\n"
               "call.i game_end(0)\npopz.v\n");
    EXPECT_EQ(RunInChild(), 0) << output;
    EXPECT_TRUE(Said("back in the launcher")) << output;
    EXPECT_EQ(e2e::ReadFile(parentFile), "hello") << output;
}

// A name the launched game's bytecode uses that nothing resolves: the abort
// box (a variable record's as a runtime error), then the game ends with exit
// code 0 and its launcher runs again; a plain start of the same game stops
// with exit code 1.
TEST_F(LaunchWiring, AnUnlinkableNameEndsALaunchedGameWithExitCodeZero) {
    struct Case {
        const char* what;
        const char* create;
        std::function<void(BytecodeLinkDesc&)> patch;
        const char* message;
    };
    const Case cases[] = {
        {"function", "call.i no_such_function(0)\npopz.v\n", nullptr,
         "ERROR!!! :: Error on load\nUnable to find function no_such_function\n"},
        // An instance variable record whose slot no id can hold.
        {"variable", "push.v self.ghost\npopz.v\n",
         [](BytecodeLinkDesc& code) {
             for (VariableRefDesc& v : code.variables)
                 if (v.name == "ghost") v.index = -3;
         },
         "Error on load\nUnable to find variable ghost\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteChild(std::string(c.create) + "call.i game_end(0)\npopz.v\n", c.patch);
        EXPECT_EQ(RunInChild(), 0) << output;
        EXPECT_TRUE(Said(c.message)) << output;
        EXPECT_TRUE(Said("back in the launcher")) << output;
        EXPECT_FALSE(Said("Failed to load the game")) << output;  // one report only

        EXPECT_EQ(RunFileInChild(childPath), 1) << output;
        EXPECT_TRUE(Said(c.message)) << output;
    }
}

// An error of the launched game's interpreter ends that game only (with the
// runtime's exit code 1); its launcher runs again.
TEST_F(LaunchWiring, AnInterpreterErrorEndsOnlyTheLaunchedGame) {
    WriteChild("call.i 100007(0)\npopz.v\ncall.i game_end(0)\npopz.v\n");
    EXPECT_EQ(RunInChild(), 1) << output;
    EXPECT_TRUE(Said("call to non-existent script")) << output;
    EXPECT_TRUE(Said("back in the launcher")) << output;
}


// Each game of the run loads its data file, and each load's font table start
// asks for FreeType's library: it is made at the first and kept for the rest.
FreeTypeLibraryMaker g_realLibraryMaker = nullptr;
int32_t SayingLibraryMaker(void** library) {
    std::printf("FreeType's library made\n");
    std::fflush(stdout);
    return g_realLibraryMaker(library);
}

TEST_F(LaunchWiring, FreeTypesLibraryIsMadeOnceForEveryGameOfTheRun) {
    WriteChild("call.i game_end(0)\npopz.v\n");
    FreeType_Shutdown();
    g_realLibraryMaker = FreeType_SetLibraryMaker(SayingLibraryMaker);
    const int code = RunInChild();
    FreeType_SetLibraryMaker(g_realLibraryMaker);
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(Said("back in the launcher")) << output;  // three loads: launcher, child, launcher
    size_t made = 0;
    for (size_t at = output.find("FreeType's library made"); at != std::string::npos;
         at = output.find("FreeType's library made", at + 1))
        ++made;
    EXPECT_EQ(made, 1u) << output;
}

}  // namespace wiring_restart
