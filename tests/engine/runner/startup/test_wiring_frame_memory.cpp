// Memory over the frames of a running game: the per-frame scratch space of the
// built-ins is given back every frame, and with the collector on the objects
// a frame lets go are collected, so a game that keeps doing the same work
// holds the same memory after N frames as after 2N.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/datafile/GameHeader.h"
#include "engine/object/Instance.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/MemoryManager.h"

namespace wiring_frame_memory {

// Frames before the first reading: long enough for the older generations'
// collections to have come round (the object runtime's objects lengthen that).
constexpr int kFirstMeasure = 120;
constexpr int kTexts = 32;         // texts rendered by each instance each frame

struct Totals {
    int64_t bytes = -1;
    int64_t blocks = -1;
};
int g_frame = 0;
Totals g_atN, g_at2N;
size_t g_textBytes = 0;  // characters of every text rendered
bool g_collectorOn = false;

// What a typical step does: render numbers as texts for built-ins (the
// scratch arena), keep a string in an instance variable.
void Worker(CInstance* self, CInstance*) {
    ScriptValue number;
    number.InitUnset();
    for (int i = 0; i < kTexts; ++i) {
        number.SetReal(1000.25 * (i + 1));  // the same texts every frame
        g_textBytes += std::strlen(Arg_GetString(&number, 0));
    }
    ScriptValue text;
    text.InitUnset();
    text.SetString(Arg_GetString(&number, 0));
    Variable_SetValue_Direct(self, kVariableIdBase + 1, NoArrayIndex, text);
    text.Free();
    if (g_collectorOn) {
        // A new object each frame in place of the last one, which is garbage now.
        ScriptValue object;
        object.InitUnset();
        ScriptValue_SetNewObject(object);
        Variable_SetValue_Direct(self, kVariableIdBase + 2, NoArrayIndex, object);
    }
}

// Runs after the workers (a later instance): reads the totals at N and 2N.
void Meter(CInstance*, CInstance*) {
    ++g_frame;
    if (g_frame == kFirstMeasure) g_atN = {MemoryManager::TotalBytes(), MemoryManager::TotalBlocks()};
    if (g_frame == 2 * kFirstMeasure) {
        g_at2N = {MemoryManager::TotalBytes(), MemoryManager::TotalBlocks()};
        rungame::EndGame(0);
    }
}

class FrameMemoryWiring : public rungame::RunnerGameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FrameMemoryWiring, MemoryDoesNotGrowFromFrameToFrame) {
    g_collectorOn = GetParam();
    if (g_collectorOn) desc.header.infoFlags |= kInfoNewRuntime;
    g_frame = 0;
    g_atN = g_at2N = Totals{};
    g_textBytes = 0;
    rungame::g_linkVariableCount = 4;
    AddObject("o_worker", {{kEventStep, 0, Worker}});
    AddObject("o_meter", {{kEventStep, 0, Meter}});
    RoomDesc& room = AddRoom("r_one");
    for (int i = 0; i < 4; ++i) Place(room, "o_worker", 10 * i, 10);
    Place(room, "o_meter", 0, 0);

    EXPECT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_frame, 2 * kFirstMeasure);
    // Far more text than one block of scratch space holds went through it.
    EXPECT_GT(g_textBytes, size_t{50000});
    EXPECT_EQ(g_at2N.bytes, g_atN.bytes);
    EXPECT_EQ(g_at2N.blocks, g_atN.blocks);
}

INSTANTIATE_TEST_SUITE_P(Collector, FrameMemoryWiring, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace wiring_frame_memory
