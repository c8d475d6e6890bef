// The guns the shop's stands offer: one of six fixed pools chosen by the run's
// loop, area and loyalty card, then one member drawn from it, every number
// from the run's seeded draws so that a seed always shows the same offers.
// The generator fills the stands, a crate's refill and a random-gun offer
// taken draw again each with their own variant of the pools.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "game/RunCalls.h"
#include "game/ShopCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace shop_offers {

namespace var = game::var;
namespace builtin = game::builtin;

using Name = const VariableRefEntry*;

constexpr int32_t kPools = 6;
constexpr int32_t kPlayers = 4;
constexpr int32_t kStands = 3;
constexpr double kRandomOffer = -1;  // a stand whose gun is drawn only when it is taken
constexpr double kWeaponColumn = 3;  // the guns' column of the collection-log locks
constexpr double kFirstNewGun = 47;  // a refill offers no gun of this id or above

// The pools by the weapon-id variables GunsVarList leaves on the caller, in
// list order: the index drawn names the member at that place.
constexpr Name kPool0[] = {&var::double_pistol, &var::shotgun,          &var::crystal_s_gun, &var::purple_s_blaster,
                           &var::ice_gun,       &var::nail_gun,         &var::golden_gun,    &var::teeny_tiny_laser,
                           &var::plasma_gun,    &var::void_,            &var::ice_stick};
constexpr Name kPool1[] = {&var::shotgun,   &var::crystal_m_gun,  &var::purple_m_blaster, &var::railgun,
                           &var::acid_gun,  &var::compressor,     &var::razor_gun,        &var::ice_gun,
                           &var::nail_gun,  &var::golden_gun,     &var::granade_launcher, &var::teeny_tiny_laser,
                           &var::zip,       &var::plasma_gun,     &var::void_,            &var::chain,
                           &var::icy,       &var::frostbite,      &var::piranha,          &var::fireball_blaster,
                           &var::vengeance_gun, &var::iceberg};
constexpr Name kPool2[] = {&var::crystal_m_gun, &var::crystal_gun,      &var::mace,       &var::pickaxe,
                           &var::crowbar,       &var::poison_gun,       &var::dominator,  &var::black_matter_gun,
                           &var::compressor,    &var::spool,            &var::swarm_gun,  &var::azure,
                           &var::thistle,       &var::bit,              &var::crag,       &var::spear_bomb};
constexpr Name kPool3[] = {&var::purple_m_blaster, &var::purple_blaster,   &var::rocket_launcher, &var::polar_mg,
                           &var::knife_arbalest,   &var::black_matter_gun, &var::compressor,      &var::spool,
                           &var::swarm_gun,        &var::azure,            &var::granade_launcher, &var::railgun,
                           &var::crag,             &var::vengeance_gun,    &var::banana,          &var::spear_bomb};
constexpr Name kPool4[] = {&var::crowbar,    &var::dominator,        &var::purple_blaster, &var::polar_mg,
                           &var::knife_arbalest, &var::black_matter_gun, &var::compressor, &var::spool,
                           &var::azure,      &var::railgun,          &var::blitz,          &var::magnetic_gun,
                           &var::zig_zag,    &var::thistle,          &var::crag,           &var::wane};
constexpr Name kPool5[] = {&var::crowbar,    &var::dominator,        &var::purple_blaster, &var::polar_mg,
                           &var::knife_arbalest, &var::black_matter_gun, &var::compressor, &var::spool,
                           &var::azure,      &var::railgun,          &var::blitz,          &var::magnetic_gun,
                           &var::zig_zag,    &var::crag};

struct PoolTable {
    const Name* members;
    size_t count;
};
template <size_t N>
constexpr PoolTable Of(const Name (&members)[N]) {
    return {members, N};
}
constexpr PoolTable kFullPools[kPools] = {Of(kPool0), Of(kPool1), Of(kPool2), Of(kPool3), Of(kPool4), Of(kPool5)};

// Which variant of the pools a drawing script builds.
enum class Variant {
    Full,     // the generator's draw
    Refill,   // a crate's refill: no gun of id 47 or above
    Random,   // a random-gun offer taken: the fracture gun after the icy gun in pool 1
};

