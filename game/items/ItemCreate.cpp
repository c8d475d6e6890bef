// The pickup's creation: the id it stands for (seeded from where the run is,
// so a seeded run offers the same pickups in the same order), the pools and
// limits that id leaves, its three sprites by name, its shadow, and its place
// when it was made inside a wall.
#include <string>

#include "game/ItemsCalls.h"
#include "game/RunCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/Pickup.h"

namespace items_item_create {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace items_pickup;

constexpr double kArtefact = 1, kGun = 2, kAbility = 3;
constexpr double kFirstGun = 600, kFirstArtefact = 1000;
constexpr double kTutorialArtefact = 1000;
constexpr double kDustWait = 4.5;  // seconds before a lying artefact crumbles

// Each kind draws from its own stream of the level's seed.
constexpr double kItemStream = 2, kAbilityStream = 3, kArtefactStream = 4;

inline double SeedBase() {
    using script::GetGlobal;
    return 10000 * GetGlobal(var::loop_number) + 100 * GetGlobal(var::world_number) + GetGlobal(var::level_number);
}

inline void Seed(CInstance* self, CInstance* other, double stream, const VariableRefEntry& counter) {
    run::InitiateGenerator(self, other, {.seed = SeedBase() + stream * script::GetGlobal(counter)});
}

inline double Pick(CInstance* self, CInstance* other, const VariableRefEntry& pool, const VariableRefEntry* weights,
                   const VariableRefEntry& areas, const VariableRefEntry& loops, double kind) {
    using namespace script;
    Value p, w, a, l;
    ReadGlobal(pool.slot, *p);
    if (weights)
        ReadGlobal(weights->slot, *w);
    else
        w.SetReal(-1);
    ReadGlobal(areas.slot, *a);
    ReadGlobal(loops.slot, *l);
    return items::PickByProbability(self, other, {.pool = p, .weights = w, .areas = a, .loops = l, .kind = kind});
}

inline void Count(const VariableRefEntry& counter) { script::SetGlobal(counter, script::GetGlobal(counter) + 1); }

// Takes the id out of the pool; an id the pool no longer holds leaves it be.
inline void RemoveFrom(CInstance* self, CInstance* other, const VariableRefEntry& pool, double number) {
    using namespace script;
    Value list, r;
    ReadGlobal(pool.slot, *list);
    const double at = BuiltinReal(self, other, builtin::ds_list_find_index, list, number);
    Builtin(self, other, r, builtin::ds_list_delete, list, at);
}

inline void LowerLimit(CInstance* self, CInstance* other, double number) {
    using namespace script;
    Value grid, left, r;
    ReadGlobal(var::items_limit.slot, *grid);
    Builtin(self, other, left, builtin::ds_grid_get, grid, 0, number);
    // A row outside the grid has no limit to lower.
    if (IsNumber(*left)) Builtin(self, other, r, builtin::ds_grid_set, grid, 0, number, left.Real() - 1);
}

inline double SpriteNamed(CInstance* self, CInstance* other, const std::string& name) {
    return script::BuiltinReal(self, other, builtin::asset_get_index, name.c_str());
}

}  // namespace items_item_create

