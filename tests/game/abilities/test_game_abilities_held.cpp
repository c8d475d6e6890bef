// The held ability objects, the one-shot ability effects, the enigma's
// weapon pick and its black fire, in a running level.
//
// Every run starts the generated game through the real start-up and enters a
// running level with real players; the objects are made inside player 0's own
// step, as the move state makes them, and each case steps them at its frame
// time, with or without a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "tests/game/abilities/AbilitySupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace abilities_held {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kAbilityBomb = game::object::o_ability_bomb;  // a pausable object with no behaviour of its own
constexpr int32_t kIronWings = game::object::o_ability_iron_wings;
constexpr int32_t kNails = game::object::o_ability_nails;
constexpr int32_t kNailsShadow = game::object::o_ability_nails_shadow;
constexpr int32_t kTeddy = game::object::o_ability_teddy;
constexpr int32_t kTeddyGlow = game::object::o_ability_teddy_glow;
constexpr int32_t kFuserX = game::object::o_ability_fuser_x;
constexpr int32_t kFuserAddHp = game::object::o_ability_fuser_add_hp;
constexpr int32_t kAssist = game::object::o_ability_assist;
constexpr int32_t kHeartPart = game::object::o_hearth_part;
constexpr double kNoOne = -4;
constexpr double kWhite = 16777215;
constexpr double kPlayerX = 200, kPlayerY = 120;
constexpr double kAlphaStep = 1.0 / 255;  // the draw state keeps its alpha in eight bits
constexpr double kEnigma = 8;

using abilitytest::Live;
// The same, also when it was destroyed in this frame (it is swept at the next one's start).
inline CInstance* Found(double id) { return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr; }
using gametest::Make;
inline bool Near(double a, double b, double within = 1e-6) { return std::fabs(a - b) <= within; }
inline std::string Rounded(double d, double unit) { return Num(std::round(d / unit) * unit); }

// A log of one letter a step as runs of one letter counted: "a9 H1 h5".
inline std::string Runs(const std::string& letters) {
    std::string out;
    for (size_t i = 0; i < letters.size();) {
        size_t j = i;
        while (j < letters.size() && letters[j] == letters[i]) ++j;
        out += (out.empty() ? "" : " ") + std::string(1, letters[i]) + std::to_string(j - i);
        i = j;
    }
    return out;
}

// A running level with its players standing ready in the move state, the
// ability objects stepped at the case's frame time, and a hook inside player
// 0's own step (before it runs) where a case makes its objects, as the move
// state does. Steps are counted from the frame the objects are made in.
struct AbilityRun : runstatetest::LevelRun {
    int32_t pauseFrom = 0, pauseTo = 0;  // the steps the game is paused (0 0: never)
    std::function<void(CInstance* player)> make;  // in player 0's step of the making frame
    std::function<void(int32_t step, CInstance* player)> look;  // at each step's end, from step 1

