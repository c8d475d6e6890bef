// The shop's gun stands and their price tags in a running level: the gun
// table, the prices and the tag's layout, the stand's answers to the player's
// requests (selection, re-price, restock, sale), the tag's timelines for one
// to four players at both frame rates and through a pause, and a shop the
// real generator built. The player's move state has not landed: the tests
// write what it would write on a stand between frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace shop_stands {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Lines;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kStand = game::object::o_shop_gun;
constexpr int32_t kEagle = game::object::o_shop_eagle;

// A live instance of that id: one destroyed this frame counts as gone.
CInstance* Find(double id) { return gametest::FindLive(id); }

// A stand as the generator makes one: its offer handed over in
// shop_select_gun just before.
inline CInstance* MakeStand(CInstance* by, double offer, double x, double y = 98) {
    SetGlobal(var::shop_select_gun, offer);
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, -120, kStand));
}
inline CInstance* TagOf(CInstance* stand) { return stand ? Find(Get(stand, var::price_obj)) : nullptr; }

// The run's pricing context, as the run state leaves it.
inline void Context(double loop, double area, const double (&factors)[4], const double (&skins)[4]) {
    SetGlobal(var::loop_number, loop);
    SetGlobal(var::world_number, area);
    for (int32_t p = 0; p < 4; ++p) {
        SetGlobal(var::mp_shop_price, factors[p], p);
        SetGlobal(var::set_player_skin, skins[p], p);
    }
}
constexpr double kPlain[4] = {1, 1, 1, 1};
constexpr double kHeroes[4] = {0, 1, 2, 3};

// ---------------------------------------------------------------------------
// The gun table

struct TableRow {
    double id, unselected, selected, price;
    int32_t name;
};
constexpr TableRow kTable[] = {
    {0, 999, 998, 1, 0},       {1, 1002, 1001, 4, 1},     {2, 1005, 1004, 6, 2},     {3, 1037, 1034, 7, 3},
    {4, 1038, 1035, 11, 4},    {5, 1039, 1036, 19, 5},    {9, 1075, 1072, 5, 9},     {10, 1076, 1074, 9, 10},
    {11, 1077, 1070, 16, 11},  {14, 1096, 1095, 11, 14},  {6, 1061, 1060, 8, 6},     {8, 1117, 1116, 12, 8},
    {12, 1008, 1007, 6, 12},   {13, 1131, 1130, 13, 13},  {7, 1105, 1104, 9, 7},     {15, 1147, 1146, 9, 15},
    {16, 1156, 1155, 5, 16},   {17, 1168, 1167, 7, 17},   {18, 1183, 1182, 8, 18},   {19, 1195, 1194, 16, 19},
    {20, 1205, 1204, 20, 20},  {21, 1220, 1219, 10, 21},  {22, 1229, 1228, 16, 22},  {23, 1238, 1237, 3, 23},
    {24, 1249, 1248, 6, 24},   {25, 1295, 1294, 8, 27},   {26, 1274, 1273, 5, 25},   {27, 1285, 1284, 4, 26},
    {28, 1321, 1320, 4, 28},   {29, 1306, 1305, 4, 29},   {30, 1261, 1260, 7, 30},   {31, 1332, 1331, 15, 31},
    {32, 1340, 1339, 20, 32},  {33, 1348, 1347, 12, 33},  {34, 1356, 1355, 27, 34},  {35, 1435, 1434, 7, 35},
    {36, 1364, 1363, 17, 36},  {37, 1374, 1373, 12, 37},  {38, 1383, 1382, 8, 38},   {39, 1393, 1392, 14, 39},
    {40, 1402, 1401, 16, 40},  {41, 1413, 1412, 13, 41},  {42, 1425, 1424, 20, 42},  {43, 1447, 1446, 13, 43},
    {44, 1460, 1459, 17, 44},  {45, 1473, 1472, 11, 45},  {46, 1482, 1481, 14, 46},  {47, 1494, 1493, 15, 47},
    {48, 1504, 1503, 17, 48},  {49, 1515, 1514, 16, 49},  {50, 1528, 1527, 16, 50},  {51, 1547, 1546, 9, 51},
    {52, 1558, 1557, 9, 52},   {53, 1572, 1571, 10, 53},  {54, 1582, 1581, 14, 54},  {55, 1590, 1589, 4, 55},
    {56, 1598, 1597, 17, 56},
};
// Ids without a row: the random offer, the spear, past the table, a fraction.
constexpr double kNoRow[] = {-1, 100, 57, 2.5};

std::string Text(const ScriptValue& v) {
    if (v.GetStringText()) return std::string("\"") + v.GetStringText() + "\"";
    return controllerstep::Num(ScriptValue_ToReal(v));
}

