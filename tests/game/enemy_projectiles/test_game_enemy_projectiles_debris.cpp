// Enemy projectiles: the debris pieces the enemies and their shots throw out,
// and the events of the whole family of enemy projectiles, effects, shadows
// and ground marks, each running its one script. Pieces are made as their
// creators make them (instance_create_depth, nothing set afterwards) in a
// running level with players, and step by their own events and the shared
// hop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "tests/game/common/ObjectEventsSupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace enemy_projectiles_debris {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

using gametest::Alive;
using gametest::Live;
using gametest::Arg;
inline double Make(CInstance* c, double x, double y, double depth, const char* object) {
    return Call(c, "instance_create_depth", {x, y, depth, double(Object_FindIndex(object))});
}

// --- The thirteen pieces ------------------------------------------------------------

struct Member {
    const char* object;
    bool jitters;  // the muck fly's pieces start where the fly died
    double xLow, xHigh, yLow, yHigh;
    bool spins;
    bool lookFirst;  // picks its look before its spin
    std::vector<double> looks;
    double spdLow, spdHigh, bounces, hop, riseLow, riseHigh, removes, shrinkLow, shrinkHigh;
};
const std::vector<Member>& Members() {
    static const std::vector<Member> members = {
        {"o_zit_egg_part", true, -6, 6, -6, 6, true, false, {1671, 1672, 1673, 1674}, 0.2, 0.4, 2, 28, 0.9, 0.92, 0,
         0.03, 0.03},
        {"o_jut_explosion_part", true, -6, 6, -6, 6, true, false, {1732, 1733, 1734, 1735}, 0.2, 0.4, 2, 28, 0.9,
         0.92, 0, 0.03, 0.03},
        {"o_pin_part", true, -5, 5, -5, 5, true, false, {1833, 1834, 1835, 1836}, 0.2, 0.4, 2, 28, 0.9, 0.92, 0, 0.03,
         0.03},
        {"o_fat_fly_part", true, -6, 6, -6, 6, true, false, {1692, 1693, 1694, 1695, 1696}, 0.2, 0.4, 2, 28, 0.9,
         0.92, 0, 0.03, 0.03},
        {"o_snapper_body_part", true, -5, 5, -5, 5, true, false, {1821, 1822, 1823}, 0.2, 0.4, 2, 28, 0.9, 0.92, 0,
         0.03, 0.03},
        {"o_muck_fly_part", false, 0, 0, 0, 0, true, true, {1876, 1877, 1878}, 0.4, 0.6, 1, 20, 0.9, 0.92, 1, 0.02,
         0.02},
        {"o_worm_projectile_part", true, -2, 2, -2, 2, false, false, {1747, 1748}, 0.3, 0.8, 1, 14, 0.9, 0.92, 1,
         0.02, 0.03},
        {"o_worm_projectile_puddle_part", true, -6, 6, -6, 6, false, false, {1747, 1748}, 0.2, 0.4, 1, 21, 0.9, 0.92,
         1, 0.02, 0.02},
        {"o_puffus_bubble", true, -6, 6, -6, 6, false, false, {1787, 1788}, 0.2, 0.9, 1, 21, 0.9, 0.95, 1, 0.02,
         0.02},
        {"o_worm_explosion_part", true, -6, 6, -8, 4, false, false, {1757, 1758}, 0.5, 0.9, 1, 28, 0.9, 0.94, 1,
         0.012, 0.02},
        {"o_snapper_drop", true, -5, 5, -5, 5, false, false, {1824, 1825, 1826}, 0.5, 0.9, 1, 28, 0.9, 0.94, 1, 0.012,
         0.02},
        {"o_worm_ground_part", true, -5, 5, -5, 5, false, false, {1754, 1755, 1756}, 0.5, 0.9, 1, 3.5, 0.96, 0.98, 0,
         0.02, 0.02},
        {"o_snapper_dirt_part", true, -5, 5, -5, 5, false, false, {1818, 1819, 1820}, 0.5, 0.9, 1, 3.5, 0.96, 0.98, 0,
         0.02, 0.02},
    };
    return members;
}
inline const Member* MemberOf(const CInstance* self) {
    if (!self) return nullptr;
    for (const Member& m : Members())
        if (self->objectIndex == Object_FindIndex(m.object)) return &m;
    return nullptr;
}

// What a piece was made with: its offset from where it was made, its spin,
// its look and the eight settings its hop was handed.
struct Made {
    double dx = 0, dy = 0, spin = 0, look = 0, pauseStarted = -1;
    std::vector<double> hop;
};
inline std::string Differences(const Made& got, const Made& want, bool spins) {
    std::string out;
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-12; };
    if (!same(got.dx, want.dx) || !same(got.dy, want.dy))
        out += " offset " + Num(got.dx) + "," + Num(got.dy) + " not " + Num(want.dx) + "," + Num(want.dy);
    if (spins && !same(got.spin, want.spin)) out += " spin " + Num(got.spin) + " not " + Num(want.spin);
    if (!same(got.look, want.look)) out += " look " + Num(got.look) + " not " + Num(want.look);
    if (got.pauseStarted != 0) out += " pause_started " + Num(got.pauseStarted);
    if (got.hop.size() != want.hop.size()) return out + " hop with " + std::to_string(got.hop.size()) + " settings";
    for (size_t i = 0; i < want.hop.size(); ++i)
        if (!same(got.hop[i], want.hop[i])) out += " setting " + std::to_string(i) + " " + Num(got.hop[i]) + " not " +
                                                   Num(want.hop[i]);
    return out;
}

