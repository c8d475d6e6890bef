// The artefact state of a range of player slots cleared, and the party-wide
// artefact values recomputed from the shares all four slots still hold: a
// flag stays only while some share holds it, a count loses the shares taken
// away, the enemies' lives multiplier is the product of the shares.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace reset_artefacts {

namespace var = game::var;

constexpr int32_t kSlots = 4;

struct Reset {
    const VariableRefEntry* v;
    double value;
};

// The per-player modifiers, in their order; the accuracy, the stuck chance and
// the enemies' speed start at 0, the rest are multipliers at 1.
inline constexpr Reset kModifiers[] = {
    {&var::artefact_mp_reload_time, 1},      {&var::artefact_mp_health_possibility, 1},
    {&var::artefact_mp_give_damage, 1},      {&var::artefact_mp_weapon_range, 1},
    {&var::artefact_mp_weapon_accuracy, 0},  {&var::artefact_mp_weapon_stuck, 0},
    {&var::artefact_mp_coin_blink, 1},       {&var::artefact_mp_heart_blink, 1},
    {&var::artefact_mp_player_speed, 1},     {&var::artefact_mp_bullet_speed, 1},
    {&var::artefact_mp_ability_cooldown, 1}, {&var::artefact_mp_enemies_lives_p, 1},
    {&var::artefact_mp_enemies_speed, 0},
};

// The per-player flags and shares, in their order: all 0 but the barbed wire,
// a multiplier the item actions double.
inline constexpr Reset kFlags[] = {
    {&var::artefact_oblivion_stone, 0},   {&var::artefact_infected_bandages, 0}, {&var::artefact_torn_bag, 0},
    {&var::artefact_toxic_substance, 0},  {&var::artefact_nettle, 0},            {&var::artefact_black_potato, 0},
    {&var::artefact_small_wallet, 0},     {&var::artefact_monster_heart, 0},     {&var::artefact_orb_of_spikes, 0},
    {&var::artefact_broken_lock, 0},      {&var::artefact_grappling_hook, 0},    {&var::artefact_toy_scanner, 0},
    {&var::artefact_venom, 0},            {&var::artefact_handcuffs, 0},         {&var::artefact_empty_box, 0},
    {&var::artefact_token, 0},            {&var::artefact_ice_cube, 0},          {&var::artefact_bait, 0},
    {&var::artefact_small_spore_p, 0},    {&var::artefact_sand_p, 0},            {&var::artefact_goblet_of_mire, 0},
    {&var::artefact_explosive_gold, 0},   {&var::artefact_explosive_heart, 0},   {&var::artefact_leech, 0},
    {&var::artefact_death, 0},            {&var::artefact_hot_coin, 0},          {&var::artefact_deadly_plant_p, 0},
    {&var::artefact_invisible_key, 0},    {&var::artefact_guts, 0},              {&var::artefact_magma_p, 0},
    {&var::artefact_dead_bug, 0},         {&var::artefact_cage_p, 0},            {&var::artefact_tangled_fingers_p, 0},
    {&var::artefact_rope_loop, 0},        {&var::artefact_rusted_bolt, 0},       {&var::artefact_sickle_disk, 0},
    {&var::artefact_newts_tongue, 0},     {&var::artefact_shadow, 0},            {&var::artefact_reaper, 0},
    {&var::artefact_slime, 0},            {&var::artefact_radioactive_donut, 0}, {&var::artefact_poop, 0},
    {&var::artefact_crutch, 0},           {&var::artefact_paranoia, 0},          {&var::artefact_red_wire_p, 0},
    {&var::artefact_surprise, 0},         {&var::artefact_anomaly, 0},           {&var::artefact_dust_p, 0},
    {&var::artefact_splitter, 0},         {&var::artefact_barbed_wire, 1},       {&var::artefact_scrap, 0},
    {&var::artefact_greed, 0},            {&var::artefact_red_balloon, 0},       {&var::artefact_pocket_ghost, 0},
    {&var::artefact_slag, 0},
};
static_assert(sizeof kModifiers / sizeof kModifiers[0] == 13);
static_assert(sizeof kFlags / sizeof kFlags[0] == 55);

// The party-wide flags with their shares, in the order they are recomputed.
struct Pair {
    const VariableRefEntry* party;
    const VariableRefEntry* share;
};
inline constexpr Pair kFlagPairs[] = {
    {&var::artefact_small_spore, &var::artefact_small_spore_p},
    {&var::artefact_sand, &var::artefact_sand_p},
    {&var::artefact_cage, &var::artefact_cage_p},
    {&var::artefact_tangled_fingers, &var::artefact_tangled_fingers_p},
    {&var::artefact_red_wire, &var::artefact_red_wire_p},
    {&var::artefact_dust, &var::artefact_dust_p},
};

}  // namespace reset_artefacts

// ResetArtefacts(first, last): both bounds included; the party-wide values
// are recomputed from all four slots whatever the range, even an empty one.
ScriptValue* tsl_Script_ResetArtefacts(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    const combat::ResetArtefactsParams params(argc, args);
    using namespace script;
    using namespace reset_artefacts;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double first = params.first_player(), last = params.last_player();
    frame.Line(1);
    for (double p = first; Lt(p, last + 1); p += 1) {
        // A slot past the 32-bit range writes no element, as a negative one does.
        const int32_t e = Real_ToInt32(p);
        if (e == NoArrayIndex) continue;
        // The counts lose the shares before the shares are cleared.
        SetGlobal(var::artefact_deadly_plant, GetGlobal(var::artefact_deadly_plant) - GetGlobal(var::artefact_deadly_plant_p, e));
        SetGlobal(var::artefact_magma, GetGlobal(var::artefact_magma) - GetGlobal(var::artefact_magma_p, e));
        for (const Reset& m : kModifiers) SetGlobal(*m.v, m.value, e);
        for (const Reset& f : kFlags) SetGlobal(*f.v, f.value, e);
        frame.Line(1);
    }

    // A flag that some share still holds keeps its value; this never raises one.
    frame.Line(2);
    for (const Pair& pair : kFlagPairs) {
        bool held = false;
        for (int32_t p = 0; p < kSlots && !held; ++p) held = Eq(GetGlobal(*pair.share, p), 1);
        if (!held) SetGlobal(*pair.party, 0);
    }

    frame.Line(3);
    double product = 1;
    for (int32_t p = 0; p < kSlots; ++p) product *= GetGlobal(var::artefact_mp_enemies_lives_p, p);
    SetGlobal(var::artefact_mp_enemies_lives, product);

    frame.Line(4);
    SetGlobal(var::artefact_deadly_plant, BuiltinReal(self, other, game::builtin::max, 0, GetGlobal(var::artefact_deadly_plant)));
    SetGlobal(var::artefact_magma, BuiltinReal(self, other, game::builtin::max, 0, GetGlobal(var::artefact_magma)));
    return result;
}
