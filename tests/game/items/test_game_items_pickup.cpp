// The pickup through the real start-up: its creation (the seeded pick, the
// pools and limits it leaves, its sprites, shadow and place), its step (the
// slide, bounce, push-out, door and eagle-tile pushes, pulse, sparks and
// fumes) and the crumbling of a lying artefact once "dust" is in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/items/ItemSupport.h"

namespace items_pickup_test {

using controllerstep::Num;
using itemtest::kItem;
using itemtest::kItemShadow;
using itemtest::MakePickup;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kWall = game::object::o_swamp_solid_rock_00;  // a level object (16 x 16 from its top-left corner)
constexpr int32_t kEagleTile = game::object::o_shop_eagle_tile, kSmoke = game::object::o_smoke,
                  kSpark = game::object::o_ability_spark, kFumes = game::object::o_artefact_fumes;
constexpr double kTileSprite =
    game::sprite::s_swamp_solid_rock_00;  // a 16 x 16 picture about its middle, to give the eagle tile a mask
constexpr double kGun = 600;          // the pistol as a pickup
constexpr double kAbility = 805;
constexpr double kTutorialArtefact = 1000;
constexpr int32_t kFumeSteps = 170;  // how long the sparks and fumes are counted

// The instance while it stands (not yet swept after its destruction).
CInstance* Find(double id) {
    CInstance* i = itemtest::Find(id);
    return i && (i->instanceFlags & kInstanceMarkedForDestruction) == 0 ? i : nullptr;
}

// Positions are kept in single precision: reports round to 2 places.
std::string R(double d) { return Num(std::round(d * 100) / 100); }

double Call(CInstance* c, const BuiltinRefEntry& f) { return script::BuiltinReal(c, c, f); }
template <typename... A>
double Call(CInstance* c, const BuiltinRefEntry& f, A... args) {
    return script::BuiltinReal(c, c, f, double(args)...);
}

// A level generator standing without its Create (it builds nothing) whose
// grid of 28 x 14 cells from (32, 32) is free but for the cells given.
CInstance* GridGenerator(CInstance* c, const std::vector<std::pair<int32_t, int32_t>>& blocked = {}) {
    CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator);
    if (!g) return nullptr;
    const double grid = Call(c, builtin::mp_grid_create, 32, 32, 28, 14, 16, 16);
    script::Set(g, var::enemy_grid, grid);
    for (const auto& [cx, cy] : blocked) Call(c, builtin::mp_grid_add_cell, grid, cx, cy);
    return g;
}

double MakeWall(CInstance* c, double x, double y) {
    return Call(c, builtin::instance_create_depth, x, y, 0, kWall);
}

// A door the pickup cannot bump into: its picture and mask taken away, so
// only its place counts.
double MakeDoor(CInstance* c, double x, double y) {
    const double door = playertest::MakeDoor(c, x, y, 0);
    script::SetOf(int32_t(door), var::sprite_index, -1);
    script::SetOf(int32_t(door), var::mask_index, -1);
    return door;
}

void Push(double pickup, double spd, double dir) {
    script::SetOf(int32_t(pickup), var::kick_off, 1);
    script::SetOf(int32_t(pickup), var::spd, spd);
    script::SetOf(int32_t(pickup), var::dir, dir);
}

// A list of the pool's ids, as a text.
std::string Pool(const VariableRefEntry& pool) {
    CInstance* c = controllerstep::Controller();
    const double list = script::GetGlobal(pool);
    std::string out;
    const int32_t n = int32_t(Call(c, builtin::ds_list_size, list));
    for (int32_t i = 0; i < n; ++i) out += (i ? " " : "") + Num(Call(c, builtin::ds_list_find_value, list, i));
    return out;
}

// A list of new ids in place of the pool's content.
void SetPool(const VariableRefEntry& pool, const std::vector<double>& ids) {
    CInstance* c = controllerstep::Controller();
    const double list = script::GetGlobal(pool);
    Call(c, builtin::ds_list_clear, list);
    for (double id : ids) Call(c, builtin::ds_list_add, list, id);
}

double Limit(double item) {
    CInstance* c = controllerstep::Controller();
    return Call(c, builtin::ds_grid_get, script::GetGlobal(var::items_limit), 0, item);
}

std::string SpriteName(double sprite) {
    if (sprite < 0) return Num(sprite);
    script::Value name;
    CInstance* c = controllerstep::Controller();
    script::Builtin(c, c, name, builtin::sprite_get_name, sprite);
    return name->GetStringText() ? name->GetStringText() : "?";
}

std::string Text(CInstance* i, const VariableRefEntry& v) {
    script::Value t;
    script::Read(i, v.slot, *t);
    return t->GetStringText() ? t->GetStringText() : "(no text)";
}

constexpr double kItemsEffect = game::object::o_items_effect;

// True when the overlay's list for the side holds an entry of the icon.
bool InOverlay(double overlay, double side, double icon) {
    CInstance* o = overlay >= 100000 ? InstanceHash::Find(int32_t(overlay)) : nullptr;
    if (!o) return false;
    const double list = script::Get(o, script::Eq(side, 0) ? var::items_list0 : var::items_list1);
    const int32_t n = int32_t(Call(o, builtin::ds_list_size, list));
    for (int32_t p = 0; p < n; ++p) {
        script::Value e;
        script::Builtin(o, o, e, builtin::ds_list_find_value, list, p);
        const ScriptValue* seen = e->Kind() == kKindArray ? e->ArrayElementArg(0) : nullptr;
        if (seen && ScriptValue_ToReal(*seen) == icon) return true;
    }
    return false;
}

