// The item machines and the payments put into them, in a running level: the
// payment's hop to the slot, the swallow, the chimney, and the seeded
// payouts with their pity counts, at both frame rates and through a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace props_machine {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Lines;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCollider = game::object::o_machine_collider;
constexpr int32_t kItem = game::object::o_machine_item;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kHearth = game::object::o_hearth;
constexpr int32_t kPrize = game::object::o_item;
constexpr double kSingleLayout = 3; // a level of one hand-made layout

using gametest::Find;
inline bool Near(double a, double b) { return std::fabs(a - b) < 1e-4; }
// Positions and scales are kept in single precision: a step's sums drift a little.
inline bool Close(double a, double b) { return std::fabs(a - b) < 2e-3; }
inline std::string Round(double d) { return Num(std::round(d * 1e4) / 1e4); }

// A machine as the layouts place one: its kind handed over in temp_var, depth -y.
inline CInstance* MakeMachine(CInstance* by, double kind, double x, double y) {
    SetGlobal(var::temp_var, kind);
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, -y, game::object::o_machine));
}

// Where each kind's payment lands, relative to the machine.
inline double SlotDx(double kind) { return Near(kind, 1) ? -15 : (Near(kind, 2) ? -10 : -6); }
inline double SlotDy(double kind) { return Near(kind, 1) ? 2 : 4; }

// A payment as the player's use of a machine makes it: at the player's
// place and depth, then told its slot, kind and machine.
inline CInstance* MakePayment(CInstance* by, CInstance* machine, double x, double y) {
    CInstance* i = Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, -y, kItem));
    if (!i || !machine) return i;
    const double kind = Get(machine, var::machine);
    Set(machine, var::interactible, 0);
    Set(i, var::dest_x, Get(machine, var::x) + SlotDx(kind));
    Set(i, var::dest_y, Get(machine, var::y) + SlotDy(kind));
    Set(i, var::machine, kind);
    Set(i, var::machine_id, machine->id);
    return i;
}

// One run's timing: its frame-time factor and the frames it holds paused.
struct Timeline {
    const char* name;
    double dtr;
    int32_t pauseFrom, pauseTo;  // paused in frames [from, to); none when equal
    int32_t frames;
};

constexpr Timeline kTimelines[] = {
    {"dtr 1", 1, 0, 0, 92},
    {"dtr 2", 2, 0, 0, 50},
    {"paused in flight", 1, 20, 26, 98},
    {"paused in swallow", 1, 62, 68, 98},
};

// ---------------------------------------------------------------------------
// The payment's hop and the swallow

// A payment's flight: from where, to which machine kind.
struct Flight {
    const char* name;
    double kind;
    double fromDx, fromDy;  // the start, relative to the slot
};
constexpr Flight kFlights[] = {
    {"coin, from above left", 0, -60, -20},
    {"health, straight above", 1, 2, -30},
    {"key, from below right", 2, 50, 30},
    // Falls long enough to reach the slot's x first.
    {"coin, from high above right", 7, 40, -150},
};
constexpr int32_t kFlightCount = int32_t(std::size(kFlights));
inline double MachineX(int32_t i) { return 60 + 110 * i; }
constexpr double kMachineY = 200;

// What the test saw of one machine and its payment, frame by frame.
struct Track {
    CInstance* machine = nullptr;
    double item = -4;
    double startX = 0, startY = 0, slotX = 0, slotY = 0;
    std::vector<double> x, y, xs;       // the payment after each frame
    int32_t setUp = -1, arrivedX = -1, atSlot = -1, gone = -1;
    double spdY = 0, dropMp = 0, destX = 0, spdX = 0, sprite = -1;
    int32_t moves = 0;  // unpaused steps since the set-up
    bool xOff = false, pastSlot = false, stretchOff = false, movedWhilePaused = false;
    std::vector<int32_t> phases;         // the machine's swallow phase after each frame
    std::vector<double> mxs, mys;        // its scales
    bool shadowOff = false, changedWhilePaused = false;
    double yAfterStretch = -1, yAfterSquash = -1, maxX = 0, minX = 9;
    std::string landing;                 // the landing sound's arguments, then the shake
    int32_t swallowStart = -1, done = -1;  // the frames the swallow began and ended
    double usedAfter = -1, interactibleAfter = -1;
    std::string payout;                  // the sound after the swallow
    // The chimney: puffs seen (frame), their looks, the next wait set.
    std::vector<int32_t> puffs;
    std::vector<double> waits;
    bool puffOff = false;
    bool shakePending = false;
    bool outlineOff = false, outlineMoved = false;
};

struct FlightRun : runstatetest::LevelRun {
    Timeline t;
    Track tracks[kFlightCount];
    std::set<int32_t> smokesSeen;

