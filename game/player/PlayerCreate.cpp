// The player's Create in its steps' order: later steps read what earlier
// ones set. The hero, the gun and ability, and the attachments are sections
// of their own (PlayerParts.h); the fields that belong to no section are set
// here, each group at its step.
#include <cstdint>
#include <initializer_list>

#include "game/RunCalls.h"
#include "game/player/PlayerParts.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr double kShop = 2;               // level_location of the shop
// Where the shop puts a player that enters it dead.
constexpr double kShopDeadX = 337, kShopDeadY = 206;
// The challenge run's kind and the challenge that kills at the first hit.
constexpr double kChallengeRun = 3, kInstaDeathChallenge = 4;

void SetText(CInstance* self, const VariableRefEntry& v, const char* text) {
    script::Value value(text);
    script::Write(self, v.slot, *value);
}

void SetAll(CInstance* self, std::initializer_list<const VariableRefEntry*> vars, double value) {
    for (const VariableRefEntry* v : vars) script::Set(self, *v, value);
}

bool Alive(CInstance* self) { return script::Ne(script::Get(self, var::player_lives), 0); }

// Step 6 before the speeds: the body's look and motion at rest.
void BodyFields(CInstance* self) {
    using namespace script;
    Set(self, var::player_alpha, 1);
    Set(self, var::player_blink, 0);
    Set(self, var::player_set_blink, 1);
    Set(self, var::dir, 0);
}

// Step 6 after the speeds: the rest of the motion, the held gun's
// placement, the partner and the HUD side.
void MotionAndGunPlacement(CInstance* self) {
    using namespace script;
    SetAll(self, {&var::player_speed_x, &var::player_speed_y}, 0);
    Set(self, var::mud_mp, 1);
    SetAll(self, {&var::knockoff, &var::knockoff_fade, &var::knockoff_dir, &var::pull_away}, 0);
    Set(self, var::gun_depth, -1);
    Set(self, var::gun_off, 0);
    Set(self, var::gun_off_max, 60);
    SetAll(self, {&var::gun_off_x, &var::gun_off_y, &var::gun_off_dist}, 0);
    Set(self, var::gun_off_dist_max, 5);
    SetAll(self, {&var::fire_off_x, &var::fire_off_y}, 0);
    Set(self, var::player_coop, -1);
    Set(self, var::story_id, 0);
}

// Step 8: a story player is slower to recover and starts untouchable.
void HitTimes(CInstance* self, bool story) {
    using namespace script;
    Set(self, var::player_hit_time, story ? 0.2 : 0.15);
    Set(self, var::player_invincibility_time, 1);
    Set(self, var::invincible, story ? 1 : 0);
}

// Step 9: a player that comes in with no lives is dead already, with its
// skull made, so neither its death nor its skull comes again.
void DeathFields(CInstance* self) {
    using namespace script;
    const bool alive = Alive(self);
    Set(self, var::crosshair_dir, 180);
    Set(self, var::skull_spawned, alive ? 0 : 1);
    Set(self, var::hit_first_frame, 1);
    SetAll(self, {&var::player_hit_fire, &var::player_die_fire}, -1);
    Set(self, var::win_first_frame, 1);
    Set(self, var::die_first_frame, alive ? 1 : 0);
    Set(self, var::player_dead, alive ? 0 : 1);
}

// Step 16 up to the hero's passive fields: the slide from where the player stands.
void SlideAndPassiveFields(CInstance* self) {
    using namespace script;
    Set(self, var::slide_speed, 3);
    Set(self, var::slide_dist, 40);
    Set(self, var::slide_dist_current, 0);
    Set(self, var::slide_start_x, Get(self, var::x));
    Set(self, var::slide_start_y, Get(self, var::y));
    SetAll(self, {&var::slide_dir, &var::slide_smoke}, 0);
    Set(self, var::passive_timer, 0);
    Set(self, var::passive_timer_max, BuiltinReal(self, self, builtin::round, 1 * QfSpeed()));
    Set(self, var::passive_super_fire_rate, 0);
}

