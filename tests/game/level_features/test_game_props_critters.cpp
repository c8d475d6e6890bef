// The friendly critters of the hand-made layouts in a running level, made as
// the layouts' own placement makes them: the eagle cousin's looks and its
// two hearts, the nest's chickens, and the tealt that follows a player to
// the hole and throws out one item there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace props_critters {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetOf;
using script::Set;
using script::SetGlobal;

constexpr int32_t kEagle = game::object::o_eagle_cousin_pm;
constexpr int32_t kChicken = game::object::o_nest_chicken;
constexpr int32_t kChickenShadow = game::object::o_nest_chicken_shadow;  // plain decor
constexpr int32_t kTealt = game::object::o_tealt;
constexpr int32_t kHole = game::object::o_redforest_hole0;
constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kWall = game::object::o_swamp_wall_00;  // an o_LevelObject (16 x 16 from its top-left corner)
constexpr double kNoone = -4;
constexpr double kNearLayout = 49, kNestLayout = 59, kTealtLayout = 60;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

using gametest::Find;
using gametest::Make;
inline std::vector<CInstance*> Live(int32_t object) {
    std::vector<CInstance*> found;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) found.push_back(i);
    return found;
}
// The layout's own placement, as the level generator calls it for a hand-made layout.
inline void PlaceLayout(CInstance* c, double layout) {
    script::Value r;
    script::Script(c, c, r, game::row::AdditionalObjectsForMaps, layout);
}
using gametest::Arg;
inline void Hold(CInstance* p, double x, double y) {
    if (!p) return;
    Set(p, var::x, x);
    Set(p, var::y, y);
}
using gametest::Number;
using gametest::Text;

// A sound the critters asked for: which, its pitch argument, the frame.
struct Sound {
    double sound, pitch;
    int32_t frame;
};

// ---------------------------------------------------------------------------
// Eagle cousin

// Eagle A of layout 49 at (376, 168) has player 0 60 px up and to its left;
// eagle B stands exactly 80 px from player 1. A notices at once, plays the
// rest of its look, then its giving look with sound 66, and past frame 2 of
// that look throws two hearts towards where the player stood; later visits
// give nothing more. B never notices.
inline std::map<std::string, std::string> EagleRun(bool halfSpeed) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    constexpr int32_t kFrames = 90;
    constexpr double kAx = 376, kAy = 168, kBx = 1376, kBy = 168;
    constexpr double kP0x = kAx - 48, kP0y = kAy - 36;
    struct Heart {
        double x, y, kick, spd, dir, dir2;
    };
    struct Seen {
        CInstance* a = nullptr;
        CInstance* b = nullptr;
        std::map<int32_t, double> sprite, index, shadowSprite, shadowIndex;
        std::map<int32_t, double> stepIndex;  // the frame of its look that its step reads
        std::map<int32_t, Heart> hearts;  // by id, as each heart's first step finds it
        std::vector<Sound> sounds;
        double bGive = 0, aGiveFirst = -1, aSetToGiveFirst = -1, giveDir = -1;
        int32_t leftFrame = -1;  // the first frame after the giving look
    };
    Seen seen;
    run.harness.WatchEvent(game::event::o_hearth_Step_0, [&seen](CInstance* self, CInstance*) {
        if (seen.hearts.count(self->id)) return;
        seen.hearts[self->id] = {Get(self, var::x), Get(self, var::y), Get(self, var::kick_off), Get(self, var::spd),
                                 Get(self, var::dir), Get(self, var::dir2)};
    });
    run.harness.WatchEvent(game::event::o_eagle_cousin_pm_Step_0, [&run, &seen](CInstance* self, CInstance*) {
        if (self == seen.a) seen.stepIndex[run.harness.FramesStarted() - 1] = Get(self, var::image_index);
    });
    run.harness.WatchScript(game::row::PlayNewSound, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                                   ScriptValue** args) {
        if (self == seen.a || self == seen.b)
            seen.sounds.push_back({Arg(argc, args, 0), Arg(argc, args, 2), run.harness.FramesStarted() - 1});
    });
    run.harness.WatchScript(game::row::PlaySound, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                                ScriptValue** args) {
        if (self == seen.a || self == seen.b)
            seen.sounds.push_back({Arg(argc, args, 0), Arg(argc, args, 3), run.harness.FramesStarted() - 1});
    });
    run.setUp = [&seen, halfSpeed](int32_t, CInstance* c) {
        PlaceLayout(c, kNearLayout);
        std::vector<CInstance*> eagles = Live(kEagle);
        seen.a = eagles.empty() ? nullptr : eagles[0];
        seen.b = Find(Make(c, kEagle, kBx, kBy, -kBy));
        // Near the end of its main look, at its own pace from the first
        // frame on, so that the look ends in a few steps.
        if (seen.a) {
            Set(seen.a, var::image_index, 3.6);
            Set(seen.a, var::image_speed, 0.12 * (halfSpeed ? 2 : 1));
        }
    };
    run.beforeStep = [&run, &seen](int32_t frame, CInstance*) {
        CInstance* a = seen.a;
        if (!a || !seen.b) return;
        // Player 0 stays near until the giving look has passed, then walks
        // off for a few frames and comes back.
        const bool away = seen.leftFrame >= 0 && frame >= seen.leftFrame + 3 && frame < seen.leftFrame + 8;
        Hold(run.PlayerIn(0), away ? kP0x - 300 : kP0x, kP0y);
        Hold(run.PlayerIn(1), kBx + 80, kBy);
        seen.sprite[frame] = Get(a, var::sprite_index);
        seen.index[frame] = Get(a, var::image_index);
        CInstance* shadow = Find(Get(a, var::shadow));
        seen.shadowSprite[frame] = shadow ? Get(shadow, var::sprite_index) : -1;
        seen.shadowIndex[frame] = shadow ? Get(shadow, var::image_index) : -1;
        if (frame == run.enterFrame + 1) {
            seen.aGiveFirst = Get(a, var::give);
            seen.aSetToGiveFirst = Get(a, var::set_to_give);
            seen.giveDir = Get(a, var::give_dir);
        }
        if (seen.leftFrame < 0 && frame > 0 && seen.sprite.count(frame - 1) && seen.sprite[frame - 1] == 700 &&
            seen.sprite[frame] != 700)
            seen.leftFrame = frame;
        seen.bGive = std::max(seen.bGive, Get(seen.b, var::give));
        if (frame != kFrames - 1) return;
        run.harness.Report("first give = " + Num(seen.aGiveFirst) + " " + Num(seen.aSetToGiveFirst));
        run.harness.Report("give_dir = " + Num(seen.giveDir));
        // The switch to the giving look: where, after which frame, with which shadow.
        int32_t switched = -1;
        for (const auto& [f, s] : seen.sprite)
            if (switched < 0 && s == 700) switched = f;
        run.harness.Report("look before switch = " + Num(switched > 0 ? seen.sprite[switched - 1] : -1));
        run.harness.Report("index before switch = " + Num(switched > 0 ? seen.index[switched - 1] : -1));
        run.harness.Report("switch shadow = " + Num(switched > 0 ? seen.shadowSprite[switched] : -1) + " " +
                           Num(switched > 0 ? seen.index[switched] - seen.shadowIndex[switched] : -1));
        std::string sounds;
        for (const Sound& s : seen.sounds)
            if (s.sound == game::sound::snd_eagle_cousin_give)
                sounds += Num(s.frame - switched) + " pitch " + Num(s.pitch) + ";";
        run.harness.Report("sound 66 = " + sounds);
        bool pitches = true;
        for (const Sound& s : seen.sounds)
            if (s.sound == game::sound::snd_eagle_cousin_call && (s.pitch < 0.6 || s.pitch > 1.0)) pitches = false;
        run.harness.Report("sound 65 pitches = " + std::string(pitches ? "ok" : "wrong"));
        // The hearts: the frame they were made and the giving look's frame then.
        std::vector<int32_t> made;
        for (const gameharness::InstanceRecord& rec : run.harness.created)
            if (rec.object == game::object::o_hearth) made.push_back(rec.frame);
        std::string when;
        for (int32_t f : made) when += Num(f - switched) + " ";
        run.harness.Report("hearts made = " + Num(double(made.size())) + " at " + when);
        if (!made.empty()) {
            const bool past = seen.stepIndex[made[0]] > 2 && seen.stepIndex[made[0] - 1] <= 2;
            run.harness.Report("index at hearts = " + std::string(past ? "past 2" : "wrong"));
        }
        std::string hearts;
        for (const auto& [id, h] : seen.hearts) {
            const double r = h.dir - seen.giveDir;
            const bool spread = std::fabs(r - std::round(r)) < 1e-9 && r >= -10 && r <= 10 && h.dir2 == h.dir;
            hearts += Num(h.x) + " " + Num(h.y) + " kick " + Num(h.kick) + " spread " + (spread ? "ok" : "wrong") +
                      " speed " + (h.spd >= 2.5 && h.spd <= 3.5 ? "ok" : "wrong") + "; ";
        }
        run.harness.Report("hearts = " + hearts);
        run.harness.Report("give_now = " + Num(Get(a, var::give_now)) + ", away and back " +
                           (seen.leftFrame >= 0 && seen.leftFrame + 8 < kFrames ? "done" : "not reached"));
        run.harness.Report("B give = " + Num(seen.bGive));
    };
    return controllerstep::Lines(run.Run(kFrames));
}

