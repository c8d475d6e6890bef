// The loot a destroyed thing leaves: each of the six kinds' chances scaled by
// the credited player's modifiers, the loop, the difficulty and the challenge,
// turned into a count by one seeded draw per kind (always six draws, in kind
// order), and each pickup flung out from the drop point.
#include "game/CombatCalls.h"
#include "game/RunCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace combat_drop_loot {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kCoin = game::object::o_coin, kKey = game::object::o_key, kHearth = game::object::o_hearth,
                  kItem = game::object::o_item;

// How many pickups a scaled chance gives: its whole hundreds, and one more
// when the draw falls below the rest. One draw, whatever the chance.
inline int32_t Count(CInstance* self, CInstance* other, double e) {
    using namespace script;
    if (Le(e, 99)) return Lt(run::irand(self, other, {.n = 99}), e) ? 1 : 0;
    int32_t n = int32_t(int64_t(e) / 100);
    if (Lt(run::irand(self, other, {.n = 99}), std::fmod(e, 100))) ++n;
    return n;
}

struct Scatter {
    bool randomBase = true;
    double base = 0, speed = 0, x = 0, y = 0;
};

// One pickup at the drop point, flung out about the base direction (a fresh
// random one for each pickup when none was given); its id.
inline double Fling(CInstance* self, CInstance* other, int32_t object, const Scatter& s) {
    using namespace script;
    const double id = BuiltinReal(self, other, builtin::instance_create_depth, s.x, s.y, 0, object);
    const int32_t p = int32_t(id);
    SetOf(p, var::kick_off, 1);
    SetOf(p, var::spd, BuiltinReal(self, other, builtin::random_range, s.speed - 0.7, s.speed + 0.5));
    const double base = s.randomBase ? BuiltinReal(self, other, builtin::irandom, 360) : s.base;
    SetOf(p, var::dir, base + BuiltinReal(self, other, builtin::irandom_range, -40, 40));
    SetOf(p, var::dir2, combat::ConvertDir360(self, other, {.direction = base + 180}));
    return id;
}

inline bool HasAny(CInstance* self, CInstance* other, const VariableRefEntry& list) {
    using namespace script;
    Value handle;
    ReadGlobal(list.slot, *handle);
    Value size;
    Builtin(self, other, size, builtin::ds_list_size, handle);
    return IsNumber(*size) && Gt(size.Real(), 0);
}

}  // namespace combat_drop_loot

ScriptValue* tsl_Script_DropLoot(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                 ScriptValue** args) {
    const combat::DropLootParams params(argc, args);
    using namespace script;
    using namespace combat_drop_loot;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    double tally = 0;
    frame.Line(2);
    // The credit goes to a player still there; anything else counts as none.
    const double credited = params.player();
    int32_t p = -1;
    if (Ge(credited, 0) && Truth(BuiltinReal(self, other, builtin::instance_exists, credited)) &&
        Eq(GetOf(int32_t(credited), var::object_index), kPlayer))
        p = int32_t(GetOf(int32_t(credited), var::player_number));
    frame.Line(3);
    const double loop = GetGlobal(var::loop_number);
    const double m = BuiltinReal(self, other, builtin::power, 0.7, loop - 1);
    frame.Line(4);
    double coin = m, key = m, heart = m, item = 1, artefact = 1, ability = 1;
    if (p != -1) {
        coin = GetGlobal(var::mp_coin_possibility, p) * m;
        key = GetGlobal(var::mp_key_possibility, p) * m;
        heart = GetGlobal(var::mp_health_possibility, p) * GetGlobal(var::artefact_mp_health_possibility, p) * m;
        item = GetGlobal(var::mp_item_possibility, p);
        artefact = GetGlobal(var::mp_artefact_possibility, p);
        ability = GetGlobal(var::mp_abilities_possibility, p);
    }
    frame.Line(5);
    if (Gt(GetGlobal(var::artefacts_in_level), loop + 2)) artefact = 0;
    frame.Line(6);
    for (int32_t i = 0; i < 4; ++i) {
        if (!Eq(GetGlobal(var::artefact_toy_scanner, i), 1)) continue;
        coin = 0;
        key = 0;
        break;
    }
    frame.Line(7);
    if (Eq(GetGlobal(var::difficulty), 2)) heart *= 0.2;
    frame.Line(8);
    double artefactChance = params.artefact();
    if (Eq(GetGlobal(var::run), 3)) {
        const double challenge = GetGlobal(var::challenge);
        if (Eq(challenge, 1) && Gt(artefactChance, 0)) artefactChance = 0;
        if (Eq(challenge, 0) && Gt(ability, 0)) ability = 0;
    }
    Scatter s;
    const int kind = params.direction() ? params.direction()->Kind() : kKindUndefined;
    s.randomBase = kind == kKindUndefined || kind == kKindUnset;
    s.base = s.randomBase ? 0 : params.direction_real();
    s.speed = params.speed();
    s.x = params.x();
    s.y = params.y();

    frame.Line(9);
    for (int32_t n = Count(self, other, params.coin() * coin); n > 0; --n, ++tally) Fling(self, other, kCoin, s);
    frame.Line(10);
    for (int32_t n = Count(self, other, params.key() * key); n > 0; --n, ++tally) Fling(self, other, kKey, s);
    frame.Line(11);
    for (int32_t n = Count(self, other, params.heart() * heart); n > 0; --n, ++tally) Fling(self, other, kHearth, s);
    frame.Line(12);
    int32_t n = Count(self, other, params.item() * item);
    if (HasAny(self, other, var::items_available))
        for (; n > 0; --n, ++tally) {
            SetGlobal(var::item_is, 0);
            Fling(self, other, kItem, s);
        }
    frame.Line(13);
    n = Count(self, other, artefactChance * artefact);
    if (Eq(GetGlobal(var::workshop_level), 0) && HasAny(self, other, var::artefacts_available))
        for (; n > 0; --n, ++tally) {
            SetGlobal(var::item_is, 1);
            Fling(self, other, kItem, s);
            SetGlobal(var::artefacts_in_level, GetGlobal(var::artefacts_in_level) + 1);
            SetGlobal(var::rng_artefacts, 0);
        }
    frame.Line(14);
    n = Count(self, other, params.ability() * ability);
    if (HasAny(self, other, var::abilities_available))
        for (; n > 0; --n, ++tally) {
            SetGlobal(var::item_is, 3);
            SetGlobal(var::item_specific, -1);
            Fling(self, other, kItem, s);
        }
    result->SetReal(tally);
    return result;
}
