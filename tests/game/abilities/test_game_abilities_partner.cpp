// The assist's gift of a life to the co-op partner (or its X when nobody can
// take one) and the switch's new ability, gun and life maximum, through the
// move state's ability key in a running level.
//
// Every run starts the generated game through the real start-up and enters a
// running level with real players. The tables use the ability inside the
// running level's first frame, by the move state itself; the timings press the
// key and let the players' own steps, alarms and objects run frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/abilities/AbilitySupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace abilities_partner {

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

constexpr int32_t kFuserX = game::object::o_ability_fuser_x;
constexpr int32_t kAssistObject = game::object::o_ability_assist;
constexpr int32_t kItem = game::object::o_item;        // a dropped ability
constexpr int32_t kPlayerObject = game::object::o_Player;
constexpr double kAssist = 12, kSwitch = 13;
constexpr double kX = 200, kY = 120, kDepth = -7, kPartnerDepth = -60;
constexpr int32_t kEnter = 3;  // the frame the level is entered and the key pressed
constexpr int32_t kAbilityColumn = 2, kWeaponColumn = 3;  // log_locked's columns

using abilitytest::Live;
inline std::vector<CInstance*> All(int32_t object) {
    std::vector<CInstance*> all;
    for (const int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = Live(id)) all.push_back(i);
    return all;
}
using abilitytest::StaleId;
inline std::string Text(CInstance* i, const VariableRefEntry& v) {
    script::Value t;
    script::Read(i, v.slot, *t);
    if (t->Kind() == kKindString) return std::string("\"") + (t->GetStringText() ? t->GetStringText() : "") + "\"";
    return F(ScriptValue_ToReal(*t));
}

// A player at (x, y) and `depth` in the move state, at rest, with the
// ability key down and `ability` ready: cooldown 15 s with every factor 1,
// no oblivion stone, nothing held, the effect's end at rest.
inline void Ready(CInstance* p, double ability, double x = kX, double y = kY, double depth = kDepth) {
    abilitytest::ReadyHolder(p, ability, x, y, depth);
    for (const int32_t alarm : {5, 7}) Set(p, var::delta_alarm, 0, alarm);
}

// The partner: standing at (x, y) without using its ability, with its lives.
inline void Partner(CInstance* q, CInstance* giver, double x, double y, double lives, double max) {
    runstatetest::AtRestInMoveState(q, x, y);
    Set(q, var::depth, kPartnerDepth);
    Set(q, var::key_ability, 0);
    Set(q, var::player_lives, lives);
    Set(q, var::player_lives_max, max);
    Set(q, var::player_coop, double(giver->id));
}

using abilitytest::MoveStateOnce;

// A running level with real players; every PlayNewSound call is kept as
// "sound priority pitch", with the move state's line when it made it. The
// players step at the test's frame time.
struct PartnerRun : runstatetest::LevelRun {
    std::vector<std::string> sounds;
    std::function<void(CInstance* controller, CInstance* giver, CInstance* partner)> cases;
    explicit PartnerRun(int32_t players, double frameTime = 1) {
        level.players = players;
        *dtr = frameTime;
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string call;
            for (int i = 0; i < argc; ++i) call += (i ? " " : "") + F(ScriptValue_ToReal(*args[i]));
            if (const int32_t line = LineOf("tsl_Script_PlayerMoveState"); line >= 0)
                call += " @" + std::to_string(line);
            sounds.push_back(call);
        });
        auto held = dtr;
        harness.WatchEvent(game::event::o_Player_Step_0,
                           [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        setUp = [this](int32_t, CInstance* c) {
            CInstance* p = PlayerIn(0);
            if (!p || !Live(Get(p, var::player_gun))) {
                harness.Report("no player with a gun");
                return;
            }
            if (cases) cases(c, p, PlayerIn(1));
        };
    }
    void Line(const std::string& text) { harness.Report(text); }
    std::string TakeSounds() { return abilitytest::TakeSounds(sounds); }
};

