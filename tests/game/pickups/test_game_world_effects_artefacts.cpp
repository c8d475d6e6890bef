// The red wire, the radioactive donut line and the artefact fumes, the pocket
// ghost and the artefact particles, in a running level entered through the
// real start-up, stepped by their own events at the frame times and pauses
// the cases name.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/items/FloorItemSupport.h"
#include "tests/game/items/ItemSupport.h"

namespace world_effects_artefacts {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kWormhole = game::object::o_teleporter_wormhole;
constexpr int32_t kLeftover = game::object::o_teleport_leftover;
constexpr int32_t kRedWire = game::object::o_artefact_red_wire;
constexpr int32_t kPocketGhost = game::object::o_artefact_pocket_ghost;
constexpr int32_t kParticle = game::object::o_artefact_particles;
constexpr int32_t kSparkle = game::object::o_artefact_particles_secondary;
constexpr int32_t kDonutLine = game::object::o_artefact_radioactive_donut_line;
constexpr int32_t kFumes = game::object::o_artefact_fumes;

using gametest::Live;
inline double Make(CInstance* c, double x, double y, double depth, int32_t object) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
inline double Count(int32_t object) { return double(gameharness::LiveInstances(object).size()); }
// Rounded to six places, so sums of tenths print as they read.
inline std::string R(double v) { return Num(std::round(v * 1e6) / 1e6); }
// Places are kept in single precision: rounded to thousandths.
inline std::string P(double v) { return Num(std::round(v * 1e3) / 1e3); }

// A run whose effects step at the test's frame time even when they step
// before the controller has set it, and whose game is paused on the steps
// the test names.
struct EffectRun : runstatetest::LevelRun {
    explicit EffectRun(std::initializer_list<const char*> objects, int32_t players = 1) {
        level.players = players;
        for (const char* object : objects) {
            const int32_t row = gametest::Row(std::string("tsl_Object_") + object + "_Step_0");
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        }
        beforeStep = [this](int32_t frame, CInstance*) {
            const int32_t step = Since(frame);
            script::SetGlobal(var::paused, pauseTo > 0 && step >= pauseFrom && step <= pauseTo ? 1 : 0);
            if (beforeEach && step >= 1) beforeEach(step);
        };
    }
    // Steps of the effects since the set-up that made them (1: the first).
    int32_t Since(int32_t frame) const { return frame - enterFrame + 1; }
    bool PausedAt(int32_t step) const { return pauseTo > 0 && step >= pauseFrom && step <= pauseTo; }
    int32_t pauseFrom = 0, pauseTo = 0;
    std::function<void(int32_t step)> beforeEach;  // before each step of the effects, from the first
};

// The players of the level standing at rest where the case puts them.
inline CInstance* Stand(EffectRun& run, int32_t slot, double x, double y) {
    CInstance* p = run.PlayerIn(slot);
    if (p) runstatetest::AtRestInMoveState(p, x, y);
    return p;
}

// ---------------------------------------------------------------------------
// Red wire

// What the wire shows and does in its first step with its players d pixels
// apart along a slanted line (3 players, the third not linked), and what it
// draws after that step.
struct WireCase {
    double dist;
    bool hatch = true;
    double partner = 1;  // slot of pl[1]; -1: the entry holds -1 (no partner)
    double partnerLives = 1;
    double dtr = 1;
    bool paused = false;
};

constexpr double kWireX = 180, kWireY = 150, kWireAngle = 30, kHatchX = 60, kHatchY = 40;
constexpr double kWireColour = 235 + 50 * 256 + 41 * 65536;

inline std::string Notices(std::shared_ptr<std::string> log, EffectRun& run) {
    run.harness.WatchScript(game::row::SendToItemsEffect, [log](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (argc < 5) return;
        *log += " [" + Num(ScriptValue_ToReal(*a[0])) + " " + Num(ScriptValue_ToReal(*a[1])) + " " +
                Num(ScriptValue_ToReal(*a[3])) + "]";
    });
    return "";
}

std::string WireStep(const WireCase& k) {
    EffectRun run({"o_artefact_red_wire"}, 3);
    *run.dtr = k.dtr;
    if (k.paused) run.pauseFrom = 1, run.pauseTo = 5;
    auto wire = std::make_shared<double>(-1);
    auto notices = std::make_shared<std::string>();
    // The players' look before the step: sprite, frame, depth by slot.
    auto looks = std::make_shared<std::vector<double>>();
    Notices(notices, run);
    run.harness.WatchEvent(game::event::o_artefact_red_wire_Step_0, [&run, looks](CInstance*, CInstance*) {
        if (!looks->empty()) return;
        for (int32_t slot : {0, 1})
            if (CInstance* p = run.PlayerIn(slot))
                for (const VariableRefEntry* v :
                     {&var::sprite_index, &var::image_index, &var::image_xscale, &var::depth})
                    looks->push_back(script::Get(p, *v));
    });
    run.setUp = [&run, &k, wire, looks](int32_t, CInstance* c) {
        const double rad = kWireAngle * M_PI / 180;
        CInstance* p0 = Stand(run, 0, kWireX, kWireY);
        CInstance* p1 = Stand(run, 1, kWireX + k.dist * std::cos(rad), kWireY - k.dist * std::sin(rad));
        Stand(run, 2, 400, 200);
        if (!p0 || !p1) return run.harness.Report("no players");
        script::Set(p1, var::image_xscale, -1);
        script::Set(p1, var::image_index, 2);
        script::Set(p1, var::player_lives, k.partnerLives);
        if (k.hatch) Make(c, kHatchX, kHatchY, 9, game::object::o_hatch);
        script::SetGlobal(var::artefact_red_wire, 1);
        *wire = Make(c, kWireX, kWireY, -1999, kRedWire);
        script::SetOf(int32_t(*wire), var::pl, double(p0->id), 0);
        script::SetOf(int32_t(*wire), var::pl, k.partner < 0 ? -1 : double(run.PlayerIn(int32_t(k.partner))->id), 1);
    };
    run.afterStep = [&run, wire, notices, looks](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        CInstance* w = Live(*wire);
        using script::Get;
        if (step < 1) return;
        if (step == 1) {
            if (!w) return run.harness.Report("wire gone");
            CInstance* p0 = run.PlayerIn(0);
            CInstance* p1 = run.PlayerIn(1);
            std::string line = "a" + R(Get(w, var::red_wire_alpha)) + " w" + R(Get(w, var::red_wire_w)) + " line " +
                               P(Get(w, var::pl0_x)) + "," + P(Get(w, var::pl0_y)) + "-" + P(Get(w, var::pl1_x)) +
                               "," + P(Get(w, var::pl1_y)) + " p0 " + P(Get(p0, var::x)) + "," + P(Get(p0, var::y)) +
                               " p1 " + P(Get(p1, var::x)) + "," + P(Get(p1, var::y));
            int32_t n = 0;
            for (int32_t id : gameharness::LiveInstances(kLeftover)) {
                CInstance* l = InstanceHash::Find(id);
                const size_t at = size_t(n++) * 4;
                const bool same = at + 3 < looks->size() && Get(l, var::sprite_index) == (*looks)[at] &&
                                  Get(l, var::image_index) == (*looks)[at + 1] &&
                                  Get(l, var::image_xscale) == (*looks)[at + 2] &&
                                  Get(l, var::depth) == std::trunc((*looks)[at + 3]);  // depths are whole
                line += " left " + P(Get(l, var::x)) + "," + P(Get(l, var::y)) +
                        (same ? " as player" : " unlike player");
            }
            for (int32_t id : gameharness::LiveInstances(kWormhole)) {
                CInstance* h = InstanceHash::Find(id);
                line += " hole " + P(Get(h, var::x)) + "," + P(Get(h, var::y)) + " d" + R(Get(h, var::depth)) + " is" +
                        R(Get(h, var::delta_image_speed));
            }
            run.harness.Report(line + *notices);
            return;
        }
        // The draw of the first step, made after it.
        std::string drawn = "drawn:";
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.frame != frame - 1 || d.instance != int32_t(*wire)) continue;
            drawn += " " + d.function + " alpha " + R(d.alpha);
            for (double v : d.numbers) drawn += " " + P(v);
        }
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.sound == game::sound::snd_artefact_red_wire_pull) drawn += " sound " + R(s.priority);
        run.harness.Report(drawn);
        run.harness.FinishAfterThisFrame();
    };
    return run.Run(run.enterFrame + 3);
}