    explicit AbilityRun(int32_t players = 1) {
        level.players = players;
        // Each object's step reads the case's frame time, also those that step before the controller.
        for (const char* object : {"o_ability_iron_wings", "o_ability_teddy_glow", "o_ability_fuser_x",
                                   "o_ability_fuser_add_hp", "o_propeller", "o_ability_nails", "o_ability_assist",
                                   "o_ability_teddy", "o_enigma_fire", "o_hearth_part"})
            harness.WatchEvent(gametest::Row(std::string("tsl_Object_") + object + "_Step_0"),
                               [held = dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        harness.WatchEvent(game::event::o_Player_Step_0, [this](CInstance* self, CInstance*) {
            SetGlobal(var::dtr, *dtr);
            if (harness.FramesStarted() - 1 == MakeFrame() && self == PlayerIn(0) && make) make(self);
        });
        setUp = [this](int32_t, CInstance*) {
            // Player 0 plays on the keyboard: its step then keeps its ability object on it.
            SetGlobal(var::with_keyboard, 0);
            for (size_t slot = 0; slot < playerIds.size(); ++slot)
                if (CInstance* p = PlayerIn(int32_t(slot))) {
                    Set(p, var::x, kPlayerX + 60 * double(slot));
                    Set(p, var::y, kPlayerY + 30 * double(slot));
                }
        };
        beforeStep = [this](int32_t frame, CInstance*) {
            for (size_t slot = 0; slot < playerIds.size(); ++slot)
                if (CInstance* p = PlayerIn(int32_t(slot))) {
                    // In the level and ready: the player's step runs its state.
                    Set(p, var::player_ready_to_fight, 1);
                    Set(p, var::jump_in_door, 0);
                    Set(p, var::player_freeze, 0);
                }
            const int32_t step = frame - MakeFrame();
            SetGlobal(var::paused, pauseTo > 0 && step >= pauseFrom && step <= pauseTo ? 1 : 0);
        };
        afterStep = [this](int32_t frame, CInstance*) {
            const int32_t step = frame - MakeFrame();
            if (step >= 1 && look) look(step, PlayerIn(0));
        };
    }
    int32_t MakeFrame() const { return enterFrame + 1; }
    bool Paused(int32_t step) const { return pauseTo > 0 && step >= pauseFrom && step <= pauseTo; }
    void Done(const std::string& line) {
        harness.Report(line);
        harness.FinishAfterThisFrame();
    }
};

// An animation of `frames` frames played at `speed` a step from frame 0, as
// the engine plays it (image_index in single precision): the letter of each
// step, a for a step on, = for a step the pause held (a step whose step
// before was paused plays at the speed the pause left, 0), H for the step it
// ran out in.
inline std::string Played(double frames, double speed, double dtr, int32_t pauseFrom, int32_t pauseTo) {
    float index = 0;
    std::string letters;
    for (int32_t step = 1; step < 1000; ++step) {
        if (pauseTo > 0 && step - 1 >= pauseFrom && step - 1 <= pauseTo) {
            letters += '=';
            continue;
        }
        index += float(speed * dtr);
        if (index >= float(frames)) return letters + 'H';
        letters += 'a';
    }
    return letters;
}

// ---------------------------------------------------------------------------
// Held ability objects

enum class Owner { kPlayer, kNobody, kGone };

struct HeldCase {
    const char* name;
    int32_t object;
    double frames, held, depth;
    double dtr;
    int32_t pauseFrom = 0, pauseTo = 0;
    Owner owner = Owner::kPlayer;  // the heart's
    double alarmSeconds = 0;      // the player's ability end armed at the making (0: not)
};

// Each object plays its frames once at 0.4 a step times the frame time, a
// pause holding it (and the step after the pause, which plays at the speed
// the pause left), then holds its last frame with its speed 0, kept on the
// hero at the hero's depth plus its own; the heart then arms its owner's
// ability end one step out, which the owner's End Step of that same step
// counts down: the heart goes and the hero fires at its own pace again; an X
// mark with the hero's ability end armed for a second goes with it. A heart with no owner, or one whose owner has gone, only
// holds its frame.
TEST(HeldAbilityObjects, PlayOnceHoldTheirLastFrameOnTheHeroAndTheHeartEndsItsOwnersAbility) {
    const HeldCase cases[] = {
        {"iron wings", kIronWings, 4, 3, 3, 1},
        {"iron wings at dtr 2", kIronWings, 4, 3, 3, 2},
        {"iron wings paused 3-6", kIronWings, 4, 3, 3, 1, 3, 6},
        {"teddy glow", kTeddyGlow, 3, 2, 3, 1},
        {"teddy glow at dtr 2", kTeddyGlow, 3, 2, 3, 2},
        {"X mark", kFuserX, 4, 3, 3, 1},
        {"X mark ended after a second", kFuserX, 4, 3, 3, 1, 0, 0, Owner::kPlayer, 1},
        {"X mark ended after a second at dtr 2", kFuserX, 4, 3, 3, 2, 0, 0, Owner::kPlayer, 1},
        {"heart", kFuserAddHp, 12, 11, -3, 1},
        {"heart at dtr 2", kFuserAddHp, 12, 11, -3, 2},
        {"heart paused 5-9", kFuserAddHp, 12, 11, -3, 1, 5, 9},
        {"heart of no one", kFuserAddHp, 12, 11, -3, 1, 0, 0, Owner::kNobody},
        {"heart of a gone player", kFuserAddHp, 12, 11, -3, 1, 0, 0, Owner::kGone},
    };
    for (const HeldCase& k : cases) {
        AbilityRun run;
        *run.dtr = k.dtr;
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        const bool heart = k.object == kFuserAddHp;
        const bool ends = (heart && k.owner == Owner::kPlayer) || k.alarmSeconds > 0;
        const int32_t limit = int32_t(k.frames / (0.4 * k.dtr)) + (k.pauseTo - k.pauseFrom) + 20 +
                              (k.alarmSeconds > 0 ? int32_t(60 / k.dtr) : 0);
        double id = -1, index = 0;
        bool frozen = false, misplaced = false;
        std::string letters, faults;
        run.make = [&](CInstance* p) {
            Set(p, var::ability_shoot_fast, 0.5);  // as a faster-firing ability leaves it
            id = Make(p, k.object, Get(p, var::x), Get(p, var::y), Get(p, var::depth) - 2);
            Set(p, var::ability_object, id);
            Set(p, var::ability_object_depth, k.depth);
            Set(p, var::ability_object_offset, 0);
            CInstance* o = Live(id);
            if (!o) return;
            // Until its creator names one, a heart has no owner.
            if (heart && Get(o, var::owner) != kNoOne) faults += " owned at its creation";
            if (heart && k.owner == Owner::kPlayer) Set(o, var::owner, p->id);
            if (heart && k.owner == Owner::kGone) {
                const double gone = Make(p, kAbilityBomb, 0, 0, 0);
                script::BuiltinReal(p, p, game::builtin::instance_destroy, gone);
                Set(o, var::owner, gone);
            }
            if (k.alarmSeconds > 0) Set(p, var::delta_alarm, k.alarmSeconds * 60, 7);
        };
        run.look = [&](int32_t step, CInstance* p) {
            // Seen also in the step it went in (the players' End Steps come before this look).
            if (CInstance* o = Found(id); o && step < limit) {
                const double now = Get(o, var::image_index), speed = Get(o, var::delta_image_speed);
                char c = '?';
                if (frozen)
                    c = now == k.held && speed == 0 ? 'h' : '?';
                else if (now == k.held && speed == 0 && index + 0.4 * k.dtr >= k.frames - 1e-4)
                    c = 'H', frozen = true;
                else if (Near(now, index + 0.4 * k.dtr, 1e-4))
                    c = 'a';
                else if (now == index)
                    c = '=';
                letters += c;
                index = now;
                // Kept on the hero by the hero's own step.
                if (Get(o, var::x) != Get(p, var::x) || Get(o, var::y) != Get(p, var::y) ||
                    Get(o, var::depth) != Get(p, var::depth) + k.depth)
                    misplaced = true;
            }
            if (Live(id) && step < limit) return;
            const std::string tail = Live(id) ? " kept, ability end " + Num(Get(p, var::delta_alarm, 7))
                                              : std::string(" gone") +
                                                    (Get(p, var::ability_object) == -1 ? " freed" : " held") +
                                                    " shoot " + Num(Get(p, var::ability_shoot_fast));
            run.Done(Runs(letters) + tail + (misplaced ? " misplaced" : "") + faults);
        };
        const std::string got = run.Run(run.MakeFrame() + limit + 3);
        const std::string played = Played(k.frames, 0.4, k.dtr, k.pauseFrom, k.pauseTo);
        // The heart goes in the step it ran out in, its owner's ability ending at that
        // step's end; an armed end at its time (counted from the making step's end),
        // the X held till then; without either the object is still held when the run stops.
        const int32_t lastSeen = k.alarmSeconds > 0 ? int32_t(std::ceil(k.alarmSeconds * 60 / k.dtr)) - 1
                                 : ends          ? int32_t(played.size())
                                                 : limit - 1;
        const std::string held(size_t(std::max<int32_t>(lastSeen - int32_t(played.size()), 0)), 'h');
        EXPECT_EQ(got, Runs(played + held) + (ends ? " gone freed shoot 1\n" : " kept, ability end 0\n")) << k.name;
    }
}

// A pause holds a held object where it is, also one already holding its
// frame; playing on afterwards it goes on from the same frame. Using an
// ability again replaces the object: the new one starts from frame 0 and the
// old one is gone at once.
TEST(HeldAbilityObjects, ANewHeldObjectStartsFromItsFirstFrameAndAPauseKeepsAHeldOneHeld) {
    AbilityRun run;
    run.pauseFrom = 14;
    run.pauseTo = 17;
    double first = -1, second = -1;
    std::string seen;
    run.make = [&](CInstance* p) {
        first = Make(p, kIronWings, Get(p, var::x), Get(p, var::y), Get(p, var::depth) - 2);
        Set(p, var::ability_object, first);
        Set(p, var::ability_object_depth, 3);
    };
    run.harness.WatchEvent(game::event::o_Player_Step_0, [&](CInstance* self, CInstance*) {
        // A second use in step 5, made as the move state makes one.
        if (run.harness.FramesStarted() - 1 != run.MakeFrame() + 5 || self != run.PlayerIn(0)) return;
        if (Live(Get(self, var::ability_object)))
            script::BuiltinReal(self, self, game::builtin::instance_destroy, Get(self, var::ability_object));
        second = Make(self, kTeddyGlow, Get(self, var::x), Get(self, var::y), Get(self, var::depth) - 2);
        Set(self, var::ability_object, second);
    });
    run.look = [&](int32_t step, CInstance*) {
        if (step == 5)
            seen += "step 5: first " + std::string(Live(first) ? "stays" : "gone") + ", second at " +
                    Num(Live(second) ? Get(Live(second), var::image_index) : -1) + "\n";
        if (step == 13 || step == 16 || step == 19) {
            CInstance* o = Live(second);
            seen += "step " + std::to_string(step) + ": " +
                    (o ? Num(Get(o, var::image_index)) + " at " + Num(Get(o, var::delta_image_speed)) : "gone") + "\n";
        }
        if (step == 19) run.Done(seen + "done");
    };
    // The glow's three frames at 0.4 a step run out in its 8th step (step 13):
    // it holds frame 2, through the pause (the pause keeps the speed it saved, 0) and after.
    EXPECT_EQ(run.Run(run.MakeFrame() + 22),
              "step 5: first gone, second at 0\nstep 13: 2 at 0\nstep 16: 2 at 0\nstep 19: 2 at 0\ndone\n");
}

// ---------------------------------------------------------------------------
// One-shot ability effects

// The propeller's gust, step by step by its rules: the gust fades 0.02 a
// step, ring 1 grows 15 a step to exactly 60 and then eases back 0.3 a step,
// rings 2 to 5 grow 5, 4.5, 4 and 3.5 a step and go out instead of reaching
// 60, all times the frame time; a pause holds everything, and each step's
// draw shows the five rings in white outline at their own alphas.
TEST(Propeller, TheRingsSpreadVanishInTurnAndTheGustGoesAtStep25) {
    struct Case {
        double dtr;
        int32_t pauseFrom, pauseTo;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, 0,
         "ring 1 full at 4, ring 2 out at 11, ring 3 out at 12, ring 4 out at 14, ring 5 out at 16, gone at 25"},
        {2, 0, 0, "ring 1 full at 2, ring 2 out at 6, ring 3 out at 6, ring 4 out at 7, ring 5 out at 8, gone at 13"},
        {1, 5, 8,
         "ring 1 full at 4, ring 2 out at 15, ring 3 out at 16, ring 4 out at 18, ring 5 out at 20, gone at 29"},
    };
    const VariableRefEntry* const radii[5] = {&var::radius, &var::radius2, &var::radius3, &var::radius4, &var::radius5};
    const VariableRefEntry* const alphas[5] = {&var::alpha, &var::alpha2, &var::alpha3, &var::alpha4, &var::alpha5};
    const double growth[5] = {15, 5, 4.5, 4, 3.5};
    for (const Case& k : cases) {
        AbilityRun run;
        *run.dtr = k.dtr;
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        double id = -1;
        double r[5], a[5];
        bool full = false, out[5] = {};
        std::string events, faults;
        const auto read = [&](CInstance* o) {
            for (int32_t n = 0; n < 5; ++n) r[n] = Get(o, *radii[n]), a[n] = Get(o, *alphas[n]);
        };
        run.make = [&](CInstance* p) {
            id = Make(p, game::object::o_propeller, Get(p, var::x), Get(p, var::y) + 3, 0);
            if (CInstance* o = Live(id)) read(o);
            const double start[10] = {10, 9, 8, 7, 6, 0.5, 0.35, 0.3, 0.25, 0.2};
            for (int32_t n = 0; n < 5; ++n)
                if (r[n] != start[n] || a[n] != start[5 + n]) faults += " start off";
        };
        run.look = [&](int32_t step, CInstance*) {
            // The draw of the step before: five white outlines at the rings' alphas, in order.
            std::vector<const gameharness::DrawCall*> drawn;
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == run.MakeFrame() + step - 1 && d.instance == int32_t(id)) drawn.push_back(&d);
            bool drawOk = drawn.size() == 5;
            for (size_t n = 0; drawOk && n < 5; ++n) {
                const gameharness::DrawCall& d = *drawn[n];
                drawOk = d.function == "draw_circle_color" && d.numbers.size() == 6 &&
                         Near(d.numbers[2], r[n]) && d.numbers[3] == kWhite && d.numbers[4] == kWhite &&
                         d.numbers[5] == 1 && Near(d.alpha, a[n], kAlphaStep);
            }
            if (!drawOk && faults.find("draw") == std::string::npos) faults += " draw off at " + std::to_string(step);
            CInstance* o = Live(id);
            if (!o) {
                run.Done(events + "gone at " + std::to_string(step) + faults);
                return;
            }
            const double d = run.Paused(step) ? 0 : k.dtr;
            double was[5], wasAlpha[5];
            std::copy(r, r + 5, was);
            std::copy(a, a + 5, wasAlpha);
            read(o);
            bool ok = Near(a[0], wasAlpha[0] - 0.02 * d);
            if (!full) {
                ok = ok && (Near(r[0], was[0] + 15 * d) || (r[0] == 60 && was[0] + 15 * d >= 60));
                if (r[0] == 60) full = true, events += "ring 1 full at " + std::to_string(step) + ", ";
            } else {
                ok = ok && Near(r[0], was[0] - 0.3 * d);
            }
            for (int32_t n = 1; n < 5; ++n) {
                if (out[n]) {
                    ok = ok && a[n] == 0 && r[n] == was[n];
                } else if (a[n] == 0) {
                    out[n] = true;
                    ok = ok && r[n] == was[n] && was[n] + growth[n] * d >= 60;
                    events += "ring " + std::to_string(n + 1) + " out at " + std::to_string(step) + ", ";
                } else {
                    ok = ok && Near(r[n], was[n] + growth[n] * d) && r[n] < 60 && a[n] == wasAlpha[n];
                }
            }
            if (!ok && faults.find("rule") == std::string::npos) faults += " rule off at " + std::to_string(step);
        };
        EXPECT_EQ(run.Run(run.MakeFrame() + 40), std::string(k.expected) + "\n") << "dtr " << k.dtr;
    }
}