TEST(ShopGunTable, EveryRowGivesItsStandAndItsOfferText) {
    runstatetest::LevelRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* stand = MakeStand(c, 0, 200);
        if (!stand) return run.harness.Report("no stand");
        const auto standMode = [&](double id) {
            Set(stand, var::gun, id);
            script::Value r;
            script::Script(stand, stand, r, game::row::ShopGunsList, 0, 0);
            run.harness.Report("stand " + Num(id) + " = " + Num(Get(stand, var::gun_unselected)) + " " +
                               Num(Get(stand, var::gun_selected)) + " " + Num(Get(stand, var::gun_price_static)) +
                               " -> " + Text(*r));
        };
        for (const TableRow& row : kTable) standMode(row.id);
        for (double id : kNoRow) standMode(id);
        // Text mode: the name, ": " and the stat line; the stand stays as it was.
        Set(stand, var::gun, 34);
        script::ScriptReal(stand, stand, game::row::ShopGunsList, 0, 0);
        for (double mode : {1.0, 2.0, -1.0}) {
            for (double id : {0.0, 25.0, 26.0, 27.0, 56.0, 100.0, -1.0}) {
                script::Value r;
                script::Script(stand, stand, r, game::row::ShopGunsList, mode, id);
                run.harness.Report("text " + Num(mode) + " " + Num(id) + " = " + Text(*r));
            }
        }
        run.harness.Report("after text = " + Num(Get(stand, var::gun_unselected)) + " " +
                           Num(Get(stand, var::gun_selected)) + " " + Num(Get(stand, var::gun_price_static)));
        // A text argument for the mode is not 0: text mode.
        script::Value r;
        script::Script(stand, stand, r, game::row::ShopGunsList, "0", 26);
        run.harness.Report("text \"0\" 26 = " + Text(*r));
        for (int32_t n : {0, 25, 26, 27, 56}) {
            script::Value des;
            script::Script(stand, stand, des, game::row::GenerateWeaponDes, n);
            run.harness.Report("stats " + std::to_string(n) + " = " + Text(*des));
            script::Value texts, name;
            script::ReadGlobal(var::lan_map.slot, *texts);
            const std::string key = "weapon_name_" + std::to_string(n);
            script::Builtin(stand, stand, name, builtin::ds_map_find_value, texts, key.c_str());
            run.harness.Report("name " + std::to_string(n) + " = " + Text(*name));
        }
    };
    auto lines = Lines(run.Run(run.enterFrame + 1));
    for (const TableRow& row : kTable) {
        EXPECT_EQ(lines["stand " + Num(row.id)],
                  Num(row.unselected) + " " + Num(row.selected) + " " + Num(row.price) + " -> 0")
            << row.id;
    }
    for (double id : kNoRow) EXPECT_EQ(lines["stand " + Num(id)], "0 0 0 -> 0") << id;
    EXPECT_EQ(lines["after text"], "1356 1355 27");
    // The name of N (the log's number), then the stat line of N.
    const std::map<double, int32_t> names = {{0, 0}, {25, 27}, {26, 25}, {27, 26}, {56, 56}};
    for (double mode : {1.0, 2.0, -1.0}) {
        for (const auto& [id, n] : names) {
            const std::string name = lines["name " + std::to_string(n)];
            const std::string stats = lines["stats " + std::to_string(n)];
            ASSERT_GT(name.size(), 2u) << n;
            ASSERT_GT(stats.size(), 2u) << n;
            EXPECT_EQ(lines["text " + Num(mode) + " " + Num(id)],
                      name.substr(0, name.size() - 1) + ": " + stats.substr(1))
                << mode << " " << id;
        }
        EXPECT_EQ(lines["text " + Num(mode) + " 100"], "\"None\"");
        EXPECT_EQ(lines["text " + Num(mode) + " -1"], "\"None\"");
    }
    // The stat line holds the collection log's figures of the log number.
    EXPECT_EQ(lines["stats 27"], "\"Bullets 1, Damage 1, Reload 0.7, Distance 85, Speed 4\"");
    EXPECT_EQ(lines["stats 25"], "\"Bullets 1, Damage 1, Reload 0.4, Distance 500, Speed 8\"");
    const std::string swift = lines["name 25"];
    EXPECT_EQ(lines["text \"0\" 26"], swift.substr(0, swift.size() - 1) + ": " + lines["stats 25"].substr(1));
    // Every name is the language's own: no two of these alike.
    EXPECT_NE(lines["name 25"], lines["name 27"]);
}

// ---------------------------------------------------------------------------
// Prices and the tag's layout

