// Breakable decor of the swamp, the graveyard, the red forest and the lake:
// seeded loot for a shovel-carrying breaker, the shared break-sound budget,
// shadows, debris and smoke, the freed grid cell, and the debris' hops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace env_breakables {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Lines;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kRoots = game::object::o_swamp_roots, kRootsShadow = game::object::o_swamp_roots_shadow,
                  kRootPart = game::object::o_swamp_root_part;
constexpr int32_t kBush = game::object::o_graveyard_bush_00, kBushShadow = game::object::o_graveyard_bush_00_shadow,
                  kLeaf = game::object::o_graveyard_leaf;
constexpr int32_t kSolidPlant = game::object::o_redforest_solid_plant_00;
constexpr int32_t kForestPlant = game::object::o_redforest_plant,
                  kForestShadow = game::object::o_redforest_plant_shadow,
                  kForestPart = game::object::o_redforest_plant_part;
constexpr int32_t kLakePlant = game::object::o_driedoutlake_plant,
                  kLakeShadow = game::object::o_driedoutlake_plant_shadow,
                  kLakePart = game::object::o_driedoutlake_plant_part;
constexpr int32_t kCoin = game::object::o_coin, kKey = game::object::o_key, kHeart = game::object::o_hearth;
constexpr double kGameState = game::row::GameState, kLoadingState = game::row::LoadingState;

