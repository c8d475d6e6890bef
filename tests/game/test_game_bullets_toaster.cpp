// Bullets: the toaster's shot. Its Create, a first step that only shows it,
// its width (8 pixels as fired, narrowed a pixel at a time past the walls it
// grazes, down to 2), its stops at walls and breakables, what a part meets
// and in which order, hits that point back to the firing point, its range,
// tournament hits, the pause, the frame time, its marks, and a real player's
// shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/game/BulletFamilySupport.h"

namespace bullets_toaster {

namespace var = game::var;
namespace object = bulletfamily::object;
using bulletfamily::Made;
using bulletfamily::Names;
using bulletfamily::Sweep;
using namespace bulletfamily::shorthand;

constexpr int32_t kToaster = 483;     // o_bullet_toaster
constexpr int32_t kGroundMark = 484;  // o_bullet_toaster_hit_ground
constexpr int32_t kWallMark = 485;    // o_bullet_toaster_hit_wall
constexpr double kHitSound = 502, kWallSound = 503;  // the toaster gun's
constexpr double kToasterGun = 25;

using ToasterRun = bulletfamily::BulletRun<game::event::o_bullet_toaster_Step_0>;

// A value to a thousandth, as the reports print places.
inline std::string R(double v) { return Moved(v); }

// The direction from one point to another as the engine's convention has it
// (0 right, counter-clockwise with y down), in [0, 360).
inline double Direction(double x1, double y1, double x2, double y2) {
    const double d = std::atan2(y2 - y1, x2 - x1) * 180 / M_PI;
    return d <= 0 ? -d : 360 - d;
}

// The gun values the scenes fire with: damage and knock-back that show in
// every hit, the toaster gun's sounds.
inline bullettest::Gun Toasts(double speed, double range, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .knockoff = 4,
            .knockoffFade = 0.1,
            .hitpoints = 1.5,
            .sound = kHitSound,
            .environmentSound = kWallSound};
}

// A toaster as the reports tell it: its place, its width and scale across
// the flight, and the width it keeps for its next mark.
inline std::string Toast(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " width " + V(b, var::col_dist) + " scale " +
           V(b, var::image_yscale) + " old " + V(b, var::old_col_dist);
}

// The marks alive now, each with its place, depth, animation speed, angle
// and height.
inline std::string Marks() {
    std::string text;
    for (int32_t mark : {kWallMark, kGroundMark})
        for (int32_t id : gameharness::LiveInstances(mark)) {
            CInstance* m = InstanceHash::Find(id);
            text += std::string(mark == kWallMark ? " wall mark" : " ground mark") + " at " + R(Get(m, var::x)) + " " +
                    R(Get(m, var::y)) + " depth " + R(Get(m, var::depth)) + " speed " + V(m, var::delta_image_speed) +
                    " angle " + V(m, var::image_angle) + " yscale " + V(m, var::image_yscale);
        }
    return text.empty() ? " no mark" : text;
}

// The toaster's wall tests (its place_meeting with o_LevelObject) as its
// width then and the answer, + touching or - clear: every test that touched
// and the first clear one after it, contacts apart.
struct Touches {
    std::string seen;
    bool touching = false;
    BuiltinRoutine original = nullptr;
};
inline Touches g_touches;
inline void NotedTouch(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_touches.original(result, self, other, argc, args);
    if (!self || self->objectIndex != kToaster || argc != 3 || ScriptValue_ToReal(args[2]) != object::kLevelObject)
        return;
    const bool yes = script::Truth(ScriptValue_ToReal(result));
    if (yes || g_touches.touching) g_touches.seen += " " + N(Get(self, var::col_dist)) + (yes ? "+" : "-");
    g_touches.touching = yes;
}
inline void NoteTouches() {
    g_touches = {};
    controllerstep::Replace("place_meeting", NotedTouch, &g_touches.original);
}
// The tests noted since the last call.
inline std::string Touched() {
    std::string text = g_touches.seen.empty() ? " none" : g_touches.seen;
    g_touches.seen.clear();
    g_touches.touching = false;
    return text;
}

// ---------------------------------------------------------------------------
// The Create

