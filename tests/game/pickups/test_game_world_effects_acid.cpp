// The acid puddle with its bubbles and its sizzle, the acid and soft-ice
// debris and the ice block, in a running level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace world_effects_acid {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kPuddle = game::object::o_acid_puddle, kBubble = game::object::o_acid_bubble,
                  kSound = game::object::o_sound, kBoss = game::object::o_Boss;
constexpr int32_t kAcidPart = game::object::o_acid_part, kAcidPart2 = game::object::o_acid_part2,
                  kIcePart = game::object::o_ice_soft_part, kIceBigPart = game::object::o_ice_soft_big_part,
                  kIceBlock = game::object::o_ice_melting;
constexpr double kPool =
    game::sprite::s_acid_puddle_pools_1;  // the 16 px pool: its mask reaches 7 px left and up, 6 right and down
constexpr double kBoxSprite = game::sprite::s_swamp_wall_00;  // a 16 px box for the bare boss
constexpr double kSizzle = game::sound::snd_acid_puddle_sizzle;

using gametest::Find;
using gametest::Make;
using gametest::Exists;
inline void Seed(CInstance* c, double seed) { controllerstep::Call(c, "random_set_seed", {seed}); }
using gametest::Count;

// A new puddle on the plain pool, so that its mask is known.
inline CInstance* Puddle(CInstance* c, double x, double y) {
    CInstance* p = Find(Make(c, kPuddle, x, y, 1));
    if (p) Set(p, var::sprite_index, kPool);
    return p;
}
// A puddle as it lies at full size, with a long life left.
inline void Full(CInstance* p) {
    Set(p, var::image_xscale, 1);
    Set(p, var::image_yscale, 1);
    Set(p, var::scale_up, 0);
    Set(p, var::delta_alarm, 9999, 0);
}
// The live bubbles that name the puddle.
inline int32_t BubblesOf(double puddle) {
    int32_t n = 0;
    for (int32_t id : gameharness::LiveInstances(kBubble))
        if (Get(Find(id), var::puddle_id) == puddle) ++n;
    return n;
}

// A running level whose puddles, bubbles and debris step at the run's
// frame-time factor.
struct AcidRun : enemytest::EnemyRun {
    explicit AcidRun(double stepDtr = 1) : enemytest::EnemyRun(stepDtr) {
        for (int32_t row : {game::event::o_acid_puddle_Step_0, game::event::o_acid_bubble_Step_0,
                            game::event::o_acid_part_Step_0, game::event::o_acid_part2_Step_0,
                            game::event::o_ice_soft_part_Step_0, game::event::o_ice_soft_big_part_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
};

// ---------------------------------------------------------------------------
// The puddle's life

// Grows 0.15 x dtr a step from 0.1 to 1, lies out its alarm of
// round(60 x 3..4 x mp_acid_fade) steps with at most two bubbles (two at
// once when it is full), shrinks 0.02 x dtr a step and is gone when the next
// shrink would reach 0.
inline std::string Timeline(double stepDtr, double fade) {
    AcidRun run(stepDtr);
    double id = -1;
    struct {
        std::string growth, notes;
        double alarm = -1;
        int32_t fullAt = -1, fadeFrom = -1, goneAt = -1, mostBubbles = 0, made = 0, fadeSteps = 0;
        double last = 0;
    } t;
    std::set<int32_t> bubbles;
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 7);
        SetGlobal(var::mp_acid_fade, fade);
        if (CInstance* p = Puddle(c, 200, 150)) id = p->id, t.last = Get(p, var::image_xscale);
    };
    constexpr int32_t kFrames = 600;
    // Reported from the run, at its last step.
    const auto summary = [&] {
        // Seen after the End Steps: the alarm set to L at full size reads
        // L - dtr, and runs out in the End Step of the ceil(L / dtr)-th step
        // counted from the one that set it; the fading starts in the next.
        const double alarm = t.alarm + stepDtr;
        const bool lies = t.fadeFrom - t.fullAt == int32_t(std::ceil(alarm / stepDtr)) - 1;
        const double lo = std::round(60 * 3 * fade), hi = std::round(60 * 4 * fade);
        const bool inRange = alarm >= lo && alarm <= hi && alarm == std::round(alarm);
        return "growth " + t.growth + "; alarm " + (inRange ? "in range" : Num(alarm)) +
               (lies ? ", lain out" : ", lay " + std::to_string(t.fadeFrom - t.fullAt)) + "; most bubbles " +
               std::to_string(t.mostBubbles) + (t.made > 2 ? ", more later" : ", no more") + "; fade steps " +
               std::to_string(t.fadeSteps) + ", gone the step after" +
               (t.goneAt == t.fadeFrom + t.fadeSteps + 1 ? "" : " (gone at " + std::to_string(t.goneAt) + ")") +
               t.notes;
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame == kFrames - 1) run.harness.Report(summary());
        if (frame < run.enterFrame || t.goneAt >= 0) return;
        for (int32_t b : gameharness::LiveInstances(kBubble)) bubbles.insert(b);
        CInstance* p = Find(id);
        bool alive = false;
        for (int32_t live : gameharness::LiveInstances(kPuddle)) alive = alive || live == int32_t(id);
        if (!p || !alive) {
            t.goneAt = frame;
            t.made = int32_t(bubbles.size());
            return;
        }
        const double scale = Get(p, var::image_xscale);
        if (Get(p, var::image_yscale) != scale) t.notes += " yscale " + Num(Get(p, var::image_yscale));
        const int32_t live = BubblesOf(id);
        t.mostBubbles = std::max(t.mostBubbles, live);
        if (Get(p, var::bubbles) != live) t.notes += " count " + Num(Get(p, var::bubbles)) + "/" + std::to_string(live);
        if (Get(p, var::scale_down) == 1) {
            if (t.fadeFrom < 0) {
                t.fadeFrom = frame;
                if (scale != 1) t.notes += " shrank with its alarm";
            } else {
                ++t.fadeSteps;
                // The scale is kept in single precision.
                if (std::fabs(t.last - scale - 0.02 * stepDtr) > 1e-6) t.notes += " shrink " + Num(t.last - scale);
            }
        } else if (t.fullAt < 0) {
            t.growth += (t.growth.empty() ? "" : " ") + Num(std::round(scale * 1e6) / 1e6);
            if (scale == 1) {
                t.fullAt = frame;
                t.alarm = Get(p, var::delta_alarm, 0);
                if (live != 2) t.notes += " bubbles at full " + std::to_string(live);
            }
        } else if (scale != 1) {
            t.notes += " lying scale " + Num(scale);
        }
        t.last = scale;
    };
    return run.Run(kFrames);
}

