// What the player's body does with pickups, through the real start-up and
// the real player step in a running level: the held ability object, the
// magnets, the end of toxic exposure, the weapon chest, the hearts (with the
// idol, monster heart, grappling hook and basket), the heart kick, the gift
// chest, the golden skull, coins (hot coin, small wallet), keys (orb of
// spikes, iceberg) and the knockback that breaks props in the hit state.
//
// The pickups' own creation has not landed yet: the tests make bare coins,
// hearts, keys, chests and skulls and set by hand the variables the player
// reads (kick_off, spd, go_to_player, shadow, ...).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ValueConvert.h"
#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace pickups_player {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kWall = 0;            // o_swamp_solid_rock_00, 16 x 16 about its middle
constexpr int32_t kProp = 1;            // o_swamp_roots, a breakable prop
constexpr int32_t kBareShadow = 2;      // o_swamp_roots_shadow: no events, stands for a pickup's shadow
constexpr int32_t kCoin = 780, kHearth = 782, kKey = 649, kChest = 490, kGiftChest = 792;
constexpr int32_t kGoldenSkull = 773, kSkullPickup = 617, kGunView = 586, kTournamentBoxes = 412;
constexpr int32_t kAcidPuddle = 795;
constexpr int32_t kLevelGenerator = 862;
constexpr int32_t kController = 861;
constexpr double kMoveState = 289, kAbilityState = 290, kHitState = 291;
// A state whose row runs no code, so only the step's own phases act.
constexpr double kOtherState = game::row::Unused1236;
constexpr double kX = 200, kY = 150;  // where player 0 stands

std::string Fmt(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4g", d + 0.0);
    return text;
}

// The instance while it stands (not yet swept after its destruction).
CInstance* Find(double id) {
    CInstance* i = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && !i->IsMarked() ? i : nullptr;
}

double Make(CInstance* by, double x, double y, double depth, int32_t object) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object);
}

double Count(CInstance* by, int32_t object) { return script::BuiltinReal(by, by, builtin::instance_number, object); }

// point_direction as the script language has it: degrees, y down.
double Direction(double x1, double y1, double x2, double y2) {
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180 / M_PI;
    return d < 0 ? d + 360 : d;
}

// What the test's built-ins answer in the child: irandom's roll (-1: the
// engine's own), and whether Steam is up, with the achievements it was given.
inline double g_roll = -1;
inline double g_steam = 0;
inline std::vector<std::string> g_achievements;
inline BuiltinRoutine g_irandom = nullptr;
inline void Roll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_roll >= 0) {
        result.SetReal(g_roll);
        return;
    }
    g_irandom(result, self, other, argc, args);
}
inline void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_steam); }
inline void Achieve(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0);
    if (argc > 0 && args[0].GetStringText()) g_achievements.push_back(args[0].GetStringText());
}

// What one case has: the controller, the two players and what it made.
struct Ctx {
    CInstance* c = nullptr;
    CInstance* p = nullptr;  // player 0, with a pad, at (kX, kY)
    CInstance* q = nullptr;  // player 1, without a device, far off: a partner
    std::map<std::string, double> ids;
    double Id(const std::string& name) const {
        const auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }
    CInstance* Of(const std::string& name) const { return Find(Id(name)); }
};

struct Case {
    const char* name;
    std::function<void(Ctx&)> setUp;
    std::function<std::string(Ctx&)> look;
    std::string expected;
};

// A pickup as its own creation will leave it, lying still: its shadow an
// instance of its own.
double Pickup(Ctx& x, const std::string& name, int32_t object, double px, double py, double depth = -150) {
    using namespace script;
    const double id = Make(x.c, px, py, depth, object);
    CInstance* i = Find(id);
    if (!i) return -1;
    const double shadow = Make(x.c, px, py + 6, depth + 1, kBareShadow);
    for (const VariableRefEntry* v : {&var::kick_off, &var::spd, &var::dir, &var::go_to_player})
        Set(i, *v, 0);
    Set(i, var::go_to_player_id, -1);
    Set(i, var::shadow, shadow);
    x.ids[name] = id;
    x.ids[name + " shadow"] = shadow;
    return id;
}