// The first step as the wire's rules give it, worked out from the case's
// positions.
std::string WireExpected(const WireCase& k) {
    const double rad = kWireAngle * M_PI / 180, c = std::cos(rad), s = std::sin(rad);
    const double x1 = kWireX + k.dist * c, y1 = kWireY - k.dist * s;
    const std::string p1 = P(x1) + "," + P(y1);
    const bool linked = k.partner >= 0 && k.partnerLives > 0 && !k.paused;
    if (!linked) return "a0 w0 line 0,0-0,0 p0 180,150 p1 " + p1 + "\ndrawn:\n";
    const double a = std::max(0.0, (k.dist - 50) / 100), w = k.dist / 100;
    const std::string ends[4] = {P(kWireX + 5 * c), P(kWireY - 5 * s), P(kWireX + (k.dist - 5) * c),
                                 P(kWireY - (k.dist - 5) * s)};
    std::string line = "a" + R(a) + " w" + R(w) + " line " + ends[0] + "," + ends[1] + "-" + ends[2] + "," + ends[3];
    if (k.dist > 150 && k.hatch) {
        const std::string home = R(kHatchX + 8) + "," + R(kHatchY + 5);
        line += " p0 " + home + " p1 " + home + " left 180,150 as player left " + p1 + " as player hole " +
                R(kHatchX + 8) + "," + R(kHatchY + 8) + " d-1 is0.3 [0 2986 240] [1 2986 240] [2 2986 240]";
    } else {
        line += " p0 180,150 p1 " + p1;
    }
    std::string drawn = "drawn:";
    if (a > 0)
        // The alpha in force is kept as a byte, at most 1.
        drawn += " draw_line_width_color alpha " + R(std::trunc(std::min(a, 1.0) * 255) / 255) + " " + ends[0] + " " +
                 ends[1] + " " + ends[2] + " " + ends[3] + " " + P(w) + " " + P(kWireColour) + " " + P(kWireColour);
    if (k.dist > 150 && k.hatch) drawn += " sound -14";
    return line + "\n" + drawn + "\n";
}

// Up to 50 pixels nothing shows, at 100 the line is half opaque and 1 wide,
// at 150 it is whole and 1.5 wide and nobody moves; at 150.01 both linked
// players go to the hatch in that step (the third stays), each leaving its
// after-image, with one flash and one sound, and every slot gets the notice.
// The line keeps the places from before the pull. Frame time does not change
// the wire; paused it does nothing.
TEST(RedWire, OpacityAndWidthGrowWithTheDistanceAndPast150BothGoToTheHatch) {
    const WireCase cases[] = {{40},  {50},  {100}, {150}, {150.01}, {200}, {150.01, true, 1, 1, 2},
                              {150.01, true, 1, 1, 1, true}};
    for (const WireCase& k : cases) {
        SCOPED_TRACE("distance " + Num(k.dist) + " dtr " + Num(k.dtr) + (k.paused ? " paused" : ""));
        EXPECT_EQ(WireStep(k), WireExpected(k));
    }
    EXPECT_EQ(WireExpected({100}).substr(0, 8), "a0.5 w1 ");
}

// A partner entry naming no player (-1, as a slot without a partner holds)
// or a dead partner hides the line and pulls nobody; without a hatch the
// line shows but nobody is pulled.
TEST(RedWire, NoPartnerADeadPartnerOrNoHatchPullsNobody) {
    const WireCase cases[] = {{200, true, -1}, {200, true, 1, 0}, {200, false}};
    for (const WireCase& k : cases) {
        SCOPED_TRACE("partner " + Num(k.partner) + " lives " + Num(k.partnerLives) + (k.hatch ? "" : " no hatch"));
        EXPECT_EQ(WireStep(k), WireExpected(k));
    }
}

// Taking the artefact in a game of two links the taker and the partner its
// player_coop names; the line hides while the partner is dead and comes back
// when it lives again, and losing the artefact removes the wire.
TEST(RedWire, TakenByAPlayerItLinksThePartnerAndGoesWhenTheArtefactIsLost) {
    EffectRun run({"o_artefact_red_wire"}, 2);
    run.setUp = [&run](int32_t, CInstance*) {
        CInstance* p0 = Stand(run, 0, 150, 150);
        CInstance* p1 = Stand(run, 1, 250, 150);
        if (!p0 || !p1) return run.harness.Report("no players");
        script::Set(p0, var::player_coop, double(p1->id));
        script::Set(p1, var::player_coop, double(p0->id));
        itemtest::Take(p0, 1065);
    };
    run.beforeEach = [&run](int32_t step) {
        CInstance* p1 = run.PlayerIn(1);
        if (p1 && step == 2) script::Set(p1, var::player_lives, 0);
        if (p1 && step == 3) script::Set(p1, var::player_lives, 1);
        if (step == 4) script::SetGlobal(var::artefact_red_wire, 0);
    };
    run.afterStep = [&run](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        if (step < 1) return;
        const std::vector<int32_t> wires = gameharness::LiveInstances(kRedWire);
        std::string line = Num(step) + ": wires " + Num(double(wires.size()));
        if (wires.size() == 1) {
            CInstance* w = InstanceHash::Find(wires[0]);
            const bool linked = script::Get(w, var::pl, 0) == double(run.PlayerIn(0)->id) &&
                                script::Get(w, var::pl, 1) == double(run.PlayerIn(1)->id);
            line += std::string(linked ? " linked" : " not linked") + " a" + R(script::Get(w, var::red_wire_alpha)) +
                    " depth " + R(script::Get(w, var::depth));
        }
        run.harness.Report(line);
        if (step == 4) run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(run.enterFrame + 6),
              "1: wires 1 linked a0.5 depth -1999\n2: wires 1 linked a0 depth -1999\n"
              "3: wires 1 linked a0.5 depth -1999\n4: wires 0\n");
}

// ---------------------------------------------------------------------------
// Pocket ghost

inline bool BoxesMeet(CInstance* a, CInstance* b) {
    using script::Get;
    return Get(a, var::bbox_left) <= Get(b, var::bbox_right) && Get(b, var::bbox_left) <= Get(a, var::bbox_right) &&
           Get(a, var::bbox_top) <= Get(b, var::bbox_bottom) && Get(b, var::bbox_top) <= Get(a, var::bbox_bottom);
}

// The hits the ghosts dealt: target, damage, knock-back, its fade, direction,
// attacker, name, icon, last argument.
struct HitLog {
    std::vector<std::vector<double>> hits;
    std::vector<std::string> names;
    std::vector<std::vector<double>> notices;  // slot, sprite, duration
};
inline void WatchHits(EffectRun& run, std::shared_ptr<HitLog> log) {
    run.harness.WatchScript(game::row::HitPlayer, [log](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        if (!self || self->objectIndex != kPocketGhost) return;
        std::vector<double> v;
        for (int i = 0; i < argc; ++i) v.push_back(i == 6 ? 0 : ScriptValue_ToReal(*a[i]));
        log->hits.push_back(v);
        log->names.push_back(argc > 6 && a[6]->GetStringText() ? std::string(a[6]->GetStringText()) : std::string("?"));
    });
    run.harness.WatchScript(game::row::SendToItemsEffect, [log](CInstance* self, CInstance*, int argc,
                                                                 ScriptValue** a) {
        if (!self || self->objectIndex != kPocketGhost || argc < 5) return;
        log->notices.push_back({ScriptValue_ToReal(*a[0]), ScriptValue_ToReal(*a[1]), ScriptValue_ToReal(*a[3])});
    });
}