TEST(AcidPuddle, LivesItsTimelineAtDtr1) {
    EXPECT_EQ(Timeline(1, 1),
              "growth 0.25 0.4 0.55 0.7 0.85 1; alarm in range, lain out; most bubbles 2, more later; "
              "fade steps 49, gone the step after\n");
}
TEST(AcidPuddle, LivesItsTimelineAtDtr2) {
    EXPECT_EQ(Timeline(2, 1),
              "growth 0.4 0.7 1; alarm in range, lain out; most bubbles 2, more later; "
              "fade steps 24, gone the step after\n");
}
// At the lifetime's floor the puddle lies four or five steps, and makes no
// bubble beyond the two of its full size: its alarm never exceeds half a second.
TEST(AcidPuddle, AtTheShortestLifeMakesOnlyItsFirstBubbles) {
    EXPECT_EQ(Timeline(1, 0.02),
              "growth 0.25 0.4 0.55 0.7 0.85 1; alarm in range, lain out; most bubbles 2, no more; "
              "fade steps 49, gone the step after\n");
}

// While the game is paused the puddle keeps its size, its alarm is held and
// its bubbles stop; afterwards it goes on where it was.
TEST(AcidPuddle, PausedHoldsSizeAlarmAndBubbles) {
    AcidRun run;
    double id = -1;
    double before = 0, alarm = 0;
    const int32_t growFrom = 6, growTo = 9, lieFrom = 20, lieTo = 25;  // paused in these frames
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 3);
        if (CInstance* p = Puddle(c, 200, 150)) id = p->id;
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        const bool paused = (frame >= growFrom && frame <= growTo) || (frame >= lieFrom && frame <= lieTo);
        SetGlobal(var::paused, paused ? 1 : 0);
        CInstance* p = Find(id);
        if (!p) return;
        if (frame == growFrom || frame == lieFrom) {
            before = Get(p, var::image_xscale);
            alarm = Get(p, var::delta_alarm, 0);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* p = Find(id);
        if (!p) return;
        const double scale = Get(p, var::image_xscale);
        if (frame == growTo || frame == lieTo) {
            int32_t moving = 0;
            for (int32_t b : gameharness::LiveInstances(kBubble))
                if (Get(Find(b), var::delta_image_speed) != 0) ++moving;
            run.harness.Report("paused: scale " + std::string(scale == before ? "held" : Num(scale)) + ", alarm " +
                               Num(Get(p, var::delta_alarm, 0)) + " (kept " +
                               (Get(p, var::pause_alarm0) == alarm ? "as it was" : Num(Get(p, var::pause_alarm0))) +
                               "), bubbles moving " + std::to_string(moving));
        }
        if (frame == growTo + 1) run.harness.Report("then grows to " + Num(std::round(scale * 1e6) / 1e6));
        if (frame == lieTo + 1)
            run.harness.Report("then its alarm runs on: " +
                               std::string(Get(p, var::delta_alarm, 0) == alarm - 1 ? "yes" : Num(alarm)) +
                               (alarm > 100 ? "" : ", too short to tell"));
    };
    // Paused after its third step: 0.55 kept; its alarm is 0 while it grows.
    // Seen after the End Steps: unpaused, the alarm is back and one lower.
    EXPECT_EQ(run.Run(30),
              "paused: scale held, alarm -1 (kept as it was), bubbles moving 0\n"
              "then grows to 0.7\n"
              "paused: scale held, alarm -1 (kept as it was), bubbles moving 0\n"
              "then its alarm runs on: yes\n");
}

// A bubble plays once and counts itself off its puddle; one whose puddle has
// gone, or that was never given one, just ends.
TEST(AcidBubble, EndsCountingItselfOffALivePuddleOnly) {
    AcidRun run;
    double puddle = -1, gone = -1;
    std::vector<double> bubbles;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = Puddle(c, 100, 100);
        CInstance* q = Puddle(c, 300, 100);
        if (!p || !q) return;
        Full(p);
        Full(q);
        puddle = p->id, gone = q->id;
        Set(p, var::max_bubbles, 0);
        Set(q, var::max_bubbles, 0);
        Set(p, var::bubbles, 5);
        for (double owner : {puddle, puddle, gone, 0.0}) {
            CInstance* b = Find(Make(c, kBubble, 100, 120, -50));
            if (!b) return;
            if (owner != 0) Set(b, var::puddle_id, owner);
            const double speed = Get(b, var::delta_image_speed), sprite = Get(b, var::sprite_index);
            run.harness.Report(
                "bubble depth " + Num(Get(b, var::depth)) + " speed " + (speed >= 0.1 && speed < 0.3 ? "ok" : "bad") +
                " sprite " +
                (sprite == game::sprite::s_acid_bubble_bubbe_1 || sprite == game::sprite::s_acid_bubble_bubbe_2
                     ? "a bubble"
                     : Num(sprite)));
            bubbles.push_back(b->id);
        }
        controllerstep::Call(c, "instance_destroy", {gone});
    };
    run.afterStep = [&](int32_t frame, CInstance* c) {
        if (frame != 60) return;
        int32_t left = 0;
        for (double b : bubbles) left += Exists(c, b) ? 1 : 0;
        run.harness.Report("bubbles left " + std::to_string(left) + ", puddle counts " +
                           Num(Get(Find(puddle), var::bubbles)));
    };
    // Four frames at 0.1 to 0.3 a step are over within 40 steps: the two of
    // the live puddle count off its 5, the others touch nothing.
    const std::string made = "bubble depth -120 speed ok sprite a bubble\n";
    EXPECT_EQ(run.Run(62), made + made + made + made + "bubbles left 0, puddle counts 3\n");
}

