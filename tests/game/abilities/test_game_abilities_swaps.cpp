// The abilities that swap in a held object and the trigger, through the move
// state's ability key in a running level.
//
// Every run starts the generated game through the real start-up and enters a
// running level with one real player. The tables use the ability inside the
// running level's first frame, by the move state itself; the timings press the
// key and let the player's own steps, alarms and objects run frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "tests/game/abilities/AbilitySupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace abilities_swaps {

using abilitytest::F;
using abilitytest::Make;
using abilitytest::DestroyAll;
using abilitytest::LineOf;
using abilitytest::Joined;

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kIronWings = game::object::o_ability_iron_wings;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kTeddyGlow = game::object::o_ability_teddy_glow;
constexpr int32_t kFuserX = game::object::o_ability_fuser_x;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kHearth = game::object::o_hearth;
constexpr int32_t kRing = game::object::o_explosion_ring;
constexpr double kBubble = 1, kTeddy = 6, kWings = 8, kTrigger = 9;
constexpr double kX = 200, kY = 120, kDepth = -7;
constexpr int32_t kEnter = 3;  // the frame the level is entered and the key pressed

using abilitytest::Live;
using abilitytest::StaleId;

inline const char* AbilityName(double ability) {
    return ability == kBubble ? "bubble" : ability == kTeddy ? "teddy" : ability == kWings ? "wings" : "trigger";
}

// The held objects that stand, by kind, the one in the player's slot marked.
inline std::string Held(CInstance* p) {
    struct Kind {
        int32_t object;
        const char* name;
    };
    static constexpr Kind kKinds[] = {{kShield, "shield"}, {kTeddyGlow, "glow"}, {kIronWings, "wings"}, {kFuserX, "X"}};
    std::string held;
    for (const Kind& k : kKinds)
        for (const int32_t id : gameharness::LiveInstances(k.object))
            held += (held.empty() ? "" : " + ") + std::string(k.name) +
                    (double(id) == Get(p, var::ability_object) ? " in the slot" : "");
    return held.empty() ? "none" : held;
}

// Where the slot's object stands, from the player.
inline std::string Placed(CInstance* p) {
    CInstance* o = Live(Get(p, var::ability_object));
    if (!o) return "no object";
    return "at " + F(Get(o, var::x) - Get(p, var::x)) + " " + F(Get(o, var::y) - Get(p, var::y)) + " depth " +
           F(Get(o, var::depth) - Get(p, var::depth));
}

// A player at (kX, kY) and depth kDepth in the move state, at rest, with
// the ability key down and `ability` ready: cooldown 15 s with every factor
// 1, use time 3 s, no oblivion stone, nothing held and the slot's placement
// at values no case gives, the teddy's and the wings' effects off.
inline void Ready(CInstance* p, double ability) {
    abilitytest::ReadyHolder(p, ability, kX, kY, kDepth);
    Set(p, var::ability_use_time, 3);
    for (const int32_t alarm : {5, 7}) Set(p, var::delta_alarm, 0, alarm);
    Set(p, var::invincible, 0);
    Set(p, var::player_blink, 0);
    Set(p, var::ability_shoot_fast, 1);
}

using abilitytest::MoveStateOnce;

// A running level with one real player; every PlayNewSound call is kept as
// "sound priority pitch", with the move state's line when it made it. The
// player, the shield and the delta alarms run at the test's frame time.
struct SwapRun : runstatetest::LevelRun {
    std::vector<std::string> sounds;
    std::function<void(CInstance* controller, CInstance* p)> cases;
    explicit SwapRun(double frameTime = 1) {
        *dtr = frameTime;
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string call;
            for (int i = 0; i < argc; ++i) call += (i ? " " : "") + F(ScriptValue_ToReal(*args[i]));
            if (const int32_t line = LineOf("tsl_Script_PlayerMoveState"); line >= 0)
                call += " @" + std::to_string(line);
            sounds.push_back(call);
        });
        auto held = dtr;
        for (const int32_t event : {game::event::o_Player_Step_0, game::event::o_ability_shield_Step_0})
            harness.WatchEvent(event, [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        setUp = [this](int32_t, CInstance* c) {
            CInstance* p = PlayerIn(0);
            if (!p) {
                harness.Report("no player");
                return;
            }
            if (cases) cases(c, p);
        };
    }
    void Line(const std::string& text) { harness.Report(text); }
    std::string TakeSounds() { return abilitytest::TakeSounds(sounds); }
};