// The pickups' runs: a running level with a grid under it, the overlay's
// notices noted (side, sprite, second field, time, replace), and the seeds
// the pickups' creations draw from.
struct PickupRun : runstatetest::LevelRun {
    std::vector<double> seeds;
    std::vector<std::vector<double>> notices;
    PickupRun() {
        for (int32_t row : {game::event::o_artefact_fumes_Create_0, game::event::o_ability_spark_Create_0})
            harness.WatchEvent(row, [this](CInstance* self, CInstance*) {
                if (self) placesMade_[self->id] = {self->x, self->y, double(self->depth)};
            });
        harness.WatchScript(game::row::SendToItemsEffect, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::vector<double> call;
            for (int i = 0; i < argc; ++i) call.push_back(args[i] ? ScriptValue_ToReal(*args[i]) : -99999);
            notices.push_back(std::move(call));
        });
        // Pickups may step before the controller takes the frame's time.
        harness.WatchEvent(game::event::o_item_Step_0,
                           [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        harness.WatchScript(game::row::InitiateGenerator, [this](CInstance* self, CInstance*, int argc,
                                                                 ScriptValue** args) {
            if (self && self->objectIndex == kItem && argc > 0) seeds.push_back(ScriptValue_ToReal(*args[0]));
        });
    }
    void Report(const std::string& line) { harness.Report(line); }
    // Where a spark or fume was made (x, y, depth), or false when it has
    // gone. Sparks and fumes rise from their first step on and may be gone
    // before the count: their places as their creation left them are kept.
    bool MadeAt(const gameharness::InstanceRecord& r, double* at) const {
        if (auto it = placesMade_.find(r.id); it != placesMade_.end()) {
            for (int k = 0; k < 3; ++k) at[k] = it->second[size_t(k)];
            return true;
        }
        CInstance* s = r.id >= 100000 ? InstanceHash::Find(r.id) : nullptr;
        if (!s || (s->instanceFlags & kInstanceMarkedForDestruction) != 0) return false;
        at[0] = s->x, at[1] = s->y, at[2] = s->depth;
        return true;
    }
    // Steps since the pickups were made in the set-up of the entering frame.
    int32_t Since(int32_t frame) const { return frame - enterFrame; }

private:
    std::map<int32_t, std::array<double, 3>> placesMade_;
};

// ---------------------------------------------------------------------------
// Creation

struct KindCase {
    const char* name;
    double kind, given, tutorial;
    double seedStream;  // 0: no seed
    int32_t counter;    // which counter rises: 0 items, 1 artefacts, 2 abilities, -1 none
    double number;      // -1: any id of the pool
    const char* prefix;
};

TEST(PickupCreate, EachKindSeedsFromWhereTheRunIsAndCountsItsOwnKind) {
    const KindCase cases[] = {
        {"gun", 2, kGun, 0, 0, -1, kGun, "s_item_"},
        {"given ability", 3, kAbility, 0, 3, 2, kAbility, "s_item_"},
        {"tutorial artefact", 1, -1, 1, 4, 1, kTutorialArtefact, "s_artefact_"},
        {"item", 0, -1, 0, 2, 0, -1, "s_item_"},
        {"artefact", 1, -1, 0, 4, 1, -1, "s_artefact_"},
        {"drawn ability", 3, -1, 0, 3, 2, -1, "s_item_"},
    };
    const VariableRefEntry* counters[3] = {&var::item_seed_num, &var::artefact_seed_num, &var::ability_seed_num};
    const VariableRefEntry* pools[3] = {&var::items_available, &var::artefacts_available, &var::abilities_available};
    PickupRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        using namespace script;
        GridGenerator(c);
        SetGlobal(var::loop_number, 1);
        SetGlobal(var::world_number, 2);
        SetGlobal(var::level_number, 3);
        SetGlobal(var::level_location, 0);
        double y = 60;
        for (const KindCase& k : cases) {
            SetGlobal(var::tutorial, k.tutorial);
            for (int32_t n = 0; n < 3; ++n) SetGlobal(*counters[n], 5 + n);
            const int32_t pool = Eq(k.kind, 0) ? 0 : Eq(k.kind, 1) ? 1 : 2;
            const std::string before = " " + Pool(*pools[pool]) + " ";
            run.seeds.clear();
            y += 20;
            CInstance* p = Find(MakePickup(c, k.kind, 200, y, k.given));
            if (!p) {
                run.Report(std::string(k.name) + ": gone");
                continue;
            }
            std::string line = std::string(k.name) + ": seeds";
            for (double s : run.seeds) line += " " + Num(s);
            line += "; counters";
            for (const VariableRefEntry* v : counters) line += " " + Num(GetGlobal(*v));
            const double number = Get(p, var::item_number);
            const bool inPool = before.find(" " + Num(number) + " ") != std::string::npos;
            line += "; " + (k.number < 0 ? std::string(inPool ? "an id of the pool" : "not of the pool " + Num(number))
                                         : "id " + Num(number));
            // Below 1000 nothing weighs; an artefact weighs what the catalogue says.
            if (Lt(number, 1000) && !Eq(Get(p, var::item_weight), 0))
                line += "; weight " + Num(Get(p, var::item_weight));
            const std::string name = k.prefix + Text(p, var::item_type);
            const std::string sprites = SpriteName(Get(p, var::item_sprite)) + " " +
                                        SpriteName(Get(p, var::outline_sprite)) + " " +
                                        SpriteName(Get(p, var::shadow_sprite));
            line += sprites == name + " " + name + "_outline " + name + "_shadow" ? "; sprites by name"
                                                                                 : "; sprites " + sprites;
            if (!Eq(Get(p, var::sprite_index), Get(p, var::item_sprite))) line += "; drawn with another sprite";
            if (!Eq(Get(p, var::depth), -y - 4)) line += "; depth " + Num(Get(p, var::depth));
            CInstance* shadow = Find(Get(p, var::shadow));
            if (!shadow || shadow->objectIndex != kItemShadow)
                line += "; no shadow";
            else if (Get(shadow, var::x) != 200 || Get(shadow, var::y) != y || Get(shadow, var::depth) != 0 ||
                     !Eq(Get(shadow, var::sprite_index), Get(p, var::shadow_sprite)))
                line += "; shadow misplaced";
            // What the step starts from.
            struct Start {
                const VariableRefEntry* v;
                double value;
            };
            const Start starts[] = {{&var::kick_off, 0},      {&var::spd, 0},          {&var::dir, 0},
                                    {&var::coll_obj, -1},     {&var::dir2, -1},        {&var::dir2_used, 0},
                                    {&var::scale_phase, 1},   {&var::b_count, 0},      {&var::spawn_fumes, 1},
                                    {&var::one_time_push, 1}, {&var::blink, 0},        {&var::blink_count, 3},
                                    {&var::final_boss_door, 0}, {&var::delta_alarms, 3}, {&var::pause_started, 0},
                                    {&var::start_x, 200},     {&var::start_y, y}};
            for (const Start& s : starts)
                if (!Eq(Get(p, *s.v), s.value)) line += "; " + std::string(s.v->name) + " " + Num(Get(p, *s.v));
            for (int32_t a = 0; a < 3; ++a)
                if (!Eq(Get(p, var::delta_alarm, a), 0)) line += "; alarm " + Num(a);
            run.Report(line);
        }
    };
    std::string expected;
    const double base = 10000 * 1 + 100 * 2 + 3;
    for (const KindCase& k : cases) {
        expected += std::string(k.name) + ": seeds";
        if (k.seedStream > 0) expected += " " + Num(base + k.seedStream * (5 + k.counter));
        expected += "; counters";
        for (int32_t n = 0; n < 3; ++n) expected += " " + Num(5 + n + (n == k.counter ? 1 : 0));
        expected += "; " + (k.number < 0 ? std::string("an id of the pool") : "id " + Num(k.number));
        expected += "; sprites by name\n";
    }
    EXPECT_EQ(run.Run(run.enterFrame + 1), expected);
}

// Made one after the other in a level, item pickups take every second seed
// of their stream; a creator's depth is replaced by the pickup's own.
TEST(PickupCreate, ItemsOneAfterTheOtherTakeTheNextSeedsAndTheirOwnDepth) {
    PickupRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        using namespace script;
        SetGlobal(var::loop_number, 2);
        SetGlobal(var::world_number, 0);
        SetGlobal(var::level_number, 4);
        SetGlobal(var::item_seed_num, 0);
        SetGlobal(var::item_is, 0);
        std::string depths;
        for (double depth : {0.0, 50.0, -300.0}) {
            const double id = Call(c, builtin::instance_create_depth, 150, 90, depth, kItem);
            depths += " " + Num(GetOf(int32_t(id), var::depth));
        }
        std::string line = "seeds";
        for (double s : run.seeds) line += " " + Num(s);
        run.Report(line + "; counter " + Num(GetGlobal(var::item_seed_num)) + "; depths" + depths);
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "seeds 20004 20006 20008; counter 3; depths -94 -94 -94\n");
}

