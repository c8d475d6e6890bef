// The red forest's and the lake's living decor in levels the real generator
// built: the trees' falling leaves and the lake blocks' small flakes on their
// timers, the wall animal's play and rest, the floor flakes' placement and
// fading, at frame factors 1 and 2 and across a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace env_ambient {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;
using script::Eq;

constexpr int32_t kBig5x3First = game::object::o_redforest_big_5x3_00;
constexpr int32_t kBig5x3Second = game::object::o_redforest_big_5x3_01;
constexpr int32_t kTreeLeaf = game::object::o_redforest_tree_leaf;
constexpr int32_t kWallAnimal = game::object::o_driedoutlake_wall_animal_00;
constexpr int32_t kLakeBig = game::object::o_driedoutlake_big_2x2_00;
constexpr int32_t kFlakes = game::object::o_driedoutlake_flakes;
constexpr int32_t kFlake = game::object::o_driedoutlake_flake;
constexpr int32_t kSmallFlake = game::object::o_driedoutlake_small_flake;
// The lake's big blocks that shed flakes, and those that do not.
constexpr int32_t kLivingLakeBigs[] = {187, 188, 189, 192, 193, 195, 196};
constexpr int32_t kStillLakeBigs[] = {190, 191, 194, 197};

constexpr int32_t kBuild = 3;  // the level is built in this frame's controller step
constexpr int32_t kFirst = kBuild + 1;  // the first step of what the build made

using gametest::Find;
using gametest::Make;
using gametest::Count;
using gametest::Whole;
inline bool Near(double a, double b, double tolerance = 1e-6) { return std::fabs(a - b) <= tolerance; }

// One created instance as its Create found it.
struct Made {
    int32_t frame;
    int32_t id;
    double x, y;
};

// What a run saw, kept in the child and reported at the end.
struct Seen {
    std::vector<Made> leaves, smallFlakes;
    std::map<std::string, std::string> lines;
    void Fault(const std::string& key, const std::string& what) {
        if (lines[key].empty()) lines[key] = what;
    }
};

// The frames, counted from the first, at which the leaves near a tree at bx fell,
// and whether each lay where that tree drops them.
inline std::string LeafFrames(const Seen& seen, double bx, double by, double posX, double posY, double randomX,
                              double randomY, int32_t from) {
    std::string frames;
    for (const Made& m : seen.leaves) {
        if (m.x < bx || m.x > bx + 100) continue;
        const double dx = m.x - bx, dy = by - m.y;
        const bool placed = Whole(dx) && Whole(dy) && dx >= posX && dx <= posX + randomX && dy >= posY &&
                            dy <= posY + randomY;
        frames += (frames.empty() ? "" : " ") + std::to_string(m.frame - from) + (placed ? "" : "(off)");
    }
    return frames;
}

// A flake's drawn point, undone from where it lies: the squeeze toward the
// nearer side is undone with the factor of its height.
inline bool FlakeFromAGoodDraw(double fx, double fy) {
    // Positions are kept in single precision.
    const double f = fy < 167 ? 1 - 0.004 * fy : 1 - 0.004 * std::fabs(302 - fy);
    const double xx = fx < 272 ? fx / f : 512 - (512 - fx) / f;
    if (!Whole(fy) || fy < 32 || fy > 302 || !Near(xx, std::round(xx), 1e-3)) return false;
    const double d = std::hypot(std::round(xx) - 272, fy - 167);
    return std::round(xx) >= 32 && std::round(xx) <= 512 && d > 100;
}

// The lake: a level the generator built, its own emitter, flakes and decor,
// beside trees, a lake block and a wall animal made as the builder makes
// them; a pause of kPause frames in the middle.
struct LakeCase {
    double dtr;
    int32_t pauseAt, pause;  // frames from kFirst; no pause when pause is 0
    int32_t frames;
};