// heartsAt: the step after the switch that first reads a frame past 2 of the
// giving look.
inline void ExpectGiving(const std::map<std::string, std::string>& lines, const std::string& heartsAt) {
    EXPECT_EQ(Text(lines, "first give"), "1 1");
    EXPECT_NEAR(Number(lines, "give_dir"), std::atan2(36.0, -48.0) * 180 / M_PI, 1e-5);
    EXPECT_EQ(Text(lines, "look before switch"), "701");
    EXPECT_GT(Number(lines, "index before switch"), 3.5);  // the main look played to its end first
    EXPECT_EQ(Text(lines, "switch shadow"), "704 0");
    EXPECT_EQ(Text(lines, "sound 66"), "-1 pitch -1;");  // once, in the animation end before the switch
    EXPECT_EQ(Text(lines, "sound 65 pitches"), "ok");
    // Both in that one step.
    EXPECT_EQ(Text(lines, "hearts made"), "2 at " + heartsAt + " " + heartsAt + " ");
    EXPECT_EQ(Text(lines, "index at hearts"), "past 2");
    EXPECT_EQ(Text(lines, "hearts"), "368 166 kick 1 spread ok speed ok; 368 166 kick 1 spread ok speed ok; ");
    EXPECT_EQ(Text(lines, "give_now"), "0, away and back done");
    EXPECT_EQ(Text(lines, "B give"), "0");
}

// 0.12 frames a step: the 17th advance passes frame 2.
TEST(PropsCritters, TheEagleCousinThrowsTwoHeartsOnceTowardsTheFirstPlayerNear) { ExpectGiving(EagleRun(false), "16"); }

// 0.24 frames a step at dtr 2: the 9th advance does.
TEST(PropsCritters, TheEagleCousinsLooksRunByTheFrameTime) { ExpectGiving(EagleRun(true), "8"); }