// The world 5 level of the final boss's door switches the door push off.
TEST(PickupCreate, OnlyTheRiftsBossLevelSwitchesTheDoorPushOff) {
    struct Place {
        double world, location, expected;
    };
    const Place places[] = {{5, 1, 1}, {5, 0, 0}, {5, 2, 0}, {4, 1, 0}, {0, 1, 0}};
    PickupRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        std::string line = "final_boss_door";
        for (const Place& p : places) {
            script::SetGlobal(var::world_number, p.world);
            script::SetGlobal(var::level_location, p.location);
            line += " " + Num(script::GetOf(int32_t(MakePickup(c, 2, 200, 100, kGun)), var::final_boss_door));
        }
        run.Report(line);
    };
    std::string expected = "final_boss_door";
    for (const Place& p : places) expected += " " + Num(p.expected);
    EXPECT_EQ(run.Run(run.enterFrame + 1), expected + "\n");
}

// With "dust" in play an artefact pickup starts crumbling 4.5 s after it
// is made; nothing else does, and without "dust" nothing does.
TEST(PickupCreate, OnlyArtefactsStartTheirCrumblingWhileDustIsInPlay) {
    PickupRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        script::SetGlobal(var::tutorial, 1);
        std::string line;
        for (double dust : {1.0, 0.0}) {
            script::SetGlobal(var::artefact_dust, dust);
            line += "dust " + Num(dust) + ":";
            for (double kind : {1.0, 2.0, 3.0}) {
                const double given = kind == 2 ? kGun : kAbility;
                line += " " + Num(script::GetOf(int32_t(MakePickup(c, kind, 200, 100, given)), var::delta_alarm, 2));
            }
            line += "; ";
        }
        run.Report(line);
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "dust 1: 270 0 0; dust 0: 0 0 0; \n");
}

// Made inside a wall: moved to the middle of its free cell, or kept where it
// was made on a blocked cell (the step then works it out); without a level
// generator there is no grid, which counts as blocked.
TEST(PickupCreate, MadeInAWallItMovesToItsFreeCellOrStaysOnABlockedOne) {
    struct Case {
        const char* name;
        bool generator;
        bool blocked;
        double x, y;  // where it ends
    };
    // The wall covers 100-115 x 100-115; (101, 101) lies in cell (4, 4).
    const Case cases[] = {{"free cell", true, false, 104, 104},
                          {"blocked cell", true, true, 101, 101},
                          {"no generator", false, false, 101, 101}};
    for (const Case& k : cases) {
        PickupRun run;
        auto id = std::make_shared<double>(-1);
        run.setUp = [&run, &k, id](int32_t, CInstance* c) {
            if (k.generator) GridGenerator(c, k.blocked ? std::vector<std::pair<int32_t, int32_t>>{{4, 4}}
                                                      : std::vector<std::pair<int32_t, int32_t>>{});
            MakeWall(c, 100, 100);
            *id = MakePickup(c, 2, 101, 101, kGun);
            CInstance* p = Find(*id);
            if (!p) return run.Report("gone");
            CInstance* shadow = Find(script::Get(p, var::shadow));
            run.Report("made at " + Num(p->x) + " " + Num(p->y) + " start " + Num(script::Get(p, var::start_x)) +
                       " " + Num(script::Get(p, var::start_y)) + " shadow " +
                       (shadow ? Num(shadow->x) + " " + Num(shadow->y) : "none"));
        };
        run.afterStep = [&run, id](int32_t frame, CInstance*) {
            if (run.Since(frame) != 0) return;
            CInstance* p = Find(*id);
            CInstance* shadow = p ? Find(script::Get(p, var::shadow)) : nullptr;
            if (shadow)
                run.Report(std::string("shadow after a step ") +
                           (shadow->x == p->x && shadow->y == p->y ? "under it" : "apart"));
        };
        // The first step already pushes it on out of the wall (its own test
        // follows); the shadow goes with it.
        const std::string made = "made at " + Num(k.x) + " " + Num(k.y) + " start " + Num(k.x) + " " + Num(k.y) +
                                 " shadow 101 101\n";
        const std::string out = run.Run(run.enterFrame + 1);
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), made) << k.name << "\n" << out;
        EXPECT_NE(out.find("shadow after a step under it\n"), std::string::npos) << k.name << "\n" << out;
    }
}

// ---------------------------------------------------------------------------
// Pools and limits

// A gun pickup changes no pool and no limit, and its sprites bear the gun's
// key; an unknown gun (or none, -1, which is no pick) lies without sprites
// and its shadow draws nothing.
TEST(PickupCreate, AGunLeavesPoolsAndLimitsAndAnUnknownOneDrawsNothing) {
    PickupRun run;
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [&run, ids](int32_t, CInstance* c) {
        const std::string before = Pool(var::items_available) + "|" + Pool(var::artefacts_available) + "|" +
                                   Pool(var::abilities_available) + "|" + Pool(var::artefacts_singles_droped);
        std::string limits;
        for (int32_t i = 0; i < 300; ++i) limits += Num(Limit(i)) + " ";
        for (double gun : {kGun, 656.0, 699.0, -1.0})
            ids->push_back(MakePickup(c, 2, 200, 100 + double(ids->size()) * 30, gun));
        std::string limitsAfter;
        for (int32_t i = 0; i < 300; ++i) limitsAfter += Num(Limit(i)) + " ";
        const std::string after = Pool(var::items_available) + "|" + Pool(var::artefacts_available) + "|" +
                                  Pool(var::abilities_available) + "|" + Pool(var::artefacts_singles_droped);
        run.Report(std::string(before == after ? "pools kept" : "pools changed") +
                   (limits == limitsAfter ? ", limits kept" : ", limits changed"));
        for (double id : *ids) {
            CInstance* p = Find(id);
            if (!p) continue;
            run.Report(Num(script::Get(p, var::item_number)) + ": single " + Num(script::Get(p, var::item_single)) +
                       " weight " + Num(script::Get(p, var::item_weight)) + " " +
                       SpriteName(script::Get(p, var::item_sprite)) +
                       " shadow " + SpriteName(script::GetOf(int32_t(script::Get(p, var::shadow)), var::sprite_index)));
        }
    };
    // Drawn for a few frames: a shadow without a picture must not stop the run.
    EXPECT_EQ(run.Run(run.enterFrame + 4),
              "pools kept, limits kept\n"
              "600: single 0 weight 0 s_item_pistol shadow s_item_pistol_shadow\n"
              "656: single 0 weight 0 s_item_spear_bomb shadow s_item_spear_bomb_shadow\n"
              "699: single 0 weight 0 -1 shadow -1\n"
              "-1: single 0 weight 0 -1 shadow -1\n");
}