// The draws of a piece's set-up for a seed, in the order its kind makes them.
inline Made DrawnFor(CInstance* c, const Member& m, double seed) {
    Made want;
    Call(c, "random_set_seed", {seed});
    if (m.jitters) {
        want.dx = Call(c, "irandom_range", {m.xLow, m.xHigh});
        want.dy = Call(c, "irandom_range", {m.yLow, m.yHigh});
    }
    if (m.lookFirst) want.look = Call(c, "choose", m.looks);
    if (m.spins) {
        const double sign = Call(c, "choose", {-1, 1});
        want.spin = sign * Call(c, "irandom_range", {4, 10});
    }
    if (!m.lookFirst) want.look = Call(c, "choose", m.looks);
    const double dir = Call(c, "irandom", {360});
    const double spd = Call(c, "random_range", {m.spdLow, m.spdHigh});
    const double rise = Call(c, "random_range", {m.riseLow, m.riseHigh});
    const double fall = Call(c, "random_range", {1.08, 1.12});
    const double shrink =
        m.shrinkLow == m.shrinkHigh ? m.shrinkLow : Call(c, "random_range", {m.shrinkLow, m.shrinkHigh});
    want.hop = {dir, spd, m.bounces, m.hop, rise, fall, m.removes, shrink};
    want.pauseStarted = 0;
    return want;
}

// For each kind, pieces made one by one after seeding the generator: each is
// exactly what its kind's draws give for that seed (jitter, spin sign first
// and then its size, look, then the hop's settings in the order direction,
// speed, rise, fall and, where it is drawn, shrink), and over the seeds every
// look of the kind turns up and spins go both ways.
TEST(EnemyDebrisParts, EachPieceIsSetUpAsItsKindsDrawsGiveForTheSeed) {
    constexpr int32_t kSeeds = 30;
    constexpr double kX = 240, kY = 150;
    enemytest::EnemyRun run;
    auto made = std::make_shared<std::map<int32_t, Made>>();
    run.harness.WatchScript(game::row::BounceParticlesCreate,
                            [made](CInstance* self, CInstance*, int argc, ScriptValue** a) {
                                if (!MemberOf(self)) return;
                                Made& m = (*made)[self->id];
                                for (int i = 0; i < argc; ++i) m.hop.push_back(Arg(argc, a, i));
                            });
    run.beforeStep = [&run, made](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (const Member& m : Members()) {
            std::string faults;
            std::set<double> looks;
            std::set<double> spins;
            for (int32_t seed = 1; seed <= kSeeds; ++seed) {
                Call(c, "random_set_seed", {double(seed)});
                const double id = Make(c, kX, kY, 0, m.object);
                CInstance* p = Live(id);
                if (!p) {
                    faults += " seed " + std::to_string(seed) + ": not made";
                    continue;
                }
                Made& got = (*made)[p->id];
                got.dx = script::Get(p, var::x) - kX;
                got.dy = script::Get(p, var::y) - kY;
                got.spin = script::Get(p, var::rot_speed);
                got.look = script::Get(p, var::sprite_index);
                got.pauseStarted = script::Get(p, var::pause_started);
                const std::string off = Differences(got, DrawnFor(c, m, seed), m.spins);
                if (!off.empty()) faults += " seed " + std::to_string(seed) + ":" + off;
                looks.insert(got.look);
                if (m.spins) spins.insert(got.spin > 0 ? 1 : -1);
                Call(p, "instance_destroy", {});
            }
            std::string line = std::string(m.object) + ": " + (faults.empty() ? "as drawn" : faults);
            line += looks.size() == m.looks.size() ? ", every look" : ", " + std::to_string(looks.size()) + " looks";
            if (m.spins) line += spins.size() == 2 ? ", both spins" : ", one spin";
            run.harness.Report(line);
        }
        run.harness.FinishAfterThisFrame();
    };
    std::string expected;
    for (const Member& m : Members())
        expected += std::string(m.object) + ": as drawn, every look" + (m.spins ? ", both spins" : "") + "\n";
    EXPECT_EQ(run.Run(6), expected);
}

