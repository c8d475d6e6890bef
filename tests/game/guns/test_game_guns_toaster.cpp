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

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_toaster {

using namespace framebullet::shorthand;

constexpr int32_t kToaster = game::object::o_bullet_toaster;
constexpr int32_t kGroundMark = game::object::o_bullet_toaster_hit_ground;
constexpr int32_t kWallMark = game::object::o_bullet_toaster_hit_wall;
constexpr double kHitSound = game::sound::snd_toaster_hit,
                 kWallSound = game::sound::snd_toaster_wall;  // the toaster gun's
constexpr double kToasterGun = 25;

using ToasterRun = framebullet::BulletRun<game::event::o_bullet_toaster_Step_0>;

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
const bullettest::Gun kGun = {
    .knockoff = 4, .knockoffFade = 0.1, .hitpoints = 1.5, .sound = kHitSound, .environmentSound = kWallSound};
inline bullettest::Gun Toasts(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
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
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible, &var::col_dist, &var::old_col_dist,
         &var::col_x, &var::col_y, &var::image_yscale, &var::hit_once, &var::dist_bounce, &var::take_hit,
         &var::can_clone, &var::clone});
    ToasterRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            framebullet::MadeAtTwoPlaces(run, c, kToaster,
                                          [&](CInstance* b) { return framebullet::Fields(b, fields); });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " visible=0 col_dist=8 old_col_dist=8 col_x=" + x + " col_y=" + y +
                         " image_yscale=1 hit_once=unset dist_bounce=unset take_hit=unset can_clone=unset clone=unset";
              }));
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
    framebullet::FirstSteps steps;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        steps.Step(
            run, frame, c, std::size(dirs), {kToaster},
            [&](CInstance* p, size_t k) {
                return bullettest::Fire(p, kToaster, 100, 100, Toasts(kSpeed, 1000, dirs[k]));
            },
            [](CInstance* b) {
                return "dir " + V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " visible " +
                       V(b, var::visible) + " first " + V(b, var::first_time) + " start " + V(b, var::dist_start_x) +
                       " " + V(b, var::dist_start_y) + " moved " + framebullet::MovedFrom(b, 120, 200) + " distance " +
                       R(Get(b, var::distance)) + " depth " + V(b, var::depth);
            });
    };
    std::string expected;
    for (int step : {1, 2})
        for (double dir : dirs) {
            const double dx = step == 1 ? 0 : kSpeed * std::cos(dir * M_PI / 180);
            const double dy = step == 1 ? 0 : -kSpeed * std::sin(dir * M_PI / 180);
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " visible 1 first 0 start 100 100 moved " + framebullet::MovedAlong(dir, kSpeed, step) +
                        " distance " + R(step == 1 ? 0 : std::hypot(20 + dx, 100 + dy)) + " depth -204\n";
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
    using namespace framebullet;
    const std::string propBroken = "\nprop broke toward 0 for shooter\n";
    const std::vector<Scene> cases = {
        {"a wall", InWall,
         "sound=503 priority=12 loop=0 pitch=-1\n"
         "touch tests 8+ 7+ 6+ 5+ 4+ 3+ 2+; toaster gone;"
         " wall mark at 150.000 150.000 depth -154.000 speed 0.3 angle 180 yscale 1\n"},
        // The block's centre (154, 150) is 4 away: half-way is 2 on.
        {"a breakable 4 from its centre", [](CInstance* c, Names&, Shows&) { Made(c, object::kProp, 146, 142); },
         "sound=503 priority=12 loop=0 pitch=-1\n"
         "touch tests 8+ 8-; toaster gone; wall mark at 152.000 150.000 depth -154.000 speed 0.3 angle 180 yscale "
         "0.5" +
             propBroken},
        // Exactly 2 from the centre (152, 150): it stays.
        {"a breakable 2 from its centre", InProp,
         "sound=503 priority=12 loop=0 pitch=-1\n"
         "touch tests 8+ 8-; toaster gone; wall mark at 150.000 150.000 depth -154.000 speed 0.3 angle 180 yscale "
         "0.5" +
             propBroken},
        {"an enemy", [](CInstance* c, Names& n, Shows&) { n.of[int32_t(Enemy(c, 150, 150, 5, 0))] = "enemy"; },
         "sound=502 priority=12 loop=0 pitch=-1\n"
         "HitEnemy target=enemy damage=1.5 knockoff=4 fade=0.1 dir=0 alarm=0 by=shooter\n"
         "touch tests none; toaster gone; no mark\n"},
        {"a static enemy", InStaticEnemy,
         "sound=502 priority=12 loop=0 pitch=-1\n"
         "HitStaticEnemy target=static damage=1.5 splat=1 dir=0 alarm=0 by=shooter\n"
         "touch tests none; toaster gone; no mark\n"},
        {"a boss", InBoss(),
         "HitBoss target=boss damage=1.5 by=shooter\nsound=502 priority=12 loop=0 pitch=-1\n"
         "touch tests none; toaster gone; no mark\n"},
    };
    ToasterRun run;
    SceneTable<Scene> table{run, cases, {kToaster, kWallMark, kGroundMark}, 3, NAN};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    table.first = [](double id) {
        return "first step: touch tests" + Touched() + "; toaster " + Toast(id) + " dir " + V(id, var::bullet_dir) +
               ";" + Marks();
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteTouches();
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene&) {
                g_props.ends.clear();
                Touched();
                return bullettest::Fire(run.PlayerIn(0), kToaster, 150, 150, Toasts(0, 200));
            },
            [&](double id) {
                std::string text = "touch tests" + Touched() + "; toaster " + Toast(id) + ";" + Marks();
                for (const PropEnd& e : g_props.ends)
                    text += "\nprop broke toward " + N(e.dir) + " for " + table.stage.names(e.player);
                return text;
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected([](const Scene&) {
        return "first step: touch tests none; toaster at 150.000 150.000 width 8 scale 1 old 8 dir 0; no mark\n";
    }));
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
    framebullet::WatchSounds(run, {kHitSound, kWallSound});
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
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
                names.of[int32_t(framebullet::Enemy(c, 190, 160, 5, 0, {-4, 4, -8, 8}))] = "the enemy";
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

// A width once lost stays lost, and a later graze narrows the toaster further.
// Its mark is as high as the width it kept: the width it had on its last
// step start more than 2 pixels past its latest contact (exactly 2 is not
// past). Three toasters, 8 pixels a step along +x from x 150 (rows as above):
// each grazes a block whose top row is 153 at x 158 (8 to 6); the first grazes
// another whose top row is 152 at x 188 (6 to 4) and stops at a wall ahead at
// x 218; the second meets a wall ahead at x 160, at its very next part, and
// the third one at x 168, one step on.
TEST(BulletsToaster, ALaterGrazeNarrowsItFurtherAndAStopsMarkIsAsHighAsTheWidthItKeptPastItsLatestContact) {
    ToasterRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            for (double lane : {0.0, 50.0, 100.0}) {
                Made(c, object::kWall, 160, 153 + lane);
                ids.push_back(bullettest::Fire(p, kToaster, 150, 150.25 + lane, Toasts(8, 1000)));
            }
            Made(c, object::kWall, 190, 152);
            Made(c, object::kWall, 220, 142);
            Made(c, object::kWall, 162, 192);
            Made(c, object::kWall, 170, 242);
        }
        if (frame >= 6 && frame <= 14) run.harness.Report(std::to_string(frame - 5) + ": " + Toast(ids[0]));
        if (frame == 14) {
            run.harness.Report("the others: " + Toast(ids[1]) + ", " + Toast(ids[2]) + ";" + Marks());
            Sweep(c, {kToaster, kWallMark, kGroundMark, object::kWall});
        }
    };
    EXPECT_EQ(run.Run(15),
              "1: at 158.000 150.250 width 6 scale 0.75 old 8\n"
              "2: at 166.000 150.250 width 6 scale 0.75 old 8\n"
              "3: at 174.000 150.250 width 6 scale 0.75 old 6\n"
              "4: at 182.000 150.250 width 6 scale 0.75 old 6\n"
              "5: at 190.000 150.250 width 4 scale 0.5 old 6\n"
              "6: at 198.000 150.250 width 4 scale 0.5 old 6\n"
              "7: at 206.000 150.250 width 4 scale 0.5 old 4\n"
              "8: at 214.000 150.250 width 4 scale 0.5 old 4\n"
              "9: gone\n"
              "the others: gone, gone;"
              " wall mark at 160.000 200.250 depth -204.000 speed 0.3 angle 180 yscale 1"
              " wall mark at 168.000 250.250 depth -254.000 speed 0.3 angle 180 yscale 0.75"
              " wall mark at 218.000 150.250 depth -154.000 speed 0.3 angle 180 yscale 0.5\n");
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the toaster flies into from (150, 150), 10 pixels a step along its
// direction (+x unless it says); what the case reports is its wall tests
// from the first contact, the toaster, the marks and what the scene shows
// once the toaster is done. It reaches a block at x 160 from x 158.
using framebullet::Shows;
struct Scene {
    std::string name;
    double dir, range;
    framebullet::Build build;
    std::string expected;
};