// What a new pickup leaves in the pools, the limits and the list of single
// artefacts that have appeared: a repeatable item lowers its limit; a
// single-copy id leaves the pool of its creator's kind (not of its id's),
// the others keeping their order; a single artefact is also listed.
TEST(PickupCreate, SinglesLeaveTheirCreatorsPoolAndRepeatablesLowerTheirLimit) {
    struct Case {
        const char* name;
        double kind, given, tutorial;
        std::vector<double> items, artefacts, abilities;  // the pools before
        double limited;                                   // the item whose limit is watched
        const char* after;  // items | artefacts | abilities | singles listed ; limit change
    };
    // Items 54 and 67 belong to area 2, so in area 0 the pick can only give
    // what lies between them.
    const Case cases[] = {
        {"repeatable item", 0, -1, 0, {54, 2, 67}, {1001}, {800}, 2, "54 2 67 | 1001 | 800 | ; limit -1"},
        {"single item from the middle", 0, -1, 0, {54, 0, 67}, {1001}, {800}, 0, "54 67 | 1001 | 800 | ; limit 0"},
        {"single artefact", 1, -1, 0, {2}, {1001}, {800}, 2, "2 |  | 800 | 1001; limit 0"},
        {"repeatable artefact", 1, -1, 1, {2}, {1001}, {800}, 2, "2 | 1001 | 800 | ; limit 0"},
        {"single id given to an ability pickup", 3, 1001, 0, {2}, {1001}, {800, 1001, 805}, 2,
         "2 | 1001 | 800 805 | ; limit 0"},
        {"single id not in the pool", 3, 1001, 0, {2}, {1001}, {800, 805}, 2, "2 | 1001 | 800 805 | ; limit 0"},
        {"ability", 3, 805, 0, {2}, {1001}, {800, 805}, 2, "2 | 1001 | 800 805 | ; limit 0"},
        // Any other kind value draws an item, but takes no single out of a pool.
        {"single item of kind 5", 5, -1, 0, {54, 0, 67}, {1001}, {800}, 0, "54 0 67 | 1001 | 800 | ; limit 0"},
    };
    PickupRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        script::SetGlobal(var::world_number, 0);
        script::SetGlobal(var::loop_number, 1);
        for (const Case& k : cases) {
            script::SetGlobal(var::tutorial, k.tutorial);
            SetPool(var::items_available, k.items);
            SetPool(var::artefacts_available, k.artefacts);
            SetPool(var::abilities_available, k.abilities);
            SetPool(var::artefacts_singles_droped, {});
            const double limit = Limit(k.limited);
            const double id = MakePickup(c, k.kind, 200, 100, k.given);
            const std::string number = Find(id) ? Num(script::GetOf(int32_t(id), var::item_number)) : "gone";
            run.Report(std::string(k.name) + ": " + number +
                       "; " + Pool(var::items_available) + " | " + Pool(var::artefacts_available) + " | " +
                       Pool(var::abilities_available) + " | " + Pool(var::artefacts_singles_droped) + "; limit " +
                       Num(Limit(k.limited) - limit));
        }
    };
    const double numbers[] = {2, 0, 1001, 1000, 1001, 1001, 805, 0};
    std::string expected;
    for (size_t i = 0; i < std::size(cases); ++i)
        expected += std::string(cases[i].name) + ": " + Num(numbers[i]) + "; " + cases[i].after + "\n";
    EXPECT_EQ(run.Run(run.enterFrame + 1), expected);
}

// ---------------------------------------------------------------------------
// The step

// One line per step: x offset from the start, spd and kick_off.
std::string SlideLine(int32_t step, CInstance* p, double x0) {
    return Num(step) + ": " + R(p->x - x0) + " " + R(script::Get(p, var::spd)) + " " +
           Num(script::Get(p, var::kick_off));
}

struct SlideCase {
    const char* name;
    double dtr;
    int32_t pausedFrom, pausedTo;  // steps (from creation) held by the pause; 0 0: none
};

// A pushed pickup with nothing in its way slides 2, 1.9, ... 0.1 pixels at
// frame factor 1 (twice each at 2), clears kick_off once it is slower than 1
// and rests from then on; a pause holds it where it is.
TEST(PickupStep, APushedPickupSlidesSlowsAndRestsAtEveryFrameFactor) {
    const SlideCase cases[] = {{"dtr 1", 1, 0, 0}, {"dtr 2", 2, 0, 0}, {"paused", 1, 5, 9}};
    for (const SlideCase& k : cases) {
        PickupRun run;
        *run.dtr = k.dtr;
        auto id = std::make_shared<double>(-1);
        run.setUp = [id](int32_t, CInstance* c) {
            GridGenerator(c);
            *id = MakePickup(c, 2, 200, 150, kGun);
            Push(*id, 2, 0);
        };
        run.beforeStep = [&run, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame) + 1;
            script::SetGlobal(var::paused, step >= k.pausedFrom && step <= k.pausedTo && k.pausedTo > 0 ? 1 : 0);
        };
        run.afterStep = [&run, id](int32_t frame, CInstance*) {
            if (CInstance* p = Find(*id)) run.Report(SlideLine(run.Since(frame) + 1, p, 200));
        };
        // The slide's figures: the speed falls by 0.1 x dtr each step and each
        // step moves spd x dtr before it falls.
        std::string expected;
        double x = 0, spd = 2;
        double kick = 1;
        const int32_t steps = 30;
        for (int32_t step = 1; step <= steps; ++step) {
            const bool held = k.pausedTo > 0 && step >= k.pausedFrom && step <= k.pausedTo;
            if (!held && spd > 1e-5) {
                x += spd * k.dtr;
                spd -= 0.1 * k.dtr;
                if (spd < 1 - 1e-5) kick = 0;
            } else if (!held) {
                spd = 0;
            }
            expected += Num(step) + ": " + R(x) + " " + R(std::max(spd, 0.0)) + " " + Num(kick) + "\n";
        }
        const std::string out = run.Run(run.enterFrame + steps);
        EXPECT_EQ(out, expected) << k.name;
        // The distances the slide covers: 21 pixels at 1, 22 at 2.
        EXPECT_NE(out.find(Num(steps) + ": " + (k.dtr == 2 ? "22 " : "21 ")), std::string::npos) << k.name;
    }
}