// What the key left of the ability itself.
inline std::string Spent(CInstance* p) {
    return "available " + F(Get(p, var::ability_available)) + " cooldown " + F(Get(p, var::delta_alarm, 2));
}
inline std::string Lives(CInstance* p) { return F(Get(p, var::player_lives)) + "/" + F(Get(p, var::player_lives_max)); }

// The giver's own record, lives and hit.
inline void Mark(CInstance* p, double lives, double max) {
    Set(p, var::player_lives, lives);
    Set(p, var::player_lives_max, max);
    Set(p, var::hitpoints, 5);
    script::Value name("a snake");
    script::Write(p, var::killed_by_name.slot, *name);
    Set(p, var::killed_by_sprite, game::sprite::s_swamp_roots_look_1);
}
inline std::string Giver(CInstance* p) {
    return "giver " + Lives(p) + " hitpoints " + F(Get(p, var::hitpoints)) + " killed by " +
           Text(p, var::killed_by_name) + " " + F(Get(p, var::killed_by_sprite));
}

// The heart over the partner and the spirit, as the gift left them (none
// made on a refusal).
inline std::string GiftSeen(CInstance* giver, CInstance* partner) {
    const std::vector<CInstance*> views = All(game::object::o_gun_view), spirits = All(kAssistObject);
    if (views.empty() && spirits.empty()) return "no heart, no spirit";
    if (views.size() != 1 || spirits.size() != 1)
        return std::to_string(views.size()) + " hearts, " + std::to_string(spirits.size()) + " spirits";
    CInstance* v = views[0];
    CInstance* s = spirits[0];
    return "heart at the partner " + F(Get(v, var::x) - Get(partner, var::x)) + " " +
           F(Get(v, var::y) - Get(partner, var::y)) + " depth giver " + F(Get(v, var::depth) - Get(giver, var::depth)) +
           " sprite " + F(Get(v, var::sprite_index)) + "; spirit at the giver " +
           F(Get(s, var::x) - Get(giver, var::x)) + " " + F(Get(s, var::y) - Get(giver, var::y)) + " depth " +
           F(Get(s, var::depth)) + " dir " + F(Get(s, var::dir));
}

// What the held object's slot holds: an X in it (placed at its making from
// the player), and how many X stand.
inline std::string Slot(CInstance* p) {
    const std::vector<CInstance*> xs = All(kFuserX);
    CInstance* o = Live(Get(p, var::ability_object));
    std::string s = std::to_string(xs.size()) + " X";
    if (!o) return s + ", slot empty";
    s += o->objectIndex == kFuserX ? ", an X in the slot" : ", something else in the slot";
    return s + " at " + F(Get(o, var::x) - Get(p, var::x)) + " " + F(Get(o, var::y) - Get(p, var::y)) + " depth " +
           F(Get(o, var::depth) - Get(p, var::depth)) + ", kept at " + F(Get(p, var::ability_object_depth)) + " " +
           F(Get(p, var::ability_object_offset)) + ", alarm7 " + F(Get(p, var::delta_alarm, 7));
}

inline void Clear(CInstance* c) {
    for (const int32_t object : {game::object::o_gun_view, kAssistObject, kFuserX}) DestroyAll(c, object);
}

// ---------------------------------------------------------------------------
// The assist