// ---------------------------------------------------------------------------
// The sizzle

// Who owns the one sound and at what volume, frame by frame, as changes.
struct SizzleLog {
    gameharness::GameHarness* harness = nullptr;  // the run's, which reports each change
    std::map<double, std::string> names;
    std::string last;
    void Look(int32_t frame, const std::string& tag) {
        std::string owners;
        for (int32_t id : gameharness::LiveInstances(kPuddle)) {
            CInstance* p = Find(id);
            if (Get(p, var::acid_sound) != -1) owners += names[id];
        }
        const double sound = GetGlobal(var::acid_sizzling_sound);
        CInstance* s = Find(sound);
        const std::string now = "owner " + (owners.empty() ? std::string("none") : owners) + ", volume " +
                                (s ? Num(std::round(Get(s, var::loop_volume) * 1000) / 1000) : "no sound");
        if (now == last) return;
        last = now;
        harness->Report(tag + std::to_string(frame) + ": " + now);
    }
};

// One puddle: it makes the sound, which follows its size up and down; once
// it has gone the sound stays, silent, and the next lone puddle takes it up.
TEST(AcidSizzle, OnePuddleOwnsItsSoundToTheEnd) {
    AcidRun run;
    SizzleLog log;
    log.harness = &run.harness;
    double a = -1, first = -1;
    std::string notes;
    run.setUp = [&](int32_t, CInstance* c) {
        if (GetGlobal(var::acid_sizzling_sound) != -1) notes += " sound before";
        CInstance* p = Puddle(c, 200, 150);
        if (!p) return;
        a = p->id;
        log.names[a] = "A";
        first = GetGlobal(var::acid_sizzling_sound);
        CInstance* s = Find(first);
        if (!s || s->objectIndex != kSound) return notes += " no sound object", void();
        if (Get(s, var::sound) != kSizzle || Get(s, var::priority) != 14 || Get(s, var::pitch) != -1 ||
            Get(s, var::loop) != 1 || Get(s, var::destroy_spd) != 0.2)
            notes += " sound set-up";
        if (Get(p, var::acid_sound) != first) notes += " not owned";
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.enterFrame) return;
        // Short lives, so the whole life fits.
        if (CInstance* p = Find(a); p && Get(p, var::scale_up) == 0 && Get(p, var::delta_alarm, 0) > 20)
            Set(p, var::delta_alarm, 20, 0);
        if (frame == 100) {
            CInstance* d = Puddle(c, 300, 150);
            if (d) log.names[d->id] = "D";
            if (GetGlobal(var::acid_sizzling_sound) != first || Count(kSound) != 1) notes += " a second sound";
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame >= run.enterFrame && frame <= 101) log.Look(frame - run.enterFrame, "step ");
        if (frame != 103) return;
        int32_t plays = 0;
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.sound == kSizzle) plays += s.loop && s.priority == 14 ? 1 : 100;
        run.harness.Report("plays " + std::to_string(plays) + notes);
    };
    const std::string text = run.Run(104);
    // Grows over 6 steps; from the 27th (full + 20) it fades; the tries of a
    // fading owner come every 6 steps, on the first that finds check_frames
    // at 5 or more, and set the volume to the size; gone at its 50th fade step.
    std::string expected =
        "step 0: owner A, volume 0.25\n"
        "step 1: owner A, volume 0.4\n"
        "step 2: owner A, volume 0.55\n"
        "step 3: owner A, volume 0.7\n"
        "step 4: owner A, volume 0.85\n"
        "step 5: owner A, volume 1\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    const std::string tail = text.substr(std::min(text.size(), expected.size()));
    // Each try in the fade sets the volume to the size then: lowered a step at a time by 0.02 x 6.
    std::vector<double> tries;
    for (size_t p = 0; (p = tail.find("owner A, volume ", p)) != std::string::npos; p += 16)
        tries.push_back(std::stod(tail.substr(p + 16)));
    ASSERT_GE(tries.size(), 6u) << text;
    for (size_t k = 1; k < tries.size(); ++k) EXPECT_NEAR(tries[k - 1] - tries[k], 0.12, 1e-9) << text;
    EXPECT_NE(tail.find("owner none, volume 0\n"), std::string::npos) << text;
    EXPECT_NE(tail.find("owner D, volume 0.25\n"), std::string::npos) << text;
    // It played once for A and, after the silence, once more for D, looped at priority 14.
    EXPECT_NE(tail.find("\nplays 2\n"), std::string::npos) << text;
}

