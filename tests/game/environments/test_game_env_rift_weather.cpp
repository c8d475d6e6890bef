// The rift's weather in levels the real generator built: the rain's drops and
// splashes and the clouds' fades step by step at frame factors 1 and 2 and
// across a pause, what both draw into their surfaces and show, and where the
// darkness lays its patches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace env_rift_weather {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using gametest::Find;
using gametest::Whole;
using script::Get;
using script::Set;
using script::SetGlobal;

constexpr int32_t kRain = game::object::o_rift_rain;
constexpr int32_t kSplash = game::object::o_rift_rain_drop_hit;
constexpr int32_t kClouds = game::object::o_rift_clouds;
constexpr int32_t kDark = game::object::o_rift_dark;
constexpr int32_t kPatch = game::object::o_rift_dark_patch;
constexpr double kWhite = 16777215;

constexpr int32_t kBuild = 3;           // the level is built in this frame's controller step
constexpr int32_t kFirst = kBuild + 1;  // the frame of the first step of what the build made

inline bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9; }
inline int32_t Whole32(double v) { return int32_t(std::lround(v)); }

// The rain's drops and the clouds' rows, and each splash's x, y, depth.
struct Weather {
    std::array<double, 40> drops{};
    std::array<double, 20> clouds{};
    std::vector<std::array<double, 3>> splashes;
};

Weather Look(CInstance* rain, CInstance* clouds) {
    Weather w;
    for (int32_t i = 0; i < 20; ++i)
        for (int32_t c = 0; c < 2; ++c) w.drops[size_t(i * 2 + c)] = Get(rain, var::rain_drop, script::Element(i, c));
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t c = 0; c < 5; ++c) w.clouds[size_t(i * 5 + c)] = Get(clouds, var::cloud, script::Element(i, c));
    for (int32_t id : gameharness::LiveInstances(kSplash)) {
        CInstance* s = Find(id);
        w.splashes.push_back({Get(s, var::x), Get(s, var::y), Get(s, var::depth)});
    }
    return w;
}

// A splash where the rain puts one: whole, inside its ground, lower ones in front.
inline bool SplashPlaced(const std::array<double, 3>& s) {
    return gametest::Whole(s[0], 48, 496) && gametest::Whole(s[1], 48, 254) && s[2] == -s[1];
}

// What one step may make of a drop: a fall of 9 x dtr, or, from the ground
// on (within the runtime's 1e-05), a fresh start above the room.
bool DropStep(const Weather& was, const Weather& is, int32_t i, double dtr) {
    const double x0 = was.drops[size_t(i * 2)], y0 = was.drops[size_t(i * 2 + 1)];
    const double x1 = is.drops[size_t(i * 2)], y1 = is.drops[size_t(i * 2 + 1)];
    if (y0 >= 340 - 1e-5) return gametest::Whole(x1, 48, 496) && gametest::Whole(y1, -600, -32);
    return x1 == x0 && Near(y1, y0 + 9 * dtr);
}

// What one step may make of a cloud, as the fade, stay and drift go.
bool CloudStep(const Weather& was, const Weather& is, int32_t i, double dtr) {
    const double* a = &was.clouds[size_t(i * 5)];
    const double* b = &is.clouds[size_t(i * 5)];
    const double f = 0.002 * dtr, drift = 0.01 * dtr;
    if (b[2] != a[2]) return false;
    if (a[1] == 1) {
        const bool full = a[0] + f >= 1 - 1e-5;
        return b[1] == (full ? -1 : 1) && Near(b[0], full ? 1 : a[0] + f) && b[4] == a[4] && Near(b[3], a[3] + drift);
    }
    if (a[4] <= 300 + 1e-5)
        return b[1] == -1 && b[0] == a[0] && Near(b[4], a[4] + dtr) && Near(b[3], a[3] + drift);
    if (a[0] - f > 1e-5) return b[1] == -1 && Near(b[0], a[0] - f) && b[4] == a[4] && Near(b[3], a[3] + drift);
    // Gone: back at nothing, fading in from a whole x between 50 and 500.
    const double placed = std::round(b[3] - drift);
    return b[0] == 0 && b[1] == 1 && b[4] == 0 && placed >= 50 && placed <= 500 && Near(b[3], placed + drift);
}