// Within 20 pixels of a door's centre a sliding pickup keeps its speed. A
// pickup made within 30 pixels of it is pushed away once, with speed 2;
// coming back later pushes nothing. The rift's boss level has no push.
TEST(PickupStep, ADoorPushesOnceAndLetsItSlideThroughItsCircle) {
    for (double world : {0.0, 5.0}) {
        PickupRun run;
        auto id = std::make_shared<double>(-1);
        run.setUp = [id, world](int32_t, CInstance* c) {
            script::SetGlobal(var::world_number, world);
            script::SetGlobal(var::level_location, 1);
            GridGenerator(c);
            MakeDoor(c, 300, 100);  // its centre (316, 117)
            *id = MakePickup(c, 2, 326, 117, kGun);
        };
        run.beforeStep = [&run, id](int32_t frame, CInstance*) {
            // Rested well away: sent back towards the door and through its circle.
            if (run.Since(frame) == 60) Push(*id, 3, 180);
        };
        run.afterStep = [&run, id](int32_t frame, CInstance*) {
            CInstance* p = Find(*id);
            const int32_t step = run.Since(frame) + 1;
            if (!p || !(step <= 8 || (step > 60 && step <= 90))) return;
            run.Report(Num(step) + ": " + R(p->x - 316) + " " + R(script::Get(p, var::spd)) + " push " +
                       Num(script::Get(p, var::one_time_push)));
        };
        std::string expected;
        if (world == 0) {
            // Pushed in the first step; the speed holds to 20 pixels from the centre.
            expected = "1: 10 2 push 0\n2: 12 2 push 0\n3: 14 2 push 0\n4: 16 2 push 0\n5: 18 2 push 0\n"
                       "6: 20 2 push 0\n7: 22 1.9 push 0\n8: 23.9 1.8 push 0\n";
        } else {
            for (int32_t s = 1; s <= 8; ++s) expected += Num(s) + ": 10 0 push 1\n";
        }
        const std::string out = run.Run(run.enterFrame + 90);
        EXPECT_EQ(out.substr(0, expected.size()), expected) << "world " << world;
        // Back through the circle: no second push (a push would send it back
        // the way it came), and no slowing while within 20 pixels.
        std::vector<std::pair<double, double>> path;  // x from the centre, spd
        for (size_t at = expected.size(); at < out.size();) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            at = end + 1;
            const size_t colon = line.find(':');
            const size_t gap = line.find(' ', colon + 2);
            path.emplace_back(std::stod(line.substr(colon + 2)), std::stod(line.substr(gap + 1)));
        }
        ASSERT_FALSE(path.empty()) << out;
        bool through = false;
        for (size_t i = 1; i < path.size(); ++i) {
            EXPECT_LE(path[i].first, path[i - 1].first) << "turned back at " << path[i].first;
            if (std::fabs(path[i].first) < 20 && std::fabs(path[i - 1].first) < 20) {
                EXPECT_DOUBLE_EQ(path[i].second, path[i - 1].second) << path[i].first;
            }
            through = through || path[i].first < -10;
        }
        EXPECT_TRUE(through) << out;
    }
}

// A pickup on the shop's eagle tile is sent towards (275, 182) with speed 2
// in every step in which it still overlaps the tile, then slows as usual.
TEST(PickupStep, TheEagleTileSendsItTowardsTheShopFloorsPoint) {
    PickupRun run;
    auto id = std::make_shared<double>(-1);
    auto tile = std::make_shared<double>(-1);
    run.setUp = [id, tile](int32_t, CInstance* c) {
        GridGenerator(c);
        *tile = Call(c, builtin::instance_create_depth, 150, 200, 0, kEagleTile);
        script::SetOf(int32_t(*tile), var::sprite_index, kTileSprite);  // covers 142-157 x 192-207
        *id = MakePickup(c, 2, 150, 200, kGun);
    };
    run.afterStep = [&run, id](int32_t frame, CInstance* c) {
        CInstance* p = Find(*id);
        if (!p || run.Since(frame) > 14) return;
        const bool on = script::Truth(script::BuiltinReal(p, p, builtin::place_meeting, p->x, p->y, kEagleTile));
        const double towards = Call(c, builtin::point_direction, 150, 200, 275, 182);
        run.Report(std::string(on ? "on" : "off") + " " + Num(std::round(script::Get(p, var::spd) * 100) / 100) +
                   (std::fabs(script::Get(p, var::dir) - towards) < 1e-9 ? " towards" : " elsewhere"));
    };
    const std::string out = run.Run(run.enterFrame + 15);
    // While on the tile the speed is set to 2 after every step's slide.
    size_t on = 0, at = 0;
    bool left = false;
    double lastSpeed = 2;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        EXPECT_NE(line.find("towards"), std::string::npos) << line;
        if (line.rfind("on ", 0) == 0) {
            EXPECT_FALSE(left) << "back on the tile: " << line;
            EXPECT_EQ(line, "on 2 towards");
            ++on;
        } else {
            left = true;
            const double spd = std::stod(line.substr(4));
            EXPECT_NEAR(spd, lastSpeed - 0.1, 1e-9) << line;
            lastSpeed = spd;
        }
    }
    // 2 pixels a step from the middle to past the tile's edge: 5 steps on it.
    EXPECT_GE(on, 4u);
    EXPECT_TRUE(left);
}

// A sliding pickup that would meet a wall loses 0.5 of its speed (and the
// step's 0.1) and turns away from the wall's middle.
TEST(PickupStep, ItBouncesOffAWallLosingSpeedAndTurningAway) {
    PickupRun run;
    auto id = std::make_shared<double>(-1);
    auto wall = std::make_shared<double>(-1);
    run.setUp = [id, wall](int32_t, CInstance* c) {
        GridGenerator(c);
        *wall = MakeWall(c, 245, 150);  // covers 245-260
        *id = MakePickup(c, 2, 225, 150, kGun);
        Push(*id, 2, 0);
    };
    struct Seen {
        double x, y, spd, dir;
        double coll;
    };
    auto seen = std::make_shared<std::vector<Seen>>();
    run.afterStep = [&run, id, wall, seen](int32_t frame, CInstance*) {
        CInstance* p = Find(*id);
        if (!p || run.Since(frame) > 30) return;
        const Seen now{p->x, p->y, script::Get(p, var::spd), script::Get(p, var::dir), script::Get(p, var::coll_obj)};
        if (!seen->empty()) {
            const Seen& before = seen->back();
            if (now.coll != before.coll)
                run.Report("bump: speed " + Num(std::round((before.spd - now.spd) * 1000) / 1000) + " lost, " +
                           (now.coll == *wall ? "this wall" : "another object") + ", dir " +
                           Num(std::round(now.dir * 1000) / 1000) + " moving " + (now.x < before.x ? "back" : "on"));
        }
        seen->push_back(now);
    };
    const std::string out = run.Run(run.enterFrame + 30);
    // The direction from the wall's middle (253, 158) to where it was.
    ASSERT_NE(out.find("bump: speed 0.6 lost, this wall"), std::string::npos) << "[" << out << "]";
    EXPECT_NE(out.find("moving back"), std::string::npos) << out;
    const double dir = std::stod(out.substr(out.find(", dir ") + 6));
    EXPECT_GT(dir, 90);
    EXPECT_LT(dir, 270);
}

