// Which hand-made layout a boss, tutorial, secret or locked level uses, with
// the locked levels' rotation.
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {
namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kTutorialMap = 61;
constexpr double kBossMaps[6] = {6, 7, 16, 80, 104, 132};

// Each area's secret layouts; the draw's bound is the count less one.
struct SecretMaps {
    int32_t count;
    double maps[6];
};
constexpr SecretMaps kSecretMaps[6] = {{6, {52, 53, 58, 59, 74, 75}}, {4, {54, 55, 76, 77}},
                                       {5, {56, 57, 60, 78, 79}},     {4, {81, 82, 83, 84}},
                                       {4, {117, 118, 119, 120}},     {4, {156, 157, 158, 159}}};

// Locked layouts that wait for something a player holds.
constexpr double kCoinMaps[] = {33, 41, 62, 63, 68, 69, 93, 94, 95, 121, 122, 123};
constexpr double kKeyMaps[] = {35, 43, 66, 67, 72, 73, 99, 100, 101, 124, 125, 126};
constexpr double kLifeMaps[] = {34, 42, 64, 65, 70, 71, 96, 97, 98, 127, 128, 129};

template <size_t N>
bool In(const double (&maps)[N], double layout) {
    for (double m : maps)
        if (script::Eq(m, layout)) return true;
    return false;
}

int32_t AreaIndex(double area) {
    for (int32_t a = 0; a < 6; ++a)
        if (script::Eq(area, a)) return a;
    return -1;
}

// The locked-level choice's own values.
struct Rotation {
    bool keysHeld = false, coinsHeld = false, spareLife = false, challengeRun = false;
    double size = 0, pick = 0, skip = 0;
};

bool Acceptable(const Rotation& rot, double layout) {
    if (In(kCoinMaps, layout)) return rot.coinsHeld;
    if (In(kKeyMaps, layout)) return rot.keysHeld;
    if (In(kLifeMaps, layout)) return rot.spareLife && !rot.challengeRun;
    return true;
}

void ChooseLockedMap(CInstance* self, CInstance* other, double area) {
    using namespace script;
    Value r;
    const double list = GetGlobal(var::custom_maps, int32_t(area));
    auto size = [&] { return BuiltinReal(self, other, builtin::ds_list_size, list); };
    if (Le(size(), 0)) run::ResetCustomMaps(self, other, r, {.area = area});
    Rotation rot;
    for (int32_t i = 0; i < 4; ++i) {
        const bool alive = Gt(GetGlobal(var::p_lives, i), 0);
        if (Gt(GetGlobal(var::inv_keys, i), 0) && alive) rot.keysHeld = true;
        if (Gt(GetGlobal(var::inv_coins, i), 0) && alive) rot.coinsHeld = true;
        if (Gt(GetGlobal(var::p_lives, i), 1)) rot.spareLife = true;
    }
    rot.size = size();
    rot.pick = run::irand(self, other, {.n = rot.size - 1});
    const double challenge = GetGlobal(var::challenge);
    rot.challengeRun = Eq(GetGlobal(var::run), 3) && (Eq(challenge, 1) || Eq(challenge, 2));
    // Every area's list holds layouts outside the groups, so a refill always
    // ends the search.
    bool searching = true;
    while (searching) {
        if (Ge(rot.pick + rot.skip, rot.size)) rot.pick = 0;
        if (Lt(size(), rot.skip + 1)) {
            run::ResetCustomMaps(self, other, r, {.area = area});
            rot.skip = 0;
            continue;
        }
        const double layout = BuiltinReal(self, other, builtin::ds_list_find_value, list, rot.pick + rot.skip);
        if (Acceptable(rot, layout))
            searching = false;
        else
            rot.skip += 1;
    }
    Set(self, var::map_number, BuiltinReal(self, other, builtin::ds_list_find_value, list, rot.pick + rot.skip));
    Builtin(self, other, r, builtin::ds_list_delete, list, rot.pick + rot.skip);
}
}  // namespace

void ChooseMap(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    const double tutorial = GetGlobal(var::tutorial_level);
    if (Eq(tutorial, 1) && Eq(GetGlobal(var::t_on), 0)) SetGlobal(var::level_location, kSingleLayout);
    const double location = GetGlobal(var::level_location);
    const int32_t area = AreaIndex(GetGlobal(var::world_number));
    if (Eq(location, kBossLevel)) {
        if (area >= 0) Set(self, var::map_number, kBossMaps[area]);
        return;
    }
    if (Ne(location, kSingleLayout)) return;
    if (Ne(tutorial, 0)) {
        Set(self, var::map_number, kTutorialMap);
        return;
    }
    if (Ne(GetGlobal(var::level_hidden), 0)) {
        if (area < 0) return;
        const SecretMaps& secret = kSecretMaps[area];
        const double drawn = run::irand(self, other, {.n = secret.count - 1});
        const int32_t at = int32_t(drawn);
        if (at >= 0 && at < secret.count) Set(self, var::map_number, secret.maps[at]);
        return;
    }
    // An area without a rotation list of its own has no locked layouts: its
    // list would stay empty after a refill and the draw would have no range.
    if (area < 0) return;
    ChooseLockedMap(self, other, area);
}

}  // namespace generator