// The look that follows each look's end, over many ends from each look: the
// second look always goes back to the main one; the calling and giving looks
// go to the second or the main look evenly; the main look (or any other
// sprite) mostly plays again, else goes to the second look or to the calling
// look, which alone sounds 65 at a pitch from 0.6 to 1. A noticed player
// turns any look into the giving look, with sound 66.
TEST(PropsCritters, EachLookOfTheEagleCousinLeadsToTheNextByItsOwnChances) {
    runstatetest::LevelRun run;
    constexpr int32_t kEnds = 2000;
    struct Seen {
        CInstance* e = nullptr;
        std::vector<Sound> sounds;
    };
    Seen seen;
    run.harness.WatchScript(game::row::PlaySound, [&seen](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self == seen.e) seen.sounds.push_back({Arg(argc, args, 0), Arg(argc, args, 3), 0});
    });
    run.harness.WatchScript(game::row::PlayNewSound,
                            [&seen](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                                if (self == seen.e) seen.sounds.push_back({Arg(argc, args, 0), Arg(argc, args, 2), 0});
                            });
    run.setUp = [&run, &seen](int32_t, CInstance* c) {
        // Far from every player, so that no step of its own notices one.
        seen.e = Find(Make(c, kEagle, 5000, 5000));
        CInstance* e = seen.e;
        CInstance* shadow = e ? Find(Get(e, var::shadow)) : nullptr;
        if (!shadow) return;
        const std::map<double, double> shadows = {{701, 705}, {699, 703}, {702, 706}, {700, 704}};
        for (double from : {699.0, 702.0, 700.0, 701.0, 717.0}) {
            std::map<double, int32_t> next;
            int32_t calls = 0, loud = 0, bad = 0;
            std::set<double> pitches;
            for (int32_t k = 0; k < kEnds; ++k) {
                Set(e, var::sprite_index, from);
                Set(e, var::image_index, 1.5);
                Set(shadow, var::sprite_index, -1);
                Set(shadow, var::image_index, 1.5);
                seen.sounds.clear();
                script::ScriptReal(e, e, game::row::EagleCousinPMEnd);
                const double to = Get(e, var::sprite_index);
                ++next[to];
                const bool kept = to == from;
                // A switch starts the look and its shadow from their first frame.
                if (!kept && (Get(e, var::image_index) != 0 || Get(shadow, var::image_index) != 0 ||
                              Get(shadow, var::sprite_index) != shadows.at(to)))
                    ++bad;
                if (kept && (Get(e, var::image_index) != 1.5 || Get(shadow, var::sprite_index) != -1)) ++bad;
                for (const Sound& s : seen.sounds) {
                    ++calls;
                    if (s.sound == game::sound::snd_eagle_cousin_call && to == game::sprite::s_eagle_cousin_looks_3) {
                        ++loud;
                        pitches.insert(s.pitch);
                        if (s.pitch < 0.6 || s.pitch > 1.0) ++bad;
                    }
                }
            }
            std::string text;
            for (const auto& [to, n] : next) text += Num(to) + ":" + Num(n) + " ";
            run.harness.Report("from " + Num(from) + " = " + text);
            run.harness.Report("from " + Num(from) + " sounds = " + Num(calls) + " calling " + Num(loud) + " pitches " +
                               Num(double(pitches.size())) + " bad " + Num(bad));
        }
        // A noticed player: the giving look, whatever was playing.
        std::string giving;
        for (double from : {699.0, 702.0, 700.0, 701.0}) {
            Set(e, var::sprite_index, from);
            Set(e, var::image_index, 2.5);
            Set(e, var::set_to_give, 1);
            seen.sounds.clear();
            script::ScriptReal(e, e, game::row::EagleCousinPMEnd);
            giving += Num(Get(e, var::sprite_index)) + " " + Num(Get(shadow, var::sprite_index)) + " " +
                      Num(Get(e, var::image_index)) + " " + Num(Get(e, var::set_to_give));
            for (const Sound& s : seen.sounds) giving += " sound " + Num(s.sound) + " pitch " + Num(s.pitch);
            giving += "; ";
        }
        run.harness.Report("giving = " + giving);
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "from 699"), "701:2000 ");
    EXPECT_EQ(Text(lines, "from 699 sounds"), "0 calling 0 pitches 0 bad 0");
    // Evenly split between the second and the main look, never anything else.
    for (const char* from : {"from 702", "from 700"}) {
        const std::string text = Text(lines, from);
        const size_t a = text.find("699:"), b = text.find("701:");
        ASSERT_TRUE(a != std::string::npos && b != std::string::npos && text.find("702:") == std::string::npos &&
                    text.find("700:") == std::string::npos)
            << text;
        EXPECT_NEAR(std::stod(text.substr(a + 4)), 1000, 120) << text;
        EXPECT_EQ(Text(lines, std::string(from) + " sounds"), "0 calling 0 pitches 0 bad 0");
    }
    // 85 % replays, 7.5 % each to the second and the calling look, which sounds.
    for (const char* from : {"from 701", "from 717"}) {
        const std::string text = Text(lines, from);
        const size_t kept = text.find(std::string(from).substr(5) + ":");
        const size_t second = text.find("699:"), calling = text.find("702:");
        ASSERT_TRUE(kept != std::string::npos && second != std::string::npos && calling != std::string::npos) << text;
        EXPECT_NEAR(std::stod(text.substr(kept + 4)), 1700, 80) << text;
        EXPECT_NEAR(std::stod(text.substr(second + 4)), 150, 50) << text;
        const double called = std::stod(text.substr(calling + 4));
        EXPECT_NEAR(called, 150, 50) << text;
        EXPECT_EQ(Text(lines, std::string(from) + " sounds"),
                  Num(called) + " calling " + Num(called) + " pitches " + Num(called) + " bad 0");
    }
    EXPECT_EQ(Text(lines, "giving"),
              "700 704 0 0 sound 66 pitch -1; 700 704 0 0 sound 66 pitch -1; 700 704 0 0 sound 66 pitch -1; "
              "700 704 0 0 sound 66 pitch -1; ");
}

// ---------------------------------------------------------------------------
// Nest chickens

// Positions are kept in single precision: three decimals say enough.
inline std::string Fixed(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", d + 0.0);
    return text;
}

// What one chicken is after a step, as "x y dir xscale | shadow x y xscale | depth".
inline std::string State(CInstance* ch) {
    CInstance* shadow = Find(Get(ch, var::shadow));
    return Fixed(Get(ch, var::x)) + " " + Fixed(Get(ch, var::y)) + " " + Fixed(Get(ch, var::dir)) + " " +
           Num(Get(ch, var::image_xscale)) + " | " +
           (shadow ? Fixed(Get(shadow, var::x)) + " " + Fixed(Get(shadow, var::y)) + " " +
                         Num(Get(shadow, var::image_xscale))
                   : std::string("no shadow")) +
           " | " + Fixed(Get(ch, var::depth));
}

