// The join menu's smoke and the enigma's fire heights, called on the player
// select reached through the real start-up; the skull over a dead player
// stepped in a running level at several frame times and through a pause,
// and one skull made by a player's own death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/player_select/PlayerSelectSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace join_effects {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kSmoke = game::object::o_smoke, kSmokeSmall = game::object::o_smoke_small,
                  kFire = game::object::o_enigma_fire, kSkull = game::object::o_skull;
constexpr double kSkullSprite = game::sprite::s_skull;
constexpr double kDieState = game::row::PlayerDieState;
constexpr double kSlotX[4] = {126, 220, 330, 419}, kSlotY[4] = {756, 695, 695, 756};

inline std::string Yes(bool b) { return b ? "yes" : "no"; }
inline bool Within(double v, double low, double high) { return v >= low && v <= high; }
// The engine keeps scales and places in single precision: a value as far as that holds.
inline double Round(double v) { return std::round(v * 1e5) / 1e5; }
constexpr double kScaleError = 1e-6, kPlaceError = 1e-3;

// The instances of an object made since `before` was taken.
std::vector<CInstance*> Since(const std::vector<int32_t>& before, int32_t object) {
    std::vector<CInstance*> made;
    const std::set<int32_t> old(before.begin(), before.end());
    for (int32_t id : gameharness::LiveInstances(object))
        if (!old.count(id))
            if (CInstance* i = InstanceHash::Find(id)) made.push_back(i);
    return made;
}

// --- The smoke and the fire heights on the player select ----------------------

// An argument as a call gives it: a number, a text, or none at all.
struct Arg {
    enum Kind { kNumber, kText, kNone } kind = kNumber;
    double number = 0;
};
inline Arg N(double d) { return {Arg::kNumber, d}; }
inline const Arg kText{Arg::kText, 0};
inline const Arg kNone{Arg::kNone, 0};

double Call(CInstance* self, int32_t row, std::initializer_list<Arg> args) {
    script::Value values[2];
    size_t n = 0;
    for (const Arg& a : args) {
        if (a.kind == Arg::kNone || n == 2) break;
        if (a.kind == Arg::kText) values[n]->SetString("2");
        else values[n]->SetReal(a.number);
        ++n;
    }
    switch (n) {
        case 0: return script::ScriptReal(self, self, row);
        case 1: return script::ScriptReal(self, self, row, values[0]);
        default: return script::ScriptReal(self, self, row, values[0], values[1]);
    }
}

struct SmokeCase {
    const char* name;
    Arg slot, make;
    const char* want;
};
constexpr const char* kTen =
    "10 puffs, within 2 px: yes, scattered: yes, smoke_spd 0.3-0.6: yes, smoke_s_spd 0.02: yes, depth -y-8: yes; "
    "shake 2 0.35";
constexpr const char* kShakeOnly = "0 puffs; shake 2 0.35";
const SmokeCase kSelectCases[] = {
    {"slot 0", N(0), N(0), kTen},
    {"slot 1", N(1), N(0), kTen},
    {"slot 2", N(2), N(0), kTen},
    {"slot 3", N(3), N(0), kTen},
    {"slot 2 within the comparison of 0", N(2), N(0.000001), kTen},
    {"locked", N(2), N(1), kShakeOnly},
    {"any other value", N(2), N(-1), kShakeOnly},
    {"a text for the second", N(2), kText, kShakeOnly},
    {"no second", N(2), kNone, kShakeOnly},
    {"slot 4", N(4), N(0), kShakeOnly},
    {"slot 1.5", N(1.5), N(0), kShakeOnly},
    {"a text for the slot", kText, N(0), kShakeOnly},
};

struct JumpCase {
    const char* name;
    Arg slot;
    double centre;  // the slot whose feet the puffs start at, -1: none
    const char* want;
};
constexpr const char* kJump =
    "counts 2 3, y +6: yes, x within 4: yes, scattered: yes, smoke_spd 0.1-0.2: yes, smoke_s_spd 0.03: yes, "
    "depth -y-8: yes; shake 7 0.1";