// The draws an instance made in one frame, one line each; "on" for a draw
// into the surface, "off" for one outside it.
std::string Drawn(const std::vector<gameharness::DrawCall>& draws, int32_t id, int32_t frame, double surface) {
    std::string text;
    for (const gameharness::DrawCall& d : draws) {
        if (d.instance != id || d.frame != frame) continue;
        text += (text.empty() ? "" : " ; ") + d.function;
        for (double n : d.numbers) text += " " + Num(n);
        text += d.target == surface ? " on" : " off";
    }
    return text;
}

// The rain's and the clouds' draws of a frame whose state is w, as they
// should be: a clear, the drops or clouds in order, the surface at (0, 0).
std::string RainWanted(const Weather& w, double surface) {
    std::string text = "draw_clear_alpha " + Num(kWhite) + " 0 on";
    for (int32_t i = 0; i < 20; ++i)
        text += " ; draw_sprite 492 0 " + Num(w.drops[size_t(i * 2)]) + " " + Num(w.drops[size_t(i * 2 + 1)]) + " on";
    return text + " ; draw_surface " + Num(surface) + " 0 0 off";
}
std::string CloudsWanted(const Weather& w, double surface) {
    std::string text = "draw_clear_alpha " + Num(kWhite) + " 0 on";
    for (int32_t i = 0; i < 4; ++i) {
        const double* c = &w.clouds[size_t(i * 5)];
        text += " ; draw_sprite_ext " + Num(c[2]) + " 0 " + Num(c[3]) + " 20 1 1 0 " + Num(kWhite) + " " + Num(c[0]) +
                " on";
    }
    return text + " ; draw_surface " + Num(surface) + " 0 0 off";
}

struct Case {
    double dtr;
    int32_t pause;  // frames paused from the first step's frame on (0: none)
    int32_t frames;
};