// The six chickens of layout 59, then one step of each of five set up as a
// case: walking on, walking into a wall, standing, and the facing at the
// edge headings; the cycle end's choices over many ends; and, with no player
// in the room, an eagle cousin and a tealt that notice nobody.
inline std::map<std::string, std::string> ChickenRun(bool halfSpeed) {
    runstatetest::LevelRun run;
    // Nobody in the room: the critters have no one to notice.
    run.level.players = 0;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    struct Seen {
        std::vector<CInstance*> chickens;
        CInstance* eagle = nullptr;
        CInstance* tealt = nullptr;
        double dtr = -1;  // the frame time the chickens' step read
    };
    Seen seen;
    run.harness.WatchEvent(game::event::o_nest_chicken_Step_0, [&seen](CInstance*, CInstance*) {
        if (seen.dtr < 0) seen.dtr = script::Dtr();
    });
    run.setUp = [&run, &seen](int32_t, CInstance* c) {
        run.harness.Report("players = " + Num(double(gameharness::LiveInstances(game::object::o_Player).size())));
        PlaceLayout(c, kNestLayout);
        seen.chickens = Live(kChicken);
        std::string made;
        for (CInstance* ch : seen.chickens) {
            const double dir = Get(ch, var::dir), index = Get(ch, var::image_index);
            const double facing = dir >= 90 && dir < 270 ? 1 : -1;
            CInstance* shadow = Find(Get(ch, var::shadow));
            const bool ok = Get(ch, var::idle) == 1 && Get(ch, var::spd) == 0.1 && Get(ch, var::dir_plus) == 0.2 &&
                            Get(ch, var::delta_image_speed) == 0.1 && dir == std::floor(dir) && dir >= 0 &&
                            dir <= 360 && index == std::floor(index) && index >= 0 && index <= 3 &&
                            Get(ch, var::image_xscale) == facing && shadow &&
                            Get(shadow, var::image_xscale) == facing && Get(shadow, var::x) == Get(ch, var::x) &&
                            Get(shadow, var::y) == Get(ch, var::y);
            made += Num(Get(ch, var::x)) + " " + Num(Get(ch, var::y)) + (ok ? " ok" : " wrong") + "; ";
        }
        run.harness.Report("made = " + made);
        if (seen.chickens.size() != 6) return;
        const auto walking = [](CInstance* ch, double dir) {
            Set(ch, var::idle, 0);
            Set(ch, var::sprite_index, game::sprite::s_nest_chicken_walking);
            Set(ch, var::image_index, 0);
            Set(ch, var::dir, dir);
        };
        walking(seen.chickens[0], 10);
        walking(seen.chickens[1], 180);
        // Already touching the wall on its left: its next position does too.
        Make(c, kWall, 243, 184);  // covers 243-258 x 184-199
        Set(seen.chickens[2], var::image_index, 0);
        walking(seen.chickens[3], 90);
        walking(seen.chickens[4], 270);
        walking(seen.chickens[5], 269.5);
        seen.eagle = Find(Make(c, kEagle, 100, 100, -100));
        seen.tealt = Find(Make(c, kTealt, 130, 100));
    };
    run.beforeStep = [&run, &seen](int32_t frame, CInstance*) {
        if (frame != run.enterFrame + 1 || seen.chickens.size() != 6) return;
        const char* names[] = {"walking", "blocked", "standing", "dir 90", "dir 270", "dir 269.5"};
        for (size_t k = 0; k < 6; ++k) run.harness.Report(std::string(names[k]) + " = " + State(seen.chickens[k]));
        run.harness.Report("dtr = " + Num(seen.dtr));
        const double turned = Get(seen.chickens[1], var::dir) - Get(seen.chickens[1], var::dir_plus) * seen.dtr;
        run.harness.Report("blocked turn = " + std::string(std::fabs(turned - std::round(turned)) < 1e-9 &&
                                                           turned >= 0 && turned <= 360 ? "whole" : Num(turned)));
        if (seen.eagle && seen.tealt)
            run.harness.Report("nobody = " + Num(Get(seen.eagle, var::give)) + " " + Num(Get(seen.tealt, var::follow)) +
                               " " + Num(Get(seen.tealt, var::can_move)));
        // The cycle ends, called one after another on the last chicken.
        CInstance* ch = seen.chickens[5];
        for (double from : {717.0, 718.0, 721.0}) {
            int32_t walks = 0, bad = 0;
            std::set<double> dirs;
            for (int32_t k = 0; k < 2000; ++k) {
                Set(ch, var::sprite_index, from);
                Set(ch, var::image_index, 2.5);
                Set(ch, var::dir, 45.5);
                script::ScriptReal(ch, ch, game::row::NestChickenEnd);
                const bool walks_on = Get(ch, var::sprite_index) == game::sprite::s_nest_chicken_walking;
                const double dir = Get(ch, var::dir);
                if (walks_on) {
                    ++walks;
                    dirs.insert(dir);
                    if (Get(ch, var::idle) != 0 || Get(ch, var::delta_image_speed) != 0.25) ++bad;
                    // A fresh heading only when it starts walking.
                    if (from == 717 ? dir != std::floor(dir) || dir < 0 || dir > 360 : dir != 45.5) ++bad;
                } else if (Get(ch, var::sprite_index) != game::sprite::s_nest_chicken || Get(ch, var::idle) != 1 ||
                           Get(ch, var::delta_image_speed) != 0.1 || dir != 45.5) {
                    ++bad;
                }
                if (Get(ch, var::image_index) != 2.5) ++bad;
            }
            run.harness.Report("end from " + Num(from) + " = walks " + Num(walks) + " headings " +
                               Num(double(dirs.size())) + " bad " + Num(bad));
        }
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 2));
}