// What the key left of the ability itself: spent, with the full cooldown.
inline std::string Spent(CInstance* p) {
    return "available " + F(Get(p, var::ability_available)) + " cooldown " + F(Get(p, var::delta_alarm, 2));
}

// ---------------------------------------------------------------------------
// The swap

// Each case empties the slot (the object in it destroyed, a stale id
// destroying nothing) and puts its own object there, made at the player two
// in front of it; the slot then keeps the shield in front (-2) and the
// glow, the wings and the X behind (3), on the player's y; its sound, with
// the priority -14 and the sound's own pitch. The same at frame times 1 and 2.
TEST(HeldObjectSwap, EachCaseReplacesWhatTheSlotHoldsWithItsOwnObjectAtThePlayer) {
    struct Before {
        const char* name;
        int32_t object;  // -1: nothing held; 0: a stale id
    };
    const std::vector<Before> befores = {
        {"nothing held", -1}, {"a shield held", kShield}, {"a glow held", kTeddyGlow},
        {"wings held", kIronWings}, {"an X held", kFuserX}, {"a stale id", 0},
    };
    struct Made {
        double ability;
        const char* object;
        double slotDepth;
        const char* sound;
    };
    const std::vector<Made> abilities = {
        {kBubble, "shield", -2, "157.0000 -14.0000 -1.0000 @463"},
        {kTeddy, "glow", 3, "160.0000 -14.0000 -1.0000 @567"},
        {kWings, "wings", 3, "159.0000 -14.0000 -1.0000 @592"},
        {kTrigger, "X", 3, "166.0000 -14.0000 -1.0000 @631"},
    };
    for (const double dtr : {1.0, 2.0}) {
        SwapRun run(dtr);
        run.cases = [&](CInstance* controller, CInstance* p) {
            for (const Made& a : abilities) {
                for (const Before& b : befores) {
                    for (const int32_t object : {kShield, kTeddyGlow, kIronWings, kFuserX})
                        DestroyAll(controller, object);
                    Ready(p, a.ability);
                    if (b.object > 0) Set(p, var::ability_object, Make(controller, b.object, kX + 40, kY - 30));
                    if (b.object == 0) Set(p, var::ability_object, StaleId(controller));
                    MoveStateOnce(p);
                    run.Line(std::string(AbilityName(a.ability)) + " after " + b.name + ": " + Held(p) + " " +
                             Placed(p) + ", slot depth " + F(Get(p, var::ability_object_depth)) + " offset " +
                             F(Get(p, var::ability_object_offset)) + ", " + Spent(p) + ", " + run.TakeSounds());
                }
            }
        };
        std::vector<std::string> expected;
        for (const Made& a : abilities)
            for (const Before& b : befores)
                expected.push_back(std::string(AbilityName(a.ability)) + " after " + b.name + ": " + a.object +
                                   " in the slot at 0.0000 0.0000 depth -2.0000, slot depth " + F(a.slotDepth) +
                                   " offset 0.0000, available 0.0000 cooldown 900.0000, " + a.sound);
        EXPECT_EQ(run.Run(4), Joined(expected)) << "dtr " << dtr;
    }
}