// Over many pieces of each kind the set-up stays in its bounds: whole-pixel
// jitter within the kind's box (none for the muck fly, the worm's burst
// reaching 8 up and 4 down), a spin of 4 to 10 either way and never 0, a
// whole direction from 0 to 360 and the ranges of the hop's settings.
TEST(EnemyDebrisParts, ThePiecesSetUpStaysWithinTheirKindsBounds) {
    constexpr double kX = 200, kY = 140;
    enemytest::EnemyRun run;
    run.harness.SetSeed(5);
    auto hops = std::make_shared<std::map<int32_t, std::vector<double>>>();
    run.harness.WatchScript(game::row::BounceParticlesCreate,
                            [hops](CInstance* self, CInstance*, int argc, ScriptValue** a) {
                                if (!MemberOf(self)) return;
                                for (int i = 0; i < argc; ++i) (*hops)[self->id].push_back(Arg(argc, a, i));
                            });
    run.beforeStep = [&run, hops](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (const Member& m : Members()) {
            double loX = 99, hiX = -99, loY = 99, hiY = -99;
            std::string faults;
            for (int32_t k = 0; k < 150; ++k) {
                CInstance* p = Live(Make(c, kX, kY, 0, m.object));
                if (!p) continue;
                const double dx = script::Get(p, var::x) - kX, dy = script::Get(p, var::y) - kY;
                loX = std::min(loX, dx), hiX = std::max(hiX, dx), loY = std::min(loY, dy), hiY = std::max(hiY, dy);
                if (dx != std::floor(dx) || dy != std::floor(dy)) faults += " part pixel";
                const double spin = std::fabs(script::Get(p, var::rot_speed));
                if (m.spins && (spin < 4 || spin > 10 || spin != std::floor(spin))) faults += " spin " + Num(spin);
                const std::vector<double>& h = (*hops)[p->id];
                const auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
                if (h.size() != 8 || !in(h[0], 0, 360) || h[0] != std::floor(h[0]) || !in(h[1], m.spdLow, m.spdHigh) ||
                    h[2] != m.bounces || h[3] != m.hop || !in(h[4], m.riseLow, m.riseHigh) || !in(h[5], 1.08, 1.12) ||
                    h[6] != m.removes || !in(h[7], m.shrinkLow, m.shrinkHigh))
                    faults += " settings";
                Call(p, "instance_destroy", {});
            }
            run.harness.Report(std::string(m.object) + ": x " + Num(loX) + ".." + Num(hiX) + ", y " + Num(loY) + ".." +
                               Num(hiY) + (faults.empty() ? "" : faults.substr(0, 80)));
        }
        run.harness.FinishAfterThisFrame();
    };
    std::string expected;
    for (const Member& m : Members())
        expected += std::string(m.object) + ": x " + Num(m.xLow) + ".." + Num(m.xHigh) + ", y " + Num(m.yLow) + ".." +
                    Num(m.yHigh) + "\n";
    EXPECT_EQ(run.Run(6), expected);
}

// One piece of each kind through three moving steps at the full frame time,
// three paused steps and three moving steps at half the frame time: moving,
// it is un-paused and hops once a step, and a spinning piece turns by its
// spin times the frame time; paused, it is frozen once a step and nothing of
// it changes (place, scale, angle); afterwards it goes on from where it was.
TEST(EnemyDebrisParts, APausedPieceHoldsStillAndASpinningPieceTurnsByTheFrameTime) {
    constexpr int32_t kMade = 5, kPauseFrom = 8, kPauseTo = 11, kLast = 13;
    enemytest::EnemyRun run;
    run.harness.SetSeed(11);
    struct Piece {
        double id = -1;
        std::string log;
        double angle = 0, x = 0, y = 0, scale = 0;
    };
    auto pieces = std::make_shared<std::vector<Piece>>();
    const auto find = [pieces](CInstance* self) -> Piece* {
        for (Piece& p : *pieces)
            if (self && p.id == self->id) return &p;
        return nullptr;
    };
    const auto stepDtr = [](int32_t frame) { return frame >= kPauseTo ? 0.5 : 1.0; };
    for (const Member& m : Members()) {
        const int32_t row = gametest::Row(std::string("tsl_Object_") + m.object + "_Step_0");
        run.harness.WatchEvent(row, [pieces, find, stepDtr, &run](CInstance* self, CInstance*) {
            Piece* p = find(self);
            if (!p) return;
            script::SetGlobal(var::dtr, stepDtr(run.harness.FramesStarted() - 1));
            p->angle = script::Get(self, var::image_angle);
            p->x = script::Get(self, var::x);
            p->y = script::Get(self, var::y);
            p->scale = script::Get(self, var::image_xscale);
        });
    }
    const auto note = [find](const char* what) {
        return [find, what](CInstance* self, CInstance*, int, ScriptValue**) {
            if (Piece* p = find(self)) p->log += what;
        };
    };
    run.harness.WatchScript(game::row::PauseGame, note("P"));
    run.harness.WatchScript(game::row::UnpauseGame, note("U"));
    run.harness.WatchScript(game::row::BounceParticles, note("H"));
    run.beforeStep = [pieces](int32_t frame, CInstance* c) {
        script::SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
        if (frame != kMade) return;
        for (const Member& m : Members()) {
            Piece p;
            p.id = Make(c, 240, 120, 0, m.object);
            pieces->push_back(p);
        }
    };
    run.afterStep = [&run, pieces, stepDtr](int32_t frame, CInstance*) {
        if (frame < kMade) return;
        for (size_t k = 0; k < pieces->size(); ++k) {
            Piece& p = (*pieces)[k];
            CInstance* self = Live(p.id);
            if (!self) {
                p.log += " gone";
                continue;
            }
            const double spin = script::Get(self, var::rot_speed);
            const double turned = script::Get(self, var::image_angle) - p.angle;
            const bool still = script::Get(self, var::x) == p.x && script::Get(self, var::y) == p.y &&
                               script::Get(self, var::image_xscale) == p.scale;
            if (std::fabs(turned) < 1e-9)
                p.log += still ? "=" : "~";
            else if (Members()[k].spins && std::fabs(turned - spin * stepDtr(frame)) < 1e-9)
                p.log += stepDtr(frame) == 1 ? "T" : "t";
            else
                p.log += "?" + Num(turned);
            p.log += " ";
        }
        if (frame != kLast) return;
        for (size_t k = 0; k < pieces->size(); ++k)
            run.harness.Report(std::string(Members()[k].object) + ": " + (*pieces)[k].log);
        run.harness.FinishAfterThisFrame();
    };
    // Each step: the calls on the piece, then T/t: turned by its spin at
    // dtr 1/0.5, ~: moved without turning, =: nothing changed.
    std::string expected;
    for (const Member& m : Members()) {
        const std::string move = m.spins ? "UHT " : "UH~ ", slow = m.spins ? "UHt " : "UH~ ";
        expected += std::string(m.object) + ": " + move + move + move + "P= P= P= " + slow + slow + slow + "\n";
    }
    EXPECT_EQ(run.Run(kLast + 2), expected);
}