// A ghost made 60 pixels left of its player, told one letter a step: i faded
// in by 0.1 a step-unit, I reached 0.6 and haunts (not moved), m moved 0.4 a
// step-unit straight at its player without touching it (M: it touched and
// did not strike), H struck its player as the rules say and fades, f faded
// by 0.02, = held by the pause, ? anything else; "gone" when destroyed.
std::string GhostLog(double dtr, int32_t pauseFrom, int32_t pauseTo) {
    EffectRun run({"o_artefact_pocket_ghost"}, 1);
    *run.dtr = dtr;
    run.pauseFrom = pauseFrom, run.pauseTo = pauseTo;
    auto ghost = std::make_shared<double>(-1);
    auto hits = std::make_shared<HitLog>();
    struct Was {
        double x = 0, y = 0, alpha = 0, state = 0;
    };
    auto was = std::make_shared<Was>();
    auto log = std::make_shared<std::string>();
    WatchHits(run, hits);
    run.setUp = [&run, ghost, was](int32_t, CInstance* c) {
        CInstance* p = Stand(run, 0, 240, 150);
        if (!p) return run.harness.Report("no player");
        // Struck players stay struck: the test looks at the ghost alone.
        *ghost = Make(c, 180, 150, -600, kPocketGhost);
        script::SetOf(int32_t(*ghost), var::follow, double(p->id));
        *was = {180, 150, 0, 0};
    };
    run.afterStep = [&run, ghost, was, log, hits, dtr](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        if (step < 1) return;
        using script::Get;
        CInstance* g = Live(*ghost);
        CInstance* p = run.PlayerIn(0);
        if (!g || step > 200) {
            run.harness.Report(*log + (g ? " still there" : " gone from " + R(was->alpha)));
            run.harness.FinishAfterThisFrame();
            return;
        }
        const Was now{Get(g, var::x), Get(g, var::y), Get(g, var::ghost_alpha), Get(g, var::state)};
        const bool paused = run.PausedAt(step);
        const double d = paused ? 0 : dtr;
        const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-4; };
        const bool still = near(now.x, was->x) && near(now.y, was->y);
        char c = '?';
        if (paused && still && now.alpha == was->alpha && now.state == was->state)
            c = '=';
        else if (now.state == 0 && still && near(now.alpha, was->alpha + 0.1 * d))
            c = 'i';
        else if (was->state == 0 && now.state == 1 && still && now.alpha == 0.6)
            c = 'I';
        else if (was->state == 1 && now.state == 1 && near(now.x, was->x + 0.4 * d) && near(now.y, 150) &&
                 Get(g, var::image_xscale) == -1 && hits->hits.empty())
            c = BoxesMeet(g, p) ? 'M' : 'm';
        else if (was->state == 1 && now.state == 2 && hits->hits.size() == 1 && hits->notices.size() == 1 &&
                 BoxesMeet(g, p)) {
            const std::vector<double>& h = hits->hits[0];
            const std::vector<double>& n = hits->notices[0];
            const bool rules = h.size() == 9 && h[0] == double(p->id) && h[1] == 999 && h[2] == 3 && h[3] == 0.1 &&
                               near(h[4], 180) && h[5] == *ghost && hits->names[0] == "Pocket ghost" &&
                               h[7] == 3400 && h[8] == -1 && n[0] == Get(p, var::story_id) && n[1] == 3011 &&
                               n[2] == 240;
            c = rules ? 'H' : 'h';
        } else if (was->state == 2 && now.state == 2 && still && near(now.alpha, was->alpha - 0.02 * d))
            c = 'f';
        *log += c;
        *was = now;
    };
    std::string report = run.Run(run.enterFrame + 260);
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
}

// Runs of one letter, counted: "i5 I1 m40".
inline std::string Runs(const std::string& log) {
    std::string out;
    size_t i = 0;
    while (i < log.size() && log[i] != ' ') {
        size_t j = i;
        while (j < log.size() && log[j] == log[i]) ++j;
        out += (out.empty() ? "" : " ") + std::string(1, log[i]) + Num(double(j - i));
        i = j;
    }
    return out + (i < log.size() ? log.substr(i) : "");
}

// It fades in to 0.6 in 6 steps (3 at dtr 2), drifts at 0.4 a step-unit,
// strikes its player on the first step it touches it and then fades out over
// 30 steps (15 at dtr 2) to exactly 0; paused it neither moves nor fades.
TEST(PocketGhost, FadesInDriftsStrikesItsPlayerOnceAndFadesOut) {
    const std::string one = Runs(GhostLog(1, 0, 0));
    SCOPED_TRACE(one);
    ASSERT_EQ(one.substr(0, 7), "i5 I1 m");
    // The drift covers the gap up to the touch: the number of m steps at dtr
    // 1 is twice that at dtr 2 (give or take the step that reaches it).
    const size_t h = one.find(" H1 ");
    ASSERT_NE(h, std::string::npos);
    const double drift1 = std::stod(one.substr(7, h - 7));
    EXPECT_EQ(one.substr(h), " H1 f29 gone from 0.02");
    const std::string two = Runs(GhostLog(2, 0, 0));
    ASSERT_EQ(two.substr(0, 7), "i2 I1 m") << two;
    const size_t h2 = two.find(" H1 ");
    ASSERT_NE(h2, std::string::npos) << two;
    const double drift2 = std::stod(two.substr(7, h2 - 7));
    EXPECT_NEAR(drift2 * 2, drift1, 2);
    EXPECT_EQ(two.substr(h2), " H1 f14 gone from 0.04");
    const std::string paused = Runs(GhostLog(1, 3, 5));
    EXPECT_EQ(paused, "i2 =3 i3 I1 m" + one.substr(7));
}

// One haunting step of a ghost already shown, its player in slot 0 at
// (240, 150), the other player where the case puts it.
struct GhostCase {
    const char* name;
    double gx, gy;
    const char* expected;      // hits by slot, notices by story, then the state and facing after the step
    double otherX = 100, otherY = 150;
    double follow = 0;         // 0: its player; -4: noone; -1: an id whose instance has gone
    double ownLives = 1, ownInvincible = 0, leaving = 0;
};

