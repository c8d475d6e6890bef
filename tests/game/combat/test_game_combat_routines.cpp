// The fights' shared routines: wall bounce, direction wrap, curved motion, the heroes' sprites and sounds, artefact weights, weapon pick and description, shadow colour and the random player.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/run/NewRunSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace combat_routines {

namespace var = game::var;
namespace row = game::row;
using controllerstep::Call;
using script::Get;
using script::GetGlobal;
using script::ScriptReal;
using script::Set;
using script::SetGlobal;
constexpr int32_t kWallCell = game::object::o_swamp_roots;      // a level object 16 x 16 from its corner
constexpr int32_t kEnemyShadow = game::object::o_Enemy_shadow;  // its Draw event is the shadow colour
constexpr int32_t kPlayer = playertest::kPlayer;

// A number written in full: the shortest text that reads back the same.
std::string Full(double d) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, d + 0.0).ptr;
    return std::string(text, end);
}
// A number rounded to six decimals, for results that carry float noise.
std::string Near(double d) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", d + 0.0);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The value a script row answers, as text: a number in full, a text quoted,
// anything else by its kind.
std::string Answer(CInstance* self, int32_t index, const std::vector<double>& args) {
    script::Value r;
    switch (args.size()) {
        case 0: script::Script(self, self, r, index); break;
        case 1: script::Script(self, self, r, index, args[0]); break;
        case 2: script::Script(self, self, r, index, args[0], args[1]); break;
        case 4: script::Script(self, self, r, index, args[0], args[1], args[2], args[3]); break;
        default: return "bad call";
    }
    if (r->Kind() == kKindString) return std::string("\"") + r->GetStringText() + "\"";
    if (r->Kind() == kKindUndefined) return "undefined";
    if (!script::IsNumber(*r)) return "kind " + std::to_string(r->Kind());
    return Full(r.Real());
}

// Instance ids start at 100000 in this runtime, so a smaller answer means that nothing was made
// and becomes null. The tests that need the instance check for null and report it before going on.
CInstance* Make(CInstance* c, int32_t object, double x, double y) {
    const double id = Call(c, "instance_create_depth", {x, y, 0, double(object)});
    return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
}

// Null is accepted, so a loop can call this on the pass in which it made nothing.
void Destroy(CInstance* c, CInstance* i) {
    if (i) Call(c, "instance_destroy", {double(i->id)});
}

// ---------------------------------------------------------------------------
// Direction wrap

struct WrapCase {
    double in;
    const char* expected;
};

// The row function runs inside the game through the body, which reports one line per case; Go then
// hands back the whole report for a single comparison. A failure therefore shows every case at
// once. Inputs are printed with Full as well, so both sides build the same label from the same
// number.
TEST(DirectionWrap, DirectionsComeBackInsideOneTurn) {
    const WrapCase cases[] = {
        {0, "0"},
        {360, "0"},
        {-90, "270"},
        {-360, "0"},
        {725, "5"},
        {-725, "355"},
        {90, "90"},
        {359.5, "359.5"},
        {720, "0"},
        {-1080.5, "359.5"},
        // The first turn is always added and then taken off again.
        {0.1, "0.10000000000002274"},
        // Within the comparison's tolerance below 0 already counts as 0.
        {-360.000004, "-3.999999989900971e-06"},
        // So far below 0 that a turn no longer moves it: given back, no hang.
        {-1e30, "-1e+30"},
    };
    // The body captures by reference and runs during Go, so the cases must outlive that call, as
    // they do here in the same scope.
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const WrapCase& tc : cases)
            run.Report(Full(tc.in) + " -> " + Answer(c, row::ConvertDir360, {tc.in}));
    };
    std::string expected;
    for (const WrapCase& tc : cases) expected += Full(tc.in) + " -> " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Curved motion

struct ArcCase {
    const char* name;
    double x0, y0, x1, y1, height, total, progress;
    const char* expected;  // x,y
};