using gametest::Find;
inline CInstance* Make(CInstance* by, int32_t object, double x, double y, double depth = 0) {
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object));
}
// The destroyer protocol: direction and credit written, then the decor destroyed.
inline void Break(CInstance* by, CInstance* decor, double dir, double player) {
    if (!decor) return;
    Set(decor, var::destruct_dir, dir);
    Set(decor, var::destruct_player, player);
    script::BuiltinReal(by, by, builtin::instance_destroy, double(decor->id));
}
inline bool Exists(CInstance* by, double id) {
    return script::Truth(script::BuiltinReal(by, by, builtin::instance_exists, id));
}
inline std::string N(double d) {
    if (std::fabs(d) < 0.0005) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", d);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
inline std::string Args(int argc, ScriptValue** args) {
    std::string out;
    for (int i = 0; i < argc; ++i)
        out += (i ? " " : "") + (args[i] && script::IsNumber(*args[i]) ? N(ScriptValue_ToReal(*args[i])) : "?");
    return out;
}

// What the game's services were asked for, as the child run notes it.
struct Calls {
    std::vector<std::string> drops, icons;
};

// The made instances of some objects since a mark, in order.
inline std::vector<int32_t> MadeSince(const gameharness::GameHarness& h, size_t mark, std::set<int32_t> objects) {
    std::vector<int32_t> ids;
    for (size_t i = mark; i < h.created.size(); ++i)
        if (objects.count(h.created[i].object)) ids.push_back(h.created[i].id);
    return ids;
}

inline std::string Kinds(const gameharness::GameHarness& h, size_t mark) {
    std::string out;
    for (size_t i = mark; i < h.created.size(); ++i) {
        const int32_t o = h.created[i].object;
        if (o == kCoin || o == kKey || o == kHeart) out += o == kCoin ? "c" : o == kKey ? "k" : "h";
    }
    return out.empty() ? "-" : out;
}

// ---------------------------------------------------------------------------
// Loot

// In a running level a break pays the credited player's shovels from the
// decor's own stream (seeded by the run's place and the decor's), sends the
// shovel icon only when something dropped, and credits nobody for a
// tournament, no shovels, no breaker or a breaker that is gone.
TEST(EnvBreakables, ABreakPaysTheCreditedPlayersShovelsFromTheDecorsSeededStream) {
    runstatetest::LevelRun run;
    auto calls = std::make_shared<Calls>();
    run.harness.WatchScript(game::row::DropLoot, [calls](CInstance*, CInstance*, int argc, ScriptValue** args) {
        calls->drops.push_back(Args(argc, args));
    });
    run.harness.WatchScript(game::row::SendToItemsEffect,
                            [calls](CInstance*, CInstance*, int argc, ScriptValue** args) {
                                calls->icons.push_back(Args(argc, args));
                            });
    struct LootCase {
        const char* name;
        int32_t object;
        double shovels, tOn;
        int credit;  // 0 the player, 1 nobody, 2 a gone instance
    };
    static const LootCase kCases[] = {
        {"roots two shovels", kRoots, 2, 0, 0},      {"roots many shovels", kRoots, 100, 0, 0},
        {"roots many again", kRoots, 100, 0, 0},     {"bush many shovels", kBush, 100, 0, 0},
        {"forest many shovels", kForestPlant, 100, 0, 0}, {"lake many shovels", kLakePlant, 100, 0, 0},
        {"roots scarce shovels", kRoots, 0.0001, 0, 0}, {"roots no shovel", kRoots, 0, 0, 0},
        {"roots tournament", kRoots, 100, 1, 0},     {"roots nobody", kRoots, 100, 0, 1},
        {"roots gone breaker", kRoots, 100, 0, 2},
    };
    run.beforeStep = [&run, calls](int32_t frame, CInstance* c) {
        if (frame != 5) return;
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        SetGlobal(var::loop_number, 2);
        SetGlobal(var::world_number, 1);
        SetGlobal(var::level_number, 3);
        Set(p, var::story_id, 1);
        // The seed: a twin seeded with the run's place plus the decor's.
        CInstance* roots = Make(c, kRoots, 80, 112);
        CInstance* twin = Make(c, kRootsShadow, 500, 500);
        script::ScriptReal(twin, twin, game::row::InitiateGenerator, 20000 + 100 + 3 + 80 + 112);
        bool same = roots && twin;
        for (const VariableRefEntry* v : {&var::seed_mp, &var::inc, &var::rnd_set})
            same = same && script::Eq(Get(roots, *v), Get(twin, *v));
        run.harness.Report("seeded as its place = " + std::string(same ? "yes" : "no"));
        Break(c, roots, 0, -1);
        CInstance* gone = Make(c, kRootsShadow, 500, 500);
        const double goneId = gone ? gone->id : -1;
        script::BuiltinReal(c, c, builtin::instance_destroy, goneId);
        for (const LootCase& k : kCases) {
            SetGlobal(var::destruct_limit, 100);
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::inv_shovel, k.shovels, 0);
            calls->drops.clear();
            calls->icons.clear();
            const size_t mark = run.harness.created.size();
            CInstance* d = Make(c, k.object, 80, 112);
            Break(c, d, 45, k.credit == 0 ? p->id : k.credit == 1 ? -1 : goneId);
            std::string line = std::string(k.name) + " = drop " +
                               (calls->drops.empty() ? std::string("none") : calls->drops.back()) + "; loot " +
                               Kinds(run.harness, mark) + "; icon " +
                               (calls->icons.empty() ? std::string("none") : calls->icons.back());
            run.harness.Report(line);
            SetGlobal(var::t_on, 0);
        }
        // Even odds at several places, each broken twice with the engine's
        // own generator moved on in between: the decor's stream alone decides.
        std::string pairs;
        for (int32_t i = 0; i < 8; ++i) {
            const double x = 64 + 16 * i, y = 96 + 16 * (i % 3);
            for (int32_t again = 0; again < 2; ++again) {
                SetGlobal(var::destruct_limit, 100);
                SetGlobal(var::inv_shovel, 60, 0);
                for (int32_t k = 0; k < 3 * again; ++k) script::BuiltinReal(c, c, builtin::irandom, 100);
                const size_t mark = run.harness.created.size();
                Break(c, Make(c, kRoots, x, y), 0, p->id);
                pairs += Kinds(run.harness, mark) + (again ? " " : "/");
            }
        }
        run.harness.Report("seeded pairs = " + pairs);
    };
    const auto lines = Lines(run.Run(7));
    EXPECT_EQ(lines.at("seeded as its place"), "yes");
    // The throw: the chances of coins, keys and hearts for E shovels, no
    // items, artefacts or abilities, the blow's way, 3.5, from the decor's
    // middle give or take a pixel, for the breaker.
    const auto dropOf = [&lines](const std::string& key) {
        const std::string l = lines.at(key);
        return l.substr(0, l.find(';'));
    };
    const auto middle = [](const std::string& drop, double e) {
        double a[11] = {};
        if (std::sscanf(drop.c_str(), "drop %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &a[0], &a[1], &a[2], &a[3],
                        &a[4], &a[5], &a[6], &a[7], &a[8], &a[9], &a[10]) != 11)
            return false;
        return std::fabs(a[0] - e) < 1e-3 && std::fabs(a[1] - 0.4 * e) < 1e-3 && std::fabs(a[2] - 0.5 * e) < 1e-3 &&
               a[3] == 0 && a[4] == 0 && a[5] == 0 && a[6] == 45 && a[7] == 3.5 && std::fabs(a[8] - 88) <= 1 &&
               std::fabs(a[9] - 120) <= 1 && a[10] >= 100000;
    };
    EXPECT_TRUE(middle(dropOf("roots two shovels"), 2)) << lines.at("roots two shovels");
    for (const char* k : {"roots many shovels", "bush many shovels", "forest many shovels", "lake many shovels"}) {
        EXPECT_TRUE(middle(dropOf(k), 100)) << k << ": " << lines.at(k);
        // A sure coin: something dropped, so the icon went to the breaker's list.
        EXPECT_NE(lines.at(k).find("icon 1 2674 0 240 0"), std::string::npos) << k << ": " << lines.at(k);
        EXPECT_EQ(lines.at(k).find("loot -"), std::string::npos) << k << ": " << lines.at(k);
    }
    // The same place, the same run: the same stream, the same loot.
    const auto loot = [&lines](const char* key) {
        const std::string l = lines.at(key);
        const size_t at = l.find("loot ");
        return l.substr(at, l.find(';', at) - at);
    };
    EXPECT_EQ(loot("roots many shovels"), loot("roots many again"));
    std::set<std::string> looks;
    for (size_t at = 0, next; (next = lines.at("seeded pairs").find(' ', at)) != std::string::npos; at = next + 1) {
        const std::string pair = lines.at("seeded pairs").substr(at, next - at);
        const size_t slash = pair.find('/');
        EXPECT_EQ(pair.substr(0, slash), pair.substr(slash + 1)) << lines.at("seeded pairs");
        looks.insert(pair.substr(0, slash));
    }
    EXPECT_GT(looks.size(), 1u) << "the places give different loot: " << lines.at("seeded pairs");
    // Nothing dropped: no icon.
    EXPECT_NE(lines.at("roots scarce shovels").find("loot -; icon none"), std::string::npos)
        << lines.at("roots scarce shovels");
    for (const char* k : {"roots no shovel", "roots tournament", "roots nobody", "roots gone breaker"})
        EXPECT_EQ(lines.at(k), "drop none; loot -; icon none") << k;
}