struct PriceCase {
    const char* name;
    double offer, loop, area;
    double factors[4];
    double skins[4];
    const char* expected;  // prices by slot; the tag's coin/text by slot; the sprite
};
const PriceCase kPriceCases[] = {
    {"mace, loop 1", 34, 1, 0, {1, 1, 1, 1}, {0, 1, 2, 3}, "27 27 27 27; 8/13 8/13 8/13 8/13; 1356"},
    {"mace, loop 2", 34, 2, 0, {1, 1, 1, 1}, {0, 1, 2, 3}, "108 108 108 108; 6/11 6/11 6/11 6/11; 1356"},
    {"mace, loop 3", 34, 3, 4, {1, 1, 1, 1}, {0, 1, 2, 3}, "243 243 243 243; 4/9 4/9 4/9 4/9; 1356"},
    {"mace, loop 7: capped", 34, 7, 0, {1, 1, 1, 1}, {0, 1, 2, 3}, "999 999 999 999; 4/9 4/9 4/9 4/9; 1356"},
    {"random, area 0", -1, 1, 0, {1, 1, 1, 1}, {0, 1, 2, 3}, "3 3 3 3; 11/16 11/16 11/16 11/16; 1629"},
    {"random, area 1", -1, 1, 1, {1, 1, 1, 1}, {0, 1, 2, 3}, "6 6 6 6; 11/16 11/16 11/16 11/16; 1629"},
    {"random, area 2", -1, 1, 2, {1, 1, 1, 1}, {0, 1, 2, 3}, "9 9 9 9; 11/16 11/16 11/16 11/16; 1629"},
    {"random, area 3", -1, 1, 3, {1, 1, 1, 1}, {0, 1, 2, 3}, "12 12 12 12; 10/15 10/15 10/15 10/15; 1629"},
    {"random, area 4", -1, 1, 4, {1, 1, 1, 1}, {0, 1, 2, 3}, "15 15 15 15; 10/15 10/15 10/15 10/15; 1629"},
    {"random, area 5", -1, 1, 5, {1, 1, 1, 1}, {0, 1, 2, 3}, "18 18 18 18; 10/15 10/15 10/15 10/15; 1629"},
    {"random, loop 2", -1, 2, 3, {1, 1, 1, 1}, {0, 1, 2, 3}, "20 20 20 20; 8/13 8/13 8/13 8/13; 1629"},
    {"random, loop 3", -1, 3, 0, {1, 1, 1, 1}, {0, 1, 2, 3}, "45 45 45 45; 8/13 8/13 8/13 8/13; 1629"},
    // Halves round to the even neighbour.
    {"base 5, four factors", 9, 1, 0, {0.7, 1, 1.5, 2}, {0, 1, 2, 3}, "4 5 8 10; 11/16 11/16 11/16 10/15; 1075"},
    {"base 16 at 0.7", 11, 1, 0, {0.7, 1, 1, 1}, {0, 1, 2, 3},
     "11 16 16 16; 12/17 10/15 10/15 10/15; 1077"},
    {"mace at 1.5", 34, 1, 0, {1.5, 1.5, 1, 1}, {0, 1, 2, 3}, "40 40 27 27; 8/13 8/13 8/13 8/13; 1356"},
    {"slackers in slots 0 and 2", 34, 3, 0, {1, 1, 1.5, 1}, {9, 0, 9, 1}, "3 243 4 243; 11/16 4/9 11/16 4/9; 1356"},
    {"slacker, random, loop 2", -1, 2, 0, {0.7, 1, 1, 1}, {9, 9, 0, 0}, "2 3 20 20; 11/16 11/16 8/13 8/13; 1629"},
    {"layouts 7, 10, 111, 999", 0, 1, 0, {7, 10, 111, 999}, {0, 1, 2, 3}, "7 10 111 999; 11/16 10/15 10/15 4/9; 999"},
    {"the cap past a factor", 0, 1, 0, {2000, 11, 1, 0}, {0, 1, 2, 3}, "999 11 1 0; 4/9 12/17 13/18 11/16; 999"},
    {"the toaster", 25, 1, 0, {1, 1, 1, 1}, {0, 1, 2, 3}, "8 8 8 8; 11/16 11/16 11/16 11/16; 1295"},
};

TEST(ShopGunStand, PricesPerSlotAndTheTagsLayout) {
    runstatetest::LevelRun run;
    std::vector<double> stands;
    run.setUp = [&](int32_t, CInstance* c) {
        for (size_t k = 0; k < std::size(kPriceCases); ++k) {
            const PriceCase& pc = kPriceCases[k];
            Context(pc.loop, pc.area, pc.factors, pc.skins);
            CInstance* s = MakeStand(c, pc.offer, 20 + 20 * double(k), 98);
            stands.push_back(s ? s->id : -4);
        }
        // The next cases must not depend on what is in force after the last creation.
        Context(1, 0, kPlain, kHeroes);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != run.enterFrame) return;
        for (size_t k = 0; k < stands.size(); ++k) {
            CInstance* s = Find(stands[k]);
            CInstance* tag = TagOf(s);
            if (!s || !tag) {
                run.harness.Report(std::string(kPriceCases[k].name) + " = no stand or tag");
                continue;
            }
            std::string prices, layout;
            bool fed = true;
            for (int32_t p = 0; p < 4; ++p) {
                prices += (p ? " " : "") + Num(Get(s, var::gun_price, p));
                layout += (p ? " " : "") + Num(Get(tag, var::coin_pos_x, p)) + "/" + Num(Get(tag, var::text_pos_x, p));
                fed = fed && Get(tag, var::price, p) == Get(s, var::gun_price, p);
            }
            run.harness.Report(std::string(kPriceCases[k].name) + " = " + prices + "; " + layout + "; " +
                               Num(Get(s, var::sprite_index)) + (fed ? "" : " (tag not fed)"));
            // The tag: 15 left of and 17 above the stand, in front of it.
            run.harness.Report(std::string(kPriceCases[k].name) + " tag = " + Num(tag->x - s->x) + " " +
                               Num(tag->y - s->y) + " " + Num(tag->depth));
        }
    };
    auto lines = Lines(run.Run(run.enterFrame + 1));
    for (const PriceCase& pc : kPriceCases) {
        EXPECT_EQ(lines[pc.name], pc.expected) << pc.name;
        EXPECT_EQ(lines[std::string(pc.name) + " tag"], "-15 -17 -121") << pc.name;
    }
}

