// Number texts as built-in arguments through the real start-up, headless: a
// game's step calls abs on texts that begin with a digit, and the texts read
// by the script number grammar (32-bit hexadecimal, Unicode white space, NaN
// for a trailing letter).
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cmath>
#include <vector>

namespace wiring_number_texts {

BuiltinRefEntry g_refs[1] = {{"abs", -7}};

struct Seen {
    int32_t steps = 0;
    std::vector<double> results;
};
Seen g_seen;

const char* const kTexts[] = {"0xFFFFFFFF", "12\u00A0", "1e3x"};

void Step(CInstance* self, CInstance*) {
    ++g_seen.steps;
    for (const char* text : kTexts) g_seen.results.push_back(rungame::CallBoundReal(g_refs[0], self, {text}));
    rungame::EndGame(0);
}

class NumberTextsWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(NumberTextsWiring, AbsReadsTextArgumentsByTheScriptNumberGrammar) {
    AddObject("o_numbers", {{kEventStep, 0, Step}});
    Place(AddRoom("r_numbers"), "o_numbers", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1) << output;
    EXPECT_GE(g_refs[0].index, 0);
    ASSERT_EQ(g_seen.results.size(), 3u);
    EXPECT_EQ(g_seen.results[0], 1.0);   // 0xFFFFFFFF wraps to -1
    EXPECT_EQ(g_seen.results[1], 12.0);  // a no-break space after the number is white space
    EXPECT_TRUE(std::isnan(g_seen.results[2])) << g_seen.results[2];
    EXPECT_EQ(output.find("FATAL"), std::string::npos) << output;
}

}  // namespace wiring_number_texts