// ---------------------------------------------------------------------------
// The sound budget and the controller's states

// Roots sound while the budget is below 20 and add 10; bushes and plants
// below 4 and add 1; only in the running level. Loading removes the shadow
// alone; any other state breaks without sound or loot.
TEST(EnvBreakables, BreakSoundsShareOneBudgetAndTheControllersStateDecidesWhatABreakDoes) {
    runstatetest::LevelRun run;
    struct BudgetCase {
        const char* name;
        double start;
        std::vector<int32_t> objects;
        const char* expected;  // sounds heard, by object, then the budget
    };
    static const std::vector<BudgetCase> kCases = {
        {"three roots", 0, {kRoots, kRoots, kRoots}, "roots roots - limit 20"},
        {"five bushes", 0, {kBush, kBush, kBush, kBush, kBush}, "bush bush bush bush - limit 4"},
        {"roots after four bushes", 0, {kBush, kBush, kBush, kBush, kRoots, kRoots, kRoots},
         "bush bush bush bush roots roots - limit 24"},
        {"bush after roots", 0, {kRoots, kBush}, "roots - limit 10"},
        {"plants and roots", 0, {kForestPlant, kLakePlant, kBush, kLakePlant, kForestPlant, kRoots},
         "forest lake bush lake - roots limit 14"},
        {"roots at 19.5", 19.5, {kRoots}, "roots limit 29.5"},
        {"roots at 20", 20, {kRoots}, "- limit 20"},
    };
    const auto heard = [](int32_t sound) -> std::string {
        switch (sound) {
            case 7: case 8: return "roots";
            case 0: case 1: return "bush";
            case 16: case 17: return "forest";
            case 22: case 23: return "lake";
            default: return "other " + std::to_string(sound);
        }
    };
    run.beforeStep = [&run, heard](int32_t frame, CInstance* c) {
        if (frame != 5) return;
        for (const BudgetCase& k : kCases) {
            SetGlobal(var::destruct_limit, k.start);
            std::string line;
            for (int32_t object : k.objects) {
                const size_t mark = run.harness.sounds.size();
                Break(c, Make(c, object, 96, 96), 0, -1);
                std::string one = "-";
                for (size_t i = mark; i < run.harness.sounds.size(); ++i) {
                    const gameharness::SoundStart& s = run.harness.sounds[i];
                    one = heard(s.sound) + (s.priority == 11 && !s.loop ? "" : " (priority or loop)");
                }
                line += one + " ";
            }
            run.harness.Report(std::string(k.name) + " = " + line + "limit " + N(GetGlobal(var::destruct_limit)));
        }
        // The states: what a break leaves in each.
        SetGlobal(var::inv_shovel, 100, 0);
        for (double state : {kLoadingState, 1209.0, kGameState}) {
            SetGlobal(var::destruct_limit, 0);
            Set(c, var::state, state);
            const size_t made = run.harness.created.size(), heardMark = run.harness.sounds.size();
            CInstance* roots = Make(c, kRoots, 96, 96);
            const double shadow = roots ? Get(roots, var::roots_shadow_id) : -1;
            const bool shadowThere = Exists(c, shadow);
            const size_t mark = run.harness.created.size();
            Break(c, roots, 0, run.PlayerIn(0) ? run.PlayerIn(0)->id : -1);
            Set(c, var::state, kGameState);
            run.harness.Report(
                "state " + N(state) + " = shadow " + (shadowThere && !Exists(c, shadow) ? "removed" : "kept") +
                "; sounds " + std::to_string(run.harness.sounds.size() - heardMark) + "; parts " +
                std::to_string(MadeSince(run.harness, mark, {kRootPart}).size()) + "; loot " +
                (Kinds(run.harness, mark) == "-" ? "none" : "some") + "; smoke " +
                (MadeSince(run.harness, mark, {game::object::o_smoke}).empty() ? "none" : "some") + "; made before " +
                std::to_string(mark - made));
        }
    };
    const auto lines = Lines(run.Run(7));
    for (const BudgetCase& k : kCases) EXPECT_EQ(lines.at(k.name), k.expected) << k.name;
    // Made with the roots: only the shadow.
    EXPECT_EQ(lines.at("state 1211"), "shadow removed; sounds 0; parts 0; loot none; smoke none; made before 2");
    EXPECT_EQ(lines.at("state 1209"), "shadow removed; sounds 0; parts 6; loot none; smoke some; made before 2");
    EXPECT_EQ(lines.at("state 1210"), "shadow removed; sounds 1; parts 6; loot some; smoke some; made before 2");
}