// ---------------------------------------------------------------------------
// The stand's answers to the player's requests, frame by frame

// What the move state writes on a stand before a frame, by frame from the entry.
struct Request {
    int32_t at;
    const char* what;
};
constexpr Request kRequests[] = {
    {1, "select 0"},     {2, "select 2"},       {3, "leave all"},    {4, "coupon 0"},
    {5, "coupon 0"},     {6, "restock 34"},     {8, "sell"},         {9, "restock 0 and select 1"},
};

TEST(ShopGunStand, FollowsSelectionRePricesRestocksAndEmpties) {
    runstatetest::LevelRun run;
    double stand = -4, random = -4, emptied = -4, tagless = -4;
    run.setUp = [&](int32_t, CInstance* c) {
        Context(1, 2, kPlain, kHeroes);
        CInstance* s = MakeStand(c, 11, 200);
        CInstance* r = MakeStand(c, -1, 230);
        // Emptied by the generator right after it was made.
        CInstance* e = MakeStand(c, 5, 260);
        if (e) Set(e, var::bought, 1);
        // A stand whose tag has gone: it answers all the same.
        CInstance* t = MakeStand(c, 2, 290);
        if (CInstance* tag = TagOf(t)) script::BuiltinReal(tag, tag, builtin::instance_destroy);
        stand = s ? s->id : -4;
        random = r ? r->id : -4;
        emptied = e ? e->id : -4;
        tagless = t ? t->id : -4;
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        const int32_t k = frame - run.enterFrame;
        // The coupon scales the player's factor once, then asks every stand to re-price.
        for (const Request& q : kRequests)
            if (q.at == k && std::string(q.what) == "coupon 0")
                SetGlobal(var::mp_shop_price, GetGlobal(var::mp_shop_price, 0) * 0.7, 0);
        for (CInstance* s : {Find(stand), Find(tagless)}) {
            if (!s) continue;
            for (const Request& q : kRequests) {
                if (q.at != k) continue;
                const std::string what = q.what;
                if (what == "select 0") Set(s, var::selected, 1, 0);
                if (what == "select 2") Set(s, var::selected, 1, 2);
                if (what == "leave all")
                    for (int32_t p = 0; p < 4; ++p) Set(s, var::selected, 0, p);
                if (what == "coupon 0") Set(s, var::price_update, 1);
                if (what == "restock 34") {
                    SetGlobal(var::shop_select_gun, 34);
                    Set(s, var::new_weapon, 1);
                }
                if (what == "sell") Set(s, var::bought, 1);
                if (what == "restock 0 and select 1") {
                    SetGlobal(var::shop_select_gun, 0);
                    Set(s, var::new_weapon, 1);
                    Set(s, var::selected, 1, 1);
                }
            }
        }
        // The random stand: selected by two players at once from frame 1.
        if (CInstance* r = Find(random); r && k == 1) {
            Set(r, var::selected, 1, 3);
            Set(r, var::selected, 1, 1);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        const int32_t k = frame - run.enterFrame;
        if (k < 0) return;
        const std::pair<const char*, double> names[] = {
            {"stand", stand}, {"random", random}, {"emptied", emptied}, {"tagless", tagless}};
        for (const auto& [name, id] : names) {
            CInstance* s = Find(id);
            if (!s) {
                run.harness.Report(std::string(name) + " " + std::to_string(k) + " = gone");
                continue;
            }
            using gametest::Named;
            std::string prices;
            for (int32_t p = 0; p < 4; ++p) prices += (p ? " " : "") + Num(Get(s, var::gun_price, p));
            std::string line = gametest::Fields({Named(var::gun, Num(Get(s, var::gun))),
                                                 Named(var::sprite_index, Num(Get(s, var::sprite_index))),
                                                 Named(var::gun_price, "[" + prices + "]"),
                                                 Named(var::price_update, Num(Get(s, var::price_update))),
                                                 Named(var::new_weapon, Num(Get(s, var::new_weapon)))});
            if (CInstance* tag = TagOf(s)) {
                const auto value = [tag](const VariableRefEntry& v, int32_t i = -1) {
                    return Named(v, Num(i < 0 ? Get(tag, v) : Get(tag, v, i)));
                };
                line += " | tag " +
                        gametest::Fields({value(var::selected), value(var::player_is_on_tile), value(var::bought),
                                          Named(var::price, "[" + Num(Get(tag, var::price, 0)) + " " +
                                                                Num(Get(tag, var::price, 1)) + "]"),
                                          value(var::coin_pos_x, 0), value(var::text_pos_x, 0)});
            } else {
                line += " | no tag";
            }
            run.harness.Report(std::string(name) + " " + std::to_string(k) + " = " + line);
        }
    };
    auto lines = Lines(run.Run(run.enterFrame + 11));
    // The tag's prices are entries 0 and 1, its coin and text positions entry 0.
    const std::vector<std::string> expected = {
        "gun=11 sprite_index=1077 gun_price=[16 16 16 16] price_update=0 new_weapon=0"
        " | tag selected=0 player_is_on_tile=-1 bought=0 price=[16 16] coin_pos_x=10 text_pos_x=15",
        "gun=11 sprite_index=1070 gun_price=[16 16 16 16] price_update=0 new_weapon=0"
        " | tag selected=1 player_is_on_tile=0 bought=0 price=[16 16] coin_pos_x=10 text_pos_x=15",
        "gun=11 sprite_index=1070 gun_price=[16 16 16 16] price_update=0 new_weapon=0"
        " | tag selected=1 player_is_on_tile=2 bought=0 price=[16 16] coin_pos_x=10 text_pos_x=15",
        "gun=11 sprite_index=1077 gun_price=[16 16 16 16] price_update=0 new_weapon=0"
        " | tag selected=0 player_is_on_tile=-1 bought=0 price=[16 16] coin_pos_x=10 text_pos_x=15",
        // The whole factor on the current price; the layout stays that of 16.
        "gun=11 sprite_index=1077 gun_price=[11 16 16 16] price_update=0 new_weapon=0"
        " | tag selected=0 player_is_on_tile=-1 bought=0 price=[11 16] coin_pos_x=10 text_pos_x=15",
        // The second coupon compounds: 11 x 0.49.
        "gun=11 sprite_index=1077 gun_price=[5 16 16 16] price_update=0 new_weapon=0"
        " | tag selected=0 player_is_on_tile=-1 bought=0 price=[5 16] coin_pos_x=10 text_pos_x=15",
        // Restocked at the factor now in force (27 x 0.49); the sprite follows a step later.
        "gun=34 sprite_index=1077 gun_price=[13 27 27 27] price_update=0 new_weapon=0"
        " | tag selected=0 player_is_on_tile=-1 bought=0 price=[13 27] coin_pos_x=10 text_pos_x=15",
        "gun=34 sprite_index=1356 gun_price=[13 27 27 27] price_update=0 new_weapon=0"
        " | tag selected=0 player_is_on_tile=-1 bought=0 price=[13 27] coin_pos_x=10 text_pos_x=15",
        "gun=34 sprite_index=631 gun_price=[13 27 27 27] price_update=0 new_weapon=0"
        " | tag selected=0 player_is_on_tile=-1 bought=1 price=[13 27] coin_pos_x=10 text_pos_x=15",
        // Empty for good: the restock waits unanswered.
        "gun=34 sprite_index=631 gun_price=[13 27 27 27] price_update=0 new_weapon=1"
        " | tag selected=0 player_is_on_tile=-1 bought=1 price=[13 27] coin_pos_x=10 text_pos_x=15",
        "gun=34 sprite_index=631 gun_price=[13 27 27 27] price_update=0 new_weapon=1"
        " | tag selected=0 player_is_on_tile=-1 bought=1 price=[13 27] coin_pos_x=10 text_pos_x=15",
    };
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(lines["stand " + std::to_string(k)], expected[k]) << k;
        // The tagless stand answers the same requests, with no tag to feed.
        std::string s = lines["tagless " + std::to_string(k)];
        EXPECT_EQ(s.substr(s.find('|')), "| no tag") << k;
    }
    EXPECT_EQ(lines["tagless 1"], "gun=2 sprite_index=1004 gun_price=[6 6 6 6] price_update=0 new_weapon=0 | no tag");
    EXPECT_EQ(lines["tagless 4"], "gun=2 sprite_index=1005 gun_price=[4 6 6 6] price_update=0 new_weapon=0 | no tag");
    EXPECT_EQ(lines["tagless 7"],
              "gun=34 sprite_index=1356 gun_price=[13 27 27 27] price_update=0 new_weapon=0 | no tag");
    EXPECT_EQ(lines["tagless 10"],
              "gun=34 sprite_index=631 gun_price=[13 27 27 27] price_update=0 new_weapon=1 | no tag");
    // Two players on the random stand's tile: the higher slot.
    EXPECT_EQ(lines["random 0"],
              "gun=-1 sprite_index=1629 gun_price=[9 9 9 9] price_update=0 new_weapon=0"
              " | tag selected=0 player_is_on_tile=-1 bought=0 price=[9 9] coin_pos_x=11 text_pos_x=16");
    EXPECT_EQ(lines["random 1"],
              "gun=-1 sprite_index=1628 gun_price=[9 9 9 9] price_update=0 new_weapon=0"
              " | tag selected=1 player_is_on_tile=3 bought=0 price=[9 9] coin_pos_x=11 text_pos_x=16");
    // Emptied at its making: the empty stand from its first step on, the tag told.
    for (int32_t k : {0, 5}) {
        EXPECT_EQ(lines["emptied " + std::to_string(k)],
                  "gun=5 sprite_index=631 gun_price=[19 19 19 19] price_update=0 new_weapon=0"
                  " | tag selected=0 player_is_on_tile=-1 bought=1 price=[19 19] coin_pos_x=10 text_pos_x=15") << k;
    }
}

}  // namespace shop_stands