TEST(CurvedMotion, ThePointRunsFromStartToEndOverAnArcRaisedByItsHeight) {
    const ArcCase cases[] = {
        {"progress 0 is the start", 10, 100, 110, 100, 40, 20, 0, "10,100"},
        {"progress at the total is the end", 10, 100, 110, 100, 40, 20, 20, "110,100"},
        {"half-way is raised by half the height", 10, 100, 110, 100, 40, 20, 10, "60,80"},
        {"a quarter", 10, 100, 110, 100, 40, 20, 5, "35,85"},
        {"no height is a straight line", 10, 100, 110, 100, 0, 20, 5, "35,100"},
        {"past the total it goes on downward", 10, 100, 110, 100, 40, 20, 30, "160,160"},
        {"a negative height bends it down", 10, 100, 110, 100, -40, 20, 10, "60,120"},
        {"upward along the line", 50, 200, 50, 100, 20, 4, 2, "50,140"},
        // The control point sits a whole number of pixels along: 101 gives 50, 103 gives 52.
        {"distance 101", 0, 0, 101, 0, 0, 2, 1, "50.25,0"},
        {"distance 103", 0, 0, 103, 0, 0, 2, 1, "51.75,0"},
        {"a total of 0 is the end point", 10, 100, 110, 70, 40, 0, 7, "110,70"},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const ArcCase& tc : cases) {
            std::string line;
            // The last argument selects the coordinate: 0 answers x and 1 answers y. The 5 stands
            // for the remaining numbers, which must answer y too.
            for (double axis : {0.0, 1.0, 5.0}) {
                script::Value r;
                script::Script(c, c, r, row::CurveMovement, tc.x0, tc.y0, tc.x1, tc.y1, tc.height, tc.total,
                               tc.progress, axis);
                line += (axis == 0 ? "" : axis == 1 ? "," : " any other axis ") + Near(r.Real());
            }
            run.Report(std::string(tc.name) + ": " + line);
        }
    };
    std::string expected;
    for (const ArcCase& tc : cases) {
        // The expected text holds x and y once; the part after the comma is used again for the
        // third axis, so a case needs no separate figure for it.
        const std::string xy = tc.expected;
        expected += std::string(tc.name) + ": " + xy + " any other axis " + xy.substr(xy.find(',') + 1) + "\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Wall bounces

constexpr double kWallX = 96, kWallY = 96;  // the cell 96..112 on both axes

// px and py are where the moving thing is, given to the script as arguments. The turned direction
// may lie beyond one turn, since the test wraps it after adding the spread: 270 straight back is
// written 450 and is compared as 90 plus the spread.
struct BounceCase {
    const char* name;
    double dir, px, py;
    double turned;  // the direction without the spread; the spread is added when `spread`
    bool spread;
};

// A direction that runs into the face is turned by 180 degrees and spread; one that does not is
// mirrored without a draw. On the top or bottom face the mirror is 180 minus the direction, so 45
// gives 135, and on a side face it is 360 minus the direction, so 300 gives 60. The corner rows
// fix which face wins when the position is diagonal to the cell or equally far from several
// corners.
TEST(WallBounce, WhatRunsIntoAFaceGoesBackAndWhatGrazesTheCellIsMirrored) {
    const BounceCase cases[] = {
        {"top face, coming down", 270, 104, 95, 450, true},
        {"top face, leaving upward", 45, 104, 95, 135, false},
        {"top face, leaving flat", 180, 104, 95, 0, false},
        {"left face, coming right", 0, 95, 104, 180, true},
        {"left face, leaving left", 180, 95, 104, 180, false},
        {"right face, leaving right", 0, 113, 104, 0, false},
        {"right face, coming left", 180, 113, 104, 360, true},
        {"right face, leaving down-right", 300, 113, 104, 60, false},
        {"bottom face, coming up", 90, 104, 113, 270, true},
        {"bottom face, leaving down", 300, 104, 113, 240, false},
        {"the centre ties every corner: top-left, top", 90, 104, 104, 90, false},
        {"outside the top-left corner ties its neighbours: top", 270, 94, 94, 450, true},
        {"near the top-right corner, nearer its right side", 0, 114, 95, 0, false},
        {"near the bottom-left corner, below it", 45, 95, 114, 225, true},
        {"near the bottom-right corner, beside it", 200, 114, 111, 380, true},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        CInstance* wall = Make(c, kWallCell, kWallX, kWallY);
        if (!wall) return run.Report("no wall");
        int32_t seed = 11;
        for (const BounceCase& tc : cases) {
            // The spread is the engine generator's next whole number from -10 to 10.
            Call(c, "random_set_seed", {double(seed)});
            // The test takes the draw itself and then sets the same seed again, so that the
            // script's own draw gives the same number. Without the second seeding the script would
            // get the next number of the sequence and the spread rows would disagree.
            const double r = Call(c, "irandom_range", {-10, 10});
            Call(c, "random_set_seed", {double(seed)});
            script::Value got;
            script::Script(c, c, got, row::BounceFromWall, tc.dir, double(wall->id), tc.px, tc.py);
            const double want = ScriptReal(c, c, row::ConvertDir360, tc.turned + (tc.spread ? r : 0));
            // This is checked apart from the value because the comparison works on rounded text
            // and on a wanted direction that went through the same wrap; an answer of 360 or below
            // 0 is flagged here by itself.
            const bool inTurn = got.Real() >= 0 && got.Real() < 360;
            run.Report(std::string(tc.name) + ": " + (Near(got.Real()) == Near(want) ? "as told" : Near(got.Real())) +
                       (inTurn ? "" : " outside one turn"));
            ++seed;
        }
        // The spread changes from bounce to bounce and stays within 10 degrees.
        int32_t lows = 0, highs = 0, outside = 0;
        // A thing flying right into the left face goes back at 180 degrees, so the 200 answers
        // must lie from 170 to 190, both ends included. Answers of exactly 180 count for neither
        // side. The fixed seed keeps the outcome the same from run to run.
        Call(c, "random_set_seed", {5});
        for (int32_t k = 0; k < 200; ++k) {
            const double d = ScriptReal(c, c, row::BounceFromWall, 0, double(wall->id), 95, 104);
            if (d < 170 || d > 190) ++outside;
            lows += d < 180;
            highs += d > 180;
        }
        run.Report("spread: " + std::string(lows > 0 && highs > 0 ? "both ways" : "one way") + ", " +
                   std::to_string(outside) + " outside");
    };
    std::string expected;
    for (const BounceCase& tc : cases) expected += std::string(tc.name) + ": as told\n";
    expected += "spread: both ways, 0 outside\n";
    EXPECT_EQ(run.Go(), expected);
}

// The id has the form of an instance id, but no instance carries it. The error ends the game's
// run, so this goes through a child process that can stop while the test goes on to read what it
// left behind.
TEST(WallBounce, AWallArgumentNamingNoInstanceIsTheRuntimesError) {
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        run.Report("before");
        ScriptReal(c, c, row::BounceFromWall, 90, 123456, 0, 0);
        run.Report("after");
    };
    // The mark is added when the child ends with anything but 0, and it shows in the failure
    // messages. The checks themselves ask that the report begins with the line before the call,
    // that the line after it is absent, and that the output names the failing script.
    const std::string report = run.harness.RunInChild(gametest::GeneratedDataFile(), run.frame + 1) == 0
                                   ? run.harness.report
                                   : run.harness.report + "(stopped)\n";
    EXPECT_EQ(report.find("before\n"), 0u) << report;
    EXPECT_EQ(report.find("after"), std::string::npos) << report;
    EXPECT_NE(run.harness.output.find("tsl_Script_BounceFromWall"), std::string::npos) << run.harness.output;
}