// The bubble, the teddy and the wings one after another: the slot holds
// one object, the last; the teddy restarts the effect's end without
// touching the wings' fast fire, the wings without touching the teddy's
// invincibility and its end; a second shield has its full lifetime; two
// wings still fire at half the delays, not a quarter; a second X its
// second anew.
TEST(HeldObjectSwap, AbilitiesInARowLeaveOneObjectAndKeepWhatTheLastDoesNotSet) {
    struct Row {
        const char* name;
        std::vector<double> uses;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"wings, then teddy", {kWings, kTeddy},
         "glow in the slot, fast 0.5000 invincible 1.0000 blink 1.0000 alarm5 180.0000 alarm7 180.0000"},
        {"teddy, then wings", {kTeddy, kWings},
         "wings in the slot, fast 0.5000 invincible 1.0000 blink 1.0000 alarm5 40.0000 alarm7 180.0000"},
        {"wings twice", {kWings, kWings},
         "wings in the slot, fast 0.5000 invincible 0.0000 blink 0.0000 alarm5 40.0000 alarm7 180.0000"},
        {"bubble twice", {kBubble, kBubble},
         "shield in the slot, fast 1.0000 invincible 0.0000 blink 0.0000 alarm5 40.0000 alarm7 40.0000, "
         "its life 180.0000"},
        {"teddy, then bubble", {kTeddy, kBubble},
         "shield in the slot, fast 1.0000 invincible 1.0000 blink 1.0000 alarm5 40.0000 alarm7 40.0000, "
         "its life 180.0000"},
        {"bubble, then wings", {kBubble, kWings},
         "wings in the slot, fast 0.5000 invincible 0.0000 blink 0.0000 alarm5 40.0000 alarm7 180.0000"},
        {"no target twice", {kTrigger, kTrigger},
         "X in the slot, fast 1.0000 invincible 0.0000 blink 0.0000 alarm5 40.0000 alarm7 60.0000"},
        {"wings, then no target", {kWings, kTrigger},
         "X in the slot, fast 0.5000 invincible 0.0000 blink 0.0000 alarm5 40.0000 alarm7 60.0000"},
    };
    SwapRun run;
    run.cases = [&](CInstance* controller, CInstance* p) {
        for (const Row& row : rows) {
            for (const int32_t object : {kShield, kTeddyGlow, kIronWings, kFuserX}) DestroyAll(controller, object);
            Ready(p, row.uses[0]);
            MoveStateOnce(p);
            // Some of the first use's time has gone by when the second comes.
            Set(p, var::delta_alarm, 40, 5);
            Set(p, var::delta_alarm, 40, 7);
            if (CInstance* shield = Live(Get(p, var::ability_object)); shield && shield->objectIndex == kShield)
                Set(shield, var::delta_alarm, 40, 0);
            Set(p, var::ability, row.uses[1]);
            Set(p, var::ability_available, 1);
            Set(p, var::delta_alarm, 0, 2);
            MoveStateOnce(p);
            std::string line = std::string(row.name) + ": " + Held(p) + ", fast " +
                               F(Get(p, var::ability_shoot_fast)) + " invincible " + F(Get(p, var::invincible)) +
                               " blink " + F(Get(p, var::player_blink)) + " alarm5 " + F(Get(p, var::delta_alarm, 5)) +
                               " alarm7 " + F(Get(p, var::delta_alarm, 7));
            if (CInstance* shield = Live(Get(p, var::ability_object)); shield && shield->objectIndex == kShield)
                line += ", its life " + F(Get(shield, var::delta_alarm, 0));
            run.Line(line);
            run.TakeSounds();
        }
    };
    std::vector<std::string> expected;
    for (const Row& row : rows) expected.push_back(std::string(row.name) + ": " + row.expected);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// ---------------------------------------------------------------------------
// The timers

