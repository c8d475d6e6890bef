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

#include "game/GameMediaRefs.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace static_enemies_lightning_spike {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;
using staticenemytest::Find;

constexpr int32_t kPinSpike = game::object::o_pin_spike;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kWall = game::object::o_shop_wall_00;          // a 16 x 16 wall from its top-left corner
constexpr double kJut = 2, kPin = 3;
constexpr double kCrackle = game::sound::snd_jut_lightning_crackle, kGlow = 1745, kWhite = 16777215;
constexpr double kBox = game::sprite::s_Enemy;  // a 12 x 12 box about its origin
constexpr double kWait = game::sprite::s_pin_spike;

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
    // No state of its own runs and its animation holds: its idle and its
    // animation's end would drive the lightning too.
    Set(e, var::state, -1);
    Set(e, var::delta_image_speed, 0);
    CInstance* l = Find(Get(e, var::lightning));
    if (!l || l->objectIndex != game::object::o_jut_lightning) {
        l = Find(B(c, builtin::instance_create_depth, x, y - 12, -999, game::object::o_jut_lightning));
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
        run.each = [&k, steps, scales, widths, bad](int32_t step, std::vector<Jut>& juts, CInstance*,
                                                    std::string& out) {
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


// The middle corners of the beam, as one text.
inline std::string Middle(CInstance* l) {
    std::string m;
    for (int32_t i = 1; i <= 11; ++i)
        m += Num(Get(l, var::spike, script::Element(i, 0))) + "," +
             Num(Get(l, var::spike, script::Element(i, 1))) + " ";
    return m;
}

// The lightning's own draws in a step: its flicker draw (irandom(5)) set by
// the test, so that every value comes in turn whatever the run's random
// stream; its flickered scales (random_range) and its re-form draw
// (random(1)) noted as they come.
struct LightningDraws {
    double id = -1;       // the lightning whose draws these are
    double flicker = -1;  // what its next flicker draw gives; -1 leaves it to chance
    int32_t flickerDraws = 0;
    struct Range {
        double from, to, got;
    };
    std::vector<Range> scales;
    double reform = -1;
    BuiltinRoutine irandom = nullptr, randomRange = nullptr, random = nullptr;
};
inline LightningDraws g_lightningDraws;

inline bool ByTheLightning(const CInstance* self) {
    return self && g_lightningDraws.id >= 0 && self->id == g_lightningDraws.id;
}

inline void PinnedFlicker(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    LightningDraws& d = g_lightningDraws;
    if (ByTheLightning(self) && argc == 1 && ScriptValue_ToReal(args[0]) == 5) {
        ++d.flickerDraws;
        if (d.flicker >= 0) {
            result.SetReal(d.flicker);
            return;
        }
    }
    d.irandom(result, self, other, argc, args);
}

inline void NotedScale(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    LightningDraws& d = g_lightningDraws;
    d.randomRange(result, self, other, argc, args);
    if (ByTheLightning(self) && argc == 2)
        d.scales.push_back({ScriptValue_ToReal(args[0]), ScriptValue_ToReal(args[1]), ScriptValue_ToReal(result)});
}

inline void NotedReform(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    LightningDraws& d = g_lightningDraws;
    d.random(result, self, other, argc, args);
    if (ByTheLightning(self) && argc == 1 && ScriptValue_ToReal(args[0]) == 1) d.reform = ScriptValue_ToReal(result);
}

// While full the glows flicker between 0.7 and 1 exactly when the flicker
// draw of 0 to 5 is below 2, each glow drawn on its own, and hold between
// flickers; the beam re-forms when its draw beats one half (at dtr 1) and
// its far end is on the creeping point in every lit and fading step.
// Switched on again in a fade it is full at once: no growing, its scales
// and crackle as the fade left them until a flicker, re-forming in every
// step while the glow is at most 0.65.
TEST(JutLightning, FlickersWhileFullAndIsFullAtOnceWhenOnAgainInAFade) {
    JutRun run;
    run.frames = 90;
    struct Seen {
        int32_t flickers = 0, flickerWrong = 0, reforms = 0, reformWrong = 0, fullSteps = 0, endOff = 0,
                outOfRange = 0, fadeWrong = 0;
        int32_t relit = 0, relitFlickers = 0, relitLow = 0, relitLowUnformed = 0, grewAgain = 0, volumeMoved = 0;
        std::string last;
        double lastS1 = 0, lastS2 = 0, fullScale = -1, fadeScale = -1, fadeVolume = -1;
        int32_t draws = 0;
    };
    auto seen = std::make_shared<Seen>();
    run.each = [seen](int32_t step, std::vector<Jut>& juts, CInstance*, std::string& out) {
        const Jut& j = juts[0];
        CInstance* l = j.L();
        if (!l) return;
        LightningDraws& d = g_lightningDraws;
        if (step == 0) {
            d.id = l->id;
            controllerstep::Replace("irandom", PinnedFlicker, &d.irandom);
            controllerstep::Replace("random_range", NotedScale, &d.randomRange);
            controllerstep::Replace("random", NotedReform, &d.random);
        }
        const double s1 = Get(l, var::light_scale1), s2 = Get(l, var::light_scale2);
        const std::string middle = Middle(l);
        const bool reformed = middle != seen->last;
        // The flicker draw the step just taken made: one per full step.
        const bool full = (step >= 6 && step <= 40) || (step > 45 && step <= 75);
        const bool flickered = full && step >= 1 && (step - 1) % 6 < 2;
        if (full) {
            bool right = d.flickerDraws == seen->draws + 1;
            if (flickered)
                right = right && d.scales.size() == 2 && d.scales[0].from == 0.7 && d.scales[0].to == 1 &&
                        d.scales[1].from == 0.7 && d.scales[1].to == 1 && s1 == d.scales[0].got &&
                        s2 == d.scales[1].got;
            else
                right = right && d.scales.empty() && s1 == seen->lastS1 && s2 == seen->lastS2;
            if (!right) ++seen->flickerWrong;
            if (reformed != (d.reform - 0.5 > 1e-5 || s1 <= 0.65 + 1e-5)) ++seen->reformWrong;
        }
        if (step >= 6 && step <= 40) {
            ++seen->fullSteps;
            if (s1 < 0.7 - 1e-9 || s1 > 1 || s2 < 0.7 - 1e-9 || s2 > 1) ++seen->outOfRange;
            if (s1 != seen->lastS1 || s2 != seen->lastS2) ++seen->flickers;
            if (reformed) ++seen->reforms;
        }
        if (step == 40) seen->fullScale = s1;
        // Fading: a tenth off per step, both glows alike.
        if (step > 40 && step <= 45 && (std::abs(s1 - (seen->lastS1 - 0.1)) > 1e-9 || s2 != s1)) ++seen->fadeWrong;
        // The point the strike last set: it creeps while on and stays in the fade.
        const double px = Get(l, var::x) + 40 + 0.8 * std::min(step - 1, 39), py = Get(l, var::y) + 30;
        if (step >= 1 && step <= 45 &&
            (Get(l, var::spike, script::Element(12, 0)) != px || Get(l, var::spike, script::Element(12, 1)) != py))
            ++seen->endOff;
        if (step == 45) {
            seen->fadeScale = s1;
            seen->fadeVolume = Volume(l);
        }
        if (step > 45 && step <= 75) {
            ++seen->relit;
            if (flickered) ++seen->relitFlickers;
            if (Get(l, var::light_appeard) != 1 || (s1 > seen->fadeScale + 1e-9 && s1 < 0.7 - 1e-9)) ++seen->grewAgain;
            if (s1 <= 0.65) {
                ++seen->relitLow;
                if (!reformed) ++seen->relitLowUnformed;
            }
            if (Volume(l) != seen->fadeVolume) ++seen->volumeMoved;
        }
        seen->last = middle;
        seen->lastS1 = s1;
        seen->lastS2 = s2;
        seen->draws = d.flickerDraws;
        d.scales.clear();
        d.reform = -1;
        // The draw the coming step makes: 0 to 5 in turn, so that two in
        // six flicker; the first three steps switched on again in the fade
        // draw 3, 4 and 5 and so keep the fade's glow.
        d.flicker = step % 6;
        if (step == 0) OpenStrike(j);
        if (step < 40) Strike(j, Get(l, var::x) + 40 + 0.8 * step, Get(l, var::y) + 30);
        if (step == 40) EndStrike(j);
        if (step >= 45 && step < 75) Set(l, var::on, 1);
        if (step == 76) {
            Put(out, "full", "steps " + std::to_string(seen->fullSteps) + " out of range " +
                                 std::to_string(seen->outOfRange) + " end off " + std::to_string(seen->endOff));
            Put(out, "flickers", std::to_string(seen->flickers) + " wrong " + std::to_string(seen->flickerWrong));
            Put(out, "reforms", std::to_string(seen->reforms) + " wrong " + std::to_string(seen->reformWrong));
            Put(out, "relit", "steps " + std::to_string(seen->relit) + " flickers " +
                                  std::to_string(seen->relitFlickers) + " grew again " +
                                  std::to_string(seen->grewAgain) + " low " + std::to_string(seen->relitLow) +
                                  " low unformed " + std::to_string(seen->relitLowUnformed) + " crackle moved " +
                                  std::to_string(seen->volumeMoved));
            Put(out, "fade", Num(seen->fullScale) + " " + Num(seen->fadeScale) + " " + Num(seen->fadeVolume) +
                                 " wrong " + std::to_string(seen->fadeWrong));
        }
    };
    const std::string got = run.Go();
    EXPECT_EQ(Field(got, "full"), "steps 35 out of range 0 end off 0") << got;
    // Of the 35 full steps' draws, 0 to 5 in turn, twelve are below 2.
    EXPECT_EQ(Field(got, "flickers"), "12 wrong 0") << got;
    // Re-forms come 1 in 2 at dtr 1: over 35 steps neither none nor all.
    int32_t reforms = -1, reformWrong = -1;
    ASSERT_EQ(std::sscanf(Field(got, "reforms").c_str(), "%d wrong %d", &reforms, &reformWrong), 2) << got;
    EXPECT_EQ(reformWrong, 0) << got;
    EXPECT_GT(reforms, 5);
    EXPECT_LT(reforms, 33);
    // The fade's glow holds for the three steps that draw no flicker.
    EXPECT_EQ(Field(got, "relit"), "steps 30 flickers 10 grew again 0 low 3 low unformed 0 crackle moved 0") << got;
    // Five fading steps from a full glow (0.7 to 1) leave it half a unit
    // lower, at 0.2 to 0.5.
    double fullScale = -1, fadeScale = -1, fadeVolume = -1;
    int32_t fadeWrong = -1;
    ASSERT_EQ(std::sscanf(Field(got, "fade").c_str(), "%lf %lf %lf wrong %d", &fullScale, &fadeScale, &fadeVolume,
                          &fadeWrong),
              4)
        << got;
    EXPECT_EQ(fadeWrong, 0) << got;
    EXPECT_NEAR(fadeScale, fullScale - 0.5, 1e-6);
    EXPECT_LE(fadeScale, 0.5 + 1e-6);
    EXPECT_GE(fadeScale, 0.2 - 1e-6);
    EXPECT_DOUBLE_EQ(fadeVolume, fadeScale);
}

// Four juts striking at once with three places: three crackles sound at
// the glow's loudness, the fourth lightning stays silent, and it takes the
// place given back in the step the first fade ends, its crackle then at 1.
TEST(JutLightning, FourJutsShareThreeCracklePlaces) {
    JutRun run;
    run.juts = 4;
    run.frames = 70;
    auto voices = std::make_shared<std::vector<gameharness::SoundStart>*>();
    run.watch = [voices](staticenemytest::StaticRun& r) { *voices = &r.harness.sounds; };
    struct Seen {
        std::string places, fourthLoud, limit;
        int32_t firstOut = -1, fourthIn = -1;
        size_t voicesAt30 = 0;
    };
    auto seen = std::make_shared<Seen>();
    run.each = [seen, voices](int32_t step, std::vector<Jut>& juts, CInstance*, std::string& out) {
        if (juts.size() != 4) return;
        CInstance* first = juts[0].L();
        CInstance* fourth = juts[3].L();
        if (!first || !fourth) return;
        const auto crackles = [&] {
            size_t n = 0;
            for (const gameharness::SoundStart& s : **voices) n += s.sound == kCrackle && s.loop;
            return n;
        };
        if (step == 1) {
            for (const Jut& j : juts) seen->places += Num(Get(j.L(), var::can_play_sound));
            seen->limit = Num(script::GetGlobal(var::jut_lightning_limit));
        }
        if (step >= 1 && step <= 30 && Volume(fourth) != 0) seen->fourthLoud += " " + std::to_string(step);
        if (step == 30) seen->voicesAt30 = crackles();
        if (seen->firstOut < 0 && step > 30 && Get(first, var::light_scale1) == 0) seen->firstOut = step;
        if (seen->fourthIn < 0 && Get(fourth, var::can_play_sound) == 1) seen->fourthIn = step;
        if (step == 0)
            for (const Jut& j : juts) OpenStrike(j);
        for (size_t k = 0; k < 4; ++k) {
            CInstance* l = juts[k].L();
            if (k == 0 && step >= 30) {
                if (step == 30) EndStrike(juts[k]);
                continue;
            }
            Strike(juts[k], Get(l, var::x), Get(l, var::y) + 40);
        }
        if (step == 60) {
            Put(out, "places", seen->places + " limit " + seen->limit + " fourth loud at:" + seen->fourthLoud);
            Put(out, "voices", std::to_string(seen->voicesAt30) + " then " + std::to_string(crackles()));
            Put(out, "handover", std::to_string(seen->fourthIn - seen->firstOut) + " volume " + Num(Volume(fourth)) +
                                     " limit " + Num(script::GetGlobal(var::jut_lightning_limit)) + " first " +
                                     Num(Get(first, var::can_play_sound)) + " " + Num(Volume(first)));
            Put(out, "first out", std::to_string(seen->firstOut));
        }
    };
    const std::string got = run.Go();
    EXPECT_EQ(Field(got, "places"), "1110 limit 3 fourth loud at:") << got;
    EXPECT_EQ(Field(got, "voices"), "3 then 4") << got;
    // The fade from at most 1 ends within 10 steps of the strike's end.
    const int32_t out = std::atoi(Field(got, "first out").c_str());
    EXPECT_GT(out, 31) << got;
    EXPECT_LE(out, 41) << got;
    EXPECT_EQ(Field(got, "handover"), "0 volume 1 limit 3 first 0 0") << got;
}

// Before the level lets its enemies loose the lightning does nothing, not
// even the pause protocol; a pause of a loose level holds it where it is,
// crackle included; unpaused it goes on from there.
TEST(JutLightning, WaitsForTheReleaseAndHoldsStillInAPause) {
    struct Case {
        const char* name;
        bool release;
        bool pauseEarly;  // paused from the strike's start
        const char* want;
    };
    const Case cases[] = {
        {"not released", false, false, "0 0 visible 0 parked 0 | then 0.2"},
        {"not released, paused", false, true, "0 0 visible 0 parked 0 | then 0.2"},
        {"released, paused", true, true, "0 0 visible 0 parked 1 | then 0.2"},
        {"released, paused after two steps", true, false, "0.4 0.4 visible 1 parked 1 | then 0.6"},
    };
    for (const Case& k : cases) {
        JutRun run;
        run.release = k.release;
        run.frames = 40;
        run.each = [&k](int32_t step, std::vector<Jut>& juts, CInstance*, std::string& out) {
            const Jut& j = juts[0];
            CInstance* l = j.L();
            if (!l) return;
            const int32_t pauseFrom = k.pauseEarly ? 0 : 2, pauseTo = 12;
            script::SetGlobal(var::paused, step >= pauseFrom && step < pauseTo ? 1 : 0);
            if (step == 0) OpenStrike(j);
            Strike(j, Get(l, var::x) + 50, Get(l, var::y));
            if (step == pauseTo)
                Put(out, "held", Num(Get(l, var::light_scale1)) + " " + Num(Volume(l)) + " visible " +
                                     Num(Get(l, var::visible)) + " parked " + Num(Get(l, var::pause_started)));
            if (step == pauseTo) script::SetGlobal(var::free_enemies, 1);
            if (step == pauseTo + 1) Put(out, "then", Num(Get(l, var::light_scale1)));
        };
        const std::string got = run.Go();
        EXPECT_EQ(Field(got, "held") + " | then " + Field(got, "then"), k.want) << k.name << "\n" << got;
    }
}

// A visible lightning draws 12 strokes in its pale yellow, corner to corner
// from where it was made to the point, each inner corner within 5 px of its
// share of the straight line, then its glow at both ends in white at the
// scales; an invisible one draws nothing. A point on the lightning itself
// keeps every corner within 5 px of it.
TEST(JutLightning, DrawsTwelveJaggedStrokesAndTwoGlows) {
    struct Case {
        const char* name;
        double dx, dy;
    };
    const Case cases[] = {{"a point below right", 90, 45}, {"a point on the lightning", 0, 0}};
    for (const Case& k : cases) {
        JutRun run;
        run.frames = 40;
        auto draws = std::make_shared<std::vector<gameharness::DrawCall>*>();
        run.watch = [draws](staticenemytest::StaticRun& r) { *draws = &r.harness.draws; };
        auto first = std::make_shared<double>(-1);
        run.each = [&k, draws, first](int32_t step, std::vector<Jut>& juts, CInstance*, std::string& out) {
            const Jut& j = juts[0];
            CInstance* l = j.L();
            if (!l) return;
            const double x0 = Get(l, var::x), y0 = Get(l, var::y);
            const int32_t id = l->id;
            const auto callsIn = [&](int32_t frame) {
                std::vector<const gameharness::DrawCall*> calls;
                for (const gameharness::DrawCall& d : **draws)
                    if (d.frame == frame && d.instance == id) calls.push_back(&d);
                return calls;
            };
            if (step == 0) *first = (**draws).empty() ? 0 : (**draws).back().frame;
            if (step == 1) Put(out, "before", std::to_string(callsIn(4).size()));
            if (step < 15) Strike(j, x0 + k.dx, y0 + k.dy);
            if (step == 15) EndStrike(j);
            if (step == 10) {
                // The frame just drawn, against the lightning as it stands.
                const int32_t frame = 5 + step - 1;
                const std::vector<const gameharness::DrawCall*> calls = callsIn(frame);
                std::string shape, bad;
                const double beam = B(l, builtin::make_colour_rgb, 254, 255, 186);
                int32_t strokes = 0;
                double px = x0, py = y0;
                for (const gameharness::DrawCall* d : calls) {
                    shape += d->function == "draw_line_width" ? "L" : d->function == "draw_sprite_ext" ? "S" : "?";
                    if (d->function == "draw_line_width" && d->numbers.size() == 5) {
                        ++strokes;
                        const double* n = d->numbers.data();
                        if (n[0] != px || n[1] != py) bad += " stroke " + std::to_string(strokes) + " not joined";
                        const double sx = x0 + k.dx * strokes / 12, sy = y0 + k.dy * strokes / 12;
                        if (strokes < 12 && (std::fabs(n[2] - sx) > 5.001 || std::fabs(n[3] - sy) > 5.001))
                            bad += " corner " + std::to_string(strokes) + " off: " + Num(n[2]) + "," + Num(n[3]) +
                                   " for " + Num(sx) + "," + Num(sy);
                        if (strokes == 12 && (n[2] != x0 + k.dx || n[3] != y0 + k.dy)) bad += " end off";
                        if (n[4] != Get(l, var::line_width)) bad += " width";
                        if (d->colour != beam) bad += " colour " + Num(d->colour);
                        px = n[2];
                        py = n[3];
                    }
                }
                Put(out, "shape", shape);
                Put(out, "bad", bad);
                std::string glows;
                for (const gameharness::DrawCall* d : calls)
                    if (d->function == "draw_sprite_ext") {
                        for (double n : d->numbers) glows += Num(n) + " ";
                        glows += d->colour == kWhite ? "white|" : "tinted|";
                    }
                Put(out, "glows", glows);
                Put(out, "want glows", Num(kGlow) + " 0 " + Num(x0) + " " + Num(y0) + " " +
                                           Num(Get(l, var::light_scale1)) + " " + Num(Get(l, var::light_scale1)) +
                                           " 0 " + Num(kWhite) + " 1 white|" + Num(kGlow) + " 0 " + Num(x0 + k.dx) +
                                           " " + Num(y0 + k.dy) + " " + Num(Get(l, var::light_scale2)) + " " +
                                           Num(Get(l, var::light_scale2)) + " 0 " + Num(kWhite) + " 1 white|");
            }
            if (step == 30) Put(out, "after", std::to_string(callsIn(5 + step - 1).size()) + " visible " +
                                                      Num(Get(l, var::visible)));
        };
        const std::string got = run.Go();
        EXPECT_EQ(Field(got, "before"), "0") << k.name;
        EXPECT_EQ(Field(got, "shape"), "LLLLLLLLLLLLSS") << k.name << "\n" << got;
        EXPECT_EQ(Field(got, "bad"), "") << k.name;
        EXPECT_EQ(Field(got, "glows"), Field(got, "want glows")) << k.name;
        EXPECT_EQ(Field(got, "after"), "0 visible 0") << k.name;
    }
}


// ---------------------------------------------------------------------------
// The pin and its spikes

constexpr double kPinDamage = 2;

// A pin as the level makes it, standing on a box the line can meet, with
// the lives and damage its kind gives it; it lays no row of its own (its
// enemies are not loose), the tests lay them as its strike does.
inline CInstance* MakePin(CInstance* c, double x, double y) {
    using namespace script;
    CInstance* pin = Find(staticenemytest::Make(c, kPin, x, y));
    if (!pin) return nullptr;
    // What its creation copies from the level generator and its kind gives.
    Set(pin, var::enemy_type, kPin);
    Set(pin, var::sprite_index, kBox);
    Set(pin, var::enemy_lives, 3);
    Set(pin, var::enemy_damage, kPinDamage);
    Value name("enemy_name_19");
    Write(pin, var::show_name.slot, *name);
    Set(pin, var::show_sprite, kWait);
    for (int32_t n = 0; n < 3; ++n) Set(pin, var::delta_alarm, 0, n);
    return pin;
}

// The pin lays its row toward (tx, ty) as its strike does, all in one of
// its steps: a spike every 10 px from 15 px on, each nudged across the line,
// the first one marked, until the sight line from the pin to the latest
// point meets a wall or the next would lie beyond 500 px.
inline std::vector<double> LayRow(CInstance* pin, double tx, double ty) {
    using namespace script;
    const double x = Get(pin, var::x), y = Get(pin, var::y);
    const double dir = B(pin, builtin::point_direction, x, y, tx, ty);
    Set(pin, var::a_dir, dir);
    Set(pin, var::attack_dist, 15);
    Set(pin, var::attack_in_progress, 1);
    std::vector<double> row;
    for (;;) {
        const double d = Get(pin, var::attack_dist);
        const double ex = x + B(pin, builtin::lengthdir_x, d, dir), ey = y + B(pin, builtin::lengthdir_y, d, dir);
        const double sx = ex + B(pin, builtin::lengthdir_x, B(pin, builtin::irandom_range, -2, 2), dir + 90);
        const double sy = ey + B(pin, builtin::lengthdir_y, B(pin, builtin::irandom_range, -2, 2), dir + 90);
        const double spike = B(pin, builtin::instance_create_depth, sx, sy, -ey, kPinSpike);
        SetOf(int32_t(spike), var::owner, pin->id);
        if (row.empty()) SetOf(int32_t(spike), var::first, 1);
        row.push_back(spike);
        Set(pin, var::attack_dist, d + 10);
        if (Ne(B(pin, builtin::collision_line, x, y, ex, ey, kLevelObject, 1, 1), -4) || Gt(d + 10, 500)) break;
    }
    return row;
}

// A spike's stage as it stands.
inline std::string Stage(CInstance* s) {
    if (!s) return "gone";
    const double sprite = Get(s, var::sprite_index), speed = Get(s, var::delta_image_speed);
    const char* moving = speed > 0 ? "" : " held";
    if (sprite == Get(s, var::s_wait)) return std::string("wait") + moving;
    if (sprite == Get(s, var::s_rise)) return std::string("rise") + moving;
    if (sprite == Get(s, var::s_retract)) return std::string("retract") + moving;
    return "sprite " + Num(sprite);
}

// The stages one after the other with the steps each lasted.
struct StageLog {
    std::string last, text;
    int32_t count = 0;
    void Add(const std::string& stage) {
        if (stage == last) {
            ++count;
            return;
        }
        if (!last.empty()) text += last + " " + std::to_string(count) + ", ";
        last = stage;
        count = 1;
    }
    std::string Done() const { return text + last; }
};

// A hit as one of the combat rules got it: who, and the arguments.
struct HitSeen {
    int32_t step;
    std::vector<double> args;
    std::string name;
};

// A level with players whose enemies are not loose: pins made at frame 4
// by `setUp`, each laying its row in its own step of frame 6 toward its
// aim; `each` runs before every later frame with the steps since the row.
struct PinRun {
    double dtr = 1;
    int32_t players = 1, frames = 160;
    struct Scene {
        std::vector<double> pins;
        std::vector<std::pair<double, double>> aims;
        std::vector<std::vector<double>> rows;
        std::vector<HitSeen> playerHits, enemyHits, popUpHits;
        int32_t step = -1;
        staticenemytest::StaticRun* run = nullptr;
        CInstance* Player(int32_t slot) const { return run ? run->PlayerIn(slot) : nullptr; }
    };
    std::function<void(CInstance* c, Scene& scene, staticenemytest::StaticRun& run)> setUp;
    std::function<void(int32_t step, Scene& scene, CInstance* c, std::string& out)> each;

    std::string Go() {
        staticenemytest::StaticRun run(dtr);
        AtRunDtr(run);
        run.level.players = players;
        auto scene = std::make_shared<Scene>();
        scene->run = &run;
        run.harness.WatchEvent(game::event::o_EnemyStatic_Step_0, [scene, &run](CInstance* self, CInstance*) {
            if (run.harness.FramesStarted() - 1 != 6) return;
            for (size_t k = 0; k < scene->pins.size(); ++k)
                if (self && self->id == int32_t(scene->pins[k]))
                    scene->rows[k] = LayRow(self, scene->aims[k].first, scene->aims[k].second);
        });
        const auto watchHits = [&run, scene](int32_t row, std::vector<HitSeen> Scene::*into) {
            run.harness.WatchScript(row, [scene, into](CInstance*, CInstance*, int argc, ScriptValue** argv) {
                HitSeen h{scene->step, {}, ""};
                for (int i = 0; i < argc; ++i) {
                    if (argv[i]->Kind() == kKindString && argv[i]->GetStringText()) h.name = argv[i]->GetStringText();
                    h.args.push_back(script::IsNumber(*argv[i]) ? ScriptValue_ToReal(*argv[i]) : -99);
                }
                ((*scene).*into).push_back(h);
            });
        };
        watchHits(game::row::HitPlayer, &Scene::playerHits);
        watchHits(game::row::HitEnemy, &Scene::enemyHits);
        watchHits(game::row::HitStaticEnemy, &Scene::popUpHits);
        auto out = std::make_shared<std::string>();
        run.beforeStep = [this, &run, scene, out](int32_t frame, CInstance* c) {
            if (frame == 4) {
                script::SetGlobal(var::free_enemies, 0);
                // The level's own walls stay out of the way.
                B(c, builtin::instance_destroy, kLevelObject);
                if (setUp) setUp(c, *scene, run);
                scene->rows.resize(scene->pins.size());
            }
            if (frame >= 7) {
                scene->step = frame - 7;
                if (each) each(frame - 7, *scene, c, *out);
            }
            if (frame == frames - 1) run.harness.Report(*out);
        };
        return run.Run(frames);
    }
};

// A player put back where the test wants it, hittable again: knock-backs
// and the hit state do not carry it off the line between steps.
inline void Stand(CInstance* p, double x, double y) {
    if (!p) return;
    Set(p, var::x, x);
    Set(p, var::y, y);
    Set(p, var::player_lives, 3);
    Set(p, var::invincible, 0);
    Set(p, var::state, game::row::PlayerMoveState);
}

// Each spike waits through its animation, holds 0.7 s, rises through its
// animation, stands 0.3 s and retracts through its animation, then goes;
// the animations are 4 frames at 0.2 a step, and dtr 2 halves every stage.
// As seen between frames: a hold's first countdown falls in the frame it
// starts, so it shows one frame less (41 of its 42 steps), and the next
// animation one more, its speed taking effect at the following End Step;
// the 120 steps of a spike's life stay whole.
TEST(PinSpike, EachSpikeWaitsHoldsRisesStandsAndRetractsInItsTimes) {
    struct Case {
        const char* name;
        double dtr;
        const char* want;
    };
    const Case cases[] = {
        {"dtr 1", 1, "wait 20, wait held 41, rise 21, rise held 17, retract 21, gone"},
        {"dtr 2", 2, "wait 10, wait held 20, rise 11, rise held 8, retract 11, gone"},
    };
    for (const Case& k : cases) {
        PinRun run;
        run.dtr = k.dtr;
        run.frames = k.dtr == 1 ? 140 : 80;
        auto logs = std::make_shared<std::vector<StageLog>>();
        run.setUp = [](CInstance* c, PinRun::Scene& scene, staticenemytest::StaticRun&) {
            CInstance* pin = MakePin(c, 150, 150);
            if (!pin) return;
            scene.pins.push_back(pin->id);
            scene.aims.push_back({300, 150});
            B(c, builtin::instance_create_depth, 150 + 40, 142, 0, kWall);
        };
        run.each = [&run, logs](int32_t step, PinRun::Scene& scene, CInstance*, std::string& out) {
            if (scene.rows.empty()) return;
            const std::vector<double>& row = scene.rows[0];
            logs->resize(row.size());
            for (size_t i = 0; i < row.size(); ++i) (*logs)[i].Add(Stage(Find(row[i])));
            if (step == run.frames - 9) {
                std::string same;
                for (const StageLog& l : *logs) same += l.Done() == (*logs)[0].Done() ? "=" : "x";
                Put(out, "stages", (*logs)[0].Done());
                Put(out, "spikes", std::to_string(row.size()) + " " + same);
            }
        };
        const std::string got = run.Go();
        EXPECT_EQ(Field(got, "stages"), k.want) << k.name << "\n" << got;
        EXPECT_EQ(Field(got, "spikes"), "4 ====") << k.name;
    }
}


inline std::string Args(const HitSeen& h) {
    std::string t;
    for (double a : h.args) t += (t.empty() ? "" : " ") + Num(a);
    return t + (h.name.empty() ? "" : " " + h.name);
}

inline int32_t HitsOn(const std::vector<HitSeen>& hits, double id) {
    int32_t n = 0;
    for (const HitSeen& h : hits) n += !h.args.empty() && h.args[0] == id;
    return n;
}

// A pin's row stops at the first spike whose sight line from the pin meets
// a wall (a wall 40 px off: spikes at 15 to 45 px; one 12 px off: the one
// spike at 15) or at the 49th; its first spike strikes along the line to 10
// px past the last spike, a player on it in every step of its rising and
// standing, one past the line's end never. Only the first spike is marked
// and keeps a list.
TEST(PinSpike, TheRowStopsAtAWallAndItsLineReachesTenPixelsPastItsLastSpike) {
    struct Case {
        const char* name;
        double wall;    // px from the pin to the wall's near face; 0: none
        double player;  // px from the pin to the player on the line
        const char* want;
    };
    const Case cases[] = {
        {"a wall 40 px off", 40, 30, "spikes 4 reach 55 first 1000 lists 1000 hits 38"},
        {"a wall 40 px off, a player past the line", 40, 64, "spikes 4 reach 55 first 1000 lists 1000 hits 0"},
        {"a wall 12 px off", 12, 24, "spikes 1 reach 25 first 1 lists 1 hits 38"},
        {"an open corridor", 0, 500, "spikes 49 reach 505 first 1"},
    };
    PinRun run;
    run.players = 4;
    run.frames = 150;
    run.setUp = [&cases](CInstance* c, PinRun::Scene& scene, staticenemytest::StaticRun&) {
        for (size_t k = 0; k < 4; ++k) {
            const double y = 40 + 60 * double(k);
            CInstance* pin = MakePin(c, 20, y);
            if (!pin) return;
            scene.pins.push_back(pin->id);
            scene.aims.push_back({400, y});
            if (cases[k].wall > 0) B(c, builtin::instance_create_depth, 20 + cases[k].wall, y - 8, 0, kWall);
        }
    };
    run.each = [&cases](int32_t step, PinRun::Scene& scene, CInstance*, std::string& out) {
        if (scene.rows.size() != 4) return;
        for (int32_t k = 0; k < 4; ++k) {
            CInstance* pin = Find(scene.pins[size_t(k)]);
            if (pin) Stand(scene.Player(k), Get(pin, var::x) + cases[k].player, Get(pin, var::y));
        }
        if (step == 1) {
            for (int32_t k = 0; k < 4; ++k) {
                const std::vector<double>& row = scene.rows[size_t(k)];
                std::string first, lists;
                for (size_t i = 0; i < row.size() && i < 4; ++i) {
                    CInstance* spike = Find(row[i]);
                    first += spike ? Num(Get(spike, var::first)) : "?";
                    lists += spike && Get(spike, var::targets) != -4 ? "1" : "0";
                }
                Put(out, "row " + std::to_string(k), "spikes " + std::to_string(row.size()) + " reach " +
                                                         Num(Get(Find(scene.pins[size_t(k)]), var::attack_dist)) +
                                                         " first " + first + " lists " + lists);
            }
        }
        if (step == 130) {
            for (int32_t k = 0; k < 4; ++k) {
                CInstance* p = scene.Player(k);
                Put(out, "hits " + std::to_string(k), std::to_string(p ? HitsOn(scene.playerHits, p->id) : -1));
            }
            CInstance* p = scene.Player(0);
            const double pin = scene.pins[0];
            std::string args = "none";
            for (const HitSeen& h : scene.playerHits)
                if (p && h.args[0] == p->id) {
                    args = Args(h);
                    break;
                }
            Put(out, "args", args);
            Put(out, "want args", Num(p ? p->id : -1) + " 2 2 0.1 180 " + Num(pin) + " -99 " + Num(kWait) + " " +
                                      Num(pin) + " enemy_name_19");
        }
    };
    const std::string got = run.Go();
    for (int32_t k = 0; k < 4; ++k) {
        const std::string want = cases[k].want;
        const std::string row =
            Field(got, "row " + std::to_string(k)) + " hits " + Field(got, "hits " + std::to_string(k));
        EXPECT_EQ(row.substr(0, want.size()), want) << cases[k].name << "\n" << got;
    }
    // The corridor's last spike stands at 495 px; the player at 500 is hit.
    EXPECT_EQ(Field(got, "hits 3"), "38");
    EXPECT_EQ(Field(got, "row 3").substr(0, 30), "spikes 49 reach 505 first 1000");
    EXPECT_EQ(Field(got, "args"), Field(got, "want args"));
}


// A pop-up standing on a box the line can meet, with what its creation and
// kind give it.
inline CInstance* MakePopUp(CInstance* c, double type, double x, double y, double invincible) {
    CInstance* e = Find(staticenemytest::Make(c, type, x, y));
    if (!e) return nullptr;
    Set(e, var::enemy_type, type);
    Set(e, var::sprite_index, kBox);
    Set(e, var::enemy_lives, 3);
    Set(e, var::invincible, invincible);
    for (int32_t n = 0; n < 3; ++n) Set(e, var::delta_alarm, 0, n);
    return e;
}

// Along one row's line: the pin itself, walking enemies and another pop-up
// (each kept hittable and in place between steps), and a player. The
// player is struck in every step of the first spike's rising and standing,
// a walking enemy and the other pop-up once for the whole row, credited to
// the pin; invincible or lifeless ones and the pin never.
TEST(PinSpike, EnemiesOnTheLineAreStruckOncePerRowAndPlayersInEveryStep) {
    struct Case {
        const char* name;
        double dtr;
        int32_t playerHits;
    };
    const Case cases[] = {{"dtr 1", 1, 38}, {"dtr 2", 2, 19}};
    for (const Case& k : cases) {
        PinRun run;
        run.dtr = k.dtr;
        run.frames = k.dtr == 1 ? 140 : 80;
        struct Cast {
            double walker = -1, shielded = -1, lifeless = -1, popUp = -1, shieldedPopUp = -1;
            bool walkerCredited = false, popUpCredited = false;
        };
        auto cast = std::make_shared<Cast>();
        run.setUp = [cast](CInstance* c, PinRun::Scene& scene, staticenemytest::StaticRun&) {
            CInstance* pin = MakePin(c, 60, 150);
            if (!pin) return;
            scene.pins.push_back(pin->id);
            scene.aims.push_back({400, 150});
            const auto walker = [c](double x, double lives, double invincible) {
                CInstance* e = Find(enemytest::Make(c, 0, x, 150));
                enemytest::HoldStill(e);
                if (e) {
                    Set(e, var::enemy_lives, lives);
                    Set(e, var::invincible, invincible);
                }
                return e ? double(e->id) : -1.0;
            };
            cast->walker = walker(120, 3, 0);
            cast->shielded = walker(160, 3, 1);
            cast->lifeless = walker(200, 0, 0);
            CInstance* p = MakePopUp(c, 0, 240, 150, 0);
            CInstance* q = MakePopUp(c, 0, 280, 150, 1);
            cast->popUp = p ? p->id : -1;
            cast->shieldedPopUp = q ? q->id : -1;
        };
        run.each = [cast, &run](int32_t step, PinRun::Scene& scene, CInstance*, std::string& out) {
            if (scene.rows.empty()) return;
            Stand(scene.Player(0), 330, 150);
            // The credit stands until the walker's flinch is over.
            const double pinId = scene.pins[0];
            if (CInstance* e = Find(cast->walker); e && Get(e, var::hit_by_enemy) == pinId) cast->walkerCredited = true;
            if (CInstance* e = Find(cast->popUp); e && Get(e, var::hit_by_enemy) == pinId) cast->popUpCredited = true;
            for (double id : {cast->walker, cast->popUp}) {
                CInstance* e = Find(id);
                if (!e) continue;
                Set(e, var::x, id == cast->walker ? 120 : 240);
                Set(e, var::y, 150);
                Set(e, var::enemy_lives, 3);
                Set(e, var::invincible, 0);
            }
            if (step != run.frames - 9) return;
            CInstance* p = scene.Player(0);
            const double pin = scene.pins[0];
            Put(out, "player", std::to_string(p ? HitsOn(scene.playerHits, p->id) : -1));
            Put(out, "walkers", std::to_string(HitsOn(scene.enemyHits, cast->walker)) + " " +
                                    std::to_string(HitsOn(scene.enemyHits, cast->shielded)) + " " +
                                    std::to_string(HitsOn(scene.enemyHits, cast->lifeless)) + " of " +
                                    std::to_string(scene.enemyHits.size()));
            Put(out, "pop-ups", std::to_string(HitsOn(scene.popUpHits, cast->popUp)) + " " +
                                    std::to_string(HitsOn(scene.popUpHits, cast->shieldedPopUp)) + " " +
                                    std::to_string(HitsOn(scene.popUpHits, pin)) + " of " +
                                    std::to_string(scene.popUpHits.size()));
            std::string walkerArgs = "none", popUpArgs = "none";
            for (const HitSeen& h : scene.enemyHits)
                if (h.args[0] == cast->walker) walkerArgs = Args(h);
            for (const HitSeen& h : scene.popUpHits)
                if (h.args[0] == cast->popUp) {
                    // The knock-back direction is drawn: a whole number of degrees below 360.
                    const double dir = h.args.size() > 3 ? h.args[3] : -1;
                    popUpArgs = Num(h.args[0]) + " " + Num(h.args[1]) + " " + Num(h.args[2]) + " " +
                                (dir >= 0 && dir < 360 && dir == std::floor(dir) ? "drawn" : Num(dir)) + " " +
                                Num(h.args[4]) + " " + Num(h.args[5]);
                }
            Put(out, "walker args", walkerArgs);
            Put(out, "want walker args", Num(cast->walker) + " 2 2 0.1 180 0 -1");
            Put(out, "pop-up args", popUpArgs);
            Put(out, "want pop-up args", Num(cast->popUp) + " 2 0 drawn 0 -1");
            Put(out, "credit", Num(cast->walkerCredited) + " " + Num(cast->popUpCredited));
        };
        const std::string got = run.Go();
        EXPECT_EQ(Field(got, "player"), std::to_string(k.playerHits)) << k.name << "\n" << got;
        EXPECT_EQ(Field(got, "walkers"), "1 0 0 of 1") << k.name;
        EXPECT_EQ(Field(got, "pop-ups"), "1 0 0 of 1") << k.name;
        EXPECT_EQ(Field(got, "walker args"), Field(got, "want walker args")) << k.name;
        EXPECT_EQ(Field(got, "pop-up args"), Field(got, "want pop-up args")) << k.name;
        EXPECT_EQ(Field(got, "credit"), "1 1") << k.name;
    }
}

// The row and what becomes of its pin: a pin dead by the end of the hold
// takes its whole row away unrisen; one that dies while the row rises does
// not stop its strike; a pin gone leaves a row that rises and strikes
// nobody, as does a spike nobody set up; the first spike's end frees a
// pin that is there, the others' ends do not.
TEST(PinSpike, TheRowFollowsItsPinAndItsFirstSpikeFreesIt) {
    struct Case {
        const char* name;
        int32_t killAt, removeAt;  // -1: never
        bool bare;                 // a spike made with nothing set beside the row
        const char* stages;
        int32_t hits;
        const char* busy;  // the pin's attack_in_progress: while the row stands, after
    };
    const char* whole = "wait 20, wait held 41, rise 21, rise held 17, retract 21, gone";
    const Case cases[] = {
        {"the pin lives", -1, -1, false, whole, 38, "1 0"},
        {"the pin dead in the hold", 30, -1, false, "wait 20, wait held 41, gone", 0, "1 0"},
        {"the pin dead in the rise", 65, -1, false, whole, 38, "1 0"},
        {"the pin gone in the hold", -1, 30, false, whole, 0, "1 gone"},
        {"a spike nobody set", -1, -1, true, whole, 38, "1 0"},
    };
    for (const Case& k : cases) {
        PinRun run;
        run.frames = 140;
        auto bare = std::make_shared<double>(-1);
        auto logs = std::make_shared<std::vector<StageLog>>();
        auto busy = std::make_shared<std::string>();
        auto bareSeen = std::make_shared<std::string>();
        run.setUp = [&k, bare](CInstance* c, PinRun::Scene& scene, staticenemytest::StaticRun&) {
            CInstance* pin = MakePin(c, 100, 150);
            if (!pin) return;
            scene.pins.push_back(pin->id);
            scene.aims.push_back({300, 150});
            B(c, builtin::instance_create_depth, 100 + 40, 142, 0, kWall);
            if (k.bare) *bare = B(c, builtin::instance_create_depth, 120, 200, -200, kPinSpike);
        };
        run.each = [&k, bare, logs, busy, bareSeen](int32_t step, PinRun::Scene& scene, CInstance* c,
                                                    std::string& out) {
            if (scene.rows.empty()) return;
            CInstance* pin = Find(scene.pins[0]);
            Stand(scene.Player(0), 130, 150);
            const std::vector<double>& row = scene.rows[0];
            logs->resize(row.size());
            for (size_t i = 0; i < row.size(); ++i) (*logs)[i].Add(Stage(Find(row[i])));
            if (step == 5 || step == 121) *busy += std::string(busy->empty() ? "" : " ") +
                                                   (pin ? Num(Get(pin, var::attack_in_progress)) : "gone");
            if (step == k.killAt && pin) Set(pin, var::enemy_lives, 0);
            if (step == k.removeAt && pin) B(c, builtin::instance_destroy, pin->id);
            if (CInstance* b = Find(*bare); b && step == 70)
                *bareSeen = "owner " + Num(Get(b, var::owner)) + " first " + Num(Get(b, var::first)) + " list " +
                            Num(Get(b, var::targets)) + " " + Stage(b);
            if (step == 125) {
                std::string same;
                for (const StageLog& l : *logs) same += l.Done() == (*logs)[0].Done() ? "=" : "x";
                Put(out, "stages", (*logs)[0].Done() + " " + same);
                CInstance* p = scene.Player(0);
                Put(out, "hits", std::to_string(p ? HitsOn(scene.playerHits, p->id) : -1));
                Put(out, "busy", *busy);
                Put(out, "bare", *bareSeen + (Find(*bare) ? " still there" : ""));
            }
        };
        const std::string got = run.Go();
        EXPECT_EQ(Field(got, "stages"), std::string(k.stages) + " ====") << k.name << "\n" << got;
        EXPECT_EQ(Field(got, "hits"), std::to_string(k.hits)) << k.name;
        EXPECT_EQ(Field(got, "busy"), k.busy) << k.name;
        EXPECT_EQ(Field(got, "bare"), k.bare ? "owner -4 first 0 list -4 rise" : "") << k.name;
    }
}

// A row's list lives from its first spike's first step to its end; a first
// spike gone before its first step leaves none and frees the pin all the
// same; a later spike gone early leaves the pin busy.
TEST(PinSpike, ARowsListGoesWithItsFirstSpike) {
    struct Case {
        const char* name;
        int32_t removeSpike;  // which spike of the row goes in the laying step (-1: none)
        const char* want;
    };
    const Case cases[] = {
        {"the row runs out", -1, "list at step 1 yes, after the row gone, busy 1 then 0"},
        {"the first spike gone before its first step", 0, "list at step 1 none, busy 0 then 0"},
        {"the second spike gone before its first step", 1, "list at step 1 yes, after the row gone, busy 1 then 0"},
    };
    for (const Case& k : cases) {
        PinRun run;
        run.frames = 140;
        auto list = std::make_shared<double>(-4);
        run.setUp = [&k](CInstance* c, PinRun::Scene& scene, staticenemytest::StaticRun& r) {
            CInstance* pin = MakePin(c, 100, 150);
            if (!pin) return;
            scene.pins.push_back(pin->id);
            scene.aims.push_back({300, 150});
            B(c, builtin::instance_create_depth, 100 + 40, 142, 0, kWall);
            if (k.removeSpike < 0) return;
            // Right after the row is laid, in the pin's same step.
            r.harness.WatchEvent(game::event::o_Delta_Step_2, [&scene, &k, &r](CInstance* self, CInstance*) {
                if (r.harness.FramesStarted() - 1 != 6 || scene.rows.empty() || !self) return;
                const std::vector<double>& row = scene.rows[0];
                if (size_t(k.removeSpike) < row.size() && self->id == int32_t(row[size_t(k.removeSpike)]))
                    B(self, builtin::instance_destroy);
            });
        };
        run.each = [list](int32_t step, PinRun::Scene& scene, CInstance* c, std::string& out) {
            if (scene.rows.empty()) return;
            CInstance* pin = Find(scene.pins[0]);
            CInstance* first = Find(scene.rows[0][0]);
            if (step == 1) {
                *list = first ? Get(first, var::targets) : -4;
                Put(out, "list", *list != -4 && B(c, builtin::ds_exists, *list, 2) > 0.5 ? "yes" : "none");
                Put(out, "busy", pin ? Num(Get(pin, var::attack_in_progress)) : "gone");
            }
            if (step == 125) {
                const bool kept = *list != -4 && B(c, builtin::ds_exists, *list, 2) > 0.5;
                Put(out, "list after", *list == -4 ? "none" : kept ? "kept" : "gone");
                Put(out, "busy after", pin ? Num(Get(pin, var::attack_in_progress)) : "gone");
            }
        };
        const std::string got = run.Go();
        std::string seen = "list at step 1 " + Field(got, "list");
        if (Field(got, "list") == "yes") seen += ", after the row " + Field(got, "list after");
        seen += ", busy " + Field(got, "busy") + " then " + Field(got, "busy after");
        EXPECT_EQ(seen, k.want) << k.name << "\n" << got;
    }
}

// A pause while the first spike rises holds the row: no strike, no
// animation, no countdown; unpaused it goes on where it was, its strikes
// and its life each as long as without the pause.
TEST(PinSpike, APauseHoldsTheRowAndItsStrike) {
    PinRun run;
    run.frames = 180;
    constexpr int32_t kFrom = 70, kTo = 100;
    auto gone = std::make_shared<int32_t>(-1);
    run.setUp = [](CInstance* c, PinRun::Scene& scene, staticenemytest::StaticRun&) {
        CInstance* pin = MakePin(c, 100, 150);
        if (!pin) return;
        scene.pins.push_back(pin->id);
        scene.aims.push_back({300, 150});
        B(c, builtin::instance_create_depth, 100 + 40, 142, 0, kWall);
    };
    auto held = std::make_shared<std::string>();
    run.each = [gone, held](int32_t step, PinRun::Scene& scene, CInstance*, std::string& out) {
        if (scene.rows.empty()) return;
        script::SetGlobal(var::paused, step >= kFrom && step < kTo ? 1 : 0);
        Stand(scene.Player(0), 130, 150);
        CInstance* first = Find(scene.rows[0][0]);
        if (!first && *gone < 0) *gone = step;
        if (first && step == kFrom + 10)
            *held = Stage(first) + " image " + Num(Get(first, var::image_index)) + " alarm " +
                    Num(Get(first, var::delta_alarm, 0));
        if (first && step == kTo - 1 && Stage(first) + " image " + Num(Get(first, var::image_index)) + " alarm " +
                                                Num(Get(first, var::delta_alarm, 0)) != *held)
            *held += " (moved)";
        if (step == 170) {
            CInstance* p = scene.Player(0);
            int32_t inPause = 0;
            for (const HitSeen& h : scene.playerHits) inPause += h.step >= kFrom && h.step < kTo;
            Put(out, "pause", "hits " + std::to_string(p ? HitsOn(scene.playerHits, p->id) : -1) + " in the pause " +
                                  std::to_string(inPause) + " gone at " + std::to_string(*gone));
            Put(out, "held", *held);
        }
    };
    const std::string got = run.Go();
    EXPECT_EQ(Field(got, "pause"), "hits 38 in the pause 0 gone at " + std::to_string(120 + kTo - kFrom)) << got;
    // Parked: the speed saved away, the countdown at -1.
    EXPECT_EQ(Field(got, "held").substr(0, 9), "rise held") << got;
    EXPECT_EQ(Field(got, "held").find("moved"), std::string::npos) << got;
    EXPECT_NE(Field(got, "held").find("alarm -1"), std::string::npos) << got;
}


// ---------------------------------------------------------------------------
// The dead jut's burst

constexpr int32_t kJutExplosion = game::object::o_jut_explosion;

// The burst a dying jut leaves plays its 6 frames once at 0.3 a step and
// goes; a pause holds it meanwhile.
TEST(JutExplosion, PlaysOnceAndGoesAndAPauseHoldsIt) {
    struct Case {
        const char* name;
        int32_t pauseSteps;
    };
    const Case cases[] = {{"unpaused", 0}, {"paused for 15 steps", 15}};
    for (const Case& k : cases) {
        JutRun run;
        run.frames = 70;
        auto burst = std::make_shared<double>(-1);
        run.watch = [burst](staticenemytest::StaticRun& r) {
            // Made in the jut's own step, as its die state makes it.
            r.harness.WatchEvent(game::event::o_EnemyStatic_Step_0, [burst, &r](CInstance* self, CInstance*) {
                if (r.harness.FramesStarted() - 1 != 6 || !self || *burst >= 0) return;
                *burst = B(self, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y) - 10,
                           Get(self, var::depth) - 1, kJutExplosion);
                script::SetOf(int32_t(*burst), var::delta_image_speed, 0.3);
            });
        };
        auto goneAt = std::make_shared<int32_t>(-1);
        run.each = [&k, burst, goneAt](int32_t step, std::vector<Jut>&, CInstance*, std::string& out) {
            // Steps counted from the one after the burst was made.
            const int32_t since = step - 2;
            script::SetGlobal(var::paused, since >= 5 && since < 5 + k.pauseSteps ? 1 : 0);
            if (since >= 0 && *goneAt < 0 && !Find(*burst)) *goneAt = since;
            if (step == 60) Put(out, "gone", std::to_string(*goneAt));
        };
        const std::string got = run.Go();
        EXPECT_EQ(Field(got, "gone"), std::to_string(20 + k.pauseSteps)) << k.name << "\n" << got;
    }
}

}  // namespace static_enemies_lightning_spike
