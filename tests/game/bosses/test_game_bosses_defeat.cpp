// The end of the swamp and graveyard bosses in a running level: what each
// defeat bursts the boss into, the rewards of the players who came through
// unhurt, the loot from the boss's seeded generator, the kill in the boss
// log, the daily score, the unlock and the achievements; and the graveyard
// boss's drops flying their arc to a splat, at both frame times and paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace bosses_defeat {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;

constexpr int32_t kSwampBoss = game::object::o_swamp_boss;
constexpr int32_t kSwampShadow = game::object::o_swamp_boss_shadow;
constexpr int32_t kTongue = game::object::o_swamp_boss_tongue;
constexpr int32_t kTongueTip = game::object::o_swamp_boss_tongue_tip;
constexpr int32_t kSwampDrop = game::object::o_swamp_boss_drop;
constexpr int32_t kLightSpot = game::object::o_swamp_boss_light_spot;
constexpr int32_t kDarkSpot = game::object::o_swamp_boss_dark_spot;
constexpr int32_t kDieSplash = game::object::o_swamp_boss_die_splash;
constexpr int32_t kBodyPart = game::object::o_swamp_boss_body_part;
constexpr int32_t kBodyPartShadow = game::object::o_swamp_boss_body_part_shadow;
constexpr int32_t kGraveBoss = game::object::o_graveyard_boss;
constexpr int32_t kGraveDrop = game::object::o_graveyard_boss_drop;
constexpr int32_t kSplat = game::object::o_graveyard_boss_splat;
constexpr int32_t kGravePart = game::object::o_graveyard_boss_part;
constexpr int32_t kExplosionPart = game::object::o_graveyard_boss_explosion_part;
constexpr int32_t kGraveSplash = game::object::o_graveyard_boss_spash;
constexpr int32_t kBump = game::object::o_graveyard_boss_bump;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2
constexpr double kBx = 240, kBy = 150;

using gametest::Find;
using gametest::Make;
inline void Sweep(CInstance* by, int32_t object) { script::BuiltinReal(by, by, builtin::instance_destroy, object); }
inline std::vector<CInstance*> Live(int32_t object) {
    std::vector<CInstance*> found;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) found.push_back(i);
    return found;
}
using gametest::Arg;
using gametest::Text;
using gametest::Number;

// The Steam library as a test sets it: initialised or not, and what was set.
inline double g_steam = 0;
inline std::vector<std::string> g_achievements;
inline void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_steam); }
inline void Achieve(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0);
    if (argc > 0 && args[0].GetStringText()) g_achievements.push_back(args[0].GetStringText());
}

// One player's part of a case.
struct Hero {
    double unhurt = 1, lives = 1, max = 1, rubies = 0;
};

// One defeat: the players, the run, the boss's strength and killer.
struct RewardCase {
    const char* name = "";
    Hero heroes[3];
    double buckets = 0;
    double bossLevel = 0;
    int32_t killer = -1;  // a player slot; -1 none; -2 a live non-player; -3 a gone instance
    double run = 0;
    double steam = 0, drmFree = 0;
    double seed = 7;
    double points = 30;
};

// What the defeat called out, as "row args" lines.
struct Calls {
    bool on = false;
    std::vector<std::string> loot, icons, sounds;
    int32_t ace = 0, berserk = 0;
    bool bossLiveAtLoot = false;
    CInstance* boss = nullptr;
};

inline std::string Args(int argc, ScriptValue** args, std::initializer_list<int> which) {
    std::string s;
    for (int i : which) s += (s.empty() ? "" : " ") + Num(Arg(argc, args, i));
    return s;
}

// A running level with three players in which each case, a frame apart,
// makes a boss with its companions, lets the boss's alarm run the defeat and
// reports what came of it.
struct DefeatRun : runstatetest::LevelRun {
    Calls calls;
    int32_t boss = kSwampBoss;
    int32_t alarmRow = game::row::SwampBossAlarm4;
    std::vector<RewardCase> cases;
    std::function<void(const RewardCase&, CInstance* controller, double bossId)> report;

