// The move state's ability key in a running level: the gate, the cooldown,
// the dispatch, the feather slide's start and the slide state, through the
// real start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/abilities/AbilitySupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace abilities_key {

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

constexpr int32_t kWall = game::object::o_swamp_wall_00;  // an o_LevelObject (16 x 16, origin at the top-left corner)
constexpr double kMove = game::row::PlayerMoveState, kSlide = game::row::PlayerAbilityState;
constexpr double kX = 200, kY = 120;
constexpr int32_t kOtherPlayer = 2;  // a player number nobody has in these runs
constexpr double kSlideSprite = game::sprite::s_barbed_wire_shop,
                 kSkullSlideSprite = game::sprite::s_barbed_wire_picture;  // two distinct sprites for the hero's slides

using gametest::Find;
inline CInstance* Of(CInstance* p, const VariableRefEntry& v) { return Find(Get(p, v)); }

// The movement input a device-less player's step leaves: the axes and the
// direction given with them.
inline void Stick(CInstance* p, double xa, double ya, double dir) {
    Set(p, var::xaxis, xa);
    Set(p, var::yaxis, ya);
    Set(p, var::dir, dir);
}

// The facing the move state gives a player that aims with no input of its
// own: the way its gun is turned.
inline void Facing(CInstance* p, double xscale) {
    Set(p, var::image_xscale, xscale);
    if (CInstance* gun = Of(p, var::player_gun)) Set(gun, var::image_yscale, xscale);
}

// A player at (kX, kY) in the move state, standing, fire let go, with the
// ability key down and the feather ready: cooldown 15 s with every factor 1,
// no oblivion stone, the crosshair at 30, facing right, gun, tip and prompt
// shown, outside any tournament.
inline void Ready(CInstance* p) {
    Set(p, var::x, kX);
    Set(p, var::y, kY);
    Set(p, var::state, kMove);
    for (const VariableRefEntry* v : {&var::player_freeze, &var::jump_in_door, &var::player_speed_x,
                                      &var::player_speed_y, &var::key_fire, &var::fire_xaxis, &var::fire_yaxis,
                                      &var::holding_trigger, &var::knockoff, &var::knockoff_dir, &var::knockoff_fade,
                                      &var::slide_dist_current, &var::slide_dir})
        Set(p, *v, 0);
    Set(p, var::player_ready_to_fight, 1);
    Set(p, var::player_coop, -1);
    abilitytest::ReadyAbility(p, 0, 15);
    SetGlobal(var::tournament, 0);
    Set(p, var::crosshair_dir, 30);
    Facing(p, 1);
    Set(p, var::slide, kSlideSprite);
    Set(p, var::slide_sk, kSkullSlideSprite);
    Set(p, var::slide_speed, 3);
    Set(p, var::slide_dist, 40);
    Set(p, var::slide_smoke, 2);
    for (const VariableRefEntry* v : {&var::player_gun, &var::gun_tip, &var::take_button})
        if (CInstance* c = Of(p, *v)) Set(c, var::visible, 1);
    Stick(p, 0, 0, 0);
}

using abilitytest::MoveStateOnce;
inline void SlideStateOnce(CInstance* p) {
    script::Value r;
    script::Script(p, p, r, int32_t(kSlide));
}

inline double Visible(CInstance* p, const VariableRefEntry& v) {
    CInstance* c = Of(p, v);
    return c ? Get(c, var::visible) : -1;
}

// A running level with one real player; every PlayNewSound call is kept as
// "sound priority pitch", with the move state's line when it made it, and
// every small smoke made in the level is counted.
struct AbilityRun : runstatetest::LevelRun {
    std::vector<std::string> sounds;
    int32_t puffs = 0;
    std::function<void(CInstance* controller, CInstance* p)> cases;
    AbilityRun() {
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string call;
            for (int i = 0; i < argc; ++i) call += (i ? " " : "") + F(ScriptValue_ToReal(*args[i]));
            if (const int32_t line = LineOf("tsl_Script_PlayerMoveState"); line >= 0)
                call += " @" + std::to_string(line);
            sounds.push_back(call);
        });
        // Only the level's: the menu's figures jump with their puffs in their first step.
        harness.WatchScript(game::row::SmokeSmallCreate, [this](CInstance*, CInstance*, int, ScriptValue**) {
            if (PlayerIn(0)) ++puffs;
        });
        // The controller's Step takes its own frame time: the player steps at the test's.
        auto held = dtr;
        harness.WatchEvent(game::event::o_Player_Step_0,
                           [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        setUp = [this](int32_t, CInstance* c) {
            CInstance* p = PlayerIn(0);
            if (!p || !Of(p, var::player_gun) || !Of(p, var::gun_tip) || !Of(p, var::take_button)) {
                harness.Report("a player without gun, tip or prompt");
                return;
            }
            Ready(p);
            if (cases) cases(c, p);
        };
    }
    void Line(const std::string& text) { harness.Report(text); }
    std::string TakeSounds() { return abilitytest::TakeSounds(sounds); }
};

// What the ability key left: ready or spent, the cooldown, the state.
inline std::string Spent(CInstance* p) {
    return "available " + F(Get(p, var::ability_available)) + " cooldown " + F(Get(p, var::delta_alarm, 2)) +
           " state " + F(Get(p, var::state));
}

// ---------------------------------------------------------------------------
// The gate