// The nails' burst plays its six frames once at 0.3 a step times the frame
// time, with a shadow one layer behind it at its place that never plays by
// itself but shows the nails' frame each step and is drawn as a shadow; both
// go in the step the animation runs out; a pause holds both on their frame.
TEST(AbilityNails, TheBurstPlaysOnceWithItsShadowOnItsFrameAndBothGoTogether) {
    struct Case {
        double dtr;
        int32_t pauseFrom, pauseTo;
    };
    for (const Case& k : {Case{1, 0, 0}, Case{2, 0, 0}, Case{1, 6, 11}}) {
        AbilityRun run;
        *run.dtr = k.dtr;
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        double id = -1, shadow = -1, index = 0, given = 0;
        int32_t shadowDraws = 0;
        std::string letters, faults;
        run.make = [&](CInstance* p) {
            id = Make(p, kNails, Get(p, var::x), Get(p, var::y) + 4, -1);
            CInstance* o = Live(id);
            shadow = o ? Get(o, var::shadow) : -1;
            CInstance* s = Live(shadow);
            if (!s || s->objectIndex != kNailsShadow || Get(s, var::depth) != 0 || Get(s, var::x) != Get(o, var::x) ||
                Get(s, var::y) != Get(o, var::y) || Get(s, var::image_speed) != 0)
                faults += " no shadow as it should be";
        };
        run.look = [&](int32_t step, CInstance*) {
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == run.MakeFrame() + step - 1 && d.instance == int32_t(shadow) &&
                    d.function == "draw_sprite_ext")
                    ++shadowDraws;
            CInstance* o = Live(id);
            CInstance* s = Live(shadow);
            if (!o) {
                run.Done(Runs(letters) + (s ? " gone, its shadow stays" : " gone with its shadow") + " after " +
                         std::to_string(step) + " steps, shadow drawn " +
                         (shadowDraws >= step - 1 ? "each step" : "not") +
                         faults);
                return;
            }
            const double now = Get(o, var::image_index);
            letters += Near(now, index + 0.3 * k.dtr, 1e-4) ? 'a' : now == index ? '=' : '?';
            index = now;
            // While paused the nails do not step: the shadow keeps the frame it was given last.
            if (!run.Paused(step)) given = now;
            if (!s || Get(s, var::image_index) != given || Get(s, var::image_speed) != 0) faults += " shadow off";
        };
        // The step it runs out in is the step it goes in: not seen standing.
        std::string played = Played(6, 0.3, k.dtr, k.pauseFrom, k.pauseTo);
        const size_t steps = played.size();
        played.pop_back();
        EXPECT_EQ(run.Run(run.MakeFrame() + 60),
                  Runs(played) + " gone with its shadow after " + std::to_string(steps) +
                      " steps, shadow drawn each step\n")
            << "dtr " << k.dtr;
    }
}