// The mirrored value is twice the face's own direction minus the reversed travel direction: for
// the top face, 90, and a thing flying at 270, that is 90 - (450 - 90) = -270. These answers are
// compared unwrapped, so -270, -360 or 450 are expected as they stand and must not be reduced to
// one turn.
struct NeighbourCase {
    const char* name;
    double dir, px, py;
    double mirrored;
    double bx, by;  // the cell beside the face that the bounce looks at
    // The square tested has the wall's own corner as a corner, and the
    // rectangle test takes its edges in: it finds the wall itself.
    bool findsTheWall;
};

// Every row is tried twice, first with the wall alone and then with a second solid cell at bx, by.
// With that cell there the answer is the travel direction plus 180, as though the two walls formed
// one. In the rows where findsTheWall is false, the neighbour cell begins at 112 on one axis, past
// the wall's 16 pixels, so the wall is not taken for its own neighbour.
TEST(WallBounce, TheNeighbourAwareBounceMirrorsAboutTheFaceUnlessTheCellBesideIsSolid) {
    constexpr double x = kWallX, y = kWallY;
    const NeighbourCase cases[] = {
        {"top-left corner, top face", 270, 100, 95, 90 - (450 - 90), x - 16, y - 16, true},
        {"top-left corner, left face", 0, 95, 100, 180 - (180 - 180), x - 16, y, true},
        {"top-right corner, top face", 300, 108, 95, 90 - (480 - 90), x - 16, y - 16, true},
        {"top-right corner, right face", 180, 113, 100, 0 - (360 - 0), x + 16, y - 16, false},
        {"bottom-left corner, left face", 10, 95, 108, 180 - (190 - 180), x - 16, y, true},
        {"bottom-left corner, bottom face", 90, 100, 113, 270 - (270 - 270), x, y + 16, false},
        {"bottom-right corner, bottom face", 120, 108, 113, 270 - (300 - 270), x, y + 16, false},
        {"bottom-right corner, bottom face, leaving", 250, 108, 113, 270 - (430 - 270), x, y + 16, false},
        {"bottom-right corner, right face", 200, 113, 108, 0 - (380 - 0), x + 16, y, false},
        {"bottom-right corner, right face, leaving", 20, 113, 108, 0 - (200 - 0), x + 16, y, false},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        CInstance* wall = Make(c, kWallCell, x, y);
        if (!wall) return run.Report("no wall");
        // The controller is moved about for the cases below, so its position is kept here and put
        // back at the end of the body for whatever the run does afterwards.
        const double cx = c->x, cy = c->y;
        for (const NeighbourCase& tc : cases) {
            std::string line = tc.name;
            // The pass without the cell comes first and the cell is destroyed at the end of its
            // own pass. A cell left standing could be found by a later row and turn its "alone"
            // answer into a plain reversal.
            for (bool beside : {false, true}) {
                CInstance* cell = beside ? Make(c, kWallCell, tc.bx, tc.by) : nullptr;
                // The moving thing is the caller: the controller stands in its place.
                Set(c, var::x, tc.px);
                Set(c, var::y, tc.py);
                const double d = ScriptReal(c, c, row::BounceFromWall_new, tc.dir, double(wall->id));
                line += std::string(beside ? ", beside solid " : ": alone ") + Near(d);
                Destroy(c, cell);
            }
            run.Report(line);
        }
        Set(c, var::x, cx);
        Set(c, var::y, cy);
    };
    std::string expected;
    for (const NeighbourCase& tc : cases)
        expected += std::string(tc.name) + ": alone " + Near(tc.findsTheWall ? tc.dir + 180 : tc.mirrored) +
                    ", beside solid " + Near(tc.dir + 180) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Per-hero sprites and sounds

// Each hero's run of eleven sprites from its kind-0 sprite on: idle, walk,
// die, one the look-up skips, hit, slide, four more and jump_ingame last;
// heroes 0 to 4 keep jump before the three skate sprites, 5 to 9 after.
constexpr double kSpriteBases[10] = {730, 741, 752, 763, 774, 785, 796, 807, 829, 840};
// This works the sprite out from the run's layout, apart from the lookup under test. For hero 3
// with base 763, kinds 0 to 9 give 763, 764, 765, 767, 768, 773, 770, 771, 772 and 769. The bases
// come from a table because they do not step evenly: they rise by 11 from hero to hero, but by 22
// between heroes 7 and 8.
double SpriteByRun(int32_t hero, int32_t kind) {
    const double base = kSpriteBases[hero];
    if (kind <= 2) return base + kind;
    if (kind <= 4) return base + kind + 1;
    if (kind == 5) return base + 10;
    if (hero <= 4) return kind == 9 ? base + 6 : base + kind + 1;
    return base + kind;
}
// Each hero's seven play sounds follow on from its first; the join menu's
// two are apart.
constexpr double kSoundBases[10] = {76, 83, 90, 104, 97, 111, 118, 125, 132, 139};
constexpr double kMenuSounds[10][2] = {{184, 189}, {185, 190}, {186, 191}, {187, 192}, {188, 193},
                                       {205, 208}, {206, 209}, {207, 210}, {213, 214}, {215, 216}};
// Valid for kinds 0 to 8: the first seven are added to the hero's base and kinds 7 and 8 index the
// menu pair, so a kind of 9 would read past it. Hero 3's kind 0 is 104 and hero 2's kind 8 is 191.
// Heroes 3 and 4 have their bases out of numeric order, which is how the table must stay.
double SoundOf(int32_t hero, int32_t kind) { return kind < 7 ? kSoundBases[hero] + kind : kMenuSounds[hero][kind - 7]; }
// Each hero's stone figure: unlocked, locked.
constexpr double kStones[10][2] = {
    {3671, 3681}, {3673, 3681}, {3669, 3681}, {3670, 3681}, {3672, 3681},
    {3674, 3679}, {3675, 3680}, {3676, 3681}, {3677, 3682}, {3678, 3683},
};

// Besides the real kinds, each lookup is asked for some it does not know. For sprites, 12 and -1
// fall back to the idle sprite, while for sounds, 9 and -1 answer 0. The locked argument is tried
// with 0.3 and 2 to show that whatever is not 0 counts as locked.
TEST(HeroLookups, EveryBuiltInHeroAnswersFromItsTables) {
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        // The number of built-in heroes is entry 4 of this array. It is reported first because the
        // lookups split built-in from custom heroes by it, so a different count would explain
        // every later difference.
        run.Report("built-in heroes " + Full(Get(c, var::collectibles_count, 4)));
        for (int32_t hero = 0; hero < 10; ++hero) {
            std::string sprites, sounds, stones;
            for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, -1})
                sprites += " " + Answer(c, row::ReturnIngameCharSprite, {double(hero), double(kind)});
            for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1})
                sounds += " " + Answer(c, row::ReturnCharSound, {double(hero), double(kind)});
            for (double locked : {0.0, 1.0, 0.3, 2.0})
                stones += " " + Answer(c, row::ReturnStoneCharSprite, {double(hero), locked});
            run.Report("hero " + std::to_string(hero) + " sprites" + sprites + " sounds" + sounds + " stones" + stones);
        }
        // Numbers that are none of 0 to 9.
        for (double skin : {-1.0, 3.5}) {
            run.Report("skin " + Full(skin) + ": sprite " + Answer(c, row::ReturnIngameCharSprite, {skin, 0}) +
                       " sound " + Answer(c, row::ReturnCharSound, {skin, 0}) + " stone " +
                       Answer(c, row::ReturnStoneCharSprite, {skin, 0}) + " locked " +
                       Answer(c, row::ReturnStoneCharSprite, {skin, 1}));
        }
    };
    std::string expected = "built-in heroes 10\n";
    for (int32_t hero = 0; hero < 10; ++hero) {
        std::string sprites, sounds, stones;
        // The two zeros at the end stand for the unknown kinds 12 and -1, whose answer is the same
        // as for kind 0.
        for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0}) sprites += " " + Full(SpriteByRun(hero, kind));
        for (int32_t kind = 0; kind < 9; ++kind) sounds += " " + Full(SoundOf(hero, kind));
        sounds += " 0 0";
        const std::string unlocked = Full(kStones[hero][0]), locked = Full(kStones[hero][1]);
        stones = " " + unlocked + " " + locked + " " + locked + " " + locked;
        expected += "hero " + std::to_string(hero) + " sprites" + sprites + " sounds" + sounds + " stones" + stones + "\n";
    }
    // A skin that matches no hero gives 0 for the sprite, the sound and the unlocked stone, yet
    // the locked stone still answers 3681. The fraction 3.5 shows that the number is not cut down
    // to hero 3.
    expected += "skin -1: sprite 0 sound 0 stone 0 locked 3681\n";
    expected += "skin 3.5: sprite 0 sound 0 stone 0 locked 3681\n";
    const std::string report = run.Go();
    EXPECT_EQ(report, expected);
    // The anchors: chicken's and penguin's jump, enigma's idle.
    EXPECT_NE(report.find("hero 3 sprites 763 764 765 767 768 773 770 771 772 769 "), std::string::npos);
    // These literal figures do not pass through SpriteByRun, so an error in the layout rule itself
    // cannot hide by being on both sides of the comparison. Hero 5 has its kind 9 at 794, after
    // the skate sprites, where hero 3 has 769 before them.
    EXPECT_NE(report.find("hero 5 sprites 785 786 787 789 790 795 791 792 793 794 "), std::string::npos);
    EXPECT_NE(report.find("hero 8 sprites 829 "), std::string::npos);
}