TEST(AbilityKey, TheGateWantsTheKeyTheReadyAbilityARunOutCooldownAndNoOblivionStone) {
    using P = CInstance*;
    struct GateCase {
        const char* name;
        std::function<void(P p)> set;
        bool used;
        double available, cooldown;  // what is left when the gate holds the key back
    };
    const std::vector<GateCase> cases = {
        {"all four hold", [](P) {}, true, 0, 0},
        {"the key up", [](P p) { Set(p, var::key_ability, 0); }, false, 1, 0},
        {"the key within the epsilon of 1", [](P p) { Set(p, var::key_ability, 0.999995); }, true, 0, 0},
        {"the ability spent", [](P p) { Set(p, var::ability_available, 0); }, false, 0, 0},
        {"the ability 2", [](P p) { Set(p, var::ability_available, 2); }, false, 2, 0},
        {"the cooldown runs", [](P p) { Set(p, var::delta_alarm, 0.5, 2); }, false, 1, 0.5},
        {"the cooldown within the epsilon of 0", [](P p) { Set(p, var::delta_alarm, 0.000005, 2); }, true, 0, 0},
        {"the cooldown below 0", [](P p) { Set(p, var::delta_alarm, -1, 2); }, true, 0, 0},
        {"the player's oblivion stone",
         [](P p) { SetGlobal(var::artefact_oblivion_stone, 1, int32_t(Get(p, var::player_number))); }, false, 1, 0},
        {"another player's oblivion stone", [](P) { SetGlobal(var::artefact_oblivion_stone, 1, kOtherPlayer); }, true,
         0, 0},
    };
    AbilityRun run;
    run.cases = [&](CInstance*, CInstance* p) {
        // The bubble (ability 1) is spent by the key itself; the feather
        // (ability 0, the stick pushed) by its slide.
        for (const double ability : {1.0, 0.0}) {
            for (const GateCase& c : cases) {
                Ready(p);
                Set(p, var::ability, ability);
                if (ability == 0) Stick(p, 1, 0, 0);
                c.set(p);
                MoveStateOnce(p);
                run.Line(std::string(c.name) + " (ability " + F(ability) + "): " + Spent(p));
            }
        }
    };
    std::vector<std::string> expected;
    for (const double ability : {1.0, 0.0})
        for (const GateCase& c : cases)
            expected.push_back(std::string(c.name) + " (ability " + F(ability) + "): available " +
                               F(c.used ? 0 : c.available) + " cooldown " + F(c.used ? 900 : c.cooldown) + " state " +
                               F(c.used && ability == 0 ? kSlide : kMove));
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// ---------------------------------------------------------------------------
// The cooldown and the dispatch

// The cooldown is round(base x the two per-player factors x the player's own
// x steps per second), halves to the even step; one that rounds below a
// step is one step, so that it still runs out. The feather's slide spends
// the same.
TEST(AbilityKey, TheCooldownIsTheRoundedProductOfEveryFactorAndAtLeastOneStep) {
    struct CooldownCase {
        const char* name;
        double ability, base, mp, artefactMp, passive, qfSpeed;
        double expected;
    };
    const std::vector<CooldownCase> cases = {
        {"15 s, the hero's own 0.6", 1, 15, 1, 1, 0.6, 60, 540},
        {"10 s, the artefacts' 0.8", 2, 10, 1, 0.8, 1, 60, 480},
        {"10 s, the items' 0.5", 5, 10, 0.5, 1, 1, 60, 300},
        {"every factor at once", 3, 8, 0.85, 0.75, 0.6, 60, 184},  // 183.6
        {"the feather's 0.63 s", 0, 0.63, 1, 1, 1, 60, 38},        // 37.8
        {"the feather with the hero's 0.6", 0, 0.63, 1, 1, 0.6, 60, 23},  // 22.68
        {"150.5 steps: to the even 150", 1, 150.5, 1, 1, 1, 1, 150},
        {"151.5 steps: to the even 152", 1, 151.5, 1, 1, 1, 1, 152},
        {"0.6 steps: 1", 1, 0.01, 1, 1, 1, 60, 1},
        {"0.3 steps: at least 1", 1, 0.005, 1, 1, 1, 60, 1},
        {"0.5 steps: to the even 0, so 1", 1, 0.5, 1, 1, 1, 1, 1},
        {"no cooldown: 1", 7, 0, 1, 1, 1, 60, 1},
        {"a feather without cooldown: 1", 0, 0, 1, 1, 1, 60, 1},
    };
    AbilityRun run;
    run.cases = [&](CInstance*, CInstance* p) {
        const int32_t n = int32_t(Get(p, var::player_number));
        const double qf = GetGlobal(var::qf_speed);
        for (const CooldownCase& c : cases) {
            Ready(p);
            Set(p, var::ability, c.ability);
            Stick(p, 1, 0, 0);
            Set(p, var::ability_cooldown, c.base);
            SetGlobal(var::mp_ability_cooldown, c.mp, n);
            SetGlobal(var::artefact_mp_ability_cooldown, c.artefactMp, n);
            Set(p, var::passive_cooldown_mp, c.passive);
            SetGlobal(var::qf_speed, c.qfSpeed);
            MoveStateOnce(p);
            SetGlobal(var::qf_speed, qf);
            run.Line(std::string(c.name) + ": " + Spent(p));
        }
    };
    std::vector<std::string> expected;
    for (const CooldownCase& c : cases)
        expected.push_back(std::string(c.name) + ": available 0.0000 cooldown " + F(c.expected) + " state " +
                           F(c.ability == 0 ? kSlide : kMove));
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// Every ability but the feather is spent before its case runs, also one
// without a case; only the feather slides, and an ability within the
// epsilon of 0 is the feather.
TEST(AbilityKey, EveryAbilityButTheFeatherIsSpentBeforeItsCaseAndOnlyTheFeatherSlides) {
    struct DispatchCase {
        double ability;
        const char* expected;
    };
    const std::vector<DispatchCase> cases = {
        {0, "available 0.0000 cooldown 900.0000 state 290.0000 swish"},
        {0.000005, "available 0.0000 cooldown 900.0000 state 290.0000 swish"},
        {0.00002, "available 0.0000 cooldown 900.0000 state 289.0000 silent"},
        {1, "available 0.0000 cooldown 900.0000 state 289.0000 157.0000 -14.0000 -1.0000 @463"},
        {7, "available 0.0000 cooldown 900.0000 state 289.0000 161.0000 -14.0000 -1.0000 @576"},
        {13, "available 0.0000 cooldown 900.0000 state 289.0000 170.0000 -14.0000 -1.0000 @895"},
        {14, "available 0.0000 cooldown 900.0000 state 289.0000 silent"},
        {-1, "available 0.0000 cooldown 900.0000 state 289.0000 silent"},
        {2.5, "available 0.0000 cooldown 900.0000 state 289.0000 silent"},
    };
    AbilityRun run;
    run.cases = [&](CInstance*, CInstance* p) {
        for (const DispatchCase& c : cases) {
            Ready(p);
            Set(p, var::ability, c.ability);
            Stick(p, 1, 0, 0);
            MoveStateOnce(p);
            const std::string sounds = run.TakeSounds();
            run.Line(F(c.ability * 1e5) + ": " + Spent(p) + (sounds.find("171.0000") == 0 ? " swish" : " " + sounds));
        }
    };
    std::vector<std::string> expected;
    for (const DispatchCase& c : cases) expected.push_back(F(c.ability * 1e5) + ": " + c.expected);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// ---------------------------------------------------------------------------
// The feather slide's start

// No stick, nothing spent. A firm push (|x| + |y| at least 0.4) slides
// along the stick: slide_dir is dir + 180 by the remainder that keeps sign
// and fraction, and the sprite turns when the crosshair and slide_dir lie in
// the same half ([90, 270) or not). A light push slides towards the
// crosshair: slide_dir is crosshair_dir + 180, unwrapped, the facing as it
// is, whichever halves they lie in.
TEST(FeatherSlide, TheStickDecidesWhetherAndWhichWayTheFeatherSlidesAndTheFacing) {
    struct InputCase {
        const char* name;
        double xa, ya, dir, crosshair, xscale;
        const char* expected;  // slide_dir and image_xscale after, or "no slide"
    };
    const std::vector<InputCase> cases = {
        {"no stick", 0, 0, 0, 30, 1, "no slide"},
        {"a stick within the epsilon", 0.000005, -0.000005, 0, 30, 1, "no slide"},
        {"a stick just past it: light", 0.00002, 0, 0, 30, 1, "210.0000 1.0000"},
        {"light (0.2, 0), crosshair 300: 480, not turned", 0.2, 0, 0, 300, 1, "480.0000 1.0000"},
        {"light (0.3, 0), crosshair 350: 530, not turned", 0.3, 0, 0, 350, -1, "530.0000 -1.0000"},
        {"light (0.1, 0.1), crosshair 100: 280", 0.1, 0.1, 315, 100, 1, "280.0000 1.0000"},
        {"light (0, -0.3), crosshair 0: 180", 0, -0.3, 90, 0, 1, "180.0000 1.0000"},
        {"0.39998 is light", 0.39998, 0, 0, 30, 1, "210.0000 1.0000"},
        {"0.399995 counts as 0.4", 0.399995, 0, 0, 30, 1, "180.0000 1.0000"},
        {"(0.2, 0.2) is firm", 0.2, 0.2, 315, 30, 1, "135.0000 1.0000"},
        {"dir 0, crosshair 100: both left, turned", 1, 0, 0, 100, 1, "180.0000 -1.0000"},
        {"dir 0, crosshair 180: turned back", 1, 0, 0, 180, -1, "180.0000 1.0000"},
        {"dir 0, crosshair 0: halves differ", 1, 0, 0, 0, 1, "180.0000 1.0000"},
        {"dir 0, crosshair 300: halves differ", 1, 0, 0, 300, 1, "180.0000 1.0000"},
        {"dir 90, crosshair 100: 270 is right, not turned", 0, -1, 90, 100, 1, "270.0000 1.0000"},
        {"dir 90, crosshair 300: both right, turned", 0, -1, 90, 300, 1, "270.0000 -1.0000"},
        {"dir 180, crosshair 0: 360 is 0, both right", -1, 0, 180, 0, 1, "0.0000 -1.0000"},
        {"dir 270, crosshair 100: 90 is left, turned", 0, 1, 270, 100, 1, "90.0000 -1.0000"},
        {"crosshair 90 is left", 1, 0, 0, 90, 1, "180.0000 -1.0000"},
        {"crosshair 89.999995 counts as 90", 1, 0, 0, 89.999995, 1, "180.0000 -1.0000"},
        {"crosshair 270 is right", 1, 0, 0, 270, 1, "180.0000 1.0000"},
        {"crosshair 269.99998 is left", 1, 0, 0, 269.99998, 1, "180.0000 -1.0000"},
        {"dir 200: 20", -1, 0.3, 200, 30, 1, "20.0000 -1.0000"},
        {"dir 180.5: the fraction stays", -1, 0, 180.5, 30, 1, "0.5000 -1.0000"},
        {"dir 359.5: 179.5", 1, 0, 359.5, 200, 1, "179.5000 -1.0000"},
        {"dir 270.5: 90.5", 0, 1, 270.5, 30, 1, "90.5000 1.0000"},
        {"dir -190: the sign stays", -1, 0, -190, 30, 1, "-10.0000 -1.0000"},
    };
    AbilityRun run;
    run.cases = [&](CInstance*, CInstance* p) {
        for (const InputCase& c : cases) {
            Ready(p);
            Stick(p, c.xa, c.ya, c.dir);
            Set(p, var::crosshair_dir, c.crosshair);
            Facing(p, c.xscale);
            MoveStateOnce(p);
            const std::string sounds = run.TakeSounds();
            if (Get(p, var::state) == kMove) {
                run.Line(std::string(c.name) + ": no slide " + Spent(p) + " facing " + F(Get(p, var::image_xscale)) +
                         " " + sounds);
                continue;
            }
            run.Line(std::string(c.name) + ": " + F(Get(p, var::slide_dir)) + " " + F(Get(p, var::image_xscale)));
        }
    };
    std::vector<std::string> expected;
    for (const InputCase& c : cases)
        expected.push_back(std::string(c.name) + ": " +
                           (std::strcmp(c.expected, "no slide") == 0
                                ? "no slide available 1.0000 cooldown 0.0000 state 289.0000 facing " + F(c.xscale) +
                                      " silent"
                                : std::string(c.expected)));
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// The slide's start: the cooldown, state 290, the gun hidden, the start
// point where the player stands, the swish; the skull carrier of the skull
// keeper's mode slides with its skull sprite, every other player with the
// plain one.
TEST(FeatherSlide, TheStartHidesTheGunMarksTheStartPlaysTheSwishAndPicksTheSkullCarriersSprite) {
    struct SpriteCase {
        const char* name;
        double tournament;
        int32_t skull;  // 0 none, 1 following the player, 2 following another
        const char* sprite;
    };
    const std::vector<SpriteCase> cases = {
        {"no tournament", 0, 0, "slide"},
        {"skull keeper, carrying the skull", 3, 1, "slide_sk"},
        {"skull keeper, the skull on another", 3, 2, "slide"},
        {"skull keeper, no skull", 3, 0, "slide"},
        {"another mode, carrying the skull", 2, 1, "slide"},
        {"no tournament, carrying the skull", 0, 1, "slide"},
    };
    AbilityRun run;
    run.cases = [&](CInstance* controller, CInstance* p) {
        for (const SpriteCase& c : cases) {
            DestroyAll(controller, game::object::o_goldenskull);
            Ready(p);
            Stick(p, -1, 0, 180);
            if (c.skull) {
                const double skull = Make(controller, game::object::o_goldenskull, kX, kY - 30);
                if (CInstance* s = Find(skull)) Set(s, var::follow_id, c.skull == 1 ? double(p->id) : 100001);
            }
            SetGlobal(var::tournament, c.tournament);
            MoveStateOnce(p);
            SetGlobal(var::tournament, 0);
            const double sprite = Get(p, var::sprite_index);
            run.Line(std::string(c.name) + ": " +
                     (sprite == kSlideSprite ? "slide" : sprite == kSkullSlideSprite ? "slide_sk" : F(sprite)) + ", " +
                     Spent(p) + ", gun " + F(Visible(p, var::player_gun)) + ", start at the player " +
                     (Get(p, var::slide_start_x) == Get(p, var::x) && Get(p, var::slide_start_y) == Get(p, var::y)
                          ? "yes"
                          : "no") +
                     ", walked first " + (Get(p, var::x) < kX ? "yes" : "no") + ", " + run.TakeSounds());
        }
        DestroyAll(controller, game::object::o_goldenskull);
    };
    // The step's walk comes first, and the slide starts where it led.
    std::vector<std::string> expected;
    for (const SpriteCase& c : cases)
        expected.push_back(std::string(c.name) + ": " + c.sprite +
                           ", available 0.0000 cooldown 900.0000 state 290.0000, gun 0.0000, start at the player "
                           "yes, walked first yes, 171.0000 11.0000 -1.0000 @432");
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// ---------------------------------------------------------------------------
// The slide state, one step at a time

// The slide state's own draws answered from a list (x offset, y offset,
// turn of a trail puff), each call noted with its range; the puffs' own
// draws go to the engine.
struct SlideDraws {
    std::vector<double> answers;
    std::vector<std::string> calls;
    BuiltinRoutine original = nullptr;
};
inline SlideDraws g_slideDraws;
inline void SlideIrandomRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (LineOf("tsl_Script_PlayerAbilityState") < 0 || g_slideDraws.answers.empty() || argc != 2) {
        g_slideDraws.original(result, self, other, argc, args);
        return;
    }
    g_slideDraws.calls.push_back(F(ScriptValue_ToReal(args[0])) + ".." + F(ScriptValue_ToReal(args[1])));
    result.SetReal(g_slideDraws.answers.front());
    g_slideDraws.answers.erase(g_slideDraws.answers.begin());
}

// A player one step into a slide from (kX, kY) against `slideDir`, the gun
// hidden by the start, tip and prompt shown, the trail not due, nothing in
// the way of the shake.
inline void Sliding(CInstance* p, double slideDir) {
    Ready(p);
    Set(p, var::state, kSlide);
    Set(p, var::slide_dir, slideDir);
    Set(p, var::slide_start_x, kX);
    Set(p, var::slide_start_y, kY);
    Set(p, var::toxic_damage_timer, 5);
    if (CInstance* gun = Of(p, var::player_gun)) Set(gun, var::visible, 0);
    SetGlobal(var::ss_amp, 0);
    SetGlobal(var::ss_f, 0);
}

struct SlideCase {
    const char* name;
    double dtr, slideDir;
    std::function<void(CInstance* controller, CInstance* p)> set;
    const char* expected;
};

// A column of walls (16 x 16) whose left side is at `left`, from well above
// to well below the player.
inline void WallColumn(CInstance* controller, double left) {
    for (int32_t k = -3; k <= 3; ++k) Make(controller, kWall, left, kY - 8 + 16 * k);
}
// A row of walls whose top is at `top`.
inline void WallRow(CInstance* controller, double top) {
    for (int32_t k = -3; k <= 3; ++k) Make(controller, kWall, kX - 8 + 16 * k, top);
}

TEST(SlideState, EachStepGlidesOneAxisAtATimeAndEndsAtTheLengthOrAWall) {
    using C = CInstance*;
    const std::vector<SlideCase> cases = {
        {"open ground, right", 1, 180, nullptr,
         "moved 3.0000 0.0000 at 3.0000, state 290, gun 0 tip 0 prompt 0, push 0.0000, 0 puffs, shake 0.0 0.0, "
         "length 40, toxic 5, silent"},
        {"open ground at dtr 2, down and left, the trail due", 2, 45, nullptr,
         "moved -4.2426 4.2426 at 6.0000, state 290, gun 0 tip 0 prompt 0, push 0.0000, 1 puffs, shake 0.0 0.0, "
         "length 40, toxic 5, silent"},
        {"dtr 0", 0, 180, nullptr,
         "moved 0.0000 0.0000 at 0.0000, state 290, gun 0 tip 0 prompt 0, push 0.0000, 0 puffs, shake 0.0 0.0, "
         "length 40, toxic 5, silent"},
        {"a wall ahead: the bump at once", 1, 180, [](C c, C) { WallColumn(c, kX + 7); },
         "moved 0.0000 0.0000 at 0.0000, state 289, gun 1 tip 0 prompt 0, push 1.5000 180.0 0.10, 4 puffs, shake "
         "2.0 0.2, length 40, toxic 0, 172.0000 11.0000 -1.0000"},
        {"diagonal into a wall: the free axis still moves", 1, 135, [](C c, C) { WallColumn(c, kX + 7); },
         "moved 0.0000 2.1213 at 0.0000, state 289, gun 1 tip 0 prompt 0, push 1.5000 135.0 0.10, 4 puffs, shake "
         "2.0 0.2, length 40, toxic 0, 172.0000 11.0000 -1.0000"},
        {"down into a wall below the feet", 1, 90, [](C c, C) { WallRow(c, kY + 8); },
         "moved 0.0000 0.0000 at 0.0000, state 289, gun 1 tip 0 prompt 0, push 1.5000 90.0 0.10, 4 puffs, shake "
         "2.0 0.2, length 40, toxic 0, 172.0000 11.0000 -1.0000"},
        {"a wall behind is no wall", 1, 180, [](C c, C) { WallColumn(c, kX - 7 - 16); },
         "moved 3.0000 0.0000 at 3.0000, state 290, gun 0 tip 0 prompt 0, push 0.0000, 0 puffs, shake 0.0 0.0, "
         "length 40, toxic 5, silent"},
        {"39.9998 from the start: on", 1, 180, [](C, C p) { Set(p, var::slide_start_x, kX - 36.9998); },
         "moved 3.0000 0.0000 at 39.9998, state 290, gun 0 tip 0 prompt 0, push 0.0000, 0 puffs, shake 0.0 0.0, "
         "length 40, toxic 5, silent"},
        {"39.999995 counts as the length", 1, 180, [](C, C p) { Set(p, var::slide_start_x, kX - 36.999995); },
         "moved 3.0000 0.0000 at 0.0000, state 289, gun 1 tip 0 prompt 0, push 1.5000 180.0 0.10, 0 puffs, shake "
         "0.0 0.0, length 40, toxic 0, silent"},
        {"past the length", 1, 180, [](C, C p) { Set(p, var::slide_start_x, kX - 39); },
         "moved 3.0000 0.0000 at 0.0000, state 289, gun 1 tip 0 prompt 0, push 1.5000 180.0 0.10, 0 puffs, shake "
         "0.0 0.0, length 40, toxic 0, silent"},
        {"a running push is left as it is", 1, 180,
         [](C, C p) {
             Set(p, var::slide_start_x, kX - 39);
             Set(p, var::knockoff, 0.7);
             Set(p, var::knockoff_dir, 45);
             Set(p, var::knockoff_fade, 0.05);
         },
         "moved 3.0000 0.0000 at 0.0000, state 289, gun 1 tip 0 prompt 0, push 0.7000 45.0 0.05, 0 puffs, shake "
         "0.0 0.0, length 40, toxic 0, silent"},
        {"a push within the epsilon of 0 is none", 1, 180,
         [](C, C p) {
             Set(p, var::slide_start_x, kX - 39);
             Set(p, var::knockoff, 0.000005);
         },
         "moved 3.0000 0.0000 at 0.0000, state 289, gun 1 tip 0 prompt 0, push 1.5000 180.0 0.10, 0 puffs, shake "
         "0.0 0.0, length 40, toxic 0, silent"},
        {"an ability taken as the slide began: over at once, no push", 1, 180, [](C, C p) { Set(p, var::ability, 1); },
         "moved 0.0000 0.0000 at 0.0000, state 289, gun 1 tip 1 prompt 1, push 0.0000, 0 puffs, shake 0.0 0.0, "
         "length 40, toxic 5, silent"},
        {"a shorter slide length from elsewhere still ends it", 1, 180, [](C, C p) { Set(p, var::slide_dist, 3); },
         "moved 3.0000 0.0000 at 0.0000, state 289, gun 1 tip 0 prompt 0, push 1.5000 180.0 0.10, 0 puffs, shake "
         "0.0 0.0, length 3, toxic 0, silent"},
    };
    AbilityRun run;
    run.cases = [&](CInstance* controller, CInstance* p) {
        for (const SlideCase& c : cases) {
            DestroyAll(controller, kWall);
            Sliding(p, c.slideDir);
            if (c.set) c.set(controller, p);
            SetGlobal(var::dtr, c.dtr);
            const int32_t puffs = run.puffs;
            SlideStateOnce(p);
            SetGlobal(var::dtr, 1);
            char shake[40];
            std::snprintf(shake, sizeof shake, "%.1f %.1f", GetGlobal(var::ss_amp), GetGlobal(var::ss_f));
            char push[60];
            if (Get(p, var::knockoff) == 0)
                std::snprintf(push, sizeof push, "0.0000");
            else
                std::snprintf(push, sizeof push, "%.4f %.1f %.2f", Get(p, var::knockoff), Get(p, var::knockoff_dir),
                              Get(p, var::knockoff_fade));
            run.Line(std::string(c.name) + ": moved " + F(Get(p, var::x) - kX) + " " + F(Get(p, var::y) - kY) +
                     " at " + F(Get(p, var::slide_dist_current)) + ", state " +
                     std::to_string(int(Get(p, var::state))) +
                     ", gun " + std::to_string(int(Visible(p, var::player_gun))) + " tip " +
                     std::to_string(int(Visible(p, var::gun_tip))) + " prompt " +
                     std::to_string(int(Visible(p, var::take_button))) + ", push " + push + ", " +
                     std::to_string(run.puffs - puffs) + " puffs, shake " + shake + ", length " +
                     std::to_string(int(Get(p, var::slide_dist))) + ", toxic " +
                     std::to_string(int(Get(p, var::toxic_damage_timer))) + ", " + run.TakeSounds());
        }
        DestroyAll(controller, kWall);
    };
    std::vector<std::string> expected;
    for (const SlideCase& c : cases) expected.push_back(std::string(c.name) + ": " + c.expected);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// A player whose gun, tip or prompt is gone still slides and ends its slide.
TEST(SlideState, ASlideWhoseGunTipAndPromptAreGoneStillEnds) {
    AbilityRun run;
    run.cases = [&](CInstance* controller, CInstance* p) {
        const double gone = Make(controller, game::object::o_smoke_small, 10, 10);
        DestroyAll(controller, game::object::o_smoke_small);
        for (const double id : {-4.0, gone}) {
            Sliding(p, 180);
            Set(p, var::slide_start_x, kX - 39);
            const double kept[3] = {Get(p, var::player_gun), Get(p, var::gun_tip), Get(p, var::take_button)};
            for (const VariableRefEntry* v : {&var::player_gun, &var::gun_tip, &var::take_button}) Set(p, *v, id);
            SlideStateOnce(p);
            run.Line("state " + std::to_string(int(Get(p, var::state))) + " moved " + F(Get(p, var::x) - kX));
            Set(p, var::player_gun, kept[0]);
            Set(p, var::gun_tip, kept[1]);
            Set(p, var::take_button, kept[2]);
        }
    };
    EXPECT_EQ(run.Run(4), "state 289 moved 3.0000\nstate 289 moved 3.0000\n");
}

// The trail: slide_smoke falls by the frame time; at 0 or below (within the
// epsilon) a puff is made at the feet, x offset drawn first in -3..3, then
// y in 0..6, sent along the slide's motion give or take 30 degrees at 0.5,
// and the countdown starts again at 4 whatever went below 0.
TEST(SlideState, TheTrailPuffsAtTheFeetAlongTheMotionWhenItsCountdownRunsOut) {
    struct TrailCase {
        const char* name;
        double dtr, smoke, slideDir;
        std::vector<double> answers;  // x offset, y offset, turn
        const char* expected;
    };
    const std::vector<TrailCase> cases = {
        {"due at once (a new player's 0)", 1, 0, 180, {3, 6, -30},
         "countdown 4.00000, 1 puff at 3.0000 6.0000 going 330.0000 at 0.5000, draws -3.0000..3.0000 0.0000..6.0000 "
         "-30.0000..30.0000"},
        {"due, the other ends", 1, 0.5, 45, {-3, 0, 30},
         "countdown 4.00000, 1 puff at -3.0000 0.0000 going 255.0000 at 0.5000, draws -3.0000..3.0000 0.0000..6.0000 "
         "-30.0000..30.0000"},
        {"due at dtr 2 from 1.5: what went below is dropped", 2, 1.5, 300, {0, 2, 5},
         "countdown 4.00000, 1 puff at 0.0000 2.0000 going 485.0000 at 0.5000, draws -3.0000..3.0000 0.0000..6.0000 "
         "-30.0000..30.0000"},
        {"within the epsilon of 0", 1, 1.000005, 180, {1, 1, 1},
         "countdown 4.00000, 1 puff at 1.0000 1.0000 going 361.0000 at 0.5000, draws -3.0000..3.0000 0.0000..6.0000 "
         "-30.0000..30.0000"},
        {"not yet", 1, 1.00002, 180, {1, 1, 1}, "countdown 0.00002, no puff"},
        {"counting down", 2, 4, 180, {1, 1, 1}, "countdown 2.00000, no puff"},
        {"dtr 0 holds it", 0, 2, 180, {1, 1, 1}, "countdown 2.00000, no puff"},
    };
    AbilityRun run;
    run.cases = [&](CInstance* controller, CInstance* p) {
        controllerstep::Replace("irandom_range", SlideIrandomRange, &g_slideDraws.original);
        for (const TrailCase& c : cases) {
            DestroyAll(controller, game::object::o_smoke_small);
            Sliding(p, c.slideDir);
            Set(p, var::slide_smoke, c.smoke);
            g_slideDraws.answers = c.answers;
            g_slideDraws.calls.clear();
            SetGlobal(var::dtr, c.dtr);
            const int32_t puffs = run.puffs;
            SlideStateOnce(p);
            SetGlobal(var::dtr, 1);
            char countdown[40];
            std::snprintf(countdown, sizeof countdown, "%.5f", Get(p, var::slide_smoke));
            std::string line = std::string(c.name) + ": countdown " + countdown;
            const std::vector<int32_t> live = gameharness::LiveInstances(game::object::o_smoke_small);
            if (run.puffs == puffs || live.size() != 1) {
                line += run.puffs == puffs ? ", no puff" : ", " + std::to_string(run.puffs - puffs) + " puffs";
            } else {
                CInstance* puff = InstanceHash::Find(live[0]);
                line += ", 1 puff at " + F(Get(puff, var::x) - Get(p, var::x)) + " " +
                        F(Get(puff, var::y) - Get(p, var::y)) + " going " + F(Get(puff, var::smoke_dir)) + " at " +
                        F(Get(puff, var::smoke_spd)) + ", draws";
                for (const std::string& d : g_slideDraws.calls) line += " " + d;
            }
            run.Line(line);
        }
        DestroyAll(controller, game::object::o_smoke_small);
    };
    std::vector<std::string> expected;
    for (const TrailCase& c : cases) expected.push_back(std::string(c.name) + ": " + c.expected);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// ---------------------------------------------------------------------------
// Slides through the running level, frame by frame

constexpr int32_t kEnter = 3;  // the frame the level is entered and the key pressed

// A slide pressed for in the frame the level is entered: the stick firmly
// right, a new player's trail (due at once), the feather's own 0.63 s. The
// key and the stick are let go in the next frame.
inline void PressSlide(CInstance* p) {
    Stick(p, 1, 0, 0);
    Set(p, var::slide_smoke, 0);
    Set(p, var::ability_cooldown, 0.63);
}

// What a frame of a slide left: the state, the way from the start, the
// distance the state noted, the trail puffs so far.
inline std::string SlideLine(int32_t frame, CInstance* p, int32_t puffs) {
    return std::to_string(frame) + ": state " + std::to_string(int(Get(p, var::state))) + " moved " +
           F(Get(p, var::x) - Get(p, var::slide_start_x)) + " at " + F(Get(p, var::slide_dist_current)) + " puffs " +
           std::to_string(puffs);
}

// At dtr 1 a slide of speed 3 and length 40 runs the state 14 times and
// ends 42 pixels on (39 after 13 steps is short), at dtr 2 seven times; a
// trail puff every 4 units of frame time from the first step on; the
// cooldown counts down through the slide; at the end the gun is back and
// the push set.
TEST(SlideState, OpenGroundTakesFourteenStepsAtDtr1AndSevenAtDtr2ThenThePushIsSet) {
    for (const double dtr : {1.0, 2.0}) {
        AbilityRun run;
        *run.dtr = dtr;
        run.cases = [](CInstance*, CInstance* p) { PressSlide(p); };
        run.beforeStep = [&run](int32_t frame, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (!p || frame == kEnter) return;
            if (frame == kEnter + 1) {
                Set(p, var::key_ability, 0);
                Stick(p, 0, 0, 0);
            }
            if (frame - 1 == kEnter) return;
            std::string line = SlideLine(frame - 1, p, run.puffs);
            if (Get(p, var::state) == kMove)
                line += " gun " + std::to_string(int(Visible(p, var::player_gun))) + " push " +
                        F(Get(p, var::knockoff)) + " " + F(Get(p, var::knockoff_dir)) + " " +
                        F(Get(p, var::knockoff_fade)) + " cooldown " + F(Get(p, var::delta_alarm, 2));
            run.Line(line);
        };
        const int32_t steps = dtr == 1 ? 14 : 7;
        std::string expected;
        for (int32_t k = 1; k <= steps; ++k) {
            const int32_t puffs = int32_t(std::floor((k - 1) * dtr / 4)) + 1;
            expected += std::to_string(kEnter + k) + ": state " + (k < steps ? "290" : "289") + " moved " +
                        F(3 * dtr * k) + " at " + F(k < steps ? 3 * dtr * k : 0) + " puffs " + std::to_string(puffs);
            // 38 steps from the slide's start, counted down by every End Step since.
            if (k == steps) expected += " gun 1 push 1.5000 180.0000 0.1000 cooldown " + F(38 - dtr * (k + 1));
            expected += "\n";
        }
        EXPECT_EQ(run.Run(kEnter + steps + 1), expected) << "dtr " << dtr;
    }
}

// While the game is paused the slide stands where it is, and its trail
// too; it goes on with the next step after the pause.
TEST(SlideState, APauseHoldsTheSlideAndItsTrailWhereTheyAre) {
    constexpr int32_t kPauseFrom = 7, kPauseTo = 10;  // paused in frames 7 to 9
    AbilityRun run;
    run.cases = [](CInstance*, CInstance* p) { PressSlide(p); };
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p || frame == kEnter) return;
        if (frame == kEnter + 1) {
            Set(p, var::key_ability, 0);
            Stick(p, 0, 0, 0);
        }
        if (frame == kPauseFrom) SetGlobal(var::paused, 1);
        if (frame == kPauseTo) SetGlobal(var::paused, 0);
        if (frame - 1 > kEnter) run.Line(SlideLine(frame - 1, p, run.puffs));
    };
    std::string expected;
    int32_t k = 0;
    for (int32_t frame = kEnter + 1; frame <= kEnter + 17; ++frame) {
        if (frame < kPauseFrom || frame >= kPauseTo) ++k;
        const int32_t puffs = (k - 1) / 4 + 1;
        expected += std::to_string(frame) + ": state " + (k < 14 ? "290" : "289") + " moved " + F(3 * k) + " at " +
                    F(k < 14 ? 3 * k : 0) + " puffs " + std::to_string(puffs) + "\n";
    }
    EXPECT_EQ(run.Run(kEnter + 18), expected);
}

// An ability taken in the step the slide began (the pick-ups come after the
// ability in that step) leaves the slide state nothing to do: its first
// step hands the player back to the move state where it stands, the gun
// shown, no push, no puff.
TEST(SlideState, AnAbilityTakenAsTheSlideBeginsHandsThePlayerBackAtOnce) {
    AbilityRun run;
    run.cases = [](CInstance*, CInstance* p) { PressSlide(p); };
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p || frame == kEnter) return;
        if (frame == kEnter + 1) {
            Set(p, var::key_ability, 0);
            Stick(p, 0, 0, 0);
            run.Line("started: state " + std::to_string(int(Get(p, var::state))));
            Set(p, var::ability, 1);  // as the take of that step left it
            Set(p, var::player_speed_x, 0);
        }
        if (frame > kEnter + 1)
            run.Line(SlideLine(frame - 1, p, run.puffs) + " gun " + std::to_string(int(Visible(p, var::player_gun))) +
                     " push " + F(Get(p, var::knockoff)));
    };
    EXPECT_EQ(run.Run(kEnter + 3),
              "started: state 290\n"
              "4: state 289 moved 0.0000 at 0.0000 puffs 0 gun 1 push 0.0000\n"
              "5: state 289 moved 0.0000 at 0.0000 puffs 0 gun 1 push 0.0000\n");
}

// The whole cycle as a player plays it, the key held down: the slide along
// the stick meets a wall, bumps and ends there; the feather's cooldown
// (0.63 s, 38 steps) runs out, the ability is ready again with its sound,
// and the held key slides again at once, the other way, the full length.
TEST(SlideState, AWallEndsTheSlideOnItAndTheHeldKeySlidesTheFullLengthOnceTheCooldownRunsOut) {
    constexpr int32_t kTurn = 12;  // from here on the stick points left
    AbilityRun run;
    run.cases = [](CInstance* controller, CInstance* p) {
        PressSlide(p);
        WallColumn(controller, kX + 30);
    };
    struct Seen {
        double state = 289, available = 1;
    };
    auto seen = std::make_shared<Seen>();
    run.beforeStep = [&run, seen](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p || frame == kEnter) return;
        Set(p, var::key_ability, 1);
        if (frame == kTurn) Stick(p, -1, 0, 180);
        const double state = Get(p, var::state), available = Get(p, var::ability_available);
        const std::string sounds = run.TakeSounds();
        std::string line;
        if (state == kSlide && seen->state != kSlide) line = "slides, cooldown " + F(Get(p, var::delta_alarm, 2));
        if (state == kMove && seen->state == kSlide)
            line = "ends " + F(std::fabs(Get(p, var::x) - Get(p, var::slide_start_x))) + " from its start, length " +
                   F(Get(p, var::slide_dist));
        if (available == 1 && seen->available == 0) line = "ready again";
        if (!line.empty()) run.Line(std::to_string(frame - 1) + ": " + line + ", " + sounds);
        seen->state = state;
        seen->available = available;
    };
    // The first slide: 7 steps of 3 up to the wall, the 8th meets it; the
    // cooldown set in frame 3 runs out in frame 40's End Step (38 - 1 a
    // frame after frame 3's own).
    EXPECT_EQ(run.Run(58),
              "3: slides, cooldown 37.0000, 171.0000 11.0000 -1.0000 @432\n"
              "11: ends 21.0000 from its start, length 40.0000, 172.0000 11.0000 -1.0000\n"
              "40: ready again, 154.0000 -20.0000 -1.0000\n"
              "41: slides, cooldown 37.0000, 171.0000 11.0000 -1.0000 @432\n"
              "55: ends 42.0000 from its start, length 40.0000, silent\n");
}

}  // namespace abilities_key