constexpr const char* kNoJump = "counts 0; shake 7 0.1";
const JumpCase kJumpCases[] = {
    {"slot 0", N(0), 0, kJump},          {"slot 1", N(1), 1, kJump},        {"slot 2", N(2), 2, kJump},
    {"slot 3", N(3), 3, kJump},          {"slot -1", N(-1), -1, kNoJump},   {"slot 4", N(4), -1, kNoJump},
    {"a text", kText, -1, kNoJump},      {"no slot", kNone, -1, kNoJump},
};

struct FireCase {
    const char* name;
    Arg frame;
    double offset;
};
const FireCase kFireCases[] = {
    {"0", N(0), 2},     {"1", N(1), -1},     {"2", N(2), -11},    {"3", N(3), -20},    {"4", N(4), -24},
    {"5", N(5), -27},   {"6", N(6), -29},    {"7", N(7), -30},    {"8", N(8), -31},    {"9", N(9), -31},
    {"10", N(10), -30}, {"11", N(11), -28},  {"12", N(12), -25},  {"13", N(13), -18},  {"14", N(14), -9},
    {"15", N(15), 2},   {"16", N(16), 3},    {"-1", N(-1), 3},    {"7.5", N(7.5), 3},  {"3.000001", N(3.000001), -20},
    {"14.999995", N(14.999995), 2},          {"3.0001", N(3.0001), 3},                 {"a text", kText, 3},
    {"none", kNone, 3},
};

std::string SelectLine(CInstance* c, const SmokeCase& k) {
    SetGlobal(var::ss_amp, 7);
    SetGlobal(var::ss_f, 0.1);
    const std::vector<int32_t> before = gameharness::LiveInstances(kSmoke);
    Call(c, game::row::SelectSmoke, {k.slot, k.make});
    const std::vector<CInstance*> puffs = Since(before, kSmoke);
    std::string line = Num(double(puffs.size())) + " puffs";
    if (!puffs.empty()) {
        const int32_t s = k.slot.kind == Arg::kNumber ? int32_t(std::lround(k.slot.number)) : 0;
        bool near = true, scattered = false, spd = true, shrink = true, depth = true;
        for (CInstance* p : puffs) {
            const double dx = Get(p, var::x) - kSlotX[s], dy = Get(p, var::y) - kSlotY[s];
            near = near && std::fabs(dx) <= 2 && std::fabs(dy) <= 2;
            scattered = scattered || std::fabs(dx) > 0.5 || std::fabs(dy) > 0.5;
            spd = spd && Within(Get(p, var::smoke_spd), 0.3, 0.6);
            shrink = shrink && script::Eq(Get(p, var::smoke_s_spd), 0.02);
            depth = depth && script::Eq(Get(p, var::depth), -Get(p, var::y) - 8);
        }
        line += ", within 2 px: " + Yes(near) + ", scattered: " + Yes(scattered) + ", smoke_spd 0.3-0.6: " +
                Yes(spd) + ", smoke_s_spd 0.02: " + Yes(shrink) + ", depth -y-8: " + Yes(depth);
    }
    return line + "; shake " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
}