inline void ExpectChickenSteps(const std::map<std::string, std::string>& lines, double frameTime) {
    const double d = Number(lines, "dtr");
    EXPECT_NEAR(d, frameTime, 0.001);
    EXPECT_EQ(Text(lines, "made"), "240 160 ok; 257 192 ok; 280 138 ok; 290 145 ok; 387 162 ok; 392 175 ok; ");
    // One step along a heading, bent by dir_plus; the shadow and the depth
    // follow the place the step started from.
    const auto walked = [d](double x, double y, double dir, const char* facing) {
        const double r = dir * M_PI / 180;
        return Fixed(x + 0.1 * d * std::cos(r)) + " " + Fixed(y - 0.1 * d * std::sin(r)) + " " +
               Fixed(dir + 0.2 * d) + " " + facing + " | " + Fixed(x) + " " + Fixed(y) + " " + facing + " | " +
               Fixed(-y);
    };
    EXPECT_EQ(Text(lines, "walking"), walked(240, 160, 10, "-1"));
    const std::string blocked = Text(lines, "blocked");
    ASSERT_GT(blocked.size(), 16u) << blocked;
    // In place, facing its old heading, a fresh whole heading bent once.
    EXPECT_EQ(blocked.substr(0, 16), "257.000 192.000 ") << blocked;
    EXPECT_EQ(blocked.substr(blocked.find(' ', 16)), " 1 | 257.000 192.000 1 | -192.000") << blocked;
    EXPECT_EQ(Text(lines, "blocked turn"), "whole");
    const std::string standing = Text(lines, "standing");
    ASSERT_GT(standing.size(), 16u) << standing;
    // In place, its shadow on it, its depth from its height, facing as it did.
    EXPECT_EQ(standing.substr(0, 16), "280.000 138.000 ") << standing;
    const size_t bar = standing.find(" | ");
    ASSERT_NE(bar, std::string::npos) << standing;
    const size_t space = standing.rfind(' ', bar - 1);
    const std::string facing = standing.substr(space + 1, bar - space - 1);
    EXPECT_EQ(standing.substr(bar), " | 280.000 138.000 " + facing + " | -138.000") << standing;
    // 90 faces one way, 270 the other, just below 270 the first way again.
    EXPECT_EQ(Text(lines, "dir 90"), walked(290, 145, 90, "1"));
    EXPECT_EQ(Text(lines, "dir 270"), walked(387, 162, 270, "-1"));
    EXPECT_EQ(Text(lines, "dir 269.5"), walked(392, 175, 269.5, "1"));
    EXPECT_EQ(Text(lines, "players"), "0");
    EXPECT_EQ(Text(lines, "nobody"), "0 -4 0");
}