std::map<std::string, std::string> RunLake(const LakeCase& k) {
    gentest::GeneratorRun run;
    run.frame = kBuild;
    *run.dtr = k.dtr;
    run.harness.SetStepTime(uint64_t(1000000 / (60 / k.dtr)));
    // Every step of this decor starts with the unpause: the frame factor is the case's from there on.
    run.harness.WatchScript(game::row::UnpauseGame, [held = run.dtr](CInstance*, CInstance*, int, ScriptValue**) {
        SetGlobal(var::dtr, *held);
    });
    auto seen = std::make_shared<Seen>();
    auto ids = std::make_shared<std::map<std::string, double>>();
    run.harness.WatchEvent(game::event::o_redforest_tree_leaf_Create_0, [&run, seen](CInstance* self, CInstance*) {
        seen->leaves.push_back({run.harness.FramesStarted() - 1, self->id, Get(self, var::x), Get(self, var::y)});
    });
    run.harness.WatchEvent(game::event::o_driedoutlake_small_flake_Create_0, [&run, seen](CInstance* self, CInstance*) {
        seen->smallFlakes.push_back({run.harness.FramesStarted() - 1, self->id, Get(self, var::x), Get(self, var::y)});
    });
    run.body = [ids, seen](CInstance* c) {
        gentest::Build(c, gentest::Spec(31, 1, 3, 1));
        (*ids)["treeA"] = Make(c, kBig5x3First, 40, 120, -100);
        (*ids)["treeB"] = Make(c, kBig5x3Second, 240, 120, -100);
        (*ids)["block"] = Make(c, kLakeBig, 700, 100, -200);  // beside the level, alone
        (*ids)["animal"] = Make(c, kWallAnimal, 64, 240, 0);
        if (CInstance* b = Find((*ids)["block"])) seen->lines["block first wait"] = Num(Get(b, var::delta_alarm, 0));
        if (CInstance* a = Find((*ids)["animal"])) {
            seen->lines["animal made"] = Num(Get(a, var::delta_image_speed)) + " " + Num(Get(a, var::delta_alarms)) +
                                         (Whole(Get(a, var::image_index)) && Get(a, var::image_index) <= 40 ? " whole"
                                                                                                             : " off");
            // Near its last frame, so that a play ends within the run.
            Set(a, var::image_index, 39);
        }
    };
    run.before = [&run, k, ids, seen](int32_t frame) {
        if (frame <= kBuild) return;
        const int32_t at = frame - kFirst;  // frames of the level run so far
        CInstance* c = controllerstep::Controller();
        if (k.pause > 0) SetGlobal(var::paused, at >= k.pauseAt && at < k.pauseAt + k.pause ? 1 : 0);
        // A tree made while the game is paused drops nothing until the pause ends.
        if (c && k.pause > 0 && at == k.pauseAt + 2) (*ids)["treeC"] = Make(c, kBig5x3First, 140, 60, -100);
        Seen& s = *seen;
        // While the game is paused nothing of this decor moves, fades, turns or animates.
        if (k.pause > 0 && (at == k.pauseAt + 1 || at == k.pauseAt + k.pause)) {
            std::string still;
            for (int32_t o : {kTreeLeaf, kFlake, kSmallFlake, kWallAnimal})
                for (int32_t id : gameharness::LiveInstances(o)) {
                    CInstance* i = Find(id);
                    for (const VariableRefEntry* v : {&var::x, &var::y, &var::image_alpha, &var::image_angle,
                                                      &var::image_xscale, &var::image_index})
                        still += Num(Get(i, *v)) + ",";
                }
            std::string& was = s.lines["paused still"];
            was = was.empty() ? still : was == still ? "yes" : "no";
        }
        // The emitter's flakes: eight, each from a draw away from the middle.
        if (at == 9) {
            s.lines["emitters"] = std::to_string(Count(kFlakes));
            s.lines["flakes"] = std::to_string(Count(kFlake));
            std::string bad;
            for (int32_t id : gameharness::LiveInstances(kFlake)) {
                CInstance* f = Find(id);
                const double sprite = Get(f, var::sprite_index), alpha = Get(f, var::image_alpha);
                // Until its age passes 10 a flake keeps the alpha it was made with.
                const bool fresh = Get(f, var::frame) <= 10;
                if (!FlakeFromAGoodDraw(Get(f, var::x), Get(f, var::y)) ||
                    sprite < game::sprite::s_driedoutlake_flake_1 || sprite > game::sprite::s_driedoutlake_flake_6 ||
                    (fresh && alpha < 0.1 - 1e-5) || alpha > 0.4 + 1e-5 || Get(f, var::image_speed) != 0)
                    bad += " " + Num(Get(f, var::x)) + "," + Num(Get(f, var::y)) + " s" + Num(sprite) + " a" +
                           Num(alpha);
            }
            s.lines["flakes placed"] = bad.empty() ? "ok" : bad;
            // The eldest flake: it has not faded in its first ten steps' worth of time.
            const std::vector<int32_t> flakes = gameharness::LiveInstances(kFlake);
            if (!flakes.empty()) (*ids)["flake"] = flakes[0];
            if (CInstance* f = Find((*ids)["flake"])) {
                (*ids)["flake alpha"] = Get(f, var::image_alpha);
                (*ids)["flake frame"] = Get(f, var::frame);
            }
        }
        if (at == 16) {
            // Later, with at most ten steps' worth gone, every step has taken spd x dtr off.
            if (CInstance* f = Find((*ids)["flake"])) {
                // Seven steps: those that took its age past 10 faded it by spd x dtr.
                double fading = 0;
                for (int32_t j = 1; j <= 7; ++j)
                    if ((*ids)["flake frame"] + j * k.dtr > 10 + 1e-5) ++fading;
                const double faded = (*ids)["flake alpha"] - Get(f, var::image_alpha);
                const bool ok = Near(faded, fading * Get(f, var::spd) * k.dtr, 1e-6);
                const double aged = Get(f, var::frame) - (*ids)["flake frame"];
                s.lines["flake fade"] = Num(aged) + (ok ? " ok" : " " + Num(faded));
                // Its alpha comes to exactly nothing in its next step: it goes and is made again.
                Set(f, var::image_alpha, Get(f, var::spd) * k.dtr);
            }
        }
        if (at == 17) {
            s.lines["flake gone"] = std::string(Find((*ids)["flake"]) ? "no" : "yes") + " owed " +
                                    Num(script::GetOf(kFlakes, var::flakes_create)) + " flakes " +
                                    std::to_string(Count(kFlake));
        }
        if (at == 18) s.lines["flakes again"] = std::to_string(Count(kFlake));
        // The first leaf of the first tree, step by step while it is near its tree.
        const Made* first = nullptr;
        for (const Made& m : s.leaves)
            if (!first && m.x >= 40 && m.x <= 140) first = &m;
        if (first && at <= 8) {
            if (CInstance* l = Find(first->id)) {
                s.lines["leaf alpha"] += " " + Num(std::round(Get(l, var::image_alpha) * 100));
                if (at == 8) {
                    const double turn = std::fabs(Get(l, var::rot_speed)), sx = Get(l, var::spd_x),
                                 sy = Get(l, var::spd_y);
                    // Its steps so far, from its fade: 0.05 a step's worth.
                    const double steps = std::round(Get(l, var::image_alpha) / (0.05 * k.dtr));
                    // The angle as the engine keeps it, within a turn.
                    const double angle = std::fmod(Get(l, var::image_angle) + 360, 360);
                    const double turned = std::fmod(Get(l, var::rot_speed) * k.dtr * steps + 360, 360);
                    const bool moved = Near(Get(l, var::x), first->x + sx * k.dtr * steps, 1e-3) &&
                                       Near(Get(l, var::y), first->y + sy * k.dtr * steps, 1e-3) &&
                                       Near(angle, turned, 1e-3);
                    s.lines["leaf drift"] = std::string(turn >= 1.5 && turn <= 3 && sx >= 0.05 && sx <= 0.2 &&
                                                                sy >= 0.1 && sy <= 0.4
                                                            ? "in range"
                                                            : "out of range") +
                                            (moved ? " moved" : " not moved");
                    // Its tree now stands just above it: it is out of its area and fades out.
                    Set(l, var::parent_y, Get(l, var::y) - 20);
                    (*ids)["leaf out"] = first->id;
                }
            }
        }
        if (at > 8 && at <= 40) {
            CInstance* l = Find((*ids)["leaf out"]);
            std::string& fade = s.lines["leaf fade"];
            if (l) {
                fade += " " + Num(std::round(Get(l, var::image_alpha) * 100));
            } else if (fade.find('x') == std::string::npos) {
                fade += " x";
            }
        }
        // A leaf made outside its tree's area goes in its first step, never seen.
        if (c && at == 1) {
            CInstance* l = Find(Make(c, kTreeLeaf, 460, 250, -100));
            if (l) {
                Set(l, var::parent_x, 390);
                Set(l, var::parent_y, 300);
                (*ids)["leaf outside"] = l->id;
            }
            // One whose tree never said where it stands fades in to full.
            (*ids)["leaf far"] = Make(c, kTreeLeaf, 20, 20, -100);
        }
        if (at == 2) {
            CInstance* l = Find((*ids)["leaf outside"]);
            s.lines["leaf outside"] = l ? "alpha " + Num(Get(l, var::image_alpha)) : "gone";
        }
        if (at == 30) {
            CInstance* l = Find((*ids)["leaf far"]);
            s.lines["leaf far"] = l ? Num(Get(l, var::image_alpha)) : "gone";
        }
        // The lake block's first small flake: made in the End Step in which the
        // first wait ran out, then the next wait is whole.
        if (CInstance* b = Find((*ids)["block"])) {
            const double left = Get(b, var::delta_alarm, 0);
            const Made* mine = nullptr;
            for (const Made& m : s.smallFlakes)
                if (!mine && m.x > 650) mine = &m;
            if (mine && !s.lines.count("block next wait")) {
                s.lines["block next wait"] = Whole(left) && left >= 120 - k.dtr && left <= 360 ? "whole" : Num(left);
                const double bl = Get(b, var::bbox_left), br = Get(b, var::bbox_right), bt = Get(b, var::bbox_top),
                             bb = Get(b, var::bbox_bottom);
                const double hw = std::round((br - bl) * 0.5), hh = std::round((bb - bt - 20) * 0.5);
                const Made& m = *mine;
                const double dx = m.x - Get(b, var::x) - hw, dy = m.y - Get(b, var::y) - hh;
                const bool within = std::fabs(dx) <= std::round(hw * 0.6) && std::fabs(dy) <= std::round(hh * 0.7);
                s.lines["small flake placed"] = Whole(dx) && Whole(dy) && within ? "ok" : Num(dx) + "," + Num(dy);
                // Made in the End Step that took the first wait to nothing.
                const double wait = std::ceil(std::stod(s.lines["block first wait"]) / k.dtr - 1e-9);
                s.lines["small flake frame"] = Num(m.frame - kBuild - wait);
                (*ids)["small"] = m.id;
            }
        }
        // The small flake fades in, sways about where it was made and climbs.
        if (CInstance* f = Find((*ids)["small"])) {
            std::string& rise = s.lines["small flake"];
            if (rise.size() < 160)
                rise += " " + Num(std::round(Get(f, var::image_alpha) * 100)) + "/" + Num(Get(f, var::appear));
            const double sway = Get(f, var::x) - Get(f, var::start_x);
            if (std::fabs(sway) > 10 + 1e-9) s.Fault("small flake sway", Num(sway));
            if (Eq(Get(f, var::appear), 0) && !(*ids).count("small risen")) {
                // Near the end of its climb: it fades to nothing, smaller, and goes.
                (*ids)["small risen"] = 1;
                Set(f, var::start_y, Get(f, var::y) + 80 / k.dtr - 0.25);
                Set(f, var::image_xscale, 0.5);
                Set(f, var::image_yscale, 0.5);
                (*ids)["small at"] = frame;
            }
            if ((*ids).count("small at") && frame == (*ids)["small at"] + 2) {
                s.lines["small flake late"] = "scale " + Num(std::round(Get(f, var::image_xscale) * 1e4) / 1e4) + " " +
                                              Num(std::round(Get(f, var::image_yscale) * 1e4) / 1e4);
            }
        } else if ((*ids).count("small at") && !s.lines.count("small flake end")) {
            s.lines["small flake end"] = Num(frame - (*ids)["small at"]);
        }
        // The wall animal: its play ends, it rests still, and plays again.
        if (CInstance* a = Find((*ids)["animal"])) {
            const double speed = Get(a, var::delta_image_speed);
            if (!(*ids).count("rest at") && Eq(speed, 0) && Eq(GetGlobal(var::paused), 0)) {
                const double rest = Get(a, var::delta_alarm, 0) + k.dtr;  // one End Step has counted already
                s.lines["animal rest"] = Whole(rest) && rest >= 6 && rest <= 600 ? "whole" : Num(rest);
                s.lines["animal rest frame"] = Num(Get(a, var::image_index));
                (*ids)["rest at"] = frame;
                // Rest 60 steps' worth from here, across the pause.
                Set(a, var::delta_alarm, 60, 0);
            }
            if ((*ids).count("rest at") && !(*ids).count("wake at") && Eq(speed, 0.25)) {
                (*ids)["wake at"] = frame;
                s.lines["animal wakes"] = Num(frame - (*ids)["rest at"]) + " frame " + Num(Get(a, var::image_index));
            }
        }
        if (frame == kFirst + k.frames - 1) {
            std::string lakeBlocks;
            for (int32_t o : kLivingLakeBigs)
                for (int32_t id : gameharness::LiveInstances(o)) {
                    CInstance* b = Find(id);
                    if (!Eq(Get(b, var::delta_alarms), 1)) lakeBlocks += " " + std::to_string(o) + " unarmed";
                }
            for (int32_t o : kStillLakeBigs)
                for (int32_t id : gameharness::LiveInstances(o))
                    if (!Eq(Get(Find(id), var::delta_alarms), 0)) lakeBlocks += " " + std::to_string(o) + " armed";
            s.lines["lake blocks"] = lakeBlocks.empty() ? "ok" : lakeBlocks;
            s.lines["tree A"] = LeafFrames(s, 40, 120, 12, 12, 55, 32, kFirst);
            s.lines["tree B"] = LeafFrames(s, 240, 120, 15, 16, 56, 33, kFirst);
            s.lines["tree C"] = LeafFrames(s, 140, 60, 12, 12, 55, 32, kFirst);
            for (const auto& [key, value] : s.lines) run.Report(key + " = " + value);
        }
    };
    run.Run(kFirst + k.frames);
    return controllerstep::Lines(run.harness.report);
}

}  // namespace env_ambient