    DefeatRun() {
        level.players = 3;
        harness.beforeFirstRoom = [] {
            controllerstep::Replace("steam_initialised", SteamUp);
            controllerstep::Replace("steam_set_achievement", Achieve);
        };
        harness.WatchScript(game::row::DropLoot, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (!calls.on) return;
            const int kind = argc > 6 && args[6] ? args[6]->Kind() : kKindReal;
            calls.loot.push_back(Args(argc, args, {0, 1, 2, 3, 4, 5}) + " dir " +
                                 (kind == kKindUndefined || kind == kKindUnset ? "any" : "set") + " " +
                                 Args(argc, args, {7}) + " at " + Num(Arg(argc, args, 8) - kBx) + " " +
                                 Num(Arg(argc, args, 9) - kBy) + " by " + Args(argc, args, {10}));
            calls.bossLiveAtLoot = !gameharness::LiveInstances(boss).empty();
        });
        harness.WatchScript(game::row::SendToItemsEffect, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (calls.on) calls.icons.push_back(Args(argc, args, {0, 1, 2, 3, 4}));
        });
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (calls.on) calls.sounds.push_back("new " + Args(argc, args, {0, 1, 2}));
        });
        harness.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (calls.on) calls.sounds.push_back("play " + Args(argc, args, {0, 1, 2, 3}));
        });
        harness.WatchScript(game::row::AchievementSetAce, [this](CInstance*, CInstance*, int, ScriptValue**) {
            if (calls.on) ++calls.ace;
        });
        harness.WatchScript(game::row::AchievementSetBerserk, [this](CInstance*, CInstance*, int, ScriptValue**) {
            if (calls.on) ++calls.berserk;
        });
        beforeStep = [this](int32_t frame, CInstance* c) {
            const int32_t k = frame - enterFrame - 1;
            if (k < 0 || k >= int32_t(cases.size())) return;
            RunCase(cases[size_t(k)], c);
        };
    }

    void RunCase(const RewardCase& rc, CInstance* c) {
        // What an earlier case left would be counted again.
        for (int32_t object : {kSwampDrop, kLightSpot, kDarkSpot, kDieSplash, kBodyPart, kBodyPartShadow, kGraveDrop,
                               kSplat, kGravePart, kExplosionPart, kGraveSplash, kSmoke, kSwampBoss, kGraveBoss})
            Sweep(c, object);
        for (int32_t slot = 0; slot < 3; ++slot) {
            CInstance* p = PlayerIn(slot);
            if (!p) return harness.Report(std::string(rc.name) + " = no players");
            Set(p, var::no_damage_with_boss, rc.heroes[slot].unhurt);
            Set(p, var::player_lives, rc.heroes[slot].lives);
            Set(p, var::player_lives_max, rc.heroes[slot].max);
            Set(p, var::story_id, slot);
            SetGlobal(var::inv_ruby, rc.heroes[slot].rubies, slot);
            script::SetOf(game::object::o_MainController, var::daily_mp, slot + 2, slot);
        }
        SetGlobal(var::inv_bucket, rc.buckets);
        SetGlobal(var::run, rc.run);
        SetGlobal(var::drm_free, rc.drmFree);
        SetGlobal(var::seed, rc.seed);
        g_steam = rc.steam;
        g_achievements.clear();
        script::SetOf(game::object::o_MainController, var::daily_score, 100);
        // The boss log as the collection log makes it, unless a case before made it.
        if (!madeLog_) {
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t column = 0; column < 6; ++column) Set(c, var::col_boss, 3, script::Element(row, column));
            madeLog_ = true;
        }
        const double kills0 = GetOf(game::object::o_MainController, var::col_boss, script::Element(1, 0));
        const double kills1 = GetOf(game::object::o_MainController, var::col_boss, script::Element(1, 1));

        const double id = Make(c, boss, kBx, kBy, -kBy);
        CInstance* b = Find(id);
        if (!b) return harness.Report(std::string(rc.name) + " = no boss");
        script::Value r;
        script::Script(b, b, r, game::row::InitiateGenerator, 10000 + 100 * (boss == kSwampBoss ? 1 : 2));
        Set(b, var::boss_level, rc.bossLevel);
        Set(b, var::enemy_points, rc.points);
        double killer = -1;
        if (rc.killer >= 0) killer = PlayerIn(rc.killer)->id;
        if (rc.killer == -2) killer = Make(c, kBump, 0, 0);
        if (rc.killer == -3) {
            killer = Make(c, kBump, 0, 0);
            script::BuiltinReal(c, c, builtin::instance_destroy, killer);
        }
        Set(b, var::killed_by, killer);
        const double shadow = Make(c, kSwampShadow, kBx, kBy);
        Set(b, var::shadow, shadow);
        const double tongue = Make(c, kTongue, kBx, kBy), tip = Make(c, kTongueTip, kBx, kBy);
        if (boss == kSwampBoss) {
            Set(b, var::tongue, tongue);
            Set(b, var::tongue_tip, tip);
        }
        // The splash takes the boss's depth, which its own Create set.
        harness.Report(std::string(rc.name) + " boss depth = " + Num(Get(b, var::depth)));
        calls = Calls{};
        calls.on = true;
        script::Script(b, b, r, alarmRow);
        calls.on = false;
        const std::string n = rc.name;
        harness.Report(n + " boss left = " + Num(double(gameharness::LiveInstances(boss).size())));
        const auto gone = [c](double i) { return Num(!script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, i))); };
        harness.Report(n + " companions gone = " + gone(shadow) + " " + gone(tongue) + " " + gone(tip));
        std::string lives;
        for (int32_t slot = 0; slot < 3; ++slot) lives += Num(Get(PlayerIn(slot), var::player_lives_max)) + " ";
        harness.Report(n + " lives max = " + lives);
        std::string icons;
        for (const std::string& s : calls.icons) icons += s + "; ";
        harness.Report(n + " icons = " + icons);
        harness.Report(n + " ace = " + Num(calls.ace) + ", berserk = " + Num(calls.berserk));
        harness.Report(n + " loot calls = " + Num(double(calls.loot.size())));
        if (!calls.loot.empty()) harness.Report(n + " loot = " + calls.loot[0]);
        harness.Report(n + " boss live at loot = " + Num(calls.bossLiveAtLoot));
        std::string sounds;
        for (const std::string& s : calls.sounds) sounds += s + "; ";
        harness.Report(n + " sounds = " + sounds);
        harness.Report(n + " kills = " +
                       Num(GetOf(game::object::o_MainController, var::col_boss, script::Element(1, 0)) - kills0) + " " +
                       Num(GetOf(game::object::o_MainController, var::col_boss, script::Element(1, 1)) - kills1));
        harness.Report(n + " daily score = " + Num(GetOf(game::object::o_MainController, var::daily_score)));
        std::string achievements;
        for (const std::string& s : g_achievements) achievements += s + " ";
        harness.Report(n + " achievements = " + achievements);
        harness.Report(n + " shake = " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f)));
        if (report) report(rc, c, id);
    }

