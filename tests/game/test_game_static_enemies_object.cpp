// Static enemies: the object's creation, its step, its alarms and its draw,
// made as the room-layout interpreter makes them in a running level.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/StaticEnemySupport.h"

namespace static_enemies_object {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kEnemyStatic = staticenemytest::kEnemyStatic;
constexpr int32_t kShadow = staticenemytest::kEnemyStaticShadow;

inline CInstance* Find(double id) { return staticenemytest::Find(id); }

// A running level in which static enemies step at the run's frame-time
// factor too, with a line report and a hook right after the level is entered.
struct ObjectRun : staticenemytest::StaticRun {
    std::function<void(CInstance* controller)> cases;
    explicit ObjectRun(double stepDtr = 1) : staticenemytest::StaticRun(stepDtr) {
        harness.WatchEvent(game::event::o_EnemyStatic_Step_0,
                           [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        setUp = [this](int32_t, CInstance* c) {
            if (cases) cases(c);
        };
    }
    void Say(const std::string& line) { harness.Report(line); }
};

// ---------------------------------------------------------------------------
// Creation

TEST(StaticEnemyCreate, EachTypeTakesItsColumnAndItsCompanions) {
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        for (int type = 0; type < 5; ++type) {
            CInstance* e = Find(staticenemytest::Make(c, type, 200, 100));
            if (!e) return run.Say("no enemy");
            CInstance* shadow = Find(Get(e, var::enemy_shadow));
            run.Say("type " + Num(Get(e, var::enemy_type)) + " lives " + Num(Get(e, var::enemy_lives)) + " sprite " +
                    Num(Get(e, var::sprite_index)) + " depth " + Num(Get(e, var::depth)) + " shadow " +
                    (shadow && shadow->objectIndex == kShadow ? Num(Get(shadow, var::sprite_index)) : "none") +
                    " state " + Num(Get(e, var::state)));
        }
    };
    const std::string got = run.Run(4);
    EXPECT_EQ(got,
              "type 0 lives 1 sprite 1732 depth -104 shadow 1735 state 540\n"
              "type 1 lives 3 sprite 1736 depth -104 shadow 1742 state 540\n"
              "type 2 lives 6 sprite 1745 depth -104 shadow 1749 state 540\n"
              "type 3 lives 5 sprite 1754 depth -2 shadow 1756 state 540\n"
              "type 4 lives 13 sprite 1757 depth -104 shadow 1761 state 540\n");
}

}  // namespace static_enemies_object