// Many calls of one case: every call's count, and what all its puffs share.
std::string JumpLine(CInstance* c, const JumpCase& k) {
    SetGlobal(var::ss_amp, 7);
    SetGlobal(var::ss_f, 0.1);
    std::set<int32_t> counts;
    bool onY = true, inX = true, scattered = false, spd = true, shrink = true, depth = true;
    const int32_t s = int32_t(k.centre);
    for (int32_t n = 0; n < 24; ++n) {
        const std::vector<int32_t> before = gameharness::LiveInstances(kSmokeSmall);
        Call(c, game::row::JumpSmoke, {k.slot});
        const std::vector<CInstance*> puffs = Since(before, kSmokeSmall);
        counts.insert(int32_t(puffs.size()));
        if (s < 0) continue;
        for (CInstance* p : puffs) {
            const double dx = Get(p, var::x) - kSlotX[s];
            onY = onY && Get(p, var::y) == kSlotY[s] + 6;
            inX = inX && std::fabs(dx) <= 4;
            scattered = scattered || std::fabs(dx) > 1;
            spd = spd && Within(Get(p, var::smoke_spd), 0.1, 0.2);
            shrink = shrink && script::Eq(Get(p, var::smoke_s_spd), 0.03);
            depth = depth && script::Eq(Get(p, var::depth), -Get(p, var::y) - 8);
        }
    }
    std::string line = "counts";
    for (int32_t n : counts) line += " " + Num(n);
    if (s >= 0)
        line += ", y +6: " + Yes(onY) + ", x within 4: " + Yes(inX) + ", scattered: " + Yes(scattered) +
                ", smoke_spd 0.1-0.2: " + Yes(spd) + ", smoke_s_spd 0.03: " + Yes(shrink) + ", depth -y-8: " +
                Yes(depth);
    return line + "; shake " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
}

// One run of the player select for every smoke and fire case.
class JoinEffects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        playerselect::SelectRun run;
        auto flame = std::make_shared<int32_t>(-1);
        auto steps = std::make_shared<int32_t>(0);
        auto lastCreated = std::make_shared<int32_t>(-1);
        run.run.harness.WatchScript(game::row::EnigmaFireCreate, [lastCreated](CInstance* self, CInstance*, int,
                                                                              ScriptValue**) {
            if (self && self->objectIndex == kFire) *lastCreated = self->id;
        });
        run.run.harness.WatchScript(game::row::EnigmaFire, [flame, steps](CInstance* self, CInstance*, int,
                                                                          ScriptValue**) {
            if (self && self->id == *flame) ++*steps;
        });
        run.after = [&run, flame, steps, lastCreated](int32_t k, CInstance* c) {
            auto& h = run.run.harness;
            if (k == 1) {
                for (const SmokeCase& s : kSelectCases) h.Report(std::string("select ") + s.name + " = " + SelectLine(c, s));
                for (const JumpCase& j : kJumpCases) h.Report(std::string("jump ") + j.name + " = " + JumpLine(c, j));
            }
            if (k == 2) {
                *flame = int32_t(script::BuiltinReal(c, c, builtin::instance_create_depth, 60.0, 100.0, 5.0,
                                                     double(kFire)));
                CInstance* f = InstanceHash::Find(*flame);
                if (!f) return h.Report("no flame");
                h.Report("flame created = " + Yes(*lastCreated == *flame));
                for (const FireCase& fc : kFireCases)
                    h.Report(std::string("fire ") + fc.name + " = " +
                             Num(Call(f, game::row::GetEnigmaFirePos, {fc.frame}) - Get(f, var::y)));
                Set(f, var::y, 37.5);
                h.Report("fire at 37.5 = " + Num(Call(f, game::row::GetEnigmaFirePos, {N(8)})) + " " +
                         Num(Call(f, game::row::GetEnigmaFirePos, {N(15)})) + " " +
                         Num(Call(f, game::row::GetEnigmaFirePos, {N(20)})) + " y " + Num(Get(f, var::y)));
                *steps = 0;
            }
            if (k == 7) h.Report("flame steps = " + Num(*steps));
        };
        lines_ = new std::map<std::string, std::string>(run.Lines(8));
    }
    static void TearDownTestSuite() {
        delete lines_;
        lines_ = nullptr;
    }
    static std::string At(const std::string& key) {
        auto it = lines_->find(key);
        return it == lines_->end() ? "missing" : it->second;
    }
    static std::map<std::string, std::string>* lines_;
};
std::map<std::string, std::string>* JoinEffects::lines_ = nullptr;

// Ten puffs about the slot (or none when the hero is locked or the slot is
// unknown), and the shake set to 2 falling by 0.35 in every case.
TEST_F(JoinEffects, SelectionSmokeMakesTenPuffsAtTheSlotOrOnlyTheShake) {
    for (const SmokeCase& k : kSelectCases) EXPECT_EQ(At(std::string("select ") + k.name), k.want) << k.name;
}

