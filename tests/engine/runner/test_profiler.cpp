// The profiler on a clock that moves only when the test moves it: the call
// tree, overhead removal, frames, the frame log, the debugger block and the
// dump text.
#include "engine/runner/Profiler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/RunnerPaths.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace profiler {

using runnertest::g_now;

// Feeds made-up frames to the profiler and checks its three outlets: the node tree, the block
// written to RecordingBlock and the dump text read back from a temporary folder. Init with a null
// path keeps a frame log and records only after SetActive, while Init with a path aims at a dump
// file and starts active. Frame and Marker advance the shared g_now, so an expected time is the
// sum of the amounts passed to them. TearDown frees the profiler before it puts the system clock
// back.
class RecordingBlock : public ProfilerBlockWriter {
public:
    // The letter in front keeps the type of the write, so u1 and s1 differ and a value sent
    // through the wrong call fails the comparison.
    void WriteU32(uint32_t v) override { words.push_back("u" + std::to_string(v)); }
    void WriteS32(int32_t v) override { words.push_back("s" + std::to_string(v)); }
    void WriteF32(float v) override {
        char text[32];
        // Three decimals hide the rounding of a float: 0.22f has no exact binary form but still
        // compares as f0.220.
        std::snprintf(text, sizeof text, "f%.3f", static_cast<double>(v));
        words.push_back(text);
    }
    void WriteBytes(const void* bytes, size_t length) override {
        // Appends, so a log written in several pieces would still be counted as one run of bytes.
        raw.insert(raw.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    }
    std::vector<std::string> words;
    std::vector<uint8_t> raw;
};

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        runnertest::UseFakeClock();
        g_now = 1000000;
        // mkdtemp overwrites the six X's in place, so the template must be a writable array and
        // not a string literal.
        char tmpl[] = "/tmp/runner_profiler_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // Freeing here also covers a test that left early through a failed ASSERT.
        Profiler::Free();
        runnertest::UseSystemClock();
        RunnerPaths_FreeAll();
        const std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // One frame: the step brackets `body`, which runs at the step's start time.
    template <typename Body>
    static void Frame(uint64_t before, Body body, uint64_t after) {
        // `before` and `after` count towards the frame only, because they pass outside the step.
        // With 100, a body of 67 and 50, the frame is 217 and the step 67.
        Profiler::BeginFrame();
        g_now += before;
        Profiler::BeginStep();
        body();
        Profiler::EndStep();
        g_now += after;
        Profiler::EndFrame();
    }
    static void Marker(int32_t group, int32_t id, uint64_t micros) {
        // The guarded calls do nothing while the profiler is not recording, yet the clock still
        // moves, so the same body suits frames that should be ignored.
        Profiler_PushIfActive(group, id);
        g_now += micros;
        Profiler_PopIfActive();
    }

    std::string dir_;
    runnertest::ConsoleCapture console_;
};

// A row of the dump in its own format.
std::string Row(const char* name, double perFrame, double perCall, double callsPerFrame) {
    char line[256];
    // The widths must match the dump exactly, since rows are compared as text, padding included.
    std::snprintf(line, sizeof line, "%-50s %-12.3f %-12.3f %.3f\n", name, perFrame, perCall, callsPerFrame);
    return line;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    // A file that cannot be opened yields an empty string, so a missing dump shows up as a failed
    // comparison.
    s << f.rdbuf();
    return s.str();
}

TEST_F(ProfilerTest, NothingIsRecordedUntilTheDebuggerActivatesIt) {
    Profiler::Init(nullptr, 0);
    EXPECT_TRUE(Profiler::Initialised());
    EXPECT_FALSE(Profiler::Active());
    EXPECT_FALSE(Profiler::FileMode());
    EXPECT_TRUE(Profiler::HasFrameLog());
    Frame(10, [] { Marker(kProfilerGroupSection, kProfSoundTick, 5); }, 10);
    EXPECT_EQ(Profiler::FrameCount(), 0);
    EXPECT_EQ(Profiler::NodeCount(), 1);  // the root only

    Profiler::SetActive(true);
    // The same frame as before, so activation is the only difference that can make it count.
    Frame(10, [] { Marker(kProfilerGroupSection, kProfSoundTick, 5); }, 10);
    EXPECT_EQ(Profiler::FrameCount(), 1);
    EXPECT_FALSE(Profiler_Recording);  // only between the frame's start and end
}