// Through the real start-up: four pop-up enemies killed through the combat
// rules, each throws out its own pieces from where it dies (the egg five,
// the worm 5 to 8, the jut 3 to 5, the pin 5 to 7), each piece within its
// kind's jitter of that point with one of its kind's looks, and the pieces
// hop away and are all gone a while later.
TEST(EnemyDebrisParts, KilledPopUpEnemiesThrowTheirPiecesWhichHopAwayAndGo) {
    struct Kind {
        double type;
        const char* piece;
        int32_t least, most;
    };
    const std::vector<Kind> kinds = {{0, "o_zit_egg_part", 5, 5},
                                     {1, "o_worm_explosion_part", 5, 8},
                                     {2, "o_jut_explosion_part", 3, 5},
                                     {3, "o_pin_part", 5, 7}};
    constexpr int32_t kKill = 8, kLast = 240;
    staticenemytest::StaticRun run;
    run.harness.SetSeed(3);
    struct Seen {
        std::vector<double> enemies;
        std::vector<std::pair<double, double>> at;  // where each died
        std::map<std::string, std::vector<double>> pieces;
        std::string faults;
        int32_t goneBy = -1;
        std::shared_ptr<playertest::SpawnAsGenerator> generator;
    };
    auto seen = std::make_shared<Seen>();
    run.harness.WatchScript(game::row::BounceParticlesCreate, [seen, &kinds](CInstance* self, CInstance*, int,
                                                                             ScriptValue**) {
        const Member* m = MemberOf(self);
        if (!m) return;
        seen->pieces[m->object].push_back(self->id);
        for (size_t k = 0; k < kinds.size(); ++k) {
            if (std::string(kinds[k].piece) != m->object || k >= seen->at.size()) continue;
            const double dx = script::Get(self, var::x) - seen->at[k].first;
            const double dy = script::Get(self, var::y) - seen->at[k].second;
            if (dx < m->xLow || dx > m->xHigh || dy < m->yLow || dy > m->yHigh)
                seen->faults += std::string(" ") + m->object + " off by " + Num(dx) + "," + Num(dy);
            const double look = script::Get(self, var::sprite_index);
            if (std::find(m->looks.begin(), m->looks.end(), look) == m->looks.end())
                seen->faults += std::string(" ") + m->object + " look " + Num(look);
        }
    });
    run.setUp = [seen, &kinds](int32_t, CInstance* c) {
        // What a death reads of the run besides the enemy: the generator,
        // the enemy log's counts and the loot's state.
        seen->generator = std::make_shared<playertest::SpawnAsGenerator>();
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t entry = 0; entry < 34; ++entry)
                script::Set(c, var::col_enm, 0, script::Element(row, entry));
        for (int32_t n = 0; n < 4; ++n) script::SetGlobal(var::artefact_surprise, 0, n);
        script::SetGlobal(var::artefact_drop_adjusted, 2);
        script::SetGlobal(var::rng_artefacts, 0);
        script::SetGlobal(var::artefact_sand, 0);
        script::SetGlobal(var::tutorial, 0);
        script::SetGlobal(var::level_number, 1);
        for (size_t k = 0; k < kinds.size(); ++k)
            seen->enemies.push_back(staticenemytest::Make(c, kinds[k].type, 120 + 80 * double(k), 150));
    };
    run.beforeStep = [seen](int32_t frame, CInstance* c) {
        if (frame != kKill) return;
        for (double id : seen->enemies) {
            CInstance* e = staticenemytest::Find(id);
            seen->at.emplace_back(e ? script::Get(e, var::x) : -999, e ? script::Get(e, var::y) : -999);
            script::Value r;
            if (e) script::Script(c, c, r, game::row::HitStaticEnemy, id, 99, 0, 0, 0, -1);
        }
    };
    run.afterStep = [&run, seen, &kinds](int32_t frame, CInstance*) {
        if (frame <= kKill) return;
        int32_t live = 0;
        for (const auto& [object, ids] : seen->pieces)
            for (double id : ids) live += Alive(id);
        if (live == 0 && seen->goneBy < 0 && !seen->pieces.empty()) seen->goneBy = frame;
        if (frame != kLast) return;
        for (const Kind& k : kinds) {
            const size_t n = seen->pieces[k.piece].size();
            const bool counted = int32_t(n) >= k.least && int32_t(n) <= k.most;
            run.harness.Report(std::string(k.piece) + ": " +
                               (counted ? "as many as its enemy throws" : std::to_string(n)));
        }
        run.harness.Report(seen->faults.empty() ? "each near its enemy with its kind's look" : seen->faults);
        const bool inTime = seen->goneBy > kKill + 5 && seen->goneBy < kLast;
        run.harness.Report(inTime ? "all gone in time" : "gone by " + std::to_string(seen->goneBy));
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(kLast + 2),
              "o_zit_egg_part: as many as its enemy throws\n"
              "o_worm_explosion_part: as many as its enemy throws\n"
              "o_jut_explosion_part: as many as its enemy throws\n"
              "o_pin_part: as many as its enemy throws\n"
              "each near its enemy with its kind's look\n"
              "all gone in time\n");
}