// A custom hero's number is the skin minus the count of built-in heroes, and the key is that
// number followed by a suffix. Each stored value is 5000 + 100 * number + suffix position, so an
// answer tells which key was read: skin 11 asks for "1_menu", position 19, and gets 5119.
TEST(HeroLookups, CustomHeroesAnswerFromTheModsMapByNumberAndSuffix) {
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        const double map = Call(c, "ds_map_create", {});
        SetGlobal(var::custom_characters, map);
        // Every key a custom hero 0 to 2 can be asked for, its value telling which.
        const char* suffixes[] = {"_idle", "_walk", "_dead", "_hit", "_slide", "_jump_ingame", "_idle_sk", "_walk_sk",
                                  "_slide_sk", "_jump", "_snd_hit1", "_snd_hit2", "_snd_hit3", "_snd_die",
                                  "_snd_enter_through_door", "_snd_jumps_out_hatch", "_snd_landing_hatch",
                                  "_snd_menu_switch", "_snd_menu_ready", "_menu"};
        for (int32_t n = 0; n < 3; ++n)
            for (int32_t s = 0; s < 20; ++s) {
                // Leaving out "2_dead" shows that a missing key comes back as undefined, with no
                // fallback to another sprite. Skin 13 meets the same outcome because no key at all
                // begins with 3.
                if (n == 2 && s == 2) continue;  // a key the mod loader left out
                script::Value m(map), k((std::to_string(n) + suffixes[s]).c_str()), v(double(5000 + 100 * n + s)), r;
                script::Builtin(c, c, r, game::builtin::ds_map_set, m, k, v);
            }
        std::string sprites, sounds;
        // The suffixes are listed so that positions 0 to 9 are the sprite kinds in order and
        // positions 10 to 18 the sound kinds 0 to 8. Sprite kind 12 falls back to "_idle" here as
        // well, giving 5000, and sound kind 9 again answers 0.
        for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12})
            sprites += " " + Answer(c, row::ReturnIngameCharSprite, {10, double(kind)});
        for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
            sounds += " " + Answer(c, row::ReturnCharSound, {12, double(kind)});
        run.Report("hero 10 sprites" + sprites);
        run.Report("hero 12 sounds" + sounds);
        run.Report("hero 11 stones " + Answer(c, row::ReturnStoneCharSprite, {11, 0}) + " " +
                   Answer(c, row::ReturnStoneCharSprite, {11, 1}));
        run.Report("hero 12 dead " + Answer(c, row::ReturnIngameCharSprite, {12, 2}));
        run.Report("hero 13 idle " + Answer(c, row::ReturnIngameCharSprite, {13, 0}));
        // With 8 built-in heroes, skins 8 and 9 are custom heroes 0 and 1.
        const double count = Get(c, var::collectibles_count, 4);
        // Lowering the count moves the border between built-in and custom heroes without touching
        // the map. Skin 9 becomes custom hero 1, whose die sound is 5000 + 100 + 13 = 5113, while
        // skin 7 stays built in and keeps 807. The former count is put back afterwards.
        Set(c, var::collectibles_count, 8, 4);
        run.Report("8 built in: skin 8 walk " + Answer(c, row::ReturnIngameCharSprite, {8, 1}) + ", skin 9 die sound " +
                   Answer(c, row::ReturnCharSound, {9, 3}) + ", skin 9 stone " +
                   Answer(c, row::ReturnStoneCharSprite, {9, 1}) + ", skin 7 idle " +
                   Answer(c, row::ReturnIngameCharSprite, {7, 0}));
        Set(c, var::collectibles_count, count, 4);
    };
    std::string expected = "hero 10 sprites";
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) expected += " " + Full(5000 + kind);
    expected += "\nhero 12 sounds";
    for (int32_t kind = 0; kind < 9; ++kind) expected += " " + Full(5200 + 10 + kind);
    expected += " 0\n";
    expected += "hero 11 stones 5119 5119\n";
    expected += "hero 12 dead undefined\n";
    expected += "hero 13 idle undefined\n";
    expected += "8 built in: skin 8 walk 5001, skin 9 die sound 5113, skin 9 stone 5119, skin 7 idle 807\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Artefact weight gauge