// A giver pays one life for the partner's one: skin 2 with a point of its
// maximum while it is down to its last life and its maximum allows, else
// with a life; any other skin with a life, the last one too. Paying the last
// life leaves the killed-by record blank (" ", -1). Every gift zeroes the
// giver's hit, raises the partner by one (its maximum untouched), pops the
// heart up 15 over the partner at the giver's depth - 10, sends the spirit
// off from the giver at depth -500 towards the partner, and plays 168. The
// slot and the effect's end stay as they were, the cooldown spent in full.
TEST(Assist, TheGiverPaysALifeOrSkin2AMaximumAndThePartnerGainsOne) {
    struct GiftCase {
        double skin, lives, max;
        const char* giver;  // what the giver is left with
    };
    const char* kKept = "killed by \"a snake\" 77.0000";
    const char* kBlank = "killed by \" \" -1.0000";
    const std::vector<GiftCase> cases = {
        {2, 3, 4, "2.0000/4.0000"}, {2, 2, 5, "1.0000/5.0000"}, {2, 1, 3, "1.0000/2.0000"}, {2, 1, 1, "0.0000/1.0000"},
        {0, 3, 4, "2.0000/4.0000"}, {0, 2, 5, "1.0000/5.0000"}, {0, 1, 3, "0.0000/3.0000"}, {0, 1, 1, "0.0000/1.0000"},
    };
    const auto last = [](const GiftCase& g) { return g.lives == 1 && !(g.skin == 2 && g.max > 1); };
    PartnerRun run(2);
    run.cases = [&](CInstance* c, CInstance* p, CInstance* q) {
        if (!q) return run.Line("no partner");
        for (const GiftCase& g : cases) {
            Clear(c);
            Ready(p, kAssist);
            Set(p, var::skin, g.skin);
            Mark(p, g.lives, g.max);
            Partner(q, p, kX + 60, kY, 1, 3);
            Set(p, var::player_coop, double(q->id));
            // An X of an earlier refusal still shows: a gift leaves it be.
            Set(p, var::ability_object, Make(c, kFuserX, kX, kY));
            Set(p, var::delta_alarm, 13, 7);
            MoveStateOnce(p);
            CInstance* held = Live(Get(p, var::ability_object));
            run.Line("skin " + F(g.skin) + " " + F(g.lives) + "/" + F(g.max) + ": " + Giver(p) + ", partner " +
                     Lives(q) + "; " + GiftSeen(p, q) + "; " + Spent(p) + ", the X " +
                     (held && held->objectIndex == kFuserX ? "kept" : "lost") + ", alarm7 " +
                     F(Get(p, var::delta_alarm, 7)) + ", " + run.TakeSounds());
        }
    };
    std::vector<std::string> expected;
    for (const GiftCase& g : cases)
        expected.push_back("skin " + F(g.skin) + " " + F(g.lives) + "/" + F(g.max) + ": giver " + g.giver +
                           " hitpoints 0.0000 " + (last(g) ? kBlank : kKept) +
                           ", partner 2.0000/3.0000; heart at the partner 0.0000 -15.0000 depth giver -10.0000 sprite "
                           "3062.0000; spirit at the giver 0.0000 0.0000 depth -500.0000 dir 0.0000; available 0.0000 "
                           "cooldown 900.0000, the X kept, alarm7 13.0000, 168.0000 -14.0000 -1.0000 @852");
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// The spirit sets off towards the partner wherever it stands (the same
// point: 0; straight below: 270), and the heart pops up over the partner
// however far; a partner one below its maximum ends at it, one far below
// gains one only.
TEST(Assist, TheSpiritFliesTowardsThePartnerAndTheHeartPopsUpOverIt) {
    struct WhereCase {
        const char* name;
        double dx, dy, lives, max;
    };
    const std::vector<WhereCase> cases = {
        {"to the right", 60, 0, 2, 3},   {"straight below", 0, 40, 1, 3},  {"straight above", 0, -40, 1, 3},
        {"to the left", -150, 0, 1, 3},  {"on the same point", 0, 0, 1, 3}, {"up and right", 40, -30, 5, 99},
        {"far down left", -190, 140, 1, 2},
    };
    PartnerRun run(2);
    run.cases = [&](CInstance* c, CInstance* p, CInstance* q) {
        if (!q) return run.Line("no partner");
        for (const WhereCase& w : cases) {
            Clear(c);
            Ready(p, kAssist);
            Set(p, var::skin, 0);
            Mark(p, 3, 3);
            Partner(q, p, kX + w.dx, kY + w.dy, w.lives, w.max);
            Set(p, var::player_coop, double(q->id));
            MoveStateOnce(p);
            run.Line(std::string(w.name) + ": partner " + Lives(q) + "; " + GiftSeen(p, q) + "; " + run.TakeSounds());
        }
    };
    std::vector<std::string> expected;
    for (const WhereCase& w : cases) {
        const double dir = std::fmod(std::atan2(-w.dy, w.dx) * 180 / M_PI + 360, 360);
        expected.push_back(std::string(w.name) + ": partner " + F(w.lives + 1) + "/" + F(w.max) +
                           "; heart at the partner 0.0000 -15.0000 depth giver -10.0000 sprite 3062.0000; spirit at "
                           "the giver 0.0000 0.0000 depth -500.0000 dir " + F(dir) +
                           "; 168.0000 -14.0000 -1.0000 @852");
    }
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// Nobody to take the life (no partner, a dead one, a full one, an id that
// names nothing standing or no instance at all): nothing is paid or given;
// the X replaces whatever the slot held (a stale id destroys nothing), made
// at the player 2 in front of it and kept 3 behind on its y, for a second;
// sound 169; the cooldown spent in full.
TEST(Assist, WithNobodyToTakeALifeTheXShowsAndTheCooldownRunsInFull) {
    using P = CInstance*;
    struct RefusalCase {
        const char* name;
        double lives, max;                         // the partner's
        std::function<double(P c, P q)> coop;      // the giver's player_coop
        std::function<double(P c)> held;           // what the slot held
    };
    const auto partner = [](P, P q) { return double(q->id); };
    const auto nothing = [](P) { return -1.0; };
    const auto anX = [](P c) { return Make(c, kFuserX, kX, kY); };
    const auto stale = [](P c) { return StaleId(c); };
    const std::vector<RefusalCase> cases = {
        {"no partner", 1, 3, [](P, P) { return -1.0; }, nothing},
        {"the partner dead", 0, 3, partner, anX},
        {"the partner within the epsilon of 0 lives", 0.000005, 3, partner, stale},
        {"the partner at its maximum", 3, 3, partner, nothing},
        {"the partner within the epsilon of its maximum", 2.999995, 3, partner, anX},
        {"the partner above its maximum", 4, 3, partner, nothing},
        {"a partner id that names nothing standing", 1, 3, [](P c, P) { return StaleId(c); }, anX},
        {"an object's index for an id", 1, 3, [](P, P) { return double(kPlayerObject); }, nothing},
    };
    PartnerRun run(2);
    run.cases = [&](CInstance* c, CInstance* p, CInstance* q) {
        if (!q) return run.Line("no partner");
        for (const RefusalCase& r : cases) {
            Clear(c);
            Ready(p, kAssist);
            Set(p, var::skin, 2);
            Mark(p, 3, 4);
            Partner(q, p, kX + 60, kY, r.lives, r.max);
            Set(p, var::player_coop, r.coop(c, q));
            Set(p, var::ability_object, r.held(c));
            Set(p, var::delta_alarm, 13, 7);
            MoveStateOnce(p);
            run.Line(std::string(r.name) + ": " + Giver(p) + ", partner " + Lives(q) + "; " + GiftSeen(p, q) + "; " +
                     Slot(p) + "; " + Spent(p) + ", " + run.TakeSounds());
        }
    };
    std::vector<std::string> expected;
    for (const RefusalCase& r : cases)
        expected.push_back(std::string(r.name) + ": giver 3.0000/4.0000 hitpoints 5.0000 killed by \"a snake\" "
                           "77.0000, partner " + F(r.lives) + "/" + F(r.max) + "; no heart, no spirit; 1 X, an X in "
                           "the slot at 0.0000 0.0000 depth -2.0000, kept at 3.0000 0.0000, alarm7 60.0000; available "
                           "0.0000 cooldown 900.0000, 169.0000 -14.0000 -1.0000 @866");
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// Alone in the level: the key shows the X, which the player's alarm 7 takes
// away a second later (in the End Step of frame 3 + 60 / dtr - 1); the held
// key does nothing meanwhile, the cooldown running.
TEST(Assist, TheXGoesASecondLaterAtFrameTimes1And2) {
    for (const double dtr : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + F(dtr));
        PartnerRun run(1, dtr);
        run.cases = [](CInstance*, CInstance* p, CInstance*) {
            Ready(p, kAssist);
            Mark(p, 3, 3);
            // On the keyboard: the player's step then keeps the X on it.
            SetGlobal(var::with_keyboard, 0);
        };
        auto seen = std::make_shared<std::string>();
        run.beforeStep = [&run, seen](int32_t frame, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (!p || frame == kEnter) return;
            const std::vector<CInstance*> xs = All(kFuserX);
            std::string now = xs.empty() ? "no X" : std::to_string(xs.size()) + " X";
            if (CInstance* o = Live(Get(p, var::ability_object)))
                now += " on the player " + F(Get(o, var::x) - Get(p, var::x)) + " " +
                       F(Get(o, var::y) - Get(p, var::y)) + " depth " + F(Get(o, var::depth) - Get(p, var::depth));
            now += ", lives " + Lives(p);
            if (now == *seen) return;
            *seen = now;
            const std::string sounds = run.TakeSounds();
            run.Line(std::to_string(frame - 1) + ": " + now + (sounds == "silent" ? "" : ", " + sounds));
        };
        const int32_t gone = kEnter + int32_t(60 / dtr) - 1;
        EXPECT_EQ(run.Run(gone + 4), "3: 1 X on the player 0.0000 0.0000 depth 3.0000, lives 3.0000/3.0000, 169.0000 "
                                     "-14.0000 -1.0000 @866\n" +
                                         std::to_string(gone) + ": no X, lives 3.0000/3.0000\n");
    }
}

// Through the running level: a giver who paid its last life stays in the
// move state for the step of the gift and is in the die state from the
// next; skin 2 paying with its maximum lives on. The partner keeps its
// extra life, and the spirit heads for it.
TEST(Assist, AGiverWhoPaidItsLastLifeDiesOnItsNextStep) {
    struct DeathCase {
        double skin, lives, max;
        const char* expected;
    };
    const std::vector<DeathCase> cases = {
        {0, 1, 3,
         "3: giver 0.0000/3.0000 state 289, partner 2.0000/3.0000 state 289, spirit heading for the partner\n"
         "4: giver 0.0000/3.0000 state 292, partner 2.0000/3.0000 state 289, spirit heading for the partner\n"},
        {2, 1, 1,
         "3: giver 0.0000/1.0000 state 289, partner 2.0000/3.0000 state 289, spirit heading for the partner\n"
         "4: giver 0.0000/1.0000 state 292, partner 2.0000/3.0000 state 289, spirit heading for the partner\n"},
        {2, 1, 3,
         "3: giver 1.0000/2.0000 state 289, partner 2.0000/3.0000 state 289, spirit heading for the partner\n"
         "4: giver 1.0000/2.0000 state 289, partner 2.0000/3.0000 state 289, spirit heading for the partner\n"},
    };
    for (const DeathCase& d : cases) {
        SCOPED_TRACE("skin " + F(d.skin) + " " + F(d.lives) + "/" + F(d.max));
        PartnerRun run(2);
        run.cases = [&d](CInstance*, CInstance* p, CInstance* q) {
            if (!q) return;
            Ready(p, kAssist);
            Set(p, var::skin, d.skin);
            Mark(p, d.lives, d.max);
            Partner(q, p, kX + 80, kY + 60, 1, 3);
            Set(p, var::player_coop, double(q->id));
        };
        run.beforeStep = [&run](int32_t frame, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            CInstance* q = run.PlayerIn(1);
            if (!p || !q || frame == kEnter || frame > kEnter + 2) return;
            Set(p, var::key_ability, 0);
            const std::vector<CInstance*> spirits = All(kAssistObject);
            std::string spirit = std::to_string(spirits.size()) + " spirits";
            if (spirits.size() == 1) {
                CInstance* s = spirits[0];
                const double towards = script::BuiltinReal(s, s, builtin::point_direction, Get(s, var::x),
                                                           Get(s, var::y), Get(q, var::x), Get(q, var::y));
                spirit = std::fabs(towards - Get(s, var::dir)) < 0.01 ? "spirit heading for the partner"
                                                                      : "spirit heading " + F(Get(s, var::dir));
            }
            run.Line(std::to_string(frame - 1) + ": giver " + Lives(p) + " state " +
                     std::to_string(int32_t(Get(p, var::state))) + ", partner " + Lives(q) + " state " +
                     std::to_string(int32_t(Get(q, var::state))) + ", " + spirit);
        };
        EXPECT_EQ(run.Run(kEnter + 3), d.expected);
    }
}

// ---------------------------------------------------------------------------
// The switch

using abilitytest::GeneratorAt;
inline void Seed(CInstance* i, double stream) { script::ScriptReal(i, i, game::row::InitiateGenerator, stream); }

// The run's ability pool as the test wants it.
inline void SetPool(CInstance* c, const std::vector<double>& ids) {
    const double list = GetGlobal(var::abilities_available);
    script::BuiltinReal(c, c, builtin::ds_list_clear, list);
    for (const double id : ids) script::BuiltinReal(c, c, builtin::ds_list_add, list, id);
}
// The collection log keeps every ability locked or none, and every gun
// locked but `openGuns`.
inline void Lock(CInstance* p, bool abilities, const std::vector<double>& openGuns, bool guns) {
    script::Value grid, r;
    script::ReadGlobal(var::log_locked.slot, *grid);
    for (int32_t a = 0; a < 14; ++a)
        script::Builtin(p, p, r, builtin::ds_grid_set, grid, kAbilityColumn, a, abilities ? 1 : 0);
    for (double w = 0; w <= 56; ++w) {
        bool open = !guns;
        for (const double g : openGuns) open = open || g == w;
        const double row = script::ScriptReal(p, p, game::row::WeaponLogNumber, w);
        script::Builtin(p, p, r, builtin::ds_grid_set, grid, kWeaponColumn, row, open ? 0 : 1);
    }
}
// The picks the switch should make from the player's generator as it stands.
inline std::pair<double, double> Picks(CInstance* p) {
    script::Value pool, areas, loops;
    script::ReadGlobal(var::abilities_available.slot, *pool);
    script::ReadGlobal(var::area_abilities.slot, *areas);
    script::ReadGlobal(var::loop_abilities.slot, *loops);
    const double ability = script::ScriptReal(p, p, game::row::PickByProbability, pool, -1, areas, loops, 2);
    const double weapon = script::ScriptReal(p, p, game::row::PickEnigmaWeapon, Get(p, var::gun));
    return {ability, weapon};
}
// Every count of the collection log's rows.
inline double LogCounts(CInstance* c) {
    double sum = 0;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < 80; ++k) sum += Get(c, var::col_count, script::Element(row, k));
    return sum;
}
inline void ZeroLog(CInstance* c) {
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < 80; ++k) Set(c, var::col_count, 0, script::Element(row, k));
}
// The player takes the gun as from a pickup's quiet take.
inline void Arm(CInstance* p, double weapon) {
    script::Value r;
    script::Script(p, p, r, game::row::SwitchItemActions, 600 + weapon, double(p->id), 1);
}