std::string GhostStep(const GhostCase& k) {
    EffectRun run({"o_artefact_pocket_ghost"}, 2);
    auto ghost = std::make_shared<double>(-1);
    auto hits = std::make_shared<HitLog>();
    WatchHits(run, hits);
    run.setUp = [&run, &k, ghost](int32_t, CInstance* c) {
        CInstance* p0 = Stand(run, 0, 240, 150);
        CInstance* p1 = Stand(run, 1, k.otherX, k.otherY);
        if (!p0 || !p1) return run.harness.Report("no players");
        script::Set(p0, var::player_lives, k.ownLives);
        script::Set(p0, var::story_id, 0);
        script::Set(p1, var::story_id, 1);
        script::Set(p0, var::invincible, k.ownInvincible);
        script::SetGlobal(var::player_enter_next_level, k.leaving);
        double follow = double(p0->id);
        if (k.follow == -4) follow = -4;
        if (k.follow == -1) {
            follow = Make(c, 0, 0, 0, kFumes);
            script::Value r;
            script::Builtin(c, c, r, builtin::instance_destroy, follow);
        }
        *ghost = Make(c, k.gx, k.gy, -600, kPocketGhost);
        script::SetOf(int32_t(*ghost), var::follow, follow);
        script::SetOf(int32_t(*ghost), var::state, 1);
        script::SetOf(int32_t(*ghost), var::ghost_alpha, 0.6);
    };
    run.afterStep = [&run, ghost, hits](int32_t frame, CInstance*) {
        if (run.Since(frame) != 1) return;
        std::string line = "hits";
        for (const std::vector<double>& h : hits->hits)
            for (int32_t slot : {0, 1})
                if (CInstance* p = run.PlayerIn(slot); p && !h.empty() && h[0] == double(p->id))
                    line += " " + Num(slot);
        line += " notices";
        for (const std::vector<double>& n : hits->notices) line += " " + Num(n[0]);
        CInstance* g = Live(*ghost);
        if (!g) return run.harness.Report(line + " gone");
        line += " state " + Num(script::Get(g, var::state)) + " xs" + Num(script::Get(g, var::image_xscale));
        const bool moved = script::Get(g, var::x) != script::Get(g, var::xstart) ||
                           script::Get(g, var::y) != script::Get(g, var::ystart);
        run.harness.Report(line + (moved ? " moved" : " still"));
        run.harness.FinishAfterThisFrame();
    };
    std::string report = run.Run(run.enterFrame + 3);
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
}

// Whom a ghost strikes and when its haunt ends: its own player ends it, any
// other living player is struck on the way, an invincible or dead one is
// passed; a dead player, no player, a player gone or the players leaving
// end it; it faces left exactly from 90 to below 270 degrees.
TEST(PocketGhost, StrikesLivingPlayersItTouchesAndEndsItsHauntByItsOwnPlayer) {
    // The notices go to the struck player's overlay slot (its story_id).
    const GhostCase cases[] = {
        {"on its player", 240, 150, "hits 0 notices 0 state 2 xs-1 moved"},
        {"on the other player", 100, 150, "hits 1 notices 1 state 1 xs-1 moved"},
        {"on its invincible player", 240, 150, "hits notices state 1 xs-1 moved", 100, 150, 0, 1, 1},
        {"on its dead player", 240, 150, "hits notices state 2 xs-1 moved", 100, 150, 0, 0},
        {"noone to follow", 200, 150, "hits notices state 2 xs1 still", 100, 150, -4},
        {"its player gone", 200, 150, "hits notices state 2 xs1 still", 100, 150, -1},
        {"players leaving", 170, 60, "hits notices state 2 xs-1 moved", 100, 150, 0, 1, 0, 1},
        {"player straight below", 240, 100, "hits notices state 1 xs-1 moved"},
        {"player straight above", 240, 200, "hits notices state 1 xs1 moved"},
        {"player straight left", 300, 150, "hits notices state 1 xs1 moved"},
    };
    for (const GhostCase& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(GhostStep(k), k.expected);
    }
}

// Two players under the ghost at once: only one of them is struck.
TEST(PocketGhost, TouchingTwoPlayersStrikesOnlyOne) {
    const std::string both = GhostStep({"both under it", 240, 150, "", 240, 150});
    EXPECT_TRUE(both == "hits 0 notices 0 state 2 xs-1 moved" || both == "hits 1 notices 1 state 1 xs-1 moved") << both;
}

// Taking the artefact makes one ghost at the room's edge that follows the
// taker, as its creation leaves it (the name shown for its hits is the
// language's own text); it is drawn with its ghost picture at its own
// opacity, its instance alpha unused.
TEST(PocketGhost, TakingTheArtefactSendsOneGhostFromTheEdgeAfterTheTaker) {
    EffectRun run({"o_artefact_pocket_ghost"}, 1);
    run.harness.SetSeed(7);
    auto ghost = std::make_shared<double>(-1);
    run.setUp = [&run, ghost](int32_t, CInstance*) {
        CInstance* p = Stand(run, 0, 240, 150);
        if (!p) return run.harness.Report("no player");
        itemtest::Take(p, 1071);
        const std::vector<int32_t> ghosts = gameharness::LiveInstances(kPocketGhost);
        if (ghosts.size() != 1) return run.harness.Report("ghosts " + Num(double(ghosts.size())));
        using script::Get;
        CInstance* g = InstanceHash::Find(ghosts[0]);
        *ghost = ghosts[0];
        const double x = Get(g, var::x), y = Get(g, var::y);
        const bool edge = ((x == 0 || x == 544) && y >= 0 && y <= 334) || ((y == 0 || y == 334) && x >= 0 && x <= 544);
        script::Value name;
        script::Read(g, var::show_name.slot, *name);
        run.harness.Report(std::string(edge ? "edge" : "inside") + " follows " +
                           (Get(g, var::follow) == double(p->id) ? "taker" : "other") + " depth " +
                           Num(Get(g, var::depth)) + " state " + Num(Get(g, var::state)) + " a" +
                           Num(Get(g, var::ghost_alpha)) + " spd " + Num(Get(g, var::spd)) + " alarm " +
                           Num(Get(g, var::delta_alarm, 0)) + " alarms " + Num(Get(g, var::delta_alarms)) + " frame " +
                           (Get(g, var::image_index) >= 0 && Get(g, var::image_index) <= 7 ? "0-7" : "bad") + " '" +
                           (name->GetStringText() ? name->GetStringText() : "?") + "' icon " +
                           Num(Get(g, var::show_sprite)) + " can_follow " + Num(Get(g, var::can_follow)));
        script::Set(g, var::image_alpha, 0.3);
    };
    run.afterStep = [&run, ghost](int32_t frame, CInstance*) {
        if (run.Since(frame) != 2) return;
        CInstance* g = Live(*ghost);
        if (!g) return run.harness.Report("ghost gone");
        std::string line = "drawn:";
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.frame != frame - 1 || d.instance != int32_t(*ghost)) continue;
            line += " " + d.function;
            for (size_t i = 0; i < d.numbers.size(); ++i) {
                // The place, as the ghost stood when it was drawn.
                if (i == 2) line += d.numbers[2] == script::Get(g, var::xprevious) ? " (its x)" : " (elsewhere)";
                if (i == 3) line += d.numbers[3] == script::Get(g, var::yprevious) ? " (its y)" : " (elsewhere)";
                if (i != 2 && i != 3) line += " " + R(d.numbers[i]);
            }
        }
        run.harness.Report(line);
        run.harness.FinishAfterThisFrame();
    };
    const std::string report = run.Run(run.enterFrame + 4);
    const size_t cut = report.find('\n');
    EXPECT_EQ(report.substr(0, cut + 1),
              "edge follows taker depth -600 state 0 a0 spd 0.4 alarm 48 alarms 1 frame 0-7 'Pocket ghost' icon 3400 "
              "can_follow 0\n");
    EXPECT_EQ(report.substr(cut + 1), "drawn: draw_sprite_ext 3009 -1 (its x) (its y) 1 1 0 16777215 0.1\n");
}

// ---------------------------------------------------------------------------
// Artefact particles

// The curve the particle flies: a quadratic curve from the start through the
// control point (the midpoint, half the distance rounded, halves to even,
// less the offset) to the destination.
inline double Curve(double sx, double sy, double dx, double dy, double ox, double oy, double t, int axis) {
    const double dist = std::hypot(dx - sx, dy - sy), half = std::nearbyint(dist * 0.5);
    const double cx = sx + (dist > 0 ? (dx - sx) / dist * half : half) - ox;
    const double cy = sy + (dist > 0 ? (dy - sy) / dist * half : 0) - oy;
    const double u = 1 - t;
    return axis == 0 ? u * u * sx + 2 * u * t * cx + t * t * dx : u * u * sy + 2 * u * t * cy + t * t * dy;
}

