// A tournament round's scoring through the real start-up: when the round's
// end starts, every present slot's round points go into its total once, each
// slot's gain is taken against its points before the round, and the present
// players are placed by total, then gain, then the higher slot.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/common/RunStateSupport.h"

namespace round_scoring {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;

struct RankCase {
    const char* name;
    std::vector<int32_t> slots;
    double before[4];    // points_p as the round ends
    double old[4];       // all_old_points: points_p as the round began
    double survival[4];  // the present players' round points
    // points_p, current_points and player_pos after the round's end
    // (placings of 9 were not written).
    const char* expected;
};
inline void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

const RankCase kRankCases[] = {
    {"three and five", {0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 5, 0, 0}, "points 3 5 0 0 gain 3 5 0 0 pos 2 1 9 9"},
    // Keys 4.021 and 4.023: the higher slot goes first.
    {"equal points and gains", {0, 2}, {2, 0, 2, 0}, {2, 0, 2, 0}, {2, 0, 2, 0},
     "points 4 0 4 0 gain 2 0 2 0 pos 2 9 1 9"},
    // Keys 4.032 and 4.014: the larger gain goes first.
    {"equal points, different gains", {1, 3}, {0, 1, 0, 3}, {0, 1, 0, 3}, {0, 3, 0, 1},
     "points 0 4 0 4 gain 0 3 0 1 pos 9 1 9 2"},
    {"no round points", {0, 1}, {4, 1, 0, 0}, {4, 1, 0, 0}, {0, 2, 0, 0}, "points 4 3 0 0 gain 0 2 0 0 pos 1 2 9 9"},
    // An empty slot has a gain but no placing, and its key places nobody.
    {"one player", {2}, {0, 0, 0, 7}, {0, 0, 0, 2}, {0, 0, 1, 0}, "points 0 0 1 7 gain 0 0 1 5 pos 9 9 1 9"},
    {"four players", {0, 1, 2, 3}, {1, 2, 3, 0}, {1, 2, 3, 0}, {2, 1, 0, 4},
     "points 3 3 3 4 gain 2 1 0 4 pos 2 3 4 1"},
    // A gain of 100 weighs a whole point: 101.002 before 101.001.
    {"a gain of a hundred", {0, 1}, {101, 0, 0, 0}, {101, 0, 0, 0}, {0, 100, 0, 0},
     "points 101 100 0 0 gain 0 100 0 0 pos 2 1 9 9"},
};

class RoundScoring : public ::testing::TestWithParam<RankCase> {};

TEST_P(RoundScoring, ThePlayersArePlacedByPointsThenGainThenSlot) {
    const RankCase& c = GetParam();
    LevelRun run;
    run.level.tOn = 1;
    run.level.countdown = 0;
    run.level.players = int32_t(c.slots.size());
    run.level.slots = c.slots;
    // Every player down and frozen: the round's end starts in the first step.
    run.setUp = [&run, &c](int32_t, CInstance* ctl) {
        using namespace script;
        SetGlobal(var::enemies_count, 1);
        SetGlobal(var::enemies_dead, 0);
        for (int32_t k = 0; k < 4; ++k) {
            SetGlobal(var::points_p, c.before[k], k);
            Set(ctl, var::all_old_points, c.old[k], k);
            Set(ctl, var::current_points, 9, k);
            Set(ctl, var::player_pos, 9, k);
            if (CInstance* p = run.PlayerIn(k)) {
                Set(p, var::survival_points, c.survival[k]);
                Set(p, var::player_lives, 0);
                Set(p, var::player_freeze, 1);
            }
        }
    };
    run.afterStep = [&run](int32_t frame, CInstance* ctl) {
        if (frame != run.enterFrame) return;
        using namespace script;
        std::string line = "points";
        for (int32_t k = 0; k < 4; ++k) line += " " + Num(GetGlobal(var::points_p, k));
        line += " gain";
        for (int32_t k = 0; k < 4; ++k) line += " " + Num(Get(ctl, var::current_points, k));
        line += " pos";
        for (int32_t k = 0; k < 4; ++k) line += " " + Num(Get(ctl, var::player_pos, k));
        run.harness.Report(line + " started " + Num(GetGlobal(var::levelend_start)));
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), std::string(c.expected) + " started 1\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundScoring, ::testing::ValuesIn(kRankCases),
                         [](const ::testing::TestParamInfo<RankCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace round_scoring
