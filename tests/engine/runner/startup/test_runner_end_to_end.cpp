// The runner program end to end: start-up, the console it prints, the run
// and its exit code, on small games written with the data-file writer and run
// on the program's own (demo) function table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/runner/startup/EndToEndSupport.h"
#include "tools/demo/DemoGame.h"


namespace runner_end_to_end {

using e2e::InOrder;
using e2e::ReadFile;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class RunnerProgramTest : public e2e::ScratchFolderTest {
protected:
    std::string Game(const DemoGameSetup& setup, const std::string& file = "game.win") {
        const std::string path = dir_ + "/" + file;
        std::string errors;
        EXPECT_TRUE(DemoGame_Write(setup, path, &errors)) << errors;
        return path;
    }

    // Runs the runner with the arguments; standard output and error are
    // captured. Without a display unless an environment is given.
    RunResult Run(const std::vector<std::string>& args, char* const* environment = ::e2e::WindowlessEnvironment()) {
        const std::string outPath = dir_ + "/stdout.txt";
        const std::string errPath = dir_ + "/stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(RUNNER_PATH));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        RunResult r;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, RUNNER_PATH, &actions, nullptr, argv.data(), environment);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0) return r;
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = ReadFile(outPath);
        r.err = ReadFile(errPath);
        return r;
    }

};

DemoGameSetup OneRoom(const std::string& name, std::vector<int> globalInit, int creationCode) {
    DemoGameSetup setup;
    setup.name = name;
    setup.globalInit = std::move(globalInit);
    setup.gameEnd = {kDemoGoodbye};
    setup.rooms = {{"r_only", 30, 320, 240, creationCode}};
    return setup;
}

TEST_F(RunnerProgramTest, StartUpAnnouncesEveryStepOnTheDebugConsole) {
    const std::string game = Game(OneRoom("steps", {kDemoHello}, kDemoEndGame));
    const std::string log = dir_ + "/debug.log";
    const RunResult r = Run({"-game", game, "-debugoutput", log});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::vector<std::string> steps = {
        "Create Error Form\n",
        "\n***************************************\n*     Zarnic Games Runner v1.0(999)[r32908]    *\n"
        "***************************************\t \n",
        "RunnerLoadGame: " + game + "\n",
        "Get Resolution\n",
        "InitTSLFunctions\n",
        "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound.."
        "Physics..Gamepad..Buffers..Networking..Shaders..InitPushFunctions...Zarnic..Fini\n",
        "Create Window\n",
        "Init Graphics\n",
        "IO Init\n",
        "Process Messages\n",
        "Splash!\n",
        "Start Frame\n",
        "Part Create Textures\n",
        "Debug Init Remote Interface\n",
        "VM Init\n",
        "Create Score Form\n",
        "Create Load Form\n",
        "Do The Work\n",
        "LoadGameData()\n",
        "PrepareGame()\n",
        "Extension_Prepare() \n",
        "Code_Constant_Prepare() \n",
        "Script_Prepare() \n",
        "TimeLine_Prepare() \n",
        "Object_Prepare() \n",
        "Room_Prepare() \n",
        "Sound_Prepare() \n",
        "InitGraphics() \n",
        "Finished PrepareGame() \n",
        "Run_Start\n",
        "**********************************.\nEntering main loop.\n**********************************.\n",
    };
    EXPECT_TRUE(InOrder(r.out, steps));
    // The game's own output sits where its code ran.
    EXPECT_TRUE(InOrder(r.out, {"Script_Prepare() \n", "Hello from steps!\n", "Run_Start\n",
                                "Room r_only starts at frame 0 (320 x 240, 30 frames per second), the end\n",
                                "Goodbye after 0 frames.\n", "Entering main loop.\n"}));
    // The file holds the debug console's lines only.
    const std::string logText = ReadFile(log);
    EXPECT_TRUE(InOrder(logText, steps));
    EXPECT_EQ(logText.find("Hello from"), std::string::npos);
}

TEST_F(RunnerProgramTest, WithoutDebugOutputOnlyTheNormalConsolePrints) {
    const std::string game = Game(OneRoom("quiet", {kDemoHello}, kDemoEndGame));
    const std::string copy = dir_ + "/output.log";
    const RunResult r = Run({"-game", game, "-output", copy});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("Create Error Form"), std::string::npos);
    EXPECT_EQ(r.out.find("Entering main loop."), std::string::npos);
    EXPECT_TRUE(InOrder(r.out, {"Hello from quiet!\n", "Room r_only starts", "Goodbye after 0 frames.\n"}));
    // -output appends every line of the normal console to its file as well.
    EXPECT_TRUE(InOrder(ReadFile(copy), {"Hello from quiet!\n", "Goodbye after 0 frames.\n"}));
}

