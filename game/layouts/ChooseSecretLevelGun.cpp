// The gun that lies on a secret level: candidates rolled from the area's
// table, the players' own guns taken out, one picked, all from the run's
// seeded draws so that a seed always lays the same gun.
#include <cstddef>
#include <cstdint>

#include "game/RunCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kGunItems = 600;  // a gun's item id is this plus its weapon id
constexpr double kWeaponColumn = 3;  // the guns' column of the collection-log locks
constexpr int32_t kPlayers = 4;

struct Row {
    double weapon, chance;  // the row adds the gun when a draw of 0 to 99 is below its chance
};

// Guns by weapon id; a gun in several rows gets a copy per row that succeeds.
constexpr Row kArea1[] = {
    {2, 35},  {4, 10},  {10, 15}, {14, 5},  {6, 10},  {8, 5},   {13, 5},  {15, 25},
    {16, 30}, {18, 35}, {19, 5},  {23, 40}, {24, 10}, {7, 7},   {30, 12}, {35, 10},
    {30, 30}, {35, 10}, {30, 50}, {45, 25}, {51, 35}, {52, 20}, {53, 5},
};
constexpr Row kArea2[] = {
    {5, 8},  {4, 20}, {8, 15}, {17, 20}, {21, 25}, {7, 20},  {39, 10}, {41, 10}, {42, 5},
    {34, 2}, {32, 5}, {31, 7}, {47, 15}, {48, 15}, {49, 8},  {50, 8},  {56, 11},
};
constexpr Row kArea3[] = {
    {10, 20}, {11, 10}, {14, 15}, {8, 15}, {17, 25}, {19, 20}, {22, 20}, {7, 20},
    {20, 7},  {39, 8},  {41, 10}, {42, 5}, {49, 8},  {52, 25}, {54, 18}, {56, 11},
};
constexpr Row kArea4[] = {
    {14, 15}, {31, 7},  {36, 10}, {11, 10}, {20, 7},  {39, 8},  {7, 20},  {8, 15},
    {17, 25}, {41, 10}, {43, 25}, {45, 20}, {46, 15}, {47, 17}, {49, 11}, {50, 8},
};
constexpr Row kArea5[] = {
    {14, 15}, {31, 7},  {36, 10}, {11, 10}, {20, 7},  {39, 8},  {7, 20},  {8, 15},
    {17, 25}, {41, 10}, {43, 25}, {45, 20}, {46, 15}, {49, 18}, {50, 8},
};
constexpr Row kArea6[] = {
    {1, 30}, {2, 30}, {3, 20}, {9, 20},  {15, 20}, {16, 30}, {18, 25},
    {23, 30}, {7, 2}, {30, 7}, {35, 5}, {53, 25}, {54, 18}, {55, 15},
};

struct Table {
    const Row* rows;
    size_t count;
};
template <size_t N>
constexpr Table Of(const Row (&rows)[N]) {
    return {rows, N};
}
constexpr Table kTables[6] = {Of(kArea1), Of(kArea2), Of(kArea3), Of(kArea4), Of(kArea5), Of(kArea6)};

// Areas 1 to 5 have their own table; every other number takes the sixth.
const Table& TableOf(double area) {
    for (int32_t a = 1; a <= 5; ++a)
        if (script::Eq(area, a)) return kTables[a - 1];
    return kTables[5];
}

struct Choice {
    CInstance* self;
    CInstance* other;
    double locks;
    bool lockedOut;  // runs of kinds 0 and 3 take no locked gun

    bool Locked(double weapon) const {
        return script::Eq(script::BuiltinReal(self, other, builtin::ds_grid_get, locks, kWeaponColumn, weapon), 1);
    }
    double StartersOf(double weapon) const {
        double n = 0;
        for (int32_t i = 0; i < kPlayers; ++i)
            if (script::Eq(script::GetGlobal(var::story_player_gun, i), weapon)) n += 1;
        return n;
    }
    // Whether some gun of the table can ever come out of a draw: one that
    // its rows can add more often than the players' own guns take out, and
    // that the lock test lets through.
    bool AnyCanPass(const Table& t) const {
        for (size_t k = 0; k < t.count; ++k) {
            const double weapon = t.rows[k].weapon;
            double rows = 0;
            for (size_t j = 0; j < t.count; ++j)
                if (script::Eq(t.rows[j].weapon, weapon)) rows += 1;
            if (script::Gt(rows, StartersOf(weapon)) && !(lockedOut && Locked(weapon))) return true;
        }
        return false;
    }
};

}  // namespace

ScriptValue* tsl_Script_ChooseSecretLevelGun(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value list, r;
    frame.Line(1);
    Builtin(self, other, list, builtin::ds_list_create);
    const Table& table = TableOf(GetGlobal(var::world_number));
    const double run = GetGlobal(var::run);
    Choice choice{self, other, GetGlobal(var::log_locked), Eq(run, 0) || Eq(run, 3)};
    // When every gun is locked out or always taken by the players the draws
    // would never end: this call then takes locked guns too.
    if (choice.lockedOut && !choice.AnyCanPass(table)) choice.lockedOut = false;

    frame.Line(2);
    double chosen = 0;
    for (bool drawing = true; drawing;) {
        Builtin(self, other, r, builtin::ds_list_clear, list);
        for (size_t k = 0; k < table.count; ++k) {
            const double draw = run::irand(self, other, {.n = 99});
            if (Lt(draw, table.rows[k].chance))
                Builtin(self, other, r, builtin::ds_list_add, list, kGunItems + table.rows[k].weapon);
        }
        // One copy of each player's own gun goes.
        for (int32_t i = 0; i < kPlayers; ++i) {
            const double own = GetGlobal(var::story_player_gun, i) + kGunItems;
            const double at = BuiltinReal(self, other, builtin::ds_list_find_index, list, own);
            if (Ne(at, -1)) Builtin(self, other, r, builtin::ds_list_delete, list, at);
        }
        const double size = BuiltinReal(self, other, builtin::ds_list_size, list);
        const double k = run::irand(self, other, {.n = BuiltinReal(self, other, builtin::max, 0, size - 1)});
        const double candidate = BuiltinReal(self, other, builtin::ds_list_find_value, list, k);
        if (Le(size, 0)) continue;
        if (choice.lockedOut && choice.Locked(candidate - kGunItems)) continue;
        chosen = candidate;
        drawing = false;
    }

    frame.Line(3);
    Builtin(self, other, r, builtin::ds_list_destroy, list);
    result->SetReal(chosen);
    return result;
}
