// Static enemies: the jut's lightning (it grows in, flickers, fades out, its
// crackle shares three places among all juts, it draws its jagged strokes
// and two glows) and the pin's spikes (each spike's stages, the row the pin
// lays up to a wall, the first spike's strike along the row for players in
// every step and enemies once a row, the pin freed when that spike goes).
// Everything runs in a level of the real game, the owners made as the level
// makes them; what the owners' strikes write on their lightning and spikes
// the tests write as those strikes do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/StaticEnemySupport.h"

namespace static_enemies_lightning_spike {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;
using staticenemytest::Find;

constexpr int32_t kJutLightning = 648;  // o_jut_lightning
constexpr int32_t kPinSpike = 694;      // o_pin_spike
constexpr int32_t kLevelObject = 403;   // o_LevelObject
constexpr int32_t kWall = 323;          // o_shop_wall_00: a 16 x 16 wall about its origin
constexpr double kJut = 2, kPin = 3;
constexpr double kCrackle = 711, kGlow = 1745, kWhite = 16777215;
constexpr double kBox = 5244;  // s_Enemy: a 12 x 12 box about its origin
constexpr double kWait = 1845;

inline double B(CInstance* self, const BuiltinRefEntry& f) { return script::BuiltinReal(self, self, f); }
template <typename... A>
inline double B(CInstance* self, const BuiltinRefEntry& f, A... args) {
    return script::BuiltinReal(self, self, f, double(args)...);
}

// The report's line that starts with `key: `, without the key.
inline std::string Field(const std::string& report, const std::string& key) {
    const std::string head = key + ": ";
    size_t at = report.rfind("\n" + head);
    at = at == std::string::npos ? (report.compare(0, head.size(), head) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos) return "(no " + key + ")";
    const size_t end = report.find('\n', at);
    return report.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
}

inline void Put(std::string& out, const std::string& key, const std::string& text) { out += key + ": " + text + "\n"; }

// ---------------------------------------------------------------------------
// The jut and its lightning

// A jut as the level makes it, kept from striking on its own (the tests
// drive its lightning as its strike does), with its lightning as the jut's
// creation leaves it: made here as that creation makes it when it has not.
struct Jut {
    double jut = -1, lightning = -1;
    CInstance* J() const { return Find(jut); }
    CInstance* L() const { return Find(lightning); }
};

inline Jut MakeJut(CInstance* c, double x, double y) {
    using namespace script;
    Jut j;
    j.jut = staticenemytest::Make(c, kJut, x, y);
    CInstance* e = j.J();
    if (!e) return j;
    Set(e, var::can_attack, 0);
    for (int32_t n = 0; n < 3; ++n) Set(e, var::delta_alarm, 0, n);
    CInstance* l = Find(Get(e, var::lightning));
    if (!l || l->objectIndex != kJutLightning) {
        l = Find(B(c, builtin::instance_create_depth, x, y - 12, -999, kJutLightning));
        if (!l) return j;
        Set(e, var::lightning, l->id);
        Set(e, var::lightning_sound_limit, 3);
        Set(l, var::lightning_sound_limit, 3);
    }
    j.lightning = l->id;
    return j;
}

// The strike opening, as the jut's animation end opens it: a crackle place
// for its lightning when one of the jut's limit is free.
inline void OpenStrike(const Jut& j) {
    using namespace script;
    CInstance *e = j.J(), *l = j.L();
    if (!e || !l) return;
    if (Gt(Get(e, var::lightning_sound_limit), GetGlobal(var::jut_lightning_limit))) {
        SetGlobal(var::jut_lightning_limit, GetGlobal(var::jut_lightning_limit) + 1);
        Set(l, var::can_play_sound, 1);
    }
}

// A striking step of the jut: its lightning on, reaching to the point.
inline void Strike(const Jut& j, double ax, double ay) {
    CInstance* l = j.L();
    if (!l) return;
    Set(l, var::on, 1);
    Set(l, var::attack_x, ax);
    Set(l, var::attack_y, ay);
}

// The strike's end, as the jut's attack state ends it.
inline void EndStrike(const Jut& j) {
    CInstance* l = j.L();
    if (!l) return;
    Set(l, var::on, 0);
    if (script::Eq(Get(l, var::light_appeard), 0)) Set(l, var::still_appear, 1);
}

inline double Volume(CInstance* l) {
    CInstance* s = l ? Find(Get(l, var::lightning_sound)) : nullptr;
    return s ? Get(s, var::loop_volume) : -99;
}

// The lightnings, spikes and pop-ups step at the run's frame-time factor
// too, whatever their place in the frame's order.
inline void AtRunDtr(staticenemytest::StaticRun& run) {
    for (int32_t row : {game::event::o_jut_lightning_Step_0, game::event::o_pin_spike_Step_0,
                        game::event::o_EnemyStatic_Step_0})
        run.harness.WatchEvent(row, [held = run.dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
}

// A level whose enemies are loose, with the juts made in it at frame 4 and
// the test's `each` run before every later frame with the number of steps
// the lightnings have taken since.
struct JutRun {
    double dtr = 1;
    int32_t juts = 1, frames = 60;
    bool release = true;
    std::function<void(int32_t step, std::vector<Jut>& juts, CInstance* c, std::string& out)> each;
    std::function<void(staticenemytest::StaticRun& run)> watch;

    std::string Go() {
        staticenemytest::StaticRun run(dtr);
        AtRunDtr(run);
        if (watch) watch(run);
        auto made = std::make_shared<std::vector<Jut>>();
        auto out = std::make_shared<std::string>();
        run.beforeStep = [this, &run, made, out](int32_t frame, CInstance* c) {
            if (frame == 4) {
                script::SetGlobal(var::free_enemies, release ? 1 : 0);
                script::SetGlobal(var::jut_lightning_limit, 0);
                for (int32_t k = 0; k < juts; ++k) {
                    made->push_back(MakeJut(c, 300 + 30 * k, 200));
                    if (!made->back().L()) *out += "no lightning\n";
                }
            }
            if (frame >= 5 && each) each(frame - 5, *made, c, *out);
            if (frame == frames - 1) run.harness.Report(*out);
        };
        return run.Run(frames);
    }
};

// The strike's glow grows in 5 steps at dtr 1 (3 at 2, 2 at 3) and fades in
// 10 (5, 4), the strokes thinning twice as fast but never to nothing; the
// crackle of a lightning with a place follows the glow, and the place is
// given back when the fade is over. A strike that ends while the glow still
// grows lets it grow to full size first.
TEST(JutLightning, GrowsInFadesOutAndItsCrackleFollowsTheGlow) {
    struct Case {
        const char* name;
        double dtr;
        int32_t litSteps;  // steps with the strike on
        const char* scales;
        const char* widths;
    };
    const Case cases[] = {
        {"dtr 1", 1, 5, "0.2 0.4 0.6 0.8 1 0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1 0 0",
         "2 2 2 2 2 1.8 1.6 1.4 1.2 1 0.8 0.6 0.4 0.2 2 2"},
        {"dtr 2", 2, 3, "0.4 0.8 1 0.8 0.6 0.4 0.2 0 0", "2 2 2 1.6 1.2 0.8 0.4 2 2"},
        {"dtr 3", 3, 2, "0.6 1 0.7 0.4 0.1 0 0", "2 2 1.4 0.8 0.2 2 2"},
        {"the strike ends after two growing steps", 1, 2,
         "0.2 0.4 0.6 0.8 1 0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1 0 0",
         "2 2 2 2 2 1.8 1.6 1.4 1.2 1 0.8 0.6 0.4 0.2 2 2"},
    };
    for (const Case& k : cases) {
        JutRun run;
        run.dtr = k.dtr;
        run.frames = 40;
        auto scales = std::make_shared<std::string>(), widths = std::make_shared<std::string>();
        auto bad = std::make_shared<std::string>();
        const std::string want = k.scales;
        const int32_t steps = int32_t(std::count(want.begin(), want.end(), ' ')) + 1;
        run.each = [&k, steps, scales, widths, bad](int32_t step, std::vector<Jut>& juts, CInstance*, std::string& out) {
            const Jut& j = juts[0];
            CInstance* l = j.L();
            if (!l) return;
            if (step > 0 && step <= steps) {
                // What the previous step left.
                const double s1 = Get(l, var::light_scale1);
                *scales += (scales->empty() ? "" : " ") + Num(s1);
                *widths += (widths->empty() ? "" : " ") + Num(Get(l, var::line_width));
                if (Get(l, var::light_scale2) != s1) *bad += " scale2 " + Num(Get(l, var::light_scale2));
                if (Volume(l) != s1) *bad += " volume " + Num(Volume(l)) + " at " + Num(s1);
                if (Get(l, var::visible) != (s1 > 0 ? 1 : 0)) *bad += " visible at " + Num(s1);
            }
            if (step == 0) OpenStrike(j);
            if (step < k.litSteps) Strike(j, Get(l, var::x) + 60, Get(l, var::y) + 20);
            if (step == k.litSteps) EndStrike(j);
            if (step == steps + 1) {
                Put(out, "scales", *scales);
                Put(out, "widths", *widths);
                Put(out, "bad", *bad);
                Put(out, "after", "place " + Num(Get(l, var::can_play_sound)) + " limit " +
                                      Num(script::GetGlobal(var::jut_lightning_limit)) + " grown " +
                                      Num(Get(l, var::light_appeard)) + " still " + Num(Get(l, var::still_appear)) +
                                      " sound alive " + Num(Find(Get(l, var::lightning_sound)) != nullptr));
            }
        };
        const std::string got = run.Go();
        EXPECT_EQ(Field(got, "scales"), k.scales) << k.name << "\n" << got;
        EXPECT_EQ(Field(got, "widths"), k.widths) << k.name;
        EXPECT_EQ(Field(got, "bad"), "") << k.name;
        EXPECT_EQ(Field(got, "after"), "place 0 limit 0 grown 0 still 0 sound alive 1") << k.name;
    }
}

}  // namespace static_enemies_lightning_spike