struct ParticleCase {
    const char* name;
    double sx, sy;
    int32_t players = 1;
    double player = -1;  // -1: never set
    double dtr = 1;
    int32_t pauseFrom = 0, pauseTo = 0;
};

// The flight told as one letter a step: c the path chosen without a move, f
// a step of flight (loc grown by the step's dtr, the place on the curve at
// loc / spd), = held by the pause, ? anything else; then where it went, the
// bow it drew, the flags set and the sparkles it shed.
std::string ParticleLog(const ParticleCase& k) {
    EffectRun run({"o_artefact_particles", "o_artefact_particles_secondary"}, k.players);
    *run.dtr = k.dtr;
    run.pauseFrom = k.pauseFrom, run.pauseTo = k.pauseTo;
    run.harness.SetSeed(11);
    run.leaveMenuScene = true;
    run.entrySeed = 11;  // the bow is drawn: the level starts from a seed of its own, whatever the menu drew
    auto id = std::make_shared<double>(-1);
    auto log = std::make_shared<std::string>();
    auto lastLoc = std::make_shared<double>(0);
    auto sparkles = std::make_shared<std::vector<std::string>>();
    // Where the particle stood before each of its steps, to place its sparkles.
    auto before = std::make_shared<std::pair<double, double>>();
    run.harness.WatchEvent(game::event::o_artefact_particles_Step_0, [id, before](CInstance* self, CInstance*) {
        if (self && double(self->id) == *id) *before = {script::Get(self, var::x), script::Get(self, var::y)};
    });
    const int32_t made = game::event::o_artefact_particles_secondary_Create_0;
    run.harness.WatchEvent(made, [&run, id, before, sparkles](CInstance* self, CInstance*) {
        CInstance* p = Live(*id);
        if (!self || !p) return;
        const bool near = std::fabs(script::Get(self, var::x) - before->first) <= 3 &&
                          std::fabs(script::Get(self, var::y) - before->second) <= 3;
        sparkles->push_back(Num(run.Since(run.harness.FramesStarted() - 1)) + (near ? "" : "far"));
    });
    run.setUp = [&k, id](int32_t, CInstance* c) {
        for (int32_t slot = 0; slot < 2; ++slot)
            script::SetOf(game::object::o_MainController, var::artefacts_weight_change, 0, slot);
        *id = Make(c, k.sx, k.sy, -999, kParticle);
        if (k.player >= 0) script::SetOf(int32_t(*id), var::player, k.player);
    };
    run.afterStep = [&run, &k, id, log, lastLoc, sparkles](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        if (step < 1) return;
        using script::Get;
        CInstance* p = Live(*id);
        if (!p) {
            std::string flags;
            for (int32_t slot = 0; slot < 2; ++slot)
                flags += Num(script::GetOf(game::object::o_MainController, var::artefacts_weight_change, slot));
            *log += " arrived flags " + flags + " sparkles at";
            for (const std::string& at : *sparkles) *log += " " + at;
            // The sparkles as they were made: drawn frame by frame, drifting.
            for (int32_t sid : gameharness::LiveInstances(kSparkle)) {
                CInstance* sp = InstanceHash::Find(sid);
                if (Get(sp, var::depth) != -998 || Get(sp, var::delta_image_speed) != 0.2 ||
                    !(Get(sp, var::spd) >= 0.1 && Get(sp, var::spd) < 1))
                    *log += " sparkle unlike the rules";
            }
            run.harness.Report(*log);
            run.harness.FinishAfterThisFrame();
            return;
        }
        const double sx = Get(p, var::start_x), sy = Get(p, var::start_y), dx = Get(p, var::dest_x),
                     dy = Get(p, var::dest_y), ox = Get(p, var::to_side_x), oy = Get(p, var::to_side_y),
                     loc = Get(p, var::loc), spd = Get(p, var::spd);
        const bool paused = run.PausedAt(step);
        char c = '?';
        if (paused && loc == *lastLoc)
            c = '=';
        else if (step == 1 && Get(p, var::first_time) == 0 && loc == 0 && Get(p, var::x) == k.sx &&
                 Get(p, var::y) == k.sy) {
            c = 'c';
            // Where it goes and how it bows: the bow as a whole multiple
            // of the distance's share (to a thousandth), on one side or the
            // other.
            const double dist = std::hypot(dx - sx, dy - sy);
            const double h = std::fabs(std::remainder(270 - std::atan2(-(sy - dy), sx - dx) * 180 / M_PI, 360));
            std::string bow;
            if (h < 45) {
                // The whole multiple is checked against the range, not the
                // quotient: a draw of 100 may come back a hair above it.
                const double r = ox / (dist / 240);
                const double whole = std::round(std::fabs(r));
                bow = oy == 0 && std::fabs(std::fabs(r) - whole) < 1e-3 && whole >= 50 && whole <= 100
                          ? "sideways"
                          : "bad bow";
            } else {
                const double r = ox / ((dist / 240) * ((100 - h + 10) * 0.01));
                bow = std::fabs(r - std::round(r)) < 1e-3 && std::round(r) >= 50 && std::round(r) <= 100 &&
                              std::fabs(oy + std::round(r) * (dist / 120) * (h + 10) * 0.01) < 1e-3
                          ? "bowed and dropped"
                          : "bad bow";
            }
            *log = "to " + Num(dx) + "," + Num(dy) + " h" + Num(std::round(h)) + " " + bow + ": " + *log;
        } else if (!paused && std::fabs(loc - (*lastLoc + k.dtr)) < 1e-9 &&
                   std::fabs(Get(p, var::x) - Curve(sx, sy, dx, dy, ox, oy, loc / spd, 0)) < 1e-3 &&
                   std::fabs(Get(p, var::y) - Curve(sx, sy, dx, dy, ox, oy, loc / spd, 1)) < 1e-3)
            c = 'f';
        *log += c;
        *lastLoc = loc;
        if (step > 80) {
            run.harness.Report(*log + " still there");
            run.harness.FinishAfterThisFrame();
        }
    };
    std::string report = run.Run(run.enterFrame + 90);
    if (!report.empty() && report.back() == '\n') report.pop_back();
    const size_t colon = report.find(": ");
    return colon == std::string::npos ? report : report.substr(0, colon + 2) + Runs(report.substr(colon + 2));
}