    explicit FlightRun(const Timeline& tl) : t(tl) {
        *dtr = t.dtr;
        if (t.dtr > 1.5) harness.SetStepTime(1000000 / 30);
        setUp = [this](int32_t frame, CInstance* c) { Place(frame, c); };
        beforeStep = [this](int32_t frame, CInstance*) {
            SetGlobal(var::paused, Paused(frame) ? 1 : 0);
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
        };
        // After every step of the frame: the machine's end step.
        harness.WatchEvent(game::event::o_Delta_Step_2, [this](CInstance* self, CInstance*) {
            if (self && self->objectIndex == game::object::o_machine) LookAtMachine(self);
        });
        // A puff before its first step: as the machine made it.
        harness.WatchEvent(game::event::o_smoke_Step_0, [this](CInstance* self, CInstance*) { LookAtSmoke(self); });
        // The controller's shake uses the request up later in the frame: read it just before.
        harness.WatchScript(game::row::ScreenShake, [this](CInstance*, CInstance*, int, ScriptValue**) {
            for (Track& k : tracks) {
                if (!k.shakePending) continue;
                k.shakePending = false;
                k.landing += " shake " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
            }
        });
        harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            Sound(self, argc, args);
        });
    }
    int32_t Frame() const { return harness.FramesStarted() - 1; }
    bool Paused(int32_t frame) const { return frame >= t.pauseFrom && frame < t.pauseTo; }

    // Payments whose machine has gone, or that were never told theirs.
    double orphans[2] = {-4, -4};
    std::string orphanLandings[2];

    void Place(int32_t, CInstance* c) {
        CInstance* gone = MakeMachine(c, 0, 440, 40);
        CInstance* first = MakePayment(c, gone, 400, 30);
        if (gone) script::BuiltinReal(gone, gone, builtin::instance_destroy);
        CInstance* second = MakePayment(c, nullptr, 400, 30);
        if (second) {
            Set(second, var::dest_x, 434);
            Set(second, var::dest_y, 44);
        }
        orphans[0] = first ? first->id : -4;
        orphans[1] = second ? second->id : -4;
        for (int32_t i = 0; i < kFlightCount; ++i) {
            Track& k = tracks[i];
            k.machine = MakeMachine(c, kFlights[i].kind, MachineX(i), kMachineY);
            if (!k.machine) continue;
            // The first chimney puff comes soon, so that the next one falls within the run.
            Set(k.machine, var::delta_alarm, 3, 0);
            k.slotX = MachineX(i) + SlotDx(kFlights[i].kind);
            k.slotY = kMachineY + SlotDy(kFlights[i].kind);
            k.startX = k.slotX + kFlights[i].fromDx;
            k.startY = k.slotY + kFlights[i].fromDy;
            CInstance* item = MakePayment(c, k.machine, k.startX, k.startY);
            k.item = item ? item->id : -4;
        }
    }

    int32_t Case(CInstance* machine) const {
        for (int32_t i = 0; i < kFlightCount; ++i)
            if (tracks[i].machine == machine) return i;
        return -1;
    }

    void LookAtMachine(CInstance* m) {
        const int32_t i = Case(m);
        if (i < 0) return;
        Track& k = tracks[i];
        const int32_t f = Frame();
        const bool paused = Paused(f);
        // The payment, after every step of this frame.
        if (CInstance* item = Find(k.item); item && !(item->instanceFlags & kInstanceMarkedForDestruction)) {
            const double x = Get(item, var::x), y = Get(item, var::y);
            const double xs = Get(item, var::image_xscale), ys = Get(item, var::image_yscale);
            if (paused && !k.x.empty() && (x != k.x.back() || y != k.y.back())) k.movedWhilePaused = true;
            if (paused && !k.xs.empty() && xs != k.xs.back()) k.movedWhilePaused = true;
            if (k.setUp < 0 && Near(Get(item, var::first_time), 0)) {
                k.setUp = f;
                k.spdY = Get(item, var::spd_y);
                k.dropMp = Get(item, var::drop_mp);
                k.destX = Get(item, var::dest_x);
                k.spdX = Get(item, var::spd_x);
                k.sprite = Get(item, var::sprite_index);
                if (!Near(x, k.startX) || !Near(y, k.startY)) k.movedWhilePaused = true;  // moved on its set-up
            }
            if (k.setUp >= 0 && k.setUp < f && !paused) ++k.moves;
            // Sideways at a constant speed until the slot's x, then no further.
            if (k.setUp >= 0 && k.setUp < f) {
                const double along = k.startX + k.spdX * t.dtr * k.moves;
                const bool beyond = k.spdX > 0 ? along > k.destX : along < k.destX;
                if (!Close(x, beyond ? k.destX : along)) k.xOff = true;
            }
            if (k.setUp >= 0 && k.arrivedX < 0 && Close(x, k.destX)) k.arrivedX = f;
            if (k.atSlot < 0 && Close(y, k.slotY)) k.atSlot = f;
            if (Near(Get(item, var::get_up), 0) && y > k.slotY + 1e-3) k.pastSlot = true;
            if (ys > 1.6 + 1e-4 || ys < 1 - 1e-4 || (ys > 1 + 1e-4 && !Near(xs, 2 - ys))) k.stretchOff = true;
            k.x.push_back(x);
            k.y.push_back(y);
            k.xs.push_back(xs);
        } else if (k.gone < 0) {
            k.gone = f;
        }
        // The machine.
        const int32_t phase = int32_t(Get(m, var::scale_phase));
        const double xs = Get(m, var::image_xscale), ys = Get(m, var::image_yscale);
        if (paused && !k.phases.empty() && (phase != k.phases.back() || xs != k.mxs.back() || ys != k.mys.back()))
            k.changedWhilePaused = true;
        if (phase != 0 && k.swallowStart < 0) k.swallowStart = f;
        if (!k.phases.empty() && k.phases.back() == 1 && phase == 2) k.yAfterStretch = ys;
        if (!k.phases.empty() && k.phases.back() == 2 && phase == 3) k.yAfterSquash = ys;
        if (!k.phases.empty() && k.phases.back() == 3 && phase == 0) {
            k.done = f;
            k.usedAfter = Get(m, var::used_times);
            k.interactibleAfter = Get(m, var::interactible);
        }
        k.maxX = std::max(k.maxX, xs);
        k.minX = std::min(k.minX, xs);
        CInstance* shadow = Find(Get(m, var::shadow));
        if (!shadow || !Near(Get(shadow, var::image_xscale), xs) || !Near(Get(shadow, var::image_yscale), ys))
            k.shadowOff = true;
        // The key machine's outline shows the machine's frame; the others' stay put.
        if (CInstance* outline = Find(Get(m, var::outline))) {
            const double o = Get(outline, var::image_index), own = Get(m, var::image_index);
            if (Near(kFlights[i].kind, 2) ? !Near(std::floor(o), std::floor(own)) : !Near(o, 0)) k.outlineOff = true;
            if (Near(kFlights[i].kind, 2) && own >= 1) k.outlineMoved = true;
        } else {
            k.outlineOff = true;
        }
        k.phases.push_back(phase);
        k.mxs.push_back(xs);
        k.mys.push_back(ys);
    }

    // A puff before its first step: where and how the machine made it.
    void LookAtSmoke(CInstance* s) {
        if (!s || !smokesSeen.insert(s->id).second) return;
        for (Track& k : tracks) {
            if (!k.machine) continue;
            const double sx = Get(k.machine, var::smoke_x), sy = Get(k.machine, var::smoke_y);
            if (!Near(Get(s, var::x), sx) || !Near(Get(s, var::y), sy)) continue;
            // Made in this frame's step or the last one's (a puff made after
            // the smokes' turn steps first in the next frame).
            k.puffs.push_back(Frame());
            k.waits.push_back(Get(k.machine, var::delta_alarm, 0));
            const double dir = Get(s, var::smoke_dir), spd = Get(s, var::smoke_spd);
            const double rot = Get(s, var::smoke_rotation);
            const double depth = Get(k.machine, var::depth) + Get(k.machine, var::smoke_depth);
            if (dir < 45 || dir > 60 || dir != std::floor(dir) || spd < 0.3 || spd > 0.45 || rot > -1.5 || rot < -2.5 ||
                !Near(Get(s, var::smoke_s_spd), 0.015) || !Near(Get(s, var::depth), depth))
                k.puffOff = true;
        }
    }

    void Sound(CInstance* self, int argc, ScriptValue** args) {
        if (!self || argc < 4) return;
        const std::string text = Num(ScriptValue_ToReal(*args[0])) + " " + Num(ScriptValue_ToReal(*args[1])) + " " +
                                 Num(ScriptValue_ToReal(*args[2])) + " " + Num(ScriptValue_ToReal(*args[3]));
        for (int32_t o = 0; o < 2; ++o)
            if (self->objectIndex == kItem && Near(self->id, orphans[o])) orphanLandings[o] = text;
        for (Track& k : tracks) {
            if (self->objectIndex == kItem && Near(self->id, k.item)) {
                k.landing = text;
                k.shakePending = true;
            }
            if (self == k.machine) k.payout = text;
        }
    }

    // The shake is read at the machine's end step of the landing frame.
    void Report() {
        for (int32_t o = 0; o < 2; ++o)
            harness.Report("orphan " + Num(o) + " = " + orphanLandings[o] + " gone " + Num(double(!Find(orphans[o]))));
        for (int32_t i = 0; i < kFlightCount; ++i) {
            const Track& k = tracks[i];
            const std::string p = std::string(kFlights[i].name) + ": ";
            harness.Report(p + "set up = " + Num(k.setUp) + " sprite " + Num(k.sprite));
            harness.Report(p + "across = " + Num(k.arrivedX < 0 ? -1 : k.arrivedX - k.setUp));
            harness.Report(p + "speed x = " + Num(k.spdX * 50 - (k.destX - k.startX)) + " off " + Num(k.xOff));
            harness.Report(p + "dest x = " + Num(k.destX - k.slotX));
            harness.Report(p + "throw = " + Num(k.spdY) + " " + Num(k.dropMp));
            harness.Report(p + "lands after slot = " + Num(k.gone - k.atSlot));
            harness.Report(p + "landing = " + k.landing);
            harness.Report(p + "past slot, stretch off, moved paused = " + Num(k.pastSlot) + " " +
                           Num(k.stretchOff) + " " + Num(k.movedWhilePaused));
            harness.Report(p + "swallow start = " + Num(k.swallowStart - k.gone));
            int32_t n[4] = {};
            for (int32_t ph : k.phases) ++n[ph & 3];
            harness.Report(p + "phase frames = " + Num(n[1]) + " " + Num(n[2]) + " " + Num(n[3]));
            harness.Report(p + "scales = " + Round(k.maxX) + " " + Round(k.minX) + " " + Round(k.yAfterStretch) + " " +
                           Round(k.yAfterSquash) + " " + Round(k.mxs.empty() ? -1 : k.mxs.back()) + " " +
                           Round(k.mys.empty() ? -1 : k.mys.back()));
            harness.Report(p + "shadow off, changed paused = " + Num(k.shadowOff) + " " + Num(k.changedWhilePaused));
            harness.Report(p + "outline off = " + Num(k.outlineOff) + " " + Num(k.outlineMoved));
            harness.Report(p + "after = " + Num(k.usedAfter) + " " + Num(k.interactibleAfter) + " " +
                           Num(k.done >= 0 ? 1 : 0));
            harness.Report(p + "payout sound = " + k.payout.substr(0, k.payout.find(' ')));
            // Each puff sets the next wait to 0.5 to 2 s; the next puff comes that
            // wait later (give or take the frame the smoke's own step falls in),
            // paused frames not counted.
            std::string waits;
            for (size_t w = 0; w < k.waits.size(); ++w) {
                if (k.waits[w] < 30 || k.waits[w] > 120 || k.waits[w] != std::floor(k.waits[w]))
                    waits += " wait " + Num(k.waits[w]);
                if (w + 1 >= k.puffs.size()) continue;
                int32_t gap = k.puffs[w + 1] - k.puffs[w];
                for (int32_t f = k.puffs[w]; f < k.puffs[w + 1]; ++f) gap -= Paused(f) ? 1 : 0;
                const double expected = std::ceil(k.waits[w] / t.dtr - 1e-9);
                if (std::abs(gap - expected) > 1) waits += " gap " + Num(gap) + "/" + Num(expected);
            }
            harness.Report(p + "first puff = " + Num(k.puffs.empty() ? -1 : k.puffs[0] - enterFrame));
            harness.Report(p + "puffs off = " + Num(k.puffOff) + waits);
        }
    }
};