// A resting pickup in a wall moves 1 pixel a step away from the wall's
// middle in its first 8 resting steps; after that, on a blocked cell, it
// goes back where it was made, and again in every later resting step.
TEST(PickupStep, ItWorksItsWayOutOfAWallThenGoesBackOnBlockedCells) {
    for (bool blockedAfter : {true, false}) {
        PickupRun run;
        auto id = std::make_shared<double>(-1);
        run.setUp = [id, blockedAfter](int32_t, CInstance* c) {
            // Made on blocked cell (4, 4); after its way out it lies in (3, 3).
            std::vector<std::pair<int32_t, int32_t>> blocked = {{4, 4}};
            if (blockedAfter) blocked.push_back({3, 3});
            GridGenerator(c, blocked);
            MakeWall(c, 92, 92);  // covers 92-107, its middle (100, 100)
            *id = MakePickup(c, 2, 99, 99, kGun);
        };
        run.afterStep = [&run, id](int32_t frame, CInstance*) {
            CInstance* p = Find(*id);
            if (!p || run.Since(frame) > 11) return;
            run.Report(Num(run.Since(frame) + 1) + ": " + R(p->x) + " " + R(p->y) + " b_count " +
                       Num(script::Get(p, var::b_count)));
        };
        // Away from (100, 100): 1 pixel along 135 degrees each step.
        std::string expected;
        const double step = std::sqrt(0.5);
        for (int32_t s = 1; s <= 12; ++s) {
            const double out = s <= 8 ? s * step : blockedAfter ? 0 : 8 * step;
            expected += Num(s) + ": " + R(99 - out) + " " + R(99 - out) + " b_count " + Num(std::min(s, 8)) + "\n";
        }
        EXPECT_EQ(run.Run(run.enterFrame + 12), expected) << (blockedAfter ? "blocked" : "free");
    }
}

// A resting pickup pulses: 10 steps wider, a step to 1.4, 7 narrower, a
// step to 0.85, one back to 0.956 and one to 1; its shadow with it. After a
// wait of 0.7 to 2 s the next pulse starts.
TEST(PickupStep, ARestingPickupPulsesWithItsShadowAndWaitsBetweenPulses) {
    PickupRun run;
    auto id = std::make_shared<double>(-1);
    run.setUp = [id](int32_t, CInstance* c) {
        GridGenerator(c);
        *id = MakePickup(c, 2, 200, 120, kGun);
    };
    auto restart = std::make_shared<int32_t>(-1);
    auto fired = std::make_shared<int32_t>(-1);
    run.harness.WatchEvent(game::event::o_item_Alarm_0, [&run, fired](CInstance*, CInstance*) {
        if (*fired < 0) *fired = run.harness.FramesStarted() - 1 - run.enterFrame + 1;
    });
    run.afterStep = [&run, id, restart, fired](int32_t frame, CInstance*) {
        CInstance* p = Find(*id);
        if (!p) return;
        const int32_t step = run.Since(frame) + 1;
        CInstance* shadow = Find(script::Get(p, var::shadow));
        const double xs = script::Get(p, var::image_xscale), ys = script::Get(p, var::image_yscale);
        const bool with = shadow && script::Get(shadow, var::image_xscale) == xs &&
                          script::Get(shadow, var::image_yscale) == ys;
        if (step <= 22)
            run.Report(Num(step) + ": " + Num(std::round(xs * 1000) / 1000) + " " + Num(std::round(ys * 1000) / 1000) +
                       " phase " + Num(script::Get(p, var::scale_phase)) + (with ? "" : " shadow apart"));
        if (step > 21 && *restart < 0 && script::Get(p, var::scale_phase) == 2) *restart = step;
        if (step == 200) run.Report("alarm at " + Num(*fired) + " next pulse widened to 1.4 at " + Num(*restart));
    };
    std::string expected;
    for (int32_t s = 1; s <= 10; ++s)
        expected += Num(s) + ": " + Num(std::round((1 + 0.037 * s) * 1000) / 1000) + " " +
                    Num(std::round((1 - 0.03 * s) * 1000) / 1000) + " phase 1\n";
    expected += "11: 1.4 0.7 phase 2\n";
    for (int32_t s = 1; s <= 7; ++s)
        expected += Num(11 + s) + ": " + Num(std::round((1.4 - 0.074 * s) * 1000) / 1000) + " " +
                    Num(std::round((0.7 + 0.07 * s) * 1000) / 1000) + " phase 2\n";
    expected += "19: 0.85 1.19 phase 3\n20: 0.956 1.116 phase 3\n21: 1 1 phase 0\n22: 1 1 phase 0\n";
    const std::string out = run.Run(run.enterFrame + 200);
    ASSERT_EQ(out.substr(0, expected.size()), expected);
    const std::string tail = out.substr(expected.size());
    // Set in step 21 to 0.7 to 2 s of steps, the alarm runs out in the end
    // step of step 20 + wait; the widening then takes 11 more steps.
    const double at = std::stod(tail.substr(9));
    EXPECT_GE(at - 20, 42) << tail;
    EXPECT_LE(at - 20, 120) << tail;
    const double widened = std::stod(tail.substr(tail.find(" at ", 9) + 4));
    EXPECT_EQ(widened, at + 11) << tail;
}

// At rest an ability gives off a spark every 0.3 s and an artefact a fume
// every 0.5 s, just above it and beside it; items and guns give off
// nothing and set no alarm 1. A sliding pickup gives off nothing.
TEST(PickupStep, AbilitiesSparkAndArtefactsFumeEveryFewTenthsAtRest) {
    PickupRun run;
    struct Made {
        double id, x, y;
    };
    auto made = std::make_shared<std::vector<Made>>();
    run.setUp = [made](int32_t, CInstance* c) {
        GridGenerator(c);
        script::SetGlobal(var::tutorial, 1);
        made->push_back({MakePickup(c, 3, 100, 80, kAbility), 100, 80});
        made->push_back({MakePickup(c, 1, 200, 80, -1), 200, 80});
        made->push_back({MakePickup(c, 2, 300, 80, kGun), 300, 80});
        made->push_back({MakePickup(c, 0, 400, 80, -1), 400, 80});
        made->push_back({MakePickup(c, 3, 100, 200, kAbility), 100, 200});
        Push(made->back().id, 2, 0);  // slides for 20 steps first
    };
    run.afterStep = [&run, made](int32_t frame, CInstance*) {
        if (run.Since(frame) + 1 != kFumeSteps) return;
        for (const Made& m : *made) {
            CInstance* p = Find(m.id);
            if (!p) continue;
            std::map<int32_t, int32_t> count;
            std::string odd;
            std::set<int32_t> frames;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.object != kSpark && r.object != kFumes) continue;
                double at[3];
                if (!run.MadeAt(r, at) || std::fabs(at[1] - (p->y - 3)) > 1e-9 || std::fabs(at[0] - p->x) > 5)
                    continue;
                ++count[r.object];
                frames.insert(r.frame);
                if (at[0] != std::round(at[0] - p->x) + p->x || at[2] != p->depth - 1) odd += " placed wrong";
            }
            std::string gaps;
            for (auto it = frames.begin(); it != frames.end() && std::next(it) != frames.end(); ++it)
                gaps += " " + Num(*std::next(it) - *it);
            const double number = script::Get(p, var::item_number);
            run.Report((number < 600 ? std::string("an item") : Num(number)) + ": sparks " + Num(count[kSpark]) +
                       " fumes " +
                       Num(count[kFumes]) + " gaps" + gaps + odd + " alarm1 set " +
                       Num(script::Get(p, var::spawn_fumes) == 0 || script::Get(p, var::delta_alarm, 1) > 0));
        }
    };
    // 170 steps: a spark each 18 steps, a fume each 30; the slider rests from step 20.
    std::string sparkGaps, fumeGaps, laterGaps;
    for (int32_t k = 0; k < 9; ++k) sparkGaps += " 18";
    for (int32_t k = 0; k < 5; ++k) fumeGaps += " 30";
    for (int32_t k = 0; k < 8; ++k) laterGaps += " 18";
    EXPECT_EQ(run.Run(run.enterFrame + kFumeSteps), "805: sparks 10 fumes 0 gaps" + sparkGaps + " alarm1 set 1\n" +
                                                   "1000: sparks 0 fumes 6 gaps" + fumeGaps + " alarm1 set 1\n" +
                                                   "600: sparks 0 fumes 0 gaps alarm1 set 0\n" +
                                                   "an item: sparks 0 fumes 0 gaps alarm1 set 0\n" +
                                                   "805: sparks 9 fumes 0 gaps" + laterGaps + " alarm1 set 1\n");
}