// A new toaster holds the shot's defaults, its range starting where it was
// made, hidden, 8 pixels wide (its picture unscaled yet) with the same width
// kept for a mark, its last contact where it was made; it has none of the
// bounce and hit variables the other shots keep.
TEST(BulletsToaster, ANewToasterHasTheShotDefaultsIsHiddenEightPixelsWideWithItsContactWhereItWasMade) {
    const bulletfamily::FieldList fields = bulletfamily::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible, &var::col_dist, &var::old_col_dist,
         &var::col_x, &var::col_y, &var::image_yscale, &var::hit_once, &var::dist_bounce, &var::take_hit,
         &var::can_clone, &var::clone});
    ToasterRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (auto [x, y] : {std::pair{123.0, 45.0}, {-7.5, 260.25}}) {
            CInstance* b = bullettest::Find(Made(c, kToaster, x, y, 7));
            run.harness.Report("made at " + N(x) + " " + N(y) + ": " + bulletfamily::Fields(b, fields));
        }
        Sweep(c, {kToaster});
    };
    std::string expected;
    for (auto [x, y] : {std::pair{"123", "45"}, {"-7.5", "260.25"}})
        expected += std::string("made at ") + x + " " + y +
                    ": pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
                    "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 "
                    "bullet_hitpoints=0 bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 "
                    "first_time=1 distance=0 dist_start_x=" +
                    x + " dist_start_y=" + y + " visible=0 col_dist=8 old_col_dist=8 col_x=" + x + " col_y=" + y +
                    " image_yscale=1 hit_once=unset dist_bounce=unset take_hit=unset can_clone=unset clone=unset\n";
    EXPECT_EQ(run.Run(5), expected);
}

// ---------------------------------------------------------------------------
// The first step