private:
    bool madeLog_ = false;
};

// The cases both defeats share: who was hurt, rubies and their cap, buckets,
// strength, the killer and the daily run, Steam and the store.
inline std::vector<RewardCase> RewardCases() {
    std::vector<RewardCase> cases;
    // One of three hurt: the other two get their rubies (10 + 5 reaches 15:
    // berserk; 95 + 6 stops at 99), nobody gets the bucket bonus or ace.
    RewardCase a;
    a.name = "hurt";
    a.heroes[0] = {1, 1, 10, 5};
    a.heroes[1] = {1, 2, 95, 6};
    a.heroes[2] = {0, 1, 3, 4};
    a.buckets = 2;
    a.bossLevel = 1;
    a.killer = 1;
    a.run = 2;
    a.steam = 1;
    cases.push_back(a);
    // Nobody hurt: 10 + 4 is 14, no berserk; a dead hero and a hero without
    // rubies get nothing but keep the fight flawless; two buckets double the
    // items and artefacts; the icons of the buckets go to every player.
    RewardCase b;
    b.name = "flawless";
    b.heroes[0] = {1, 1, 10, 4};
    b.heroes[1] = {1, 0, 5, 3};
    b.heroes[2] = {1, 1, 7, 0};
    b.buckets = 2;
    b.bossLevel = 2;
    b.killer = 0;
    b.run = 0;
    b.steam = 1;
    cases.push_back(b);
    // Flawless without buckets: ace but no bucket icons; a killer that is no
    // player scores nothing in a daily run; the store's own build blocks the
    // achievement.
    RewardCase c;
    c.name = "nobuckets";
    c.heroes[0] = {1, 1, 2, 0};
    c.heroes[1] = {1, 1, 2, 0};
    c.heroes[2] = {1, 1, 2, 0};
    c.killer = -2;
    c.run = 2;
    c.steam = 1;
    c.drmFree = 1;
    cases.push_back(c);
    // A killer that is gone counts as none; Steam not running: no achievement.
    RewardCase d = c;
    d.name = "gonekiller";
    d.killer = -3;
    d.drmFree = 0;
    d.steam = 0;
    cases.push_back(d);
    // The first case's seed again: the same loot.
    RewardCase e = a;
    e.name = "again";
    cases.push_back(e);
    // Another run seed: other loot.
    RewardCase f = a;
    f.name = "otherseed";
    f.seed = 12345;
    cases.push_back(f);
    return cases;
}

