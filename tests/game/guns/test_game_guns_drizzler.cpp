// Bullets: the drizzler's shot. Its Create and the list of what it hurts, the
// first step's turn within the spread, every target under it hurt once with a
// sound, tournament hits on every other living player, walls it passes while
// what lies under it reacts, no range, its life of one animation run (paused
// and at twice the frame time), the list freed, and a real player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_drizzler {

using framebullet::KeptOrFreed;
using namespace framebullet::shorthand;

constexpr int32_t kDrizzler = game::object::o_bullet_drizzler;
constexpr double kSound = game::sound::snd_drizzler_hit;  // the drizzler's hit sound
constexpr double kWeapon = 27;      // drizzler
constexpr double kImageSpeed = 0.4;
constexpr double kFrames = 8;

using DrizzlerRun = framebullet::BulletRun<game::event::o_bullet_drizzler_Step_0>;

// A shot as the firing code makes one, its animation speed its Create's, 0.
inline double Fire(CInstance* shooter, double x, double y, const bullettest::Gun& g) {
    return framebullet::FireAnimated(shooter, kDrizzler, x, y, g, 0);
}
// The gun values the scenes fire with: damage, knock-back and a sound that
// show in every hit, and a range the shot never reads.
inline bullettest::Gun Spray(double speed, double dir = 0, double spread = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = 1,
            .spread = spread,
            .knockoff = 1.6,
            .knockoffFade = 0.1,
            .hitpoints = 1.5,
            .sound = kSound,
            .environmentSound = 501};
}

// ---------------------------------------------------------------------------
// The Create

// A new shot holds the shot's defaults, stands still (animation speed 0), is
// drawn at the depth of its place without the frame's -4, keeps its
// object's visibility, has none of the range's variables, and owns a new,
// empty list of its own.
TEST(BulletsDrizzler, ItsCreateSetsTheShotsDefaultsADepthOfMinusYAndANewEmptyListOfItsOwn) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::delta_image_speed, &var::depth, &var::visible, &var::distance, &var::dist_start_x, &var::hit_once});
    DrizzlerRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        std::set<double> lists;
        framebullet::MadeAtTwoPlaces(run, c, kDrizzler, [&](CInstance* b) {
            lists.insert(Get(b, var::targets));
            return framebullet::Fields(b, fields) + framebullet::ListOf(c, Get(b, var::targets));
        });
        run.harness.Report("lists " + std::to_string(lists.size()));
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string&, const std::string& y) {
                              return framebullet::kShotDefaultsMade + " delta_image_speed=0 depth=-" + y +
                                     " visible=1 distance=unset dist_start_x=unset hit_once=unset list 1 of 0";
                          }) + "lists 2\n");
}

// ---------------------------------------------------------------------------
// The first step

struct TurnCase {
    double dir, spread, turn;
};

