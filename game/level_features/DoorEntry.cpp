// The level door's step (tsl_Script_Door): lets the player who asked through
// an open door and writes where the run goes next: the next level, the
// area's boss level, the shop, a secret level, the next area or the next
// loop. The run state's loading carries the change out.
#include "game/GameMediaRefs.h"
#include "game/LevelFeaturesCalls.h"
#include "game/RunCalls.h"
#include "game/level_features/DoorParts.h"
#include "game/level_features/DoorRecords.h"

namespace level_features {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kCoveredSprite = game::sprite::s_door_create_covered;  // the rock over a hidden door

enum DoorKind { kNext = 0, kBoss = 1, kShop = 2, kNextArea = 3, kDryLake = 4, kSecret = 5, kHidden = 6 };

// What one step keeps for itself.
struct DoorLocals {
    double looped = 0;  // this entry completes a loop
};

using script::Round;

void AddGlobal(const VariableRefEntry& v, double by) { script::SetGlobal(v, script::GetGlobal(v) + by); }

// The player standing on the door asked to go in and may.
bool EntryAllowed(CInstance* self, script::Frame& frame) {
    using namespace script;
    frame.Line(4);
    const double p = Get(self, var::player_near_door);
    if (Eq(p, -1) || !Eq(GetGlobal(var::load_next), 1)) return false;
    const int32_t player = static_cast<int32_t>(p);
    if (Eq(GetOf(player, var::state), game::row::PlayerDieState)) return false;
    if (!Eq(GetOf(player, var::permission_ice_crack), 0)) return false;
    return Eq(Get(self, var::locked), 0) && Eq(Get(self, var::hidden), 0);
}

// Which life the boss of the boss level keeps, by how late in the area the
// boss door stands: early mostly the first, late mostly the last.
void DrawBossLevel(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(20);
    const double levels = GetOf(kMainController, var::world_levels, static_cast<int32_t>(GetGlobal(var::world_number)));
    const double a = Round(self, other, levels * 0.6);
    const double b = Round(self, other, levels * 0.8);
    frame.Line(21);
    const double r = run::irand(self, other, {.n = 99});
    const double level = GetGlobal(var::level_number);
    frame.Line(22);
    double boss;
    if (Le(level, a))
        boss = Lt(r, 70) ? 0 : 1;
    else if (Le(level, b))
        boss = Lt(r, 50) ? 1 : (Lt(r, 75) ? 0 : 2);
    else
        boss = Lt(r, 80) ? 2 : 1;
    SetGlobal(var::current_boss_level, boss);
}

// A secret or hidden door taken from a level that offered the shop gives
// the area's shop door back.
void ShopDoorReturned(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(40);
    const double s = level_features::CheckForShopDoor(self, other);
    if (Eq(s, 1) && Gt(GetGlobal(var::workshop_doors), 0)) AddGlobal(var::workshop_doors, -1);
    AddGlobal(var::rng_artefacts, 1);
}

// Leaving the rift: the first area of the next loop, with stronger enemies,
// fresh layouts and new numbers of levels.
void LoopChange(CInstance* self, CInstance* other, DoorLocals& d, script::Frame& frame) {
    using namespace script;
    frame.Line(50);
    SetGlobal(var::world_number_new, 0);
    AddGlobal(var::mp_enemies_lives, 1);
    AddGlobal(var::mp_enemies_damage, 1);
    AddGlobal(var::mp_enemies_damage_main, 1);
    AddGlobal(var::loop_number, 1);
    SetGlobal(var::steal_gun, 0);
    d.looped = 1;
    frame.Line(51);
    Value r;
    run::ResetCustomMaps(self, other, r, {.area = -1});
    frame.Line(52);
    SetOf(kMainController, var::world_levels, 0, 0);
    SetGlobal(var::rng_artefacts, 0);
    LoopRecords(self, other);
}

// Every area change ends here: the new area's first level and counts.
void AreaChangeTail(CInstance* self, CInstance* other, const DoorLocals& d, script::Frame& frame) {
    using namespace script;
    frame.Line(60);
    SetGlobal(var::level_location_new, 0);
    SetGlobal(var::level_number_new, 0);
    for (const VariableRefEntry* v : {&var::boss_doors, &var::workshop_doors, &var::secret_doors, &var::hidden_doors})
        SetGlobal(*v, 0);
    SetGlobal(var::artefact_drop_adjusted, 0);
    SetGlobal(var::artefact_splinter_found, 99);
    AddGlobal(var::rng_artefacts, 1);
    frame.Line(61);
    const double loop = GetGlobal(var::loop_number);
    if (!Gt(loop, 1)) return;
    if (Eq(d.looped, 0) && Eq(GetGlobal(var::shop_loop_chance), 0)) {
        SetGlobal(var::shop_loop_chance, 1);
        return;
    }
    frame.Line(62);
    const double r = run::irand(self, other, {.n = 99});
    const double bound = BuiltinReal(self, other, builtin::max, 20.0,
                                     BuiltinReal(self, other, builtin::power, 0.7, loop - 1) * 100);
    SetGlobal(var::shop_loop_chance, Le(r, bound) ? 1 : 0);
}

// The area door: into the next area by the current one, out of the rift
// into the next loop.
void AreaChange(CInstance* self, CInstance* other, DoorLocals& d, script::Frame& frame) {
    using namespace script;
    frame.Line(30);
    const double world = GetGlobal(var::world_number);
    if (Eq(world, 0)) {
        SetGlobal(var::world_number_new, 1);
        AreaRecords(self, other, 1);
    } else if (Eq(world, 1)) {
        SetGlobal(var::world_number_new, 2);
        AreaRecords(self, other, 2);
        CragCheck(self, other);
    } else if (Eq(world, 2) || Eq(world, 3)) {
        SetGlobal(var::world_number_new, 4);
        AreaRecords(self, other, 4);
    } else if (Eq(world, 4)) {
        SetGlobal(var::world_number_new, 5);
        AreaRecords(self, other, 5);
    } else if (Eq(world, 5)) {
        LoopChange(self, other, d, frame);
    }
    AreaChangeTail(self, other, d, frame);
}

void Entry(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(5);
    SetGlobal(var::load_next, 0);
    SetGlobal(var::door_no_entry, 1);
    SetGlobal(var::countdown_time, 0);
    SetGlobal(var::player_enter_next_level, 1);
    frame.Line(6);
    const double door = self->id;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, static_cast<int32_t>(Get(self, var::player_near_door)), [&] {
        Set(s, var::jump_in_door, 1);
        Set(s, var::door_number, door);
    });
    DoorLocals d;
    frame.Line(7);
    const double type = Get(self, var::type);
    if (Eq(type, kNext)) {
        frame.Line(10);
        if (Eq(GetGlobal(var::tutorial_shop), 0)) {
            AddGlobal(var::level_number_new, 1);
        } else {
            SetGlobal(var::tutorial_shop, 0);
            SetGlobal(var::tutorial, 0);
            SetGlobal(var::steal_gun, 0);
        }
        SetGlobal(var::level_location_new, 0);
        AddGlobal(var::rng_artefacts, 1);
    } else if (Eq(type, kBoss)) {
        DrawBossLevel(self, other, frame);
        frame.Line(23);
        const double levels = GetOf(kMainController, var::world_levels, static_cast<int32_t>(GetGlobal(var::world_number)));
        SetGlobal(var::level_number_new, levels + 1);
        SetGlobal(var::level_location_new, 1);
    } else if (Eq(type, kShop)) {
        frame.Line(12);
        if (Eq(GetGlobal(var::tutorial), 1)) {
            SetGlobal(var::tutorial_level, 0);
            SetGlobal(var::steal_gun, 1);
        }
        SetGlobal(var::level_location_new, 2);
    } else if (Eq(type, kNextArea)) {
        AreaChange(self, other, d, frame);
    } else if (Eq(type, kDryLake)) {
        frame.Line(14);
        SetGlobal(var::world_number_new, 3);
        AreaRecords(self, other, 3);
        CragCheck(self, other);
        AreaChangeTail(self, other, d, frame);
    } else if (Eq(type, kSecret) || Eq(type, kHidden)) {
        frame.Line(15);
        SetGlobal(var::level_location_new, 3);
        SetGlobal(var::level_hidden, Eq(type, kHidden) ? 1 : 0);
        ShopDoorReturned(self, other, frame);
    }
}

}  // namespace
}  // namespace level_features

ScriptValue* tsl_Script_Door(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double d = Dtr();
    if (HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::closed), 0) && Eq(Get(self, var::locked), 0) && Eq(Get(self, var::hidden), 0)) {
        if (EntryAllowed(self, frame)) Entry(self, other, frame);
        frame.Line(8);
        if (Eq(Get(self, var::final_boss_level), 0)) DoorGlowPulse(self, d);
    } else if (Eq(Get(self, var::sprite_index), kCoveredSprite) && Eq(Get(self, var::hidden), 0)) {
        frame.Line(9);
        DoorUncover(self, other);
    }
    return result;
}