// The assist's sparkle flies from the hero straight towards the partner at
// 3 a step, slowing 0.1 a step, fading 0.06 a step from the step it is
// slower than 2.5, all times the frame time, and goes in its 22nd step about
// 43 px out whatever the partner's distance; a pause holds it in place. Its
// trail drops a heart particle, just behind it and turned up to 20 degrees
// off its way, each time it has come 8 to 12 px, later 5 to 8 px, from the
// last; it is drawn as its own sparkle picture at its alpha.
TEST(AbilityAssist, TheSparkleFliesTowardsThePartnerSlowsFadesAndLeavesHeartsOnItsWay) {
    struct Case {
        double dtr;
        int32_t pauseFrom, pauseTo;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, 0, "fading from step 6, gone at step 22, 42.9 px out"},
        {2, 0, 0, "fading from step 3, gone at step 11, 44 px out"},
        {1, 3, 5, "fading from step 9, gone at step 25, 42.9 px out"},
    };
    for (const Case& k : cases) {
        AbilityRun run(2);
        *run.dtr = k.dtr;
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        double id = -1, dir = 0, x0 = 0, y0 = 0, x = 0, y = 0, spd = 0, alpha = 0, spacing = 0, lastX = 0, lastY = 0;
        int32_t fadeFrom = 0, hearts = 0;
        size_t createdSeen = 0;
        std::string faults;
        run.make = [&](CInstance* p) {
            CInstance* partner = run.PlayerIn(1);
            id = Make(p, kAssist, Get(p, var::x), Get(p, var::y), -500);
            CInstance* o = Live(id);
            if (!o || !partner) return;
            dir = script::BuiltinReal(p, p, game::builtin::point_direction, Get(p, var::x), Get(p, var::y),
                                      Get(partner, var::x), Get(partner, var::y));
            spacing = Get(o, var::part_dist);
            if (Get(o, var::dir) != 0 || Get(o, var::spd) != 3 || Get(o, var::alpha) != 1 || spacing < 8 ||
                spacing > 12 || spacing != std::floor(spacing))
                faults += " start off";
            Set(o, var::dir, dir);
            x0 = x = lastX = Get(o, var::x);
            y0 = y = lastY = Get(o, var::y);
            spd = 3;
            alpha = 1;
            createdSeen = run.harness.created.size();
        };
        run.look = [&](int32_t step, CInstance*) {
            CInstance* o = Found(id);
            if (!o) return;
            const double d = run.Paused(step) ? 0 : k.dtr;
            const double nx = Get(o, var::x), ny = Get(o, var::y);
            const double moved = std::hypot(nx - x, ny - y);
            const double way = std::atan2(-(ny - y), nx - x) * 180 / M_PI;
            // Positions are kept in single precision.
            if (!Near(moved, spd * d, 1e-3) || (moved > 0 && std::fabs(std::remainder(way - dir, 360)) > 0.05))
                faults += " move off at " + std::to_string(step);
            const double slower = spd - 0.1 * d > 0.5 + 1e-5 ? spd - 0.1 * d : spd;
            if (!Near(Get(o, var::spd), slower)) faults += " speed off at " + std::to_string(step);
            spd = Get(o, var::spd);
            const bool fades = spd < 2.5 - 1e-5;
            if (fades && !fadeFrom && d > 0) fadeFrom = step;
            const double faded = fades ? alpha - 0.06 * d : alpha;
            const bool gone = !Live(id);
            if (!gone && !Near(Get(o, var::alpha), faded)) faults += " fade off at " + std::to_string(step);
            if (gone && faded > 1e-5) faults += " gone early";
            alpha = Get(o, var::alpha);
            // The trail: a heart when it has come its spacing from the last.
            int32_t made = 0;
            for (size_t n = createdSeen; n < run.harness.created.size(); ++n) {
                const gameharness::InstanceRecord& rec = run.harness.created[n];
                if (rec.object != kHeartPart) continue;
                ++made;
                CInstance* h = Found(rec.id);
                const double off = h ? std::remainder(Get(h, var::dir) - dir, 360) : 99;
                if (!h || Get(h, var::depth) != -499 || std::fabs(off) > 20 || off != std::round(off))
                    faults += " heart off";
            }
            createdSeen = run.harness.created.size();
            const bool due = std::hypot(nx - lastX, ny - lastY) >= spacing - 1e-3;
            if (made != (due ? 1 : 0)) faults += " trail off at " + std::to_string(step);
            if (made) {
                hearts += made;
                const double next = Get(o, var::part_dist);
                if (next < 5 || next > 8 || next != std::floor(next) || !Near(Get(o, var::part_last_x), nx, 1e-3) ||
                    !Near(Get(o, var::part_last_y), ny, 1e-3))
                    faults += " spacing off";
                spacing = next, lastX = Get(o, var::part_last_x), lastY = Get(o, var::part_last_y);
            }
            x = nx, y = ny;
            if (gone)
                run.Done("fading from step " + std::to_string(fadeFrom) + ", gone at step " + std::to_string(step) +
                         ", " + Rounded(std::hypot(x - x0, y - y0), 0.1) + " px out" +
                         (hearts >= 2 ? "" : " only " + std::to_string(hearts) + " hearts") + faults);
        };
        EXPECT_EQ(run.Run(run.MakeFrame() + 40), std::string(k.expected) + "\n") << "dtr " << k.dtr;
    }
}

