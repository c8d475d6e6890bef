// Bullets: the melee swings (crowbar, pickaxe, chain, mace). The Create with
// its fixed depth and the list of what a swing hurts, the first step's turn
// and mirroring, every target under it hurt once, one hit sound after a part
// unless that sound is playing, tournament hits, walls it passes while what
// lies under it reacts, its life of one animation run (paused and at twice
// the frame time), the Destroy on any object, and a real player's swings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_melee {

using framebullet::KeptOrFreed;
using namespace framebullet::shorthand;

constexpr int32_t kCrowbar = game::object::o_bullet_crowbar;
constexpr int32_t kPickaxe = game::object::o_bullet_pickaxe;
constexpr int32_t kChain = game::object::o_bullet_chain;
constexpr int32_t kMace = game::object::o_bullet_mace;
constexpr double kSound = game::sound::snd_crowbar_hit;  // the crowbar's hit sound
constexpr double kImageSpeed = 0.45;
constexpr double kFrames = 6;
constexpr double kDepth = -500;

using MeleeRun = framebullet::BulletRun<game::event::o_bullet_crowbar_Step_0, game::event::o_bullet_pickaxe_Step_0,
                                         game::event::o_bullet_chain_Step_0, game::event::o_bullet_mace_Step_0>;

// A swing as the firing code makes one, its animation speed its Create's at
// the frame time.
inline double Fire(CInstance* shooter, double x, double y, const bullettest::Gun& g, double dtr = 1,
                   int32_t swing = kCrowbar) {
    return framebullet::FireAnimated(shooter, swing, x, y, g, kImageSpeed * dtr);
}
// The gun values the scenes swing with: damage, knock-back and a sound that
// show in every hit, and a range the swing never reads.
inline bullettest::Gun Swing(double speed, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = 1,
            .knockoff = 1.6,
            .knockoffFade = 0.1,
            .hitpointsStatic = 9,
            .hitpoints = 1.5,
            .sound = kSound,
            .environmentSound = 512};
}

// Whether a sound is still playing, as the swings ask audio_is_playing: in
// place of the audio engine's own answer, which hangs on how long its mixer
// has run, a sound plays from its start until the test ends it; each
// question of a swing is reported with its answer.
namespace playing {
std::set<double> sounds;
bullettest::BulletRun* run = nullptr;
bool tell = true;
// Before the run: every sound of `heard` that starts is reported and plays
// until Ended(); Answer() then puts the scripted answer in place of the
// built-in's, once the game runs.
inline void Watch(bullettest::BulletRun& r, std::set<double> heard) {
    run = &r;
    sounds.clear();
    framebullet::WatchSounds(r, std::move(heard), [](double s) { sounds.insert(s); });
}
inline void Answer() {
    framebullet::ScriptAudio(
        {}, [](CInstance*, double sound) { return sounds.count(sound) > 0; },
        [](CInstance* self, double sound, bool on) {
            if (tell && self && self->objectIndex == kCrowbar)
                run->harness.Report("asked whether " + N(sound) + " plays: " + (on ? "yes" : "no"));
        });
}
inline void Ended() { sounds.clear(); }
}  // namespace playing

// ---------------------------------------------------------------------------
// The Create

// A new swing holds the shot's defaults, animates at 0.45 from its making,
// is drawn at the fixed depth -500 whatever it was made at, keeps its
// object's visibility, angle and scale, has none of the range's variables,
// and owns a new, empty list of its own; the four objects alike.
TEST(BulletsMelee, ItsCreateSetsTheShotsDefaultsTheAnimationTheFixedDepthAndANewEmptyListOfItsOwn) {
    const framebullet::FieldList fields =
        framebullet::ShotDefaultsThen({&var::delta_image_speed, &var::depth, &var::visible, &var::image_angle,
                                        &var::image_yscale, &var::distance, &var::dist_start_x, &var::take_hit});
    MeleeRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        std::set<double> lists;
        for (auto [swing, name] :
             {std::pair{kCrowbar, "crowbar"}, {kPickaxe, "pickaxe"}, {kChain, "chain"}, {kMace, "mace"}}) {
            CInstance* b = bullettest::Find(Made(c, swing, 123, 45, 7));
            const double list = Get(b, var::targets);
            lists.insert(list);
            run.harness.Report(std::string(name) + ": " + framebullet::Fields(b, fields) +
                               framebullet::ListOf(c, list));
        }
        run.harness.Report("lists " + std::to_string(lists.size()));
        Sweep(c, {kCrowbar, kPickaxe, kChain, kMace});
    };
    std::string expected;
    for (const char* name : {"crowbar", "pickaxe", "chain", "mace"})
        expected += std::string(name) + ": " + framebullet::kShotDefaultsMade +
                    " delta_image_speed=0.45 depth=-500 visible=1 image_angle=0 image_yscale=1 "
                    "distance=unset dist_start_x=unset take_hit=unset list 1 of 0\n";
    EXPECT_EQ(run.Run(5), expected + "lists 4\n");
}