// Two or three small puffs on one line 6 px below the slot, no shake.
TEST_F(JoinEffects, JumpSmokeMakesTwoOrThreeSmallPuffsAtTheFeet) {
    for (const JumpCase& k : kJumpCases) EXPECT_EQ(At(std::string("jump ") + k.name), k.want) << k.name;
}

// The sixteen jump heights, +3 for anything else, numbers within the
// comparison counting as the frame; the result follows the caller's y and
// changes nothing.
TEST_F(JoinEffects, FireHeightsFollowTheJumpTable) {
    for (const FireCase& k : kFireCases) EXPECT_EQ(At(std::string("fire ") + k.name), Num(k.offset)) << k.name;
    EXPECT_EQ(At("fire at 37.5"), "6.5 39.5 40.5 y 37.5");
}

// The flame's Create runs its own script inside the creation, and its Step
// runs the flame's step every frame.
TEST_F(JoinEffects, TheFlameRunsItsCreateAndStep) {
    EXPECT_EQ(At("flame created"), "yes");
    EXPECT_EQ(At("flame steps"), "5");
}

// --- The skull in a running level ---------------------------------------------

// A skull's state after one of its steps.
struct SkullStep {
    double scale = 0, yscale = 0, dx = 0, dy = 0, frame = 0;
};
struct SkullLife {
    std::map<int32_t, SkullStep> steps;  // by step, from 1
    int32_t gone = -1;                   // the step it was destroyed in
};

// The skulls the level run makes: name, the run step it is made before, the
// frame time of its life.
struct SkullPlan {
    const char* name;
    int32_t from;
    double dtr;
};
constexpr SkullPlan kPlans[] = {{"A", 0, 1}, {"B", 110, 2}, {"C", 165, 3}, {"E", 205, 3.5}, {"D", 240, 1}};
constexpr int32_t kPauseFrom = 9, kPauseSteps = 20;  // D's steps 10 to 29 are paused
constexpr int32_t kLevelSteps = 370;

std::map<std::string, SkullLife> ParseLives(const std::string& report) {
    std::map<std::string, SkullLife> lives;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word, name, eq;
        int32_t step = 0;
        if (!(words >> word >> name >> step >> eq) || word != "skull" || eq != "=") continue;
        SkullStep s;
        words >> s.scale >> s.yscale >> s.dx >> s.dy >> s.frame;
        lives[name].steps[step] = s;
    }
    const auto lines = controllerstep::Lines(report);
    for (auto& [name, life] : lives) {
        auto it = lines.find("gone " + name);
        if (it != lines.end()) life.gone = std::stoi(it->second);
    }
    return lives;
}

struct SkullRun {
    std::string report;
    std::map<std::string, SkullLife> lives;
    std::map<std::string, std::string> lines;
};