// The use time in steps: the shield's life and the teddy's two alarms keep
// the product's fraction, the wings' alarm is rounded (halves to the even
// step). Each case sets what it names and leaves the rest as it was (the
// alarms at 11 and 13, the fire at 0.75); the shield belongs to the player.
TEST(HeldObjectTimers, TheShieldAndTheTeddyKeepTheFractionTheWingsRoundIt) {
    struct TimerCase {
        const char* name;
        double useTime, qfSpeed;
        const char* exact;    // the product, unrounded
        const char* rounded;  // the wings' alarm
    };
    const std::vector<TimerCase> cases = {
        {"3 s", 3, 60, "180.0000", "180.0000"},
        {"2.51 s", 2.51, 60, "150.6000", "151.0000"},
        {"0.3125 s", 0.3125, 60, "18.7500", "19.0000"},
        {"2.51 s at 30 steps a second", 2.51, 30, "75.3000", "75.0000"},
        {"0.01 s", 0.01, 60, "0.6000", "1.0000"},
        {"150.5 steps: to the even 150", 150.5, 1, "150.5000", "150.0000"},
        {"151.5 steps: to the even 152", 151.5, 1, "151.5000", "152.0000"},
    };
    SwapRun run;
    run.cases = [&](CInstance* controller, CInstance* p) {
        const double qf = GetGlobal(var::qf_speed);
        for (const TimerCase& c : cases) {
            for (const double ability : {kBubble, kTeddy, kWings}) {
                DestroyAll(controller, kShield);
                Ready(p, ability);
                Set(p, var::ability_use_time, c.useTime);
                Set(p, var::delta_alarm, 11, 5);
                Set(p, var::delta_alarm, 13, 7);
                Set(p, var::ability_shoot_fast, 0.75);
                SetGlobal(var::qf_speed, c.qfSpeed);
                MoveStateOnce(p);
                SetGlobal(var::qf_speed, qf);
                std::string line = std::string(c.name) + ", " + AbilityName(ability) + ": alarm5 " +
                                   F(Get(p, var::delta_alarm, 5)) + " alarm7 " + F(Get(p, var::delta_alarm, 7)) +
                                   " invincible " + F(Get(p, var::invincible)) + " blink " +
                                   F(Get(p, var::player_blink)) + " fast " + F(Get(p, var::ability_shoot_fast));
                if (CInstance* shield = Live(Get(p, var::ability_object)); shield && shield->objectIndex == kShield)
                    line += ", shield of " +
                            (Get(shield, var::owner) == double(p->id) ? "the player" : F(Get(shield, var::owner))) +
                            " for " + F(Get(shield, var::delta_alarm, 0));
                run.Line(line);
                run.TakeSounds();
            }
        }
    };
    std::vector<std::string> expected;
    for (const TimerCase& c : cases) {
        const std::string name = c.name;
        expected.push_back(name + ", bubble: alarm5 11.0000 alarm7 13.0000 invincible 0.0000 blink 0.0000 fast 0.7500, "
                                  "shield of the player for " + c.exact);
        expected.push_back(name + ", teddy: alarm5 " + c.exact + " alarm7 " + c.exact +
                           " invincible 1.0000 blink 1.0000 fast 0.7500");
        expected.push_back(name + ", wings: alarm5 11.0000 alarm7 " + c.rounded +
                           " invincible 0.0000 blink 0.0000 fast 0.5000");
    }
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// Through the running level, the key pressed once in the frame the level is
// entered, a use time of 1 s (60 steps): what the player shows from frame to
// frame, each change with the frame it came in: the held object is kept on
// the player, the shield in front, the rest behind. The player's alarms 5 and 7
// end the teddy and the wings 60 steps on, the mark of a trigger that found
// nothing too; the shield's own alarm starts its going, and it frees the slot
// once it has shrunk to a tenth (by 0.8 a step). At frame time 2 all of it
// comes in half the frames.
TEST(HeldObjectTimers, TheEffectsEndOnTimeAtFrameTimes1And2) {
    // Frames after the use at which what it began ends: a 60-step alarm set
    // in frame 3 runs out in the End Step of frame 3 + 60 / dtr - 1.
    const auto end = [](double dtr) { return std::to_string(kEnter + int32_t(60 / dtr) - 1); };
    // The shield shrinks by 0.8 to the power of dtr a step: 11 steps to a
    // tenth at 1 (0.8^11 = 0.086), 6 at 2 (0.64^6 = 0.069).
    const auto gone = [](double dtr) { return std::to_string(kEnter + int32_t(60 / dtr) - 1 + (dtr == 1 ? 11 : 6)); };
    struct TimedCase {
        double ability;
        std::function<std::string(double dtr)> expected;
    };
    const std::vector<TimedCase> cases = {
        {kTeddy,
         [&](double dtr) {
             return "3: invincible 1 blink 1 fast 1.0000, glow in the slot at 0.0000 0.0000 depth 3.0000, 160.0000 "
                    "-14.0000 -1.0000 @567\n" +
                    end(dtr) + ": invincible 0 blink 0 fast 1.0000, none\n";
         }},
        {kWings,
         [&](double dtr) {
             return "3: invincible 0 blink 0 fast 0.5000, wings in the slot at 0.0000 0.0000 depth 3.0000, 159.0000 "
                    "-14.0000 -1.0000 @592\n" +
                    end(dtr) + ": invincible 0 blink 0 fast 1.0000, none\n";
         }},
        {kTrigger,
         [&](double dtr) {
             return "3: invincible 0 blink 0 fast 1.0000, X in the slot at 0.0000 0.0000 depth 3.0000, 166.0000 "
                    "-14.0000 -1.0000 @631\n" +
                    end(dtr) + ": invincible 0 blink 0 fast 1.0000, none\n";
         }},
        {kBubble,
         [&](double dtr) {
             return "3: invincible 0 blink 0 fast 1.0000, shield in the slot at 0.0000 0.0000 depth -2.0000, "
                    "157.0000 -14.0000 -1.0000 @463\n" +
                    end(dtr) + ": invincible 0 blink 0 fast 1.0000, shield in the slot at 0.0000 0.0000 depth "
                               "-2.0000 going\n" +
                    gone(dtr) + ": invincible 0 blink 0 fast 1.0000, none\n";
         }},
    };
    for (const TimedCase& c : cases) {
        for (const double dtr : {1.0, 2.0}) {
            SwapRun run(dtr);
            run.cases = [&c](CInstance*, CInstance* p) {
                Ready(p, c.ability);
                Set(p, var::ability_use_time, 1);
                // On the keyboard: the player's step then keeps the held object on it.
                SetGlobal(var::with_keyboard, 0);
            };
            auto seen = std::make_shared<std::string>();
            run.beforeStep = [&run, seen](int32_t frame, CInstance*) {
                CInstance* p = run.PlayerIn(0);
                if (!p || frame == kEnter) return;
                Set(p, var::key_ability, 0);
                std::string now = "invincible " + std::to_string(int(Get(p, var::invincible))) + " blink " +
                                  std::to_string(int(Get(p, var::player_blink))) + " fast " +
                                  F(Get(p, var::ability_shoot_fast)) + ", " + Held(p);
                if (CInstance* o = Live(Get(p, var::ability_object))) {
                    now += " " + Placed(p);
                    if (o->objectIndex == kShield && Get(o, var::disappear) == 1) now += " going";
                }
                if (now == *seen) return;
                *seen = now;
                const std::string sounds = run.TakeSounds();
                run.Line(std::to_string(frame - 1) + ": " + now + (sounds == "silent" ? "" : ", " + sounds));
            };
            const int32_t frames = kEnter + int32_t(60 / dtr) + 14;
            EXPECT_EQ(run.Run(frames), c.expected(dtr)) << AbilityName(c.ability) << " at dtr " << dtr;
        }
    }
}

// ---------------------------------------------------------------------------
// The trigger

// What a coin or a heart carries of the trigger's arming.
inline std::string Armed(CInstance* p, CInstance* pickup) {
    std::string s = pickup->objectIndex == kCoin ? "coin:" : "heart:";
    if (pickup->objectIndex == kHearth)
        s += " sprite " + F(Get(pickup, var::sprite_index)) + " frame " + F(Get(pickup, var::image_index));
    s += " explode " + F(Get(pickup, var::ability_explode)) + " blinks " + F(Get(pickup, var::blink_count)) +
         " radius " + F(Get(pickup, var::explosion_radius)) + " alarms " + F(Get(pickup, var::delta_alarm, 0)) +
         "/" + F(Get(pickup, var::delta_alarm, 1)) + " owner " +
         (Get(pickup, var::owner) == double(p->id) ? "the player" : F(Get(pickup, var::owner)));
    return s;
}

// Every coin and heart of the room, near or far and armed before or not,
// becomes the player's bomb: a coin with no blinks left and its blink due at
// once, a heart on the last frames of its burst with its alarms stopped;
// the trigger's sound, and the slot and the effect's end as they were.
// With neither, the X in the slot for a second (the wings held before go)
// and the other sound. The cooldown is spent every time, at frame times 1
// and 2 alike.
TEST(Trigger, CoinsAndHeartsAnywhereBecomeThePlayersBombsAndWithNoneTheXShows) {
    constexpr const char* kCoinArmed =
        "coin: explode 1.0000 blinks 0.0000 radius 60.0000 alarms 0.0000/1.0000 owner the player";
    constexpr const char* kHeartArmed =
        "heart: sprite 3060.0000 frame 7.0000 explode 1.0000 blinks 5.0000 radius 60.0000 alarms 0.0000/0.0000 "
        "owner the player";
    struct TriggerCase {
        const char* name;
        int32_t coins, hearts;
        std::vector<std::string> expected;
    };
    const std::string kept = "wings in the slot, alarm7 13.0000, available 0.0000 cooldown 900.0000, "
                             "165.0000 -14.0000 -1.0000 @617";
    const std::vector<TriggerCase> cases = {
        {"two coins", 2, 0, {kCoinArmed, kCoinArmed, kept}},
        {"two hearts", 0, 2, {kHeartArmed, kHeartArmed, kept}},
        {"a coin and a heart", 1, 1, {kCoinArmed, kHeartArmed, kept}},
        {"neither", 0, 0,
         {"X in the slot, alarm7 60.0000, available 0.0000 cooldown 900.0000, 166.0000 -14.0000 -1.0000 @631"}},
    };
    for (const double dtr : {1.0, 2.0}) {
        SwapRun run(dtr);
        run.cases = [&](CInstance* controller, CInstance* p) {
            for (const TriggerCase& c : cases) {
                for (const int32_t object : {kCoin, kHearth, kIronWings, kFuserX}) DestroyAll(controller, object);
                Ready(p, kTrigger);
                Set(p, var::ability_object, Make(controller, kIronWings, kX, kY));
                Set(p, var::delta_alarm, 13, 7);
                // One of each near the player, the second far off and, for a
                // coin, already armed and blinking out.
                std::vector<double> pickups;
                for (int32_t k = 0; k < c.coins; ++k)
                    pickups.push_back(Make(controller, kCoin, k ? 440 : kX + 30, k ? 40 : kY));
                for (int32_t k = 0; k < c.hearts; ++k)
                    pickups.push_back(Make(controller, kHearth, k ? 40 : kX - 30, k ? 230 : kY));
                for (const double id : pickups) {
                    CInstance* pickup = Live(id);
                    if (!pickup) continue;
                    Set(pickup, var::blink_count, pickup->objectIndex == kHearth ? 5 : 3);
                    if (pickup->objectIndex == kCoin && id != pickups[0]) {
                        Set(pickup, var::ability_explode, 1);
                        Set(pickup, var::delta_alarm, 5, 1);
                        Set(pickup, var::owner, 100001);
                    }
                }
                MoveStateOnce(p);
                std::string line = std::string(c.name) + ":";
                for (const double id : pickups)
                    line += " " + (Live(id) ? Armed(p, Live(id)) : std::string("gone")) + ";";
                run.Line(line + " " + Held(p) + ", alarm7 " + F(Get(p, var::delta_alarm, 7)) + ", " + Spent(p) + ", " +
                         run.TakeSounds());
            }
            for (const int32_t object : {kCoin, kHearth}) DestroyAll(controller, object);
        };
        std::vector<std::string> expected;
        for (const TriggerCase& c : cases) {
            std::string line = std::string(c.name) + ":";
            for (size_t k = 0; k + 1 < c.expected.size(); ++k) line += " " + c.expected[k] + ";";
            expected.push_back(line + " " + c.expected.back());
        }
        EXPECT_EQ(run.Run(4), Joined(expected)) << "dtr " << dtr;
    }
}

// Through the running level: a coin goes off in the End Step of the frame of
// the trigger (its blink due within the step), a heart when the 3 frames of
// its burst left have played at 0.17 a step (18 steps at frame time 1, 9 at
// 2); each blast's ring is the player's.
TEST(Trigger, TheArmedCoinGoesOffAtOnceAndTheHeartAtTheEndOfItsBurstBothForThePlayer) {
    for (const double dtr : {1.0, 2.0}) {
        SwapRun run(dtr);
        auto pickups = std::make_shared<std::vector<double>>();
        run.cases = [pickups](CInstance* controller, CInstance* p) {
            Ready(p, kTrigger);
            pickups->push_back(Make(controller, kCoin, 420, 60));
            pickups->push_back(Make(controller, kHearth, 60, 60));
        };
        auto rings = std::make_shared<std::set<int32_t>>();
        run.beforeStep = [&run, pickups, rings](int32_t frame, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (!p || frame == kEnter) return;
            Set(p, var::key_ability, 0);
            for (const int32_t id : gameharness::LiveInstances(kRing)) {
                if (!rings->insert(id).second) continue;
                CInstance* ring = Live(id);
                const std::string whose = Get(ring, var::attacker_id) == double(p->id) &&
                                                  Get(ring, var::no_attacker) == 0
                                              ? "the player's"
                                              : "not the player's";
                std::string left;
                for (const double pickup : *pickups) left += Live(pickup) ? " stands" : " gone";
                run.Line(std::to_string(frame - 1) + ": a ring, " + whose + ", radius " +
                         F(Get(ring, var::circle_size_start)) + ", coin and heart" + left);
            }
        };
        const int32_t heartSteps = dtr == 1 ? 18 : 9;
        EXPECT_EQ(run.Run(kEnter + heartSteps + 4),
                  "3: a ring, the player's, radius 60.0000, coin and heart gone stands\n" +
                      std::to_string(kEnter + heartSteps) + ": a ring, the player's, radius 60.0000, coin and heart "
                      "gone gone\n")
            << "dtr " << dtr;
    }
}

}  // namespace abilities_swaps