// Straight below its place it bows only sideways, level with it (|h| 90) it
// bows sideways by a fifth and drops its control point; it flies 50 frames
// at dtr 1 (25 at dtr 2), keeps its loc while paused, and on the step after
// reaching the end it sets its player's flag and goes. Sparkles come from
// within 3 pixels of where it stood, the first on the fourth step of flight
// at dtr 1 (the third at dtr 2), then every 2 to 4 frames.
TEST(ArtefactParticles, FliesItsBowedPathToItsPlayersPlaceAndSetsTheFlag) {
    const ParticleCase straight{"straight below, one player", 318, 220};
    const std::string one = (ParticleLog(straight));
    EXPECT_EQ(one.substr(0, one.find(" sparkles")), "to 318,39 h0 sideways: c1 f50 arrived flags 10");
    EXPECT_NE(one.find(" sparkles at 5 "), std::string::npos) << one;
    EXPECT_EQ(one.find("far"), std::string::npos) << one;
    EXPECT_EQ(one.find("unlike"), std::string::npos) << one;
    // Sparkles at most 4 frames apart and never closer than 2.
    {
        std::vector<int32_t> at;
        size_t pos = one.find(" sparkles at") + 12;
        while (pos < one.size()) {
            const size_t next = one.find(' ', pos + 1);
            at.push_back(std::stoi(one.substr(pos + 1, next - pos - 1)));
            pos = next == std::string::npos ? one.size() : next;
        }
        ASSERT_GE(at.size(), 10u) << one;
        for (size_t i = 1; i < at.size(); ++i) {
            EXPECT_GE(at[i] - at[i - 1], 2) << one;
            EXPECT_LE(at[i] - at[i - 1], 5) << one;
        }
    }
    const ParticleCase level{"level with it, two players, second", 100, 39, 2, 1};
    const std::string side = (ParticleLog(level));
    EXPECT_EQ(side.substr(0, side.find(" sparkles")), "to 336,39 h90 bowed and dropped: c1 f50 arrived flags 01");
    const ParticleCase fast{"dtr 2, two players, unset", 211, 250, 2, -1, 2};
    const std::string two = (ParticleLog(fast));
    EXPECT_EQ(two.substr(0, two.find(" sparkles")), "to 211,39 h0 sideways: c1 f25 arrived flags 10");
    EXPECT_NE(two.find(" sparkles at 4 "), std::string::npos) << two;
    // A player number naming no slot has no flag to set.
    const ParticleCase stray{"player 7", 318, 220, 2, 7};
    const std::string none = ParticleLog(stray);
    EXPECT_EQ(none.substr(0, none.find(" sparkles")), "to 336,39 h6 sideways: c1 f50 arrived flags 00");
    const ParticleCase paused{"paused", 318, 220, 1, -1, 1, 10, 14};
    const std::string held = (ParticleLog(paused));
    EXPECT_EQ(held.substr(0, held.find(" sparkles")), "to 318,39 h0 sideways: c1 f8 =5 f42 arrived flags 10");
}

// A sparkle turns by up to 20 degrees on its first step without moving, then
// drifts along that angle at its speed, and goes when its 4 frames have
// played once at 0.2 a step-unit; paused it holds.
std::string SparkleLog(double dtr, int32_t pauseFrom, int32_t pauseTo) {
    EffectRun run({"o_artefact_particles_secondary"}, 1);
    *run.dtr = dtr;
    run.pauseFrom = pauseFrom, run.pauseTo = pauseTo;
    auto id = std::make_shared<double>(-1);
    auto log = std::make_shared<std::string>();
    auto was = std::make_shared<std::vector<double>>();
    auto ended = std::make_shared<int32_t>(0);
    const int32_t end = game::event::o_artefact_particles_secondary_Other_7;
    run.harness.WatchEvent(end, [&run, id, ended](CInstance* self, CInstance*) {
        if (self && double(self->id) == *id) *ended = run.Since(run.harness.FramesStarted() - 1);
    });
    run.setUp = [id, was](int32_t, CInstance* c) {
        *id = Make(c, 200, 100, -998, kSparkle);
        script::SetOf(int32_t(*id), var::delta_image_speed, 0.2);
        script::SetOf(int32_t(*id), var::dir, 130);
        *was = {200, 100, 130};
    };
    run.afterStep = [&run, id, log, was, dtr, ended](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        if (step < 1) return;
        CInstance* sp = Live(*id);
        if (!sp || step > 60) {
            const std::string how = sp ? " still there" : " gone at the end of its animation in step " + Num(*ended);
            run.harness.Report(Runs(*log) + how);
            run.harness.FinishAfterThisFrame();
            return;
        }
        using script::Get;
        const double x = Get(sp, var::x), y = Get(sp, var::y), dir = Get(sp, var::dir), spd = Get(sp, var::spd);
        const double turn = dir - (*was)[2];
        char c = '?';
        if (run.PausedAt(step) && x == (*was)[0] && y == (*was)[1] && dir == (*was)[2])
            c = '=';
        else if (step == 1 && x == 200 && y == 100 && turn == std::round(turn) && std::fabs(turn) <= 20)
            c = 'j';
        else if (turn == 0 && std::fabs(x - (*was)[0] - std::cos(dir * M_PI / 180) * spd * dtr) < 1e-3 &&
                 std::fabs(y - (*was)[1] + std::sin(dir * M_PI / 180) * spd * dtr) < 1e-3)
            c = 'd';
        *log += c;
        *was = {x, y, dir};
    };
    std::string report = run.Run(run.enterFrame + 70);
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
}

TEST(ArtefactParticles, SparklesTurnOnceThenDriftUntilTheirAnimationHasPlayed) {
    // Its animation at 0.2 a step-unit: twice as fast at dtr 2, five steps
    // later when five are paused.
    const std::string one = SparkleLog(1, 0, 0);
    const size_t cut = one.find(" gone at the end of its animation in step ");
    ASSERT_NE(cut, std::string::npos) << one;
    const int32_t end1 = std::stoi(one.substr(cut + 42));
    EXPECT_EQ(one, "j1 d" + Num(end1 - 2) + one.substr(cut));
    EXPECT_GT(end1, 10);
    const std::string two = SparkleLog(2, 0, 0);
    const int32_t end2 = std::stoi(two.substr(two.rfind(' ') + 1));
    EXPECT_NEAR(end2 * 2, end1, 2) << two;
    EXPECT_EQ(two, "j1 d" + Num(end2 - 2) + " gone at the end of its animation in step " + Num(end2));
    EXPECT_EQ(SparkleLog(1, 4, 8), "j1 d2 =5 d" + Num(end1 - 2 - 2) + " gone at the end of its animation in step " +
                                        Num(end1 + 5));
}

// A player taking an artefact from the floor sends a particle from the item
// to that player's place; it arrives and sets that player's flag. The second
// player of the overlay's story goes to the right-hand place.
TEST(ArtefactParticles, ATakenArtefactSendsItsParticleToTheTakersPlace) {
    for (int32_t taker : {0, 1}) {
        SCOPED_TRACE("taker " + Num(taker));
        flooritems::FloorRun run;
        auto id = std::make_shared<double>(-1);
        auto log = std::make_shared<std::string>();
        run.stage = [&run, taker](int32_t, CInstance* c) {
            for (int32_t s = 0; s < 2; ++s)
                if (CInstance* p = run.P(s)) flooritems::ReadyPlayer(p, flooritems::kX + flooritems::kApart * s, 120);
            CInstance* p = run.P(taker);
            if (!p || !run.P(0)) return run.harness.Report("no players");
            script::SetOf(c->id, var::story_ui_text, double(run.P(0)->id), 0);
            for (int32_t s = 0; s < 2; ++s)
                script::SetOf(game::object::o_MainController, var::artefacts_weight_change, 0, s);
            const double item = itemtest::MakePickup(c, itemtest::kKindGun, script::Get(p, var::x),
                                                     script::Get(p, var::y), flooritems::kAnArtefact);
            if (CInstance* i = Live(item))
                for (const VariableRefEntry* v : {&var::kick_off, &var::spd, &var::dir}) script::Set(i, *v, 0);
            script::Set(p, var::key_action, 1);
        };
        run.afterStep = [&run, id, log](int32_t frame, CInstance*) {
            constexpr int32_t first = flooritems::FloorRun::kFirst;
            if (frame < first) return;
            const std::vector<int32_t> now = gameharness::LiveInstances(kParticle);
            if (*id < 0 && now.size() == 1) {
                *id = now[0];
                *log += "made at step " + Num(frame - first + 1) + " for player " +
                        Num(script::Get(InstanceHash::Find(now[0]), var::player));
            }
            if (*id >= 0 && !Live(*id)) {
                *log += ", arrived at step " + Num(frame - first + 1) + " flags " +
                        Num(script::GetOf(game::object::o_MainController, var::artefacts_weight_change, 0)) +
                        Num(script::GetOf(game::object::o_MainController, var::artefacts_weight_change, 1));
                run.harness.Report(*log);
                run.harness.FinishAfterThisFrame();
                return;
            }
            if (CInstance* p = Live(*id)) *log += std::string(" ") + Num(std::round(script::Get(p, var::loc)));
            if (frame > first + 80) {
                run.harness.Report(*log + " still flying");
                run.harness.FinishAfterThisFrame();
            }
        };
        std::string report = run.Run(flooritems::FloorRun::kFirst + 90);
        // Made in the taker's step, it first steps on the next: that step
        // picks the path, then 50 steps of flight; it goes on the step after,
        // at its destination.
        std::string flight;
        for (int32_t loc = 1; loc <= 50; ++loc) flight += " " + Num(loc);
        EXPECT_EQ(report, "made at step 1 for player " + Num(taker) + " 0 0" + flight + ", arrived at step 53 flags " +
                              (taker == 0 ? "10" : "01") + "\n");
    }
}