// The sparkle is its own picture at its own alpha, not the object's sprite.
TEST(AbilityAssist, ItDrawsTheSparklePictureAtItsAlpha) {
    AbilityRun run(2);
    double id = -1;
    std::string seen;
    run.make = [&](CInstance* p) { id = Make(p, kAssist, Get(p, var::x), Get(p, var::y), -500); };
    run.look = [&](int32_t step, CInstance*) {
        if (step != 8) return;
        CInstance* o = Live(id);
        const double alpha = o ? Get(o, var::alpha) : -1;
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.frame == run.MakeFrame() + 7 && d.instance == int32_t(id))
                seen += d.function + " " + Num(d.numbers.size() == 9 ? d.numbers[0] : -1) + " frame " +
                        Num(d.numbers.size() == 9 ? d.numbers[1] : -1) + " scale " +
                        Num(d.numbers.size() == 9 ? d.numbers[4] : -1) + " white " +
                        Num(d.numbers.size() == 9 ? d.numbers[7] == kWhite : 0) + "\n";
        // The draw of step 7 came after that step; its alpha is the one step 7 left.
        run.Done(seen + (alpha > 0 && alpha < 1 ? "fading" : "not fading"));
    };
    EXPECT_EQ(run.Run(run.MakeFrame() + 10), "draw_sprite_ext 983 frame 0 scale 1 white 1\nfading\n");
}

// The teddy's ring widens 3 a step from 1 and fades 0.04 a step from 0.6,
// times the frame time; once faded it lets its owner's hold on it go and is
// gone, in its 15th step at the nominal frame time (having widened in that
// step too); a newer ability object of the
// owner stays the owner's. It is drawn as a flat white outline ellipse of
// its size at its alpha.
TEST(AbilityTeddy, TheRingWidensFadesAndLetsItsOwnerGo) {
    struct Case {
        const char* name;
        double dtr;
        int32_t pauseFrom, pauseTo;
        bool replaced;  // the owner took another ability object meanwhile
        const char* expected;
    };
    const Case cases[] = {
        {"at dtr 1", 1, 0, 0, false, "gone at step 15 size 46, owner let go"},
        {"at dtr 2", 2, 0, 0, false, "gone at step 8 size 49, owner let go"},
        {"paused 4-6", 1, 4, 6, false, "gone at step 18 size 46, owner let go"},
        {"owner holding another", 1, 0, 0, true, "gone at step 15 size 46, owner keeps its own"},
    };
    for (const Case& k : cases) {
        AbilityRun run;
        *run.dtr = k.dtr;
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        double id = -1, other = -1, size = 1, alpha = 0.6;
        std::string faults;
        run.make = [&](CInstance* p) {
            id = Make(p, kTeddy, Get(p, var::x), Get(p, var::y), Get(p, var::depth) - 2);
            CInstance* o = Live(id);
            if (!o) return;
            if (Get(o, var::alpha) != 0.6 || Get(o, var::size) != 1 || Get(o, var::owner) != -1) faults += " start off";
            Set(o, var::owner, p->id);
            Set(p, var::ability_object, id);
            if (k.replaced) {
                other = Make(p, kTeddyGlow, Get(p, var::x), Get(p, var::y), Get(p, var::depth) - 2);
                Set(p, var::ability_object, other);
            }
        };
        run.look = [&](int32_t step, CInstance* p) {
            CInstance* o = Found(id);
            if (!o) return;
            // The draw of the step before, at the size and alpha that step left.
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == run.MakeFrame() + step - 1 && d.instance == int32_t(id) &&
                    (d.function != "draw_ellipse_color" || d.numbers.size() != 7 ||
                     !Near(d.numbers[2] - d.numbers[0], 2 * size) || !Near(d.numbers[3] - d.numbers[1], size) ||
                     !Near(d.alpha, alpha, kAlphaStep) || d.numbers[4] != kWhite || d.numbers[6] != 1))
                    faults += " draw off";
            const double dt = run.Paused(step) ? 0 : k.dtr;
            if (!Near(Get(o, var::size), size + 3 * dt)) faults += " size off at " + std::to_string(step);
            size = Get(o, var::size);
            if (Live(id)) {
                if (!Near(Get(o, var::alpha), alpha - 0.04 * dt)) faults += " fade off at " + std::to_string(step);
                alpha = Get(o, var::alpha);
                return;
            }
            const double hold = Get(p, var::ability_object);
            run.Done("gone at step " + std::to_string(step) + " size " + Num(std::round(size)) +
                     (hold == -1 ? ", owner let go" : hold == other ? ", owner keeps its own" : ", owner still on it") +
                     faults);
        };
        EXPECT_EQ(run.Run(run.MakeFrame() + 30), std::string(k.expected) + "\n") << k.name;
    }
}


// ---------------------------------------------------------------------------
// The enigma's black fire

// A flake starts with a speed of 0.35 to 0.55, a whole direction of 70 to
// 110 degrees (up, give or take), a whole sway phase and angle of 0 to 360,
// a size of 0.4 to 1 that is also its picture's scale, and a shrink of 0.01
// to 0.03 a step; its age starts at 0 with the limits 70 and 10. Each value
// is drawn anew for each flake.
TEST(EnigmaFire, EachFlakeStartsWithItsOwnDrawsWithinTheirRanges) {
    AbilityRun run;
    std::string seen;
    run.make = [&](CInstance* p) {
        struct Range {
            const VariableRefEntry* v;
            double low, high;
            bool whole;
            double min = 1e9, max = -1e9;
        };
        Range ranges[] = {{&var::spd, 0.35, 0.55, false}, {&var::dir, 70, 110, true},
                          {&var::rnd_num, 0, 360, true},   {&var::scale, 0.4, 1, false},
                          {&var::image_angle, 0, 360, true}, {&var::scale_down, 0.01, 0.03, false}};
        std::string faults;
        for (int32_t n = 0; n < 300; ++n) {
            CInstance* f = Live(Make(p, game::object::o_enigma_fire, 100 + n % 50, 100, 0));
            if (!f) {
                faults += " not made";
                break;
            }
            for (Range& r : ranges) {
                const double v = Get(f, *r.v);
                r.min = std::min(r.min, v), r.max = std::max(r.max, v);
                if (v < r.low || v > r.high || (r.whole && v != std::floor(v))) faults += std::string(" ") + r.v->name;
            }
            const double scale = Get(f, var::scale);
            if (!Near(Get(f, var::image_xscale), scale, 1e-6) || !Near(Get(f, var::image_yscale), scale, 1e-6))
                faults += " picture not at its size";
            if (Get(f, var::frame) != 0 || Get(f, var::frame_max) != 70 || Get(f, var::scale_frame) != 10 ||
                Get(f, var::pause_started) != 0)
                faults += " limits off";
        }
        // Spread over most of each range: drawn, not fixed.
        for (const Range& r : ranges)
            if (r.max - r.min < 0.6 * (r.high - r.low)) faults += std::string(" ") + r.v->name + " barely varies";
        script::BuiltinReal(p, p, game::builtin::instance_destroy, game::object::o_enigma_fire);
        seen = faults.empty() ? "all within their ranges" : faults;
    };
    run.look = [&](int32_t, CInstance*) { run.Done(seen); };
    EXPECT_EQ(run.Run(run.MakeFrame() + 3), "all within their ranges\n");
}