// What the pickup reads of others may be gone: a shadow destroyed by
// someone else is no longer moved, scaled or destroyed (nor is anything in
// its place), and a level without its generator has no grid, which counts
// as blocked: the resting pickup goes back where it was made.
TEST(PickupStep, AGoneShadowOrGeneratorStopsNothing) {
    PickupRun run;
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [ids](int32_t, CInstance* c) {
        script::SetGlobal(var::artefact_dust, 1);
        script::SetGlobal(var::tutorial, 1);
        for (double kind : {2.0, 1.0}) {
            const double id = MakePickup(c, kind, 200 + 60 * kind, 120, kGun);
            Push(id, 1, 0);
            Call(c, builtin::instance_destroy, script::GetOf(int32_t(id), var::shadow));
            ids->push_back(id);
        }
    };
    run.afterStep = [&run, ids](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame) + 1;
        if (step != 40 && step != 400) return;
        std::string line = Num(step) + ":";
        for (double id : *ids) {
            CInstance* p = Find(id);
            line += p ? " at " + R(p->x) + " " + R(p->y) : " gone";
        }
        run.Report(line + ", shadows " + Num(double(gameharness::LiveInstances(kItemShadow).size())));
    };
    // Slid 5.5 pixels, it is put back after its 8 resting steps; the
    // artefact crumbles on time all the same.
    EXPECT_EQ(run.Run(run.enterFrame + 400), "40: at 320 120 at 260 120, shadows 0\n400: at 320 120 gone, shadows 0\n");
}

// ---------------------------------------------------------------------------
// Crumbling

struct CrumbleCase {
    const char* name;
    std::vector<double> holders;  // artefact_dust_p by slot
    double players;               // the run's count (the level has two player instances)
    int32_t pausedFrom, pausedTo;
    std::string notice;  // the notice's arguments, "" for none
};

// An artefact lying while "dust" is in play: visible until the second firing
// of its alarm, then three blinks, then it crumbles, leaving 2 or 3 puffs of
// smoke; the first player holding "dust" is told, and nobody when no player
// holds it. A pause holds the whole timeline.
TEST(PickupCrumble, ItBlinksThreeTimesThenCrumblesToSmokeAndTellsTheFirstHolder) {
    const CrumbleCase cases[] = {
        {"second player holds dust", {0, 1}, 2, 0, 0, "21 2961 0 240 0"},
        {"both hold it", {1, 1}, 2, 0, 0, "20 2961 0 240 0"},
        {"nobody holds it", {0, 0}, 2, 0, 0, ""},
        {"more players counted than stand", {0, 0, 1}, 3, 0, 0, ""},
        {"paused while blinking", {1, 0}, 2, 285, 314, "20 2961 0 240 0"},
    };
    for (const CrumbleCase& k : cases) {
        PickupRun run;
        run.level.players = 2;
        auto id = std::make_shared<double>(-1);
        auto shadow = std::make_shared<double>(-1);
        auto overlay = std::make_shared<double>(-1);
        run.setUp = [&run, &k, id, shadow, overlay](int32_t, CInstance* c) {
            GridGenerator(c);
            // The overlay the loading makes for the level, which the notice reaches.
            const std::vector<int32_t> overlays = gameharness::LiveInstances(kItemsEffect);
            *overlay = overlays.empty() ? Call(c, builtin::instance_create_depth, 0, 0, 0, kItemsEffect) : overlays[0];
            script::SetGlobal(var::players, k.players);
            runstatetest::WeightDisplayFor(c, int32_t(k.players));
            for (size_t n = 0; n < 4; ++n)
                script::SetGlobal(var::artefact_dust_p, n < k.holders.size() ? k.holders[n] : 0, int32_t(n));
            for (int32_t slot = 0; slot < 2; ++slot) {
                const double player =
                    script::GetOf(controllerstep::kController, slot == 0 ? var::player0_id : var::player1_id);
                script::SetOf(int32_t(player), var::story_id, 20 + slot);
            }
            script::SetGlobal(var::artefact_dust, 1);
            script::SetGlobal(var::tutorial, 1);
            *id = MakePickup(c, 1, 240, 150, -1);
            *shadow = script::GetOf(int32_t(*id), var::shadow);
            run.notices.clear();
        };
        run.beforeStep = [&run, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame) + 1;
            script::SetGlobal(var::paused, k.pausedTo > 0 && step >= k.pausedFrom && step <= k.pausedTo ? 1 : 0);
        };
        // Where each puff was made: its own step soon carries it off.
        auto madeAt = std::make_shared<std::map<int32_t, std::pair<double, double>>>();
        run.harness.WatchEvent(game::event::o_smoke_Create_0, [madeAt](CInstance* s, CInstance*) {
            if (s) (*madeAt)[s->id] = {s->x, s->y};
        });
        auto alpha = std::make_shared<double>(1);
        run.afterStep = [&run, id, shadow, alpha, overlay, madeAt](int32_t frame, CInstance*) {
            // Steps run since the pickup was made, this frame's end steps
            // included (the pickups' come before the controller's).
            const int32_t t = run.Since(frame) + 1;
            CInstance* p = Find(*id);
            if (t < 1) return;
            if (!p) {
                std::string line = Num(t) + ": gone" + (Find(*shadow) ? " but its shadow" : "");
                int32_t puffs = 0;
                std::string odd;
                for (const gameharness::InstanceRecord& r : run.harness.created) {
                    if (r.object != kSmoke) continue;
                    CInstance* s = Find(r.id);
                    if (!s) continue;
                    ++puffs;
                    const double spd = script::Get(s, var::smoke_spd);
                    const auto at = madeAt->find(r.id);
                    // Made where the pickup lay; its depth is its own, -y - 8 from there.
                    if (at == madeAt->end() || at->second != std::pair<double, double>(240, 150) ||
                        s->depth != -150 - 8 || spd < 0.3 || spd >= 0.6)
                        odd += " odd puff";
                }
                line += puffs == 2 || puffs == 3 ? ", 2 or 3 puffs" : ", " + Num(puffs) + " puffs";
                line += odd + ", notices";
                for (const std::vector<double>& call : run.notices) {
                    line += " [";
                    for (size_t a = 0; a < call.size(); ++a) line += (a ? " " : "") + Num(call[a]);
                    line += "]";
                    if (call.size() < 2 || !InOverlay(*overlay, call[0], call[1])) line += " not in the overlay";
                }
                run.Report(line);
                run.harness.FinishAfterThisFrame();
                return;
            }
            const double now = script::Get(p, var::image_alpha);
            if (now != *alpha) run.Report(Num(t) + ": alpha " + Num(now));
            *alpha = now;
        };
        // The first firing after 4.5 s leaves it visible; each later one
        // comes 0.17 s on, which whole steps of the delta alarm make 11.
        const int32_t first = 270, blink = 11;
        const int32_t held = k.pausedTo > 0 ? k.pausedTo - k.pausedFrom + 1 : 0;
        const auto at = [&](int32_t firing) {
            const int32_t t = first + firing * blink;
            return t > k.pausedFrom - 1 && held ? t + held : t;
        };
        std::string expected;
        for (int32_t f = 1; f <= 5; ++f) expected += Num(at(f)) + ": alpha " + Num(f % 2 == 1 ? 0 : 1) + "\n";
        expected += Num(at(6)) + ": gone, 2 or 3 puffs, notices" + (k.notice.empty() ? "" : " [" + k.notice + "]") +
                    "\n";
        EXPECT_EQ(run.Run(run.enterFrame + 400), expected) << k.name;
    }
}