// Each part runs the target test (enemy, static enemy, boss), then the wall
// routine, then the range end, and the first that holds ends the toaster. A
// hit leaves no mark; a boss that takes no damage leaves the wall mark in
// front of everything, as high as the width kept; a wall it cannot get past,
// a breakable (broken toward the flight for the shooter; the toaster jumps
// half-way to its centre first and its mark is half as high) and a door the
// same leave the wall mark at its depth; the range end the ground mark turned
// as the toaster. A hidden door shows only when the toaster stops, a
// graveyard statue lets its ghost go only when the narrowed toaster still
// touches it.
TEST(BulletsToaster, EachPartTestsTargetsThenWallsThenTheRangeAndEachStopLeavesItsMarkAndSound) {
    const std::string hitSound = "sound=502 priority=12 loop=0 pitch=-1\n";
    const std::string wallSound = "sound=503 priority=12 loop=0 pitch=-1\n";
    const std::string downToTwo = "touch tests 8+ 7+ 6+ 5+ 4+ 3+ 2+; toaster gone;";
    const std::string atTheWall =
        wallSound + downToTwo + " wall mark at 158.000 150.000 depth -154.000 speed 0.3 angle 180 yscale 1\n";
    // At y 150 the toaster covers rows 146-153 at 8 and at 7 pixels, 147-152 at 6.
    const std::string pastARow = "touch tests 8+ 7+ 6-; toaster at 180.000 150.000 width 6 scale 0.75 old 6; no mark\n";
    auto graze = [](CInstance* c) { Made(c, object::kWall, 160, 153); };
    auto boss = [](double lives, double canTakeDamage, double x, bool grazed) {
        return [=](CInstance* c, Names& n, Shows& shows) {
            const double id = framebullet::Boss(c, x, 142, lives, canTakeDamage);
            Set(bullettest::Find(id), var::depth, 20);
            n.of[int32_t(id)] = "boss";
            if (grazed) Made(c, object::kWall, 160, 153);
            shows.push_back([id] { return "boss lives " + V(id, var::boss_lives); });
        };
    };
    auto prop = [](double x, double y) {
        return [x, y](CInstance* c, Names&, Shows& shows) {
            const double id = Made(c, object::kProp, x, y);
            framebullet::g_props.ends.clear();
            shows.push_back([id, c] {
                std::string text = std::string("prop ") + (bullettest::Find(id) ? "stands" : "destroyed");
                for (const framebullet::PropEnd& e : framebullet::g_props.ends)
                    text += " toward " + N(e.dir) + " for " +
                            (e.player == Get(c, var::player0_id) ? std::string("the shooter") : N(e.player));
                return text;
            });
        };
    };
    auto door = [](double canUnhide, double y) { return framebullet::HiddenDoor(160, y, canUnhide); };
    using framebullet::EnemyBeforeWall;
    using framebullet::Nothing;
    using framebullet::WallAt;
    std::vector<Scene> scenes = {
        {"a wall ahead", 0, 200, WallAt(160), atTheWall},
        {"the range end", 0, 15, Nothing,
         wallSound +
             "touch tests none; toaster gone; ground mark at 166.000 150.000 depth -154.000 speed 0.3 angle 180 "
             "yscale 1\n"},
        // It passes its range in its second flying step, whose depth is from
        // where the first left it (-146.93, kept whole).
        {"the range end up and to the left", 135, 15, Nothing,
         wallSound + "touch tests none; toaster gone; ground mark at " + R(150 - 16 * std::cos(M_PI / 4)) + " " +
             R(150 - 16 * std::sin(M_PI / 4)) + " depth -146.000 speed 0.3 angle 315 yscale 1\n"},
        {"an enemy before a wall in one part", 0, 200,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(framebullet::Enemy(c, 166, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 160, 142);
         },
         hitSound + "HitEnemy target=enemy damage=1.5 knockoff=4 fade=0.1 dir=180 alarm=0 by=shooter\n"
                    "touch tests none; toaster gone; no mark\n"},
        {"a wall before the range end in one part", 0, 7, WallAt(160), atTheWall},
        {"a dead enemy before a wall", 0, 200, EnemyBeforeWall(164, 160, 0, 0), atTheWall},
        {"an invincible enemy before a wall", 0, 200, EnemyBeforeWall(164, 160, 5, 1), atTheWall},
        {"a static enemy", 0, 200,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(framebullet::StaticEnemy(c, 164, 150, 3, 0))] = "static"; },
         hitSound + "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=0 by=shooter\n"
                    "touch tests none; toaster gone; no mark\n"},
        {"a boss that can be hurt", 0, 200, boss(3, 1, 160, false),
         "HitBoss target=boss damage=1.5 by=shooter\n" + hitSound +
             "touch tests none; toaster gone; no mark\nboss lives 1.5\n"},
        {"a boss that cannot be hurt", 0, 200, boss(3, 0, 160, false),
         wallSound + "touch tests none; toaster gone; wall mark at 158.000 150.000 depth -998.000 speed 0.3 angle 180 "
                     "yscale 1\nboss lives 3\n"},
        {"a boss out of lives", 0, 200, boss(0, 1, 160, false),
         wallSound + "touch tests none; toaster gone; wall mark at 158.000 150.000 depth -998.000 speed 0.3 angle 180 "
                     "yscale 1\nboss lives 0\n"},
        // Narrowed to 6 at x 158, it keeps that width from x 170 on.
        {"a boss that cannot be hurt past a graze", 0, 200, boss(3, 0, 180, true),
         wallSound +
             "touch tests 8+ 7+ 6-; toaster gone; wall mark at 178.000 150.000 depth -998.000 speed 0.3 angle 180 "
             "yscale 0.75\nboss lives 3\n"},
        // The block's centre (168, 150) is 10 ahead: it jumps 5.
        {"a breakable", 0, 200, prop(160, 142),
         wallSound + "touch tests 8+ 8-; toaster gone; wall mark at 163.000 150.000 depth -154.000 speed 0.3 angle 180 "
                     "yscale 0.5\nprop destroyed toward 0 for the shooter\n"},
        // Touching the wall above and the breakable below, it breaks the
        // breakable without narrowing and jumps half-way to (168, 160), still
        // touching the wall.
        {"a breakable beside a wall", 0, 200,
         [prop](CInstance* c, Names& n, Shows& shows) {
             Made(c, object::kWall, 160, 136);
             prop(160, 152)(c, n, shows);
         },
         wallSound + "touch tests 8+ 8+; toaster gone; wall mark at 163.000 155.000 depth -154.000 speed 0.3 angle 180 "
                     "yscale 0.5\nprop destroyed toward 0 for the shooter\n"},
        {"a breakable past a graze", 0, 200,
         [prop, graze](CInstance* c, Names& n, Shows& shows) {
             graze(c);
             prop(180, 142)(c, n, shows);
         },
         wallSound +
             "touch tests 8+ 7+ 6- 6+ 6-; toaster gone; wall mark at 183.000 150.000 depth -154.000 speed 0.3 angle "
             "180 yscale 0.375\nprop destroyed toward 0 for the shooter\n"},
        {"a hidden door that may show", 0, 200, door(1, 142), atTheWall + "door hidden 0\n"},
        {"a hidden door that may not show", 0, 200, door(0, 142), atTheWall + "door hidden 1\n"},
        {"a hidden door it squeezes past", 0, 200, door(1, 153), pastARow + "door hidden 1\n"},
    };
    // The statue's ghost: world, with_ghost, ghost_away, beside the line or
    // on it -> released toward?
    struct StatueCase {
        double world, withGhost, ghostAway;
        bool beside;
        std::string shows;
    };
    const StatueCase statues[] = {{1, 1, 0, false, "statue release 1 first_dir 180\n"},
                                  {1, 1, 1, false, "statue release 0 first_dir -1\n"},
                                  {1, 0, 0, false, "statue release 0 first_dir -1\n"},
                                  {2, 1, 0, false, "statue release 0 first_dir -1\n"},
                                  // A statue is a level object itself, asked after the
                                  // narrowing: once the toaster is clear of it, it
                                  // no longer touches it.
                                  {1, 1, 0, true, "statue release 0 first_dir -1\n"}};
    for (const StatueCase& st : statues)
        scenes.push_back(
            {st.beside ? "a statue it squeezes past" : "a statue ahead", 0, 200,
             [st](CInstance* c, Names&, Shows& shows) {
                 SetGlobal(var::world_number, st.world);
                 const double id = framebullet::Statue(c, 160, st.beside ? 153 : 142, st.withGhost, st.ghostAway);
                 shows.push_back([id] {
                     return "statue release " + V(id, var::release_ghost) + " first_dir " + V(id, var::first_dir);
                 });
             },
             (st.beside ? pastARow : atTheWall) + st.shows});

    ToasterRun run;
    // Three flying steps a scene: to x 180.
    framebullet::SceneTable<Scene> table{run, scenes, {kToaster, kWallMark, kGroundMark}, 5};
    table.flying = nullptr;
    framebullet::WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteTouches();
            framebullet::NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                Touched();
                return bullettest::Fire(run.PlayerIn(0), kToaster, 150, 150, Toasts(10, s.range, s.dir));
            },
            [](double id) { return "touch tests" + Touched() + "; toaster " + Toast(id) + ";" + Marks(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// ---------------------------------------------------------------------------
// Where a hit points

// The hits of enemies and static enemies as report lines: whom, the
// direction handed over to a thousandth, and where the hitting toaster was.
inline void WatchTargetHits(bullettest::BulletRun& run, Names& names) {
    auto watch = [&run, &names](const char* rule, int dirArg) {
        return [&run, &names, rule, dirArg](CInstance*, CInstance* other, int n, ScriptValue** a) {
            if (n <= dirArg) return;
            run.harness.Report(std::string(rule) + " " + names(ScriptValue_ToReal(*a[0])) + " dir " +
                               Moved(ScriptValue_ToReal(*a[dirArg])) + " with the toaster at " + R(Get(other, var::x)) +
                               " " + R(Get(other, var::y)));
        };
    };
    run.harness.WatchScript(game::row::HitEnemy, watch("HitEnemy", 4));
    run.harness.WatchScript(game::row::HitStaticEnemy, watch("HitStaticEnemy", 3));
}

// A hit points from the target's own position to the firing point, wherever
// the toaster has got to and whichever way it flies; only the nearest enemy
// is tested, so one whose box holds the toaster is hit only once it is the
// nearest.
TEST(BulletsToaster, AHitPointsFromTheTargetToTheFiringPointAndOnlyTheNearestEnemyIsTested) {
    struct HitCase {
        const char* name;
        double x, dir;  // where it is fired from (y 150), and whither
        std::function<void(CInstance* c, Names& n)> build;
        std::string hit;  // name, direction, the toaster's place
    };
    auto enemy = [](double x, double y, framebullet::Box box) {
        return [=](CInstance* c, Names& n) { n.of[int32_t(framebullet::Enemy(c, x, y, 5, 0, box))] = "the enemy"; };
    };
    const HitCase cases[] = {
        {"on the line", 150, 0, enemy(170, 150, {}),
         "HitEnemy the enemy dir 180.000 with the toaster at 162.000 150.000"},
        {"above the line", 150, 0, enemy(170, 144, {-8, 8, -8, 8}),
         "HitEnemy the enemy dir " + Moved(Direction(170, 144, 150, 150)) + " with the toaster at 160.000 150.000"},
        {"a static enemy below the line", 150, 0,
         [](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::StaticEnemy(c, 170, 156, 3, 0, {-8, 8, -8, 8}))] = "the static enemy";
         },
         "HitStaticEnemy the static enemy dir " + Moved(Direction(170, 156, 150, 150)) +
             " with the toaster at 160.000 150.000"},
        // Its centre behind the firing point: back along the flight would be 180.
        {"behind the firing point", 150, 0, enemy(140, 150, {-20, 20, -6, 6}),
         "HitEnemy the enemy dir 0.000 with the toaster at 152.000 150.000"},
        // Toward the firing point, not toward where the toaster is.
        {"far off the line", 150, 0, enemy(190, 162, {-12, 12, -12, 12}),
         "HitEnemy the enemy dir " + Moved(Direction(190, 162, 150, 150)) + " with the toaster at 176.000 150.000"},
        {"shot up the screen", 150, 90, enemy(150, 130, {}),
         "HitEnemy the enemy dir 270.000 with the toaster at 150.000 138.000"},
        // A long box on the line from x 150 and a small one above it; the long
        // one's centre (200, 150) is the nearer from x 170 on.
        {"the nearest only", 150, 0,
         [](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 174, 120, 5, 0, {-1, 1, -1, 1}))] = "the small one";
             n.of[int32_t(framebullet::Enemy(c, 200, 150, 5, 0, {-50, 50, -6, 6}))] = "the long one";
         },
         "HitEnemy the long one dir 180.000 with the toaster at 170.000 150.000"},
    };
    constexpr int32_t kEach = 10;
    ToasterRun run;
    Names names;
    WatchTargetHits(run, names);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const HitCase* k = framebullet::CaseAt(frame, cases, phase, kEach);
        if (!k) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "the shooter";
            run.harness.Report(std::string(k->name) + ":");
            k->build(c, names);
            id = bullettest::Fire(p, kToaster, k->x, 150, Toasts(4, 200, k->dir));
        } else if (phase == kEach - 1) {
            run.harness.Report("toaster " + Toast(id));
            Sweep(c, {kToaster, object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const HitCase& k : cases) expected += std::string(k.name) + ":\n" + k.hit + "\ntoaster gone\n";
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament a toaster hurts only a player in the move state who is not
// invincible, and nobody while it still touches its own shooter, with its
// damage as it is, the direction from the firing point to the player and
// half a turn (not brought below 360), leaving no mark; it passes enemies. A
// toaster that hurts nobody ends past its range as ever.
TEST(BulletsToaster, ATournamentToasterHurtsOnlyAMovingVulnerableOtherPlayerPointingPastItFromTheFiringPoint) {
    // Every toaster is fired with damage 2.5.
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases(
        {
            {"a player on the line", 158, 150, 289, 0, 2.5, false, false, false, 2.5},
            {"a player above the line", 158, 146, 289, 0, 2.5, false, false, false, 2.5},
            {"a player below the line", 158, 154, 289, 0, 2.5, false, false, false, 2.5},
        },
        false);
    ToasterRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchSounds(run, {kHitSound, kWallSound});
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        if (n < 9) return;
        auto arg = [a](int k) { return ScriptValue_ToReal(*a[k]); };
        run.harness.Report("HitPlayer target=" + names(arg(0)) + " damage=" + N(arg(1)) + " knockoff=" + N(arg(2)) +
                           " fade=" + N(arg(3)) + " dir=" + Moved(arg(4)) + " by=" + names(arg(5)) +
                           " name=" + N(arg(6)) + " sprite=" + N(arg(7)) + " enemy=" + N(arg(8)));
    });
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit&) { run.harness.Report("an enemy hit"); });
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase&) {
                bullettest::Gun g = Toasts(10, 9);
                g.hitpoints = 2.5;
                id = bullettest::Fire(duel.Shooter(), kToaster, 150, 150, g);
            },
            [&] { return "toaster " + Toast(id) + ";" + Marks(); }, {kToaster, kWallMark, kGroundMark});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(
                  cases,
                  [](const framebullet::DuelCase& d) {
                      return "sound=502 priority=12 loop=0 pitch=-1\n" +
                             framebullet::HitPlayerLine(d, 4, Moved(Direction(150, 150, d.targetX, d.targetY) + 180)) +
                             "toaster gone; no mark\n";
                  },
                  // Past its range of 9 at 160.
                  [](const framebullet::DuelCase&) {
                      return "sound=503 priority=12 loop=0 pitch=-1\ntoaster gone; ground mark at 160.000 150.000 "
                             "depth -154.000 speed 0.3 angle 180 yscale 1\n";
                  }));
}