// Step by step a flake ages by the frame time, rises by its speed along its
// direction, shrinks by its rate from age 10 on (its picture with it) and
// sways by sin(age x 0.1 + phase) x 2 degrees, all times the frame time; it
// goes at its age limit of 70, or in the step its size would fall to 0.1 or
// below; a pause holds it.
TEST(EnigmaFire, AFlakeRisesSwaysShrinksAndGoesAtItsAgeLimitOrWhenItHasShrunk) {
    struct Case {
        const char* name;
        double scale, shrink, dtr;
        int32_t pauseFrom, pauseTo;
        const char* expected;
    };
    const Case cases[] = {
        {"large and slow", 1, 0.01, 1, 0, 0, "gone at step 70 aged 69"},
        {"small and fast", 0.4, 0.03, 1, 0, 0, "gone at step 19 aged 19"},
        {"large and slow at dtr 2", 1, 0.01, 2, 0, 0, "gone at step 35 aged 68"},
        {"small and fast at dtr 2", 0.4, 0.03, 2, 0, 0, "gone at step 9 aged 18"},
        {"large and slow paused 20-29", 1, 0.01, 1, 20, 29, "gone at step 80 aged 69"},
    };
    for (const Case& k : cases) {
        AbilityRun run;
        *run.dtr = k.dtr;
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        double id = -1, age = 0, x = 0, y = 0, dir = 0, scale = 0;
        std::string faults;
        run.make = [&](CInstance* p) {
            id = Make(p, game::object::o_enigma_fire, Get(p, var::x), Get(p, var::y), Get(p, var::depth) + 1);
            CInstance* f = Live(id);
            if (!f) return;
            Set(f, var::scale, k.scale);
            Set(f, var::image_xscale, k.scale);
            Set(f, var::image_yscale, k.scale);
            Set(f, var::scale_down, k.shrink);
            x = Get(f, var::x), y = Get(f, var::y), dir = Get(f, var::dir), scale = k.scale;
        };
        run.look = [&](int32_t step, CInstance*) {
            CInstance* f = Found(id);
            if (!f) return;
            const double d = run.Paused(step) ? 0 : k.dtr;
            if (!Live(id)) {
                // Gone by the age limit before it aged, or by its size after it moved.
                run.Done("gone at step " + std::to_string(step) + " aged " + Num(Get(f, var::frame)) + faults);
                return;
            }
            const double nowAge = Get(f, var::frame);
            if (!Near(nowAge, age + d)) faults += " age off at " + std::to_string(step);
            const double rad = dir * M_PI / 180, spd = Get(f, var::spd);
            // Positions are kept in single precision.
            if (!Near(Get(f, var::x), x + std::cos(rad) * spd * d, 1e-3) ||
                !Near(Get(f, var::y), y - std::sin(rad) * spd * d, 1e-3))
                faults += " move off at " + std::to_string(step);
            const double shrunk = d > 0 && nowAge >= 10 - 1e-5 ? scale - k.shrink * d : scale;
            if (!Near(Get(f, var::scale), shrunk) || !Near(Get(f, var::image_xscale), shrunk, 1e-6) ||
                !Near(Get(f, var::image_yscale), shrunk, 1e-6))
                faults += " size off at " + std::to_string(step);
            // The sine of radians (the built-in's own precision).
            const double sway = d > 0 ? std::sin(nowAge * 0.1 + Get(f, var::rnd_num)) * 2 * d : 0;
            if (!Near(Get(f, var::dir), dir + sway, 1e-3)) faults += " sway off at " + std::to_string(step);
            age = nowAge, x = Get(f, var::x), y = Get(f, var::y), dir = Get(f, var::dir), scale = Get(f, var::scale);
        };
        EXPECT_EQ(run.Run(run.MakeFrame() + 100), std::string(k.expected) + "\n") << k.name;
    }
}

// In a level the enigma player's step gives off a flake every 5 steps, just
// behind it; each rises, is drawn by the engine at its size, and is gone
// within its age limit.
TEST(EnigmaFire, AnEnigmasFlakesRiseFromItAndAreGoneWithinTheirAgeLimit) {
    AbilityRun run;
    struct Flake {
        int32_t id, made;
        double y0, depth;
        int32_t gone = -1;
        double lastY = 0;
    };
    std::vector<Flake> flakes;
    size_t createdSeen = 0;
    int32_t drawnAtSize = 0;
    run.make = [&](CInstance* p) {
        Set(p, var::skin, kEnigma);
        Set(p, var::spawn_black_fire, 1);
        Set(p, var::spawn_black_fire_count, 0);
        createdSeen = run.harness.created.size();
    };
    run.look = [&](int32_t step, CInstance* p) {
        for (; createdSeen < run.harness.created.size(); ++createdSeen) {
            const gameharness::InstanceRecord& rec = run.harness.created[createdSeen];
            if (rec.object != game::object::o_enigma_fire) continue;
            CInstance* f = Found(rec.id);
            flakes.push_back({rec.id, step, f ? Get(f, var::y) : 0, f ? Get(f, var::depth) - Get(p, var::depth) : 0});
        }
        for (Flake& f : flakes) {
            if (f.gone >= 0) continue;
            if (CInstance* i = Live(f.id)) {
                f.lastY = Get(i, var::y);
                for (const gameharness::DrawCall& d : run.harness.draws)
                    if (d.frame == run.MakeFrame() + step - 1 && d.instance == f.id && d.byEngine &&
                        d.numbers.size() >= 6 && Near(d.numbers[4], Get(i, var::image_xscale), 0.05))
                        ++drawnAtSize;
            } else {
                f.gone = step;
            }
        }
        if (step < 160) return;
        // Those made by step 90 have all had their 70 steps.
        int32_t old = 0, gone = 0, rose = 0, behind = 0, inTime = 0;
        for (const Flake& f : flakes) {
            if (f.made > 90) continue;
            ++old;
            if (f.gone < 0) continue;
            ++gone;
            rose += f.lastY < f.y0 ? 1 : 0;
            behind += f.depth == 1 ? 1 : 0;
            inTime += f.gone - f.made <= 70 ? 1 : 0;
        }
        run.Done(std::to_string(flakes.size()) + " made, " + std::to_string(old) + " by step 90: " +
                 (gone == old ? "all gone" : "some left") + ", " + (rose == gone ? "all rose" : "some did not rise") +
                 ", " + (behind == gone ? "all behind the enigma" : "some not behind") + ", " +
                 (inTime == gone ? "all within 70 steps" : "some too old") +
                 (drawnAtSize > 0 ? ", drawn at their size" : ""));
    };
    EXPECT_EQ(run.Run(run.MakeFrame() + 162),
              "32 made, 18 by step 90: all gone, all rose, all behind the enigma, all within 70 steps, drawn at their "
              "size\n");
}


// ---------------------------------------------------------------------------
// The enigma's weapon pick