namespace shop_stands {

// ---------------------------------------------------------------------------
// The tag's timelines

constexpr double Rgb(int32_t r, int32_t g, int32_t b) { return r + g * 256.0 + b * 65536.0; }
constexpr double kRed = Rgb(234, 56, 47), kNormal = Rgb(230, 238, 245);

// What a tag drew in one frame: "." nothing, "-" its blank surface, the
// price with its colour (r red, w normal) and where the digits and the coin
// went, or the steal icon with its frame; "!" notes a draw state gone wrong.
std::string Token(const gameharness::GameHarness& h, size_t from, int32_t id, int32_t frame) {
    std::string text, steal, coin, flaw;
    bool surface = false;
    for (size_t k = from; k < h.draws.size(); ++k) {
        const gameharness::DrawCall& d = h.draws[k];
        if (d.instance != id || d.frame != frame) continue;
        if (d.function == "draw_surface") surface = true;
        if (d.function == "draw_text" && d.numbers.size() >= 2) {
            text = d.text + (d.colour == kRed ? "r" : d.colour == kNormal ? "w" : "?") + "@" + Num(d.numbers[0]);
            if (d.numbers[1] != 5 || d.font != 3 || d.halign != 0 || d.valign != 1) flaw += "!text";
        }
        if (d.function == "draw_sprite" && d.numbers.size() >= 4) {
            if (d.numbers[0] == 666) steal = "S" + Num(d.numbers[1]);
            if (d.numbers[0] == 666 && (d.numbers[2] != 15 || d.numbers[3] != 5)) flaw += "!steal";
            if (d.numbers[0] == 665) coin = "/" + Num(d.numbers[2]);
            if (d.numbers[0] == 665 && (d.numbers[1] != 0 || d.numbers[3] != 5 || d.colour != 16777215))
                flaw += "!coin";
        }
    }
    if (!steal.empty()) return steal + (text.empty() && coin.empty() ? "" : "!both") + flaw;
    if (!text.empty()) return text + coin + flaw;
    return (surface ? "-" : ".") + flaw;
}

// Runs of equal tokens, "token*count" apart by blanks.
struct Runs {
    std::string last, out;
    int32_t count = 0;
    void Add(const std::string& t) {
        if (count > 0 && t == last) {
            ++count;
            return;
        }
        Flush();
        last = t;
        count = 1;
    }
    void Flush() {
        if (count > 0) out += (out.empty() ? "" : " ") + last + "*" + std::to_string(count);
        count = 0;
    }
};

// One run: who plays, how fast, and when things happen, in frames from the
// entry. Stand P is left alone; Q has slot 1 on its tile in [qFrom, qTo];
// R is sold at frame 5 with slot 0 on it; U has slot 0 on it all along, V
// slot 3. Slot prices 7, 14, 21, 28; the coins 7 (enough, just), 13 (short),
// 100, 100, unless the run gives slot 0 fewer until `enoughAt`.
struct Timeline {
    const char* name;
    int32_t players;
    double dtr;
    int32_t frames;
    int32_t qFrom, qTo;
    int32_t pauseFrom = 0, pauseTo = 0;
    int32_t reviveFrom = 0, reviveTo = 0;  // player_to_revive 0 in [from, to)
    int32_t eagleGoneAt = -1;
    double firstCoins = 7;
    int32_t enoughAt = 0;
    const char* p;
    const char* q;
    const char* r;
    const char* u;
    const char* v;
};

const Timeline kTimelines[] = {
    {"one player", 1, 1, 40, 10, 30, 0, 0, 0, 0, 20, 5, 35,
     ".*1 7r@16/11*34 7w@16/11*5",
     ".*1 7r@16/11*9 S12*10 S0*11 7r@16/11*4 7w@16/11*5",
     ".*1 7r@16/11*4 -*35",
     ".*1 S12*19 S0*15 7w@16/11*5",
     ".*1 S12*19 S0*15 7w@16/11*5"},
    {"two players", 2, 1, 130, 10, 80, 0, 0, 0, 0, -1, 7, 0,
     ".*1 7w@16/11*59 14r@15/10*60 7w@16/11*10",
     ".*1 7w@16/11*9 S12*71 14r@15/10*39 7w@16/11*10",
     ".*1 7w@16/11*4 -*125",
     ".*1 7w@16/11*129",
     ".*1 28w@13/8*129"},
    {"two players at dtr 2", 2, 2, 70, 10, 40, 0, 0, 0, 0, -1, 7, 0,
     ".*1 7w@16/11*29 14r@15/10*30 7w@16/11*10",
     ".*1 7w@16/11*9 S12*31 14r@15/10*19 7w@16/11*10",
     ".*1 7w@16/11*4 -*65",
     ".*1 7w@16/11*69",
     ".*1 28w@13/8*69"},
    // Neither stands nor tags wait for the pause.
    {"two players, paused a while", 2, 1, 130, 10, 80, 20, 50, 0, 0, -1, 7, 0,
     ".*1 7w@16/11*59 14r@15/10*60 7w@16/11*10",
     ".*1 7w@16/11*9 S12*71 14r@15/10*39 7w@16/11*10",
     ".*1 7w@16/11*4 -*125",
     ".*1 7w@16/11*129",
     ".*1 28w@13/8*129"},
    // Only the two lowest slots take turns.
    {"four players", 4, 1, 130, 10, 80, 0, 0, 0, 0, -1, 7, 0,
     ".*1 7w@16/11*59 14r@15/10*60 7w@16/11*10",
     ".*1 7w@16/11*9 S12*71 14r@15/10*39 7w@16/11*10",
     ".*1 7w@16/11*4 -*125",
     ".*1 7w@16/11*129",
     ".*1 28w@13/8*129"},
    // Slot 0 in the ice: slot 1's price alone; the turns start a second after.
    {"three players, slot 0 revived", 3, 1, 130, 10, 80, 0, 0, 0, 30, -1, 7, 0,
     ".*1 14r@15/10*29 7w@16/11*60 14r@15/10*40",
     ".*1 14r@15/10*9 S12*71 7w@16/11*9 14r@15/10*40",
     ".*1 14r@15/10*4 -*125",
     ".*1 S12*29 7w@16/11*100",
     ".*1 S12*29 28w@13/8*100"},
};

struct TagRun : runstatetest::LevelRun {
    const Timeline& t;
    double stands[5] = {-4, -4, -4, -4, -4};
    double eagle = -4;
    Runs runs[5];
    size_t drawsFrom = 0;