// Coins and hearts of a loot line, divided by the level factor, and the rest.
struct Loot {
    double coins = -1, keys = -1, hearts = -1, items = -1, artefacts = -1, abilities = -1;
    std::string rest;
};
inline Loot ParseLoot(const std::string& line) {
    Loot l;
    char rest[200] = {};
    std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %199[^\n]", &l.coins, &l.keys, &l.hearts, &l.items,
                &l.artefacts, &l.abilities, rest);
    l.rest = rest;
    return l;
}

// The reward rows both defeats must show; the loot throw's spot is checked
// to lie within 10 x 5 px of the boss.
inline void ExpectRewards(const std::map<std::string, std::string>& lines, int32_t column) {
    const std::string killsHere = column == 0 ? "1 0" : "0 1";
    struct Row {
        const char* name;
        const char* lives;
        const char* icons;
        const char* aceBerserk;
        double level, buckets;
        double daily;
        const char* achievement;
    };
    const std::string own = column == 0 ? "ach_slimy_salamander " : "ach_red_blob ";
    const Row rows[] = {
        // player 1 (killer, daily_mp 3) scores 30 x 3 on top of 100
        {"hurt", "15 99 3 ", "0 2626 0 240 0; 1 2626 0 240 0; ", "0, berserk = 2", 1.25, 1, 190,
         "ach_berserk ach_berserk own"},
        {"flawless", "14 5 7 ", "0 2626 0 240 0; 0 2650 0 240 0; 1 2650 0 240 0; 2 2650 0 240 0; ",
         "1, berserk = 0", 1.5, 2, 100, "ach_ace own"},
        {"nobuckets", "2 2 2 ", "", "1, berserk = 0", 1, 1, 100, ""},
        {"gonekiller", "2 2 2 ", "", "1, berserk = 0", 1, 1, 100, ""},
        {"again", "15 99 3 ", "0 2626 0 240 0; 1 2626 0 240 0; ", "0, berserk = 2", 1.25, 1, 190,
         "ach_berserk ach_berserk own"},
    };
    for (const Row& row : rows) {
        const std::string n = row.name;
        SCOPED_TRACE(n);
        EXPECT_EQ(Text(lines, n + " boss left"), "0");
        EXPECT_EQ(Text(lines, n + " lives max"), row.lives);
        EXPECT_EQ(Text(lines, n + " icons"), row.icons);
        EXPECT_EQ(Text(lines, n + " ace"), row.aceBerserk);
        EXPECT_EQ(Text(lines, n + " loot calls"), "1");
        const Loot l = ParseLoot(Text(lines, n + " loot"));
        const double coins = l.coins / row.level, hearts = l.hearts / row.level;
        EXPECT_NEAR(coins, std::round(coins), 1e-9);
        EXPECT_GE(coins, 20);
        EXPECT_LE(coins, 500);
        EXPECT_NEAR(hearts, std::round(hearts), 1e-9);
        EXPECT_GE(hearts, 50);
        EXPECT_LE(hearts, 200);
        EXPECT_DOUBLE_EQ(l.keys, 30 * row.level);
        EXPECT_DOUBLE_EQ(l.items, 100 * row.buckets);
        EXPECT_DOUBLE_EQ(l.artefacts, 100 * row.buckets);
        EXPECT_DOUBLE_EQ(l.abilities, 100);
        double dx = 99, dy = 99;
        EXPECT_EQ(std::sscanf(l.rest.c_str(), "dir any 3.5 at %lf %lf by -1", &dx, &dy), 2) << l.rest;
        EXPECT_TRUE(dx >= -10 && dx <= 10 && dy >= -5 && dy <= 5) << l.rest;
        EXPECT_EQ(Text(lines, n + " kills"), killsHere);
        EXPECT_EQ(Number(lines, n + " daily score"), row.daily);
        // The achievements set before the boss's own, then its own.
        std::string achievements = row.achievement;
        if (const size_t at = achievements.find("own"); at != std::string::npos)
            achievements = achievements.substr(0, at) + own;
        EXPECT_EQ(Text(lines, n + " achievements"), achievements);
        EXPECT_EQ(Text(lines, n + " shake"), "7 0.2");
    }
    // The seeded loot repeats for a seed and differs for another.
    const Loot first = ParseLoot(Text(lines, "hurt loot")), again = ParseLoot(Text(lines, "again loot")),
               other = ParseLoot(Text(lines, "otherseed loot"));
    EXPECT_EQ(first.coins, again.coins);
    EXPECT_EQ(first.hearts, again.hearts);
    EXPECT_TRUE(first.coins != other.coins || first.hearts != other.hearts);
}