// Frames a phase of the swallow needs at a frame-time factor: steps of
// `step` from `from` until the next one would reach `to`, plus the cut one.
inline int32_t PhaseFrames(double from, double to, double step, double d) {
    int32_t n = 1;
    double s = from;
    while (std::fabs(to - (s + step * d)) > 1e-5 && (step > 0 ? s + step * d < to : s + step * d > to)) {
        s += step * d;
        ++n;
    }
    return n;
}

TEST(PropsMachine, PaymentHopsToTheSlotAndTheMachineSwallowsIt) {
    for (const Timeline& t : kTimelines) {
        SCOPED_TRACE(t.name);
        FlightRun run(t);
        run.afterStep = [&run, &t](int32_t frame, CInstance*) {
            if (frame == t.frames - 1) run.Report();
        };
        auto lines = Lines(run.Run(t.frames));
        const bool paused = t.pauseTo > t.pauseFrom;
        const int32_t p1 = PhaseFrames(1, 1.4, 0.037, t.dtr), p2 = PhaseFrames(1.4, 0.85, -0.074, t.dtr);
        const int32_t p3 = PhaseFrames(0.85, 1, 0.106, t.dtr);
        const char* sounds[] = {"395 15 0 -1", "396 15 0 -1", "397 15 0 -1", "395 15 0 -1"};
        // A payment whose machine has gone lands all the same, with nothing to start.
        EXPECT_EQ(lines["orphan 0"], "395 15 0 -1 gone 1");
        EXPECT_EQ(lines["orphan 1"], "395 15 0 -1 gone 1");
        for (int32_t i = 0; i < kFlightCount; ++i) {
            const std::string p = std::string(kFlights[i].name) + ": ";
            SCOPED_TRACE(p);
            // The first step only sets the flight up, on the level's first frame.
            // It shows what the machine takes: a heart, a key, else a coin.
            const double sprite = kFlights[i].kind == 1 ? 3059 : (kFlights[i].kind == 2 ? 3072 : 3076);
            EXPECT_EQ(lines[p + "set up"], Num(run.enterFrame) + " sprite " + Num(sprite));
            // 50 steps across at dtr 1, half as many at dtr 2, then no further;
            // a pause on the way adds its frames.
            EXPECT_EQ(lines[p + "speed x"], "0 off 0");
            if (i == 3) {
                EXPECT_EQ(lines[p + "across"],
                          Num(std::lround(50 / t.dtr) + (paused && t.pauseFrom < 60 ? t.pauseTo - t.pauseFrom : 0)));
            }
            // Straight above the slot: 4 px further right.
            EXPECT_EQ(lines[p + "dest x"], Num(i == 1 ? 4 : 0));
            // From below: a stronger throw, a gentler fall.
            EXPECT_EQ(lines[p + "throw"], i == 2 ? Num(3 + 30 * 0.2) + " 1.13" : "3 1.2");
            // It stops on the slot and lands on the next step, with the kind's
            // sound and a small shake.
            EXPECT_EQ(lines[p + "lands after slot"], "1");
            EXPECT_EQ(lines[p + "landing"], std::string(sounds[i]) + " shake 2 0.2");
            EXPECT_EQ(lines[p + "past slot, stretch off, moved paused"], "0 0 0");
            // The landing starts the swallow in its own frame.
            EXPECT_EQ(lines[p + "swallow start"], "0");
            if (!paused) {
                EXPECT_EQ(lines[p + "phase frames"], Num(p1) + " " + Num(p2) + " " + Num(p3));
            }
            // The y-scale is cut by the fraction of the x-scale's last step, so
            // the phases end on the same scales at any frame rate.
            EXPECT_EQ(lines[p + "scales"], Round(1.4) + " " + Round(0.85) + " " + Round(1 - 0.4 * 0.03 / 0.037) + " " +
                                               Round(1 - 0.4 * 0.03 / 0.037 + 0.55 * 0.07 / 0.074) + " 1 1");
            EXPECT_EQ(lines[p + "shadow off, changed paused"], "0 0");
            EXPECT_EQ(lines[p + "outline off"], i == 2 ? "0 1" : "0 0");
            // Ready again; the key machine pays every time and never resets its
            // count, the others reset it with a prize or keep the 1 with a miss.
            const std::string sound = lines[p + "payout sound"];
            EXPECT_TRUE(sound == "393" || sound == "394") << sound;
            if (i == 2) {
                EXPECT_EQ(sound, "394");
            }
            EXPECT_EQ(lines[p + "after"], std::string(i != 2 && sound == "394" ? "0" : "1") + " 1 1");
            // The first puff comes when the wait set for it (3) runs out at an end
            // step: the next step makes it, and it is seen at its own first step.
            EXPECT_EQ(lines[p + "first puff"], Num(std::ceil(3 / t.dtr) + 1));
            EXPECT_EQ(lines[p + "puffs off"], "0");
        }
    }
}