// Fills `pool` of the caller with six new lists of this variant.
void BuildPools(CInstance* self, CInstance* other, Variant variant) {
    using namespace script;
    Value r;
    for (int32_t p = 0; p < kPools; ++p) {
        const double list = BuiltinReal(self, other, builtin::ds_list_create);
        Set(self, var::pool, list, p);
        for (size_t k = 0; k < kFullPools[p].count; ++k) {
            const Name member = kFullPools[p].members[k];
            const double gun = Get(self, *member);
            if (variant == Variant::Refill && Ge(gun, kFirstNewGun)) continue;
            Builtin(self, other, r, builtin::ds_list_add, list, gun);
            if (variant == Variant::Random && p == 1 && member == &var::icy)
                Builtin(self, other, r, builtin::ds_list_add, list, Get(self, var::fracture_gun));
        }
    }
}

void FreePools(CInstance* self, CInstance* other) {
    script::Value r;
    for (int32_t p = 0; p < kPools; ++p) {
        script::Builtin(self, other, r, builtin::ds_list_destroy, script::Get(self, var::pool, p));
    }
}

// The guns a draw must not give: a few fixed values and, for a refill, the
// guns still on the stands (a list).
struct Exclusions {
    double guns[kPlayers + kStands] = {};
    int32_t count = 0;
    double onOffer = -1;  // a list of the guns on offer, or -1

    void Add(double gun) {
        if (count < int32_t(std::size(guns))) guns[count++] = gun;
    }
    void AddStoryGuns() {
        for (int32_t n = 0; n < kPlayers; ++n) Add(script::GetGlobal(var::story_player_gun, n));
    }
    bool Has(CInstance* self, CInstance* other, double gun) const {
        for (int32_t k = 0; k < count; ++k)
            if (script::Eq(guns[k], gun)) return true;
        return onOffer >= 0 &&
               script::Ne(script::BuiltinReal(self, other, builtin::ds_list_find_index, onOffer, gun), -1);
    }
};

bool Locked(CInstance* self, CInstance* other, double locks, double gun) {
    return script::Eq(script::BuiltinReal(self, other, builtin::ds_grid_get, locks, kWeaponColumn, gun), 1);
}

// The draw loop all three scripts share: an index drawn from the whole list,
// drawn again while its gun is excluded or, in runs of kinds 0 and 3,
// locked. Rejected guns stay in the list, so a redraw may hit them again.
double DrawFrom(CInstance* self, CInstance* other, double list, const Exclusions& excluded) {
    using namespace script;
    const double size = BuiltinReal(self, other, builtin::ds_list_size, list);
    const double locks = GetGlobal(var::log_locked);
    const double run = GetGlobal(var::run);
    bool lockedOut = Eq(run, 0) || Eq(run, 3);
    // A pool whose every member is excluded or locked would keep drawing for
    // ever: when no member passes, this call lets locked guns through. The
    // pools outnumber the exclusions, so one then always passes; only a
    // caller without the weapon ids (every member the same) has none, and
    // then takes the first draw as it comes.
    bool anyFree = false, anyPasses = false;
    for (double k = 0; !anyPasses && Lt(k, size); ++k) {
        const double gun = BuiltinReal(self, other, builtin::ds_list_find_value, list, k);
        if (excluded.Has(self, other, gun)) continue;
        anyFree = true;
        anyPasses = !lockedOut || !Locked(self, other, locks, gun);
    }
    if (!anyPasses) lockedOut = false;
    for (;;) {
        const double r = run::irand(self, other, {.n = std::max(0.0, size - 1)});
        const double gun = BuiltinReal(self, other, builtin::ds_list_find_value, list, r);
        if (anyFree && excluded.Has(self, other, gun)) continue;
        if (!lockedOut || !Locked(self, other, locks, gun)) return gun;
    }
}

double PoolList(CInstance* self, double index) {
    for (int32_t p = 0; p < kPools; ++p)
        if (script::Eq(index, p)) return script::Get(self, var::pool, p);
    return script::Get(self, var::pool, 0);
}

// The stand index as a slot of the three stands, or -1 for any other number.
int32_t StandSlot(double stand) {
    for (int32_t s = 0; s < kStands; ++s)
        if (script::Eq(stand, s)) return s;
    return -1;
}

}  // namespace shop_offers