std::map<std::string, std::string> RunWeather(const Case& k) {
    gentest::GeneratorRun run;
    run.frame = kBuild;
    *run.dtr = k.dtr;
    run.harness.SetStepTime(uint64_t(1000000 / (60 / k.dtr)));
    // The weather's steps start with the unpause: the frame factor is the case's from there on.
    run.harness.WatchScript(game::row::UnpauseGame, [held = run.dtr](CInstance*, CInstance*, int, ScriptValue**) {
        SetGlobal(var::dtr, *held);
    });
    struct Seen {
        std::map<std::string, std::string> lines;
        std::map<int32_t, Weather> at;  // the weather before each frame
        double rain = 0, clouds = 0;
        std::array<int32_t, 3> restarts{};
        std::array<int32_t, 3> cloudEvents{};
        std::vector<int32_t> jumps;
        void Fault(const std::string& key, const std::string& what) {
            if (lines[key].empty()) lines[key] = what;
        }
    };
    auto seen = std::make_shared<Seen>();
    run.body = [seen](CInstance* c) {
        gentest::Build(c, gentest::Spec(17, 1, 5, 1));
        Seen& s = *seen;
        CInstance* rain = gametest::First(kRain);
        CInstance* clouds = gametest::First(kClouds);
        s.lines["made"] = std::to_string(gametest::Count(kRain)) + " rain, " +
                          std::to_string(gametest::Count(kClouds)) +
                          " clouds, " + std::to_string(gametest::Count(kSplash)) + " splashes";
        if (!rain || !clouds) return;
        s.rain = rain->id;
        s.clouds = clouds->id;
        s.lines["rain set"] = Num(Get(rain, var::depth)) + " " + Num(Get(rain, var::spd)) + " " +
                              Num(Get(rain, var::max_y)) + " " + Num(Get(rain, var::rain_surf)) + " " +
                              Num(Get(rain, var::pause_started));
        s.lines["clouds set"] = Num(Get(clouds, var::depth)) + " " + Num(Get(clouds, var::spd_fade)) + " " +
                                Num(Get(clouds, var::spd)) + " " + Num(Get(clouds, var::rift_cloud_surf)) + " " +
                                Num(Get(clouds, var::pause_started));
        const Weather w = Look(rain, clouds);
        std::string drops = "ok", rows = "ok", splashes = "ok";
        for (int32_t i = 0; i < 20; ++i)
            if (!Whole(w.drops[size_t(i * 2)], 48, 496) || !Whole(w.drops[size_t(i * 2 + 1)], -800, -32)) drops = "off";
        for (int32_t i = 0; i < 4; ++i) {
            const double* r = &w.clouds[size_t(i * 5)];
            if (r[0] < 0.1 || r[0] > 1 || (r[1] != 1 && r[1] != -1) || !Whole(r[2], 494, 497) ||
                !Whole(r[3], 50, 500) || !Whole(r[4], 0, 300))
                rows = "off";
        }
        for (int32_t id : gameharness::LiveInstances(kSplash)) {
            CInstance* p = Find(id);
            const double speed = Get(p, var::delta_image_speed);
            if (!SplashPlaced({Get(p, var::x), Get(p, var::y), Get(p, var::depth)}) || speed < 0.12 || speed > 0.14 ||
                !Whole(Get(p, var::image_index), 0, 3))
                splashes = "off";
        }
        s.lines["drops start"] = drops;
        s.lines["clouds start"] = rows;
        s.lines["splashes start"] = splashes;
        // Drops about to land: one within 1e-05 of the ground, one 9 above
        // it, one as high as the lowest start.
        Set(rain, var::rain_drop, 340 - 1e-6, script::Element(0, 1));
        Set(rain, var::rain_drop, 331, script::Element(1, 1));
        Set(rain, var::rain_drop, -32, script::Element(2, 1));
        // Clouds about to change: one a step from full, one at the end of its
        // stay, one nearly faded out; the fourth as it came.
        const auto cloud = [clouds](int32_t i, double alpha, double phase, double timer) {
            Set(clouds, var::cloud, alpha, script::Element(i, 0));
            Set(clouds, var::cloud, phase, script::Element(i, 1));
            Set(clouds, var::cloud, timer, script::Element(i, 4));
        };
        cloud(0, 0.999, 1, 120);
        cloud(1, 1, -1, 300);
        cloud(2, 0.005, -1, 301);
        s.jumps.assign(size_t(gametest::Count(kSplash)), 0);
    };
    run.before = [&run, k, seen](int32_t frame) {
        if (frame < kFirst) return;
        Seen& s = *seen;
        const int32_t at = frame - kFirst;  // frames of the level run so far
        SetGlobal(var::paused, at < k.pause ? 1 : 0);
        CInstance* rain = Find(s.rain);
        CInstance* clouds = Find(s.clouds);
        if (!rain || !clouds) return;
        const Weather w = Look(rain, clouds);
        s.at[frame] = w;
        if (at > 0) {
            const Weather& was = s.at[frame - 1];
            const bool held = at - 1 < k.pause;
            if (held) {
                if (was.drops != w.drops) s.Fault("rain paused", "moved at " + Num(at));
                if (was.clouds != w.clouds) s.Fault("clouds paused", "changed at " + Num(at));
                // The pause's first frame still plays the splashes on at the
                // speed its end step left: from the next they are still.
                if (at > 1 && was.splashes != w.splashes) s.Fault("splashes paused", "moved at " + Num(at));
            } else {
                for (int32_t i = 0; i < 20; ++i)
                    if (!DropStep(was, w, i, k.dtr)) s.Fault("drop steps", "drop " + Num(i) + " at " + Num(at));
                for (int32_t i = 0; i < 3; ++i)
                    if (!s.restarts[size_t(i)] && was.drops[size_t(i * 2 + 1)] >= 340 - 1e-5)
                        s.restarts[size_t(i)] = at;
                for (int32_t i = 0; i < 4; ++i)
                    if (!CloudStep(was, w, i, k.dtr)) s.Fault("cloud steps", "cloud " + Num(i) + " at " + Num(at));
                const double* c = w.clouds.data();
                if (!s.cloudEvents[0] && c[0] == 1) s.cloudEvents[0] = at;
                if (!s.cloudEvents[1] && c[5] < 1) s.cloudEvents[1] = at;
                if (!s.cloudEvents[2] && c[11] == 1) s.cloudEvents[2] = at;
            }
            for (size_t j = 0; j < w.splashes.size() && j < was.splashes.size(); ++j) {
                if (!SplashPlaced(w.splashes[j])) s.Fault("splash jumps", "off at " + Num(at));
                if (w.splashes[j] != was.splashes[j]) ++s.jumps[j];
            }
        }
        if (at != k.frames) return;
        const auto& draws = run.harness.draws;
        const double rs = Get(rain, var::rain_surf), cs = Get(clouds, var::rift_cloud_surf);
        // The first Draw only makes the surfaces; from the second on the
        // state of that frame's steps is drawn, also while paused.
        s.lines["rain first draw"] = Drawn(draws, Whole32(s.rain), kBuild, rs);
        s.lines["clouds first draw"] = Drawn(draws, Whole32(s.clouds), kBuild, cs);
        for (int32_t f : {kFirst, kFirst + 5}) {
            const std::string rain = Drawn(draws, Whole32(s.rain), f, rs);
            const std::string cloud = Drawn(draws, Whole32(s.clouds), f, cs);
            s.lines["rain draws " + Num(f - kFirst)] = rain == RainWanted(s.at[f + 1], rs) ? "as stepped" : rain;
            s.lines["clouds draws " + Num(f - kFirst)] = cloud == CloudsWanted(s.at[f + 1], cs) ? "as stepped" : cloud;
        }
        s.lines["drop restarts"] = Num(s.restarts[0]) + " " + Num(s.restarts[1]) + " " + Num(s.restarts[2]);
        s.lines["cloud events"] = Num(s.cloudEvents[0]) + " " + Num(s.cloudEvents[1]) + " " + Num(s.cloudEvents[2]);
        const bool allJumped = std::all_of(s.jumps.begin(), s.jumps.end(), [](int32_t n) { return n > 0; });
        s.lines["splashes jumped"] = allJumped ? "all" : "not all";
        // Their Destroy frees the surfaces; the splashes stay.
        CInstance* c = controllerstep::Controller();
        gametest::Destroy(c, s.rain);
        gametest::Destroy(c, s.clouds);
        const auto exists = [c](double surface) {
            return Num(script::BuiltinReal(c, c, builtin::surface_exists, surface));
        };
        s.lines["surfaces after destroy"] = exists(rs) + " " + exists(cs) + " splashes " +
                                            std::to_string(gametest::Count(kSplash));
        for (const auto& [key, value] : s.lines) run.Report(key + " = " + value);
    };
    run.Run(kFirst + k.frames + 1);
    return controllerstep::Lines(run.harness.report);
}