// ---------------------------------------------------------------------------
// Debris

// Each kind's look, shadow and debris: the chosen sprite and its shadow's,
// six pieces in the kind's sprites spinning 4 to 10 degrees a step either
// way within 6 pixels of the decor, five to seven puffs; the lake's pieces
// wait a step hidden, then show a sprite of their plant's look. Then the
// pieces hop (not while paused), spin at rot_speed a step and are gone.
struct DebrisRun {
    runstatetest::LevelRun run;
    double dtr = 1;
    static constexpr int32_t kBreak = 5, kPauseFrom = 9, kPauseTo = 12, kEnd = 200;
    struct Piece {
        int32_t id = -1, object = -1;
        double type = -1;
        int32_t unpaused = 0;  // its steps that were not paused
        std::string fault;
        double firstHeight = 0;
        bool seenHigh = false, shown = false;
        double lastX = 0, lastY = 0, lastAngle = 0;
        int32_t goneAt = -1;
    };
    std::shared_ptr<std::vector<Piece>> pieces = std::make_shared<std::vector<Piece>>();
    // By piece: the frame factors of its steps that turned it, as its step saw them.
    std::shared_ptr<std::map<int32_t, double>> turns = std::make_shared<std::map<int32_t, double>>();

    std::string Go() {
        run.harness.SetStepTime(dtr == 2 ? 1000000 / 30 : 1000000 / 60);
        *run.dtr = dtr;
        for (int32_t row : {game::row::RootPart, game::row::GraveyardLeaf, game::row::RedForestPlantPart,
                            game::row::DriedOutLakePlantPart})
            run.harness.WatchScript(row, [this](CInstance* self, CInstance*, int, ScriptValue**) {
                if (!self || script::Truth(GetGlobal(var::paused))) return;
                if (self->objectIndex == kLakePart && script::Eq(Get(self, var::first_time), 1)) return;
                (*turns)[self->id] += GetGlobal(var::dtr);
            });
        struct Decor {
            int32_t object;
            double sprite;  // 0: as its Create chose
        };
        static const Decor kDecor[] = {{kRoots, 0},      {kBush, 0},        {kForestPlant, 0},
                                       {kLakePlant, game::sprite::s_driedoutlake_plant_look_1},
                                       {kLakePlant, game::sprite::s_driedoutlake_plant_look_2},
                                       {kLakePlant, game::sprite::s_driedoutlake_plant_look_3}};
        run.beforeStep = [this](int32_t frame, CInstance* c) {
            SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
            if (frame == kBreak || frame == kPauseFrom) {
                double x = 64;
                for (const Decor& d : kDecor) {
                    // While paused, one lake plant more.
                    if (frame == kPauseFrom && d.sprite != game::sprite::s_driedoutlake_plant_look_2) continue;
                    CInstance* decor = Make(c, d.object, x, 96);
                    if (!decor) continue;
                    if (d.sprite > 0) Set(decor, var::sprite_index, d.sprite);
                    const double sprite = Get(decor, var::sprite_index);
                    const VariableRefEntry& link = d.object == kRoots ? var::roots_shadow_id
                                                   : d.object == kBush ? var::bush_shadow_id
                                                   : d.object == kForestPlant ? var::plant_shadow_id
                                                                              : var::shadow;
                    CInstance* shadow = Find(Get(decor, link));
                    const std::string key = std::to_string(d.object) + (d.sprite > 0 ? "/" + N(d.sprite) : "") +
                                            (frame == kPauseFrom ? " paused" : "");
                    run.harness.Report("look " + key + " = " + N(sprite) + " shadow " +
                                       (shadow ? std::to_string(shadow->objectIndex) + " " +
                                                     N(Get(shadow, var::sprite_index)) + " depth " +
                                                     N(Get(shadow, var::depth))
                                               : std::string("none")));
                    const size_t mark = run.harness.created.size();
                    Break(c, decor, 0, -1);
                    const auto parts = MadeSince(run.harness, mark, {kRootPart, kLeaf, kForestPart, kLakePart});
                    const auto puffs = MadeSince(run.harness, mark, {game::object::o_smoke});
                    bool puffsOk = puffs.size() >= 5 && puffs.size() <= 7;
                    for (int32_t id : puffs)
                        if (CInstance* s = Find(id)) {
                            const double spd = Get(s, var::smoke_spd);
                            puffsOk = puffsOk && spd >= 0.3 && spd <= 0.6;
                        }
                    run.harness.Report("made " + key + " = " + std::to_string(parts.size()) + " parts, puffs " +
                                       (puffsOk ? "ok" : "wrong"));
                    for (int32_t id : parts) {
                        CInstance* p = Find(id);
                        if (!p) continue;
                        Piece piece;
                        piece.id = id;
                        piece.object = p->objectIndex;
                        const double spin = Get(p, var::rot_speed);
                        if (std::fabs(spin) < 4 || std::fabs(spin) > 10 || spin != std::floor(spin))
                            piece.fault += "spin " + N(spin) + " ";
                        if (std::fabs(Get(p, var::x) - x) > 6 || std::fabs(Get(p, var::y) - 96) > 6 ||
                            Get(p, var::x) != std::floor(Get(p, var::x)))
                            piece.fault += "jitter ";
                        if (!script::Eq(Get(p, var::bounce_max), 2) || !script::Eq(Get(p, var::inst_destroy), 0) ||
                            !script::Eq(Get(p, var::scale_down_spd), 0.03) || Get(p, var::max_y) < 8.4 ||
                            Get(p, var::max_y) > 47.6)
                            piece.fault += "hop ";
                        if (p->objectIndex == kLakePart) {
                            piece.type = Get(p, var::type);
                            if (!script::Eq(Get(p, var::first_time), 1) || script::Truth(Get(p, var::visible)))
                                piece.fault += "shown early ";
                        }
                        piece.firstHeight = Get(p, var::max_y);
                        piece.lastX = Get(p, var::x);
                        piece.lastY = Get(p, var::y);
                        piece.lastAngle = Get(p, var::image_angle);
                        pieces->push_back(piece);
                    }
                    x += 48;
                }
            }
        };
        // After each frame's steps: what each piece did in it.
        run.afterStep = [this](int32_t frame, CInstance* c) {
            if (frame < kBreak) return;
            const bool paused = frame >= kPauseFrom && frame < kPauseTo;
            for (Piece& k : *pieces) {
                if (k.goneAt >= 0) continue;
                CInstance* p = Find(k.id);
                if (!p || !Exists(c, k.id)) {
                    k.goneAt = frame;
                    continue;
                }
                const double x = Get(p, var::x), y = Get(p, var::y), a = Get(p, var::image_angle);
                if (paused) {
                    if (k.object == kLakePart && k.unpaused == 0 &&
                        (!script::Eq(Get(p, var::first_time), 1) || script::Truth(Get(p, var::visible))))
                        k.fault += "shown while paused ";
                    if (x != k.lastX || y != k.lastY || a != k.lastAngle) k.fault += "moved while paused ";
                    continue;
                }
                ++k.unpaused;
                const bool lake = k.object == kLakePart;
                const double turned = (*turns)[k.id];
                if (std::fabs(a - Get(p, var::rot_speed) * turned) > 1e-3) k.fault += "angle ";
                // The frame's factor is the measured one, near the test's.
                if (std::fabs(turned - dtr * (lake ? k.unpaused - 1 : k.unpaused)) > 0.01 * k.unpaused)
                    k.fault += "pace ";
                if (lake && k.unpaused == 1) {
                    const double s = Get(p, var::sprite_index);
                    const bool fits = script::Eq(k.type, 1)   ?
                        s >= game::sprite::s_driedoutlake_plant_part_dust_lake_1 &&
                            s <= game::sprite::s_driedoutlake_plant_part_dust_lake_5
                                      : script::Eq(k.type, 2) ?
                                          s >= game::sprite::s_driedoutlake_plant_part_dust_lake_4 &&
                                              s <= game::sprite::s_driedoutlake_plant_part_dust_lake_5
                                                              : s >= game::sprite::s_driedoutlake_plant_part_dust_lake_1 && s <= game::sprite::s_driedoutlake_plant_part_dust_lake_3;
                    if (!fits || s != std::floor(s) || !script::Truth(Get(p, var::visible)))
                        k.fault += "first look " + N(s) + " ";
                    if (x != k.lastX || y != k.lastY) k.fault += "moved on its first step ";
                    k.shown = true;
                } else if (!lake && k.unpaused == 1 && x == k.lastX && y == k.lastY) {
                    k.fault += "still on its first step ";
                }
                if (Get(p, var::frac_y) > 0.6 * k.firstHeight) k.seenHigh = true;
                k.lastX = x;
                k.lastY = y;
                k.lastAngle = a;
            }
            if (frame != kEnd) return;
            std::map<int32_t, std::string> byObject;
            for (const Piece& k : *pieces) {
                std::string& s = byObject[k.object];
                if (!k.fault.empty()) s += "[" + k.fault + "]";
                if (!k.seenHigh) s += "[never high]";
                if (k.goneAt < 0) s += "[not gone]";
                if (k.object == kLakePart) s += "type " + N(k.type) + " ";
            }
            for (auto& [object, s] : byObject)
                run.harness.Report("pieces " + std::to_string(object) + " = " + (s.empty() ? "ok" : s));
            int32_t last = 0;
            for (const Piece& k : *pieces) last = std::max(last, k.goneAt);
            run.harness.Report("last gone = " + std::to_string(last - kBreak));
        };
        return run.Run(kEnd + 1);
    }
};