// ---------------------------------------------------------------------------
// The range

struct RangeCase {
    double speed, range;
    std::string flight;  // x after each flying step
};

// The range is the straight distance from the firing point, and a toaster
// exactly at it (within the comparison's 0.00001) flies on: it ends in the
// first part strictly beyond, leaving the ground mark there, turned as it
// is, and the environment sound.
TEST(BulletsToaster, AToasterExactlyAtItsRangeFliesOnAndTheFirstPartBeyondEndsItWithTheGroundMark) {
    const RangeCase cases[] = {
        {2, 4, " 102 104 gone; ground mark at 106.000 100.000"},
        {2, 4.000005, " 102 104 gone; ground mark at 106.000 100.000"},
        {2, 3.999995, " 102 104 gone; ground mark at 106.000 100.000"},
        {2, 3.9999, " 102 gone; ground mark at 104.000 100.000"},
        {4, 4, " 104 gone; ground mark at 106.000 100.000"},
        {4, 5, " 104 gone; ground mark at 106.000 100.000"},
    };
    constexpr int32_t kEach = 6;
    ToasterRun run;
    framebullet::NoteSounds(run, {kHitSound, kWallSound}, " sound ");
    double id = -1;
    std::string flight;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const RangeCase* k = framebullet::CaseAt(frame, cases, phase, kEach);
        if (!k) return;
        if (phase == 0) {
            id = bullettest::Fire(run.PlayerIn(0), kToaster, 100, 100, Toasts(k->speed, k->range));
            flight = "speed " + N(k->speed) + " range " + N(k->range) + ":";
            return;
        }
        CInstance* b = bullettest::Find(id);
        if (phase >= 2 && b) flight += " " + N(Get(b, var::x));
        if (phase >= 2 && !b && flight.find("gone") == std::string::npos) {
            std::string marks;
            for (int32_t m : gameharness::LiveInstances(kGroundMark)) {
                CInstance* g = InstanceHash::Find(m);
                marks += "; ground mark at " + R(Get(g, var::x)) + " " + R(Get(g, var::y));
            }
            flight += " gone" + marks;
        }
        if (phase == kEach - 1) {
            run.harness.Report(flight);
            Sweep(c, {kToaster, kGroundMark});
        }
    };
    std::string expected;
    for (const RangeCase& k : cases)
        expected += " sound 503\nspeed " + N(k.speed) + " range " + N(k.range) + ":" + k.flight + "\n";
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// A toaster stands still while the game is paused and moves a whole step on
// the first step after; one made during the pause stays hidden where it was
// made until the pause ends, and shows there, unmoved, on its first step
// after it.
TEST(BulletsToaster, APausedToasterStandsStillAndOneMadeInThePauseShowsOnlyAfterIt) {
    ToasterRun run;
    EXPECT_EQ(framebullet::PausedOnce(run, kToaster,
                                       [&](double x, double y) {
                                           return bullettest::Fire(run.PlayerIn(0), kToaster, x, y,
                                                                   Toasts(2, 1000, 270));  // down the screen
                                       }),
              framebullet::PausedOnceText([](double y) { return -y - 4; }, 0));
}