// One level: the planned skulls made by hand, each stepped through its whole
// life at its own frame time, D paused for a while; and slot 0's player
// killed at the start, whose own die state makes a skull (P), moved away
// afterwards. A skull's steps are counted by its Step event, paused or not.
const SkullRun& Skulls() {
    static const SkullRun result = [] {
        runstatetest::LevelRun run;
        run.level.players = 2;
        struct Tracked {
            std::string name;
            int32_t id = -1, steps = 0;
            double x0 = 0, y0 = 0;
            bool gone = false;
        };
        auto tracked = std::make_shared<std::vector<Tracked>>();
        auto byHand = std::make_shared<bool>(false);
        const int32_t enter = run.enterFrame;
        run.harness.WatchEvent(game::event::o_skull_Create_0, [&run, tracked, byHand](CInstance* s, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (!s || *byHand) return;
            if (!p) return run.harness.Report("player skull = no player");
            run.harness.Report("player skull = " + Num(Get(s, var::x) - Get(p, var::x)) + " " +
                               Num(Get(s, var::y) - Get(p, var::y)) + " " +
                               Num(Get(s, var::depth) - Get(p, var::depth)));
            tracked->push_back({"P", s->id, 0, Get(s, var::x), Get(s, var::y), false});
        });
        // The players' steps take the frame time from the clock: the skulls step at the run's own.
        run.harness.WatchEvent(game::event::o_skull_Step_0, [tracked, held = run.dtr](CInstance* s, CInstance*) {
            SetGlobal(var::dtr, *held);
            for (Tracked& t : *tracked)
                if (s && t.id == s->id) ++t.steps;
        });
        run.setUp = [&run](int32_t, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.harness.Report("no player");
            Set(p, var::state, kDieState);
            Set(p, var::player_lives, 0);
            Set(p, var::player_pad, -1);
            Set(p, var::skull_spawned, 0);
            Set(p, var::knockoff, 0);
            Set(p, var::knockoff_fade, 0);
            Set(p, var::player_die_fire, -1);
            if (CInstance* q = run.PlayerIn(1)) runstatetest::AtRestInMoveState(q, 240, 200);
        };
        run.beforeStep = [&run, tracked, byHand, enter](int32_t frame, CInstance* c) {
            const int32_t k = frame - enter;
            double dtr = 1;
            for (const SkullPlan& plan : kPlans)
                if (k >= plan.from) dtr = plan.dtr;
            *run.dtr = dtr;
            SetGlobal(var::paused, k >= 240 + kPauseFrom && k < 240 + kPauseFrom + kPauseSteps ? 1 : 0);
            for (const SkullPlan& plan : kPlans) {
                if (k != plan.from) continue;
                *byHand = true;
                const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, 200.0, 150.0, 0.0,
                                                      double(kSkull));
                *byHand = false;
                CInstance* s = InstanceHash::Find(int32_t(id));
                if (!s) return run.harness.Report("no skull");
                if (k == 0)
                    run.harness.Report("made = " + gametest::VariableFields({&var::frame, &var::speed_y,
                                                                             &var::pause_started, &var::image_xscale,
                                                                             &var::image_yscale, &var::depth},
                                                                            [s](auto& v) { return Num(Get(s, v)); }));
                tracked->push_back({plan.name, s->id, 0, 200, 150, false});
            }
            // The dead player lies in the level's fight; it is carried off: its skull stays on its own path.
            if (CInstance* p = run.PlayerIn(0)) {
                Set(p, var::player_ready_to_fight, 1);
                Set(p, var::jump_in_door, 0);
                Set(p, var::player_freeze, 0);
                if (k == 5) Set(p, var::x, Get(p, var::x) + 30);
            }
        };
        run.afterStep = [&run, tracked, enter](int32_t frame, CInstance* c) {
            const int32_t k = frame - enter;
            if (k < 0) return;
            const std::vector<int32_t> live = gameharness::LiveInstances(kSkull);
            for (Tracked& t : *tracked) {
                if (t.gone || t.steps == 0) continue;
                CInstance* s = std::count(live.begin(), live.end(), t.id) ? InstanceHash::Find(t.id) : nullptr;
                if (!s) {
                    t.gone = true;
                    run.harness.Report("gone " + t.name + " = " + Num(t.steps));
                    continue;
                }
                run.harness.Report("skull " + t.name + " " + Num(t.steps) + " = " + Num(Get(s, var::image_xscale)) +
                                   " " + Num(Get(s, var::image_yscale)) + " " + Num(Get(s, var::x) - t.x0) + " " +
                                   Num(Get(s, var::y) - t.y0) + " " + Num(Get(s, var::frame)));
            }
            // The engine draws the skull's own sprite at its scale: skull A's draws of its first frame.
            if (k == 1 && !tracked->empty())
                for (const gameharness::DrawCall& d : run.harness.draws)
                    if (d.byEngine && d.instance == (*tracked)[0].id && d.frame == enter && d.numbers.size() >= 6)
                        run.harness.Report("drawn = " + Num(d.numbers[0]) + " " + Num(Round(d.numbers[4])) + " " +
                                           Num(Round(d.numbers[5])));
            if (k == kLevelSteps - 1)
                run.harness.Report("end = state " + Num(Get(c, var::state)) + " skulls left " + Num(double(live.size())));
        };
        SkullRun out;
        out.report = run.Run(enter + kLevelSteps);
        out.lives = ParseLives(out.report);
        out.lines = controllerstep::Lines(out.report);
        return out;
    }();
    return result;
}

