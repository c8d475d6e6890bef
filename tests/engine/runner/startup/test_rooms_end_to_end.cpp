// The runner program switching rooms: a game of two rooms written with the
// data-file writer, run on the program's own (demo) function table, with a
// persistent instance that must reach the second room as it left the first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/runner/startup/EndToEndSupport.h"
#include "tools/demo/DemoGame.h"


namespace rooms_end_to_end {

using e2e::InOrder;
using e2e::ReadFile;

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class RoomsProgramTest : public e2e::ScratchFolderTest {
protected:
    // Runs the runner on the game; returns the exit code, standard output in *out.
    int Run(const DemoGameSetup& setup, std::string* out) {
        const std::string game = dir_ + "/game.win";
        std::string errors;
        EXPECT_TRUE(DemoGame_Write(setup, game, &errors)) << errors;
        const std::string outPath = dir_ + "/stdout.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // No -headless: a headless run ends right after the first room's creation code.
        char* argv[] = {const_cast<char*>(RUNNER_PATH), const_cast<char*>("-game"), const_cast<char*>(game.c_str()),
                        nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, RUNNER_PATH, &actions, nullptr, argv, ::e2e::WindowlessEnvironment());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0) return -1;
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        *out = ReadFile(outPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

};

DemoGameSetup TwoRooms(bool keeperPersistent) {
    DemoGameSetup setup;
    setup.name = "two_rooms";
    setup.gameEnd = {kDemoGoodbye};
    DemoObject keeper = DemoGame_Keeper();
    keeper.persistent = keeperPersistent;
    setup.objects = {keeper};
    setup.rooms = {{"r_first", 30, 320, 240, kDemoNextRoom}, {"r_second", 30, 640, 480, kDemoListAndEnd}};
    setup.placements = {{"r_first", kDemoKeeperObject}};
    return setup;
}

TEST_F(RoomsProgramTest, APersistentInstanceIsCreatedOnceAndCarriedIntoTheNextRoom) {
    std::string out;
    ASSERT_EQ(Run(TwoRooms(true), &out), 0) << out;
    // The first placed instance takes the id after the header's last instance id.
    EXPECT_TRUE(InOrder(out, {
                                 "o_keeper 100001 created, demo_counter 1\n",
                                 "Room r_first starts at frame 0 (320 x 240, 30 frames per second), on to the next "
                                 "room\n",
                                 "Room r_second starts at frame 0 (640 x 480, 30 frames per second), the end\n",
                                 "o_keeper 100001 is here, demo_counter 1\n",
                             }));
    // Each room's creation code asks for a change, so neither room performs
    // Room Start: nothing is performed on all instances while a change is pending.
    EXPECT_EQ(CountOf(out, " start, demo_counter"), 0u) << out;
    // The room creation code ends the game: the game-end code runs there and then.
    EXPECT_TRUE(InOrder(out, {"o_keeper 100001 is here, demo_counter 1\n", "Goodbye after 0 frames.\n"}));
    EXPECT_EQ(CountOf(out, "created"), 1u) << out;
    EXPECT_EQ(CountOf(out, " is here,"), 1u) << out;  // no second instance in the second room
    EXPECT_EQ(CountOf(out, "Goodbye"), 1u) << out;
}

TEST_F(RoomsProgramTest, AnInstanceThatIsNotPersistentStaysBehind) {
    std::string out;
    ASSERT_EQ(Run(TwoRooms(false), &out), 0) << out;
    EXPECT_TRUE(InOrder(out, {"o_keeper 100001 created, demo_counter 1\n", "Room r_first starts at frame 0",
                              "Room r_second starts at frame 0", "Goodbye after 0 frames.\n"}));
    EXPECT_EQ(out.find(" is here,"), std::string::npos) << out;
    EXPECT_EQ(out.find("sees r_second"), std::string::npos) << out;
}

}  // namespace rooms_end_to_end
