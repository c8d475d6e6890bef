// What the move state's firing tests share: a player made ready to fire
// this step, the firing sections run on their own or the whole state once,
// and the numbers as the report lines write them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/player_states/MoveStateParts.h"
#include "tests/game/common/RunStateSupport.h"

namespace playerstatestest {

namespace var = game::var;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr double kMoveState = game::row::PlayerMoveState;
constexpr double kUntouched = -777;  // a fire point no step of the test wrote

// A number as the lines compare it: eight digits, the single-precision
// results' own, without a negative zero.
inline std::string N(double d) {
    if (d == 0) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.8g", d);
    return text;
}
// Every digit of the double.
inline std::string Exact(double d) {
    if (d == 0) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

inline CInstance* Of(CInstance* p, const VariableRefEntry& v) {
    const double id = p ? Get(p, v) : -1;
    return id >= kFirstInstanceId ? InstanceHash::Find(int32_t(id)) : nullptr;
}

// ---------------------------------------------------------------------------
// A player ready to fire this step: the level runs, nothing blocks, no
// partner, no jam, the gun ready with a 6-pixel fire point and a volley of
// no bullets (the shot's own draws stay out of the counts), every reload
// factor 1, the fire point marked untouched. Aim by the crosshair at 30.

inline void ReadyToFire(CInstance* p) {
    const int32_t n = int32_t(Get(p, var::player_number));
    SetGlobal(var::level_start, 1);
    SetGlobal(var::levelend, 0);
    SetGlobal(var::can_use_weapon, 1);
    SetGlobal(var::t_on, 0);
    SetGlobal(var::tournament, 0);
    SetGlobal(var::with_mouse, -1);
    SetGlobal(var::with_keyboard, -1);
    SetGlobal(var::no_mouse, 0);
    SetGlobal(var::artefact_cage, 0);
    SetGlobal(var::artefact_tangled_fingers, 0);
    SetGlobal(var::artefact_crutch, 0, n);
    SetGlobal(var::artefact_mp_weapon_stuck, 0, n);
    SetGlobal(var::mp_reload_time, 1, n);
    SetGlobal(var::artefact_mp_reload_time, 1, n);
    Set(p, var::state, kMoveState);
    for (const VariableRefEntry* v :
         {&var::player_freeze, &var::jump_in_door, &var::can_not_fire_timer, &var::local_artefact_paranoia_timer,
          &var::got_spear, &var::skin, &var::xaxis, &var::yaxis, &var::player_speed_x, &var::player_speed_y,
          &var::gun_special, &var::key_ability, &var::passive_super_fire_rate})
        Set(p, *v, 0);
    for (const VariableRefEntry* v : {&var::key_fire, &var::player_ready_to_fight, &var::ability_shoot_fast,
                                      &var::special_cooldown})
        Set(p, *v, 1);
    Set(p, var::player_coop, -1);
    Set(p, var::fire_dir, 30);
    Set(p, var::crosshair_dir, 30);
    Set(p, var::fire_off_x, kUntouched);
    Set(p, var::fire_off_y, kUntouched);
    if (CInstance* tip = Of(p, var::gun_tip)) Set(tip, var::visible, 1);
    CInstance* gun = Of(p, var::player_gun);
    if (!gun) return;
    for (const VariableRefEntry* v : {&var::bullet_multi, &var::bullets, &var::bullet_count, &var::pause_started})
        Set(gun, *v, 0);
    for (const VariableRefEntry* v : {&var::cooldown_end, &var::shot_multi}) Set(gun, *v, 1);
    Set(gun, var::cooldown, 0.5);
    Set(gun, var::fire_point_dist, 6);
    Set(gun, var::delta_alarm, 0, 0);
    Set(gun, var::delta_alarm, 0, 1);
}

// The player ready to fire with weapon `weapon` in hand: its stats on the
// gun, every factor 1, nothing held, the gun's marks clear, standing still.
inline CInstance* Arm(CInstance* p, double weapon) {
    ReadyToFire(p);
    const int32_t n = int32_t(Get(p, var::player_number));
    Set(p, var::gun, weapon);
    script::ScriptReal(p, p, game::row::GunStats);
    CInstance* gun = Of(p, var::player_gun);
    if (gun)
        for (const VariableRefEntry* v : {&var::fire, &var::fire_multi, &var::fire_alternative}) Set(gun, *v, 0);
    for (const VariableRefEntry* v :
         {&var::special_bullet_speed, &var::special_knockoff, &var::special_power, &var::special_cooldown,
          &var::ability_shoot_fast})
        Set(p, *v, 1);
    for (const VariableRefEntry* v :
         {&var::mp_give_damage, &var::mp_weapon_range, &var::mp_reload_time, &var::artefact_mp_give_damage,
          &var::artefact_mp_weapon_range, &var::artefact_mp_bullet_speed, &var::artefact_mp_reload_time})
        SetGlobal(*v, 1, n);
    for (const VariableRefEntry* v : {&var::artefact_mp_weapon_accuracy, &var::inv_golden_bullet, &var::inv_coins,
                                      &var::inv_second_wind, &var::inv_training_book})
        SetGlobal(*v, 0, n);
    Set(p, var::player_lives, 2);
    Set(p, var::xprevious, Get(p, var::x));
    Set(p, var::yprevious, Get(p, var::y));
    return gun;
}

// The fire point was written this step: the gate opened.
inline bool Aimed(CInstance* p) { return Get(p, var::fire_off_x) != kUntouched; }
// The gun jammed: only a jam makes smoke.
inline bool Jammed(const player_states::MoveLocals& m) { return m.smoke >= kFirstInstanceId; }

// The firing sections on their own, as the state runs them (the blockers,
// then, when the spine's gate holds, the firing), with the steering flags a
// case gives: what the state's locals hold afterwards.
inline player_states::MoveLocals FireSections(CInstance* p, double movingX = 0, double movingY = 0) {
    player_states::MoveLocals m;
    m.moving_x = movingX;
    m.moving_y = movingY;
    m.can_fire = 1;
    player_states::FiringBlockers(p, p, m);
    using script::Eq;
    if (Eq(GetGlobal(var::level_start), 1) && Eq(GetGlobal(var::levelend), 0) && Eq(GetGlobal(var::can_use_weapon), 1) &&
        Eq(m.can_fire, 1))
        player_states::Firing(p, p, m);
    return m;
}

// The whole state, once, as the player's step runs it.
inline void MoveStateOnce(CInstance* p) {
    script::Value r;
    script::Script(p, p, r, int32_t(kMoveState));
}

// A running level whose players a test sets up in the frame it enters
// (`cases`), with their fire keys released so that their own steps fire
// nothing more.
struct CaseRun : runstatetest::LevelRun {
    std::function<void(CInstance* controller)> cases;
    CaseRun() {
        setUp = [this](int32_t, CInstance* c) {
            if (cases) cases(c);
            for (size_t slot = 0; slot < playerIds.size(); ++slot)
                if (CInstance* p = PlayerIn(int32_t(slot))) script::Set(p, var::key_fire, 0);
        };
    }
    void Line(const std::string& text) { harness.Report(text); }
};

}  // namespace playerstatestest
