// The high-score table through the real start-up: the file in the save area
// is loaded before the first step, an insertion by the game reaches the file
// at shut-down, and places outside the table read as empty.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/engine/runner/startup/EndToEndSupport.h"

namespace wiring_high_scores {

// Seeds a hiscore.dat in the save area, runs a one-object game for a single step and then inspects
// both what the step read and what the file holds afterwards. The step reaches the score built-ins
// through g_refs and leaves its results in g_seen, which the test body checks once Run returns.
// The file has to be written before Run, since the table is loaded during start-up.
enum Ref { kName, kValue, kAdd, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"highscore_name", -7},
    {"highscore_value", -7},
    {"highscore_add", -7},
};

struct Seen {
    int32_t steps = 0;
    std::string loadedName, outsideName = "<not called>";
    double loadedValue = -1, outsideValue = -1;
};
Seen g_seen;

// Place 1 is read before bob is added: 40 beats ann's 30, so the other order would read bob there.
// Places 11 and 0 probe just past either end of the table.
void Step(CInstance* self, CInstance*) {
    ++g_seen.steps;
    g_seen.loadedName = rungame::CallBoundText(g_refs[kName], self, {1});
    g_seen.loadedValue = rungame::CallBoundReal(g_refs[kValue], self, {1});
    g_seen.outsideName = rungame::CallBoundText(g_refs[kName], self, {11});
    g_seen.outsideValue = rungame::CallBoundReal(g_refs[kValue], self, {0});
    ScriptValue r = rungame::CallBound(g_refs[kAdd], self, {"bob", 40});
    r.Free();
    rungame::EndGame(0);
}

// Least significant byte first, so 30 becomes 1E 00 00 00; the brace list keeps the zero bytes in
// the string.
std::string U32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

class HighScoreWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        saveArea_ = dir_ + "/wiring/";
    }
    std::string saveArea_;
};

TEST_F(HighScoreWiring, TheSavedTableIsLoadedAtStartUpAndWrittenBackAtShutDown) {
    ::mkdir(saveArea_.c_str(), 0700);
    const std::string record = U32(3) + "ann" + char(0xF0) + U32(30);
    // The size field counts the whole file: 8 bytes of header plus a record of 4 + 3 + 1 + 4 = 12
    // gives 20.
    std::ofstream(saveArea_ + "hiscore.dat", std::ios::binary) << "HISC" << U32(uint32_t(8 + record.size())) << record;
    AddObject("o_scores", {{kEventStep, 0, Step}});
    Place(AddRoom("r_scores"), "o_scores", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    ASSERT_EQ(g_seen.steps, 1);
    EXPECT_EQ(g_seen.loadedName, "ann");
    EXPECT_EQ(g_seen.loadedValue, 30);
    EXPECT_EQ(g_seen.outsideName, "");
    EXPECT_EQ(g_seen.outsideValue, 0);
    const std::string saved = e2e::ReadFile(saveArea_ + "hiscore.dat");
    // Header and two records, 8 + 2 * 12; stopping here keeps the substr calls below within range.
    ASSERT_GE(saved.size(), 32u);
    EXPECT_EQ(saved.substr(0, 4), "HISC");
    EXPECT_EQ(saved.substr(4, 4), U32(uint32_t(saved.size())));
    EXPECT_EQ(saved.substr(8, 12), U32(3) + "bob" + char(0xF0) + U32(40));
    EXPECT_EQ(saved.substr(20, 12), record);
    EXPECT_NE(debugLog.find("HighScore.."), std::string::npos);
}

}  // namespace wiring_high_scores