inline void ExpectDebris(const std::map<std::string, std::string>& lines) {
    const std::string r = std::to_string(kRoots), b = std::to_string(kBush), f = std::to_string(kForestPlant),
                      l = std::to_string(kLakePlant);
    const auto look = [&lines](const std::string& key) { return lines.at("look " + key); };
    // Roots and forest plants: one of three looks, each shadow at depth 1 matching it.
    const std::map<std::string, std::string> roots = {{"77", "78"}, {"79", "80"}, {"81", "82"}};
    const std::map<std::string, std::string> forest = {{"249", "250"}, {"251", "252"}, {"253", "254"}};
    for (const auto& [key, table, shadow] :
         {std::tuple{r, &roots, kRootsShadow}, std::tuple{f, &forest, kForestShadow}}) {
        const std::string got = look(key);
        const std::string sprite = got.substr(0, got.find(' '));
        ASSERT_TRUE(table->count(sprite)) << got;
        EXPECT_EQ(got, sprite + " shadow " + std::to_string(shadow) + " " + table->at(sprite) + " depth 1");
    }
    // The bush keeps its object's sprite, and its shadow its own.
    EXPECT_EQ(look(b), "4762 shadow " + std::to_string(kBushShadow) + " 4763 depth 1");
    // The lake plant's shadow follows the look chosen at Create (the test
    // changes the plant's sprite after), and its pieces follow the plant's look.
    for (const char* s : {"338", "339", "340"}) {
        const std::string got = look(l + "/" + s);
        EXPECT_EQ(got.substr(0, got.find(" shadow ")), s);
        EXPECT_NE(got.find(" shadow " + std::to_string(kLakeShadow) + " 34"), std::string::npos) << got;
    }
    for (const std::string& key : {r, b, f, l + "/338", l + "/339", l + "/340"})
        EXPECT_EQ(lines.at("made " + key), "6 parts, puffs ok") << key;
    for (int32_t part : {kRootPart, kLeaf, kForestPart})
        EXPECT_EQ(lines.at("pieces " + std::to_string(part)), "ok") << part;
    EXPECT_EQ(lines.at("pieces " + std::to_string(kLakePart)),
              "type 0 type 0 type 0 type 0 type 0 type 0 type 1 type 1 type 1 type 1 type 1 type 1 type 2 type 2 "
              "type 2 type 2 type 2 type 2 type 1 type 1 type 1 type 1 type 1 type 1 ");
    EXPECT_EQ(lines.at("made " + l + "/339 paused"), "6 parts, puffs ok");
}