// ---------------------------------------------------------------------------
// Swamp boss

// The spots, body parts and drops of one defeat, beside the shared rows.
inline std::map<std::string, std::string> SwampRun() {
    DefeatRun run;
    run.cases = RewardCases();
    run.report = [&run](const RewardCase& rc, CInstance*, double) {
        const std::string n = rc.name;
        // Body parts 00-04 with their shadows, each on a spot.
        std::string parts;
        std::vector<CInstance*> spots = Live(kDarkSpot), light = Live(kLightSpot);
        spots.insert(spots.end(), light.begin(), light.end());
        const auto onSpot = [&spots](CInstance* i) {
            return std::any_of(spots.begin(), spots.end(), [i](CInstance* s) {
                return Get(s, var::x) == Get(i, var::x) && Get(s, var::y) == Get(i, var::y);
            });
        };
        bool spotsOk = true;
        for (CInstance* s : spots) {
            const double dx = Get(s, var::x) - kBx, dy = Get(s, var::y) - kBy;
            spotsOk = spotsOk && dx >= -25 && dx <= 25 && dy >= -12 && dy <= 12 && Get(s, var::depth) == 2;
        }
        run.harness.Report(n + " spots = " + Num(double(spots.size())) + (spotsOk ? " ok" : " wrong"));
        for (CInstance* p : Live(kBodyPart)) {
            script::Value name;
            script::Builtin(p, p, name, builtin::sprite_get_name, Get(p, var::sprite_index));
            parts += std::string(name->GetStringText() ? name->GetStringText() : "?") +
                     (onSpot(p) && Get(p, var::depth) == -Get(p, var::y) ? " " : "(off) ");
        }
        run.harness.Report(n + " parts = " + parts);
        std::string shadows;
        for (CInstance* p : Live(kBodyPartShadow)) {
            script::Value name;
            script::Builtin(p, p, name, builtin::sprite_get_name, Get(p, var::sprite_index));
            shadows += std::string(name->GetStringText() ? name->GetStringText() : "?") +
                       (onSpot(p) && Get(p, var::depth) == 0 ? " " : "(off) ");
        }
        run.harness.Report(n + " part shadows = " + shadows);
        std::string numbers;
        bool dropsOk = true;
        for (CInstance* d : Live(kSwampDrop)) {
            const double dx = Get(d, var::x) - kBx, dy = Get(d, var::y) - kBy;
            dropsOk = dropsOk && dx >= -28 && dx <= 22 && dy >= -28 && dy <= 0;
            script::Value v;
            script::Read(d, var::part_number.slot, *v);
            // A drop's Create gives it part 0, which leaves no body part.
            if (v->Kind() == kKindReal && v.Real() != 0) numbers += Num(v.Real()) + " ";
        }
        run.harness.Report(n + " drops = " + Num(double(Live(kSwampDrop).size())) + (dropsOk ? " ok" : " wrong"));
        run.harness.Report(n + " carried parts = " + numbers);
        std::vector<CInstance*> splash = Live(kDieSplash);
        run.harness.Report(n + " splash = " + Num(double(splash.size())) + " " +
                           (splash.empty() ? "-" : Num(Get(splash[0], var::delta_image_speed)) + " " +
                                                       Num(Get(splash[0], var::depth))));
        bool smokeOk = true;
        for (CInstance* s : Live(kSmoke)) {
            const double dx = Get(s, var::x) - kBx, dy = Get(s, var::y) - kBy, spd = Get(s, var::smoke_spd);
            smokeOk = smokeOk && dx >= -28 && dx <= 22 && dy >= -28 && dy <= 0 && spd >= 1 && spd <= 2;
        }
        run.harness.Report(n + " smoke = " + Num(double(Live(kSmoke).size())) + (smokeOk ? " ok" : " wrong"));
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 2 + int32_t(run.cases.size())));
}