// Two puddles: the second is made while the first lies, so it starts
// without the sound; the fading first keeps the sound while the second
// grows and hands it over on the first try that finds it full.
TEST(AcidSizzle, HandedOnlyToAFullPuddle) {
    AcidRun run;
    SizzleLog log;
    log.harness = &run.harness;
    double a = -1, b = -1, c2 = -1;
    const int32_t fadeFrom = 20;  // A's first fading step, B made in it
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = Puddle(c, 100, 150);
        if (!p) return;
        a = p->id;
        log.names[a] = "A";
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = Find(a);
        if (frame == 10) {
            // A second puddle made while A lies: it lies too, without the sound.
            if (CInstance* q = Puddle(c, 300, 150)) {
                c2 = q->id;
                log.names[c2] = "C";
                Set(q, var::delta_alarm, 0, 0);
                if (Get(q, var::acid_sound) != -1) run.harness.Report("C took the sound");
            }
        }
        if (frame == fadeFrom - 1 && p) Set(p, var::delta_alarm, 1, 0);
        // C is already fading, so only B can take the sound.
        if (frame == fadeFrom - 2)
            if (CInstance* q = Find(c2)) Set(q, var::scale_down, 1);
        if (frame == fadeFrom && p) {
            Set(p, var::check_frames, 5);
            if (CInstance* q = Puddle(c, 200, 150)) b = q->id, log.names[b] = "B";
        }
        if (frame == fadeFrom + 12 && Find(b)) Set(Find(b), var::delta_alarm, 9999, 0);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame >= fadeFrom && frame <= fadeFrom + 14) log.Look(frame - fadeFrom, "fade step ");
    };
    const std::string text = run.Run(fadeFrom + 16);
    // Try 1 (B at 0.1, C fading): kept, volume 0.98; tries come every 6
    // steps; at try 2 (A's 7th fade step) B is full and takes it, the volume
    // left as it was; B's own check, counted only while it owns the sound,
    // puts it to full volume on its 6th step after.
    EXPECT_EQ(text,
              "fade step 0: owner A, volume 0.98\n"
              "fade step 6: owner B, volume 0.98\n"
              "fade step 11: owner B, volume 1\n");
}

// Three puddles: the sound goes from A to B, the first full one in instance
// order, then from B to C, and C takes it down with it.
TEST(AcidSizzle, PassedAlongThreePuddles) {
    for (double stepDtr : {1.0, 2.0}) {
        AcidRun run(stepDtr);
        SizzleLog log;
    log.harness = &run.harness;
        double ids[3] = {-1, -1, -1};
        run.setUp = [&](int32_t, CInstance* c) {
            const char* names[3] = {"A", "B", "C"};
            for (int k = 0; k < 3; ++k)
                if (CInstance* p = Puddle(c, 100 + 100 * k, 150)) ids[k] = p->id, log.names[p->id] = names[k];
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            for (int k = 0; k < 3; ++k) {
                CInstance* p = Find(ids[k]);
                if (!p || Get(p, var::scale_up) != 0 || Get(p, var::scale_down) != 0) continue;
                // A fades from step 20, B from step 80, C from step 140.
                const int32_t from = run.enterFrame + 20 + 60 * k;
                Set(p, var::delta_alarm, frame < from - 1 ? 9999 : 1, 0);
            }
        };
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame >= run.enterFrame) log.Look(frame - run.enterFrame, "step ");
            if (frame == run.enterFrame + 239) run.harness.Report("puddles left " + std::to_string(Count(kPuddle)));
        };
        const std::string text = run.Run(run.enterFrame + 240);
        // Keep only the owners as they change.
        std::string owners, last;
        for (size_t p = 0; (p = text.find("owner ", p)) != std::string::npos; p += 6) {
            const std::string who = text.substr(p + 6, text.find(',', p) - p - 6);
            if (who != last) owners += (owners.empty() ? "" : " ") + who, last = who;
        }
        EXPECT_EQ(owners, "A B C none") << "dtr " << stepDtr << "\n" << text;
        EXPECT_NE(text.find("owner none, volume 0\n"), std::string::npos) << text;
        EXPECT_NE(text.find("puddles left 0\n"), std::string::npos) << text;
    }
}

// A sound the level's sweep took away is no sound: the next puddle makes a
// new one and owns it, so a later level sizzles again.
TEST(AcidSizzle, ASweptSoundIsMadeAgain) {
    AcidRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        const double old = Make(c, kSound, 0, 0);
        controllerstep::Call(c, "instance_destroy", {old});
        SetGlobal(var::acid_sizzling_sound, old);
        CInstance* p = Puddle(c, 200, 150);
        if (!p) return;
        const double now = GetGlobal(var::acid_sizzling_sound);
        CInstance* s = Find(now);
        run.harness.Report(std::string(now == old ? "the old id kept" : "a new id") + ", " +
                           (s && s->objectIndex == kSound && Get(s, var::loop) == 1 ? "a looping sound" : "no sound") +
                           ", " + (Get(p, var::acid_sound) == now ? "owned" : "not owned"));
    };
    EXPECT_EQ(run.Run(6), "a new id, a looping sound, owned\n");
}

// The puddle is drawn by the default draw with its pool and its size, both
// scales alike, at its place; its bubbles rise within 3 px of it.
TEST(AcidPuddle, IsDrawnAtItsSize) {
    AcidRun run;
    double id = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 5);
        if (CInstance* p = Find(Make(c, kPuddle, 200, 150, 1))) id = p->id;
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != run.enterFrame + 10) return;
        std::string scales, notes;
        std::set<double> pools;
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.instance == int32_t(id) && d.byEngine) {
                pools.insert(d.numbers[0]);
                if (d.numbers[2] != 200 || d.numbers[3] != 150 || d.numbers[4] != d.numbers[5]) notes += " place";
                scales += " " + Num(std::round(d.numbers[4] * 1e6) / 1e6);
            }
        }
        for (int32_t b : gameharness::LiveInstances(kBubble)) {
            CInstance* bubble = Find(b);
            if (std::fabs(Get(bubble, var::x) - 200) > 3 || std::fabs(Get(bubble, var::y) - 150) > 3 ||
                Get(bubble, var::depth) != -Get(bubble, var::y))
                notes += " bubble place";
        }
        run.harness.Report(std::string(pools.size() == 1 && (*pools.begin() == 3085 || *pools.begin() == 3086)
                                           ? "one pool"
                                           : "pools") +
                           ":" + scales + notes);
    };
    // Drawn from the frame after it was made: the scale after each step.
    EXPECT_EQ(run.Run(run.enterFrame + 12), "one pool: 0.25 0.4 0.55 0.7 0.85 1 1 1 1 1\n");
}