TEST_F(RunnerProgramTest, GameEndWithAnArgumentIsTheExitCode) {
    struct Case {
        bool headless;
        std::vector<int> counts;
        int expected;
    };
    const Case cases[] = {
        {false, {kDemoCount, kDemoCount, kDemoCount}, 3},
        {true, {kDemoCount, kDemoCount, kDemoCount}, 3},
        {false, {}, 0},
        {true, {kDemoCount, kDemoCount, kDemoCount, kDemoCount, kDemoCount, kDemoCount, kDemoCount}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "headless " << c.headless << ", expected " << c.expected);
        const std::string game = Game(OneRoom("ender", c.counts, kDemoEndWithCount));
        std::vector<std::string> args = {"-game", game};
        if (c.headless) args.push_back("-headless");
        const RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, c.expected) << r.out << r.err;
        // The game-end code runs once, when game_end is called.
        EXPECT_TRUE(InOrder(r.out, {"game_end(" + std::to_string(c.expected) + ")\n", "Goodbye after 0 frames.\n"}));
        EXPECT_EQ(r.out.find("Goodbye", r.out.find("Goodbye") + 1), std::string::npos);
    }
}

TEST_F(RunnerProgramTest, HeadlessExitsRightAfterTheFirstRoomCreationCode) {
    DemoGameSetup setup;
    setup.name = "rooms";
    setup.rooms = {{"r_first", 30, 640, 480, kDemoNextRoom}, {"r_second", 30, 640, 480, kDemoEndGame}};
    const std::string game = Game(setup);
    const std::string log = dir_ + "/debug.log";

    const RunResult headless = Run({"-game", game, "-headless", "-debugoutput", log});
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
    EXPECT_NE(headless.out.find("Room r_first starts at frame 0"), std::string::npos);
    EXPECT_EQ(headless.out.find("r_second"), std::string::npos);
    EXPECT_EQ(headless.out.find("Entering main loop."), std::string::npos);
    EXPECT_EQ(headless.out.find("Splash"), headless.out.find("Splash!"));

    const RunResult windowed = Run({"-game", game});
    EXPECT_EQ(windowed.exitCode, 0) << windowed.err;
    EXPECT_TRUE(InOrder(windowed.out, {"Room r_first starts at frame 0 (640 x 480, 30 frames per second), on to the "
                                       "next room\n",
                                       "Room r_second starts at frame 0"}));
}

TEST_F(RunnerProgramTest, TheNewRuntimeStartsAndStopsTheCollectorWithEachGame) {
    DemoGameSetup collected = OneRoom("collected", {kDemoHello, kDemoCount}, kDemoEndGame);
    collected.infoFlags = 1u << 15;  // the new runtime: the collector and its thread run
    const std::string first = Game(collected, "collected.win");
    const std::string second = Game(OneRoom("plain", {kDemoHello, kDemoCount}, kDemoEndWithCount), "plain.win");
    const RunResult r = Run({"-game", first, "-exit", second});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_TRUE(InOrder(r.out, {"Hello from collected!\n", "demo_count is now 1\n", "Hello from plain!\n",
                                "demo_count is now 1\n", "game_end(1)\n"}));
}

TEST_F(RunnerProgramTest, TheDemoGameRunsRoomByRoomFrameByFrame) {
    const std::string game = Game(DemoGame_Standard());
    const RunResult r = Run({"-game", game});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Each room asks for the next while it starts, so every frame stops after
    // Begin Step with a room change pending; a frame that stops early is not counted.
    EXPECT_TRUE(InOrder(r.out, {"Hello from bird_demo!\n", "demo_count is now 1\n", "Room r_swamp starts at frame 0",
                                "Room r_graveyard starts at frame 0", "Room r_forest starts at frame 0",
                                "Room r_lake starts at frame 0 (800 x 600, 30 frames per second), the end\n",
                                "Goodbye after 0 frames.\n"}));
}