// ---------------------------------------------------------------------------
// Seeded payouts and the pity counts

// A machine of a kind in a level of a run; some start with misses behind them.
struct PayCase {
    const char* name;
    double kind;
    double loop, world, level;
    double used = 0;  // uses since the last prize when the run starts
};
constexpr PayCase kPayCases[] = {
    {"coin", 0, 1, 0, 2},   {"health", 1, 1, 0, 2},    {"key", 2, 1, 0, 2},
    {"coin b", 0, 2, 3, 4}, {"health b", 1, 2, 3, 4},  {"key b", 2, 2, 3, 4},
    {"other kind", 5, 3, 1, 1},
    // The fifth use after a prize pays at the coin machine, the fourth at the health machine.
    {"coin after 4 misses", 0, 3, 1, 1, 4}, {"health after 3 misses", 1, 3, 1, 1, 3},
    {"coin after 3 misses", 0, 4, 2, 3, 3}, {"health after 2 misses", 1, 4, 2, 3, 2},
};
constexpr int32_t kPayCount = int32_t(std::size(kPayCases));
constexpr int32_t kUses = 24;
constexpr int32_t kSpecialFrom = 12;  // uses from here on are made in run 3 with challenge 1

struct PayTimeline {
    const char* name;
    double dtr;
    int32_t pauseFrom, pauseTo;
};
constexpr PayTimeline kPayTimelines[] = {{"dtr 1", 1, 0, 0}, {"dtr 2", 2, 0, 0}, {"paused", 1, 9, 13}};