TEST(BossesDefeat, TheSwampBossBurstsIntoItsRemainsAndRewardsTheUnhurt) {
    const std::map<std::string, std::string> lines = SwampRun();
    ExpectRewards(lines, 0);
    for (const char* n : {"hurt", "flawless", "nobuckets", "gonekiller", "again", "otherseed"}) {
        const std::string k = n;
        SCOPED_TRACE(k);
        // Shadow, tongue and tongue tip go with the boss.
        EXPECT_EQ(Text(lines, k + " companions gone"), "1 1 1");
        const std::string spots = Text(lines, k + " spots");
        EXPECT_TRUE(spots == "6 ok" || spots == "7 ok" || spots == "8 ok" || spots == "9 ok") << spots;
        EXPECT_EQ(Text(lines, k + " parts"), "s_swamp_boss_body_part00 s_swamp_boss_body_part01 "
                                             "s_swamp_boss_body_part02 s_swamp_boss_body_part03 "
                                             "s_swamp_boss_body_part04 ");
        EXPECT_EQ(Text(lines, k + " part shadows"),
                  "s_swamp_boss_body_part00_shadow s_swamp_boss_body_part01_shadow s_swamp_boss_body_part02_shadow "
                  "s_swamp_boss_body_part03_shadow s_swamp_boss_body_part04_shadow ");
        EXPECT_EQ(Text(lines, k + " drops"), "35 ok");
        EXPECT_EQ(Text(lines, k + " carried parts"), "5 6 7 8 9 10 11 12 13 ");
        EXPECT_EQ(Text(lines, k + " splash"), "1 0.2 " + Text(lines, k + " boss depth"));
        const double smoke = std::stod(Text(lines, k + " smoke"));
        EXPECT_TRUE(smoke >= 10 && smoke <= 15) << Text(lines, k + " smoke");
        EXPECT_NE(Text(lines, k + " smoke").find(" ok"), std::string::npos);
        // The burst before the rewards, once; the boss already gone at the loot.
        EXPECT_EQ(Text(lines, k + " sounds"), "new 231 14 -1; ");
        EXPECT_EQ(Text(lines, k + " boss live at loot"), "0");
    }
}

// ---------------------------------------------------------------------------
// Graveyard boss

inline std::map<std::string, std::string> GraveRun() {
    DefeatRun run;
    run.boss = kGraveBoss;
    run.alarmRow = game::row::GraveyardBossAlarm2;
    run.cases = RewardCases();
    // Each defeat after the first finds the seagull queued already and adds none.
    run.report = [&run](const RewardCase& rc, CInstance* c, double) {
        const std::string n = rc.name;
        const auto within = [](int32_t object, double spread) {
            bool ok = true;
            for (CInstance* i : Live(object)) {
                const double dx = Get(i, var::x) - kBx, dy = Get(i, var::y) - kBy;
                ok = ok && dx >= -spread && dx <= spread && dy >= -spread && dy <= spread;
            }
            return Num(double(Live(object).size())) + (ok ? " ok" : " wrong");
        };
        run.harness.Report(n + " splats = " + within(kSplat, 30));
        // Made on the boss; each part's own Create scatters it about the burst (up to 20 across and
        // 40 up) as it starts its bounce.
        run.harness.Report(n + " explosion parts = " + within(kExplosionPart, 40));
        run.harness.Report(n + " drops = " + within(kGraveDrop, 20));
        run.harness.Report(n + " parts = " + within(kGravePart, 20));
        std::vector<CInstance*> splash = Live(kGraveSplash);
        run.harness.Report(n + " splash = " + Num(double(splash.size())) + " " +
                           (splash.empty() ? "-" : Num(Get(splash[0], var::delta_image_speed))));
        bool smokeOk = true;
        for (CInstance* s : Live(kSmoke)) {
            const double dx = Get(s, var::x) - kBx, dy = Get(s, var::y) - kBy, spd = Get(s, var::smoke_spd);
            double away = std::atan2(-dy, dx) * 180 / M_PI;
            if (away < 0) away += 360;
            const double dir = Get(s, var::smoke_dir);
            // The engine's directions are single precision.
            const bool aimed = (dx == 0 && dy == 0) || std::fabs(dir - away) < 1e-4;
            smokeOk = smokeOk && dx >= -15 && dx <= 15 && dy >= -15 && dy <= 15 && spd >= 0.5 && spd <= 2 && aimed;
        }
        run.harness.Report(n + " smoke = " + Num(double(Live(kSmoke).size())) + (smokeOk ? " ok" : " wrong"));
        run.harness.Report(n + " music fade = " + Num(GetGlobal(var::music_fade_out)));
        const double list = GetGlobal(var::unlock_now);
        int32_t seagulls = 0;
        const int32_t size = int32_t(script::BuiltinReal(c, c, builtin::ds_list_size, list));
        for (int32_t i = 0; i < size; ++i) {
            script::Value v;
            script::Builtin(c, c, v, builtin::ds_list_find_value, list, i);
            if (v->Kind() == kKindString && std::string(v->GetStringText()) == "seagull") ++seagulls;
        }
        run.harness.Report(n + " seagulls = " + Num(seagulls));
        SetGlobal(var::music_fade_out, 0);
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 2 + int32_t(run.cases.size())));
}