struct GaugeCase {
    double slot, weight;
    const char* expected;  // old, level, left
};

TEST(ArtefactWeight, TheGaugeKeepsTheWeightItsTopLevelAndWhatIsLeftOfIt) {
    const GaugeCase cases[] = {
        {0, 0, "0 0 0.1"},         {0, 0.25, "0.25 1 0.9"},   {1, 0.75, "0.75 1 0.3"},   {0, 1.0, "1 1 0.1"},
        {1, 1.1, "1.1 2 1"},       {0, 0.1, "0.1 1 1"},       {0, 0.5, "0.5 1 0.6"},     {1, 0.05, "0.05 0 0.1"},
        {0, 0.15, "0.15 1 0.9"},   {1, 2.0, "2 2 0.1"},       {0, 2.04, "2.04 2 0.1"},   {1, 3.36, "3.36 4 0.7"},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const GaugeCase& tc : cases) {
            // The two slots are 0 and 1, so o is the one not being set. It is filled with -7, a
            // number none of the cases produces, and any other value found there afterwards means
            // that the script wrote outside its slot.
            const int32_t s = int32_t(tc.slot), o = 1 - s;
            Set(c, var::artefact_weight_old, -7, o);
            Set(c, var::artefact_w_level, -7, o);
            Set(c, var::artefact_w_left, -7, o);
            const double r = ScriptReal(c, c, row::ArtefactWeightCalc, tc.slot, tc.weight);
            std::string line = "slot " + Full(tc.slot) + " weight " + Full(tc.weight) + ": " +
                               Near(Get(c, var::artefact_weight_old, s)) + " " + Near(Get(c, var::artefact_w_level, s)) +
                               " " + Near(Get(c, var::artefact_w_left, s));
            // The script is expected to answer 0; the text is added when it does not, so that the
            // ordinary lines stay short.
            if (r != 0) line += " returned " + Full(r);
            for (const VariableRefEntry* v : {&var::artefact_weight_old, &var::artefact_w_level, &var::artefact_w_left})
                if (Get(c, *v, o) != -7) line += " other slot changed";
            run.Report(line);
        }
    };
    std::string expected;
    for (const GaugeCase& tc : cases)
        expected += "slot " + Full(tc.slot) + " weight " + Full(tc.weight) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The real loading of a level sets each HUD slot's gauge from the weight of