// Through an enemy's own death: an acid enemy dies beside a player, its
// puddles take up the sizzle (the first alone) and, once the player's toxic
// timer has passed 10, burn the player once with the acid's name and picture.
TEST(AcidPuddle, AnAcidEnemysDeathBurnsThePlayerBesideIt) {
    AcidRun run;
    double enemy = -1;
    bool burnt = false;
    int32_t diedAt = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 9);
        SetGlobal(var::world_number, 0);
        CInstance* e = Find(enemytest::Make(c, 7, 200, 150));
        enemytest::HoldStill(e);
        if (e) enemy = e->id;
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == run.enterFrame + 1) {
            runstatetest::AtRestInMoveState(p, 200, 150);
            Set(p, var::player_lives, 3);
            Set(p, var::player_lives_max, 3);
            Set(p, var::toxic_damage_timer, 0);
            Set(p, var::toxic_damage_timer_max, 10);
            if (CInstance* e = Find(enemy)) {
                Set(e, var::enemy_lives, 0);
                Set(e, var::state, game::row::EnemyDieState);
                Set(e, var::knockoff_dir, 0);
                diedAt = frame;
            }
        }
    };
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (burnt || argc != 9) return;
        burnt = true;
        std::vector<double> n;
        std::vector<std::string> t;
        for (int i = 0; i < argc; ++i) gameharness::detail::ReadArguments(1, args[i], n, t);
        CInstance* p = run.PlayerIn(0);
        std::string owners;
        for (int32_t id : gameharness::LiveInstances(kPuddle))
            owners += Get(Find(id), var::acid_sound) == GetGlobal(var::acid_sizzling_sound) ? "o" : "-";
        const int32_t steps = run.harness.FramesStarted() - 1 - diedAt;
        const std::string after = steps >= 4 && steps <= 40 ? "a while" : std::to_string(steps);
        run.harness.Report("burnt " + Num(n[1]) + " after " + after + " by " + Num(n[5]) + " '" +
                           (t.empty() ? "" : t[0]) + "' " + Num(n[6]) + ", timer " +
                           (p && Get(p, var::toxic_damage_timer) > 10 ? "past 10" : "not past") + ", puddles " +
                           owners);
    });
    EXPECT_EQ(run.Run(run.enterFrame + 60), "burnt 1 after a while by -1 'Acid' 3362, timer past 10, puddles o--\n");
}

// ---------------------------------------------------------------------------
// Who the acid burns

// A player in one state over a full-size puddle for one step: hurt (damage,
// direction, attacker, name, picture, notice) or spared, and its toxic timer.
struct PlayerCase {
    const char* name;
    double dy = 4;  // the player's y below the puddle's
    double timer = 11;
    double lives = 3, invincible = 0, boots = 0, toxic = 0, ability = 1;
    bool sliding = false, inAbility = false, paused = false;
};

inline std::string PlayerVictims(double stepDtr) {
    const PlayerCase cases[] = {
        {"in it"},
        {"timer at its most", 4, 10},
        {"top 8 px only", 8},
        {"feet at the rim", 6},
        {"boots", 4, 11, 3, 0, 1},
        {"dead", 4, 11, 0},
        {"invincible", 4, 11, 3, 1},
        {"sliding", 4, 11, 3, 0, 0, 0, 0, true},
        {"other ability", 4, 11, 3, 0, 0, 0, 1, false, true},
        {"toxic substance", 4, 11, 3, 0, 0, 1},
        {"paused", 4, 11, 3, 0, 0, 0, 1, false, false, true},
    };
    AcidRun run(stepDtr);
    size_t k = 0;
    bool on = false;
    std::string hits;
    run.setUp = [&](int32_t, CInstance* c) {
        SetGlobal(var::world_number, 0);
        if (CInstance* p = Puddle(c, 200, 150)) Full(p);
    };
    // The case is set on the player right before the puddle's step.
    run.harness.WatchEvent(game::event::o_acid_puddle_Step_0, [&](CInstance*, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        on = run.harness.FramesStarted() - 1 > run.enterFrame + 1 && k < std::size(cases) && p;
        if (!on) return;
        const PlayerCase& pc = cases[k];
        runstatetest::AtRestInMoveState(p, 200, 150 + pc.dy);
        Set(p, var::player_lives, pc.lives);
        Set(p, var::player_lives_max, 9);
        Set(p, var::invincible, pc.invincible);
        Set(p, var::toxic_damage_timer, pc.timer);
        Set(p, var::toxic_damage_timer_max, 10);
        Set(p, var::ability, pc.sliding ? 0 : pc.ability);
        if (pc.sliding || pc.inAbility) Set(p, var::state, game::row::PlayerAbilityState);
        SetGlobal(var::inv_rubber_boots, pc.boots, 0);
        SetGlobal(var::artefact_toxic_substance, pc.toxic, 0);
        SetGlobal(var::paused, pc.paused ? 1 : 0);
        hits.clear();
    });
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!on || argc != 9) return;
        std::vector<double> n;
        std::vector<std::string> t;
        for (int i = 0; i < argc; ++i) gameharness::detail::ReadArguments(1, args[i], n, t);
        hits += " hit " + Num(n[1]) + " knock " + Num(n[2]) + "/" + Num(n[3]) + " dir " + Num(n[4]) + " by " +
                Num(n[5]) + " '" + (t.empty() ? "" : t[0]) + "' " + Num(n[6]) + " from " + Num(n[7]);
    });
    run.harness.WatchScript(game::row::SendToItemsEffect, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!on) return;
        std::vector<double> n;
        std::vector<std::string> t;
        for (int i = 0; i < argc; ++i) gameharness::detail::ReadArguments(1, args[i], n, t);
        hits += " notice";
        for (double v : n) hits += " " + Num(v);
    });
    run.afterStep = [&](int32_t, CInstance*) {
        if (!on) return;
        CInstance* p = run.PlayerIn(0);
        run.harness.Report(std::string(cases[k].name) + ":" + (hits.empty() ? " spared" : hits) + ", timer " +
                           Num(Get(p, var::toxic_damage_timer)));
        SetGlobal(var::paused, 0);
        on = false;
        ++k;
    };
    const std::string log = run.Run(run.enterFrame + 4 + int32_t(std::size(cases)));
    return log;
}