// --- The family's events ------------------------------------------------------------

// The effect objects: a wall, ground or hit flash that plays once and goes.
const std::vector<const char*>& EffectObjects() {
    static const std::vector<const char*> effects = {
        "o_turnip_bullet_wall",         "o_fake_penguin_bullet_wall",        "o_crystal_snail_bullet_wall",
        "o_scarlet_bullet_wall",        "o_jut_explosion",                   "o_puffus_bullet_hit",
        "o_puffus_bullet_hit_wall",     "o_spur_bullet_hit",                 "o_dart_bullet_hit_wall",
        "o_lump_splash",                "o_rat_bullet_hit_wall",             "o_rat_bullet_hit_ground",
        "o_spark_slug_bullet_hit_wall", "o_snowball_spider_bullet_hit_wall", "o_stack_hit_fx",
        "o_moss_projectile_wall"};
    return effects;
}
// The ground marks and the family's common object: nothing of their own.
const std::vector<const char*>& WithoutEventsOfTheirOwn() {
    static const std::vector<const char*> marks = {"o_worm_ground", "o_puffus_puddle", "o_pin_ground",
                                                   "o_enemy_bullet"};
    return marks;
}

// Each object with the scripts its events run, by event ("Create_0",
// "Step_0", "Alarm_0", "Draw_0", "Destroy_0", "Other_7").
struct Binding {
    const char* object;
    std::vector<std::pair<const char*, const char*>> events;
};
const std::vector<Binding>& Bindings() {
    static const std::vector<Binding> bindings = [] {
        std::vector<Binding> b = {
            {"o_turnip_bullet", {{"Create_0", "TurnipBulletCreate"}, {"Step_0", "TurnipBullet"}}},
            {"o_fake_penguin_bullet", {{"Create_0", "FakePenguinBulletCreate"}, {"Step_0", "FakePenguinBullet"}}},
            {"o_crystal_snail_bullet", {{"Create_0", "CrystalSnailBulletCreate"}, {"Step_0", "CrystalSnailBullet"}}},
            {"o_fat_fly_part", {{"Create_0", "FatFlyPartCreate"}, {"Step_0", "FatFlyPart"}}},
            {"o_zit_egg_part", {{"Create_0", "ZitEggPartCreate"}, {"Step_0", "ZitEggPart"}}},
            {"o_inv_frog_projectile", {{"Create_0", "InvFrogProjectileCreate"}, {"Step_0", "InvFrogProjectile"}}},
            {"o_inv_frog_projectile_explode",
             {{"Create_0", "InvFrogProjectileExplodeCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
            {"o_inv_frog_projectile_explode_wall",
             {{"Create_0", "InvFrogProjectileExplodeWallCreate"},
              {"Step_0", "PauseStep"},
              {"Other_7", "AnimationEnd"}}},
            {"o_inv_frog_feet",
             {{"Create_0", "InvFrogFeetCreate"}, {"Step_0", "InvFrogFeet"}, {"Alarm_0", "InvFrogFeetAlarm0"}}},
            {"o_scarlet_bullet", {{"Create_0", "ScarletBulletCreate"}, {"Step_0", "ScarletBullet"}}},
            {"o_spawner_egg",
             {{"Create_0", "SpawnerEggCreate"}, {"Step_0", "PauseStep"}, {"Alarm_0", "SpawnerEggAlarm0"},
              {"Other_7", "SpawnerEggEnd"}}},
            {"o_worm_projectile", {{"Create_0", "WormProjectileCreate"}, {"Step_0", "WormProjectile"}}},
            {"o_worm_projectile_part", {{"Create_0", "WormProjectilePartCreate"}, {"Step_0", "WormProjectilePart"}}},
            {"o_worm_projectile_puddle_part",
             {{"Create_0", "WormProjectilePuddlePartCreate"}, {"Step_0", "WormProjectilePuddlePart"}}},
            {"o_worm_projectile_puddle",
             {{"Create_0", "WormProjectilePuddleCreate"}, {"Step_0", "WormProjectilePuddle"},
              {"Alarm_0", "WormProjectilePuddleAlarm0"}}},
            {"o_worm_ground_part", {{"Create_0", "WormGroundPartCreate"}, {"Step_0", "WormGroundPart"}}},
            {"o_worm_explosion_part", {{"Create_0", "WormExplosionPartCreate"}, {"Step_0", "WormExplosionPart"}}},
            {"o_jut_explosion_part", {{"Create_0", "JutExplosionPartCreate"}, {"Step_0", "JutExplosionPart"}}},
            {"o_jut_lightning",
             {{"Create_0", "JutLightningCreate"}, {"Step_0", "JutLightning"}, {"Draw_0", "JutLightningDraw"}}},
            {"o_puffus_bullet", {{"Create_0", "PuffusBulletCreate"}, {"Step_0", "PuffusBullet"}}},
            {"o_puffus_bubble", {{"Create_0", "PuffusBubbleCreate"}, {"Step_0", "PuffusBubble"}}},
            {"o_foofoo_target", {{"Create_0", "FoofooTargetCreate"}, {"Step_0", "FoofooTarget"}}},
            {"o_spur_bullet", {{"Create_0", "SpurBulletCreate"}, {"Step_0", "SpurBullet"}}},
            {"o_snapper_dirt_part", {{"Create_0", "SnapperDritPartCreate"}, {"Step_0", "SnapperDritPart"}}},
            {"o_snapper_body_part", {{"Create_0", "SnapperBodyPartCreate"}, {"Step_0", "SnapperBodyPart"}}},
            {"o_snapper_drop", {{"Create_0", "SnapperDropCreate"}, {"Step_0", "SnapperDrop"}}},
            {"o_pin_part", {{"Create_0", "PinPartCreate"}, {"Step_0", "PinPart"}}},
            {"o_pin_spike",
             {{"Create_0", "PinSpikeCreate"}, {"Step_0", "PinSpike"}, {"Destroy_0", "PinSpikeDestroy"},
              {"Alarm_0", "PinSpikeAlarm0"}, {"Other_7", "PinSpikeEnd"}}},
            {"o_dart_bullet", {{"Create_0", "DartBulletCreate"}, {"Step_0", "DartBullet"}}},
            {"o_pinky_bullet",
             {{"Create_0", "PinkyBulletCreate"}, {"Step_0", "PinkyBullet"}, {"Other_7", "PinkyBulletEnd"}}},
            {"o_muck_fly_part", {{"Create_0", "MuckFlyPartCreate"}, {"Step_0", "MuckFlyPart"}}},
            {"o_lump_liquid", {{"Create_0", "LumpLiquidCreate"}, {"Step_0", "LumpLiquid"}}},
            {"o_rat_bullet", {{"Create_0", "RatBulletCreate"}, {"Step_0", "RatBullet"}}},
            {"o_spark_slug_bullet", {{"Create_0", "SparkSlugBulletCreate"}, {"Step_0", "SparkSlugBullet"}}},
            {"o_snowball_spider_bullet",
             {{"Create_0", "SnowballSpiderBulletCreate"}, {"Step_0", "SnowballSpiderBullet"}}},
            {"o_hoax_tongue",
             {{"Create_0", "HoaxTongueCreate"}, {"Step_0", "PauseStep"}, {"Draw_0", "HoaxTongueDraw"}}},
            {"o_stack_hit", {{"Create_0", "StackHitCreate"}, {"Step_0", "StackHit"}}},
            {"o_stack_ground_part", {{"Create_0", "StackGroundPartCreate"}, {"Step_0", "StackGroundPart"}}},
            {"o_peep_laser", {{"Create_0", "PeepLaserCreate"}, {"Step_0", "PeepLaser"}, {"Draw_0", "PeepLaserDraw"}}},
            {"o_moss_projectile", {{"Create_0", "MossProjectileCreate"}, {"Step_0", "MossProjectile"}}},
            {"o_ravel_part", {{"Create_0", "RavelPartCreate"}, {"Step_0", "RavelPart"}}},
        };
        for (const char* effect : EffectObjects())
            b.push_back({effect, {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}});
        for (const char* shadow : {"o_spawner_egg_shadow", "o_worm_projectile_shadow"})
            b.push_back({shadow, {{"Draw_0", "ShadowColor"}}});
        for (const char* mark : WithoutEventsOfTheirOwn()) b.push_back({mark, {}});
        return b;
    }();
    return bindings;
}

using objectevents::EventName;

// A line per object as the binding test writes it: its own events in order,
// each with the script it ran.
inline std::string ExpectedLine(const Binding& b) {
    std::string line = std::string(b.object) + ":";
    for (const char* event : {"Create_0", "Step_0", "Alarm_0", "Draw_0", "Destroy_0", "Other_7"})
        for (const auto& [e, script] : b.events)
            if (std::string(e) == event) line += std::string(" ") + e + "=" + script;
    return line;
}

// The objects in runs small enough for the harness's watches.
inline std::vector<std::vector<const Binding*>> BindingRuns() {
    std::vector<std::vector<const Binding*>> runs(1);
    std::set<std::string> scripts;
    for (const Binding& b : Bindings()) {
        std::set<std::string> more = scripts;
        for (const auto& [e, script] : b.events) more.insert(script);
        if (more.size() > 28 || runs.back().size() >= 26) {
            runs.emplace_back();
            more.clear();
            for (const auto& [e, script] : b.events) more.insert(script);
        }
        runs.back().push_back(&b);
        scripts = std::move(more);
    }
    return runs;
}

// Makes each object of the run in a level and performs each of its own
// events: the line names the events the object has of its own and, for each,
// the script its event function called (for the Create, while it was made).
// Noted besides: what it does not take from its parents (a pre-create among
// them), an event row of another name, and an object with an alarm or an
// animation end but no delta End Step in its parent chain.
inline std::string RunBindings(const std::vector<const Binding*>& objects) {
    enemytest::EnemyRun run;
    struct Seen {
        int32_t object = -1;
        double id = -1;
        std::vector<std::pair<std::string, std::string>> calls;  // caller, what ran
    };
    auto seen = std::make_shared<Seen>();
    const auto mine = [seen](CInstance* self) {
        return self && self->objectIndex == seen->object && (seen->id < 0 || self->id == seen->id);
    };
    std::set<std::string> scripts;
    for (const Binding* b : objects)
        for (const auto& [e, script] : b->events) scripts.insert(script);
    for (const std::string& script : scripts)
        run.harness.WatchScript(gametest::Row("tsl_Script_" + script),
                                [seen, mine, script](CInstance* self, CInstance*, int argc, ScriptValue**) {
                                    if (!mine(self)) return;
                                    const StackTraceRecord* head = StackTrace_Head();
                                    seen->calls.emplace_back(head && head->name ? head->name : "?",
                                                             script + (argc ? " with arguments" : ""));
                                });
    run.beforeStep = [&run, &objects, seen](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        const auto rowName = [&run](int32_t code) { return objectevents::RowName(run.harness.Rows(), code); };
        for (const Binding* b : objects) {
            const int32_t index = Object_FindIndex(b->object);
            const ObjectDef* def = Object_Get(index);
            if (!def) {
                run.harness.Report(std::string(b->object) + ": no such object");
                continue;
            }
            const std::vector<objectevents::OwnEvent> own = objectevents::OwnEvents(def, index);
            const std::string prefix = std::string("tsl_Object_") + b->object + "_";
            const auto ranBy = [&](const std::string& event) {
                std::string ran;
                for (const auto& [caller, what] : seen->calls)
                    if (caller == prefix + event) ran += (ran.empty() ? "" : "+") + what;
                return ran;
            };
            seen->object = index;
            seen->id = -1;
            seen->calls.clear();
            const double id = Make(c, 240, 100, 0, b->object);
            seen->id = id;
            const auto creation = seen->calls;
            std::string line = std::string(b->object) + ":", notes = objectevents::InheritanceNotes(def, index);
            for (const objectevents::OwnEvent& e : own) {
                const std::string name = EventName(e.type, e.number);
                line += " " + name;
                if (rowName(e.code) != prefix + name) notes += " (" + name + " row " + rowName(e.code) + ")";
                if (e.type == 0) {
                    seen->calls = creation;
                    const std::string ran = ranBy(name);
                    line += ran.empty() ? "" : "=" + ran;
                    continue;
                }
                CInstance* self = InstanceHash::Find(int32_t(id));
                if (!self) {
                    line += " gone";
                    continue;
                }
                seen->calls.clear();
                Call(self, "event_perform", {double(e.type), double(e.number)});
                const std::string ran = ranBy(name);
                line += ran.empty() ? "" : "=" + ran;
            }
            const bool timed = def->FindOwnEvent(2, 0) || def->FindOwnEvent(7, 7);
            const ObjectEvent* endStep = def->FindEvent(3, 2);
            const std::string endName = endStep ? rowName(endStep->codeIndex) : "none";
            if (timed && endName != "tsl_Object_o_Delta_Step_2" && endName != "tsl_Object_o_LevelObject_Anim_Step_2")
                notes += " (End Step " + endName + ")";
            seen->object = -1;
            if (CInstance* self = Live(id)) Call(self, "instance_destroy", {});
            run.harness.Report(line + notes);
        }
        run.harness.FinishAfterThisFrame();
    };
    return run.Run(6);
}

// Every object of the family, made in a level: it has no pre-create, its
// parents' events where it has none of its own, and each of its own events
// runs exactly its one script, called by the event's own function with no
// arguments; no object has an event more or less. The alarms and animation ends have the delta
// End Step from the parent chain that runs them. The totals follow.
TEST(EnemyProjectileEvents, EachObjectsEventsRunTheirOneScriptAndItTakesItsParentsEvents) {
    std::string got, expected;
    for (const Binding& b : Bindings()) expected += ExpectedLine(b) + "\n";
    for (const auto& objects : BindingRuns()) got += RunBindings(objects);
    EXPECT_EQ(got, expected);
    std::map<std::string, int32_t> counts;
    for (size_t at = 0; at < got.size();) {
        const size_t end = got.find('\n', at);
        const std::string line = got.substr(at, end - at);
        for (const char* event :
             {"Create_0=", "Step_0=", "Alarm_0=", "Draw_0=", "Destroy_0=", "Other_7="})
            for (size_t k = line.find(event); k != std::string::npos; k = line.find(event, k + 1)) ++counts[event];
        for (const char* shared : {"=PauseStep", "=AnimationEnd", "=PauseCreate", "=ShadowColor"})
            for (size_t k = line.find(shared); k != std::string::npos; k = line.find(shared, k + 1))
                if (k + std::strlen(shared) == line.size() || line[k + std::strlen(shared)] == ' ') ++counts[shared];
        at = end == std::string::npos ? got.size() : end + 1;
    }
    std::string totals;
    for (const auto& [what, n] : counts) totals += what + " " + std::to_string(n) + "; ";
    EXPECT_EQ(totals,
              "=AnimationEnd 18; =PauseCreate 16; =PauseStep 20; =ShadowColor 2; Alarm_0= 4; Create_0= 57; Destroy_0= "
              "1; Draw_0= 5; Other_7= 21; Step_0= 57; ");
}

// The effects, each made as a projectile makes one (in a step, its
// animation speed set right after), at 0.25 and 0.5 frames a step: each shows
// its animation once and goes as its picture passes its last frame, its
// sprite's frame count divided by its speed after the step it was made in.
// Made again and paused for five steps: from the first paused step on its
// picture stands still and it is frozen every paused step, and it goes five
// steps later.
TEST(EnemyProjectileEvents, AnEffectPlaysItsAnimationOnceAndGoesAndAPauseHoldsIt) {
    constexpr int32_t kFirst = 4, kSecond = 60, kPauseFrom = kSecond + 1, kPauseTo = kPauseFrom + 5, kLast = 120;
    enemytest::EnemyRun run;
    struct Effect {
        const char* object = "";
        double id = -1, speed = 0, frames = 0, image = -1;
        int32_t made = 0, gone = -1, frozen = 0;
        bool moved = false;
    };
    auto effects = std::make_shared<std::vector<Effect>>();
    run.harness.WatchScript(game::row::PauseGame, [effects](CInstance* self, CInstance*, int, ScriptValue**) {
        for (Effect& e : *effects)
            if (self && self->id == e.id) ++e.frozen;
    });
    run.beforeStep = [](int32_t frame, CInstance*) {
        script::SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
    };
    // Made in the controller's step, as a projectile makes one in its own.
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&run, effects](CInstance* c, CInstance*) {
        const int32_t frame = run.harness.FramesStarted() - 1;
        if (frame != kFirst && frame != kSecond) return;
        for (size_t k = 0; k < EffectObjects().size(); ++k) {
            Effect e;
            e.object = EffectObjects()[k];
            e.id = Make(c, 240, 120, -5, e.object);
            e.made = frame;
            e.speed = k % 2 ? 0.5 : 0.25;
            if (CInstance* self = Live(e.id)) {
                script::Set(self, var::delta_image_speed, e.speed);
                e.frames = Call(self, "sprite_get_number", {script::Get(self, var::sprite_index)});
            }
            effects->push_back(e);
        }
    });
    run.afterStep = [&run, effects](int32_t frame, CInstance*) {
        for (Effect& e : *effects) {
            CInstance* self = Live(e.id);
            if (!self) {
                if (e.gone < 0) e.gone = frame;
                continue;
            }
            const double image = script::Get(self, var::image_index);
            if (frame == kPauseFrom) e.image = image;
            if (frame > kPauseFrom && frame < kPauseTo && image != e.image) e.moved = true;
        }
        if (frame != kLast) return;
        for (const Effect& e : *effects) {
            const int32_t life = e.gone - e.made, paused = e.made == kSecond ? kPauseTo - kPauseFrom : 0;
            const double shown = e.frames / e.speed;
            std::string line = std::string(e.object) + " at " + Num(e.speed) + ": ";
            if (e.gone < 0)
                line += "still there";
            else if (life == shown + paused)
                line += "its frames' time";
            else
                line += "gone after " + std::to_string(life) + " for " + Num(shown);
            if (paused) line += ", frozen " + std::to_string(e.frozen) + (e.moved ? ", its picture moved" : "");
            run.harness.Report(line);
        }
        run.harness.FinishAfterThisFrame();
    };
    std::string expected;
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < EffectObjects().size(); ++k)
            expected += std::string(EffectObjects()[k]) + " at " + (k % 2 ? "0.5" : "0.25") + ": its frames' time" +
                        (round ? ", frozen 5" : "") + "\n";
    EXPECT_EQ(run.Run(kLast + 2), expected);
}