// The first step turns the shot by one draw of irandom_range(-s, s), s the
// spread cut toward zero, shows it, starts its animation at 0.4 and turns
// its sprite to the new direction and half a turn; it moves nothing and
// leaves the depth as the Create set it; from its second step on it flies
// along the new direction, the depth still untouched.
TEST(BulletsDrizzler, TheFirstStepTurnsTheShotWithinItsSpreadShowsItAndStartsItsAnimationWithoutMovingIt) {
    const TurnCase cases[] = {{30, 14, -14}, {30, 14, 14}, {30, 14, 3}, {0, 2.9, -2}, {358, -2.9, 2}, {90, 0, 0}};
    DrizzlerRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::ForceDrawsOf({kDrizzler});
            for (const TurnCase& k : cases) {
                framebullet::g_draws.forced.push_back(k.turn);
                ids.push_back(Fire(p, 120, 200, Spray(3, k.dir, k.spread)));
                Set(bullettest::Find(ids.back()), var::visible, 0);
            }
        }
        if (frame == 5) run.harness.Report("draws " + framebullet::g_draws.Calls());
        if (frame == 5 || frame == 6) {
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                run.harness.Report(std::to_string(frame - 4) + ": dir " + V(b, var::bullet_dir) + " angle " +
                                   V(b, var::image_angle) + " first " + V(b, var::first_time) + " visible " +
                                   V(b, var::visible) + " animating " + V(b, var::delta_image_speed) + " moved " +
                                   framebullet::MovedFrom(b, 120, 200) + " depth " + V(b, var::depth));
            }
            if (frame == 6) Sweep(c, {kDrizzler});
        }
    };
    std::string expected =
        "draws [irandom_range -14 14][irandom_range -14 14][irandom_range -14 14]"
        "[irandom_range -2 2][irandom_range 2 -2][irandom_range 0 0]\n";
    for (int step : {1, 2})
        for (const TurnCase& k : cases) {
            const double dir = k.dir + k.turn;
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " first 0 visible 1 animating 0.4 moved " + framebullet::MovedAlong(dir, 3, step) +
                        " depth -200\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// Unforced, the engine's draws turn every shot a whole number of degrees
// within the spread cut toward zero, each turn coming up among shots fired
// alike: 29 of them with the gun's spread of 14, 5 with a spread of 2.9.
TEST(BulletsDrizzler, UnforcedTurnsAreWholeDegreesWithinTheSpreadAndShotsFiredAlikeSpreadApart) {
    struct Spread {
        double spread;
        int32_t shots;
    };
    const Spread spreads[] = {{14, 400}, {2.9, 100}};
    DrizzlerRun run;
    std::vector<std::vector<double>> ids(std::size(spreads));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4)
            for (size_t s = 0; s < std::size(spreads); ++s)
                for (int32_t k = 0; k < spreads[s].shots; ++k)
                    ids[s].push_back(Fire(p, 100, 100, Spray(0, 30, spreads[s].spread)));
        if (frame != 5) return;
        for (size_t s = 0; s < std::size(spreads); ++s) {
            const framebullet::TurnTally tally(ids[s], 30, std::trunc(spreads[s].spread));
            run.harness.Report("spread " + N(spreads[s].spread) + ": " + tally.Counts() + ", turns seen " +
                               std::to_string(tally.turns.size()));
        }
        Sweep(c, {kDrizzler});
    };
    EXPECT_EQ(run.Run(6),
              "spread 14: outside 0, fractional 0, angle off 0, turns seen 29\n"
              "spread 2.9: outside 0, fractional 0, angle off 0, turns seen 5\n");
}

// ---------------------------------------------------------------------------
// Every target under it, each once

// A scene the shot drifts into from (150, 150) along 0 at 3 pixels a step
// (parts of 2 and 1) for its whole life; `during(step)` runs before each of
// its steps; what it reports is its hits (marked by step), its sounds, what
// it listed by the time it ends and what its instances show then.
using framebullet::During;
using framebullet::Shows;
using Scene = framebullet::LifeScene;