    explicit TagRun(const Timeline& tl) : t(tl) {
        level.players = t.players;
        *dtr = t.dtr;
        if (t.dtr > 1.5) harness.SetStepTime(1000000 / 30);
        setUp = [this](int32_t, CInstance* c) { Make(c); };
        beforeStep = [this](int32_t frame, CInstance*) { Before(frame - enterFrame); };
    }
    void Make(CInstance* c) {
        Context(1, 0, {1, 2, 3, 4}, kHeroes);
        for (int32_t k = 0; k < 5; ++k) {
            CInstance* s = MakeStand(c, 3, 180 + 30 * k);
            stands[k] = s ? s->id : -4;
        }
        Context(1, 0, kPlain, kHeroes);
        eagle = script::BuiltinReal(c, c, builtin::instance_create_depth, 193, 107, -140, kEagle);
        SetGlobal(var::player_to_revive, -1);
    }
    void Before(int32_t k) {
        // What the last frame drew, tag by tag.
        if (k > 0) {
            for (int32_t s = 0; s < 5; ++s) {
                CInstance* tag = TagOf(Find(stands[s]));
                runs[s].Add(tag ? Token(harness, drawsFrom, tag->id, harness.FramesStarted() - 1) : "gone");
            }
            drawsFrom = harness.draws.size();
        }
        SetGlobal(var::paused, k >= t.pauseFrom && k < t.pauseTo ? 1 : 0);
        SetGlobal(var::player_to_revive, k >= t.reviveFrom && k < t.reviveTo ? 0 : -1);
        const double coins[4] = {k < t.enoughAt ? t.firstCoins : 7, 13, 100, 100};
        for (int32_t p = 0; p < 4; ++p) SetGlobal(var::inv_coins, coins[p], p);
        // The eagle's own animation stands still here: its step has not landed.
        if (CInstance* e = Find(eagle)) {
            if (k == t.eagleGoneAt)
                script::BuiltinReal(e, e, builtin::instance_destroy);
            else
                Set(e, var::steal_anim_frame, 12.1);
        }
        // What the move state writes: who stands on which tile, the sale.
        if (CInstance* q = Find(stands[1])) Set(q, var::selected, k >= t.qFrom && k <= t.qTo ? 1 : 0, 1);
        if (CInstance* r = Find(stands[2]); r && k >= 5) {
            Set(r, var::selected, 1, 0);
            Set(r, var::bought, 1);
        }
        if (CInstance* u = Find(stands[3])) Set(u, var::selected, 1, 0);
        if (CInstance* v = Find(stands[4])) Set(v, var::selected, 1, 3);
    }
};

TEST(ShopGunPriceTag, ShowsWhoPaysWhatFrameByFrame) {
    for (const Timeline& t : kTimelines) {
        TagRun run(t);
        const int32_t total = run.enterFrame + t.frames + 1;
        run.harness.beforeFrame = [&run, total, base = run.harness.beforeFrame](int32_t frame) {
            if (base) base(frame);
            if (frame != total - 1) return;
            const char* names[5] = {"p", "q", "r", "u", "v"};
            for (int32_t s = 0; s < 5; ++s) {
                run.runs[s].Flush();
                run.harness.Report(std::string(names[s]) + " = " + run.runs[s].out);
            }
        };
        auto lines = Lines(run.Run(total));
        EXPECT_EQ(lines["p"], t.p) << t.name << ": left alone";
        EXPECT_EQ(lines["q"], t.q) << t.name << ": slot 1 on the tile a while";
        EXPECT_EQ(lines["r"], t.r) << t.name << ": sold";
        EXPECT_EQ(lines["u"], t.u) << t.name << ": slot 0 on the tile";
        EXPECT_EQ(lines["v"], t.v) << t.name << ": slot 3 on the tile";
    }
}

}  // namespace shop_stands

