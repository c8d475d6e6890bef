// The screen shake through the real start-up: a request's amplitude turns
// into whole-pixel offsets renewed at the controller's pace, falling by the
// decay at each renewal until they rest at 0; the option off holds a request
// back; the offsets repeat for the engine generator's seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"

namespace screen_shake {

using namespace controllerstep;

constexpr int32_t kShakeStart = 3;

struct ShakeCase {
    const char* name;
    double dtr, option, amp, decay;
    int32_t renewals;   // calls that draw new offsets, in order
    int32_t every;      // a renewal every this many calls
    double lossPerRenewal;
};

// The amplitude falls by the decay at each renewal (scaled only above the
// nominal speed); offsets are whole, within the amplitude, and stand until
// the next renewal; the call after the last renewal puts them to 0.
TEST(GameScreenShake, TheShakeRenewsItsOffsetsAndDiesAway) {
    const ShakeCase cases[] = {
        {"2.4 by 0.2 at dtr 1", 1, 1, 2.4, 0.2, 12, 1, 0.2},
        {"2.4 by 0.2 at dtr 0.5", 0.5, 1, 2.4, 0.2, 12, 2, 0.2},
        {"2.4 by 0.2 at dtr 2", 2, 1, 2.4, 0.2, 6, 1, 0.4},
        {"1 by 0.3 at dtr 1, overshooting", 1, 1, 1, 0.3, 4, 1, 0.3},
        {"6 by 1 at dtr 3", 3, 1, 6, 1, 2, 1, 3},
    };
    for (const ShakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        StepRun run;
        run.harness.SetSeed(1234);
        *run.dtr = c.dtr;
        // The amplitude and offsets the previous call left.
        struct Last {
            double amp, x = 0, y = 0;
        };
        auto last = std::make_shared<Last>(Last{c.amp});
        run.before = [&c](int32_t frame) {
            if (frame != kShakeStart) return;
            // The title logo's opening sets a shake of its own when its animation ends (sooner at a
            // higher dtr): taken away, the amplitude follows this request alone.
            CInstance* self = Controller();
            script::Value r;
            script::Builtin(self, self, r, game::builtin::instance_destroy, game::object::o_logo);
            script::SetGlobal(var::screen_shake, c.option);
            script::SetGlobal(var::ss_amp, c.amp);
            script::SetGlobal(var::ss_f, c.decay);
        };
        run.afterStep = [&, last](int32_t frame, CInstance* self) {
            const int32_t n = frame - kShakeStart;
            if (n < 0 || n >= 40) return;
            const double x = script::Get(self, var::screen_shake_x), y = script::Get(self, var::screen_shake_y);
            const double amp = script::GetGlobal(var::ss_amp);
            std::string line = std::to_string(n) + ": amp " + Num(std::round(amp * 1e6) / 1e6);
            if (amp < last->amp) {
                line += " renewed";
                if (x != std::floor(x) || y != std::floor(y)) line += " not whole";
                if (std::fabs(x) > last->amp + 0.5 || std::fabs(y) > last->amp + 0.5) line += " beyond the amplitude";
            } else if (std::fabs(amp) < 1e-5 && x == 0 && y == 0) {
                line += " at rest";
            } else {
                line += x == last->x && y == last->y ? " kept" : " changed";
            }
            *last = Last{amp, x, y};
            run.harness.Report(line);
        };
        const std::string report = run.Run(kShakeStart + 41);
        // What the rule gives: a renewal every `every` calls, each losing the
        // same amount, the offsets kept between; after the last the rest is 0
        // and the offsets rest at 0.
        std::string expected;
        double amp = c.amp;
        int32_t renewed = 0;
        for (int32_t n = 0; n < 40; ++n) {
            const bool renewal = renewed < c.renewals && (n + 1) % c.every == 0;
            if (renewal) amp = std::max(0.0, c.amp - c.lossPerRenewal * ++renewed);
            const char* tag = renewal ? " renewed" : renewed == 0 || renewed < c.renewals ? " kept" : " at rest";
            expected += std::to_string(n) + ": amp " + Num(std::round(amp * 1e6) / 1e6) + tag + "\n";
        }
        EXPECT_EQ(report, expected);
    }
}

// The shake option off: a request waits untouched and the offsets keep
// their values; switched on, the shake runs.
TEST(GameScreenShake, WithTheOptionOffARequestWaits) {
    StepRun run;
    run.before = [](int32_t frame) {
        CInstance* self = Controller();
        if (frame == kShakeStart) {
            script::SetGlobal(var::screen_shake, 0);
            script::SetGlobal(var::ss_amp, 2.4);
            script::SetGlobal(var::ss_f, 0.2);
            script::Set(self, var::screen_shake_x, 5);
            script::Set(self, var::screen_shake_y, -6);
        }
        if (frame == kShakeStart + 5) script::SetGlobal(var::screen_shake, 1);
    };
    run.afterStep = [&run](int32_t frame, CInstance* self) {
        const int32_t n = frame - kShakeStart;
        if (n != 4 && n != 5) return;
        run.harness.Report(std::to_string(n) + ": amp " + Num(script::GetGlobal(var::ss_amp)) + " x " +
                           Num(script::Get(self, var::screen_shake_x)) + " y " + Num(script::Get(self, var::screen_shake_y)) +
                           " since " + Num(script::Get(self, var::ss_frame_current)));
    };
    const std::string report = run.Run(kShakeStart + 7);
    EXPECT_EQ(report.substr(0, report.find('\n') + 1), "4: amp 2.4 x 5 y -6 since 0\n");
    EXPECT_EQ(report.substr(report.find('\n') + 1, 11), "5: amp 2.2 ") << report;
}

// The offsets come from the engine's generator: the same seed gives the
// same shake, another seed another.
TEST(GameScreenShake, TheShakeRepeatsForItsSeed) {
    const auto shake = [](uint32_t seed) {
        StepRun run;
        run.harness.SetSeed(seed);
        run.before = [](int32_t frame) {
            if (frame != kShakeStart) return;
            script::SetGlobal(var::screen_shake, 1);
            script::SetGlobal(var::ss_amp, 20);
            script::SetGlobal(var::ss_f, 1);
        };
        run.afterStep = [&run](int32_t frame, CInstance* self) {
            if (frame >= kShakeStart && frame < kShakeStart + 20)
                run.harness.Report(Num(script::Get(self, var::screen_shake_x)) + "," +
                                   Num(script::Get(self, var::screen_shake_y)));
        };
        return run.Run(kShakeStart + 21);
    };
    const std::string first = shake(77), again = shake(77), other = shake(78);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Within ±20 and whole, and not all alike.
    const std::regex line("(-?[0-9]+),(-?[0-9]+)\n");
    int32_t lines = 0, distinct = 0;
    std::string last;
    for (std::sregex_iterator it(first.begin(), first.end(), line), end; it != end; ++it, ++lines) {
        EXPECT_LE(std::abs(std::stoi((*it)[1])), 20);
        EXPECT_LE(std::abs(std::stoi((*it)[2])), 20);
        if (it->str() != last) ++distinct;
        last = it->str();
    }
    EXPECT_EQ(lines, 20) << first;
    EXPECT_GT(distinct, 10) << first;
}


}  // namespace screen_shake