// The line a player reads first in every box that stops the start for a game file.
constexpr const char* kAdvice = "The game's data files are missing or damaged. Please install the game again.\n";

// A container of the given chunks.
std::string Container(const std::string& chunks) {
    const uint32_t n = uint32_t(chunks.size());
    const char length[4] = {char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff)};
    return "FORM" + std::string(length, 4) + chunks;
}
// The file's chunk with that tag, its head and its data; "" when it has none.
std::string Chunk(const std::string& file, const char* tag) {
    for (size_t at = 8; at + 8 <= file.size();) {
        const auto byte = [&](size_t i) { return uint32_t(uint8_t(file[at + 4 + i])); };
        const size_t n = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        if (file.compare(at, 4, tag) == 0) return file.substr(at, 8 + n);
        at += 8 + n;
    }
    return "";
}

// The file with its room chunk passed over as a chunk of no use to the runner
// (its place kept, so every offset into the file still holds).
std::string WithoutRooms(const std::string& file) {
    std::string bytes = file;
    const size_t at = bytes.find(Chunk(file, "ROOM"));
    if (at != std::string::npos) bytes.replace(at, 4, "DAFL");
    return bytes;
}

TEST_F(RunnerProgramTest, ABadDataFileStopsWithAClearMessageAndExitCode1) {
    const std::string good = Game(OneRoom("good", {kDemoHello}, kDemoEndGame));
    const std::string bytes = ReadFile(good);
    ASSERT_FALSE(Chunk(bytes, "ROOM").empty());
    struct Case {
        const char* what;
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 9), "Data file chunk FORM: the container length"},
        {"not a container", "this is not a game\n", "Data file chunk FORM: "},
        {"empty", "", "Data file chunk FORM: the file is 0 bytes, too short for a container"},
        {"a container of no chunks", Container(""), "The data file holds no header chunk (GEN8)\n"},
        {"no room", WithoutRooms(bytes), "The data file holds no room (ROOM)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_ + "/bad.win";
        std::ofstream(path, std::ios::binary) << c.content;
        for (const bool headless : {false, true}) {
            const RunResult r = headless ? Run({"-headless", "-game", path}) : Run({"-game", path});
            EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
            // No box shows here: the player's line is printed first.
            EXPECT_TRUE(InOrder(r.out, {kAdvice, "Failed to load the game\n", c.message})) << r.out;
            // Printed once: no box stood in for the lines, and none printed them again.
            EXPECT_EQ(r.out.find("Failed to load the game", r.out.find("Failed to load the game") + 1),
                      std::string::npos)
                << r.out;
            EXPECT_EQ(r.out.find("Hello from"), std::string::npos);
        }
    }
}

TEST_F(RunnerProgramTest, APreparationFailureShowsItsTextAndTheGameNeverStarts) {
    DemoGameSetup setup = OneRoom("constants", {kDemoHello}, kDemoEndGame);
    setup.constants = {{"good_name", "1"}, {"2bad name", "2"}};
    const std::string game = Game(setup);
    const std::string log = dir_ + "/debug.log";
    const RunResult r = Run({"-game", game, "-debugoutput", log});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    // Without a window the message boxes print on the normal console.
    EXPECT_TRUE(InOrder(r.out, {"Code_Constant_Prepare() \n", "Constant name 2bad name  is not valid.",
                                "Failed to define the constants.\n"}));
    EXPECT_EQ(r.out.find("Script_Prepare()"), std::string::npos);
    EXPECT_EQ(r.out.find("Hello from"), std::string::npos);
    EXPECT_EQ(r.out.find("Run_Start"), std::string::npos);
}