TEST(BossesDefeat, TheGraveyardBossBurstsQueuesTheSeagullOnceAndRewardsTheUnhurt) {
    const std::map<std::string, std::string> lines = GraveRun();
    ExpectRewards(lines, 1);
    const auto between = [](const std::string& line, double low, double high) {
        const double n = std::stod(line);
        return n >= low && n <= high && line.find(" ok") != std::string::npos;
    };
    for (const char* n : {"hurt", "flawless", "nobuckets", "gonekiller", "again", "otherseed"}) {
        const std::string k = n;
        SCOPED_TRACE(k);
        // The shadow only: the graveyard boss has no tongue.
        EXPECT_EQ(Text(lines, k + " companions gone"), "1 0 0");
        EXPECT_TRUE(between(Text(lines, k + " splats"), 6, 8)) << Text(lines, k + " splats");
        EXPECT_TRUE(between(Text(lines, k + " explosion parts"), 12, 18)) << Text(lines, k + " explosion parts");
        EXPECT_TRUE(between(Text(lines, k + " drops"), 10, 14)) << Text(lines, k + " drops");
        EXPECT_TRUE(between(Text(lines, k + " parts"), 8, 12)) << Text(lines, k + " parts");
        EXPECT_TRUE(between(Text(lines, k + " smoke"), 15, 20)) << Text(lines, k + " smoke");
        EXPECT_EQ(Text(lines, k + " splash"), "1 0.25");
        EXPECT_EQ(Text(lines, k + " music fade"), "1");
        // The burst after the loot, which the boss still saw.
        EXPECT_EQ(Text(lines, k + " sounds"), "play 240 15 0 -1; ");
        EXPECT_EQ(Text(lines, k + " boss live at loot"), "1");
        EXPECT_EQ(Text(lines, k + " seagulls"), "1");
    }
}

// ---------------------------------------------------------------------------
// Graveyard drops and splats