namespace env_ambient {

struct LakeWant {
    LakeCase run;
    const char* trees;       // leaves of the trees made with the level, frames from its first step
    const char* pausedTree;  // the tree made while paused
    const char* smallFlake;  // alpha x 100 / appear of the lake block's first flake, step by step
    const char* smallFlakeEnd;
};

class AmbientDecorInALakeLevel : public ::testing::TestWithParam<LakeWant> {};

// A leaf fades in by 0.05 a step's worth for its first steps; moved out of its
// area, it fades by as much a step, holds at nothing one step, and goes.
std::string LeafFades(double dtr, std::string& fadeIn) {
    const double step = 0.05 * dtr;
    for (int32_t j = 0; j < 8; ++j) fadeIn += " " + Num(std::round(std::min(1.0, step * j) * 100));
    std::string out;
    for (double a = std::min(1.0, step * 7); a >= step - 1e-9;) {
        a -= step;
        out += " " + Num(std::round(a * 100));
    }
    return out + " x";
}

TEST_P(AmbientDecorInALakeLevel, TimersMotionAndPlacement) {
    const LakeWant& w = GetParam();
    const double dtr = w.run.dtr;
    auto lines = RunLake(w.run);
    std::string fadeIn;
    const std::string fadeOut = LeafFades(dtr, fadeIn);
    const std::map<std::string, std::string> want = {
        {"animal made", "0.25 1 whole"},
        {"animal rest", "whole"},
        {"animal rest frame", "0"},
        {"animal wakes", Num(60 / dtr + w.run.pause) + " frame 0"},
        {"block next wait", "whole"},
        {"emitters", "1"},
        {"flake fade", Num(7 * dtr) + " ok"},
        {"flake gone", "yes owed 1 flakes 7"},
        {"flakes", "8"},
        {"flakes again", "8"},
        {"flakes placed", "ok"},
        {"lake blocks", "ok"},
        {"leaf alpha", fadeIn},
        {"leaf drift", "in range moved"},
        {"leaf fade", fadeOut},
        {"leaf far", "1"},
        {"leaf outside", "gone"},
        {"small flake", w.smallFlake},
        {"small flake end", w.smallFlakeEnd},
        {"small flake frame", "0"},
        {"small flake placed", "ok"},
        {"tree A", w.trees},
        {"tree B", w.trees},
        {"tree C", w.pausedTree},
    };
    for (const auto& [key, value] : want) EXPECT_EQ(lines[key], value) << key;
    EXPECT_FALSE(lines.count("small flake sway")) << lines["small flake sway"];
    if (w.run.pause > 0) {
        EXPECT_EQ(lines["paused still"], "yes");
    }
    // The fade-in ends at 0.8 after 8 steps at factor 1: the rise then shrinks it by 0.001 a step.
    if (dtr == 1) {
        EXPECT_EQ(lines["small flake late"], "scale 0.498 0.498");
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameFactors, AmbientDecorInALakeLevel,
    ::testing::Values(LakeWant{{1, 44, 10, 100}, "0 42 94", "54 96",
                               " 0/1 10/1 20/1 30/1 40/1 50/1 60/1 70/1 80/0 0/0 0/0", "3"},
                      LakeWant{{2, 0, 0, 50}, "0 21 42", "", " 0/1 20/1 40/1 60/1 80/0 40/0", "2"}),
    [](const ::testing::TestParamInfo<LakeWant>& info) {
        return info.param.run.pause > 0 ? "FactorOneAcrossAPause" : "FactorTwo";
    });

// The emitter's draws, handed out in turn while a case runs.
struct ForcedDraws {
    std::vector<double> values;
    int32_t taken = 0;
    BuiltinRoutine original = nullptr;
};
inline ForcedDraws g_draws;
inline void ForcedRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (size_t(g_draws.taken) >= g_draws.values.size()) {
        g_draws.original(result, self, other, argc, args);
        return;
    }
    result.SetReal(g_draws.values[size_t(g_draws.taken++)]);
}

struct DrawCase {
    std::vector<double> draws;  // x, y pairs in turn
    const char* flake;          // where the flake is made, and the pairs the emitter drew
};

// The emitter's edges one step at a time: a draw exactly 100 from the middle is
// drawn again, the squeeze's two formulas meet at 167, the middle column goes
// right; with no emitter left a dying flake just goes; a small flake never
// shrinks to nothing.
TEST(LakeFlakesEdges, DrawsSqueezeAndEnds) {
    const DrawCase cases[] = {
        {{272, 67, 100, 40}, "84,40 after 2"},
        {{400, 250}, "423.296,250 after 1"},
        {{100, 167}, "46,167 after 1"},
        {{100, 166}, "33.6,166 after 1"},
        {{272, 32}, "302.72,32 after 1"},
        {{272, 267, 200, 167, 400, 60}, "426.88,60 after 3"},
    };
    gentest::GeneratorRun run;
    run.frame = kBuild;
    run.body = [&run, &cases](CInstance* c) {
        SetGlobal(var::paused, 0);
        SetGlobal(var::dtr, 1);
        CInstance* e = Find(Make(c, kFlakes, 0, 0, -14990));
        if (!e) return;
        controllerstep::Replace("irandom_range", ForcedRange, &g_draws.original);
        for (size_t n = 0; n < std::size(cases); ++n) {
            g_draws.values = cases[n].draws;
            g_draws.taken = 0;
            const std::vector<int32_t> before = gameharness::LiveInstances(kFlake);
            script::ScriptReal(e, e, game::row::DriedOutLakeFlakes);
            std::string made = "none";
            for (int32_t id : gameharness::LiveInstances(kFlake))
                if (std::find(before.begin(), before.end(), id) == before.end()) {
                    CInstance* f = Find(id);
                    made = Num(std::round(Get(f, var::x) * 1000) / 1000) + "," + Num(Get(f, var::y)) + " after " +
                           std::to_string(g_draws.taken / 2);
                }
            run.Report("case " + std::to_string(n) + " = " + made);
        }
        Set(e, var::flakes_create, 0);
        g_draws.values.clear();
        run.Report("owed = " + Num(Get(e, var::flakes_create)));
        // Nothing more is made once nothing is owed.
        const size_t had = gameharness::LiveInstances(kFlake).size();
        script::ScriptReal(e, e, game::row::DriedOutLakeFlakes);
        run.Report("idle = " + std::to_string(gameharness::LiveInstances(kFlake).size() - had));
        script::BuiltinReal(c, c, builtin::instance_destroy, kFlakes);
        CInstance* f = Find(Make(c, kFlake, 100, 100, 0));
        if (f) {
            Set(f, var::frame, 11);
            Set(f, var::image_alpha, 0.0001);
            Set(f, var::spd, 0.001);
            const int32_t id = f->id;
            script::ScriptReal(f, f, game::row::DriedOutLakeFlake);
            const bool kept = script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, double(id)));
            run.Report(std::string("lone flake = ") + (kept ? "kept" : "gone"));
        }
        for (double scale : {0.0005, 0.5}) {
            CInstance* m = Find(Make(c, kSmallFlake, 800, 100, -999));
            if (!m) continue;
            Set(m, var::appear, 0);
            Set(m, var::image_xscale, scale);
            Set(m, var::image_yscale, scale);
            script::ScriptReal(m, m, game::row::DriedOutLakeSmallFlake);
            run.Report("shrink " + Num(scale) + " = " + Num(std::round(Get(m, var::image_xscale) * 1e5) / 1e5));
        }
    };
    auto lines = controllerstep::Lines(run.Go());
    for (size_t n = 0; n < std::size(cases); ++n) EXPECT_EQ(lines["case " + std::to_string(n)], cases[n].flake) << n;
    EXPECT_EQ(lines["owed"], "0");
    EXPECT_EQ(lines["idle"], "0");
    EXPECT_EQ(lines["lone flake"], "gone");
    EXPECT_EQ(lines["shrink 0.0005"], "0.0005");
    EXPECT_EQ(lines["shrink 0.5"], "0.499");
}