// the player the slot shows.
TEST(ArtefactWeight, ALevelsLoadingSetsEachSlotsGaugeFromItsPlayersWeight) {
    // The first two weights are also cases of the gauge test above, so their figures are known.
    // Players 2 and 3 do not take part, and their weight of 3 would show up if a slot read the
    // wrong player.
    const double weights[4] = {0.25, 1.1, 3, 3};
    newruntest::PassRun run;
    run.level.players = 2;
    // The capture takes the hook the run already had before the new one replaces it, and it is
    // called first so that the run's own preparation still happens. The -7 put into both slots
    // would appear in the report if loading left a gauge unset.
    run.beforeLoad = [inner = run.beforeLoad](int32_t frame, CInstance* c) {
        if (inner) inner(frame, c);
        for (int32_t s = 0; s < 2; ++s) {
            Set(c, var::artefact_weight_old, -7, s);
            Set(c, var::artefact_w_level, -7, s);
            Set(c, var::artefact_w_left, -7, s);
        }
    };
    // The run's reset clears every weight before the level is made, so the
    // weights are given once it is done, as the generator starts.
    run.atGenerator = [&weights](CInstance*) {
        for (int32_t p = 0; p < 4; ++p) SetGlobal(var::artefacts_weight, weights[p], p);
    };
    run.afterPass = [&run](CInstance* c) {
        for (int32_t s = 0; s < 2; ++s) {
            // The slot's entry holds the id of its display instance, which in turn carries the
            // player's number. An entry below 100000 names no instance and is reported as player
            // -1, so the failure is readable and no variable is read from a missing instance.
            const double id = Get(c, var::story_ui_text, s);
            const double player = id >= 100000 ? script::GetOf(int32_t(id), var::player_number) : -1;
            run.harness.Report("slot " + std::to_string(s) + " player " + Full(player) + ": " +
                               Near(Get(c, var::artefact_weight_old, s)) + " " + Near(Get(c, var::artefact_w_level, s)) +
                               " " + Near(Get(c, var::artefact_w_left, s)));
        }
    };
    EXPECT_EQ(run.Run(60), "slot 0 player 0: 0.25 1 0.9\nslot 1 player 1: 1.1 2 1\n");
}

// ---------------------------------------------------------------------------
// Weapon pick

struct PickCase {
    const char* name;
    bool all;                      // every weapon unlocked
    std::vector<int32_t> unlocked;  // else these alone
    double excluded;
    const char* expected;  // the items picked over the seeds, when they are known
};

// A run whose controller draws from its seeded generator, with the
// collection log's real weapon numbers; it counts the seeded draws.
struct PickRun : gentest::GeneratorRun {
    int32_t draws = 0;
    PickRun() {
        // The watcher counts every call of the seeded draw while the run lasts, including those
        // the test makes by hand, so a count has to be read before the test starts drawing.
        harness.WatchScript(row::irand, [this](CInstance*, CInstance*, int, ScriptValue**) { ++draws; });
    }
};