// The per-player holdings the phases read, by player number.
const VariableRefEntry* const kHoldings[] = {
    &var::inv_magnet,       &var::artefact_small_wallet,   &var::artefact_nettle, &var::inv_idol,
    &var::artefact_monster_heart, &var::artefact_grappling_hook, &var::inv_basket, &var::inv_coins,
    &var::coins_collected,  &var::artefact_hot_coin,       &var::artefact_orb_of_spikes, &var::inv_keys,
    &var::coop_hp_received};

void Ready(CInstance* p, int32_t slot) {
    using namespace script;
    Set(p, var::x, slot == 0 ? kX : 400);
    Set(p, var::y, slot == 0 ? kY : 60);
    Set(p, var::player_pad, slot == 0 ? 0 : -1);
    Set(p, var::player_lives, 2);
    Set(p, var::player_lives_max, 3);
    Set(p, var::state, kMoveState);
    Set(p, var::skin, 0);
    Set(p, var::story_id, slot);
    Set(p, var::player_ready_to_fight, 1);
    Set(p, var::player_hit_time, 0.51);
    Set(p, var::no_damage_with_boss, 1);
    for (const VariableRefEntry* v : {&var::player_freeze, &var::jump_in_door, &var::invincible, &var::knockoff,
                                      &var::knockoff_fade, &var::knockoff_dir, &var::toxic_damage_timer,
                                      &var::hitpoints, &var::xaxis, &var::yaxis})
        Set(p, *v, 0);
    for (const VariableRefEntry* v : {&var::ability_object, &var::player_coop, &var::hit_by, &var::hit_by_player})
        Set(p, *v, -1);
    for (const VariableRefEntry* v : kHoldings) SetGlobal(*v, 0, slot);
}

// A level with two players in which each case gets one step of player 0;
// player 0 is read as player 1's step begins, right after its own.
struct PickupRun : runstatetest::LevelRun {
    std::vector<Case> cases;
    Ctx ctx;
    std::vector<std::string> calls;
    int32_t current = -1;

    explicit PickupRun(std::vector<Case> k) : cases(std::move(k)) {
        level.players = 2;
        standins::Use(harness, "tsl_Script_SendToItemsEffect");
        standins::Use(harness, "tsl_Script_AchievementSetBerserk");
        static const std::pair<int32_t, const char*> kRows[] = {
            {game::row::PlayNewSound, "sound"}, {game::row::HitPlayer, "hit"}, {game::row::GunChoose, "GunChoose"},
            {game::row::GunStats, "GunStats"}, {game::row::GunTipSelect, "GunTipSelect"},
            {game::row::GunFlashSelect, "GunFlashSelect"}};
        for (const auto& [row, name] : kRows)
            harness.WatchScript(row, [this, name = name](CInstance*, CInstance*, int argc, ScriptValue** args) {
                if (current < 0) return;
                std::string line = name;
                for (int i = 0; i < argc; ++i) line += " " + Fmt(ScriptValue_ToReal(*args[i]));
                calls.push_back(line);
            });
        harness.beforeFirstRoom = [] {
            controllerstep::Replace("irandom", Roll, &g_irandom);
            controllerstep::Replace("steam_initialised", SteamUp);
            controllerstep::Replace("steam_set_achievement", Achieve);
        };
        auto held = dtr;
        harness.WatchEvent(game::event::o_Player_Step_0, [this, held](CInstance* self, CInstance*) {
            script::SetGlobal(var::dtr, *held);
            if (current < 0 || self != PlayerIn(1)) return;
            const int32_t k = current;
            current = -1;
            harness.Report(std::string(cases[size_t(k)].name) + ": " + cases[size_t(k)].look(ctx));
        });
        beforeStep = [this](int32_t frame, CInstance* c) {
            const int32_t k = frame - enterFrame - 1;
            if (k < 0 || k >= int32_t(cases.size())) return;
            Clean(c);
            ctx = Ctx{c, PlayerIn(0), PlayerIn(1), {}};
            if (!ctx.p || !ctx.q) return harness.Report("no players");
            script::SetGlobal(var::with_keyboard, -1);
            for (const VariableRefEntry* v : {&var::t_on, &var::tournament, &var::levelend, &var::start_load_next,
                                              &var::world_number, &var::run, &var::drm_free})
                script::SetGlobal(*v, 0);
            script::SetGlobal(var::level_start, 1);
            script::SetGlobal(var::players, 2);
            Ready(ctx.p, 0);
            Ready(ctx.q, 1);
            g_roll = -1;
            g_steam = 0;
            cases[size_t(k)].setUp(ctx);
            calls.clear();
            standins::g_itemsEffects.clear();
            standins::g_berserkCalls = 0;
            g_achievements.clear();
            current = k;
        };
    }
    // What the last case left behind goes before the next is set up.
    void Clean(CInstance* c) {
        for (int32_t object : {kCoin, kHearth, kKey, kChest, kGiftChest, kGoldenSkull, kSkullPickup, kGunView,
                               kBareShadow, kWall, kProp, kTournamentBoxes, kAcidPuddle})
            controllerstep::Call(c, "instance_destroy", {double(object), 0});
        for (const auto& [name, id] : ctx.ids)
            if (name == "generator") controllerstep::Call(c, "instance_destroy", {id, 0});
    }
    // The calls of the step, joined.
    std::string Calls() const {
        std::string out;
        for (const std::string& s : calls) out += (out.empty() ? "" : ", ") + s;
        return out.empty() ? "-" : out;
    }
    std::string Expected() const {
        std::string out;
        for (const Case& k : cases) out += std::string(k.name) + ": " + k.expected + "\n";
        return out;
    }
    std::string RunCases() { return Run(enterFrame + int32_t(cases.size()) + 2); }
};