// The curve on its own: at 0 the start, at the duration the destination, in
// between pulled toward the control point; elapsed time is not clamped.
TEST(ArtefactParticles, TheCurveRunsFromStartToDestinationThroughItsControlPoint) {
    struct Case {
        double sx, sy, dx, dy, ox, oy, dur, el;
    };
    const Case cases[] = {{10, 20, 110, 20, 0, 0, 50, 0},    {10, 20, 110, 20, 0, 0, 50, 50},
                          {10, 20, 110, 20, 0, 30, 50, 25},  {0, 0, 3, 4, -7, 2, 10, 5},
                          {200, 200, 318, 39, 40, -90, 50, 60}, {5, 5, 5, 5, 3, 3, 20, 10}};
    EffectRun run({"o_artefact_particles"}, 1);
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        for (const Case& k : cases)
            for (int axis : {0, 1}) {
                script::Value r;
                script::Script(c, c, r, game::row::ArtefactParticlesMovement, k.sx, k.sy, k.dx, k.dy, k.ox, k.oy,
                               k.dur, k.el, double(axis));
                run.harness.Report(P(r.Real()));
            }
        run.harness.FinishAfterThisFrame();
    };
    std::string expected;
    for (const Case& k : cases)
        for (int axis : {0, 1}) expected += P(Curve(k.sx, k.sy, k.dx, k.dy, k.ox, k.oy, k.el / k.dur, axis)) + "\n";
    EXPECT_EQ(run.Run(run.enterFrame + 2), expected);
    EXPECT_EQ(expected.substr(0, 6), "10\n20\n");
    EXPECT_EQ(expected.substr(6, 7), "110\n20\n");
}

// ---------------------------------------------------------------------------
// Radioactive donut line

// The line of slot `num` told one letter a step: a the frame advanced by a
// quarter a step-unit and written to the controller's entry, the animation
// still shown; n nothing written (the line has no slot); = paused; then
// "hidden" with the last frame written when it went.
std::string DonutLog(double dtr, int32_t pauseFrom, int32_t pauseTo, double num) {
    EffectRun run({"o_artefact_radioactive_donut_line"}, 2);
    *run.dtr = dtr;
    run.pauseFrom = pauseFrom, run.pauseTo = pauseTo;
    auto id = std::make_shared<double>(-1);
    auto log = std::make_shared<std::string>();
    auto last = std::make_shared<double>(0);
    const int32_t slot = num == 1 ? 1 : 0;  // the slot looked at
    run.setUp = [id, num, slot](int32_t, CInstance* c) {
        for (int32_t s = 0; s < 2; ++s) {
            script::SetOf(game::object::o_MainController, var::add_art_radioctive_donut_show, s == slot ? 1 : 0, s);
            script::SetOf(game::object::o_MainController, var::add_art_radioctive_donut_frame, s == slot ? 0 : -9, s);
        }
        *id = Make(c, 322, 7, -999, kDonutLine);
        script::SetOf(int32_t(*id), var::num, num);
    };
    run.afterStep = [&run, id, log, last, dtr, slot](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        if (step < 1) return;
        const double shown = script::GetOf(game::object::o_MainController, var::add_art_radioctive_donut_show, slot);
        const double written = script::GetOf(game::object::o_MainController, var::add_art_radioctive_donut_frame, slot);
        const double other =
            script::GetOf(game::object::o_MainController, var::add_art_radioctive_donut_frame, 1 - slot);
        CInstance* line = Live(*id);
        if (!line || step > 60) {
            run.harness.Report(Runs(*log) + (line ? " still there" : " hidden " + Num(shown) + " at " + R(written)));
            run.harness.FinishAfterThisFrame();
            return;
        }
        const double current = script::Get(line, var::current_frame);
        char c = '?';
        if (run.PausedAt(step) && current == *last)
            c = '=';
        else if (std::fabs(current - (*last + 0.25 * dtr)) < 1e-9 && written == current && shown == 1 && other == -9)
            c = 'a';
        else if (current == 0 && written == 0 && shown == 1)
            c = 'n';
        *log += c;
        *last = current;
    };
    std::string report = run.Run(run.enterFrame + 70);
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
}

// A quarter frame a step-unit up to 6.75 (6.5 at dtr 2), hidden on the step
// that would reach 7; paused it holds; a line without a slot (none set, or
// a number naming no player slot) never ends and never writes.
TEST(RadioactiveDonutLine, PlaysItsSlotsAnimationAndHidesItBeforeFrameSeven) {
    EXPECT_EQ(DonutLog(1, 0, 0, 1), "a27 hidden 0 at 6.75");
    EXPECT_EQ(DonutLog(2, 0, 0, 1), "a13 hidden 0 at 6.5");
    EXPECT_EQ(DonutLog(1, 4, 8, 0), "a3 =5 a24 hidden 0 at 6.75");
    for (double num : {-1.0, 4.0, 1e12}) EXPECT_EQ(DonutLog(1, 0, 0, num), "n60 still there") << num;
}

// A hit on a player holding donuts makes the line at that player's place on
// the overlay, for that player's slot, and shows the animation from frame 0.
TEST(RadioactiveDonutLine, AHitOnADonutHolderStartsTheLineOfItsSlot) {
    EffectRun run({"o_artefact_radioactive_donut_line"}, 2);
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = Stand(run, 1, 200, 150);
        Stand(run, 0, 100, 150);
        if (!p) return run.harness.Report("no player");
        script::Set(p, var::story_id, 1);
        script::Set(p, var::player_lives, 3);
        const int32_t pn = int32_t(script::Get(p, var::player_number));
        script::SetGlobal(var::artefact_radioactive_donut, 1, pn);
        script::SetGlobal(var::artefacts_weight, 2, pn);
        script::SetOf(game::object::o_MainController, var::add_art_radioctive_donut_show, 0, 1);
        script::Value r;
        script::Script(c, c, r, game::row::HitPlayer, double(p->id), 1, 0, 0, 0, -1, "test", 0, -1);
    };
    run.afterStep = [&run](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        if (step < 1) return;
        std::string line = Num(step) + ":";
        for (int32_t id : gameharness::LiveInstances(kDonutLine)) {
            CInstance* l = InstanceHash::Find(id);
            line += " line at " + R(script::Get(l, var::x)) + "," + R(script::Get(l, var::y)) + " num " +
                    Num(script::Get(l, var::num)) + " frame " + R(script::Get(l, var::current_frame));
        }
        line += " shown " + Num(script::GetOf(game::object::o_MainController, var::add_art_radioctive_donut_show, 1)) +
                " at " + R(script::GetOf(game::object::o_MainController, var::add_art_radioctive_donut_frame, 1));
        run.harness.Report(line);
        if (step == 2) run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(run.enterFrame + 4),
              "1: line at 322,7 num 1 frame 0.25 shown 1 at 0.25\n2: line at 322,7 num 1 frame 0.5 shown 1 at 0.5\n");
}