// The first step turns the toaster's picture to its direction and half a
// turn and shows it, without moving it and without taking its start again:
// moved by the firing code after its Create, it keeps measuring its range
// from where it was made. It flies along its direction from its second step.
TEST(BulletsToaster, TheFirstStepOnlyTurnsAndShowsItAndTheRangeStaysMeasuredFromWhereItWasMade) {
    const double dirs[] = {0, 30, 90, 200, 359.5};
    constexpr double kSpeed = 3;
    ToasterRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4)
            for (double dir : dirs) {
                ids.push_back(bullettest::Fire(p, kToaster, 100, 100, Toasts(kSpeed, 1000, dir)));
                CInstance* b = bullettest::Find(ids.back());
                Set(b, var::x, 120);
                Set(b, var::y, 200);
            }
        if (frame == 5 || frame == 6) {
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                run.harness.Report(std::to_string(frame - 4) + ": dir " + V(b, var::bullet_dir) + " angle " +
                                   V(b, var::image_angle) + " visible " + V(b, var::visible) + " first " +
                                   V(b, var::first_time) + " start " + V(b, var::dist_start_x) + " " +
                                   V(b, var::dist_start_y) + " moved " + Moved(Get(b, var::x) - 120) + " " +
                                   Moved(Get(b, var::y) - 200) + " distance " + R(Get(b, var::distance)) +
                                   " depth " + V(b, var::depth));
            }
            if (frame == 6) Sweep(c, {kToaster});
        }
    };
    std::string expected;
    for (int step : {1, 2})
        for (double dir : dirs) {
            const double dx = step == 1 ? 0 : kSpeed * std::cos(dir * M_PI / 180);
            const double dy = step == 1 ? 0 : -kSpeed * std::sin(dir * M_PI / 180);
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " visible 1 first 0 start 100 100 moved " + Moved(dx) + " " + Moved(dy) + " distance " +
                        R(step == 1 ? 0 : std::hypot(20 + dx, 100 + dy)) + " depth -204\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// A toaster made inside a wall, a breakable, an enemy, a static enemy or a
// boss meets nothing in its first step (it is not turned out of the wall and
// the breakable stands); it meets them in its second, where it stands (speed
// 0: one part of 0). Inside a wall it narrows to 2 and, still touching,
// stops; a breakable breaks toward the flight and the toaster jumps half-way
// to the block's centre when more than 2 pixels from it.
TEST(BulletsToaster, AToasterMadeInsideAWallABreakableOrATargetMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    struct Inside {
        const char* name;
        std::function<void(CInstance* c, Names& names)> build;
        std::string second;
    };
    const std::string propBroken = "\nprop broke toward 0 for shooter\n";
    const Inside cases[] = {
        {"a wall", [](CInstance* c, Names&) { Made(c, object::kWall, 144, 142); },
         "sound=503 priority=12 loop=0 pitch=-1\n"
         "touch tests 8+ 7+ 6+ 5+ 4+ 3+ 2+; toaster gone;"
         " wall mark at 150.000 150.000 depth -154.000 speed 0.3 angle 180 yscale 1\n"},
        // The block's centre (154, 150) is 4 away: half-way is 2 on.
        {"a breakable 4 from its centre", [](CInstance* c, Names&) { Made(c, object::kProp, 146, 142); },
         "sound=503 priority=12 loop=0 pitch=-1\n"
         "touch tests 8+ 8-; toaster gone; wall mark at 152.000 150.000 depth -154.000 speed 0.3 angle 180 yscale "
         "0.5" + propBroken},
        // Exactly 2 from the centre (152, 150): it stays.
        {"a breakable 2 from its centre", [](CInstance* c, Names&) { Made(c, object::kProp, 144, 142); },
         "sound=503 priority=12 loop=0 pitch=-1\n"
         "touch tests 8+ 8-; toaster gone; wall mark at 150.000 150.000 depth -154.000 speed 0.3 angle 180 yscale "
         "0.5" + propBroken},
        {"an enemy",
         [](CInstance* c, Names& n) { n.of[int32_t(bulletfamily::Enemy(c, 150, 150, 5, 0))] = "enemy"; },
         "sound=502 priority=12 loop=0 pitch=-1\n"
         "HitEnemy target=enemy damage=1.5 knockoff=4 fade=0.1 dir=0 alarm=0 by=shooter\n"
         "touch tests none; toaster gone; no mark\n"},
        {"a static enemy",
         [](CInstance* c, Names& n) { n.of[int32_t(bulletfamily::StaticEnemy(c, 150, 150, 3, 0))] = "static"; },
         "sound=502 priority=12 loop=0 pitch=-1\n"
         "HitStaticEnemy target=static damage=1.5 splat=1 dir=0 alarm=0 by=shooter\n"
         "touch tests none; toaster gone; no mark\n"},
        {"a boss", [](CInstance* c, Names& n) { n.of[int32_t(bulletfamily::Boss(c, 144, 142, 3, 1))] = "boss"; },
         "HitBoss target=boss damage=1.5 by=shooter\nsound=502 priority=12 loop=0 pitch=-1\n"
         "touch tests none; toaster gone; no mark\n"},
    };
    ToasterRun run;
    Names names;
    bulletfamily::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteTouches();
            bulletfamily::NotePropEnds();
        }
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4 || k >= total) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "shooter";
            run.harness.Report(std::string(cases[k].name) + ":");
            cases[k].build(c, names);
            bulletfamily::g_props.ends.clear();
            Touched();
            id = bullettest::Fire(p, kToaster, 150, 150, Toasts(0, 200));
        } else if (phase == 1) {
            run.harness.Report("first step: touch tests" + Touched() + "; toaster " + Toast(id) + " dir " +
                               V(id, var::bullet_dir) + ";" + Marks());
        } else {
            std::string text = "touch tests" + Touched() + "; toaster " + Toast(id) + ";" + Marks();
            for (const bulletfamily::PropEnd& e : bulletfamily::g_props.ends)
                text += "\nprop broke toward " + N(e.dir) + " for " + names(e.player);
            run.harness.Report(text);
            Sweep(c, {kToaster, kWallMark, kGroundMark, object::kWall, object::kProp, object::kEnemyStatic,
                      object::kBoss, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Inside& k : cases)
        expected += std::string(k.name) +
                    ":\nfirst step: touch tests none; toaster at 150.000 150.000 width 8 scale 1 old 8 dir 0; no "
                    "mark\n" +
                    k.second;
    EXPECT_EQ(run.Run(4 + 3 * total), expected);
}

// ---------------------------------------------------------------------------
// Grazing walls

// A toaster c pixels wide flying along +x at y covers the rows round(y - c/2)
// to round(y + c/2) - 1 (its mask's whole-pixel box). At y 150.25 that is, for
// c = 8 down to 2: 146-153, 147-153, 147-152, 148-152, 148-151, 149-151,
// 149-150. A graze is a 16 x 16 block beside the line from x 160 on, whose
// top row (below the line) or bottom row (above it) is `row`; the toaster
// first reaches it at x 158.
struct GrazeCase {
    const char* name;
    double row;
    bool below;
    std::string touches;  // the wall tests from the first contact on
    double width;         // where it ends; 0: it stopped
};

// A toaster that grazes a wall narrows a pixel at a time, each narrower mask
// tested again, down to the first width that no longer touches, and flies on
// at that width (its picture scaled to width / 8; the width is kept for a
// mark once it is more than 2 pixels past the contact); one that still
// touches at 2 pixels stops there with its mark (as high as it was before,
// 8 pixels) and the environment sound. Narrowed, it also passes beside an
// enemy whose box the full toaster meets.
TEST(BulletsToaster, AGrazeNarrowsItAPixelAtATimeUntilItIsClearItFliesOnAndStopsOnlyIfStillTouchingAtTwo) {
    const GrazeCase cases[] = {
        {"nothing below", 154, true, " none", 8},
        {"the lowest row", 153, true, " 8+ 7+ 6-", 6},
        {"two rows up from below", 152, true, " 8+ 7+ 6+ 5+ 4-", 4},
        {"three rows up from below", 151, true, " 8+ 7+ 6+ 5+ 4+ 3+ 2-", 2},
        {"four rows up from below", 150, true, " 8+ 7+ 6+ 5+ 4+ 3+ 2+", 0},
        {"nothing above", 145, false, " none", 8},
        {"the top row", 146, false, " 8+ 7-", 7},
        {"two rows down from above", 147, false, " 8+ 7+ 6+ 5-", 5},
        {"three rows down from above", 148, false, " 8+ 7+ 6+ 5+ 4+ 3-", 3},
        {"four rows down from above", 149, false, " 8+ 7+ 6+ 5+ 4+ 3+ 2+", 0},
    };
    // Beside the line, the enemy's box reaches up to row 152 from x 186.
    struct EnemyCase {
        const char* name;
        bool graze;
    };
    const EnemyCase enemies[] = {{"an enemy beside the line", false}, {"an enemy beside the line after a graze", true}};
    constexpr double kY = 150.25;
    constexpr int32_t kEach = 7;  // five steps of 8 pixels: to x 182, or 190 where an enemy stands
    ToasterRun run;
    Names names;
    bulletfamily::WatchSounds(run, {kHitSound, kWallSound});
    bulletfamily::WatchEnemyHits(run, [&](const bulletfamily::EnemyHit& h) {
        run.harness.Report("HitEnemy " + names(h.target) + " dir " + Moved(h.dir) + " by " + names(h.by) +
                           " with the toaster at " + R(Get(h.other, var::x)) + " " + R(Get(h.other, var::y)) +
                           " width " + V(h.other, var::col_dist));
    });
    double id = -1;
    const int32_t total = int32_t(std::size(cases) + std::size(enemies));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NoteTouches();
        const int32_t k = (frame - 4) / kEach, phase = (frame - 4) % kEach;
        if (frame < 4 || k >= total) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "the shooter";
            if (k < int32_t(std::size(cases))) {
                const GrazeCase& g = cases[k];
                run.harness.Report(std::string(g.name) + ":");
                Made(c, object::kWall, 160, g.below ? g.row : g.row - 15);
            } else {
                const EnemyCase& e = enemies[size_t(k) - std::size(cases)];
                run.harness.Report(std::string(e.name) + ":");
                if (e.graze) Made(c, object::kWall, 160, 152);
                names.of[int32_t(bulletfamily::Enemy(c, 190, 160, 5, 0, {-4, 4, -8, 8}))] = "the enemy";
            }
            Touched();
            id = bullettest::Fire(p, kToaster, 150, kY, Toasts(8, 1000));
        } else if (phase == kEach - 1) {
            run.harness.Report("touch tests" + Touched() + "; toaster " + Toast(id) + ";" + Marks());
            Sweep(c, {kToaster, kWallMark, kGroundMark, object::kWall, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const GrazeCase& g : cases) {
        expected += std::string(g.name) + ":\n";
        if (g.width == 0) {
            // Depths are whole numbers: -150.25 - 4 is kept as -154.
            expected += "sound=503 priority=12 loop=0 pitch=-1\ntouch tests" + g.touches +
                        "; toaster gone; wall mark at 158.000 150.250 depth -154.000 speed 0.3 angle 180 yscale 1\n";
        } else {
            expected += "touch tests" + g.touches + "; toaster at 190.000 150.250 width " + N(g.width) + " scale " +
                        N(g.width / 8) + " old " + N(g.width) + "; no mark\n";
        }
    }
    // From the enemy at (190, 160) back to the firing point (150, 150.25).
    expected += "an enemy beside the line:\nsound=502 priority=12 loop=0 pitch=-1\nHitEnemy the enemy dir " +
                Moved(Direction(190, 160, 150, kY)) +
                " by the shooter with the toaster at 184.000 150.250 width 8\n"
                "touch tests none; toaster gone; no mark\n"
                "an enemy beside the line after a graze:\n"
                "touch tests 8+ 7+ 6+ 5+ 4-; toaster at 190.000 150.250 width 4 scale 0.5 old 4; no mark\n";
    EXPECT_EQ(run.Run(4 + kEach * total), expected);
}

}  // namespace bullets_toaster