// Drops made as the defeat makes them, stepped by the running level: each
// flies one arc and leaves one splat where it ends; a drop swept away while
// the level is not being played leaves none; paused, they hang still.
inline std::map<std::string, std::string> DropRun(bool halfSpeed, bool pausedAWhile) {
    runstatetest::LevelRun run;
    run.entrySeed = 5;  // the same drops in every run
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    constexpr int32_t kFrames = 140;
    constexpr int32_t kPauseFrom = 6, kPauseTo = 16;  // after the level's entry
    struct Seen {
        CInstance* boss = nullptr;
        std::map<int32_t, std::pair<double, double>> endAt;   // where each drop ended
        std::map<int32_t, int32_t> endFrame;                  // the frame each drop ended in
        std::vector<std::string> splats;                      // at, sprite
        double swept = -1;
        std::string pausedMoves;
        int32_t sweptSplats = -1;
        std::vector<std::pair<double, double>> pauseSnapshot;
    };
    Seen seen;
    run.harness.WatchEvent(game::event::o_graveyard_boss_drop_Destroy_0, [&run, &seen](CInstance* self, CInstance*) {
        seen.endFrame[self->id] = run.harness.FramesStarted() - 1;
        seen.endAt[self->id] = {Get(self, var::x), Get(self, var::y)};
    });
    run.setUp = [&seen](int32_t, CInstance* c) {
        SetGlobal(var::drm_free, 1);
        seen.boss = Find(Make(c, kGraveBoss, kBx, kBy, -kBy));
        if (!seen.boss) return;
        script::Value r;
        script::Script(seen.boss, seen.boss, r, game::row::InitiateGenerator, 10200);
        script::Script(seen.boss, seen.boss, r, game::row::GraveyardBossAlarm2);
        // One drop is swept away with the level while the controller loads.
        std::vector<CInstance*> drops = Live(kGraveDrop);
        if (drops.empty()) return;
        seen.swept = drops.back()->id;
        const double state = Get(c, var::state);
        const size_t splats = Live(kSplat).size();
        Set(c, var::state, runstatetest::kLoadingState);
        script::BuiltinReal(c, c, builtin::instance_destroy, seen.swept);
        Set(c, var::state, state);
        seen.sweptSplats = int32_t(Live(kSplat).size() - splats);
    };
    run.beforeStep = [&run, &seen, pausedAWhile](int32_t frame, CInstance*) {
        const int32_t f = frame - run.enterFrame;
        if (pausedAWhile) {
            SetGlobal(var::paused, f >= kPauseFrom && f < kPauseTo ? 1 : 0);
            std::vector<std::pair<double, double>> now;
            for (CInstance* d : Live(kGraveDrop)) now.emplace_back(Get(d, var::x), Get(d, var::y));
            if (f == kPauseFrom + 1) seen.pauseSnapshot = now;
            if (f == kPauseTo) seen.pausedMoves = now == seen.pauseSnapshot ? "still" : "moved";
        }
        if (frame != kFrames - 1) return;
        run.harness.Report("swept splats = " + Num(seen.sweptSplats));
        run.harness.Report("left in the air = " + Num(double(Live(kGraveDrop).size())));
        int32_t last = -1, first = 1 << 30;
        for (const auto& [id, f2] : seen.endFrame)
            if (id != int32_t(seen.swept)) {
                last = std::max(last, f2 - run.enterFrame);
                first = std::min(first, f2 - run.enterFrame);
            }
        run.harness.Report("landed = " + Num(double(seen.endFrame.size()) - 1));
        run.harness.Report("landing frames = " + Num(first) + " " + Num(last));
        // Every landed drop left one splat where it was; the defeat's own
        // splats are the others.
        const std::vector<CInstance*> splats = Live(kSplat);
        int32_t matched = 0;
        bool sprites = true;
        for (CInstance* s : splats) {
            const double sprite = Get(s, var::sprite_index);
            sprites = sprites && sprite >= game::sprite::s_graveyard_boss_drops_splat_1 &&
                sprite <= game::sprite::s_graveyard_boss_drops_splat_7 && Get(s, var::depth) == 2;
        }
        for (const auto& entry : seen.endAt) {
            if (entry.first == int32_t(seen.swept)) continue;
            for (CInstance* s : splats)
                if (Get(s, var::x) == entry.second.first && Get(s, var::y) == entry.second.second) {
                    ++matched;
                    break;
                }
        }
        run.harness.Report("splats at landings = " + Num(matched));
        run.harness.Report("splat sprites = " + std::string(sprites ? "ok" : "wrong"));
        run.harness.Report("paused drops = " + seen.pausedMoves);
    };
    return controllerstep::Lines(run.Run(kFrames));
}

TEST(BossesDefeat, GraveyardDropsFlyOneArcToASplatByTheFrameTimeAndHangWhilePaused) {
    const auto one = DropRun(false, false);
    const auto two = DropRun(true, false);
    const auto paused = DropRun(false, true);
    for (const auto* lines : {&one, &two, &paused}) {
        EXPECT_EQ(Text(*lines, "swept splats"), "0");
        EXPECT_EQ(Text(*lines, "left in the air"), "0");
        const double landed = Number(*lines, "landed");
        EXPECT_TRUE(landed >= 9 && landed <= 13) << landed;
        EXPECT_EQ(Number(*lines, "splats at landings"), landed);
        EXPECT_EQ(Text(*lines, "splat sprites"), "ok");
    }
    // At dtr 2 the arcs take about half the steps.
    const double last1 = std::stod(Text(one, "landing frames").substr(Text(one, "landing frames").find(' ') + 1));
    const double last2 = std::stod(Text(two, "landing frames").substr(Text(two, "landing frames").find(' ') + 1));
    EXPECT_LT(last2, last1 * 0.7);
    EXPECT_GT(last2, last1 * 0.3);
    // Ten paused steps hold every drop where it was.
    EXPECT_EQ(Text(paused, "paused drops"), "still");
    const double lastPaused =
        std::stod(Text(paused, "landing frames").substr(Text(paused, "landing frames").find(' ') + 1));
    EXPECT_GE(lastPaused, last1 + 8);
}

}  // namespace bosses_defeat