// The skull's numbers at frame time 1: the scale grows by 0.2 to 1.2,
// settles to 1.1 and exactly 1, holds, shrinks to 0.4 and the skull goes in
// step 103; it rises 0.2 a step and sways left first.
TEST(GameJoinEffectsSkull, GrowsHoldsAndShrinksAwayAtFrameTimeOne) {
    const SkullRun& run = Skulls();
    EXPECT_EQ(run.lines.count("made") ? run.lines.at("made") : "missing", "frame=0 speed_y=0.2 pause_started=0 image_xscale=0 image_yscale=0 depth=0")
        << run.report;
    EXPECT_EQ(run.lines.count("drawn") ? run.lines.at("drawn") : "missing", Num(kSkullSprite) + " 0.2 0.2");
    ASSERT_TRUE(run.lives.count("A")) << run.report;
    const SkullLife& a = run.lives.at("A");
    const std::map<int32_t, double> kScales = {{1, 0.2}, {2, 0.4}, {3, 0.6},  {4, 0.8},  {5, 1.0},   {6, 1.2},
                                               {7, 1.1}, {8, 1},   {50, 1},   {99, 1},   {100, 0.8}, {101, 0.6},
                                               {102, 0.4}};
    for (const auto& [step, scale] : kScales) {
        ASSERT_TRUE(a.steps.count(step)) << step;
        EXPECT_NEAR(a.steps.at(step).scale, scale, kScaleError) << "step " << step;
    }
    EXPECT_EQ(a.steps.at(8).scale, 1.0);  // set to 1, not left a hair off it
    for (const auto& [step, s] : a.steps) {
        EXPECT_EQ(s.yscale, s.scale) << step;
        EXPECT_NEAR(s.dy, -0.2 * step, kPlaceError) << step;
        EXPECT_NEAR(s.frame, step, 1e-9) << step;
    }
    EXPECT_EQ(a.gone, 103);
    EXPECT_EQ(int32_t(a.steps.size()), 102);
    // The sway: left first, about 4.6 px left near step 18, about 5 px
    // right near step 56, about 3.5 px left just before it goes.
    EXPECT_LT(a.steps.at(1).dx, 0);
    int32_t left = 1, right = 38;
    for (int32_t step = 1; step <= 37; ++step)
        if (a.steps.at(step).dx < a.steps.at(left).dx) left = step;
    for (int32_t step = 38; step <= 75; ++step)
        if (a.steps.at(step).dx > a.steps.at(right).dx) right = step;
    EXPECT_EQ(left, 18);
    EXPECT_NEAR(a.steps.at(left).dx, -4.6, 0.05);
    EXPECT_EQ(right, 56);
    EXPECT_NEAR(a.steps.at(right).dx, 5.0, 0.05);
    EXPECT_NEAR(a.steps.at(102).dx, -3.52, 0.05);
}