// A display is named but no server answers there, and no video driver is
// asked for.
struct DeadDisplayEnvironment {
    DeadDisplayEnvironment() {
        for (char* const* e = ::e2e::WindowlessEnvironment(); *e; ++e)
            if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
                kept.emplace_back(*e);
        kept.emplace_back("DISPLAY=:64999");
        for (std::string& e : kept) pointers.push_back(e.data());
        pointers.push_back(nullptr);
    }
    char* const* Get() { return pointers.data(); }
    std::vector<std::string> kept;
    std::vector<char*> pointers;
};

// Where no box can be shown (headless, no display, a display that never
// answers, errors hidden) the box's text is printed and nothing waits.
TEST_F(RunnerProgramTest, AMissingGameOrABadArgumentStopsWithExitCode1) {
    DeadDisplayEnvironment dead;
    const std::string absent = dir_ + "/absent.win";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        char* const* environment;
        std::string printed;
    };
    const std::string missing = std::string(kAdvice) + "Unable to find game!!: " + absent + "\n";
    const std::string tooLong = dir_ + "/" + std::string(4100 - dir_.size(), 'a') + ".win";
    const Case cases[] = {
        {"no display", {"-game", absent}, ::e2e::WindowlessEnvironment(), missing},
        {"headless", {"-headless", "-game", absent}, ::e2e::WindowlessEnvironment(), missing},
        {"errors hidden", {"-noerrors", "-game", absent}, dead.Get(), missing},
        {"a display that never answers", {"-game", absent}, dead.Get(), missing},
        {"a folder", {"-game", dir_}, ::e2e::WindowlessEnvironment(),
         std::string(kAdvice) + "Unable to find game!!: " + dir_ + "\n"},
        {"a path too long", {"-game", tooLong}, ::e2e::WindowlessEnvironment(),
         "-game: the value is longer than 4095 characters and is not used\n"
         "The game file path given with -game is too long: at most 4095 characters.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = Run(c.args, c.environment);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, c.printed);
        EXPECT_EQ(r.err, "");
    }

    // The program's folder holds no data.win, and no -game names one.
    ASSERT_FALSE(FileExists(std::string(RUNNER_PATH).substr(0, std::string(RUNNER_PATH).rfind('/')) + "/data.win"));
    const RunResult none = Run({});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "No game file was given: name one with -game FILE, or put data.win beside the runner.\n");

    const RunResult quoted = Run({"-game", dir_ + "/a\"b.win"});
    EXPECT_EQ(quoted.exitCode, 1);
    EXPECT_NE(quoted.err.find("double quote"), std::string::npos);
}

// -playback of a file that holds no recording and -record or -output to a
// file that cannot be written are console errors: the game runs as it would
// without them.
TEST_F(RunnerProgramTest, InputAndOutputFilesThatCannotBeUsedAreConsoleErrors) {
    const std::string game = Game(OneRoom("good", {kDemoHello}, kDemoEndGame));
    const std::string unwritable = dir_ + "/no/such/folder/file";
    const std::string empty = dir_ + "/empty.rec";
    { std::ofstream(empty, std::ios::binary); }
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string told;
    };
    const Case cases[] = {
        {"a missing playback file", {"-playback", unwritable},
         "-playback: unable to play back input from \"" + unwritable + "\": No such file or directory\n"},
        {"an empty playback file", {"-playback", empty},
         "-playback: unable to play back input from \"" + empty + "\": it is empty\n"},
        {"a folder to play back", {"-playback", dir_},
         "-playback: unable to play back input from \"" + dir_ + "\": it is not a file\n"},
        {"a record file that cannot be made", {"-record", unwritable},
         "-record: unable to record input to \"" + unwritable + "\": No such file or directory\n"},
        {"an output file that cannot be made", {"-output", unwritable},
         "-output: unable to write to \"" + unwritable + "\"; the console output stays as it was\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"-game", game};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_TRUE(InOrder(r.out, {c.told, "Hello from good!\n"})) << r.out;
    }
    EXPECT_FALSE(FileExists(dir_ + "/no"));
}