// The notices of the step: their sprites and times.
std::string Notices() {
    std::string out;
    for (const std::vector<double>& n : standins::g_itemsEffects) {
        out += out.empty() ? "" : ", ";
        for (size_t i = 0; i < n.size(); ++i) out += (i ? " " : "") + Fmt(n[i]);
    }
    return out.empty() ? "-" : out;
}

// A taken pickup: gone with its shadow, and its flash where it lay.
std::string Taken(Ctx& x, const std::string& name, double px, double py, double depth) {
    const bool gone = !x.Of(name) && !x.Of(name + " shadow");
    std::string out = gone ? "gone" : "still there";
    const double flash = script::BuiltinReal(x.c, x.c, builtin::instance_find, kGunView, 0);
    CInstance* f = Find(flash);
    if (!f) return out + ", no flash";
    using script::Get;
    return out + ", flash " + Fmt(Get(f, var::x) - px) + " " + Fmt(Get(f, var::y) - py) + " " +
           Fmt(Get(f, var::depth) - depth) + " sprite " + Fmt(Get(f, var::sprite_index));
}

std::string Lives(CInstance* p) {
    return Fmt(script::Get(p, var::player_lives)) + "/" + Fmt(script::Get(p, var::player_lives_max));
}

// ---------------------------------------------------------------------------