// ---------------------------------------------------------------------------
// Artefact fumes

// A fume told one letter a step: r risen by its speed a step-unit, swaying
// around its column by the height risen before the step, the speed slowed
// by 7 % a step-unit to no less than 0.2, fully opaque; R the same, fading
// over its last 5 pixels; = paused; "gone" when destroyed.
std::string FumeLog(double dtr, int32_t pauseFrom, int32_t pauseTo) {
    EffectRun run({"o_artefact_fumes"}, 1);
    *run.dtr = dtr;
    run.pauseFrom = pauseFrom, run.pauseTo = pauseTo;
    run.harness.SetSeed(5);
    auto id = std::make_shared<double>(-1);
    auto log = std::make_shared<std::string>();
    auto was = std::make_shared<std::vector<double>>();  // y, speed
    run.setUp = [id, was](int32_t, CInstance* c) {
        *id = Make(c, 200, 150, -10, kFumes);
        CInstance* f = Live(*id);
        *was = {150, f ? script::Get(f, var::spd) : 0};
    };
    run.afterStep = [&run, id, log, was, dtr](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        if (step < 1) return;
        CInstance* f = Live(*id);
        if (!f || step > 200) {
            run.harness.Report(Runs(*log) + (f ? " still there" : " gone"));
            run.harness.FinishAfterThisFrame();
            return;
        }
        using script::Get;
        const double y = Get(f, var::y), spd = Get(f, var::spd), x = Get(f, var::x), a = Get(f, var::image_alpha);
        const double risen = 150 - (*was)[0];
        char c = '?';
        if (run.PausedAt(step) && y == (*was)[0] && spd == (*was)[1]) {
            c = '=';
        } else {
            const bool rose = std::fabs(y - ((*was)[0] - (*was)[1] * dtr)) < 1e-3;
            const bool sways = std::fabs(x - (200 + std::sin(risen * risen * 0.01) * 5)) < 1e-3;
            const bool slows = std::fabs(spd - std::max(0.2, (*was)[1] * std::pow(0.93, dtr))) < 1e-6;
            if (rose && sways && slows && a == 1 && risen <= 20) c = 'r';
            if (rose && sways && slows && risen > 20 && std::fabs(a - (1 - (risen - 20) * 0.2)) < 1e-4) c = 'R';
        }
        *log += c;
        *was = {y, spd};
    };
    std::string report = run.Run(run.enterFrame + 210);
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
}

// It rises 25 pixels in 112 to 117 steps at dtr 1 (about half at dtr 2),
// opaque up to 20 pixels and fading over the last 5, and goes on the first
// step that finds it 25 or more above its start; paused it holds.
TEST(ArtefactFumes, RisesSwayingAndFadesOverItsLastFivePixels) {
    const std::string one = FumeLog(1, 0, 0);
    SCOPED_TRACE(one);
    ASSERT_EQ(one.substr(0, 1), "r");
    const int32_t opaque = std::stoi(one.substr(1, one.find(' ') - 1));
    const int32_t fading = std::stoi(one.substr(one.find(" R") + 2));
    EXPECT_EQ(one, "r" + Num(opaque) + " R" + Num(fading) + " gone");
    // The last step of rise leaves it 25 or more up: it goes on the next.
    EXPECT_GE(opaque + fading + 1, 112);
    EXPECT_LE(opaque + fading + 1, 117);
    // 5 pixels at the slowest 0.2 a step: 25 steps of fading, give or take one.
    EXPECT_NEAR(fading, 25, 1);
    const std::string two = FumeLog(2, 0, 0);
    const int32_t opaque2 = std::stoi(two.substr(1, two.find(' ') - 1));
    const int32_t fading2 = std::stoi(two.substr(two.find(" R") + 2));
    EXPECT_EQ(two, "r" + Num(opaque2) + " R" + Num(fading2) + " gone");
    EXPECT_NEAR((opaque2 + fading2) * 2, opaque + fading, 3);
    EXPECT_EQ(FumeLog(1, 10, 14), "r9 =5 r" + Num(opaque - 9) + " R" + Num(fading) + " gone");
}

// Three fumes in ten show frame 0 or 1, the rest 2 to 4; each starts at 0.5
// to 0.6 pixels a step, unanimated, in the column it was made in.
TEST(ArtefactFumes, ThreeInTenShowTheFirstTwoFrames) {
    EffectRun run({"o_artefact_fumes"}, 1);
    run.harness.SetSeed(9);
    run.setUp = [&run](int32_t, CInstance* c) {
        int32_t low = 0, high = 0, bad = 0;
        for (int32_t i = 0; i < 1000; ++i) {
            CInstance* f = Live(Make(c, 100 + i % 50, 150, -10, kFumes));
            if (!f) continue;
            using script::Get;
            const double frame = Get(f, var::image_index), spd = Get(f, var::spd);
            (frame == 0 || frame == 1 ? low : high) += frame >= 0 && frame <= 4 && frame == std::round(frame);
            if (!(spd >= 0.5 && spd <= 0.6) || Get(f, var::delta_image_speed) != 0 ||
                Get(f, var::start_x) != Get(f, var::x) || Get(f, var::start_y) != 150 || Get(f, var::spd_x) != 1)
                ++bad;
        }
        run.harness.Report("low " + Num(low >= 250 && low <= 350 ? 1 : 0) + " all " + Num(low + high) + " bad " +
                           Num(bad));
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(run.enterFrame + 2), "low 1 all 1000 bad 0\n");
}

// An artefact lying in the level gives off a fume every half second, 3
// pixels above it and up to 5 to either side, just in front of it.
TEST(ArtefactFumes, ALyingArtefactGivesOffOneEveryHalfSecond) {
    EffectRun run({"o_artefact_fumes"}, 1);
    run.harness.SetSeed(3);
    auto item = std::make_shared<double>(-1);
    auto made = std::make_shared<std::string>();
    run.harness.WatchEvent(game::event::o_artefact_fumes_Create_0, [&run, item, made](CInstance* self, CInstance*) {
        CInstance* i = Live(*item);
        if (!self || !i) return;
        using script::Get;
        const double dx = Get(self, var::x) - Get(i, var::x);
        const bool placed = dx >= -5 && dx <= 5 && dx == std::round(dx) && Get(self, var::y) == Get(i, var::y) - 3 &&
                            Get(self, var::depth) == Get(i, var::depth) - 1;
        *made += " " + Num(run.Since(run.harness.FramesStarted() - 1)) + (placed ? "" : " misplaced");
    });
    run.setUp = [&run, item](int32_t, CInstance* c) {
        Stand(run, 0, 60, 60);
        *item = itemtest::MakePickup(c, itemtest::kKindArtefact, 240, 150);
    };
    run.afterStep = [&run, made](int32_t frame, CInstance*) {
        if (run.Since(frame) < 100) return;
        run.harness.Report("fumes at" + *made + " live " + Num(Count(kFumes)));
        run.harness.FinishAfterThisFrame();
    };
    const std::string report = run.Run(run.enterFrame + 102);
    SCOPED_TRACE(report);
    EXPECT_EQ(report.find("misplaced"), std::string::npos);
    std::vector<int32_t> at;
    for (size_t pos = 8; pos < report.size() && report.compare(pos, 5, " live") != 0;) {
        const size_t next = report.find(' ', pos + 1);
        at.push_back(std::stoi(report.substr(pos + 1, next - pos - 1)));
        pos = next;
    }
    ASSERT_GE(at.size(), 3u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 30, 1);
    // A fume lives over 100 steps: none of them has gone yet.
    EXPECT_NE(report.find(" live " + Num(double(at.size()))), std::string::npos);
}

}  // namespace world_effects_artefacts