ScriptValue* tsl_Script_ShopChoosePool(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_offers;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The card counts once a living player holds it; every caller asks about
    // all four slots.
    frame.Line(1);
    bool card = false;
    for (int32_t n = 0; n < kPlayers && !card; ++n)
        card = Eq(GetGlobal(var::inv_loyalty_card, n), 1) && Gt(GetGlobal(var::p_lives, n), 0);
    frame.Line(2);
    if (!Eq(GetGlobal(var::loop_number), 1)) {
        result->SetReal(run::irand_range(self, other, {.low = 0, .high = 3}));
        return result;
    }
    frame.Line(3);
    const double world = GetGlobal(var::world_number);
    double pool = 0;
    if (Eq(world, 0))
        pool = card ? run::irand_range(self, other, {.low = 0, .high = 1}) : 0;
    else if (Eq(world, 1))
        pool = card ? run::irand_range(self, other, {.low = 1, .high = 3}) : 1;
    else if (Eq(world, 2))
        pool = 2;
    else if (Eq(world, 3))
        pool = 3;
    else if (Eq(world, 4))
        pool = card ? 3 : 4;
    else if (Eq(world, 5))
        pool = card ? 3 : 5;
    result->SetReal(pool);
    return result;
}

ScriptValue* tsl_Script_ShopAssignGun(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    const shop::ShopAssignGunParams params(argc, args);
    using namespace script;
    using namespace shop_offers;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double stand = params.stand(), pick = params.pick();
    // Only the three stands have a slot; another number is drawn like stand 0.
    const int32_t slot = StandSlot(stand);
    frame.Line(1);
    BuildPools(self, other, Variant::Full);
    frame.Line(2);
    Exclusions excluded;
    excluded.AddStoryGuns();
    frame.Line(3);
    // Drawn even for the random-gun offer, so the later stands' draws hold.
    const double pool = shop::ShopChoosePool(self, other, {.buyer = stand, .mode = 0});
    frame.Line(4);
    double gun = kRandomOffer;
    if (!Eq(stand, pick)) {
        frame.Line(5);
        // Each stand leaves out the guns of the stands drawn before it.
        for (int32_t s = 0; s < slot; ++s) excluded.Add(GetGlobal(var::shop_gun_slot, s));
        gun = DrawFrom(self, other, PoolList(self, pool), excluded);
    }
    frame.Line(6);
    FreePools(self, other);
    if (slot >= 0) SetGlobal(var::shop_gun_slot, gun, slot);
    result->SetReal(gun);
    return result;
}

ScriptValue* tsl_Script_ShopReassignGun(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    const shop::ShopReassignGunParams params(argc, args);
    using namespace script;
    using namespace shop_offers;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double stand = params.stand(), pick = params.pick();
    Value r;
    frame.Line(1);
    BuildPools(self, other, Variant::Refill);
    frame.Line(2);
    Exclusions excluded;
    excluded.AddStoryGuns();
    frame.Line(3);
    const double pool = shop::ShopChoosePool(self, other, {.buyer = stand, .mode = 0});
    frame.Line(4);
    // The guns still on the stands, the one being refilled too while unbought;
    // a stand that is gone offers nothing.
    excluded.onOffer = BuiltinReal(self, other, builtin::ds_list_create);
    for (int32_t s = 0; s < kStands; ++s) {
        const double id = GetGlobal(var::shop_gun, s);
        if (!effect_common::Live(self, other, id)) continue;
        const double gun = GetOf(int32_t(id), var::gun);
        if (Eq(GetOf(int32_t(id), var::bought), 0) && !Eq(gun, kRandomOffer))
            Builtin(self, other, r, builtin::ds_list_add, excluded.onOffer, gun);
    }
    frame.Line(5);
    double gun = kRandomOffer;
    if (!Eq(stand, pick)) {
        frame.Line(6);
        gun = DrawFrom(self, other, PoolList(self, pool), excluded);
    }
    frame.Line(7);
    Builtin(self, other, r, builtin::ds_list_destroy, excluded.onOffer);
    FreePools(self, other);
    const int32_t slot = StandSlot(stand);
    if (slot >= 0) SetGlobal(var::shop_gun_slot, gun, slot);
    result->SetReal(gun);
    return result;
}

ScriptValue* tsl_Script_ShopAssignRandomGun(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                            ScriptValue** args) {
    const shop::ShopAssignRandomGunParams params(argc, args);
    using namespace script;
    using namespace shop_offers;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double who = params.buyer();
    frame.Line(1);
    BuildPools(self, other, Variant::Random);
    frame.Line(2);
    // Only the taker's own gun is left out: one on a stand or a partner's may come.
    Exclusions excluded;
    excluded.Add(Get(self, var::gun));
    frame.Line(3);
    const double pool = shop::ShopChoosePool(self, other, {.buyer = who, .mode = 0});
    frame.Line(4);
    const double gun = DrawFrom(self, other, PoolList(self, pool), excluded);
    frame.Line(5);
    FreePools(self, other);
    result->SetReal(gun);
    return result;
}