TEST_F(ProfilerTest, PushesBuildACallTreeWithCallsAndTimes) {
    Profiler::Init(nullptr, 0);
    Profiler::SetActive(true);
    Frame(100,
          [] {
              // Same parent and same id as the marker of 20 further down, so both land in one
              // node: 2 calls and 30 + 20 = 50.
              Marker(kProfilerGroupCode, 4, 30);
              // Pushed and popped by hand because Marker closes its entry at once and could not
              // hold the builtin inside it.
              Profiler::Push(kProfilerGroupCode, 5);
              g_now += 10;
              Marker(kProfilerGroupBuiltin, 2, 7);
              Profiler::Pop();
              Marker(kProfilerGroupCode, 4, 20);
          },
          50);
    // root -> DoAStep -> {code 4, code 5 -> builtin 2}
    ASSERT_EQ(Profiler::NodeCount(), 5);
    const ProfilerNode* step = Profiler::Node(1);
    // The group sits in the top four bits of the word and the id below them.
    EXPECT_EQ(step->idWord, (6u << 28) | 21u);
    EXPECT_EQ(step->calls, 1u);
    // A node's time includes its children: 30 + (10 + 7) + 20 = 67.
    EXPECT_EQ(step->time, 67u);
    const ProfilerNode* code4 = Profiler::Node(step->firstChild);
    EXPECT_EQ(code4->idWord, (1u << 28) | 4u);
    EXPECT_EQ(code4->calls, 2u);
    EXPECT_EQ(code4->time, 50u);
    // Siblings are linked in the order of their first push, so code 5 follows code 4 and ends the
    // list.
    const ProfilerNode* code5 = Profiler::Node(code4->nextSibling);
    EXPECT_EQ(code5->time, 17u);
    EXPECT_EQ(code5->nextSibling, -1);
    const ProfilerNode* builtin = Profiler::Node(code5->firstChild);
    // The builtin group is 0, so the word is the bare id.
    EXPECT_EQ(builtin->idWord, 2u);
    EXPECT_EQ(builtin->time, 7u);
    EXPECT_EQ(Profiler::FrameTimeTotal(), 217u);
    EXPECT_EQ(Profiler::StepTimeTotal(), 67u);
}

TEST_F(ProfilerTest, RecursionNestsOneNodePerDepthAndTheDumpMergesThem) {
    Profiler::Init((dir_ + "/prof.txt").c_str(), 0);
    EXPECT_TRUE(Profiler::Active());  // file mode starts active
    EXPECT_FALSE(Profiler::HasFrameLog());
    Frame(0,
          [] {
              for (int depth = 0; depth < 3; ++depth) {
                  Profiler::Push(kProfilerGroupCode, 9);
                  g_now += 10;
              }
              // Each push needs its pop before EndStep, because the step's own entry lies beneath
              // them on the stack. No time passes here, so the levels hold 30, 20 and 10.
              for (int depth = 0; depth < 3; ++depth) Profiler::Pop();
          },
          0);
    EXPECT_EQ(Profiler::NodeCount(), 5);  // root, step, three levels of code 9
    ASSERT_TRUE(Profiler::Dump());
    EXPECT_NE(console_.debug.text.find("Dumping profile data to " + dir_ + "/prof.txt\n"), std::string::npos);
    const std::string text = ReadFile(dir_ + "/prof.txt");
    // One row for code 9: 3 calls, 30 + 20 + 10 microseconds.
    EXPECT_NE(text.find(Row("<?>", 0.060, 0.020, 3.0) + Row("[DoAStep]", 0.030, 0.030, 1.0)), std::string::npos)
        << text;
}

TEST_F(ProfilerTest, TheTimeSpentInsideTheProfilerIsLeftOut) {
    Profiler::Init(nullptr, 0);
    Profiler::SetActive(true);
    Profiler::BeginFrame();
    g_now += 100;
    // Only Push runs with a clock that costs time, which leaves a single overhead of 3 to account
    // for.
    runnertest::g_step = 3;  // every clock reading now costs 3 microseconds
    Profiler::Push(kProfilerGroupCode, 1);  // 3 microseconds between its two readings
    runnertest::g_step = 0;
    g_now -= 3;  // no time passes after the second reading
    g_now += 40;
    Profiler::Pop();
    g_now += 60;
    Profiler::EndFrame();
    // No step was opened, so node 1 is the pushed code itself. It keeps only the 40 that passed
    // between the end of Push and Pop.
    EXPECT_EQ(Profiler::Node(1)->time, 40u);
    EXPECT_EQ(Profiler::FrameTimeTotal(), 200u);  // 203 microseconds less the overhead
}

