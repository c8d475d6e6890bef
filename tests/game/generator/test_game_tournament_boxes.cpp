// The tournament boxes: made, they count only their first delta alarm; when
// it runs out box drops are allowed again; arming it anew restarts the count
// and a pause holds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/FrameFactorSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace tournament_boxes {

namespace var = game::var;
using controllerstep::Num;

// Joins all twelve entries in index order with single spaces, so the position in the text tells
// which alarm holds a value: "0 2 0 ..." means that only the second is set.
std::string Alarms(CInstance* self) {
    std::string out;
    for (int32_t i = 0; i < 12; ++i) out += (i ? " " : "") + Num(script::Get(self, var::delta_alarm, i));
    return out;
}

TEST(TournamentBoxes, TheCooldownAlarmAllowsDropsAgainOncePerArming) {
    gameharness::GameHarness harness;
    gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
    // a: armed with 3 in frame 2; b: armed with 3 in frames 2 and 3; c: only
    // its second alarm set; d: armed with 3 in frame 6 and paused in frames 7 to 9.
    std::vector<int32_t> ids;
    const char* names[] = {"a", "b", "c", "d"};
    // Looks the id up at call time, because ids is still empty here and is filled in frame 1.
    auto name = [&](CInstance* self) -> std::string {
        for (size_t k = 0; k < ids.size(); ++k)
            if (self && self->id == ids[k]) return names[k];
        return "another";
    };
    harness.WatchEvent(game::event::o_tournament_boxes_Alarm_0, [&](CInstance* self, CInstance*) {
        harness.Report(std::to_string(harness.FramesStarted() - 1) + ": alarm of " + name(self));
    });
    harness.beforeFrame = [&](int32_t frame) {
        script::SetGlobal(var::dtr, 1.0);
        script::SetGlobal(var::paused, frame >= 7 && frame <= 9 ? 1.0 : 0.0);
        // The flag is read one frame late, so frame - 1 names the frame that set it and matches
        // the number on the alarm's own line.
        if (frame > 1 && script::Ne(script::GetGlobal(var::can_drop), 0))
            harness.Report(std::to_string(frame - 1) + ": can_drop " + Num(script::GetGlobal(var::can_drop)));
        // Cleared in each frame, so a 1 seen next time can only come from the frame between;
        // otherwise one alarm would be reported in every later frame.
        script::SetGlobal(var::can_drop, 0);
        if (frame == 1) {
            for (int k = 0; k < 4; ++k) {
                const double id = script::BuiltinReal(nullptr, nullptr, game::builtin::instance_create_depth, 0.0, 0.0,
                                                      10.0, double(game::object::o_tournament_boxes));
                // Stored before the check below, so that ids[k] keeps matching names[k] even when
                // an instance is not found.
                ids.push_back(int32_t(id));
                CInstance* self = InstanceHash::Find(int32_t(id));
                if (!self) {
                    harness.Report("not made");
                    continue;
                }
                if (k == 0)
                    harness.Report("made: counted " + Num(script::Get(self, var::delta_alarms)) + ", paused " +
                                   Num(script::Get(self, var::pause_started)) + ", alarms " + Alarms(self));
            }
        }
        auto at = [&](size_t k) { return InstanceHash::Find(ids[k]); };
        if (ids.size() < 4) return;
        if (frame == 2) {
            script::Set(at(0), var::delta_alarm, 3, 0);
            script::Set(at(1), var::delta_alarm, 3, 0);
            script::Set(at(2), var::delta_alarm, 2, 1);
        }
        // Arming b again while it is still counting moves its alarm from frame 4, where a's comes,
        // to frame 5, and it still fires only once.
        if (frame == 3) script::Set(at(1), var::delta_alarm, 3, 0);
        // Counts in frame 6, is held in 7 to 9 and counts again in 10 and 11, so the alarm comes
        // in frame 11 instead of 8.
        if (frame == 6) script::Set(at(3), var::delta_alarm, 3, 0);
        // While paused, all twelve entries are expected to read -1, yet d's remaining count must
        // survive for the alarm in frame 11.
        if (frame == 8) harness.Report("paused: d " + Alarms(at(3)));
        // With one alarm counted, the 2 in c's second entry must still be there twelve frames
        // after it was set.
        if (frame == 14) harness.Report("c " + Alarms(at(2)));
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 14), 0) << harness.output;
    EXPECT_EQ(harness.report,
              "made: counted 1, paused 0, alarms 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "4: alarm of a\n"
              "4: can_drop 1\n"
              "5: alarm of b\n"
              "5: can_drop 1\n"
              "paused: d -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
              "11: alarm of d\n"
              "11: can_drop 1\n"
              "c 0 2 0 0 0 0 0 0 0 0 0 0\n");
}

}  // namespace tournament_boxes