class RiftWeather : public ::testing::TestWithParam<Case> {};

// Drops fall 9 a step's worth and start again from the ground on; clouds fade
// 0.002, stay past 300 and drift 0.01 a step's worth; splashes jump after
// each loop; a pause holds everything but the drawing.
TEST_P(RiftWeather, StepsDrawsAndPause) {
    const Case& k = GetParam();
    const auto lines = RunWeather(k);
    const auto at = [&k](int32_t steps) { return Num(steps + k.pause); };
    // At 9 a step a drop 9 above the ground lands in one step; one at -32
    // needs 372 / 9 of them, 372 / 18 at twice the frame time.
    const int32_t high = k.dtr == 1 ? 42 : 21;
    // A cloud one step from full, at the end of its stay (it counts once more),
    // and nearly gone (0.005 lasts two fades of 0.002, one of 0.004).
    const int32_t gone = k.dtr == 1 ? 3 : 2;
    const std::map<std::string, std::string> want = {
        {"made", "1 rain, 1 clouds, 10 splashes"},
        {"rain set", "-14990 9 340 -1 0"},
        {"clouds set", "-14991 0.002 0.01 -1 0"},
        {"drops start", "ok"},
        {"clouds start", "ok"},
        {"splashes start", "ok"},
        {"rain first draw", "draw_clear_alpha 16777215 0 on"},
        {"clouds first draw", "draw_clear_alpha 16777215 0 on"},
        {"rain draws 0", "as stepped"},
        {"rain draws 5", "as stepped"},
        {"clouds draws 0", "as stepped"},
        {"clouds draws 5", "as stepped"},
        {"drop restarts", at(1) + " " + at(2) + " " + at(high + 1)},
        {"cloud events", at(1) + " " + at(2) + " " + at(gone)},
        {"splashes jumped", "all"},
        {"surfaces after destroy", "0 0 splashes 10"},
    };
    for (const auto& [key, value] : want) {
        const auto it = lines.find(key);
        EXPECT_EQ(it == lines.end() ? "(none)" : it->second, value) << key;
    }
    for (const char* fault : {"drop steps", "cloud steps", "splash jumps", "rain paused", "clouds paused",
                              "splashes paused"})
        EXPECT_EQ(lines.count(fault), 0u) << fault << ": " << (lines.count(fault) ? lines.at(fault) : "");
}