// ---------------------------------------------------------------------------
// The first step

struct TurnCase {
    double dir;
    bool mirrored;
};

// The first step shows the swing and turns it back along its way (angle
// bullet_dir + 180), mirrored (image_yscale -1) for a direction strictly
// below 91 or above 271 beyond the comparison's epsilon, its scale left as
// it was otherwise; it moves nothing and hurts nothing, even a swing made
// over an enemy. From the second step on it moves along bullet_dir and each
// swing, with its own list, hurts that enemy once. The depth stays -500.
TEST(BulletsMelee, TheFirstStepTurnsTheSwingBackMirrorsItBelow91OrAbove271AndNeitherMovesNorHurts) {
    const TurnCase cases[] = {{45, true},          {180, false},    {90, true},       {91, false},
                              {90.999995, false},  {90.9999, true}, {270, false},     {271, false},
                              {271.000005, false}, {272, true},     {271.0001, true}, {0, true}};
    MeleeRun run;
    std::vector<double> ids;
    int32_t hits = 0;
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int, ScriptValue**) { ++hits; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::Enemy(c, 120, 200, 50, 0, {-40, 40, -40, 40});
            for (const TurnCase& k : cases) {
                ids.push_back(Fire(p, 120, 200, Swing(3, k.dir)));
                CInstance* b = bullettest::Find(ids.back());
                Set(b, var::visible, 0);
                Set(b, var::image_yscale, 2);
            }
        }
        if (frame == 5 || frame == 6) {
            run.harness.Report("hits so far " + std::to_string(hits));
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                run.harness.Report(std::to_string(frame - 4) + ": dir " + V(b, var::bullet_dir) + " angle " +
                                   V(b, var::image_angle) + " yscale " + V(b, var::image_yscale) + " first " +
                                   V(b, var::first_time) + " visible " + V(b, var::visible) + " moved " +
                                   framebullet::MovedFrom(b, 120, 200) + " depth " + V(b, var::depth));
            }
            if (frame == 6) Sweep(c, {kCrowbar, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (int step : {1, 2}) {
        expected += "hits so far " + std::to_string(step == 1 ? 0 : int(std::size(cases))) + "\n";
        // The engine keeps the angle in single precision.
        for (const TurnCase& k : cases)
            expected += std::to_string(step) + ": dir " + N(k.dir) + " angle " + N(float(k.dir + 180)) + " yscale " +
                        (k.mirrored ? "-1" : "2") + " first 0 visible 1 moved " +
                        framebullet::MovedAlong(k.dir, 3, step) + " depth -500\n";
    }
    EXPECT_EQ(run.Run(7), expected);
}

// ---------------------------------------------------------------------------
// Every target under it, each once

// A boss whose mask, three times the square, covers all the swing reaches
// in its first ten steps.
inline double BigBoss(CInstance* c, double lives, double canTakeDamage) {
    const double b = framebullet::Boss(c, 140, 126, lives, canTakeDamage);
    Set(bullettest::Find(b), var::image_xscale, 3);
    Set(bullettest::Find(b), var::image_yscale, 3);
    return b;
}

// A scene the swing moves into from (150, 150) along 0 at 3 pixels a step
// (parts of 2 and 1; unless the scene gives another speed) for its whole life, the hit sound not playing at the
// start; `during(step)` runs before each of its steps; what it reports is
// its hits (marked by step), each question whether the sound plays and the
// sounds, what it listed by the time it ends and what its instances show
// then.
using framebullet::During;
using framebullet::Shows;
using Scene = framebullet::LifeScene;

// In every part the swing scans every enemy, then every static enemy, then
// every boss (each in the engine's `with` order, the last made first) and
// hurts each one that meets it, has lives, is not invincible (a boss: can
// take damage) and is not listed yet: its hit rule (back against the
// swing, damage alarm 1, static enemies with the plain damage), its id
// appended; after the scans of a part of a step that has hurt anyone it
// asks whether the hit sound plays and starts it if not. Neither a hit nor
// a wall ends it, and nothing that failed a test is listed.
TEST(BulletsMelee, EveryTargetThatMeetsTheSwingIsHurtOnceInScanOrderListedAndOneSoundStartsAfterThePart) {
    const std::string no = "asked whether 511 plays: no\n", yes = "asked whether 511 plays: yes\n";
    const std::string sound = "sound=511 priority=12 loop=0 pitch=-1\n";
    auto enemyHit = [&](const char* who) {
        return std::string("HitEnemy target=") + who + " damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=1 by=shooter\n";
    };
    // An enemy held with lives and vulnerable before every step of the
    // swing, whatever its hit did, so that only the list keeps it from a
    // second hit.
    auto held = [](double id) {
        return [id](int32_t) {
            if (CInstance* e = bullettest::Find(id)) {
                Set(e, var::enemy_lives, 5);
                Set(e, var::invincible, 0);
            }
        };
    };
    const framebullet::Box wide = {-40, 40, -40, 40};
    double endX = 0, endY = 0;  // where the swing was at its end
    const std::vector<Scene> scenes = {
        {"an enemy under the swing all its life",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             const double e = framebullet::Enemy(c, 180, 150, 5, 0, {-40, 40, -12, 12});
             n.of[int32_t(e)] = "enemy";
             during = held(e);
         },
         // The sound starts after the first part, and the step's flag asks
         // again after the second.
         "step 2:\n" + enemyHit("enemy") + no + sound + yes + "listed: enemy\n"},
        {"two enemies, a static enemy and a boss in one part",
         [&](CInstance* c, Names& n, Shows&, During&) {
             n.of[int32_t(BigBoss(c, 3, 1))] = "boss";
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0, wide))] = "first";
             n.of[int32_t(framebullet::StaticEnemy(c, 150, 150, 3, 0, wide))] = "static";
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0, wide))] = "second";
         },
         "step 2:\n" + enemyHit("second") + enemyHit("first") +
             "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=1 by=shooter\n"
             "HitBoss target=boss damage=1.5 by=shooter\n" +
             no + sound + yes + "listed: second, first, static, boss\n"},
        {"hits in later steps while the sound still plays, and after it ended",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             const double first = framebullet::Enemy(c, 150, 150, 5, 0, wide);
             const double later = framebullet::Enemy(c, 150, 150, 5, 1, wide);
             const double last = framebullet::StaticEnemy(c, 150, 150, 3, 1, wide);
             n.of[int32_t(first)] = "first";
             n.of[int32_t(later)] = "later";
             n.of[int32_t(last)] = "last";
             during = [later, last](int32_t step) {
                 if (step == 4) Set(bullettest::Find(later), var::invincible, 0);
                 if (step == 6) {
                     playing::Ended();
                     Set(bullettest::Find(last), var::invincible, 0);
                 }
             };
         },
         "step 2:\n" + enemyHit("first") + no + sound + yes + "step 4:\n" + enemyHit("later") + yes + yes +
             "step 6:\nHitStaticEnemy target=last damage=1.5 splat=1 dir=180 alarm=1 by=shooter\n" + no + sound + yes +
             "listed: first, later, last\n"},
        {"an enemy hit with the sound playing from another swing",
         [&](CInstance* c, Names& n, Shows&, During&) {
             playing::sounds.insert(kSound);
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0, wide))] = "enemy";
         },
         "step 2:\n" + enemyHit("enemy") + yes + yes + "listed: enemy\n"},
        {"a swing at rest over an enemy vulnerable from the fourth step",
         [&](CInstance* c, Names& n, Shows& s, During& during) {
             const double e = framebullet::Enemy(c, 150, 150, 5, 1, wide);
             n.of[int32_t(e)] = "enemy";
             during = [e](int32_t step) {
                 if (step == 4) Set(bullettest::Find(e), var::invincible, 0);
             };
             s.push_back([&] { return "ended at " + Moved(endX - 150) + " " + Moved(endY - 150) + " from its start"; });
         },
         // One part of 0 a step, every test run in it.
         "step 4:\n" + enemyHit("enemy") + no + sound + "listed: enemy\nended at 0.000 0.000 from its start\n", 0},
        {"an enemy off the swing's way",
         [](CInstance* c, Names& n, Shows&, During&) {
             n.of[int32_t(framebullet::Enemy(c, 180, 190, 5, 0))] = "enemy";
         },
         "listed: nobody\n"},
        {"an enemy and a static enemy without lives, an invincible static enemy",
         [&](CInstance* c, Names& n, Shows&, During&) {
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 0, 0, wide))] = "enemy";
             n.of[int32_t(framebullet::StaticEnemy(c, 150, 150, 0, 0, wide))] = "static";
             n.of[int32_t(framebullet::StaticEnemy(c, 150, 150, 3, 1, wide))] = "invincible";
         },
         "listed: nobody\n"},
        {"a boss that takes no damage, then does from the seventh step",
         [](CInstance* c, Names& n, Shows& s, During& during) {
             const double b = BigBoss(c, 3, 0);
             n.of[int32_t(b)] = "boss";
             during = [b](int32_t step) {
                 if (step == 7) Set(bullettest::Find(b), var::can_take_damage, 1);
             };
             s.push_back([b] { return "boss_lives " + V(b, var::boss_lives); });
         },
         "step 7:\nHitBoss target=boss damage=1.5 by=shooter\n" + no + sound + yes + "listed: boss\nboss_lives 1.5\n"},
        {"a boss without lives",
         [](CInstance* c, Names& n, Shows&, During&) { n.of[int32_t(BigBoss(c, 0, 1))] = "boss"; }, "listed: nobody\n"},
        {"a wall, a prop, a statue and a hidden door, then an enemy past them",
         [](CInstance* c, Names& n, Shows& s, During&) {
             SetGlobal(var::world_number, 1);
             Made(c, object::kWall, 150, 142);
             const double prop = Made(c, object::kProp, 166, 142);
             const double statue = framebullet::Statue(c, 182, 142, 1, 0);
             const double door = framebullet::Door(c, 182, 142, 1, 1);
             n.of[int32_t(framebullet::Enemy(c, 190, 150, 5, 0, {-2, 2, -14, 14}))] = "enemy past them";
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
         // The arc's farthest pixels, on its middle rows, lie 10.5 ahead of
         // its x: they reach the enemy's box (188) at x 179, after the first
         // part of its eleventh step.
         "step 11:\n" + enemyHit("enemy past them") + no + sound + yes +
             "listed: enemy past them\nprop gone, destroyed toward 0 for shooter\n"
             "statue release_ghost 1 first_dir 180\ndoor hidden 0\n"},
        {"a statue outside the graveyard and a door that may not show",
         [](CInstance* c, Names&, Shows& s, During&) {
             const double statue = framebullet::Statue(c, 166, 142, 1, 0);
             const double door = framebullet::Door(c, 166, 142, 0, 1);
             s.push_back([statue] { return "statue release_ghost " + V(statue, var::release_ghost); });
             s.push_back([door] { return "door hidden " + V(door, var::hidden); });
         },
         "listed: nobody\nstatue release_ghost 0\ndoor hidden 1\n"},
    };

    MeleeRun run;
    framebullet::LifeScenes table{run, scenes, 18, "the swing still moves"};
    framebullet::WatchHits(run, table.stage.names, {});
    table.WatchSteps();
    playing::tell = true;
    playing::Watch(run, {kSound, 512});
    run.harness.WatchEvent(game::event::o_bullet_crowbar_Destroy_0, [&](CInstance* self, CInstance*) {
        run.harness.Report("listed: " + framebullet::Listed(controllerstep::Controller(), Get(self, var::targets),
                                                             table.stage.names));
        endX = Get(self, var::x);
        endY = Get(self, var::y);
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::NotePropEnds();
            playing::Answer();
        }
        table.Step(frame, c, playing::Ended,
                   [&](const Scene& s) { return Fire(run.PlayerIn(0), 150, 150, Swing(s.speed)); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the swing hurts, once, every player it meets but its
// own who has lives and is not invincible, in whatever state, even while
// it still touches its own player; then the hit sound. Enemies and bosses
// are not scanned.
TEST(BulletsMelee, ATournamentSwingHurtsEveryOtherLivingVulnerablePlayerOnceInAnyStateButNeverItsOwn) {
    const framebullet::ListDuelCase cases[] = {
        {"a player moving", 156, 146, 289, 0, 5, false, false, false, true},
        {"a player in the ability state", 156, 146, 290, 0, 5, false, false, false, true},
        {"a player in the hit state", 156, 146, 291, 0, 5, false, false, false, true},
        {"a player where the swing's own stands", 154, 146, 289, 0, 5, true, false, false, true},
        {"an invincible player", 156, 146, 289, 1, 5, false, false, false, false},
        {"a player without lives", 156, 146, 289, 0, 0, false, false, false, false},
        {"a player out of reach", 156, 200, 289, 0, 5, false, false, false, false},
        {"its own player alone", 400, 150, 289, 0, 5, true, false, false, false},
        {"an enemy and a boss", 400, 150, 289, 0, 5, false, true, true, false},
    };
    constexpr int32_t kEach = 18;
    MeleeRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {});
    framebullet::StepMarks marks(run);
    playing::tell = false;
    playing::Watch(run, {kSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) playing::Answer();
        framebullet::PlayListDuel(duel, frame, c, names, marks, cases, kEach, "its own",
                                   [&](const framebullet::ListDuelCase& d) {
                                       playing::Ended();
                                       if (d.bossOnTheLine) names.of[int32_t(BigBoss(c, 3, 1))] = "boss";
                                       Fire(duel.Shooter(), 150, 150, Swing(1));
                                   });
    };
    EXPECT_EQ(
        run.Run(4 + kEach * int32_t(std::size(cases))),
        framebullet::ListDuelText(cases,
                                   "step 2:\nHitPlayer target=the target damage=1.5 knockoff=1.6 fade=0.1 dir=180 "
                                   "by=its own name=-1 sprite=-1 enemy=-1\nsound=511 priority=12 loop=0 "
                                   "pitch=-1\n"));
}

// ---------------------------------------------------------------------------
// Its life

// The swing lives for one run of its 6 frames at 0.45 a step from its
// making (image speed 0.45 x dtr): 14 animation steps at dtr 1, 7 at dtr
// 2, a pause adding its length. The first comes before its first step (as
// for a swing the move state made in the frame before), so it runs a step
// fewer; it moves bullet_speed x dtr in each step but its first, whatever
// its range (1), and a paused one not at all; its depth stays -500
// throughout. At its end its Destroy frees its list.
TEST(BulletsMelee, ItLivesOneRunOfItsAnimationAtAFixedDepthAPauseHoldsItAndItsEndFreesItsList) {
    const framebullet::LifeCase cases[] = {
        {"dtr 1", 1, 0, 0}, {"dtr 2", 2, 0, 0}, {"dtr 1, paused 10 steps", 1, 5, 10}};
    MeleeRun run;
    const std::string got = framebullet::Lives(
        run, cases, 30, game::event::o_bullet_crowbar_Step_0,
        [&](double dtr) { return Fire(run.PlayerIn(0), 150, 150, Swing(3), dtr); }, true);
    auto line = [](const char* name, double dtr, int32_t paused) {
        const int32_t steps = int32_t(std::ceil(kFrames / (kImageSpeed * dtr))) - 1;
        return std::string(name) + ": ran " + std::to_string(steps + paused) + " steps, flew " +
               N((steps - 1) * 3 * dtr) + ", depth " + N(kDepth) + ", list freed\n";
    };
    EXPECT_EQ(got, line("dtr 1", 1, 0) + line("dtr 2", 2, 0) + line("dtr 1, paused 10 steps", 1, 10));
}

// While the game is paused a swing keeps its place, its depth and its
// stopped animation; one made in the pause is turned and shown only once
// the pause ends, and its animation starts then.
TEST(BulletsMelee, APausedSwingKeepsItsPlaceAndOneMadeInThePauseStartsOnlyAfterIt) {
    MeleeRun run;
    framebullet::PauseCases pause;
    pause.twoDtrs = false;
    auto show = [&](double id) {
        CInstance* b = bullettest::Find(id);
        if (!b) return std::string("none");
        return V(b, var::x) + " " + V(b, var::y) + " depth " + V(b, var::depth) + " first " + V(b, var::first_time) +
               " angle " + V(b, var::image_angle) + " animating " + V(b, var::delta_image_speed) + " held " +
               V(b, var::pause_started);
    };
    pause.tell = [&] { return show(pause.flying) + " | " + show(pause.late); };
    const std::string got =
        pause.Play(run, {kCrowbar}, [&](double x, double y) { return Fire(run.PlayerIn(0), x, y, Swing(2, 270)); });
    const std::string moving = " depth -500 first 0 angle 450 animating 0.45 held 0";
    const std::string held = " depth -500 first 0 angle 450 animating 0 held 1";
    const std::string waiting = "200 100 depth -500 first 1 angle 0 animating 0 held 1";
    EXPECT_EQ(got, "1: 150 100" + moving + " | none\n2: 150 102" + moving + " | none\n3: 150 102" + held +
                       " | none\n4: 150 102" + held + " | " + waiting + "\n5: 150 102" + held + " | " + waiting +
                       "\n6: 150 104" + moving + " | 200 100" + moving + "\n7: 150 106" + moving + " | 200 102" +
                       moving + "\n8: 150 108" + moving + " | 200 104" + moving + "\n");
}

// The Destroy frees the list of whatever object runs it (the ice stick
// shares it), only while it is one: asked again once freed, it leaves it be.

TEST(BulletsMelee, ItsDestroyFreesTheListOfWhateverObjectRunsItOnlyWhileItStillIsOne) {
    MeleeRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::NoteListCalls(object::kSmoke);
        framebullet::ListCalls& calls = framebullet::g_listCalls;
        CInstance* other = bullettest::Find(Made(c, object::kSmoke, 100, 100));
        calls.list = controllerstep::Call(c, "ds_list_create", {});
        Set(other, var::targets, calls.list);
        for (const char* when : {"first", "again"}) {
            calls.noted.clear();
            script::Value r;
            script::Script(other, other, r, game::row::BulletMeleeDestroy);
            run.harness.Report(std::string(when) + ":" + calls.noted + "; result " + N(r.Real()));
        }
        Sweep(c, {object::kSmoke});
    };
    EXPECT_EQ(run.Run(5),
              "first: ds_exists(its list, 2) 1 ds_list_destroy(its list); result 0\n"
              "again: ds_exists(its list, 2) 0; result 0\n");
    EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
}

// An object that never made a list of its own frees nobody's: its unset
// `targets` does not name another instance's list 0.
TEST(BulletsMelee, ItsDestroyOnAnObjectWithoutAListLeavesTheFirstListBe) {
    MeleeRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        // Whatever lists the game holds, list 0 among them, stay.
        double made = -1;
        while (made < 0 || !script::Truth(controllerstep::Call(c, "ds_exists", {0, 2})))
            made = controllerstep::Call(c, "ds_list_create", {});
        CInstance* other = bullettest::Find(Made(c, object::kSmoke, 100, 100));
        script::Value r;
        script::Script(other, other, r, game::row::BulletMeleeDestroy);
        run.harness.Report("list 0 exists " + N(controllerstep::Call(c, "ds_exists", {0, 2})) + "; result " +
                           N(r.Real()));
        Sweep(c, {object::kSmoke});
    };
    EXPECT_EQ(run.Run(5), "list 0 exists 1; result 0\n");
}