struct PayTrack {
    CInstance* machine = nullptr;
    CInstance* twin = nullptr;  // seeded as the machine is: the test's own draws
    double used = 0;            // the test's count of uses since a prize
    size_t mark = 0;            // the made-instances record at the machine's step
    std::string seen, model;
    bool throwOff = false, puffOff = false, pausedPay = false;
    int32_t pays = 0;
};

struct PayRun : runstatetest::LevelRun {
    PayTimeline t;
    PayTrack tracks[kPayCount];
    int32_t uses = 0;  // unpaused frames so far, a use in each

    explicit PayRun(const PayTimeline& tl) : t(tl) {
        *dtr = t.dtr;
        if (t.dtr > 1.5) harness.SetStepTime(1000000 / 30);
        setUp = [this](int32_t, CInstance* c) { Place(c); };
        beforeStep = [this](int32_t frame, CInstance*) {
            const bool paused = frame >= t.pauseFrom && frame < t.pauseTo;
            SetGlobal(var::paused, paused ? 1 : 0);
            const bool special = uses >= kSpecialFrom;
            SetGlobal(var::run, special ? 3 : 0);
            SetGlobal(var::challenge, special ? 1 : 0);
            // A payment has just landed and the swallow is on its last step:
            // each unpaused step pays out once.
            if (uses >= kUses) return;
            for (PayTrack& k : tracks) {
                if (!k.machine) continue;
                Set(k.machine, var::scale_phase, 3);
                Set(k.machine, var::image_xscale, 1);
                Set(k.machine, var::image_yscale, 1);
            }
            if (paused) return;
            for (int32_t i = 0; i < kPayCount; ++i) Model(i, special);
            ++uses;
        };
        harness.WatchEvent(game::event::o_machine_Step_0, [this](CInstance* self, CInstance*) {
            for (PayTrack& k : tracks)
                if (k.machine == self) k.mark = harness.created.size();
        });
        harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (self && argc > 0) Paid(self, ScriptValue_ToReal(*args[0]));
        });
    }

    void Place(CInstance* c) {
        for (int32_t i = 0; i < kPayCount; ++i) {
            const PayCase& pc = kPayCases[i];
            PayTrack& k = tracks[i];
            SetGlobal(var::loop_number, pc.loop);
            SetGlobal(var::world_number, pc.world);
            SetGlobal(var::level_number, pc.level);
            k.machine = MakeMachine(c, pc.kind, 40 + 36 * i, 60 + 16 * (i % 2));
            k.twin = MakeMachine(c, 0, 2000 + 40 * i, 2000);
            for (CInstance* m : {k.machine, k.twin}) {
                // No chimney puff during the run.
                if (m) Set(m, var::delta_alarm, 100000, 0);
            }
            if (k.machine) Set(k.machine, var::used_times, pc.used);
            k.used = pc.used;
        }
    }

    double Draw(PayTrack& k) { return script::ScriptReal(k.twin, k.twin, game::row::irand, 99); }

    // What the machine should do with this use, drawn from the twin's stream.
    void Model(int32_t i, bool special) {
        PayTrack& k = tracks[i];
        if (!k.machine || !k.twin) return;
        const double kind = kPayCases[i].kind;
        k.used += 1;
        std::string out;
        if (kind == 1) {
            const double win = special ? 15 : 40, item = special ? 100 : 5;
            if (Draw(k) >= win && k.used <= 3) {
                out = "miss";
            } else {
                out = Draw(k) < item ? "item" : "artefact";
                k.used = 0;
            }
        } else if (kind == 2) {
            if (Draw(k) < 95) {
                if (Draw(k) < 33) {
                    out = "heart";
                } else {
                    double n = script::ScriptReal(k.twin, k.twin, game::row::irand_range, 3, 5);
                    if (Draw(k) < 5) n *= 3;
                    out = Num(n) + " coins";
                }
            } else {
                out = "1 coins";
            }
        } else {
            if (Draw(k) >= 33 && k.used <= 4) {
                out = "miss";
            } else {
                out = Draw(k) < 10 ? "key" : "heart";
                k.used = 0;
            }
        }
        k.model += (k.model.empty() ? "" : ",") + out;
    }

    // The machine's sound ends its payout: what came out since its step began.
    void Paid(CInstance* m, double sound) {
        for (int32_t i = 0; i < kPayCount; ++i) {
            PayTrack& k = tracks[i];
            if (k.machine != m) continue;
            if (script::Paused()) k.pausedPay = true;
            const double mx = Get(m, var::x), my = Get(m, var::y), depth = Get(m, var::depth);
            int32_t puffs = 0, coins = 0, keys = 0, hearts = 0, prizes = 0;
            for (size_t r = k.mark; r < harness.created.size(); ++r) {
                CInstance* p = Find(harness.created[r].id);
                if (!p) continue;
                const int32_t object = harness.created[r].object;
                if (object == game::object::o_smoke) {
                    ++puffs;
                    const double dir = Get(p, var::smoke_dir), spd = Get(p, var::smoke_spd);
                    // Both kinds that miss put the puffs in front of the machine.
                    const double front = depth + (Near(kPayCases[i].kind, 1) ? -2 : -1);
                    if (!Close(Get(p, var::x), mx + 20) || !Close(Get(p, var::y), my + 8) || dir < -35 || dir > 35 ||
                        dir != std::floor(dir) || spd < 0.3 || spd > 0.7 || !Near(Get(p, var::depth), front))
                        k.puffOff = true;
                    continue;
                }
                if (object != kCoin && object != game::object::o_key && object != kHearth && object != kPrize) continue;
                coins += object == kCoin;
                keys += object == game::object::o_key;
                hearts += object == kHearth;
                prizes += object == kPrize;
                // Thrown as loot drops throw their pickups (their own creation sets their depth).
                const double spd = Get(p, var::spd), dir = Get(p, var::dir), dir2 = Get(p, var::dir2);
                if (!Close(Get(p, var::x), mx + 27) || !Close(Get(p, var::y), my + 13) ||
                    !Near(Get(p, var::kick_off), 1) || spd < 1.5 || spd > 3 ||
                    dir < 310 || dir > 345 || dir != std::floor(dir) || dir2 < 310 || dir2 > 345 ||
                    dir2 != std::floor(dir2))
                    k.throwOff = true;
            }
            std::string out;
            if (Near(sound, game::sound::snd_machine_miss) && puffs == 3 && coins + keys + hearts + prizes == 0)
                out = "miss";
            else if (Near(sound, game::sound::snd_machine_win) && puffs == 0 &&
                     keys + hearts + prizes + (coins > 0) == 1)
                out = keys ? "key"
                      : hearts ? "heart"
                      : prizes ? (Near(GetGlobal(var::item_is), 0) ? "item" : "artefact")
                               : Num(coins) + " coins";
            else
                out = "sound " + Num(sound) + " puffs " + Num(puffs) + " pickups " +
                      Num(coins + keys + hearts + prizes);
            k.seen += (k.seen.empty() ? "" : ",") + out;
            ++k.pays;
        }
    }

    void Report() {
        for (int32_t i = 0; i < kPayCount; ++i) {
            const PayTrack& k = tracks[i];
            const std::string p = std::string(kPayCases[i].name) + ": ";
            harness.Report(p + "seen = " + k.seen);
            harness.Report(p + "model = " + k.model);
            harness.Report(p + "off = " + Num(k.throwOff) + " " + Num(k.puffOff) + " " + Num(k.pausedPay));
            harness.Report(p + "used = " + Num(k.machine ? Get(k.machine, var::used_times) : -1) + " " + Num(k.used));
        }
    }
};