INSTANTIATE_TEST_SUITE_P(FrameFactors, RiftWeather,
                         ::testing::Values(Case{1, 0, 130}, Case{2, 0, 70}, Case{1, 12, 142}));

// The darkness's five patches, one in each zone in room coordinates, at the
// darkness's depth, each with one of the five pictures; a darkness made
// elsewhere places its own in the same zones at its own depth. It skips its
// parent's Create: the delta set-up is never made on it. The shop has none.
TEST(RiftDarkness, FivePatchesInTheirZones) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        gentest::Build(c, gentest::Spec(23, 1, 5, 2));
        struct Zone {
            double xLo, xHi, yLo, yHi;
        };
        constexpr Zone kZones[5] = {
            {46, 66, 41, 101}, {42, 102, 236, 336}, {197, 397, 287, 327}, {465, 495, 247, 347}, {490, 520, 26, 86}};
        const auto patches = [&](const std::vector<int32_t>& ids, size_t from, double depth) {
            std::string bad;
            if (ids.size() != from + 5) return "count " + std::to_string(ids.size() - from);
            for (size_t k = 0; k < 5; ++k) {
                CInstance* p = Find(ids[from + k]);
                const Zone& z = kZones[k];
                const double x = Get(p, var::x), y = Get(p, var::y);
                if (!Whole(x, z.xLo, z.xHi) || !Whole(y, z.yLo, z.yHi) || Get(p, var::depth) != depth ||
                    !Whole(Get(p, var::sprite_index), 559, 563))
                    bad += " " + std::to_string(k) + ":" + Num(x) + "," + Num(y) + "," + Num(Get(p, var::depth));
            }
            return bad.empty() ? std::string("ok") : bad;
        };
        const auto setUp = [](CInstance* dark) {
            script::Value v;
            const bool set = dark && script::Read(dark, var::delta_alarms.slot, *v) && v->Kind() != kKindUnset;
            return std::string(set ? "made" : "skipped");
        };
        std::vector<int32_t> ids = gameharness::LiveInstances(kPatch);
        std::sort(ids.begin(), ids.end());
        run.Report("darkness = " + std::to_string(gametest::Count(kDark)) + " " + setUp(gametest::First(kDark)));
        run.Report("level patches = " + patches(ids, 0, -4992));
        CInstance* other = Find(gametest::Make(c, kDark, 300, 200, -50));
        ids = gameharness::LiveInstances(kPatch);
        std::sort(ids.begin(), ids.end());
        run.Report("own patches = " + patches(ids, 5, -50));
        run.Report("own set-up = " + setUp(other));
        // The shop of the rift has no weather and no darkness.
        gentest::Sweep(c);
        gentest::Build(c, gentest::Spec(23, 1, 5, 2, 2));
        run.Report("shop = " + std::to_string(gametest::Count(kRain) + gametest::Count(kClouds) +
                                              gametest::Count(kDark) + gametest::Count(kPatch) +
                                              gametest::Count(kSplash)));
    };
    const auto lines = controllerstep::Lines(run.Go());
    const std::map<std::string, std::string> want = {{"darkness", "1 skipped"},
                                                     {"level patches", "ok"},
                                                     {"own patches", "ok"},
                                                     {"own set-up", "skipped"},
                                                     {"shop", "0"}};
    for (const auto& [key, value] : want) {
        const auto it = lines.find(key);
        EXPECT_EQ(it == lines.end() ? "(none)" : it->second, value) << key;
    }
}

}  // namespace env_rift_weather