TEST(AcidVictims, PlayersByFeetBootsLifeAndStateAtDtr1And2) {
    for (double d : {1.0, 2.0}) {
        // Below the puddle: direction 270; no knock-back; no attacker; the acid's picture.
        const std::string hit = " hit 1 knock -1/0 dir 270 by -1 ";
        const std::string log = PlayerVictims(d);
        std::string expected;
        for (const std::string& line : std::vector<std::string>{
                 "in it:" + hit, "timer at its most: spared, timer " + Num(10 + d), "top 8 px only: spared, timer 11",
              "feet at the rim:" + hit, "boots: spared, timer 11", "dead: spared, timer 11",
              "invincible: spared, timer 11", "sliding: spared, timer 11", "other ability:" + hit,
              "toxic substance: notice 0 2782 0 240 0" + std::string(" hit 3 knock -1/0 dir 270 by -1 "),
              "paused: spared, timer 11"})
            expected += line + "\n";
        // The name and the picture: whatever the language gives for "acid", then 3362 from -1.
        std::string got;
        for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = log.substr(at, end - at);
            const size_t q = line.find(" '");
            if (q != std::string::npos) {
                const size_t q2 = line.find("' ", q + 2);
                EXPECT_EQ(line.substr(q2 + 2, 13), "3362 from -1,") << line;
                EXPECT_NE(q2, q + 2) << "a name: " << line;
                line = line.substr(0, q + 1);
            }
            got += line + "\n";
        }
        EXPECT_EQ(got, expected) << "dtr " << d << "\n" << log;
    }
}

// Monsters under a puddle for one step: the enemies that may be hurt and are
// not in their plain hit reaction, the static enemies not in their hit
// state, one boss; none of them while the small spore is held.
TEST(AcidVictims, EnemiesStaticsAndOneBoss) {
    struct Monster {
        const char* name;
        int32_t kind;  // 0 enemy, 1 static, 2 boss
        double lives = 5, alarm = 0, invincible = 0, freeze = 0;
        bool hitState = false, canTake = true;
    };
    const Monster monsters[] = {
        {"enemy", 0},
        {"enemy hurt lately", 0, 5, 1},
        {"enemy invincible", 0, 5, 0, 1},
        {"enemy dead", 0, 0},
        {"enemy in its hit", 0, 5, 0, 0, 0, true},
        {"enemy frozen in its hit", 0, 5, 0, 0, 30, true},
        {"enemy frozen", 0, 5, 0, 0, 30},
        {"static", 1},
        {"static in its hit", 1, 5, 0, 0, 0, true},
        {"static hurt lately", 1, 5, 1},
        {"static invincible", 1, 5, 0, 1},
        {"static dead", 1, 0},
        {"boss", 2},
        {"boss hurt lately", 2, 5, 1},
        {"boss untouchable", 2, 5, 0, 0, 0, false, false},
        {"boss dead", 2, 0},
    };
    for (double spore : {0.0, 1.0}) {
        AcidRun run;
        std::map<double, std::string> names;
        std::vector<double> ids;
        bool on = false;
        run.setUp = [&](int32_t, CInstance* c) {
            SetGlobal(var::artefact_small_spore, spore);
            for (size_t k = 0; k < std::size(monsters); ++k) {
                const double x = 40 + 50 * double(k % 8), y = 60 + 60 * double(k / 8);
                const Monster& m = monsters[k];
                double id = m.kind == 0   ? enemytest::Make(c, 1, x + 4, y)
                            : m.kind == 1 ? staticenemytest::Make(c, 0, x + 4, y)
                                          : Make(c, kBoss, x + 4, y);
                CInstance* e = Find(id);
                if (!e) continue;
                if (m.kind == 0) enemytest::HoldStill(e);
                if (m.kind == 2) Set(e, var::sprite_index, kBoxSprite);
                names[id] = m.name;
                ids.push_back(id);
                if (CInstance* p = Puddle(c, x, y)) Full(p);
            }
            // A second boss under the first boss's puddle: only one is tested.
            if (CInstance* b = Find(Make(c, kBoss, 40 + 50 * 4 + 4, 120 + 2))) {
                Set(b, var::sprite_index, kBoxSprite);
                names[b->id] = "second boss";
                ids.push_back(b->id);
            }
        };
        // The monsters' values are set right before the puddles' step.
        run.harness.WatchEvent(game::event::o_acid_puddle_Step_0, [&](CInstance* self, CInstance*) {
            const int32_t frame = run.harness.FramesStarted() - 1;
            on = frame == run.enterFrame + 2;
            if (!on || gameharness::LiveInstances(kPuddle).front() != self->id) return;
            for (size_t k = 0; k < ids.size(); ++k) {
                CInstance* e = Find(ids[k]);
                if (!e) continue;
                const Monster m = k < std::size(monsters) ? monsters[k] : Monster{"second boss", 2};
                if (m.kind == 2) {
                    Set(e, var::boss_lives, m.lives);
                    Set(e, var::can_take_damage, m.canTake ? 1 : 0);
                    Set(e, var::boss_fall, 0);
                } else {
                    Set(e, var::enemy_lives, m.lives);
                    Set(e, var::invincible, m.invincible);
                    Set(e, var::freeze_time, m.freeze);
                    Set(e, var::visible, 1);
                    const double hit = m.kind == 0 ? game::row::EnemyHitState : game::row::EnemyStaticHitState;
                    const double calm = m.kind == 0 ? game::row::EnemyRoamState : game::row::EnemyStaticIdleState;
                    Set(e, var::state, m.hitState ? hit : calm);
                }
                Set(e, var::damage_alarm_on, m.alarm);
            }
        });
        auto watch = [&](const char* what) {
            return [&, what](CInstance*, CInstance*, int argc, ScriptValue** args) {
                if (!on) return;
                std::vector<double> n;
                std::vector<std::string> t;
                for (int i = 0; i < argc; ++i) gameharness::detail::ReadArguments(1, args[i], n, t);
                std::string line = std::string(what) + " " + (n.empty() ? "?" : names[n[0]]) + ":";
                for (size_t i = 1; i < n.size(); ++i) line += " " + Num(n[i]);
                run.harness.Report(line);
            };
        };
        run.harness.WatchScript(game::row::HitEnemy, watch("HitEnemy"));
        run.harness.WatchScript(game::row::HitStaticEnemy, watch("HitStaticEnemy"));
        run.harness.WatchScript(game::row::HitBoss, watch("HitBoss"));
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame != run.enterFrame + 2) return;
            for (size_t k = 0; k < ids.size(); ++k)
                if (CInstance* e = Find(ids[k]); e && e->objectIndex == kBoss && Get(e, var::damage_alarm_on) == 1 &&
                                                 (k >= std::size(monsters) || monsters[k].alarm == 0))
                    run.harness.Report(names[ids[k]] + " marked");
        };
        // From the monster 4 px right of the puddle's centre towards it: 180.
        EXPECT_EQ(run.Run(run.enterFrame + 4), spore ? ""
                              : "HitEnemy enemy: 1 -1 0 180 1 -1\n"
                                "HitEnemy enemy frozen in its hit: 1 -1 0 180 1 -1\n"
                                "HitStaticEnemy static: 1 0 180 1 -1\n"
                                "HitBoss boss: 1 -1\n"
                                "boss marked\n")
            << "small spore " << spore;
    }
}