using Guns = std::vector<double>;
const Guns kArea0 = {0, 1, 2, 3, 9, 15, 16, 18, 23, 30, 35, 55};
const Guns kArea1 = {0,  1,  2,  3,  4,  6,  8,  9,  10, 13, 14, 15, 16, 18,
                     19, 23, 24, 30, 33, 35, 37, 38, 45, 51, 52, 53, 55};
const Guns kArea2 = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 13, 14, 15, 16, 17, 18, 19, 21, 23,
                     24, 30, 31, 32, 33, 34, 35, 36, 37, 38, 41, 45, 47, 48, 49, 51, 52, 53, 55, 56};
const Guns kArea3 = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19, 20,
                     22, 23, 24, 30, 33, 35, 37, 38, 39, 41, 42, 45, 49, 51, 52, 53, 54, 55, 56};
// Every gun but the pistol's spare (12), 25 to 29 and 40.
inline Guns FullList() {
    Guns g;
    for (double w = 0; w <= 56; ++w)
        if (w != 12 && (w < 25 || w > 29) && w != 40) g.push_back(w);
    return g;
}
constexpr int32_t kWeaponColumn = 3;

inline std::string Text(const std::set<double>& guns) {
    std::string t;
    for (double g : guns) t += (t.empty() ? "" : " ") + Num(g);
    return t;
}
inline std::string Text(const Guns& guns) { return Text(std::set<double>(guns.begin(), guns.end())); }

inline void Stage(double loop, double world, double run) {
    SetGlobal(var::loop_number, loop);
    SetGlobal(var::world_number, world);
    SetGlobal(var::run, run);
}
inline double Pick(CInstance* p, double last) { return script::ScriptReal(p, p, game::row::PickEnigmaWeapon, last); }
// The guns `draws` picks give, each for `last`.
inline std::set<double> Picks(CInstance* p, double last, int32_t draws) {
    std::set<double> got;
    for (int32_t n = 0; n < draws; ++n) got.insert(Pick(p, last));
    return got;
}
// The collection log shows every gun locked but `open`.
inline void LockAllBut(CInstance* p, const std::set<double>& open) {
    script::Value grid;
    script::ReadGlobal(var::log_locked.slot, *grid);
    for (double w = 0; w <= 56; ++w) {
        const double row = script::ScriptReal(p, p, game::row::WeaponLogNumber, w);
        script::Value r;
        script::Builtin(p, p, r, game::builtin::ds_grid_set, grid, kWeaponColumn, row, open.count(w) ? 0 : 1);
    }
}
inline bool LockedInLog(CInstance* p, double w) {
    script::Value grid;
    script::ReadGlobal(var::log_locked.slot, *grid);
    const double row = script::ScriptReal(p, p, game::row::WeaponLogNumber, w);
    return script::BuiltinReal(p, p, game::builtin::ds_grid_get, grid, kWeaponColumn, row) != 0;
}
using abilitytest::GeneratorAt;
inline void Seed(CInstance* i, double stream) { script::ScriptReal(i, i, game::row::InitiateGenerator, stream); }

// A run whose picks read the log's rows of the guns (through the real log numbers).
struct PickRun : AbilityRun {};

// The first loop keeps to the area's own list (a loop number of 0 too);
// beyond the fourth area, or from the second loop on, every gun but seven.
// Where the log is not read, every gun of the list comes up, none besides.
TEST(PickEnigmaWeapon, EachStageOfTheRunDrawsFromItsOwnList) {
    struct Case {
        double loop, world;
        Guns list;
    };
    const Case cases[] = {{1, 0, kArea0},     {1, 1, kArea1},     {1, 2, kArea2},     {1, 3, kArea3},
                          {0, 3, kArea3},     {1, 4, FullList()}, {1, 5, FullList()}, {2, 0, FullList()},
                          {3, 2, FullList()}, {2, 5, FullList()}};
    PickRun run;
    std::string seen;
    run.make = [&](CInstance* p) {
        for (const Case& k : cases) {
            Stage(k.loop, k.world, 1);
            seen += "loop " + Num(k.loop) + " world " + Num(k.world) + ": " + Text(Picks(p, -1, 1500)) + "\n";
        }
    };
    run.look = [&](int32_t, CInstance*) { run.Done(seen + "done"); };
    std::string expected;
    for (const Case& k : cases)
        expected += "loop " + Num(k.loop) + " world " + Num(k.world) + ": " + Text(k.list) + "\n";
    EXPECT_EQ(run.Run(run.MakeFrame() + 3), expected + "done\n");
    EXPECT_EQ(FullList().size(), 50u);
}

// The gun being replaced never comes back; one that is not on the list
// (the spear, the pistol's spare) keeps nothing out.
TEST(PickEnigmaWeapon, TheGunBeingReplacedNeverComesBack) {
    PickRun run;
    std::string seen;
    const double lasts[] = {0, 15, 55, 100, 12};
    run.make = [&](CInstance* p) {
        Stage(1, 0, 2);
        for (double last : lasts) seen += "after " + Num(last) + ": " + Text(Picks(p, last, 800)) + "\n";
    };
    run.look = [&](int32_t, CInstance*) { run.Done(seen + "done"); };
    std::string expected;
    for (double last : lasts) {
        Guns rest;
        for (double g : kArea0)
            if (g != last) rest.push_back(g);
        expected += "after " + Num(last) + ": " + Text(rest) + "\n";
    }
    EXPECT_EQ(run.Run(run.MakeFrame() + 3), expected + "done\n");
}

// Ordinary and challenge runs keep to what the collection log shows
// unlocked (its weapons' column, at each gun's log row); seeded and daily
// runs do not read the log.
TEST(PickEnigmaWeapon, OrdinaryAndChallengeRunsKeepToTheGunsTheLogShowsUnlocked) {
    struct Case {
        double run, last;
        const char* expected;
    };
    const Case cases[] = {
        {0, -1, "2 30"}, {3, -1, "2 30"}, {0, 2, "30"}, {3, 30, "2"},
        {1, -1, "0 1 2 3 9 15 16 18 23 30 35 55"}, {2, 2, "0 1 3 9 15 16 18 23 30 35 55"},
    };
    PickRun run;
    std::string seen;
    run.make = [&](CInstance* p) {
        LockAllBut(p, {2, 30, 12, 40});  // two of the list and two no list holds
        for (const Case& k : cases) {
            Stage(1, 0, k.run);
            seen += "run " + Num(k.run) + " after " + Num(k.last) + ": " + Text(Picks(p, k.last, 600)) + "\n";
        }
    };
    run.look = [&](int32_t, CInstance*) { run.Done(seen + "done"); };
    std::string expected;
    for (const Case& k : cases) expected += "run " + Num(k.run) + " after " + Num(k.last) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(run.MakeFrame() + 3), expected + "done\n");
}