// ---------------------------------------------------------------------------
// A real player's swings

struct Weapon {
    const char* name;
    double weapon;
    int32_t swing, step, destroy;
    double sound, damage, knockoff;
};

// A player armed with each melee weapon swings through the move state: the
// swing shows turned back along its way, mirrored as its direction asks, at
// depth -500; it moves at the gun's speed, hurts an enemy standing on its
// line 10 pixels out once through the hit rule with the gun's damage and
// knock-back, back against the swing, then the gun's hit sound plays; it
// ends with its animation, its
// list freed: its 6 frames at 0.45 take 14 animation steps from its
// making, the first of them, in the frame after the move state made it,
// before its first step: it runs 13 steps, moving in the last 12.
TEST(BulletsMelee, ARealPlayersSwingOfEachMeleeWeaponMovesHurtsAnEnemyOnItsLineOnceAndEndsWithItsAnimation) {
    const Weapon weapons[] = {
        {"crowbar", 31, kCrowbar, game::event::o_bullet_crowbar_Step_0, game::event::o_bullet_crowbar_Destroy_0, game::sound::snd_crowbar_hit, 2,
         4},
        {"pickaxe", 32, kPickaxe, game::event::o_bullet_pickaxe_Step_0, game::event::o_bullet_pickaxe_Destroy_0, game::sound::snd_pickaxe_hit, 6,
         5},
        {"chain", 33, kChain, game::event::o_bullet_chain_Step_0, game::event::o_bullet_chain_Destroy_0, game::sound::snd_chain_hit, 2, 3.5},
        {"mace", 34, kMace, game::event::o_bullet_mace_Step_0, game::event::o_bullet_mace_Destroy_0, game::sound::snd_mace_hit, 8, 5},
    };
    constexpr int32_t kFirstPress = 5, kEach = 30;
    MeleeRun run;
    Names names;
    double back = 0, startX = 0, startY = 0, list = -1;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        run.harness.Report("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " knock-back " + N(h.knockoff) +
                           " " + N(h.fade) + " back along the line " + framebullet::TurnOff(h.dir, back) + " alarm " +
                           N(h.alarm) + " by " + names(h.by));
    });
    framebullet::NoteSounds(run, {511, 513, 515, 517});
    std::deque<framebullet::Shots> shots;  // each watches its swing's steps from where it stays
    for (const Weapon& w : weapons) shots.emplace_back(run, w.swing, w.step);
    for (const Weapon& w : weapons) framebullet::TellEnds(run, w.step, w.destroy, startX, startY, true);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        const int32_t k = (frame - kFirstPress) / kEach, phase = (frame - kFirstPress) % kEach;
        const bool inTable = frame >= kFirstPress && k < int32_t(std::size(weapons));
        if (inTable && phase == 0) {
            run.harness.Report(std::string(weapons[k].name) + ":");
            framebullet::ArmStanding(p, weapons[k].weapon);
            names.of[p->id] = "the player";
        }
        for (framebullet::Shots& s : shots)
            for (CInstance* b : s.Aimed()) {
                const double dir = Get(b, var::bullet_dir);
                const bool mirrored = script::Lt(dir, 91) || script::Gt(dir, 271);
                const bool turned = Get(b, var::image_angle) == float(dir + 180);
                run.harness.Report(std::string("swing ") + (turned ? "turned back along its way" : "not turned") +
                                   ", " +
                                   (Get(b, var::image_yscale) == (mirrored ? -1 : 1) ? "mirrored as its way asks"
                                                                                     : "mirrored wrongly") +
                                   ", visible " + V(b, var::visible) + ", depth " + V(b, var::depth));
                startX = Get(b, var::x);
                startY = Get(b, var::y);
                list = Get(b, var::targets);
                names.of[int32_t(framebullet::EnemyAhead(c, b, 10, 20, {-3, 3, -3, 3}))] = "the enemy";
                back = dir + 180;
            }
        if (inTable && phase == kEach - 1) {
            run.harness.Report("swings left " + std::to_string(gameharness::LiveInstances(weapons[k].swing).size()) +
                               ", list " + KeptOrFreed(c, list));
            Sweep(c, {enemytest::kEnemy});
        }
        framebullet::HoldFire(p, inTable && phase == 0);
    };
    std::string expected;
    for (const Weapon& w : weapons)
        expected += std::string(w.name) +
                    ":\nswing turned back along its way, mirrored as its way asks, visible 1, depth -500\n"
                    "HitEnemy the enemy damage " +
                    N(w.damage) + " knock-back " + N(w.knockoff) +
                    " 0.1 back along the line 0.000 alarm 1 by the player\nsound " + N(w.sound) +
                    "\nends after 13 steps of its own at depth -500, flown 6.000 at 0.5 a step, off its line 0.000\n"
                    "swings left 0, list freed\n";
    EXPECT_EQ(run.Run(kFirstPress + kEach * int32_t(std::size(weapons))), expected);
}

}  // namespace bullets_melee