inline std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = list.find(',', from);
        parts.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return parts;
}

TEST(PropsMachine, PayoutsFollowTheMachinesSeedAndItsPityCount) {
    std::map<std::string, std::string> first;
    for (const PayTimeline& t : kPayTimelines) {
        SCOPED_TRACE(t.name);
        PayRun run(t);
        const int32_t frames = run.enterFrame + kUses + (t.pauseTo - t.pauseFrom) + 1;
        run.afterStep = [&run, frames](int32_t frame, CInstance*) {
            if (frame == frames - 1) run.Report();
        };
        auto lines = Lines(run.Run(frames));
        for (int32_t i = 0; i < kPayCount; ++i) {
            const PayCase& pc = kPayCases[i];
            const std::string p = std::string(pc.name) + ": ";
            SCOPED_TRACE(p);
            const std::string seen = lines[p + "seen"];
            // The machine's own stream decides, draw for draw as the rules say.
            EXPECT_EQ(seen, lines[p + "model"]);
            EXPECT_EQ(lines[p + "off"], "0 0 0");
            // The count left matches the test's count of uses since a prize.
            const std::string used = lines[p + "used"];
            EXPECT_EQ(used.substr(0, used.find(' ')), used.substr(used.find(' ') + 1));
            // A fixed seed gives the same prizes at any frame rate and through a pause.
            if (first.count(pc.name)) {
                EXPECT_EQ(seen, first[pc.name]);
            } else {
                first[pc.name] = seen;
            }
            const std::vector<std::string> outcomes = Split(seen);
            EXPECT_EQ(int32_t(outcomes.size()), kUses) << seen;
            // The pity count: never more misses in a row than the machine allows
            // (counting those it started with); the key machine never misses.
            const int32_t allowed = pc.kind == 2 ? 0 : (pc.kind == 1 ? 3 : 4);
            int32_t run = int32_t(pc.used), longest = 0;
            std::set<std::string> kinds;
            for (const std::string& o : outcomes) {
                run = o == "miss" ? run + 1 : 0;
                longest = std::max(longest, run);
                kinds.insert(o);
            }
            EXPECT_LE(longest, allowed) << seen;
            if (pc.used == allowed && allowed > 0) {
                EXPECT_NE(outcomes.front(), "miss") << seen;
            }
            // What each machine can give.
            for (const std::string& o : kinds) {
                if (pc.kind == 1) {
                    EXPECT_TRUE(o == "miss" || o == "item" || o == "artefact") << o;
                } else if (pc.kind == 2) {
                    const int32_t n = std::atoi(o.c_str());
                    EXPECT_TRUE(o == "heart" || (o.find(" coins") != std::string::npos &&
                                                 (n == 1 || (n >= 3 && n <= 5) || (n >= 9 && n <= 15 && n % 3 == 0))))
                        << o;
                } else {
                    EXPECT_TRUE(o == "miss" || o == "key" || o == "heart") << o;
                }
            }
            // In run 3 with challenge 1 every win of the health machine is an item.
            if (pc.kind == 1) {
                for (size_t u = kSpecialFrom; u < outcomes.size(); ++u) EXPECT_NE(outcomes[u], "artefact") << seen;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A machine of a level the real generator builds

struct RealMachineRun : controllerstep::StepRun {
    int32_t buildFrame = 3;
    double machine = -4, item = -4;
    int32_t landed = -1, paid = -1;
    std::string payout;
    RealMachineRun() {
        harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!self || argc < 1) return;
            const int32_t f = harness.FramesStarted() - 1;
            if (self->objectIndex == kItem && Near(self->id, item)) landed = f;
            if (Near(self->id, machine) && paid < 0) {
                paid = f;
                payout = Num(ScriptValue_ToReal(*args[0]));
            }
        });
        afterStep = [this](int32_t f, CInstance* c) {
            if (f == buildFrame) Build(c);
            if (f == buildFrame + 80) Look();
        };
    }
    void Build(CInstance* c) {
        for (double seed = 1; seed <= 60 && machine < 0; ++seed) {
            gentest::Sweep(c);
            // The machines stand in the locked layouts, which wait for a player
            // who holds coins, keys or a spare life.
            gentest::LevelSpec spec = gentest::Spec(seed, 1, double(int32_t(seed) % 4), 1, kSingleLayout);
            spec.setUp = [] {
                SetGlobal(var::inv_coins, 5, 0);
                SetGlobal(var::inv_keys, 5, 0);
                SetGlobal(var::p_lives, 2, 0);
            };
            if (!gentest::Build(c, spec)) continue;
            const std::vector<int32_t> machines = gameharness::LiveInstances(game::object::o_machine);
            if (machines.empty()) continue;
            CInstance* m = Find(machines[0]);
            machine = m->id;
            Describe(m);
            // A player at the machine's left pays: the payment hops into the slot.
            CInstance* i = MakePayment(c, m, m->x - 30, m->y + 10);
            item = i ? i->id : -4;
        }
        harness.Report(std::string("found = ") + (machine < 0 ? "none" : "one"));
    }
    void Describe(CInstance* m) {
        const double kind = Get(m, var::machine), x = Get(m, var::x), y = Get(m, var::y);
        const int32_t k = Near(kind, 1) ? 1 : (Near(kind, 2) ? 2 : 0);
        harness.Report("kind = " + Num(double(k == int32_t(kind))));
        const double sprites[3][3] = {{3106, 3109, 3112}, {3107, 3110, 3113}, {3108, 3111, 3114}};
        const double smoke[3][3] = {{-19, -26, 1}, {10, -33, -2}, {21, -28, -2}};
        CInstance* shadow = Find(Get(m, var::shadow));
        CInstance* outline = Find(Get(m, var::outline));
        harness.Report("sprites = " + Num(Get(m, var::sprite_index) - sprites[k][0]) + " " +
                       Num(shadow ? Get(shadow, var::sprite_index) - sprites[k][1] : -1) + " " +
                       Num(outline ? Get(outline, var::sprite_index) - sprites[k][2] : -1));
        harness.Report("smoke = " + Num(Get(m, var::smoke_x) - x - smoke[k][0]) + " " +
                       Num(Get(m, var::smoke_y) - y - smoke[k][1]) + " " + Num(Get(m, var::smoke_depth) - smoke[k][2]));
        harness.Report("depths = " + Num(Get(m, var::depth) + y) + " " + Num(shadow ? Get(shadow, var::depth) : -1) +
                       " " + Num(outline ? Get(outline, var::depth) + y : -1));
        harness.Report("places = " + Num(shadow ? shadow->x - x : -1) + "," + Num(shadow ? shadow->y - y : -1) + " " +
                       Num(outline ? outline->x - x : -1) + "," + Num(outline ? outline->y - y : -1));
        int32_t colliders = 0;
        for (int32_t id : gameharness::LiveInstances(kCollider)) {
            CInstance* col = Find(id);
            if (col && col->x == m->x && col->y == m->y) ++colliders;
        }
        harness.Report("colliders = " + Num(colliders));
        const double wait = Get(m, var::delta_alarm, 0);
        std::string state = gametest::VariableFields({&var::scale_phase, &var::interactible, &var::used_times,
                                                      &var::spawn_smoke, &var::delta_image_speed},
                                                     [m](const VariableRefEntry& v) { return Num(Get(m, v)); });
        gametest::AddField(state, "outline_speed", Num(outline ? Get(outline, var::delta_image_speed) : -1));
        gametest::AddField(state, "wait_in_range", Num(wait >= 90 && wait <= 120 && wait == std::floor(wait)));
        harness.Report("state = " + state);
    }
    void Look() {
        CInstance* m = Find(machine);
        if (!m) return;
        harness.Report("payment = " + Num(double(landed >= 0)) + " " + Num(double(Find(item) == nullptr)));
        harness.Report("payout = " + payout + " after " + Num(double(paid > landed)));
        harness.Report("after = " + Num(Get(m, var::scale_phase)) + " " + Num(Get(m, var::interactible)) + " " +
                       Num(Get(m, var::image_xscale)) + " " + Num(Get(m, var::image_yscale)));
    }
};

// The payment's first step takes the side of its flight by the built-in
// sign of the way across: a slot of no number is the way left, as a sign of
// NaN is -1.
TEST(PropsMachine, APaymentTakesItsSideByTheSignOfTheWayAcross) {
    struct SideCase {
        const char* name;
        double destDx;    // the slot's x from the start
        double expected;  // dir_sign after the first step
    };
    const SideCase cases[] = {
        {"right", 50, 1},
        {"left", -50, -1},
        {"straight above", 2, 1},  // 4 more to the right
        {"no number", std::nan(""), -1},
    };
    runstatetest::LevelRun run;
    std::vector<double> items;
    run.setUp = [&](int32_t, CInstance* c) {
        for (const SideCase& k : cases) {
            CInstance* i = MakePayment(c, nullptr, 200, 150);
            if (!i) return run.harness.Report("no payment");
            Set(i, var::dest_x, 200 + k.destDx);
            Set(i, var::dest_y, 160);
            items.push_back(i->id);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != run.enterFrame) return;
        run.harness.FinishAfterThisFrame();
        for (size_t n = 0; n < items.size(); ++n) {
            CInstance* i = Find(items[n]);
            run.harness.Report(std::string(cases[n].name) + " = " +
                               (i ? Num(Get(i, var::first_time)) + " " + Num(Get(i, var::dir_sign)) : "gone"));
        }
    };
    auto lines = Lines(run.Run(run.enterFrame + 2));
    for (const SideCase& k : cases) EXPECT_EQ(lines[k.name], "0 " + Num(k.expected)) << k.name;
}

// ---------------------------------------------------------------------------
// The swallow's steps and their last bits

// The y-scale each write of the machine's step gives it, in full (the
// instance keeps it in single precision), caught at the write.
struct YScaleWrites {
    static inline CInstance* watched = nullptr;
    static inline std::vector<double> written;
    static inline BuiltinVariableSetter original = nullptr;
    static bool Spy(CInstance* self, int32_t index, const ScriptValue& value) {
        if (self == watched) written.push_back(ScriptValue_ToReal(value));
        return original(self, index, value);
    }
};

// Each phase tests its own way to its target whatever the frame time: at a
// frame of no time phase 1 takes its step of 0 and stays (so do phases 2 and
// 3); at dtr 1 the steps go on as before. The last bit of a step cuts the
// x-scale to the target and moves the y-scale by this arithmetic, in order:
// down by (1.4 - x) x 0.03 / 0.037 in phase 1, up by (x - 0.85) x 0.07 / 0.074
// in phase 2, at pairs where another order of the same sums ends a bit away
// (the expected values worked out apart from the game).
TEST(PropsMachine, EachSwallowPhaseTakesItsOwnTestAndItsLastStepsYScaleIsExactToTheBit) {
    struct StepCase {
        const char* name;
        double phase, dtr;
        float xs, ys;
        const char* expected;  // phase after, x-scale after, the y-scales written
    };
    const StepCase cases[] = {
        {"stretch at dtr 0", 1, 0, 1, 1, "phase 1 x 0x1p+0 y 0x1p+0"},
        {"squash at dtr 0", 2, 0, 1.4f, 0.7f, "phase 2 x 0x1.666666p+0 y 0x1.666666p-1"},
        {"recover at dtr 0", 3, 0, 0.85f, 1.2f, "phase 3 x 0x1.b33334p-1 y 0x1.333334p+0"},
        {"stretch at dtr 1", 1, 1, 1, 1, "phase 1 x 0x1.0978d4p+0 y 0x1.f0a3d70a3d70ap-1"},
        {"the stretch's last bit", 1, 1, 0x1.61895ep+0f, 0x1.051eb8p-1f,
         "phase 2 x 0x1.666666p+0 y 0x1.fa777e45306edp-2"},
        {"the squash's last bit", 2, 1, 0x1.ccd03ap-1f, 0x1.333334p+0f,
         "phase 3 x 0x1.b33334p-1 y 0x1.3f507fdd67c8bp+0"},
    };
    runstatetest::LevelRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        run.harness.FinishAfterThisFrame();
        const int32_t yscale = Variable_BuiltIn_Find("image_yscale");
        if (yscale < 0) return run.harness.Report("no image_yscale");
        YScaleWrites::original = g_BuiltinVariables[yscale].setter;
        g_BuiltinVariables[yscale].setter = YScaleWrites::Spy;
        for (const StepCase& k : cases) {
            CInstance* m = MakeMachine(c, 0, 200, 150);
            if (!m) return run.harness.Report("no machine");
            Set(m, var::scale_phase, k.phase);
            Set(m, var::image_xscale, k.xs);
            Set(m, var::image_yscale, k.ys);
            Set(m, var::delta_alarm, 100, 0);  // no chimney puff in the step
            YScaleWrites::watched = m;
            YScaleWrites::written.clear();
            SetGlobal(var::dtr, k.dtr);
            script::Value r;
            script::Script(m, m, r, game::row::Machine);
            YScaleWrites::watched = nullptr;
            char x[40];
            std::snprintf(x, sizeof x, "%a", Get(m, var::image_xscale));
            std::string line = std::string(k.name) + " = phase " + Num(Get(m, var::scale_phase)) + " x " + x + " y";
            for (double y : YScaleWrites::written) {
                char text[40];
                std::snprintf(text, sizeof text, " %a", y);
                line += text;
            }
            if (YScaleWrites::written.empty()) line += " none";
            run.harness.Report(line);
            gametest::Destroy(c, m->id);
        }
        g_BuiltinVariables[yscale].setter = YScaleWrites::original;
        SetGlobal(var::dtr, 1);
    };
    auto lines = Lines(run.Run(run.enterFrame + 1));
    for (const StepCase& k : cases) EXPECT_EQ(lines[k.name], k.expected) << k.name;
}

TEST(PropsMachine, ARealLevelsMachineStandsReadyAndTakesAPayment) {
    RealMachineRun run;
    auto lines = Lines(run.Run(run.buildFrame + 81));
    ASSERT_EQ(lines["found"], "one");
    EXPECT_EQ(lines["kind"], "1");
    EXPECT_EQ(lines["sprites"], "0 0 0");
    EXPECT_EQ(lines["smoke"], "0 0 0");
    // The machine in front of its place, its shadow at 0, its outline just in front of it.
    EXPECT_EQ(lines["depths"], "-16 0 -17");
    EXPECT_EQ(lines["places"], "0,6 0,0");
    EXPECT_EQ(lines["colliders"], "1");
    EXPECT_EQ(lines["state"], "scale_phase=0 interactible=1 used_times=0 spawn_smoke=0 delta_image_speed=0.2"
                              " outline_speed=0 wait_in_range=1");
    EXPECT_EQ(lines["payment"], "1 1");
    const std::string payout = lines["payout"];
    EXPECT_TRUE(payout == "393 after 1" || payout == "394 after 1") << payout;
    EXPECT_EQ(lines["after"], "0 1 1 1");
}

}  // namespace props_machine