// The step in which a puddle shrinks away still runs its damage checks, but
// a destroyed instance meets nothing in the engine's collision tests, so
// they hurt no one: neither the boss nor the player under it.
TEST(AcidVictims, APuddleGoneInItsStepHurtsNoOne) {
    AcidRun run;
    double puddle = -1, boss = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        SetGlobal(var::artefact_small_spore, 0);
        CInstance* b = Find(Make(c, kBoss, 200, 150));
        if (!b) return;
        Set(b, var::sprite_index, kBoxSprite);
        boss = b->id;
    };
    run.harness.WatchEvent(game::event::o_acid_puddle_Step_0, [&](CInstance* self, CInstance*) {
        if (self->id != int32_t(puddle)) return;
        CInstance* b = Find(boss);
        CInstance* p = run.PlayerIn(0);
        if (!b || !p) return;
        Set(b, var::boss_lives, 5);
        Set(b, var::can_take_damage, 1);
        Set(b, var::damage_alarm_on, 0);
        runstatetest::AtRestInMoveState(p, 200, 150);
        Set(p, var::player_lives, 3);
        Set(p, var::toxic_damage_timer, 11);
        Set(p, var::toxic_damage_timer_max, 10);
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != run.enterFrame + 2) return;
        CInstance* p = Puddle(c, 200, 150);
        if (!p) return;
        puddle = p->id;
        // The last of its fade: the next shrink reaches 0.
        Set(p, var::scale_up, 0);
        Set(p, var::scale_down, 1);
        Set(p, var::image_xscale, 0.02);
        Set(p, var::image_yscale, 0.02);
    };
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int, ScriptValue**) {
        run.harness.Report("boss hit, puddle " + std::string(Count(kPuddle) == 0 ? "gone" : "there"));
    });
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int, ScriptValue**) {
        run.harness.Report("player hit");
    });
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame == run.enterFrame + 2)
            run.harness.Report("puddle " + std::string(Count(kPuddle) == 0 ? "gone" : "there") + ", boss alarm " +
                               Num(Get(Find(boss), var::damage_alarm_on)) + ", boss lives " +
                               Num(Get(Find(boss), var::boss_lives)));
    };
    EXPECT_EQ(run.Run(run.enterFrame + 5), "puddle gone, boss alarm 0, boss lives 5\n");
}

// ---------------------------------------------------------------------------
// Debris and the ice block