TEST_F(RunnerProgramTest, ExitRestartsTheRunnerWithTheReturnTarget) {
    ASSERT_EQ(::mkdir((dir_ + "/folder with blank").c_str(), 0700), 0);
    const std::string first = Game(OneRoom("first_game", {kDemoHello, kDemoCount}, kDemoEndGame), "a.win");
    const std::string second =
        Game(OneRoom("second_game", {kDemoHello, kDemoCount, kDemoCount}, kDemoEndWithCount), "folder with blank/b.win");
    const RunResult r = Run({"-game", first, "-exit", second});
    // The second pass is a new runner: its global instance counts from zero again.
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_TRUE(InOrder(r.out, {"Hello from first_game!\n", "demo_count is now 1\n", "Goodbye after 0 frames.\n",
                                "Hello from second_game!\n", "demo_count is now 1\n", "demo_count is now 2\n",
                                "game_end(2)\n"}));
}

TEST_F(RunnerProgramTest, ADisplayThatNeverAnswersStopsTheGameWithExitCode1) {
    // The game must not run on unseen.
    DeadDisplayEnvironment dead;
    const std::string game = Game(DemoGame_Standard());
    const RunResult r = Run({"-game", game}, dead.Get());
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_TRUE(InOrder(r.out, {"Failed to create mainwindow\n", "The game stops: its window could not be opened"}))
        << r.out;
    EXPECT_EQ(r.out.find("Hello from bird_demo!"), std::string::npos) << r.out;
}

TEST_F(RunnerProgramTest, AQuitSignalShutsTheRunnerDownInOrder) {
    // A room without creation code and no game end: the game runs until it is told to quit.
    DemoGameSetup setup;
    setup.name = "endless";
    setup.globalInit = {kDemoHello};
    setup.gameEnd = {kDemoGoodbye};
    setup.rooms = {{"r_endless", 60, 640, 480, -1}};
    const std::string game = Game(setup);
    const std::string outPath = dir_ + "/endless.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string log = dir_ + "/endless.log";
    char* argv[] = {const_cast<char*>(RUNNER_PATH), const_cast<char*>("-game"), const_cast<char*>(game.c_str()),
                    const_cast<char*>("-debugoutput"), const_cast<char*>(log.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, RUNNER_PATH, &actions, nullptr, argv, ::e2e::WindowlessEnvironment()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Once the main loop is entered the signal handlers are in place.
    bool entered = false;
    for (int i = 0; i < 6000 && !entered; ++i) {
        entered = ReadFile(log).find("Entering main loop.") != std::string::npos;
        if (!entered) ::usleep(10000);
    }
    EXPECT_TRUE(entered);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);  // what a shell shows for a process the signal ended
    const std::string out = ReadFile(outPath);
    EXPECT_NE(out.find("Hello from endless!\n"), std::string::npos);
    EXPECT_EQ(out.find("Goodbye"), std::string::npos);  // quitting is no game_end: the game-end code does not run
}

TEST_F(RunnerProgramTest, ProfileDumpWritesTheSummaryAtTheEndOfTheRun) {
    DemoGameSetup setup = DemoGame_Standard();
    setup.name = "profiled";
    setup.debugByte = 0;  // profiling is for games run for debugging
    const std::string game = Game(setup);
    const std::string dump = dir_ + "/profile.txt";
    const RunResult r = Run({"-game", game, "-profiledump", dump, "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(FileExists(dump));
    const std::string text = ReadFile(dump);
    EXPECT_TRUE(InOrder(text, {game + " (Win32)\n", "Frame Count:                   3\n", "Frame total ms:",
                               "Average frame time(ms):", "Average step time(ms):",
                               "CALL                                               MS/FRAME     MS/CALL      "
                               "CALLS/FRAME\n",
                               "[DoAStep]"}));
    // The graphics frame's start and end (the present, its wait and the final blit) have rows of their own.
    EXPECT_NE(text.find("\n[Start_Frame] "), std::string::npos) << text;
    EXPECT_NE(text.find("\n[End_Frame] "), std::string::npos) << text;

    // A game not run for debugging has no profiler, so no dump.
    setup.debugByte = 1;
    const std::string plain = Game(setup, "plain.win");
    const std::string none = dir_ + "/none.txt";
    EXPECT_EQ(Run({"-game", plain, "-profiledump", none, "0"}).exitCode, 0);
    EXPECT_FALSE(FileExists(none));
}

}  // namespace runner_end_to_end