TEST(EnvBreakables, DebrisHopsSpinsAndGoesAtTheNormalPace) {
    DebrisRun d;
    const auto lines = Lines(d.Go());
    ExpectDebris(lines);
    const int32_t last = std::stoi(lines.at("last gone"));
    EXPECT_GT(last, 40);
    EXPECT_LT(last, DebrisRun::kEnd - DebrisRun::kBreak);
}

TEST(EnvBreakables, DebrisHopsSpinsAndGoesTwiceAsFastAtHalfTheFrameRate) {
    DebrisRun d;
    d.dtr = 2;
    const auto lines = Lines(d.Go());
    ExpectDebris(lines);
    const int32_t last = std::stoi(lines.at("last gone"));
    EXPECT_GT(last, 20);
    EXPECT_LT(last, 110);
}

// ---------------------------------------------------------------------------
// In the levels the generator builds

// Each area's real levels hold its breakables; a break in the running level
// frees the decor's cell of the enemies' grid, and the loading's sweep takes
// the shadows with the decor and leaves the grid as it was.
TEST(EnvBreakables, TheGeneratorsDecorBreaksAndFreesItsCell) {
    gentest::GeneratorRun run;
    struct Area {
        double area;
        int32_t decor, shadow, part;
        const VariableRefEntry* link;
    };
    static const Area kAreas[] = {{0, kRoots, kRootsShadow, kRootPart, &var::roots_shadow_id},
                                  {1, kBush, kBushShadow, kLeaf, &var::bush_shadow_id},
                                  {2, kForestPlant, kForestShadow, kForestPart, &var::plant_shadow_id},
                                  {3, kLakePlant, kLakeShadow, kLakePart, &var::shadow}};
    run.body = [&run](CInstance* c) {
        const double own = Get(c, var::state);
        // The loading's sweep: no debris, the grid left alone.
        const auto sweep = [c, own] {
            Set(c, var::state, kLoadingState);
            gentest::Sweep(c);
            Set(c, var::state, own);
        };
        for (const Area& a : kAreas) {
            int32_t decor = 0;
            CInstance* gen = nullptr;
            for (double level = 1; level < 5 && decor == 0; ++level) {
                sweep();
                gen = gentest::Build(c, gentest::Spec(31 + level, 1, a.area, level));
                decor = int32_t(gentest::Live(a.decor).size());
            }
            const std::string key = "area " + N(a.area);
            if (!gen || decor == 0) {
                run.Report(key + " = no decor");
                continue;
            }
            // Every piece has its shadow under it.
            int32_t shadowed = 0;
            for (CInstance* d : gentest::Live(a.decor)) {
                CInstance* s = Find(Get(d, *a.link));
                if (s && s->objectIndex == a.shadow && script::Eq(Get(s, var::x), Get(d, var::x)) &&
                    script::Eq(Get(s, var::y), Get(d, var::y)))
                    ++shadowed;
            }
            // One break in the running level.
            Set(c, var::state, kGameState);
            CInstance* d = gentest::Live(a.decor).front();
            const double grid = Get(gen, var::enemy_grid);
            const double cx = std::trunc((Get(d, var::x) - 32) / 16), cy = std::trunc((Get(d, var::y) - 32) / 16);
            const double before = controllerstep::Call(c, "mp_grid_get_cell", {grid, cx, cy});
            const size_t mark = run.harness.created.size();
            Break(c, d, 90, -1);
            const double after = controllerstep::Call(c, "mp_grid_get_cell", {grid, cx, cy});
            const size_t parts = MadeSince(run.harness, mark, {a.part}).size();
            // The loading's sweep: the rest go with their shadows, no debris, the grid kept.
            Set(c, var::state, kLoadingState);
            const uint64_t gridBefore = gentest::EnemyGridHash(gen);
            const size_t sweepMark = run.harness.created.size();
            for (CInstance* rest : gentest::Live(a.decor)) controllerstep::Call(rest, "instance_destroy", {});
            Set(c, var::state, own);
            const bool kept = gentest::EnemyGridHash(gen) == gridBefore;
            const size_t sweepMade = run.harness.created.size() - sweepMark;
            if (a.area == 0) {
                // The cell is (x - 32) div 16 by (y - 32) div 16, truncated toward zero.
                static const double kCells[][4] = {{80, 112, 3, 5}, {40.5, 112, 0, 5}, {20, 100, 0, 4}};
                Set(c, var::state, kGameState);
                std::string cells;
                for (const auto& k : kCells) {
                    controllerstep::Call(c, "mp_grid_add_cell", {grid, k[2], k[3]});
                    const double blocked = controllerstep::Call(c, "mp_grid_get_cell", {grid, k[2], k[3]});
                    Break(c, Make(c, kRoots, k[0], k[1]), 0, -1);
                    cells += std::string(blocked != 0 ? "blocked" : "free") + ">" +
                             N(controllerstep::Call(c, "mp_grid_get_cell", {grid, k[2], k[3]})) + " ";
                }
                Set(c, var::state, own);
                run.Report("edge cells = " + cells);
            }
            run.Report(key + " = shadowed " + std::string(shadowed == decor ? "all" : "not all") + "; cell " +
                       (before != 0 ? "blocked" : "free") + " then " + (after == 0 ? "free" : "blocked") + "; parts " +
                       std::to_string(parts) + "; sweep made " +
                       std::to_string(sweepMade) + ", shadows left " +
                       std::to_string(gentest::Live(a.shadow).size()) + ", grid " + (kept ? "kept" : "changed"));
        }
        sweep();
    };
    const auto lines = Lines(run.Go());
    EXPECT_EQ(lines.at("edge cells"), "blocked>0 blocked>0 blocked>0 ");
    for (const char* area : {"area 0", "area 1", "area 2", "area 3"})
        EXPECT_EQ(lines.at(area),
                  "shadowed all; cell blocked then free; parts 6; sweep made 0, shadows left 0, grid kept")
            << area;
}

// The red forest's unbreakable plant sways at 0.3 frames a step and stops with the pause.
TEST(EnvBreakables, TheSolidPlantSwaysAndStopsWithThePause) {
    runstatetest::LevelRun run;
    auto plant = std::make_shared<double>(-1);
    run.beforeStep = [&run, plant](int32_t frame, CInstance* c) {
        if (frame == 4) {
            CInstance* p = Make(c, kSolidPlant, 64, 64);
            *plant = p ? p->id : -1;
            if (p) run.harness.Report("speed = " + N(Get(p, var::delta_image_speed)));
        }
        SetGlobal(var::paused, frame >= 8 && frame < 11 ? 1 : 0);
        if (CInstance* p = Find(*plant))
            run.harness.Report("frame " + std::to_string(frame) + " = " + N(Get(p, var::image_speed)));
    };
    const auto lines = Lines(run.Run(13));
    EXPECT_EQ(lines.at("speed"), "0.3");
    EXPECT_EQ(lines.at("frame 7"), "0.3");
    EXPECT_EQ(lines.at("frame 9"), "0");
    EXPECT_EQ(lines.at("frame 12"), "0.3");
}

}  // namespace env_breakables