ScriptValue* tsl_Script_ItemCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace items_item_create;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    Set(self, var::delta_alarms, 3);
    Set(self, var::pause_started, 0);

    frame.Line(2);
    const double kind = GetGlobal(var::item_is);
    bool picked = false;
    if (Eq(kind, kArtefact)) {
        picked = Ne(GetGlobal(var::tutorial), 1);
        Seed(self, other, kArtefactStream, var::artefact_seed_num);
        Set(self, var::item_number,
            picked ? Pick(self, other, var::artefacts_available, nullptr, var::area_artefacts, var::loop_artefacts, 1)
                   : kTutorialArtefact);
        Count(var::artefact_seed_num);
    } else if (Eq(kind, kGun)) {
        Set(self, var::item_number, GetGlobal(var::item_is_gun));
        weapons::GunsVarList(self, other, r);
        Set(self, var::item_single, 0);
    } else if (Eq(kind, kAbility)) {
        Seed(self, other, kAbilityStream, var::ability_seed_num);
        const double given = GetGlobal(var::item_specific);
        picked = Lt(given, 0);
        Set(self, var::item_number,
            picked ? Pick(self, other, var::abilities_available, nullptr, var::area_abilities, var::loop_abilities, 2)
                   : given);
        Count(var::ability_seed_num);
    } else {
        Seed(self, other, kItemStream, var::item_seed_num);
        picked = true;
        Set(self, var::item_number,
            Pick(self, other, var::items_available, &var::prob_items, var::area_items, var::loop_items, 0));
        Count(var::item_seed_num);
    }
    // A pool with no id that could ever pass gives -1: nothing to lie here
    // (the counter has moved on all the same, so the seeds that follow hold).
    if (picked && Eq(Get(self, var::item_number), -1)) {
        Builtin(self, other, r, builtin::instance_destroy);
        return result;
    }

    frame.Line(3);
    items::SwitchItem(self, other, r);
    items::GetItemText(self, other, r);
    const double number = Get(self, var::item_number);
    frame.Line(4);
    if (Lt(number, kFirstArtefact)) Set(self, var::item_weight, 0);

    frame.Line(5);
    const bool single = Eq(Get(self, var::item_single), 1);
    if (!single && Lt(number, kFirstGun)) LowerLimit(self, other, number);
    if (single) {
        // The pool is the creator's kind's, whatever the id says.
        if (Eq(kind, 0)) {
            RemoveFrom(self, other, var::items_available, number);
        } else if (Eq(kind, kArtefact)) {
            RemoveFrom(self, other, var::artefacts_available, number);
            Value dropped;
            ReadGlobal(var::artefacts_singles_droped.slot, *dropped);
            Builtin(self, other, r, builtin::ds_list_add, dropped, number);
        } else if (Eq(kind, kAbility)) {
            RemoveFrom(self, other, var::abilities_available, number);
        }
    }

    frame.Line(6);
    const double x0 = Get(self, var::x), y0 = Get(self, var::y);
    Set(self, var::depth, -y0 - 4);

    frame.Line(7);
    {
        Value type, key;
        // An id the catalogue does not know leaves no key: no sprites, as for
        // a name the data file lacks.
        if (Read(self, var::item_type.slot, *type) && type->Kind() != kKindUnset)
            Builtin(self, other, key, builtin::string, type);
        const std::string name = std::string(Lt(number, kFirstArtefact) ? "s_item_" : "s_artefact_") +
                                 (key->GetStringText() ? key->GetStringText() : "");
        Set(self, var::item_sprite, SpriteNamed(self, other, name));
        Set(self, var::outline_sprite, SpriteNamed(self, other, name + "_outline"));
        Set(self, var::shadow_sprite, SpriteNamed(self, other, name + "_shadow"));
    }
    frame.Line(8);
    Set(self, var::sprite_index, Get(self, var::item_sprite));

    frame.Line(9);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, x0, y0, 0, kItemShadow);
    Set(self, var::shadow, shadow);
    SetOf(Real_ToInt32(shadow), var::sprite_index, Get(self, var::shadow_sprite));

    frame.Line(10);
    Set(self, var::kick_off, 0);
    Set(self, var::dir, 0);
    Set(self, var::spd, 0);
    Set(self, var::coll_obj, -1);
    Set(self, var::dir2, -1);
    Set(self, var::dir2_used, 0);
    Set(self, var::scale_phase, 1);
    Set(self, var::b_count, 0);

    frame.Line(11);
    // Made inside a wall: to the middle of the free cell under it. On a
    // blocked cell it stays where it was made; its step pushes it out.
    if (!Eq(LevelObjectAt(self, other, x0, y0), kNoone)) {
        const double cx = CellOf(x0), cy = CellOf(y0);
        if (Eq(GridCell(self, other, cx, cy), 0)) {
            Set(self, var::x, kCell * cx + kGridOrigin + 8);
            Set(self, var::y, kCell * cy + kGridOrigin + 8);
        }
    }

    frame.Line(12);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    Set(self, var::spawn_fumes, 1);
    Set(self, var::one_time_push, 1);
    Set(self, var::blink, 0);
    Set(self, var::blink_count, 3);

    frame.Line(13);
    const bool finalDoor = Eq(GetGlobal(var::world_number), 5) && Eq(GetGlobal(var::level_location), 1);
    Set(self, var::final_boss_door, finalDoor ? 1 : 0);

    frame.Line(14);
    if (Eq(GetGlobal(var::artefact_dust), 1) && Ge(number, kFirstArtefact))
        Set(self, var::delta_alarm, Seconds(kDustWait), 2);
    return result;
}