// When no gun of the list can be taken the pick does not draw at all (it
// would draw for ever): it keeps the gun being replaced when the log shows
// only that one, and gives the pistol when the log shows none of the list.
// A missing or wrong argument counts as no gun to replace.
TEST(PickEnigmaWeapon, WhenNothingCanBeTakenItNeitherDrawsNorHangs) {
    struct Case {
        const char* name;
        double run;
        std::set<double> open;
        int32_t argKind;  // 0 a number, 1 none, 2 a text
        double last;
        const char* expected;
    };
    const Case cases[] = {
        {"only the gun replaced unlocked", 0, {16}, 0, 16, "16 without a draw"},
        {"nothing unlocked", 0, {}, 0, 16, "0 without a draw"},
        {"nothing unlocked, no gun replaced", 3, {}, 0, -1, "0 without a draw"},
        {"only guns of no list unlocked", 0, {12, 27}, 0, -1, "0 without a draw"},
        {"another gun unlocked", 3, {9, 16}, 0, 16, "9 drawn"},
        {"a seeded run does not read the log", 1, {}, 0, 16, "drawn"},
        {"no argument", 0, {16}, 1, 0, "16 drawn"},
        {"a text argument", 0, {16}, 2, 0, "16 drawn"},
    };
    PickRun run;
    std::string seen;
    run.make = [&](CInstance* p) {
        for (const Case& k : cases) {
            Stage(1, 0, k.run);
            LockAllBut(p, k.open);
            const int64_t before = GeneratorAt(p);
            double got = 0;
            if (k.argKind == 0) {
                got = Pick(p, k.last);
            } else if (k.argKind == 1) {
                got = script::ScriptReal(p, p, game::row::PickEnigmaWeapon);
            } else {
                got = script::ScriptReal(p, p, game::row::PickEnigmaWeapon, "16");
            }
            const bool drew = GeneratorAt(p) != before;
            // A seeded run's pick may be any gun but the one replaced.
            const std::string what = k.run == 1 ? (got != k.last ? "" : "the gun replaced ") : Num(got) + " ";
            seen += std::string(k.name) + ": " + what + (drew ? "drawn" : "without a draw") + "\n";
        }
    };
    run.look = [&](int32_t, CInstance*) { run.Done(seen + "done"); };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(run.MakeFrame() + 3), expected + "done\n");
}

// The pick draws from the caller's own seeded generator, one draw a try in
// a fixed order, a refused draw still counting: the same seed gives the same
// guns (here a chain of levels, each pick replacing the last, with a third of
// the list locked), and the generator ends where those draws leave it.
TEST(PickEnigmaWeapon, TheSameSeedGivesTheSameGunsDrawByDraw) {
    PickRun run;
    std::string seen;
    run.make = [&](CInstance* p) {
        Stage(1, 2, 0);
        std::set<double> open;
        for (size_t n = 0; n < kArea2.size(); ++n)
            if (n % 3 != 1) open.insert(kArea2[n]);
        LockAllBut(p, open);
        CInstance* twin = Live(Make(p, kAbilityBomb, 0, 0, 0));
        if (!twin) return;
        const auto chain = [&](double stream) {
            Seed(p, stream);
            Guns guns;
            double last = -1;
            for (int32_t n = 0; n < 40; ++n) guns.push_back(last = Pick(p, last));
            return guns;
        };
        const Guns first = chain(4242);
        // The same draws by hand on a twin generator.
        Seed(twin, 4242);
        int32_t refused = 0, agree = 0, alongside = 0;
        double last = -1;
        Seed(p, 4242);
        for (int32_t n = 0; n < 40; ++n) {
            double w = -1;
            for (;;) {
                const double k = script::ScriptReal(twin, twin, game::row::irand, double(kArea2.size() - 1));
                w = kArea2[size_t(k)];
                if ((last == -1 || w != last) && !LockedInLog(p, w)) break;
                ++refused;
            }
            const double got = Pick(p, last);
            agree += got == w && got == first[size_t(n)] ? 1 : 0;
            alongside += GeneratorAt(p) == GeneratorAt(twin) ? 1 : 0;
            last = got;
        }
        const Guns other = chain(4243);
        seen = std::to_string(agree) + " of 40 as drawn by hand, generators alongside " + std::to_string(alongside) +
               " times" + (refused > 0 ? ", some draws refused" : ", no draw refused") +
               (chain(4242) == first ? ", the same again for its seed" : ", not repeated") +
               (other != first ? ", another seed's differ" : ", another seed's the same");
    };
    run.look = [&](int32_t, CInstance*) { run.Done(seen); };
    EXPECT_EQ(run.Run(run.MakeFrame() + 3),
              "40 of 40 as drawn by hand, generators alongside 40 times, some draws refused, the same again for its "
              "seed, another seed's differ\n");
}

// An enigma player's creation takes its gun from the pick, drawn on its own
// generator as the level seeds it: at a run's first level any gun of the
// area's list, at a later level another than the one it carried.
TEST(PickEnigmaWeapon, AnEnigmaPlayerIsMadeWithTheSeededPickOfItsLevel) {
    PickRun run;
    std::string seen;
    run.make = [&](CInstance* p) {
        Stage(1, 1, 0);
        SetGlobal(var::level_number, 2);
        LockAllBut(p, std::set<double>(kArea1.begin(), kArea1.end()));
        CInstance* twin = Live(Make(p, kAbilityBomb, 0, 0, 0));
        if (!twin) return;
        const double stream = 1 * 10000 + 1 * 100 + 2;
        SetGlobal(var::set_player_skin, kEnigma, 1);
        const auto makeEnigma = [&](double lives, double carried) {
            SetGlobal(var::p_lives, lives, 1);
            SetGlobal(var::p_lives_max, lives, 1);
            SetGlobal(var::story_player_gun, carried, 1);
            playertest::SpawnAsGenerator spawn(1);
            CInstance* e = Live(spawn.Make(p, 1, 300, 160));
            Seed(twin, stream);
            const double expected = Pick(twin, lives == -1 ? -1 : carried);
            const double gun = GetGlobal(var::story_player_gun, 1);
            std::string line = e ? "" : "no player ";
            line += gun == expected ? "the level's seeded pick" : "not the seeded pick (" + Num(gun) + ")";
            if (std::find(kArea1.begin(), kArea1.end(), gun) == kArea1.end()) line += " off the list";
            if (lives != -1 && gun == carried) line += " the carried gun again";
            // The level keeps its own players: this one goes, and the controller forgets it.
            if (e) script::BuiltinReal(p, p, game::builtin::instance_destroy, e->id);
            if (CInstance* c = controllerstep::Controller()) Set(c, var::player1_id, -1);
            return std::make_pair(line, gun);
        };
        const auto [firstLine, firstGun] = makeEnigma(-1, 0);
        seen = "first level: " + firstLine + "\n";
        seen += "later level: " + makeEnigma(2, firstGun).first + "\n";
    };
    run.look = [&](int32_t, CInstance*) { run.Done(seen + "done"); };
    EXPECT_EQ(run.Run(run.MakeFrame() + 3),
              "first level: the level's seeded pick\nlater level: the level's seeded pick\ndone\n");
}

}  // namespace abilities_held