// A toaster flies bullet_speed x dtr a step: at dtr 2 twice as far as at
// dtr 1 (in parts of at most 2 pixels, so a graze is met as at dtr 1), and at
// neither does it move in its first step.
TEST(BulletsToaster, AToasterFliesItsSpeedTimesDtrAStepFromItsSecondStep) {
    ToasterRun run;
    EXPECT_EQ(framebullet::FlownAtTwoDtrs(
                  run, {kToaster, object::kWall},
                  [&](CInstance* c) {
                      Made(c, object::kWall, 104, 153);  // grazed from x 102: 8 to 6 pixels
                      return bullettest::Fire(run.PlayerIn(0), kToaster, 100, 150, Toasts(4, 1000));
                  },
                  [](double id) { return " width " + V(id, var::col_dist); }),
              "dtr 1 step 1: moved 0.000 width 8\ndtr 1 step 2: moved 4.000 width 6\n"
              "dtr 1 step 3: moved 8.000 width 6\n"
              "dtr 2 step 1: moved 0.000 width 8\ndtr 2 step 2: moved 8.000 width 6\n"
              "dtr 2 step 3: moved 16.000 width 6\n");
}

// ---------------------------------------------------------------------------
// The marks

// A mark plays its four frames once at 0.3 a step, as the toaster set it,
// and is gone; a pause holds it.
TEST(BulletsToaster, AMarkPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    ToasterRun run;
    framebullet::EffectRounds rounds;
    EXPECT_EQ(rounds.Play(run,
                          framebullet::EffectRounds::AtAWallAndPastTheRange(
                              kToaster, [](double range) { return Toasts(10, range); }),
                          {object::kWall}, {{kWallMark, "wall"}, {kGroundMark, "ground"}}, " mark made before "),
              "wall mark made before 6 lived 14 steps\n"
              "ground mark made before 6 lived 14 steps\n"
              "wall mark made before 42 lived 24 steps\n"
              "ground mark made before 42 lived 24 steps\n");
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the toaster fires through the move state: the shot
// keeps its aim on its first step, flies, hurts an enemy standing on its
// line 40 pixels out through the hit rule with the gun's damage, knock-back
// and hit sound, pointing back to where it was fired, and ends; a second
// shot that meets nothing ends in the first part past the gun's range (85)
// with the gun's environment sound and a ground mark.
TEST(BulletsToaster, ARealPlayersToasterShotFliesHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPresses[] = {5, 60};
    ToasterRun run;
    Names names;
    double back = 0;
    framebullet::WatchHitsBack(run, names, back);
    framebullet::NoteSounds(run, {kHitSound, kWallSound});
    framebullet::Shots shots(run, kToaster, game::event::o_bullet_toaster_Step_0);
    double startX = 0, startY = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (int32_t press : kPresses) {
            if (frame == press)
                framebullet::ArmThePlayer(run, p, kToasterGun, names,
                                           press == kPresses[0] ? "at an enemy:" : "at nothing:");
            // The second shot's mark, made some 23 steps after the press, lives 14.
            if (frame == press + 30) {
                run.harness.Report("shots left " + std::to_string(gameharness::LiveInstances(kToaster).size()) + ";" +
                                   framebullet::PastTheRange(kGroundMark, "ground mark", startX, startY, 85, 87.01));
                Sweep(c, {kToaster, kWallMark, kGroundMark, enemytest::kEnemy});
            }
        }
        for (CInstance* b : shots.Aimed()) {
            run.harness.Report("shot turned " + N(Get(b, var::bullet_dir) - shots.given[b->id]) + ", width " +
                               V(b, var::col_dist) + ", damage " + V(b, var::bullet_hitpoints) + ", sounds " +
                               V(b, var::bullet_sound) + " " + V(b, var::bullet_environment_sound));
            startX = Get(b, var::dist_start_x);
            startY = Get(b, var::dist_start_y);
            if (frame < kPresses[1]) {
                framebullet::EnemyOnItsLine(c, b, names, back, 40, 5);
            }
        }
        framebullet::HoldFire(p, frame, kPresses);
    };
    EXPECT_EQ(run.Run(95),
              "at an enemy:\nshot turned 0, width 8, damage 1, sounds 502 503\nsound 502\n"
              "HitEnemy the enemy damage 1 knock-back 4 0.1 back along the line 0.000 by the player\n"
              "shots left 0; no ground mark\n"
              "at nothing:\nshot turned 0, width 8, damage 1, sounds 502 503\nsound 503\n"
              "shots left 0; a ground mark past the range by at most a part\n");
}

}  // namespace bullets_toaster