// A red forest level the generator built: each 5 by 3 tree it placed drops its
// first leaf in its first step, from its crown, and tells the leaf where it stands.
TEST(RedForestTreesInABuiltLevel, EachDropsItsFirstLeafInItsFirstStep) {
    gentest::GeneratorRun run;
    run.frame = kBuild;
    auto trees = std::make_shared<std::vector<int32_t>>();
    run.body = [trees](CInstance* c) {
        // The first of a few levels that holds a tree of either kind.
        for (double seed = 1; seed <= 12 && trees->empty(); ++seed) {
            gentest::Sweep(c);
            gentest::Build(c, gentest::Spec(seed, 1, 2, 1));
            for (int32_t o : {kBig5x3First, kBig5x3Second})
                for (int32_t id : gameharness::LiveInstances(o)) trees->push_back(id);
        }
    };
    run.before = [&run, trees](int32_t frame) {
        if (frame != kFirst + 1) return;
        run.Report("trees = " + std::string(trees->empty() ? "none" : "some"));
        std::string bad;
        for (int32_t id : *trees) {
            CInstance* t = Find(id);
            CInstance* l = t ? Find(Get(t, var::leaf)) : nullptr;
            if (!t || !l) {
                bad += " " + std::to_string(id) + " no leaf";
                continue;
            }
            const bool second = t->objectIndex == kBig5x3Second;
            const double dx = Get(l, var::x) - Get(t, var::x), dy = Get(t, var::y) - Get(l, var::y);
            // One step's drift at most, if the leaf stepped in the frame it fell.
            const bool placed = dx >= (second ? 15 : 12) && dx <= (second ? 71 : 67) + 0.2 &&
                                dy >= (second ? 16 : 12) - 0.4 && dy <= (second ? 49 : 44);
            if (!placed || !Eq(Get(l, var::parent_x), Get(t, var::x)) || !Eq(Get(l, var::parent_y), Get(t, var::y)) ||
                !Eq(Get(t, var::create_leaf), 0) || !Eq(Get(t, var::delta_alarm, 0), 42 - 1) ||
                !Eq(Get(l, var::depth), Get(t, var::depth) - 1))
                bad += " " + std::to_string(id) + " at " + Num(dx) + "," + Num(dy) + " alarm " +
                       Num(Get(t, var::delta_alarm, 0)) + " depth " + Num(Get(l, var::depth) - Get(t, var::depth));
        }
        run.Report("first leaves = " + (bad.empty() ? std::string("ok") : bad));
    };
    auto lines = controllerstep::Lines(run.Run(kFirst + 2));
    EXPECT_EQ(lines["trees"], "some");
    EXPECT_EQ(lines["first leaves"], "ok");
}

}  // namespace env_ambient
