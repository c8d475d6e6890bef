// The enigma's gun for a level and the switch ability's new gun: drawn from
// a list that widens as the run goes deeper, by the caller's own seeded
// generator, never the gun being replaced, and in ordinary and challenge runs
// never one the collection log still keeps locked.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "game/AbilitiesCalls.h"
#include "game/CollectionLogCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"

namespace pick_enigma_weapon {

namespace var = game::var;

constexpr double kNoWeapon = -1;
constexpr double kPistol = 0;
constexpr int32_t kWeaponColumn = 3;  // log_locked's column of the weapons

struct List {
    const double* weapons;
    size_t count;
};

// The order matters: a seeded run draws the same index, so it must name the same gun.
constexpr double kArea0[] = {0, 1, 2, 3, 9, 15, 16, 18, 23, 30, 35, 55};
constexpr double kArea1[] = {0,  1,  2,  3,  4,  6,  8,  9,  10, 13, 14, 15, 16, 18,
                             19, 23, 24, 30, 33, 35, 37, 38, 45, 51, 52, 53, 55};
constexpr double kArea2[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 13, 14, 15, 16, 17, 18, 19, 21, 23,
                             24, 30, 31, 32, 33, 34, 35, 36, 37, 38, 41, 45, 47, 48, 49, 51, 52, 53, 55, 56};
constexpr double kArea3[] = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19, 20,
                             22, 23, 24, 30, 33, 35, 37, 38, 39, 41, 42, 45, 49, 51, 52, 53, 54, 55, 56};
// Every gun but the pistol's spare and the ones no enigma carries.
constexpr double kFull[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17,
                            18, 19, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                            41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};
static_assert(std::size(kArea0) == 12 && std::size(kArea1) == 27 && std::size(kArea2) == 40 &&
              std::size(kArea3) == 38 && std::size(kFull) == 50);

// The first loop keeps to the area's own list; deeper, or past the fourth area, every gun.
List ListFor(double loop, double world) {
    using namespace script;
    if (Le(loop, 1)) {
        if (Eq(world, 0)) return {kArea0, std::size(kArea0)};
        if (Eq(world, 1)) return {kArea1, std::size(kArea1)};
        if (Eq(world, 2)) return {kArea2, std::size(kArea2)};
        if (Eq(world, 3)) return {kArea3, std::size(kArea3)};
    }
    return {kFull, std::size(kFull)};
}

struct Pick {
    CInstance* self;
    CInstance* other;
    double last;
    bool byLog;  // ordinary and challenge runs keep to what the log shows

    bool Locked(double weapon) const {
        using namespace script;
        if (!byLog) return false;
        Value grid;
        ReadGlobal(var::log_locked.slot, *grid);
        const double row = std::trunc(collection_log::WeaponLogNumber(self, other, {.weapon = weapon}));
        return !Eq(BuiltinReal(self, other, game::builtin::ds_grid_get, grid, kWeaponColumn, row), 0);
    }
    bool Accepts(double weapon) const {
        return (script::Eq(last, kNoWeapon) || !script::Eq(weapon, last)) && !Locked(weapon);
    }
};

}  // namespace pick_enigma_weapon

ScriptValue* tsl_Script_PickEnigmaWeapon(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    const abilities::PickEnigmaWeaponParams params(argc, args);
    using namespace script;
    namespace here = pick_enigma_weapon;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Without a gun to replace (or with something that is no number) any gun will do.
    const double last = NumberOr(params.weapon_value(), here::kNoWeapon);
    frame.Line(1);
    const here::List list = here::ListFor(GetGlobal(here::var::loop_number), GetGlobal(here::var::world_number));
    const double run = GetGlobal(here::var::run);
    const here::Pick pick{self, other, last, Eq(run, 0) || Eq(run, 3)};

    frame.Line(2);
    // The draws would never end when no gun of the list can pass: then no
    // draw is taken, and the first gun the log lets through (the one being
    // replaced, if only that) stands in, or the pistol when the log locks them all.
    bool any = false;
    for (size_t k = 0; k < list.count && !any; ++k) any = pick.Accepts(list.weapons[k]);
    if (!any) {
        double fallback = here::kPistol;
        for (size_t k = 0; k < list.count; ++k) {
            if (pick.Locked(list.weapons[k])) continue;
            fallback = list.weapons[k];
            break;
        }
        result->SetReal(fallback);
        return result;
    }

    frame.Line(3);
    double chosen = here::kPistol;
    do {
        const double k = run::irand(self, other, {.n = double(list.count - 1)});
        const double index = k >= 0 && k < double(list.count) ? std::trunc(k) : 0;
        chosen = list.weapons[size_t(index)];
    } while (!pick.Accepts(chosen));
    frame.Line(4);
    result->SetReal(chosen);
    return result;
}