// Large frame times: moves and scale changes of the step's size; an
// overshoot of the settle is cut to 1, a scale still below 1 when the
// pop-in is over is set straight to 1.
TEST(GameJoinEffectsSkull, LargeFrameTimesMakeLargerStepsAndSettleOnOne) {
    const SkullRun& run = Skulls();
    struct Case {
        const char* name;
        double dtr;
        std::map<int32_t, double> scales;
        int32_t gone;
    };
    const Case kCases[] = {
        {"B", 2, {{1, 0.4}, {2, 0.8}, {3, 1.2}, {4, 1}, {49, 1}, {50, 0.6}}, 51},
        {"C", 3, {{1, 0.6}, {2, 1.2}, {3, 1}, {33, 1}, {34, 0.4}}, 35},
        {"E", 3.5, {{1, 0.7}, {2, 1}, {28, 1}, {29, 0.3}}, 30},
    };
    for (const Case& k : kCases) {
        ASSERT_TRUE(run.lives.count(k.name)) << k.name << "\n" << run.report;
        const SkullLife& life = run.lives.at(k.name);
        for (const auto& [step, scale] : k.scales) {
            ASSERT_TRUE(life.steps.count(step)) << k.name << " " << step;
            EXPECT_NEAR(life.steps.at(step).scale, scale, kScaleError) << k.name << " step " << step;
        }
        EXPECT_EQ(life.gone, k.gone) << k.name;
        for (const auto& [step, s] : life.steps) {
            EXPECT_NEAR(s.dy, -0.2 * k.dtr * step, kPlaceError) << k.name << " " << step;
            EXPECT_NEAR(s.frame, k.dtr * step, 1e-9) << k.name << " " << step;
        }
        EXPECT_NEAR(life.steps.at(1).dx, -std::cos(k.dtr * 0.0833) * 0.4 * k.dtr, kPlaceError) << k.name;
    }
}

// Paused, the skull keeps its size, place and age; afterwards it goes on
// as if the pause had not been, and goes 20 steps later.
TEST(GameJoinEffectsSkull, APauseHoldsItWhereItIs) {
    const SkullRun& run = Skulls();
    ASSERT_TRUE(run.lives.count("A") && run.lives.count("D")) << run.report;
    const SkullLife& a = run.lives.at("A");
    const SkullLife& d = run.lives.at("D");
    for (const auto& [step, s] : d.steps) {
        const int32_t same = step <= kPauseFrom ? step : step < kPauseFrom + 1 + kPauseSteps ? kPauseFrom : step - kPauseSteps;
        ASSERT_TRUE(a.steps.count(same)) << step;
        const SkullStep& w = a.steps.at(same);
        EXPECT_EQ(Num(s.scale) + " " + Num(s.dx) + " " + Num(s.dy) + " " + Num(s.frame),
                  Num(w.scale) + " " + Num(w.dx) + " " + Num(w.dy) + " " + Num(w.frame))
            << "step " << step;
    }
    EXPECT_EQ(d.gone, 103 + kPauseSteps);
}

// A dying player's die state makes one skull at the player, drawn in front
// of it; the skull then lives its own life, the same as a skull made by
// hand, though the player was carried off.
TEST(GameJoinEffectsSkull, ADyingPlayerMakesOneSkullThatGoesItsOwnWay) {
    const SkullRun& run = Skulls();
    EXPECT_EQ(run.lines.count("player skull") ? run.lines.at("player skull") : "missing", "0 0 -1") << run.report;
    ASSERT_TRUE(run.lives.count("P") && run.lives.count("A")) << run.report;
    const SkullLife& p = run.lives.at("P");
    const SkullLife& a = run.lives.at("A");
    EXPECT_EQ(p.gone, 103);
    for (const auto& [step, s] : p.steps) {
        ASSERT_TRUE(a.steps.count(step)) << step;
        const SkullStep& w = a.steps.at(step);
        // Made elsewhere, so its single-precision places round apart a little.
        EXPECT_NEAR(s.scale, w.scale, kScaleError) << "step " << step;
        EXPECT_NEAR(s.dx, w.dx, kPlaceError) << "step " << step;
        EXPECT_NEAR(s.dy, w.dy, kPlaceError) << "step " << step;
    }
    // No second skull for the same death; the level is still running.
    size_t made = 0;
    for (size_t at = run.report.find("player skull = "); at != std::string::npos;
         at = run.report.find("player skull = ", at + 1))
        ++made;
    EXPECT_EQ(made, 1u);
    EXPECT_EQ(run.lines.count("end") ? run.lines.at("end") : "missing", "state 1210 skulls left 0");
}

}  // namespace join_effects
