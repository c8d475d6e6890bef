// Asynchronous buffer saves and loads through the real start-up: a save made
// while the first room starts is written into the save area's "default"
// folder by the first frame's request walk and answered there by the
// save/load event; a load started in a later frame brings the file back into
// a new grow buffer and is answered in that frame's walk.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/function/DsMap.h"
#include "engine/system/AsyncEvents.h"

namespace wiring_buffer_async {

constexpr int32_t kOtherSaveLoad = 72;

enum Ref { kBufferCreate, kBufferWrite, kSaveAsync, kLoadAsync, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"buffer_create", -7}, {"buffer_write", -7}, {"buffer_save_async", -7}, {"buffer_load_async", -7}};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

struct Answer {
    int frame;
    double id, status, error;
};
struct Seen {
    std::string saveFile;  // where the save must land
    int frames = 0;
    double saveId = -9, loadId = -9, loadBuffer = -9;
    bool fileAtCall = true;
    std::vector<Answer> answers;
    std::string loaded;
};
Seen g_seen;

using rungame::MapReal;

void SaveAtStart(CInstance* self, CInstance*) {
    const double b = Call(kBufferCreate, self, {16, 0, 1});  // fixed, alignment 1
    for (int i = 0; i < 4; ++i) Call(kBufferWrite, self, {b, 5, 0x01020304 * (i + 1)});  // buffer_u32
    g_seen.saveId = Call(kSaveAsync, self, {b, "slot.sav", 0, 16});
    g_seen.fileAtCall = e2e::ReadFile(g_seen.saveFile) != "";
}

void Step(CInstance* self, CInstance*) {
    ++g_seen.frames;
    if (g_seen.frames == 2) {
        g_seen.loadBuffer = Call(kBufferCreate, self, {0, 1, 1});  // grow, empty
        g_seen.loadId = Call(kLoadAsync, self, {g_seen.loadBuffer, "slot.sav", 0, -1});
    }
    if (g_seen.frames == 10) rungame::EndGame(9);  // an answer never came
}

void OnSaveLoad(CInstance*, CInstance*) {
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    if (!map) return;
    g_seen.answers.push_back({g_seen.frames, MapReal(map, "id"), MapReal(map, "status"), MapReal(map, "error")});
    if (g_seen.answers.size() == 2) {
        const IBuffer* b = Buffer_Get(static_cast<int32_t>(g_seen.loadBuffer));
        if (b) g_seen.loaded.assign(reinterpret_cast<const char*>(b->data), static_cast<size_t>(b->size));
        rungame::EndGame(0);
    }
}

class BufferAsyncWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_seen = Seen{};
        g_seen.saveFile = dir_ + "/wiring/default/slot.sav";
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(BufferAsyncWiring, ASaveIsAnsweredAtTheNextWalkAndALoadBringsItBack) {
    AddObject("o_saver", {{kEventCreate, 0, SaveAtStart}, {kEventStep, 0, Step}, {kEventOther, kOtherSaveLoad, OnSaveLoad}});
    Place(AddRoom("r_save"), "o_saver", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;

    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    std::string expected;
    for (uint32_t i = 1; i <= 4; ++i) {
        const uint32_t v = 0x01020304u * i;
        for (int shift = 0; shift < 32; shift += 8) expected.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    EXPECT_FALSE(g_seen.fileAtCall);  // nothing is written by the call itself
    EXPECT_EQ(e2e::ReadFile(g_seen.saveFile), expected);
    EXPECT_GE(g_seen.saveId, 0.0);
    EXPECT_GT(g_seen.loadId, g_seen.saveId);
    ASSERT_EQ(g_seen.answers.size(), 2u) << output;
    EXPECT_EQ(g_seen.answers[0].frame, 1);
    EXPECT_EQ(g_seen.answers[0].id, g_seen.saveId);
    EXPECT_EQ(g_seen.answers[0].status, 1.0);
    EXPECT_EQ(g_seen.answers[0].error, 0.0);
    EXPECT_EQ(g_seen.answers[1].frame, 2);
    EXPECT_EQ(g_seen.answers[1].id, g_seen.loadId);
    EXPECT_EQ(g_seen.answers[1].status, 1.0);
    EXPECT_EQ(g_seen.loaded, expected);
}

}  // namespace wiring_buffer_async