namespace shop_stands {

// ---------------------------------------------------------------------------
// A shop the real generator built

const TableRow* RowOf(double id) {
    for (const TableRow& row : kTable)
        if (row.id == id) return &row;
    return nullptr;
}

TEST(ShopGunStand, TheGeneratorsShopOffersPricedStandsWithTheirTags) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    // The offer each stand finds when its Create runs (the run is a child: reported).
    int32_t made = 0;
    run.harness.WatchEvent(game::event::o_shop_gun_Create_0, [&run, &made](CInstance*, CInstance*) {
        run.harness.Report("offer " + std::to_string(made++) + " = " + Num(GetGlobal(var::shop_select_gun)));
    });
    run.setUp = [](int32_t, CInstance* c) {
        gentest::LevelSpec s = gentest::Spec(5, 2, 1, 2, 2);
        s.players = 2;
        s.setUp = [] {
            const double factors[4] = {1, 0.7, 1, 1};
            for (int32_t p = 0; p < 4; ++p) {
                SetGlobal(var::mp_shop_price, factors[p], p);
                SetGlobal(var::set_player_skin, p, p);
            }
        };
        gentest::Build(c, s);
        for (int32_t p = 0; p < 4; ++p) SetGlobal(var::inv_coins, p == 0 ? 0 : 500, p);
    };
    size_t drawsFrom = 0;
    run.afterStep = [&](int32_t frame, CInstance*) {
        const int32_t k = frame - run.enterFrame;
        if (k == 1) drawsFrom = run.harness.draws.size();
        if (k != 2) return;
        for (int32_t slot = 0; slot < 3; ++slot) {
            CInstance* s = Find(GetGlobal(var::shop_gun, slot));
            CInstance* tag = TagOf(s);
            if (!s || !tag || s->objectIndex != kStand) {
                run.harness.Report("stand " + std::to_string(slot) + " = no stand or tag");
                continue;
            }
            std::string line = "gun " + Num(Get(s, var::gun)) + " sprite " + Num(Get(s, var::sprite_index)) +
                               " prices " + Num(Get(s, var::gun_price, 0)) + " " + Num(Get(s, var::gun_price, 1)) +
                               " tag " + Num(tag->x - s->x) + " " + Num(tag->y - s->y) + " " + Num(tag->depth) +
                               " shows " + Token(run.harness, drawsFrom, tag->id, frame - 1);
            // The surface goes where the tag stands.
            bool placed = false;
            for (size_t d = drawsFrom; d < run.harness.draws.size(); ++d) {
                const gameharness::DrawCall& call = run.harness.draws[d];
                placed = placed || (call.instance == tag->id && call.function == "draw_surface" &&
                                    call.numbers.size() >= 3 && call.numbers[1] == tag->x && call.numbers[2] == tag->y);
            }
            run.harness.Report("stand " + std::to_string(slot) + " = " + line + (placed ? "" : " (surface elsewhere)"));
        }
    };
    auto lines = Lines(run.Run(run.enterFrame + 3));
    EXPECT_EQ(lines.count("offer 3"), 0u);
    for (int32_t slot = 0; slot < 3; ++slot) {
        const std::string offer = lines["offer " + std::to_string(slot)];
        ASSERT_FALSE(offer.empty()) << slot;
        // A random offer (-1) has a base of 5 after the first loop and its box.
        constexpr TableRow kRandom = {-1, 1629, 1628, 5, -1};
        const TableRow* row = std::atof(offer.c_str()) == -1 ? &kRandom : RowOf(std::atof(offer.c_str()));
        ASSERT_TRUE(row) << offer;
        // Loop 2: four times the base; slot 1 with its coupon factor of 0.7.
        const double first = row->price * 4, second = std::nearbyint(row->price * 4 * 0.7);
        // Slot 0 shows first, with no coins: red.
        const std::string price = Num(first);
        const double ones = double(std::count(price.begin(), price.end(), '1')), digits = double(price.size());
        const double all = (digits - ones) * 6 + ones * 2 + digits - 1 + 9;
        const double margin = std::nearbyint((29 - all) / 2);
        EXPECT_EQ(lines["stand " + std::to_string(slot)],
                  "gun " + Num(row->id) + " sprite " + Num(row->unselected) + " prices " + price + " " + Num(second) +
                      " tag -15 -17 -121 shows " + price + "r@" + Num(margin + 9) + "/" + Num(margin + 4))
            << slot;
    }
}

}  // namespace shop_stands