// Each kind of debris hops off as bounce debris with its own values; the
// thrown-down acid drop always towards the lower right; the soft ice turns
// by its own speed each step, twice as far at dtr 2, and not at all while paused.
TEST(AcidAndIceDebris, HopWithTheirOwnValuesAndTheIceTurns) {
    for (double d : {1.0, 2.0}) {
        AcidRun run(d);
        std::string notes;
        std::map<int32_t, std::set<double>> sprites;
        std::set<double> dirs2;
        std::vector<double> ice;
        std::map<double, double> angle;
        std::map<int32_t, std::pair<double, double>> place;
        int32_t turnedWhilePaused = 0, turnedRight = 0, turnedWrong = 0, movedWhilePaused = 0, moved = 0;
        run.setUp = [&](int32_t, CInstance* c) {
            Seed(c, 11);
            struct Kind {
                int32_t object;
                double spdLo, spdHi, partY, upLo, upHi;
            } kinds[] = {{kAcidPart, 0.2, 0.4, 28, 0.9, 0.92},
                         {kAcidPart2, 0.2, 0.8, 8, 0.9, 0.92},
                         {kIcePart, 0.2, 0.4, 14, 0.92, 0.94},
                         {kIceBigPart, 0.6, 1, 14, 0.92, 0.94}};
            for (const Kind& k : kinds)
                for (int32_t n = 0; n < 40; ++n) {
                    CInstance* p = Find(Make(c, k.object, 100 + n * 8, 100 + 40 * (&k - kinds)));
                    if (!p) return notes += " none made", void();
                    sprites[k.object].insert(Get(p, var::sprite_index));
                    const double spd = Get(p, var::spd), dir = Get(p, var::dir);
                    if (spd < k.spdLo || spd >= k.spdHi) notes += " spd " + Num(spd);
                    if (dir != std::round(dir) || dir < 0 || dir > 360) notes += " dir " + Num(dir);
                    if (k.object == kAcidPart2) dirs2.insert(dir);
                    const double up = Get(p, var::spd_up), down = Get(p, var::spd_down);
                    if (up < k.upLo || up >= k.upHi || down < 1.08 || down >= 1.12) notes += " ups and downs";
                    if (Get(p, var::bounce_max) != 1 || Get(p, var::inst_destroy) != 1 ||
                        Get(p, var::scale_down_spd) != 0.02 || Get(p, var::pause_started) != 0)
                        notes += " set-up";
                    if (k.object == kIcePart || k.object == kIceBigPart) {
                        const double r = Get(p, var::rot_speed);
                        if (r != std::round(r) || std::fabs(r) < 4 || std::fabs(r) > 10) notes += " rot " + Num(r);
                        ice.push_back(p->id);
                        angle[p->id] = Get(p, var::image_angle);
                    }
                }
            if (Make(c, kIceBlock, 300, 250) < 100000) notes += " no ice block";
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            SetGlobal(var::paused, frame == run.enterFrame + 3 ? 1 : 0);
        };
        auto join = [](const std::set<double>& s) {
            std::string t;
            for (double v : s) t += (t.empty() ? "" : " ") + Num(v);
            return t;
        };
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame == run.enterFrame + 5) {
                run.harness.Report("notes" + notes);
                for (int32_t o : {kAcidPart, kAcidPart2, kIcePart, kIceBigPart})
                    run.harness.Report(std::to_string(o) + ": " + join(sprites[o]));
                run.harness.Report("part2 " + (dirs2.empty() ? std::string("none")
                                                              : Num(*dirs2.begin()) + " to " + Num(*dirs2.rbegin())));
                run.harness.Report("turned " + std::to_string(turnedRight) + " of " + std::to_string(ice.size() * 3) +
                                   ", wrong " + std::to_string(turnedWrong) + ", paused " +
                                   std::to_string(turnedWhilePaused));
                run.harness.Report("moved while paused " + std::to_string(movedWhilePaused) +
                                   (moved > 100 ? ", else on the move" : ", else still"));
            }
            if (frame < run.enterFrame || frame > run.enterFrame + 4) return;
            for (int32_t o : {kAcidPart, kAcidPart2, kIcePart, kIceBigPart})
                for (int32_t id : gameharness::LiveInstances(o)) {
                    CInstance* p = Find(id);
                    const std::pair<double, double> now{Get(p, var::x), Get(p, var::y)};
                    auto it = place.find(id);
                    if (it != place.end() && it->second != now)
                        ++(frame == run.enterFrame + 3 ? movedWhilePaused : moved);
                    place[id] = now;
                }
            for (double id : ice) {
                CInstance* p = Find(id);
                if (!p) continue;
                const double now = Get(p, var::image_angle), turned = now - angle[id];
                angle[id] = now;
                if (frame == run.enterFrame) continue;  // the step it was made in
                if (frame == run.enterFrame + 3)
                    turnedWhilePaused += turned != 0;
                else if (std::fabs(turned - Get(p, var::rot_speed) * d) < 1e-9)
                    ++turnedRight;
                else
                    ++turnedWrong;
            }
        };
        const std::string text = run.Run(run.enterFrame + 6);
        // 40 of each: every sprite of its set shows up; the thrown-down drops
        // spread over 300 to 350; each chip turned by its speed x dtr in each
        // of the three unpaused steps and not in the paused one.
        const std::string a = std::to_string(kAcidPart), a2 = std::to_string(kAcidPart2),
                          i = std::to_string(kIcePart), ib = std::to_string(kIceBigPart);
        const std::string head = "notes\n" + a + ": 3087 3088 3089\n" + a2 + ": 3087 3088 3089\n" + i +
                                 ": 3095 3096 3097\n" + ib + ": 3096 3098 3099\npart2 3";
        EXPECT_EQ(text.substr(0, head.size()), head) << "dtr " << d << "\n" << text;
        EXPECT_NE(text.find("\nturned 240 of 240, wrong 0, paused 0\nmoved while paused 0, else on the move\n"),
                  std::string::npos)
            << text;
        const size_t at = text.find("part2 ");
        ASSERT_NE(at, std::string::npos);
        const double lo = std::stod(text.substr(at + 6)), hi = std::stod(text.substr(text.find(" to ", at) + 4));
        EXPECT_GE(lo, 300);
        EXPECT_LE(hi, 350);
        EXPECT_LT(lo, 310) << "spread";
        EXPECT_GT(hi, 340) << "spread";
    }
}

}  // namespace world_effects_acid