TEST_F(ProfilerTest, SuspendingMidFrameDropsTheFrameUntilResumed) {
    Profiler::Init(nullptr, 0);
    Profiler::SetActive(true);
    Profiler::BeginFrame();
    Profiler::BeginStep();
    Profiler_PushIfActive(kProfilerGroupCode, 3);
    Profiler::SetSuspended(true);
    EXPECT_FALSE(Profiler_Recording);
    Profiler_PopIfActive();  // no pop while not recording
    // The step and code 3 are still on the stack, since the guarded pop was skipped.
    EXPECT_EQ(Profiler::StackDepth(), 2);
    Profiler::EndStep();
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::FrameCount(), 0);

    Frame(5, [] {}, 5);
    EXPECT_EQ(Profiler::FrameCount(), 0);  // still suspended
    Profiler::SetSuspended(false);
    // Entries abandoned by the dropped frame must not keep later frames from counting.
    Frame(5, [] {}, 5);
    EXPECT_EQ(Profiler::FrameCount(), 1);
}

TEST_F(ProfilerTest, FramesAreLoggedForTheDebuggerAndHandedOverAsABlock) {
    Profiler::Init(nullptr, 0);
    Profiler::SetActive(true);
    RecordingBlock none;
    Profiler::WriteToBuffer(none);
    EXPECT_EQ(none.words, (std::vector<std::string>{"s0"}));  // no frame yet

    Frame(100, [] { Marker(kProfilerGroupSection, kProfSoundTick, 25); }, 75);
    // Time between frames belongs to no frame, but it does show up in the block's third value,
    // 0.520.
    g_now += 300;
    Frame(10, [] {}, 10);
    // A frame takes three header words and three words per node. Both frames log the root, the
    // step and the section, as nodes stay in the tree once made: 12 + 12 = 24.
    ASSERT_EQ(Profiler::FrameLogCount(), 3 + 3 * 3 + 3 + 3 * 3);
    const int32_t* log = Profiler::FrameLog();
    EXPECT_EQ(log[0], 200);  // frame time
    EXPECT_EQ(log[1], 25);   // step time
    EXPECT_EQ(log[2], 3);    // nodes
    EXPECT_EQ(log[3], 0);    // root: code 0, frame time 0, first child 1, no sibling
    EXPECT_EQ(log[5], static_cast<int32_t>(0xFFFF0001u));  // first child 1, no sibling (-1 in 16 bits)
    // In the log a node's code is its id plus 100000 times its group, unlike the packed idWord.
    EXPECT_EQ(log[6], 21 + 600000);  // the step node: section 21 in group 6
    EXPECT_EQ(log[7], 25);
    EXPECT_EQ(log[9], 17 + 600000);
    // The second frame starts at word 12. After its 3 header words and the root's 3, the step's
    // entry starts at 6 and its time is at 7.
    EXPECT_EQ(log[12 + 7], 0);  // the step's frame time was cleared when logged

    // A block is refused while a frame is open.
    Profiler::BeginFrame();
    RecordingBlock open;
    Profiler::WriteToBuffer(open);
    EXPECT_EQ(open.words, (std::vector<std::string>{"s0"}));
    // Closes a third frame of no length and without a step. It raises the frame count to 3 but
    // leaves the step at 2 calls.
    Profiler::EndFrame();

    RecordingBlock block;
    Profiler::WriteToBuffer(block);
    // Times are in milliseconds: frames 200 + 20 + 0 = 220 microseconds, steps 25, and 200 + 300 +
    // 20 = 520 from the first frame's start. Each node then gives its code, calls, time, first
    // child and next sibling, with -1 for no link.
    const std::vector<std::string> expected = {
        "s3", "f0.220", "f0.025", "f0.520", "s3",
        "u0", "u0", "u0", "s1", "s-1",
        "u600021", "u2", "u25", "s2", "s-1",
        "u600017", "u1", "u25", "s-1", "s-1",
        "u1",
    };
    EXPECT_EQ(block.words, expected);
    EXPECT_EQ(block.raw.size(), size_t(4) * 36);  // the log of three frames, little-endian
    EXPECT_EQ(block.raw[0], 200);
    // The refused block before this one reset nothing, or its frames would be absent above.
    EXPECT_EQ(Profiler::FrameCount(), 0);  // reset after a block with frames
    EXPECT_EQ(Profiler::NodeCount(), 1);
    EXPECT_EQ(Profiler::FrameLogCount(), 0);
}