// The two icons the switch made, left then right, from the player: where,
// how deep, and what they show (`own`: an icon's picture of its own).
inline std::string Icons(CInstance* p, double heldOutline, double own) {
    const std::vector<CInstance*> views = All(game::object::o_gun_view);
    if (views.size() != 2) return std::to_string(views.size()) + " icons";
    std::string s;
    for (CInstance* v : views) {
        const double sprite = Get(v, var::sprite_index);
        s += (s.empty() ? "icons " : ", ") + F(Get(v, var::x) - Get(p, var::x)) + " " +
             F(Get(v, var::y) - Get(p, var::y)) + " depth " + F(Get(v, var::depth) - Get(p, var::depth)) + " " +
             (sprite == heldOutline                     ? "the held gun's outline"
              : sprite == Get(p, var::ability_sprite) ? "the ability's sprite"
              : sprite == own                           ? "its own picture"
                                                        : "sprite " + F(sprite));
    }
    return s;
}

// A switch takes the ability the pool draws on the player's own seeded
// generator (no draw and no take when nothing can pass: the switch stays,
// shown in the right icon), on the cooldown this use started, with its
// readiness taken back; it raises a maximum below 99 by one (98 to 99; 99,
// 120 and a hair below 99 stay), takes the gun the enigma's pick draws next
// (never the same; the log's locks in an ordinary run; the pistol when they
// lock every gun), ready to fire; the left icon shows the new gun's outline
// (its own picture when the held gun is gone), the right one the ability's
// sprite, 10 to either side, 15 up and 10 in front. Nothing is dropped or
// counted; the lives stay; sound 170.
TEST(Switch, ANewAbilityAndGunFromTheSeededPicksAndOneMoreLifeOfMaximumUpTo99) {
    struct SwitchCase {
        const char* name;
        double run, max;
        std::vector<double> pool;
        bool abilitiesLocked, gunsLocked;
        std::vector<double> openGuns;
        bool gunGone;
        const char* expected;
    };
    // Every ability but the switch held and the assist, which wants a partner.
    std::vector<double> every;
    for (double a = 800; a <= 811; ++a) every.push_back(a);
    const char* kDrawn = "ability as drawn, sprite changed, gun as drawn";
    const std::vector<SwitchCase> cases = {
        {"98", 1, 98, every, false, false, {}, false, kDrawn},
        {"99", 1, 99, every, false, false, {}, false, kDrawn},
        {"120", 1, 120, every, false, false, {}, false, kDrawn},
        {"a hair below 99", 1, 98.999995, every, false, false, {}, false, kDrawn},
        {"only the icicle in the pool", 1, 3, {803}, false, false, {}, false,
         "ability 3.0000 as drawn, sprite changed, gun as drawn"},
        {"every ability locked in an ordinary run", 0, 3, every, true, false, {}, false,
         "nothing drawn: ability 13.0000, sprite kept, gun as drawn"},
        {"every ability locked in a seeded run", 1, 3, every, true, false, {}, false, kDrawn},
        {"only the gun 30 open in the log", 0, 3, every, false, true, {30}, false,
         "ability as drawn, sprite changed, gun 30.0000 as drawn"},
        {"every gun locked in the log", 0, 3, every, false, true, {}, false,
         "ability as drawn, sprite changed, gun 0.0000 as drawn"},
        {"the held gun gone", 1, 3, every, false, false, {}, true, kDrawn},
    };
    PartnerRun run(1);
    run.cases = [&](CInstance* c, CInstance* p, CInstance*) {
        CInstance* fresh = Live(Make(c, game::object::o_gun_view, 0, 0));
        if (!fresh) return run.Line("no icon");
        const double ownPicture = Get(fresh, var::sprite_index);
        double seed = 41;
        for (const SwitchCase& k : cases) {
            Clear(c);
            DestroyAll(c, kItem);
            SetGlobal(var::run, k.run);
            SetGlobal(var::world_number, 0);
            SetGlobal(var::loop_number, 1);
            SetPool(c, k.pool);
            Lock(p, k.abilitiesLocked, k.openGuns, k.gunsLocked);
            // The gun 15 and the switch, as quiet takes leave them.
            Arm(p, 15);
            script::Value r;
            script::Script(p, p, r, game::row::SwitchItemActions, 813, double(p->id), 1);
            Ready(p, kSwitch);
            Set(p, var::player_lives, 2);
            Set(p, var::player_lives_max, k.max);
            ZeroLog(c);
            CInstance* gun = Live(Get(p, var::player_gun));
            if (gun) {
                Set(gun, var::cooldown_end, 0);
                Set(gun, var::bullets, 3);
            }
            const double oldOutline = gun ? Get(gun, var::outline) : -1;
            const double oldSprite = Get(p, var::ability_sprite);
            // What the picks draw from this seed, then the seed again for the switch.
            Seed(p, ++seed);
            const std::pair<double, double> drawn = Picks(p);
            const int64_t after = GeneratorAt(p);
            Seed(p, seed);
            if (k.gunGone) script::BuiltinReal(c, c, builtin::instance_destroy, Get(p, var::player_gun));
            MoveStateOnce(p);

            gun = Live(Get(p, var::player_gun));
            const double ability = Get(p, var::ability), weapon = Get(p, var::gun);
            std::string line = std::string(k.name) + ": max " + F(Get(p, var::player_lives_max)) + ", ";
            if (drawn.first == -1)
                line += "nothing drawn: ability " + F(ability);
            else
                line += "ability " + (k.pool.size() == 1 ? F(ability) + " " : "") +
                        (ability + 800 == drawn.first ? "as drawn" : "not as drawn " + F(drawn.first));
            line += std::string(", sprite ") + (Get(p, var::ability_sprite) == oldSprite ? "kept" : "changed");
            line += ", gun " + (k.gunsLocked ? F(weapon) + " " : "") +
                    (weapon == drawn.second && weapon != 15 ? "as drawn" : "not as drawn " + F(drawn.second));
            run.Line(line);
            const bool ready = gun && Get(gun, var::cooldown_end) == 1 && Get(gun, var::bullets) == 0;
            run.Line("  " + Icons(p, gun ? Get(gun, var::outline) : -2, ownPicture) + "; outline " +
                     (!gun ? "none" : Get(gun, var::outline) != oldOutline ? "new" : "the old") + ", gun " +
                     (ready ? "ready" : "not ready") + "; lives " + F(Get(p, var::player_lives)) + ", " + Spent(p) +
                     ", generator " + (GeneratorAt(p) == after ? "as the picks left it" : "elsewhere") + "; " +
                     std::to_string(All(kItem).size()) + " dropped, log counts " + F(LogCounts(c)) + ", " +
                     run.TakeSounds());
        }
    };
    std::vector<std::string> expected;
    for (const SwitchCase& k : cases) {
        const double max = k.max < 99 - 0.00001 ? k.max + 1 : k.max;
        expected.push_back(std::string(k.name) + ": max " + F(max) + ", " + k.expected);
        expected.push_back(std::string("  icons -10.0000 -15.0000 depth -10.0000 ") +
                           (k.gunGone ? "its own picture" : "the held gun's outline") +
                           ", 10.0000 -15.0000 depth -10.0000 the ability's sprite; outline " +
                           (k.gunGone ? "none, gun not ready" : "new, gun ready") + "; lives 2.0000, available 0.0000 "
                           "cooldown 900.0000, generator as the picks left it; 0 dropped, log counts 0.0000, 170.0000 "
                           "-14.0000 -1.0000 @895");
    }
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// Through the running level: the held key finds the switch's new ability
// unusable until the switch's own cooldown has run out (the ready sound
// then), and uses it the step after (the bubble, the only one in the pool).
// At frame times 1 and 2.
TEST(Switch, TheNewAbilityWaitsOutTheSwitchsCooldownThenTheHeldKeyUsesIt) {
    for (const double dtr : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + F(dtr));
        PartnerRun run(1, dtr);
        run.cases = [](CInstance* c, CInstance* p, CInstance*) {
            SetGlobal(var::run, 1);
            SetPool(c, {801});
            Ready(p, kSwitch);
            Set(p, var::ability_cooldown, 0.2);  // 12 steps
            Seed(p, 5);
        };
        auto seen = std::make_shared<std::string>();
        run.beforeStep = [&run, seen](int32_t frame, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (!p || frame == kEnter) return;
            const std::string now = "ability " + F(Get(p, var::ability)) + " available " +
                                    F(Get(p, var::ability_available));
            const std::string sounds = run.TakeSounds();
            if (now == *seen && sounds == "silent") return;
            *seen = now;
            run.Line(std::to_string(frame - 1) + ": " + now + (sounds == "silent" ? "" : ", " + sounds));
        };
        // The switch's 12 steps run out in the End Step of frame 3 + 12 / dtr - 1;
        // the bubble's own cooldown (ability_cooldown as the take set it) follows.
        const int32_t ready = kEnter + int32_t(12 / dtr) - 1;
        EXPECT_EQ(run.Run(ready + 3), "3: ability 1.0000 available 0.0000, 170.0000 -14.0000 -1.0000 @895\n" +
                                          std::to_string(ready) +
                                          ": ability 1.0000 available 1.0000, 154.0000 -20.0000 -1.0000\n" +
                                          std::to_string(ready + 1) +
                                          ": ability 1.0000 available 0.0000, 157.0000 -14.0000 -1.0000 @463\n");
    }
}

}  // namespace abilities_partner