// ---------------------------------------------------------------------------
// A pool with nothing to give

// When the pick finds no id that could pass, the pickup goes at once, with
// no shadow; its kind's counter has moved on all the same.
TEST(PickupCreate, APickWithNothingToGiveLeavesNoPickup) {
    PickupRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        SetGlobal(var::tutorial, 0);
        SetPool(var::items_available, {});
        SetPool(var::artefacts_available, {});
        SetPool(var::abilities_available, {});
        for (const VariableRefEntry* v : {&var::item_seed_num, &var::artefact_seed_num, &var::ability_seed_num})
            SetGlobal(*v, 0);
        const size_t shadows = gameharness::LiveInstances(kItemShadow).size();
        std::string line;
        for (double kind : {0.0, 1.0, 3.0}) {
            const double id = MakePickup(c, kind, 200, 100, -1);
            line += Find(id) ? " kept" : " gone";
        }
        line += "; counters " + Num(GetGlobal(var::item_seed_num)) + " " + Num(GetGlobal(var::artefact_seed_num)) +
                " " + Num(GetGlobal(var::ability_seed_num)) + "; pickups " +
                Num(double(gameharness::LiveInstances(kItem).size())) + " shadows " +
                Num(double(gameharness::LiveInstances(kItemShadow).size() - shadows));
        run.Report(line);
    };
    EXPECT_EQ(run.Run(run.enterFrame + 2), " gone gone gone; counters 1 1 1; pickups 0 shadows 0\n");
}

// ---------------------------------------------------------------------------
// Through the level's own makers

// In a running level the loot drop flings an item, an artefact and an
// ability pickup out of a dropping point and a room layout lays a gun: the
// flung ones slide to rest away from the point, keep their shadows under
// them and give off what their kind gives off; the gun lies where it was laid.
TEST(PickupInALevel, LootAndALayoutsGunSlideRestAndShowWhatTheyAre) {
    PickupRun run;
    auto before = std::make_shared<std::string>();
    run.setUp = [&run, before](int32_t, CInstance* c) {
        using namespace script;
        CInstance* gen = GridGenerator(c);
        if (!gen) return run.Report("no generator");
        SetGlobal(var::loop_number, 1);
        SetGlobal(var::world_number, 0);
        SetGlobal(var::level_number, 1);
        SetGlobal(var::tutorial, 0);
        SetGlobal(var::workshop_level, 0);
        SetGlobal(var::artefacts_in_level, 0);
        *before = Pool(var::items_available) + "|" + Pool(var::artefacts_available) + "|" +
                  Pool(var::abilities_available);
        Value r;
        Script(gen, gen, r, game::row::InitiateGenerator, 77);
        // Sure chances of one item, one artefact and one ability, from (240, 140).
        Script(gen, gen, r, game::row::DropLoot, 0, 0, 0, 100, 100, 100, 90, 2, 240, 140, -4);
        Script(gen, gen, r, game::row::InitiateGenerator, 78);
        Script(gen, gen, r, game::row::AdditionalObjectsForMaps, 52);
    };
    run.afterStep = [&run, before](int32_t frame, CInstance*) {
        if (run.Since(frame) + 1 != 120) return;
        std::vector<int32_t> items = gameharness::LiveInstances(kItem);
        std::sort(items.begin(), items.end());
        const std::string pools = " " + *before + " ";
        for (int32_t i : items) {
            CInstance* p = Find(i);
            const double n = script::Get(p, var::item_number);
            const std::string kind = n < 600 ? "item" : n < 800 ? "gun" : n < 1000 ? "ability" : "artefact";
            CInstance* shadow = Find(script::Get(p, var::shadow));
            const bool moved = std::hypot(p->x - 240, p->y - 140) > 5;
            std::string line = kind + (kind == "gun" || pools.find(" " + Num(n) + " ") != std::string::npos
                                           ? " of its pool" : " " + Num(n));
            line += std::string(script::Get(p, var::spd) == 0 && script::Get(p, var::kick_off) == 0 ? ", at rest"
                                                                                                     : ", moving");
            if (kind == "gun")
                line += p->x == 262 && p->y == 172 ? ", where laid" : ", moved";
            else
                line += moved ? ", flung" : ", still";
            line += shadow && shadow->x == p->x && shadow->y == p->y ? ", shadow under it" : ", shadow apart";
            line += p->depth == -p->y - 4 ? ", at its depth" : ", depth " + Num(p->depth);
            int32_t sparks = 0, fumes = 0;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                double at[3];
                if (!run.MadeAt(r, at) || std::fabs(at[0] - p->x) > 5 || std::fabs(at[1] - (p->y - 3)) > 1e-9)
                    continue;
                sparks += r.object == kSpark;
                fumes += r.object == kFumes;
            }
            line += ", sparks " + std::string(sparks > 0 ? "some" : "none") + ", fumes " +
                    (fumes > 0 ? "some" : "none");
            run.Report(line);
        }
    };
    EXPECT_EQ(run.Run(run.enterFrame + 120),
              "item of its pool, at rest, flung, shadow under it, at its depth, sparks none, fumes none\n"
              "artefact of its pool, at rest, flung, shadow under it, at its depth, sparks none, fumes some\n"
              "ability of its pool, at rest, flung, shadow under it, at its depth, sparks some, fumes none\n"
              "gun of its pool, at rest, where laid, shadow under it, at its depth, sparks none, fumes none\n");
}

}  // namespace items_pickup_test