// In every part the shot scans every enemy, then every static enemy, then
// every boss (each in the engine's `with` order, the last made first) and
// hurts each one that meets it, has lives, is not invincible (a boss: can
// take damage) and is not listed yet: its hit rule (back against the flight,
// damage alarm 1), its sound, its id appended. Neither a hit nor a wall ends
// it, and nothing that failed a test is listed, so it can be hurt later.
TEST(BulletsDrizzler, EveryTargetThatMeetsTheShotIsHurtOnceWithItsSoundInScanOrderAndListed) {
    const std::string sound = "sound=500 priority=12 loop=0 pitch=-1\n";
    auto enemyHit = [&](const char* who) {
        return std::string("HitEnemy target=") + who +
               " damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=1 by=shooter\n" + sound;
    };
    // An enemy held with lives and vulnerable before every step of the shot,
    // whatever its hit did, so that only the list keeps it from a second hit.
    auto held = [](double id) {
        return [id](int32_t) {
            if (CInstance* e = bullettest::Find(id)) {
                Set(e, var::enemy_lives, 5);
                Set(e, var::invincible, 0);
            }
        };
    };
    const framebullet::Box wide = {-40, 40, -40, 40};
    const std::vector<Scene> scenes = {
        {"an enemy under the shot all its life",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             const double e = framebullet::Enemy(c, 180, 150, 5, 0, {-40, 40, -8, 8});
             n.of[int32_t(e)] = "enemy";
             during = held(e);
         },
         "step 2:\n" + enemyHit("enemy") + "listed: enemy\n"},
        {"two enemies, a static enemy and a boss in one part",
         [&](CInstance* c, Names& n, Shows&, During&) {
             n.of[int32_t(framebullet::Boss(c, 144, 142, 3, 1))] = "boss";
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0, wide))] = "first";
             n.of[int32_t(framebullet::StaticEnemy(c, 150, 150, 3, 0, wide))] = "static";
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0, wide))] = "second";
         },
         "step 2:\n" + enemyHit("second") + enemyHit("first") +
             "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=1 by=shooter\n" + sound +
             "HitBoss target=boss damage=1.5 by=shooter\n" + sound + "listed: second, first, static, boss\n"},
        {"an enemy off the shot's way",
         [](CInstance* c, Names& n, Shows&, During&) {
             n.of[int32_t(framebullet::Enemy(c, 180, 180, 5, 0))] = "enemy";
         },
         "listed: nobody\n"},
        {"an enemy and a static enemy without lives",
         [&](CInstance* c, Names& n, Shows&, During&) {
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 0, 0, wide))] = "enemy";
             n.of[int32_t(framebullet::StaticEnemy(c, 150, 150, 0, 0, wide))] = "static";
         },
         "listed: nobody\n"},
        {"an invincible enemy, vulnerable from the fifth step",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             const double e = framebullet::Enemy(c, 150, 150, 5, 1, wide);
             n.of[int32_t(e)] = "enemy";
             during = [e](int32_t step) {
                 if (step == 5) Set(bullettest::Find(e), var::invincible, 0);
             };
         },
         "step 5:\n" + enemyHit("enemy") + "listed: enemy\n"},
        {"an invincible static enemy",
         [&](CInstance* c, Names& n, Shows&, During&) {
             n.of[int32_t(framebullet::StaticEnemy(c, 150, 150, 3, 1, wide))] = "static";
         },
         "listed: nobody\n"},
        {"a boss that takes no damage, then does from the seventh step",
         [](CInstance* c, Names& n, Shows& s, During& during) {
             const double b = framebullet::Boss(c, 150, 142, 3, 0);
             n.of[int32_t(b)] = "boss";
             during = [b](int32_t step) {
                 if (step == 7) Set(bullettest::Find(b), var::can_take_damage, 1);
             };
             s.push_back([b] { return "boss_lives " + V(b, var::boss_lives); });
         },
         "step 7:\nHitBoss target=boss damage=1.5 by=shooter\n" + sound + "listed: boss\nboss_lives 1.5\n"},
        {"a boss without lives",
         [](CInstance* c, Names& n, Shows&, During&) { n.of[int32_t(framebullet::Boss(c, 150, 142, 0, 1))] = "boss"; },
         "listed: nobody\n"},
        {"a wall, a prop, a statue and a hidden door, then an enemy past them",
         [](CInstance* c, Names& n, Shows& s, During&) {
             SetGlobal(var::world_number, 1);
             Made(c, object::kWall, 150, 142);
             const double prop = Made(c, object::kProp, 166, 142);
             const double statue = framebullet::Statue(c, 182, 142, 1, 0);
             const double door = framebullet::Door(c, 182, 142, 1, 1);
             n.of[int32_t(framebullet::Enemy(c, 212, 150, 5, 0, {-2, 2, -2, 2}))] = "enemy past them";
             framebullet::g_props.ends.clear();
             s.push_back([prop, &n] {
                 std::string text = std::string("prop ") + (bullettest::Find(prop) ? "stands" : "gone");
                 for (const framebullet::PropEnd& e : framebullet::g_props.ends)
                     text += ", destroyed toward " + N(e.dir) + " for " + n(e.player);
                 return text;
             });
             s.push_back([statue] {
                 return "statue release_ghost " + V(statue, var::release_ghost) + " first_dir " +
                        V(statue, var::first_dir);
             });
             s.push_back([door] { return "door hidden " + V(door, var::hidden); });
         },
         // Its right edge, 8 past its x, reaches the enemy's box (210) from
         // x 202: at 203, after the first part of its nineteenth step.
         "step 19:\n" + enemyHit("enemy past them") +
             "listed: enemy past them\nprop gone, destroyed toward 0 for shooter\n"
             "statue release_ghost 1 first_dir 180\ndoor hidden 0\n"},
        {"a statue outside the graveyard and a door that may not show",
         [](CInstance* c, Names&, Shows& s, During&) {
             const double statue = framebullet::Statue(c, 166, 142, 1, 0);
             const double door = framebullet::Door(c, 182, 142, 0, 1);
             s.push_back([statue] { return "statue release_ghost " + V(statue, var::release_ghost); });
             s.push_back([door] { return "door hidden " + V(door, var::hidden); });
         },
         "listed: nobody\nstatue release_ghost 0\ndoor hidden 1\n"},
    };

    DrizzlerRun run;
    framebullet::LifeScenes table{run, scenes, 24, "the shot still flies"};
    framebullet::WatchHits(run, table.stage.names, {kSound, 501});
    table.WatchSteps();
    run.harness.WatchEvent(game::event::o_bullet_drizzler_Destroy_0, [&](CInstance* self, CInstance*) {
        run.harness.Report("listed: " + framebullet::Listed(controllerstep::Controller(), Get(self, var::targets),
                                                             table.stage.names));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::NotePropEnds();
        table.Step(
            frame, c, [] {}, [&](const Scene&) { return Fire(run.PlayerIn(0), 150, 150, Spray(3)); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the shot hurts, once, every player it meets but its
// shooter who has lives and is not invincible, in whatever state, even
// while it still touches its shooter; enemies and bosses are not scanned.
TEST(BulletsDrizzler, ATournamentShotHurtsEveryOtherLivingVulnerablePlayerOnceInAnyStateButNeverItsShooter) {
    const framebullet::ListDuelCase cases[] = {
        {"a player moving", 156, 150, 289, 0, 5, false, false, false, true},
        {"a player in the ability state", 156, 150, 290, 0, 5, false, false, false, true},
        {"a player in the hit state", 156, 150, 291, 0, 5, false, false, false, true},
        {"a player where the shooter stands", 152, 150, 289, 0, 5, true, false, false, true},
        {"an invincible player", 156, 150, 289, 1, 5, false, false, false, false},
        {"a player without lives", 156, 150, 289, 0, 0, false, false, false, false},
        {"a player out of reach", 156, 190, 289, 0, 5, false, false, false, false},
        {"the shooter alone", 400, 150, 289, 0, 5, true, false, false, false},
        {"an enemy and a boss", 400, 150, 289, 0, 5, false, true, true, false},
    };
    constexpr int32_t kEach = 24;
    DrizzlerRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kSound});
    framebullet::StepMarks marks(run);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        framebullet::PlayListDuel(duel, frame, c, names, marks, cases, kEach, "the shooter",
                                   [&](const framebullet::ListDuelCase& d) {
                                       if (d.bossOnTheLine)
                                           names.of[int32_t(framebullet::Boss(c, 144, 142, 3, 1))] = "boss";
                                       Fire(duel.Shooter(), 150, 150, Spray(1));
                                   });
    };
    EXPECT_EQ(
        run.Run(4 + kEach * int32_t(std::size(cases))),
        framebullet::ListDuelText(cases,
                                   "step 2:\nHitPlayer target=the target damage=1.5 knockoff=1.6 fade=0.1 dir=180 "
                                   "by=the shooter name=-1 sprite=-1 enemy=-1\nsound=500 priority=12 loop=0 "
                                   "pitch=-1\n"));
}

// ---------------------------------------------------------------------------
// Its life

// The shot lives for one run of its 8 frames at 0.4 a step from its first
// step (image speed 0.4 x dtr): 20 steps at dtr 1, 10 at dtr 2, a pause
// adding its length; it moves bullet_speed x dtr in each step but its
// first, whatever its range (1), and a paused one not at all. At its end
// its Destroy frees its list.
TEST(BulletsDrizzler, ItLivesOneRunOfItsAnimationWhateverItsRangeAPauseHoldsItAndItsEndFreesItsList) {
    const framebullet::LifeCase cases[] = {
        {"dtr 1", 1, 0, 0}, {"dtr 2", 2, 0, 0}, {"dtr 1, paused 10 steps", 1, 6, 10}};
    DrizzlerRun run;
    const std::string got = framebullet::Lives(run, cases, 40, game::event::o_bullet_drizzler_Step_0,
                                                [&](double) { return Fire(run.PlayerIn(0), 150, 150, Spray(3)); });
    auto line = [](const char* name, double dtr, int32_t paused) {
        const int32_t life = int32_t(std::lround(kFrames / (kImageSpeed * dtr)));
        return std::string(name) + ": ran " + std::to_string(life + paused) + " steps, flew " +
               N((life - 1) * 3 * dtr) + ", list freed\n";
    };
    EXPECT_EQ(got, line("dtr 1", 1, 0) + line("dtr 2", 2, 0) + line("dtr 1, paused 10 steps", 1, 10));
}

// While the game is paused a shot keeps its place, its depth and its
// stopped animation; one made in the pause has its first step (the turn,
// the animation's start) only once the pause ends.
TEST(BulletsDrizzler, APausedShotKeepsItsPlaceAndOneMadeInThePauseStartsOnlyAfterIt) {
    DrizzlerRun run;
    framebullet::PauseCases pause;
    pause.twoDtrs = false;
    auto show = [&](double id) {
        CInstance* b = bullettest::Find(id);
        if (!b) return std::string("none");
        return V(b, var::x) + " " + V(b, var::y) + " depth " + V(b, var::depth) + " first " + V(b, var::first_time) +
               " animating " + V(b, var::delta_image_speed) + " held " + V(b, var::pause_started);
    };
    pause.tell = [&] { return show(pause.flying) + " | " + show(pause.late); };
    const std::string got =
        pause.Play(run, {kDrizzler}, [&](double x, double y) { return Fire(run.PlayerIn(0), x, y, Spray(2, 270)); });
    const std::string moving = " depth -100 first 0 animating 0.4 held 0";
    const std::string held = " depth -100 first 0 animating 0 held 1";
    const std::string waiting = "200 100 depth -100 first 1 animating 0 held 1";
    EXPECT_EQ(got, "1: 150 100" + moving + " | none\n2: 150 102" + moving + " | none\n3: 150 102" + held +
                       " | none\n4: 150 102" + held + " | " + waiting + "\n5: 150 102" + held + " | " + waiting +
                       "\n6: 150 104" + moving + " | 200 100" + moving + "\n7: 150 106" + moving + " | 200 102" +
                       moving + "\n8: 150 108" + moving + " | 200 104" + moving + "\n");
}

// The Destroy frees the list only while it is one: a shot destroyed early
// asks whether its list is there and frees it; one whose list is gone
// already asks and leaves it be.

TEST(BulletsDrizzler, ItsDestroyFreesItsListOnlyWhileItStillIsOne) {
    DrizzlerRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::NoteListCalls(kDrizzler);
        framebullet::ListCalls& calls = framebullet::g_listCalls;
        for (bool gone : {false, true}) {
            const double id = Fire(run.PlayerIn(0), 150, 150, Spray(1));
            calls.list = Get(bullettest::Find(id), var::targets);
            if (gone) controllerstep::Call(c, "ds_list_destroy", {calls.list});
            calls.noted.clear();
            controllerstep::Call(c, "instance_destroy", {id});
            run.harness.Report(std::string(gone ? "its list gone first:" : "its list there:") + calls.noted);
        }
    };
    EXPECT_EQ(run.Run(5),
              "its list there: ds_exists(its list, 2) 1 ds_list_destroy(its list)\n"
              "its list gone first: ds_exists(its list, 2) 0\n");
    EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the drizzler fires through the move state: the shot
// turns a whole number of degrees within the gun's spread (14) on its first
// step, drifts at the gun's speed, hurts an enemy standing on its line 12
// pixels out once through the hit rule with the gun's damage, back against
// its flight, then the gun's sound, and ends with its animation after 20
// steps of its own (8 frames at 0.4), its list freed.
TEST(BulletsDrizzler, ARealPlayersShotTurnsDriftsHurtsAnEnemyOnItsLineOnceAndEndsWithItsAnimation) {
    constexpr int32_t kPress = 5;
    DrizzlerRun run;
    Names names;
    double back = 0;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        run.harness.Report("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " back along the line " +
                           framebullet::TurnOff(h.dir, back) + " alarm " + N(h.alarm) + " by " + names(h.by));
    });
    framebullet::NoteSounds(run, {kSound});
    framebullet::Shots shots(run, kDrizzler, game::event::o_bullet_drizzler_Step_0);
    double startX = 0, startY = 0, list = -1;
    framebullet::TellEnds(run, game::event::o_bullet_drizzler_Step_0, game::event::o_bullet_drizzler_Destroy_0, startX,
                           startY);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, kWeapon);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            const double turn = Get(b, var::bullet_dir) - shots.given[b->id];
            const bool whole = turn == std::round(turn) && std::fabs(turn) <= 14;
            run.harness.Report(std::string("shot turned ") + (whole ? "a whole number within 14" : N(turn)) +
                               ", damage " + V(b, var::bullet_hitpoints) + ", sound " + V(b, var::bullet_sound));
            startX = Get(b, var::x);
            startY = Get(b, var::y);
            list = Get(b, var::targets);
            framebullet::EnemyOnItsLine(c, b, names, back, 12, 5);
        }
        if (frame == kPress + 40) {
            run.harness.Report("shots left " + std::to_string(gameharness::LiveInstances(kDrizzler).size()) +
                               ", list " + KeptOrFreed(c, list));
            Sweep(c, {enemytest::kEnemy});
        }
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 41),
              "shot turned a whole number within 14, damage 1, sound 500\n"
              "HitEnemy the enemy damage 1 back along the line 0.000 alarm 1 by the player\nsound 500\n"
              "ends after 20 steps of its own, flown 9.500 at 0.5 a step, off its line 0.000\n"
              "shots left 0, list freed\n");
}

}  // namespace bullets_drizzler
