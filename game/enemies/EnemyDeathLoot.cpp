// What a dead enemy's body throws out, by kind and by where the run is, handed
// to the loot drop; a copy's chances are tripled, the first kills while no
// artefact is about raise the artefact chance, and the pickup it carried goes.
#include "game/CombatCalls.h"
#include "game/enemies/EnemyDieParts.h"

namespace enemies_death_loot {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kTutorialEagle = game::object::o_tutorial_eagle;
constexpr double kArtefactBoost = 38;

// The six chances of one drop, in the loot drop's order.
struct Chances {
    double coins = 0, keys = 0, hearts = 0, items = 0, artefacts = 0, abilities = 0;
};

// Where and how the loot is thrown.
struct Throw {
    double dir = 0, speed = 3.5, x = 0, y = 0, killer = -1;
};

// Back toward the blow, from a point a hair off the body.
inline Throw CommonThrow(CInstance* self, CInstance* other, double killer) {
    using namespace script;
    Throw t;
    t.dir = Get(self, var::knockoff_dir) + 180 + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
    t.x = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -1, 1);
    t.y = Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -1, 1);
    t.killer = killer;
    return t;
}

// Any way at all, from the body itself.
inline Throw AnyWay(CInstance* self, CInstance* other, double killer) {
    using namespace script;
    Throw t;
    t.dir = BuiltinReal(self, other, builtin::irandom, 359);
    t.x = Get(self, var::x);
    t.y = Get(self, var::y);
    t.killer = killer;
    return t;
}

inline void Drop(CInstance* self, CInstance* other, const Chances& c, const Throw& t) {
    script::Value r;
    combat::DropLoot(self, other, r,
                     {.coin = c.coins, .key = c.keys, .heart = c.hearts, .item = c.items, .artefact = c.artefacts,
                      .ability = c.abilities, .direction = t.dir, .speed = t.speed, .x = t.x, .y = t.y,
                      .player = t.killer});
}

// The first two qualifying kills while no artefact has been found and none
// lies about raise the artefact chance.
double ArtefactBoost(CInstance* self, CInstance* other, double kind) {
    using namespace script;
    double found = 0;
    for (int32_t i = 0; i < 4; ++i) found += GetGlobal(var::artefacts_found, i);
    const double lying = BuiltinReal(self, other, builtin::instance_number, kItem);
    const double adjusted = GetGlobal(var::artefact_drop_adjusted);
    if (Eq(found + lying, 0) && Lt(adjusted, 2) && Gt(GetGlobal(var::level_number), 0) && !Eq(kind, 0) &&
        !Eq(kind, 7)) {
        SetGlobal(var::artefact_drop_adjusted, adjusted + 1);
        return kArtefactBoost;
    }
    return 0;
}

void LevelLoot(CInstance* self, CInstance* other, double kind, double boost) {
    using namespace script;
    const double m = Eq(Get(self, var::first_gen), 0) ? 3 : 1;
    const double g = Gt(GetGlobal(var::rng_artefacts), 2) &&
                             Gt(GetGlobal(var::enemies_dead), GetGlobal(var::rng_enm_threshold))
                         ? 100
                         : 0;
    const double killer = Get(self, var::killed_by);
    const bool bossLevel = Eq(GetGlobal(var::level_location), 1);
    const double level = GetGlobal(var::level_number), loop = GetGlobal(var::loop_number);
    Chances c;
    if (Eq(kind, 0) || Eq(kind, 7)) {
        if (bossLevel) {
            c.hearts = (Eq(GetGlobal(var::world_number), 0) && Eq(loop, 1) ? 15 : 2.5) * m;
        } else {
            c.coins = 4.9 * m;
            c.hearts = 2.5 * m;
            c.artefacts = BuiltinReal(self, other, builtin::max, g, 0);
        }
    } else if (Eq(kind, 3) || Eq(kind, 8) || Eq(kind, 9)) {
        if (bossLevel) {
            c.hearts = 1;
        } else {
            const double base = Lt(level, 3) && Eq(loop, 1) ? level * 3 + 13 : 13;
            c.coins = base * m;
            c.keys = 0.9 * m;
            c.hearts = 5 * m;
            c.artefacts = BuiltinReal(self, other, builtin::max, g, (7 + boost) * m);
        }
    } else if (Eq(kind, 18)) {
        return Drop(self, other, c, AnyWay(self, other, killer));
    } else if (Eq(kind, 27)) {
        if (Gt(Get(self, var::blingy_timer), 0)) c.coins = 600;
        return Drop(self, other, c, AnyWay(self, other, -1));
    } else if (bossLevel) {
        c.hearts = 1;
    } else {
        c.coins = 7 * m;
        c.keys = 0.9 * m;
        c.hearts = 4 * m;
        c.artefacts = BuiltinReal(self, other, builtin::max, g, (7 + boost) * m);
    }
    Drop(self, other, c, CommonThrow(self, other, killer));
}

}  // namespace enemies_death_loot

namespace enemies_die {

void DeathLoot(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace enemies_death_loot;
    Set(self, var::now_drop_loot, 0);
    Set(self, var::die_loot_droped, 1);
    const double kind = Get(self, var::enemy_type);
    const double boost = ArtefactBoost(self, other, kind);
    if (Eq(GetGlobal(var::artefact_sand), 0)) {
        if (Ne(GetGlobal(var::tutorial), 0)) {
            if (Eq(kind, 3)) {
                Chances c;
                c.artefacts = 100;
                Throw t;
                t.dir = 180;
                t.x = Get(self, var::x) - 1;
                t.y = Get(self, var::y);
                Drop(self, other, c, t);
                if (Truth(BuiltinReal(self, other, builtin::instance_exists, kTutorialEagle)))
                    SetOf(kTutorialEagle, var::tutorial_phase, 1);
            }
        } else {
            LevelLoot(self, other, kind, boost);
        }
        // A platypus's kill also gives what the carried pickup held.
        const double killer = Get(self, var::killed_by);
        if (IsLivePlayer(self, other, killer) && Eq(GetOf(int32_t(killer), var::skin), 1) &&
            Ne(Get(self, var::pl_ability_item), -1)) {
            const double which = Get(self, var::pl_ability_item_obj);
            if (Eq(which, 0) || Eq(which, 1)) {
                Chances c;
                (Eq(which, 0) ? c.keys : c.coins) = 100;
                Drop(self, other, c, CommonThrow(self, other, -1));
            }
        }
    }
    const double item = Get(self, var::pl_ability_item);
    if (Ne(item, -1)) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, item);
    }
    Set(self, var::pl_ability_item, -1);
}

}  // namespace enemies_die