// The ground marks and the family's common object, made in a level, neither
// move nor end on their own, paused or not.
TEST(EnemyProjectileEvents, TheObjectsWithoutEventsOfTheirOwnStayWhereTheyAreMade) {
    constexpr int32_t kMade = 4, kLast = 64;
    enemytest::EnemyRun run;
    auto ids = std::make_shared<std::vector<double>>();
    run.beforeStep = [ids](int32_t frame, CInstance* c) {
        script::SetGlobal(var::paused, frame >= 30 && frame < 35 ? 1 : 0);
        if (frame != kMade) return;
        for (size_t k = 0; k < WithoutEventsOfTheirOwn().size(); ++k)
            ids->push_back(Make(c, 120 + 60 * double(k), 200, k % 2 ? 1 : -1, WithoutEventsOfTheirOwn()[k]));
    };
    run.afterStep = [&run, ids](int32_t frame, CInstance*) {
        if (frame != kLast) return;
        for (size_t k = 0; k < ids->size(); ++k) {
            CInstance* self = Live((*ids)[k]);
            run.harness.Report(std::string(WithoutEventsOfTheirOwn()[k]) + ": " +
                               (self ? "at " + Num(script::Get(self, var::x)) + "," + Num(script::Get(self, var::y)) +
                                           " angle " + Num(script::Get(self, var::image_angle)) + " scale " +
                                           Num(script::Get(self, var::image_xscale))
                                     : std::string("gone")));
        }
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(kLast + 2),
              "o_worm_ground: at 120,200 angle 0 scale 1\n"
              "o_puffus_puddle: at 180,200 angle 0 scale 1\n"
              "o_pin_ground: at 240,200 angle 0 scale 1\n"
              "o_enemy_bullet: at 300,200 angle 0 scale 1\n");
}

}  // namespace enemy_projectiles_debris