TEST_F(ProfilerTest, ADumpPathWithoutAFolderGoesToTheSaveArea) {
    Runner_SetSavePrePend((dir_ + "/saves/").c_str());
    Profiler::Init("profile.txt", 0);
    // The prefix and the name are simply joined, so the slash between them comes from the prefix.
    EXPECT_EQ(std::string(Profiler::DumpPath()), dir_ + "/saves/profile.txt");
    EXPECT_FALSE(Profiler::Dump());  // the save folder does not exist
    EXPECT_NE(console_.debug.text.find("...FAILED to open file\n"), std::string::npos);
    Runner_SetSavePrePend(nullptr);
}

TEST_F(ProfilerTest, AnIntervalRewritesTheDumpWhenItHasPassed) {
    const std::string path = dir_ + "/periodic.txt";
    Profiler::Init(path.c_str(), 5);
    Frame(10, [] {}, 10);  // the first frame end only takes the time
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    g_now += 5000000;  // exactly 5 seconds later: not more than the interval yet
    // An empty frame ends at the very moment it starts, which puts the check exactly on the limit.
    Frame(0, [] {}, 0);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    g_now += 1;
    Frame(0, [] {}, 0);
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
    // All three frames are counted, including the two that ended without a dump.
    EXPECT_NE(ReadFile(path).find("Frame Count:                   3\n"), std::string::npos);

    Profiler::Free();
    Profiler::Init((dir_ + "/once.txt").c_str(), 0);
    g_now += 60000000;
    Frame(0, [] {}, 0);
    EXPECT_NE(::access((dir_ + "/once.txt").c_str(), F_OK), 0);  // interval 0: only at the end
}

TEST_F(ProfilerTest, TheDumpNamesRowsAndSortsThemByTime) {
    // The function table is shared, so it is emptied first to make abs number 0 and string_length
    // number 1.
    Function_FreeTable();
    Function_Add("abs", nullptr, 1);
    Function_Add("string_length", nullptr, 1);
    Profiler::Init((dir_ + "/sorted.txt").c_str(), 0);
    Frame(1000,
          [] {
              Marker(kProfilerGroupBuiltin, 1, 300);
              Marker(kProfilerGroupBuiltin, 0, 100);
              Marker(kProfilerGroupSection, kProfEndFrame, 200);
              Marker(kProfilerGroupBuiltin, 7, 50);  // beyond the table
              Marker(kProfilerGroupSection, 99, 10);  // no such section
          },
          1000);
    Frame(0, [] { Marker(kProfilerGroupBuiltin, 1, 100); }, 0);
    ASSERT_TRUE(Profiler::Dump());
    Function_FreeTable();
    const std::string text = ReadFile(dir_ + "/sorted.txt");
    // The frames last 2660 and 100 microseconds, so the total of 2.76 ms prints as 2 and the
    // average is 1.38. string_length has (300 + 100) / 2 = 0.200 ms a frame. The two <?> rows stay
    // apart because rows are merged by id, not by name.
    const std::string expected =
        " (Win32)\n\n"
        "Frame Count:                   2\n"
        "Frame total ms:                2\n"
        "Average frame time(ms):        1.38\n"
        "Average step time(ms):         0.38\n"
        "\n"
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n" +
        Row("[DoAStep]", 0.380, 0.380, 1.0) + Row("string_length", 0.200, 0.200, 1.0) +
        Row("[End_Frame]", 0.100, 0.200, 0.5) + Row("abs", 0.050, 0.100, 0.5) + Row("<?>", 0.025, 0.050, 0.5) +
        Row("<?>", 0.005, 0.010, 0.5);
    EXPECT_EQ(text, expected);
}

TEST(ProfileCompareTimes, SortsLargerTimesFirst) {
    const ProfileRow small{0, 0, 5}, large{0, 0, 9};
    // A positive result places the first argument after the second, so a sort with this comparison
    // runs from large to small.
    EXPECT_EQ(Profile_CompareTimes(&small, &large), 1);
    EXPECT_EQ(Profile_CompareTimes(&large, &small), -1);
    EXPECT_EQ(Profile_CompareTimes(&small, &small), 0);
    EXPECT_STREQ(Profiler_PlatformName(6), "Linux");
    EXPECT_STREQ(Profiler_PlatformName(18), "Windows UWP");
    EXPECT_STREQ(Profiler_PlatformName(19), "?");
    EXPECT_STREQ(Profiler_SectionName(kProfRoomSpeedSync), "RoomSpeedSync");
    // The count is one past the last section. An unknown section gives null, whereas an unknown
    // platform gives "?".
    EXPECT_EQ(Profiler_SectionName(kProfSectionCount), nullptr);
}

}  // namespace profiler