TEST(PropsCritters, NestChickensStandWalkInASlowCurveAndTurnAtWalls) {
    const auto lines = ChickenRun(false);
    ExpectChickenSteps(lines, 1);
    // Standing: 20 % start walking on a fresh whole heading; walking (or any
    // other sprite): 80 % walk on along the same heading.
    const auto walks = [&lines](const char* key) {
        const std::string text = Text(lines, key);
        return text.size() > 6 ? std::stod(text.substr(6)) : -1;
    };
    EXPECT_NEAR(walks("end from 717"), 400, 70);
    EXPECT_NEAR(walks("end from 718"), 1600, 70);
    EXPECT_NEAR(walks("end from 721"), 1600, 70);
    EXPECT_NE(Text(lines, "end from 717").find(" bad 0"), std::string::npos) << Text(lines, "end from 717");
    EXPECT_NE(Text(lines, "end from 718").find("headings 1 bad 0"), std::string::npos) << Text(lines, "end from 718");
    EXPECT_NE(Text(lines, "end from 721").find("headings 1 bad 0"), std::string::npos) << Text(lines, "end from 721");
    // The fresh headings differ from one another.
    const std::string fresh = Text(lines, "end from 717");
    const size_t at = fresh.find("headings ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stod(fresh.substr(at + 9)), 100) << fresh;
}

TEST(PropsCritters, NestChickensWalkAndTurnByTheFrameTime) {
    ExpectChickenSteps(ChickenRun(true), 2);
}

// ---------------------------------------------------------------------------
// Tealt

// The tealt of layout 60, set 12 px right of the hole at (200, 152) with
// player 0 standing 42 px to its left: it notices the player, trots towards
// them over the hole and stops 35 px short; 0.7 s of game time after its last
// moving step its seeded loot gives one item. Side by side, far away: a tealt
// whose nearest player has no lives left (a living one just behind; given a
// life, that player is followed, and being near, waited for), a tealt
// with a wall between it and its player, and one whose player leaves the room.
struct TealtCase {
    bool halfSpeed = false;
    int32_t pauseFrom = -1, pauseTo = -1;  // frames the game is paused in
    bool behindWall = false, deadNearest = false, playerLeaves = false;
    int32_t frames = 60;
};

inline std::map<std::string, std::string> TealtRun(const TealtCase& tc) {
    runstatetest::LevelRun run;
    run.level.players = tc.deadNearest || tc.behindWall ? 4 : 1;
    if (tc.halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    constexpr double kStartX = 212, kY = 152, kPlayerX = 170;
    struct Loot {
        int32_t frame;
        std::vector<double> args;
        double x, y;
    };
    struct Seen {
        CInstance* t = nullptr;       // led to the hole
        CInstance* dead = nullptr;    // nearest player without lives
        CInstance* walled = nullptr;  // a wall in its line of sight
        CInstance* left = nullptr;    // its player leaves the room
        CInstance* leaving = nullptr;  // what it follows
        std::vector<Loot> loot;
        std::map<int32_t, double> x;
        int32_t holeFrame = -1, stopFrame = -1, paused = 0;
        int32_t walledChecks = 0, walledKept = 0, deadIgnored = 0, deadChecks = 0;
        std::string stream, leftBefore, leftAfter, revived;
    };
    Seen seen;
    run.harness.WatchScript(game::row::DropLoot, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                               ScriptValue** args) {
        if (!self || self->objectIndex != kTealt) return;
        Loot l{run.harness.FramesStarted() - 1, {}, Get(self, var::x), Get(self, var::y)};
        for (int i = 0; i < argc; ++i) l.args.push_back(Arg(argc, args, i));
        seen.loot.push_back(l);
    });
    run.setUp = [&run, &seen, tc](int32_t, CInstance* c) {
        PlaceLayout(c, kTealtLayout);
        std::vector<CInstance*> tealts = Live(kTealt);
        seen.t = tealts.empty() ? nullptr : tealts[0];
        const auto stand = [](CInstance* t, double x, double y) {
            if (!t) return;
            Set(t, var::x, x);
            Set(t, var::y, y);
            Set(t, var::sprite_index, game::sprite::s_tealt);
            Set(t, var::image_index, 0);
        };
        stand(seen.t, kStartX, kY);
        Hold(run.PlayerIn(0), kPlayerX, kY);
        if (tc.deadNearest) {
            seen.dead = Find(Make(c, kTealt, 1200, 150));
            stand(seen.dead, 1200, 150);
            // A second hole under it: only the room's first one counts.
            Make(c, kHole, 1200, 150, 1);
            if (CInstance* p = run.PlayerIn(1)) Set(p, var::player_lives, 0);
        }
        if (tc.behindWall) {
            seen.walled = Find(Make(c, kTealt, 2200, 150));
            stand(seen.walled, 2200, 150);
            Make(c, kWall, 2212, 142);
        }
        if (tc.playerLeaves) {
            seen.left = Find(Make(c, kTealt, 1200, 150));
            stand(seen.left, 1200, 150);
            // The controller counts on its players' instances staying: what
            // this tealt follows stands in for one that left the room.
            seen.leaving = Find(Make(c, kChickenShadow, 1240, 150));
            if (seen.left && seen.leaving) {
                Set(seen.left, var::follow, seen.leaving->id);
                Set(seen.left, var::sprite_index, game::sprite::s_tealt_running);
                Set(seen.left, var::can_move, 1);
            }
        }
    };
    run.beforeStep = [&run, &seen, tc](int32_t frame, CInstance* c) {
        CInstance* t = seen.t;
        if (!t) return;
        const bool paused = frame >= tc.pauseFrom && frame <= tc.pauseTo;
        SetGlobal(var::paused, paused ? 1 : 0);
        if (paused) ++seen.paused;
        Hold(run.PlayerIn(0), kPlayerX, kY);
        const int32_t last = frame - 1;  // the step these values come from
        seen.x[last] = Get(t, var::x);
        if (seen.holeFrame < 0 && Get(t, var::reached_dest) == 1) seen.holeFrame = last;
        if (seen.stopFrame < 0 && frame > run.enterFrame + 1 && Get(t, var::can_move) == 0) seen.stopFrame = last;
        if (seen.dead) {
            // The dead player stands nearest; a living one just behind.
            Hold(run.PlayerIn(1), 1230, 150);
            Hold(run.PlayerIn(2), 1245, 150);
            if (frame > run.enterFrame && frame <= run.enterFrame + 10) {
                ++seen.deadChecks;
                if (Get(seen.dead, var::follow) == kNoone && Get(seen.dead, var::can_move) == 0) ++seen.deadIgnored;
            }
            if (frame == run.enterFrame + 10) Set(run.PlayerIn(1), var::player_lives, 1);
            if (frame == run.enterFrame + 12)
                seen.revived = Num(Get(seen.dead, var::follow) == Get(run.PlayerIn(1), var::id)) + " " +
                               Num(Get(seen.dead, var::sprite_index));
        }
        if (seen.walled) {
            CInstance* p = run.PlayerIn(3);
            Hold(p, 2240, 150);
            if (frame > run.enterFrame + 1 && frame <= run.enterFrame + 21 && p) {
                ++seen.walledChecks;
                // Dropped and taken up again in one step: its run starts over each step.
                if (Get(seen.walled, var::follow) == Get(p, var::id) &&
                    Get(seen.walled, var::sprite_index) == game::sprite::s_tealt_running &&
                    Get(seen.walled, var::image_index) == 0 && Get(seen.walled, var::can_move) == 1)
                    ++seen.walledKept;
            }
        }
        if (seen.left) {
            CInstance* p = seen.leaving;
            if (frame == run.enterFrame + 5)
                seen.leftBefore = Num(Get(seen.left, var::follow) == p->id) + " " + Fixed(Get(seen.left, var::x));
            if (frame == run.enterFrame + 6) script::BuiltinReal(p, p, builtin::instance_destroy);
            if (frame == run.enterFrame + 8)
                seen.leftAfter = Num(Get(seen.left, var::follow)) + " " + Num(Get(seen.left, var::sprite_index)) +
                                 " " + Num(Get(seen.left, var::can_move));
        }
        // The tealt's stream after its reward, against a twin seeded as it is.
        if (!seen.loot.empty() && seen.stream.empty()) {
            CInstance* twin = Find(Make(c, kTealt, 9000, 9000));
            if (!twin) return;
            for (int32_t k = 0; k < 6; ++k) script::ScriptReal(twin, twin, game::row::irand, 99);
            bool same = true;
            for (int32_t k = 0; k < 4; ++k)
                same = same && script::ScriptReal(twin, twin, game::row::irand, 99) ==
                                   script::ScriptReal(t, t, game::row::irand, 99);
            seen.stream = same ? "six draws on" : "other";
            script::BuiltinReal(twin, twin, builtin::instance_destroy);
        }
        if (frame != tc.frames - 1) return;
        run.harness.Report("hole = " + Num(seen.holeFrame - run.enterFrame) + " at " + Fixed(seen.x[seen.holeFrame]));
        run.harness.Report("stop = " + Num(seen.stopFrame - run.enterFrame) + " at " + Fixed(seen.x[seen.stopFrame]) +
                           ", sprite " + Num(Get(t, var::sprite_index)) + ", follows " +
                           Num(Get(t, var::follow) == Get(run.PlayerIn(0), var::id)));
        std::string loot;
        for (const Loot& l : seen.loot) {
            loot += Num(l.frame - seen.stopFrame - seen.paused) + ":";
            for (size_t i = 0; i < l.args.size(); ++i) {
                const double a = l.args[i];
                // The heading is drawn: say whether it is a whole one from 240 to 280.
                if (i == 6) loot += a == std::floor(a) && a >= 240 && a <= 280 ? " dir" : " " + Num(a);
                else if (i == 8) loot += " " + Num(a - l.x);
                else if (i == 9) loot += " " + Num(a - l.y);
                else loot += " " + Num(a);
            }
            loot += "; ";
        }
        run.harness.Report("loot = " + loot);
        // Items the reward's frame made, and any made at another time.
        int32_t items = 0, elsewhen = 0;
        for (const gameharness::InstanceRecord& rec : run.harness.created)
            if (rec.object == kItem) ++(!seen.loot.empty() && rec.frame == seen.loot[0].frame ? items : elsewhen);
        run.harness.Report("items = " + Num(items) + ", other times " + Num(elsewhen));
        run.harness.Report("stream = " + seen.stream);
        run.harness.Report("settled = " + Num(Get(t, var::reached_dest)) + " " + Num(Get(t, var::can_move)));
        if (seen.dead)
            run.harness.Report("dead nearest = " + Num(seen.deadIgnored) + "/" + Num(seen.deadChecks) + ", revived " +
                               seen.revived + ", at a second hole " + Num(Get(seen.dead, var::reached_dest)));
        if (seen.walled) run.harness.Report("behind wall = " + Num(seen.walledKept) + "/" + Num(seen.walledChecks));
        if (seen.left)
            run.harness.Report("player left = " + seen.leftBefore + ", then " + seen.leftAfter + ", at the end " +
                               Num(Get(seen.left, var::follow)) +
                               " " + Num(Get(seen.left, var::sprite_index)) + " " +
                               Num(Get(seen.left, var::can_move)));
    };
    return controllerstep::Lines(run.Run(tc.frames));
}

// At dtr 1, with the game paused for ten frames while the reward waits: the
// hole is reached on the 11th moving step, the tealt stops on the 36th, 35 px
// short of the player, and the item comes 41 frames of running game later.
TEST(PropsCritters, ATealtLedToTheHoleThrowsOneSeededItemThereAfterSevenTenthsOfASecond) {
    TealtCase tc;
    tc.pauseFrom = 50;
    tc.pauseTo = 59;
    tc.behindWall = true;
    tc.deadNearest = true;
    tc.frames = 100;
    const auto lines = TealtRun(tc);
    EXPECT_EQ(Text(lines, "hole"), "11 at 209.800");
    EXPECT_EQ(Text(lines, "stop"), "36 at 204.800, sprite 720, follows 1");
    EXPECT_EQ(Text(lines, "loot"), "41: 0 0 0 100 0 0 dir 2.5 -8 0 -1; ");
    EXPECT_EQ(Text(lines, "items"), "1, other times 0");
    EXPECT_EQ(Text(lines, "stream"), "six draws on");
    EXPECT_EQ(Text(lines, "settled"), "1 0");
    EXPECT_EQ(Text(lines, "dead nearest"), "10/10, revived 1 720, at a second hole 0");
    EXPECT_EQ(Text(lines, "behind wall"), "20/20");
}

// At dtr 2 everything comes in half the steps; a tealt whose player leaves
// the room follows nobody, runs its cycle out and stands.
TEST(PropsCritters, ATealtRunsAndCountsByTheFrameTimeAndLetsAPlayerWhoLeftGo) {
    TealtCase tc;
    tc.halfSpeed = true;
    tc.playerLeaves = true;
    tc.frames = 50;
    const auto lines = TealtRun(tc);
    EXPECT_EQ(Text(lines, "hole"), "6 at 209.600");
    EXPECT_EQ(Text(lines, "stop"), "18 at 204.800, sprite 720, follows 1");
    EXPECT_EQ(Text(lines, "loot"), "20: 0 0 0 100 0 0 dir 2.5 -8 0 -1; ");
    EXPECT_EQ(Text(lines, "items"), "1, other times 0");
    EXPECT_EQ(Text(lines, "stream"), "six draws on");
    // Towards it by 0.4 a step while it is there, then on alone until the run's cycle ends.
    EXPECT_EQ(Text(lines, "player left"), "1 " + Fixed(1200 + 0.4 * 5) + ", then -4 721 1, at the end -4 720 0");
}

// The end of a tealt's cycle, case by case, called on a tealt far from
// everyone: settled, it stands; running alone, it stops; following, it runs
// on or starts again; standing alone, it runs off one time in five. Something
// it followed that has left the room is followed no more.
TEST(PropsCritters, ATealtsCycleEndDecidesWhetherItRunsOrStands) {
    runstatetest::LevelRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* t = Find(Make(c, kTealt, 9000, 9000));
        CInstance* p = run.PlayerIn(0);
        CInstance* gone = Find(Make(c, kChickenShadow, 9100, 9000));
        if (!t || !p || !gone) return;
        const double player = p->id, goneId = gone->id;
        script::BuiltinReal(gone, gone, builtin::instance_destroy);
        // "sprite frame can_move follow" after one cycle end.
        const auto end = [t, player](double reached, double sprite, double follow, double canMove) {
            Set(t, var::reached_dest, reached);
            Set(t, var::sprite_index, sprite);
            Set(t, var::image_index, 3);
            Set(t, var::follow, follow);
            Set(t, var::can_move, canMove);
            script::ScriptReal(t, t, game::row::TealtEnd);
            const double now = Get(t, var::follow);
            return Num(Get(t, var::sprite_index)) + " " + Num(Get(t, var::image_index)) + " " +
                   Num(Get(t, var::can_move)) + " " + (now == player ? "player" : now == kNoone ? "noone" : Num(now));
        };
        struct Case {
            const char* name;
            double reached, sprite, follow, canMove;
        };
        const Case cases[] = {
            {"settled running", 1, game::sprite::s_tealt_running, kNoone, 1},
            {"settled standing", 1, game::sprite::s_tealt, player, 0},
            {"running alone", 0, game::sprite::s_tealt_running, kNoone, 1},
            {"running after", 0, game::sprite::s_tealt_running, player, 1},
            {"waiting", 0, game::sprite::s_tealt, player, 0},
            {"after one who left", 0, game::sprite::s_tealt_running, goneId, 1},
        };
        for (const Case& k : cases)
            run.harness.Report(std::string(k.name) + " = " + end(k.reached, k.sprite, k.follow, k.canMove));
        std::map<std::string, int32_t> alone;
        for (int32_t k = 0; k < 2000; ++k) ++alone[end(0, 720, kNoone, 0)];
        std::string text;
        for (const auto& [result, n] : alone) text += result + ": " + Num(n) + "; ";
        run.harness.Report("standing alone = " + text);
    };
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 1));
    EXPECT_EQ(Text(lines, "settled running"), "720 0 1 noone");
    EXPECT_EQ(Text(lines, "settled standing"), "720 0 0 player");
    EXPECT_EQ(Text(lines, "running alone"), "720 0 0 noone");
    EXPECT_EQ(Text(lines, "running after"), "721 3 1 player");
    EXPECT_EQ(Text(lines, "waiting"), "721 0 1 player");
    EXPECT_EQ(Text(lines, "after one who left"), "720 0 0 noone");
    const std::string alone = Text(lines, "standing alone");
    const size_t runs = alone.find("721 0 1 noone: "), stands = alone.find("720 0 0 noone: ");
    ASSERT_TRUE(runs != std::string::npos && stands != std::string::npos) << alone;
    EXPECT_NEAR(std::stod(alone.substr(runs + 15)), 400, 70) << alone;
    EXPECT_EQ(std::count(alone.begin(), alone.end(), ';'), 2) << alone;
}