// Weapons are numbered 0 to 56 and a pick answers 600 more than the number, so weapon 40 comes
// back as 640. Rows with one possible result list it for all five seeds; where many weapons may
// come out, expected is null and the pick is checked against the prediction alone.
TEST(WeaponPick, APickDrawsUntilAnUnlockedWeaponOtherThanTheExcludedOne) {
    const PickCase cases[] = {
        {"all unlocked, none excluded", true, {}, -1, nullptr},
        {"all unlocked, the pistol excluded", true, {}, 0, nullptr},
        {"two unlocked, one excluded", false, {5, 40}, 5, "640 640 640 640 640"},
        {"two unlocked, the other excluded", false, {5, 40}, 40, "605 605 605 605 605"},
        {"one unlocked, the excluded id outside the weapons", false, {25}, 77, "625 625 625 625 625"},
        {"the last weapon alone", false, {56}, -1, "656 656 656 656 656"},
        // No weapon could end the draws: the pistol, without a draw.
        {"only the excluded one unlocked", false, {12}, 12, "600 600 600 600 600"},
        {"none unlocked", false, {}, -1, "600 600 600 600 600"},
    };
    constexpr int32_t kSeeds = 5;
    PickRun run;
    run.body = [&](CInstance* c) {
        run.Report("weapons " + Full(Get(c, var::collectibles_count, 3)));
        // In this grid the row is a weapon's log number, not its weapon number, and column 3 holds
        // 1 while the weapon is locked and 0 once it is open. Every case rewrites the cells of all
        // 57 weapons, so nothing unlocked by one case carries over to the next.
        const double grid = Call(c, "ds_grid_create", {7, 80});
        SetGlobal(var::log_locked, grid);
        for (const PickCase& tc : cases) {
            std::vector<bool> open(57, tc.all);
            for (int32_t u : tc.unlocked) open[size_t(u)] = true;
            for (int32_t w = 0; w < 57; ++w)
                Call(c, "ds_grid_set", {grid, 3, ScriptReal(c, c, row::WeaponLogNumber, w), open[size_t(w)] ? 0.0 : 1.0});
            // The prediction below loops until it meets a weapon that may come out, so it must
            // know beforehand that there is one. With just weapon 12 open and 12 excluded there is
            // none: the loop is skipped, and weapon 0 after no draws is predicted, which is item
            // 600.
            bool anyOpen = false;
            for (int32_t w = 0; w < 57; ++w) anyOpen = anyOpen || (open[size_t(w)] && w != tc.excluded);
            std::string items, predicted = "as predicted";
            for (int32_t seed = 1; seed <= kSeeds; ++seed) {
                SetGlobal(var::seed, 1000 + 17 * seed);
                // The generator is started twice with the same global seed and the same argument,
                // once before the pick and once before the prediction, so both walk through the
                // same numbers. The counter is cleared after this start, so draws made while
                // starting are not charged to the pick.
                ScriptReal(c, c, row::InitiateGenerator, 4);
                run.draws = 0;
                const double item = ScriptReal(c, c, row::PickWeapon, tc.excluded);
                // Saved at once, because the draws made by hand below raise the same counter.
                const int32_t taken = run.draws;
                items += (seed > 1 ? " " : "") + Full(item);
                // The same generator drawn by hand: 0 to 56 until a weapon that may come out.
                ScriptReal(c, c, row::InitiateGenerator, 4);
                double w = 0;
                int32_t count = 0;
                if (anyOpen) {
                    do {
                        w = ScriptReal(c, c, row::irand, 56);
                        ++count;
                    } while (w == tc.excluded || !open[size_t(w)]);
                }
                // Both the item and the number of draws must agree. The right weapon after a
                // different number of draws would still shift everything drawn later from the same
                // seeded sequence.
                if (item != w + 600 || taken != count)
                    predicted = "seed " + std::to_string(seed) + ": " + Full(item) + " after " + std::to_string(taken) +
                                " draws, predicted " + Full(w + 600) + " after " + std::to_string(count);
            }
            run.Report(std::string(tc.name) + ": " + (tc.expected ? items : "picked") + ", " + predicted);
        }
    };
    std::string expected = "weapons 57\n";
    for (const PickCase& tc : cases)
        expected += std::string(tc.name) + ": " + (tc.expected ? tc.expected : "picked") + ", as predicted\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Weapon description

TEST(WeaponDescription, FiveLabelledStatsInTheirOrderJoinedByCommas) {
    // The English line is asked for before the labels are replaced, since the replacement changes
    // the language map in place. The second line then differs in both its labels and its weapon,
    // and shows a figure of "-" passed on as text.
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        run.Report("english: " + Answer(c, row::GenerateWeaponDes, {0}));
        // Labels of another language come from the same keys.
        script::Value texts;
        script::ReadGlobal(var::lan_map.slot, *texts);
        const char* keys[] = {"bullets", "damage", "reload", "distance", "speed"};
        const char* labels[] = {"Kugeln", "Schaden", "Nachladen", "Reichweite", "Tempo"};
        for (int32_t k = 0; k < 5; ++k) {
            script::Value key(keys[k]), label(labels[k]), r;
            // The label is exchanged under its existing key in the map the game itself uses, so
            // the description has to look its labels up at the time of the call to show the new
            // ones.
            script::Builtin(c, c, r, game::builtin::ds_map_replace, texts, key, label);
        }
        run.Report("another: " + Answer(c, row::GenerateWeaponDes, {33}));
    };
    // The figures are the collection log's texts of the gun's log number.
    const std::string expected = "english: \"Bullets 1, Damage 1, Reload 0.3, Distance 140, Speed 3\"\n"
                                 "another: \"Kugeln -, Schaden 2, Nachladen 0.35, Reichweite -, Tempo -\"\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Shadow colour

struct ShadeCase {
    double location, world;
    double r, g, b;
};

// Writes a recorded call as its function name followed by its numbers. ShadowDraw builds the
// expected text in the same form, so the two must keep the same order and the same rounding.
std::string DrawSeen(const gameharness::DrawCall& d) {
    std::string line = d.function;
    for (double n : d.numbers) line += " " + Near(n);
    return line;
}

// The colour is packed with red in the lowest byte: 6, 41, 48 becomes 6 + 256 * 41 + 65536 * 48 =
// 3156230. The -1 after the sprite asks for the instance's current image, and the closing 0.5 is
// the alpha.
std::string ShadowDraw(double sprite, double x, double y, double xs, double ys, double angle, double r, double g,
                       double b) {
    return "draw_sprite_ext " + Near(sprite) + " -1 " + Near(x) + " " + Near(y) + " " + Near(xs) + " " + Near(ys) +
           " " + Near(angle) + " " + Near(r + 256 * g + 65536 * b) + " 0.5";
}

// At location 0 the world chooses the tint, and a world outside 0 to 5, such as 6 or -1, gives
// black. Location 2 has one tint whatever the world is. Location 1 with world 3 gives the same
// tint as location 0 with world 3.
TEST(ShadowColour, AShadowIsItsOwnSpriteTintedByTheAreaAtHalfAlpha) {
    const ShadeCase cases[] = {
        {0, 0, 6, 41, 48},  {0, 1, 0, 22, 49},  {0, 2, 51, 0, 49},   {0, 3, 32, 19, 23},
        {0, 4, 21, 25, 59}, {0, 5, 52, 42, 42}, {0, 6, 0, 0, 0},     {0, -1, 0, 0, 0},
        {2, 3, 77, 26, 18}, {2, 0, 77, 26, 18}, {2, 9, 77, 26, 18},  {1, 3, 32, 19, 23},
    };
    constexpr double kSprite = game::sprite::s_duck_frozen;
    gentest::GeneratorRun run;
    int32_t shadowId = -4;
    run.body = [&](CInstance* c) {
        CInstance* shadow = Make(c, kEnemyShadow, 50, 60);
        if (!shadow) return run.Report("no shadow");
        Set(shadow, var::sprite_index, kSprite);
        // The two scales and the angle all differ, and one scale is negative, so a swapped or
        // dropped argument changes the recorded line.
        Set(shadow, var::image_xscale, -1);
        Set(shadow, var::image_yscale, 2);
        Set(shadow, var::image_angle, 30);
        for (const ShadeCase& tc : cases) {
            SetGlobal(var::level_location, tc.location);
            SetGlobal(var::world_number, tc.world);
            // The harness keeps adding to one list of draws. Remembering its length here limits
            // the line to what this one call drew, and a second draw would appear as another
            // bracket.
            const size_t before = run.harness.draws.size();
            ScriptReal(shadow, shadow, row::ShadowColor);
            std::string line = "location " + Full(tc.location) + " world " + Full(tc.world) + ":";
            for (size_t k = before; k < run.harness.draws.size(); ++k) line += " [" + DrawSeen(run.harness.draws[k]) + "]";
            run.Report(line);
        }
        // The one the next frame's own Draw makes, in the rift.
        SetGlobal(var::level_location, 0);
        SetGlobal(var::world_number, 5);
        shadowId = shadow->id;
    };
    // The body makes the shadow in frame 3, so the Draw event looked at is that of frame 4, read
    // in the step of frame 5 when that frame is over. Moving this number means moving the 4, the 5
    // and the run's length below with it.
    run.frame = 3;
    const auto step = run.afterStep;
    // The hook the run already had is kept and called first; replacing it without that call would
    // drop the run's own work after a step. The filter on the shadow's id keeps other instances'
    // draws out of the line.
    run.afterStep = [&, step](int32_t f, CInstance* c) {
        step(f, c);
        if (f != 5) return;
        std::string line = "drawn in its Draw:";
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.frame == 4 && d.instance == shadowId) line += " [" + DrawSeen(d) + "]";
        run.Report(line);
    };
    std::string expected;
    for (const ShadeCase& tc : cases)
        expected += "location " + Full(tc.location) + " world " + Full(tc.world) + ": [" +
                    ShadowDraw(kSprite, 50, 60, -1, 2, 30, tc.r, tc.g, tc.b) + "]\n";
    expected += "drawn in its Draw: [" + ShadowDraw(kSprite, 50, 60, -1, 2, 30, 52, 42, 42) + "]\n";
    EXPECT_EQ(run.Run(6), expected);
}