TEST(PlayerPickups, TheHeldObjectTheMagnetsAndTheToxicTimer) {
    std::vector<Case> cases;
    // With 3 the object sits 3 depth units behind the player; 999 pins it at -1.
    for (const double depthOffset : {3.0, 999.0})
        cases.push_back({depthOffset == 3 ? "held object, depth 3" : "held object, depth 999",
                         [depthOffset](Ctx& x) {
                             using namespace script;
                             x.ids["held"] = Make(x.c, 10, 10, 0, kBareShadow);
                             Set(x.p, var::ability_object, x.Id("held"));
                             Set(x.p, var::ability_object_offset, -7);
                             Set(x.p, var::ability_object_depth, depthOffset);
                         },
                         [depthOffset](Ctx& x) {
                             using script::Get;
                             CInstance* h = x.Of("held");
                             if (!h) return std::string("gone");
                             const double depth = Get(h, var::depth) - (depthOffset == 3 ? Get(x.p, var::depth) : 0);
                             return Fmt(Get(h, var::x) - Get(x.p, var::x)) + " " +
                                    Fmt(Get(h, var::y) - Get(x.p, var::y)) + " depth " + Fmt(depth);
                         },
                         depthOffset == 3 ? "0 -7 depth 3" : "0 -7 depth -1"});
    // A held object that went is left alone.
    cases.push_back({"held object gone",
                     [](Ctx& x) {
                         const double id = Make(x.c, 10, 10, 0, kBareShadow);
                         controllerstep::Call(x.c, "instance_destroy", {id, 0});
                         script::Set(x.p, var::ability_object, id);
                     },
                     [](Ctx& x) { return "lives " + Lives(x.p); }, "lives 2/3"});

    // Coins 49 and 50 pixels off, a moving one and one another player draws.
    struct MagnetCase {
        const char* name;
        double magnet, wallet, nettle, lives, max, tOn;
        const char* expected;
    };
    const MagnetCase magnets[] = {
        {"magnet", 1, 0, 0, 2, 3, 0, "coins 1 0 0 other; hearts 1 0"},
        {"no magnet", 0, 0, 0, 2, 3, 0, "coins 0 0 0 other; hearts 0 0"},
        {"magnet, small wallet", 1, 1, 0, 2, 3, 0, "coins 0 0 0 other; hearts 1 0"},
        {"magnet, full hearts", 1, 0, 0, 3, 3, 0, "coins 1 0 0 other; hearts 0 0"},
        {"magnet, nettle", 1, 0, 1, 2, 3, 0, "coins 1 0 0 other; hearts 0 0"},
        {"magnet, tournament", 1, 0, 0, 2, 3, 1, "coins 0 0 0 other; hearts 0 0"},
    };
    for (const MagnetCase& m : magnets)
        cases.push_back({m.name,
                         [m](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::inv_magnet, m.magnet, 0);
                             SetGlobal(var::artefact_small_wallet, m.wallet, 0);
                             SetGlobal(var::artefact_nettle, m.nettle, 0);
                             SetGlobal(var::t_on, m.tOn);
                             Set(x.p, var::player_lives, m.lives);
                             Set(x.p, var::player_lives_max, m.max);
                             Pickup(x, "c49", kCoin, kX + 49, kY);
                             Pickup(x, "c50", kCoin, kX, kY - 50);
                             Pickup(x, "moving", kCoin, kX - 30, kY);
                             if (CInstance* i = x.Of("moving")) Set(i, var::spd, 0.5);
                             Pickup(x, "other's", kCoin, kX, kY + 30);
                             if (CInstance* i = x.Of("other's")) {
                                 Set(i, var::go_to_player, 1);
                                 Set(i, var::go_to_player_id, double(x.q->id));
                             }
                             Pickup(x, "h30", kHearth, kX + 30, kY + 30);
                             Pickup(x, "h60", kHearth, kX - 60, kY);
                         },
                         [](Ctx& x) {
                             using script::Get;
                             std::string out = "coins";
                             for (const char* n : {"c49", "c50", "moving"}) {
                                 CInstance* i = x.Of(n);
                                 out += " " + (i ? Fmt(Get(i, var::go_to_player)) : std::string("gone"));
                                 if (i && Get(i, var::go_to_player) == 1 &&
                                     Get(i, var::go_to_player_id) != double(x.p->id))
                                     out += "(not mine)";
                             }
                             CInstance* o = x.Of("other's");
                             out += o && Get(o, var::go_to_player_id) == double(x.q->id) ? " other" : " taken over";
                             out += "; hearts";
                             for (const char* n : {"h30", "h60"}) {
                                 CInstance* i = x.Of(n);
                                 out += " " + (i ? Fmt(Get(i, var::go_to_player)) : std::string("gone"));
                             }
                             return out;
                         },
                         m.expected});

    // Toxic exposure ends only in area 5, once no toxic ground is underfoot.
    struct ToxicCase {
        const char* name;
        double world;
        bool puddle;
        const char* expected;
    };
    const ToxicCase toxics[] = {{"toxic, area 5, off the puddle", 5, false, "timer 0"},
                                {"toxic, area 5, on a puddle", 5, true, "timer 40"},
                                {"toxic, area 2, off the puddle", 2, false, "timer 40"}};
    for (const ToxicCase& t : toxics)
        cases.push_back({t.name,
                         [t](Ctx& x) {
                             script::SetGlobal(var::world_number, t.world);
                             script::Set(x.p, var::toxic_damage_timer, 40);
                             if (t.puddle) x.ids["puddle"] = Make(x.c, kX, kY + 4, 0, kAcidPuddle);
                         },
                         [](Ctx& x) {
                             // The puddle's own step raises the timer while stood in; only a reset shows here.
                             const double timer = script::Get(x.p, var::toxic_damage_timer);
                             return "timer " + Fmt(timer >= 40 ? 40 : timer);
                         },
                         t.expected});

    PickupRun run(std::move(cases));
    EXPECT_EQ(run.RunCases(), run.Expected());
}

}  // namespace pickups_player