// Step 16 after the hero's passive fields: the black-fire counter, then
// the combat, level-entry, item and input fields.
void CombatEntryItemInputFields(CInstance* self) {
    using namespace script;
    Set(self, var::spawn_black_fire_count, 0);
    Set(self, var::spawn_black_fire_count_max, 5);
    SetAll(self, {&var::bullet_hit, &var::hitpoints}, 0);
    Set(self, var::hit_by_player, -4);
    Set(self, var::hit_by, -1);
    SetText(self, var::killed_by_name, " ");
    Set(self, var::killed_by_sprite, -1);
    SetAll(self, {&var::puffus_dead, &var::player_has_revived, &var::lives_cost, &var::toxic_damage_timer}, 0);
    Set(self, var::toxic_damage_timer_max, 10);
    Set(self, var::no_damage_with_boss, 1);

    Set(self, var::run_dust, 1);
    Set(self, var::door_number, -1);
    SetAll(self, {&var::jump_in_door, &var::first_on_jump_in_door}, 0);
    Set(self, var::jump_speed, 6);
    SetAll(self, {&var::real_y, &var::jump_over, &var::jump_hatch_over, &var::player_ready_to_fight,
                  &var::player_appear, &var::player_appear_first_time, &var::player_appear_place_x,
                  &var::player_appear_place_y, &var::teleport_appear},
           0);
    Set(self, var::teleport, -4);
    SetAll(self, {&var::player_freeze, &var::start_ending}, 0);

    Set(self, var::got_spear, 1);
    // The instance's own coins only: the run's stay in the global array.
    SetAll(self, {&var::box_id, &var::inv_coins, &var::boomerang_used, &var::tag_count, &var::splitter_enm_num,
                  &var::splitter_used, &var::local_artefact_paranoia_timer},
           0);
    SetText(self, var::player_item_des_text, " ");
    Set(self, var::item_dist, 0);
    Set(self, var::permission_ice_crack, 0);
    Set(self, var::old_eagle_tile, -1);
    SetAll(self, {&var::eagle_tile_activated, &var::asked_crow, &var::survival_points}, 0);

    SetAll(self, {&var::xaxis, &var::yaxis, &var::fire_xaxis, &var::fire_yaxis, &var::key_fire, &var::key_ability,
                  &var::key_action, &var::key_start, &var::key_change, &var::key_back, &var::key_dismis,
                  &var::holding_trigger, &var::can_not_fire_timer},
           0);
}

// Step 22: the controller finds the players of the level by their number.
void Register(CInstance* self) {
    using namespace script;
    static const VariableRefEntry* const kSlots[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                      &var::player3_id};
    const double number = Get(self, var::player_number);
    for (int32_t k = 0; k < 4; ++k)
        if (Eq(number, k)) SetOf(kMainController, *kSlots[k], Get(self, var::id));
}

// Step 23: a breakable under the feet would hold the player in place; only
// the one box the rectangle test names goes.
void ClearBreakableUnderfoot(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Truth(BuiltinReal(self, other, builtin::collision_rectangle, x - 6, y + 1, x + 6, y + 7, kDestruct, 0, 1)))
        return;
    const double box = BuiltinReal(self, other, builtin::collision_rectangle, x - 6, y + 1, x + 6, y + 7, kDestruct, 0, 1);
    With(self, other, static_cast<int32_t>(box), [&] { Builtin(self, other, r, builtin::instance_destroy); });
}

}  // namespace

ScriptValue* tsl_Script_PlayerCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace player;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    CreateLocals c;
    c.story = !Eq(GetGlobal(var::t_on), 1);
    script::StartPausable(self, other, frame, 9);
    frame.Line(3);
    // The instance's own seeded generator: its draws repeat for the run's seed and level.
    run::InitiateGenerator(self, other, r,
                           {.seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 +
                                    GetGlobal(var::level_number)});
    frame.Line(4);
    // A look only: the engine's generator, so the seeded one is not advanced.
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 2));
    frame.Line(5);
    // The generator sets its own number just before it makes each player.
    Set(self, var::player_number, GetOf(kLevelGenerator, var::player_number));
    frame.Line(6);
    BodyFields(self);
    CreateSpeeds(self, other, c);
    MotionAndGunPlacement(self);
    frame.Line(7);
    CreateLives(self, other, c);
    frame.Line(8);
    HitTimes(self, c.story);
    frame.Line(9);
    DeathFields(self);
    frame.Line(10);
    CreateSkin(self, other, c);
    frame.Line(11);
    if (c.story && Gt(Get(self, var::player_lives), 0)) CreateHeroLevelEffects(self, other, c);
    frame.Line(12);
    Set(self, var::sprite_index, Get(self, Alive(self) ? var::idle : var::die));
    frame.Line(13);
    CreatePad(self, other, c);
    frame.Line(14);
    CreateAutoaim(self, other, c);
    frame.Line(15);
    CreateAbility(self, other, c);
    frame.Line(16);
    SlideAndPassiveFields(self);
    CreateHeroPassives(self, other, c);
    CombatEntryItemInputFields(self);
    frame.Line(17);
    CreateFireDir(self, other, c);
    Set(self, var::nearest_item_old, -1);
    frame.Line(18);
    CreateGun(self, other, c);
    frame.Line(19);
    CreateAttachments(self, other, c);
    frame.Line(20);
    Set(self, var::state, Alive(self) ? game::row::PlayerMoveState : game::row::PlayerDieState);
    frame.Line(21);
    CreateCrosshair(self, other, c);
    frame.Line(22);
    Register(self);
    frame.Line(23);
    ClearBreakableUnderfoot(self, other);
    frame.Line(24);
    // The level-entry code of the Step shows them when the player enters.
    if (c.story) HideInStory(self, other, c);
    frame.Line(25);
    if (Eq(GetGlobal(var::level_location), kShop) && Eq(Get(self, var::state), game::row::PlayerDieState)) {
        Set(self, var::x, kShopDeadX);
        Set(self, var::y, kShopDeadY);
    }
    frame.Line(26);
    CreateMouseCrosshair(self, other, c);
    frame.Line(27);
    Set(self, var::insta_death,
        Eq(GetGlobal(var::run), kChallengeRun) && Eq(GetGlobal(var::challenge), kInstaDeathChallenge) ? 1 : 0);
    return result;
}