// While the game is paused the critters stand still: no animation, no step,
// no noticing, and the eagle's player test waits for the pause to end; then
// each takes up its animation speed again.
TEST(PropsCritters, TheCrittersStandStillWhilePaused) {
    runstatetest::LevelRun run;
    constexpr int32_t kPauseFrom = 6, kPauseTo = 15, kFrames = 19;
    struct Seen {
        CInstance* eagle = nullptr;
        CInstance* chicken = nullptr;
        CInstance* tealt = nullptr;
        std::map<int32_t, std::string> state;
    };
    Seen seen;
    run.setUp = [&run, &seen](int32_t, CInstance* c) {
        PlaceLayout(c, kNearLayout);
        std::vector<CInstance*> eagles = Live(kEagle);
        seen.eagle = eagles.empty() ? nullptr : eagles[0];
        seen.chicken = Find(Make(c, kChicken, 240, 160));
        seen.tealt = Find(Make(c, kTealt, 600, 200));
        if (!seen.eagle || !seen.chicken || !seen.tealt) return;
        Set(seen.chicken, var::idle, 0);
        Set(seen.chicken, var::sprite_index, game::sprite::s_nest_chicken_walking);
        Set(seen.chicken, var::dir, 0);
        Set(seen.chicken, var::delta_image_speed, 0.25);
        // From their first frames, so that no cycle ends during the test.
        Set(seen.chicken, var::image_index, 0);
        Set(seen.tealt, var::image_index, 0);
        Set(seen.tealt, var::sprite_index, game::sprite::s_tealt_running);
        Set(seen.tealt, var::can_move, 1);
        Set(seen.tealt, var::dir, 0);
        Hold(run.PlayerIn(0), 376 + 200, 168);
    };
    run.beforeStep = [&run, &seen](int32_t frame, CInstance*) {
        if (!seen.eagle || !seen.chicken || !seen.tealt) return;
        SetGlobal(var::paused, frame >= kPauseFrom && frame <= kPauseTo ? 1 : 0);
        // The player comes near as the pause starts.
        Hold(run.PlayerIn(0), frame >= kPauseFrom ? 376 + 40 : 376 + 200, 168);
        std::string& s = seen.state[frame];
        for (CInstance* i : {seen.eagle, seen.chicken, seen.tealt})
            s += Fixed(Get(i, var::x)) + " " + Fixed(Get(i, var::image_index)) + " " +
                 Num(Get(i, var::delta_image_speed)) + ", ";
        s += "give " + Num(Get(seen.eagle, var::give));
        if (frame != kFrames - 1) return;
        // From the first frame after the pause step to the step after the pause.
        int32_t still = 0;
        for (int32_t f = kPauseFrom + 1; f <= kPauseTo + 1; ++f) still += seen.state[f] == seen.state[kPauseFrom + 1];
        run.harness.Report("still = " + Num(still));
        run.harness.Report("paused = " + seen.state[kPauseFrom + 1].substr(seen.state[kPauseFrom + 1].find(", give")));
        run.harness.Report("after = " + Num(Get(seen.eagle, var::give)) + " " +
                           Num(Get(seen.eagle, var::delta_image_speed)) + " " +
                           Num(Get(seen.chicken, var::delta_image_speed)) + " " +
                           Num(Get(seen.tealt, var::delta_image_speed)) + ", moved " +
                           Num(seen.state[kFrames - 1] != seen.state[kPauseTo + 1]));
        run.harness.Report("before = " + seen.state[kPauseFrom - 1]);
    };
    const auto lines = controllerstep::Lines(run.Run(kFrames));
    EXPECT_EQ(Text(lines, "still"), Num(kPauseTo + 1 - kPauseFrom));
    EXPECT_EQ(Text(lines, "paused"), ", give 0");
    EXPECT_EQ(Text(lines, "after"), "1 0.12 0.25 0.08, moved 1");
    // Before the pause each animated at its own pace.
    const std::string before = Text(lines, "before");
    EXPECT_NE(before.find(" 0.12, "), std::string::npos) << before;
    EXPECT_NE(before.find(" 0.25, "), std::string::npos) << before;
    EXPECT_NE(before.find(" 0.08, "), std::string::npos) << before;
}

}  // namespace props_critters