// ---------------------------------------------------------------------------
// Random player

struct TargetCase {
    const char* name;
    double players;                // the run's player count
    std::vector<double> lives;     // of the player instances, in instance order
    std::vector<double> distance;  // from the attacker, along x
    int32_t pick;                  // the instance the engine's draw picks (-1: no draw)
    int32_t expected;              // the instance answered (-1: none, -4)
};

// With a player count of 1 the nearest instance is taken without a draw and without regard to
// lives: at distances 90 and 40 the answer is instance 1. With a higher count one is drawn, and if
// it has no lives another is taken: the other of two, or the first of three even when that one has
// no lives either. With no player there the answer is -4, the runtime's value for no instance.
TEST(RandomPlayer, AnAttackAimsAtTheNearestAloneElseAtARandomPlayerWithLivesOrAnother) {
    const TargetCase cases[] = {
        {"alone, the nearest even without lives", 1, {0, 3}, {90, 40}, -1, 1},
        {"alone, the nearer one", 1, {2, 2}, {30, 60}, -1, 0},
        {"two, the pick has lives", 2, {2, 3}, {10, 90}, 1, 1},
        {"two, the pick has lives (first)", 2, {2, 3}, {90, 10}, 0, 0},
        {"two, the pick has none: the other", 2, {0, 3}, {10, 90}, 0, 1},
        {"two, the second has none: the first", 2, {3, 0}, {10, 90}, 1, 0},
        {"three, the third has none: the first, lives or not", 3, {0, 2, 0}, {10, 50, 90}, 2, 0},
        {"three, the second has none: the first", 4, {1, 0, 1}, {10, 50, 90}, 1, 0},
        {"nobody there, alone", 1, {}, {}, -1, -1},
        {"nobody there, in company", 3, {}, {}, -1, -1},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const TargetCase& tc : cases) {
            std::vector<double> ids;
            {
                // The inner braces end the spawner's life as soon as the players are made, before
                // their lives are set and the script is called. The players stand at 200 plus
                // their distance, on the line where the attacker is placed.
                playertest::SpawnAsGenerator spawn(0, true);
                for (size_t k = 0; k < tc.lives.size(); ++k) ids.push_back(spawn.Make(c, int32_t(k), 200 + tc.distance[k], 150));
            }
            for (size_t k = 0; k < ids.size(); ++k)
                if (CInstance* p = InstanceHash::Find(int32_t(ids[k]))) Set(p, var::player_lives, tc.lives[k]);
            SetGlobal(var::players, tc.players);
            // The attacker is the controller, placed on the players' line.
            const double cx = c->x, cy = c->y;
            // The script measures from its caller, so the controller has to stand at 200, 150 for
            // the distances of the case to hold. Its own position is put back after the call.
            Set(c, var::x, 200);
            Set(c, var::y, 150);
            // A seed under which the engine's draw picks the case's instance.
            int32_t seed = 1;
            if (tc.pick >= 0) {
                // irandom includes its upper bound, so the bound is the number of players minus
                // one. The search tries seeds until the first draw gives the wanted instance; with
                // two or three players one turns up long before 500.
                const double top = Call(c, "instance_number", {double(kPlayer)}) - 1;
                for (; seed < 500; ++seed) {
                    Call(c, "random_set_seed", {double(seed)});
                    if (Call(c, "irandom", {top}) == tc.pick) break;
                }
            }
            // The search used up the draw it was looking for, so the seed is set again and the
            // script's first draw becomes the one just found. Rows without a draw run under seed
            // 1.
            Call(c, "random_set_seed", {double(seed)});
            const double got = ScriptReal(c, c, row::PickRandomPlayer);
            Set(c, var::x, cx);
            Set(c, var::y, cy);
            std::string seen = got == -4 ? "none" : "";
            // The answered id is turned back into the position at which the player was made,
            // because ids differ from run to run. An id that belongs to none of them is reported
            // as a bare number.
            for (size_t k = 0; k < ids.size(); ++k)
                if (ids[k] == got) seen = "player instance " + std::to_string(k);
            if (seen.empty()) seen = Full(got);
            // The players' instance order is the order they were made in.
            for (size_t k = 0; k < ids.size(); ++k)
                if (Call(c, "instance_find", {double(kPlayer), double(k)}) != ids[k]) seen += " (order differs)";
            run.Report(std::string(tc.name) + ": " + seen);
            // The following case needs to start without these players: leftovers would widen the
            // draw, come first in the instance order and give the "nobody there" rows someone to
            // aim at.
            gentest::Sweep(c);
        }
    };
    std::string expected;
    for (const TargetCase& tc : cases)
        expected += std::string(tc.name) + ": " +
                    (tc.expected < 0 ? std::string("none") : "player instance " + std::to_string(tc.expected)) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

}  // namespace combat_routines
