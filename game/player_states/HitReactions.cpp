// The hit state's later first-frame answers (the frozen mirror's counter,
// boomerang, goblet of mire, rusted bolt, splitter), its versus effects and
// the hit pose of every step.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/HitStateParts.h"

namespace player_states_hitreactions {

namespace var = game::var;
namespace builtin = game::builtin;

// Answers a hit once the frozen mirror has been decided: items strike back, move the player or
// lock firing, the attacker is credited in versus play, and the closing steps clear the
// first-frame flag. The functions share state through instance variables and through globals
// indexed by player_number, so their order matters more than their arguments. The hit's knock
// direction and hit points must be set before the skull drop and the scoring read them. Boomerang
// and splitter each keep a used flag on the player. HitPose stands apart: it runs on every step,
// after any first-frame work.
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kLeftover = game::object::o_teleport_leftover;
constexpr int32_t kWormhole = game::object::o_teleporter_wormhole;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kSpark = game::object::o_hidden_door_spark;
constexpr int32_t kSparkRun = game::object::o_hidden_door_spark_run;
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kSplitterAlarm = 8;
constexpr double kSkullKeeper = 3, kDropHearts = 2;  // global tournament
constexpr double kNoOne = -4;
constexpr double kTeleportSound = game::sound::snd_artefact_red_wire_pull;
constexpr double kBoomerangIcon = game::sprite::s_boomerang_picture,
                 kGobletIcon = game::sprite::s_goblet_of_mire_picture, kBoltIcon = game::sprite::s_rusted_bolt_picture,
                 kSplitterIcon = game::sprite::s_splitter_picture;

inline int32_t Id(double v) { return Real_ToInt32(v); }

inline bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

inline void Icon(CInstance* self, CInstance* other, double sprite) {
    // The duration is counted in steps: with QfSpeed() at 60 the icon is given 240.
    script::Value r;
    effects::SendToItemsEffect(self, other, r,
                               {.side = script::Get(self, var::story_id), .sprite = sprite, .number = 0,
                                .duration = 4 * script::QfSpeed(), .merge = 0});
}

// One point of damage to every enemy, static enemy and boss that can take it.
void Boomerang(CInstance* self, CInstance* other, int32_t n) {
    using namespace script;
    // Both tests must hold: the item is held and its flag is still 0. The flag is raised before
    // any damage goes out, so a later hit returns here.
    if (!Eq(GetGlobal(var::inv_boomerang, n), 1) || !Eq(Get(self, var::boomerang_used), 0)) return;
    Set(self, var::boomerang_used, 1);
    Icon(self, other, kBoomerangIcon);
    // With rebinds these two copies for each target, while self and other keep naming the player
    // and his caller. The lambdas capture them by reference, so they see the current target.
    CInstance* s = self;
    CInstance* o = other;
    // Inside the blocks self is the target and other the player.
    const auto away = [&] {
        // The angle runs from the player to the target, so the hit pushes outward. A player at
        // (100, 100) and an enemy at (150, 100) give 0, which is to the right.
        return BuiltinReal(s, o, builtin::point_direction, Get(o, var::x), Get(o, var::y), Get(s, var::x),
                           Get(s, var::y));
    };
    if (Exists(self, other, kEnemy))
        With(s, o, kEnemy, [&] {
            // This return leaves only the current enemy's turn; the loop goes on with the next
            // one. Dead and invincible enemies are passed over.
            if (!Gt(Get(s, var::enemy_lives), 0) || !Eq(Get(s, var::invincible), 0)) return;
            Value r;
            combat::HitEnemy(s, o, r,
                             {.enemy = Get(s, var::id), .damage = 1, .knock = 0, .fade = 0.1, .direction = away(),
                              .alarm_on = 0, .attacker = Get(o, var::id)});
        });
    if (Exists(self, other, kEnemyStatic))
        With(s, o, kEnemyStatic, [&] {
            if (!Gt(Get(s, var::enemy_lives), 0) || !Eq(Get(s, var::invincible), 0)) return;
            Value r;
            combat::HitStaticEnemy(s, o, r,
                                   {.enemy = Get(s, var::id), .damage = 1, .splat = 1, .direction = away(),
                                    .alarm_on = 0, .attacker = Get(o, var::id)});
        });
    if (Exists(self, other, kBoss))
        With(s, o, kBoss, [&] {
            // Bosses have their own life counter and two more gates in place of invincible, and
            // their hit carries no direction.
            if (!Gt(Get(s, var::boss_lives), 0) || !Eq(Get(s, var::hit_on_attack), 0) ||
                !Eq(Get(s, var::can_take_damage), 1))
                return;
            Value r;
            combat::HitBoss(s, o, r, {.boss = Get(s, var::id), .damage = 1, .attacker = Get(o, var::id)});
        });
}

// An after-image stays behind and the player comes out beside the hatch.
// Without a hatch there is nowhere to go: nothing happens.
void Goblet(CInstance* self, CInstance* other, int32_t n) {
    using namespace script;
    if (!Eq(GetGlobal(var::artefact_goblet_of_mire, n), 1) || !Exists(self, other, kHatch)) return;
    // The after-image must be created before x and y change below, or it would appear at the hatch
    // instead of where the player was hit.
    const int32_t left = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                Get(self, var::y), Get(self, var::depth), kLeftover));
    // The pose is copied now because HitPose switches the player to the hit sprite later in this
    // same step.
    SetOf(left, var::sprite_index, Get(self, var::sprite_index));
    SetOf(left, var::image_index, Get(self, var::image_index));
    SetOf(left, var::image_xscale, Get(self, var::image_xscale));
    // A hatch at (200, 120) puts the player at (208, 125) and the wormhole, created from the new
    // position, at (208, 129). Whatever runs later in this step, such as the door sparks, starts
    // from here too.
    Set(self, var::x, GetOf(kHatch, var::x) + 8);
    Set(self, var::y, GetOf(kHatch, var::y) + 5);
    const int32_t hole = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                Get(self, var::y) + 4, -1, kWormhole));
    SetOf(hole, var::delta_image_speed, 0.3);
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = kTeleportSound, .priority = -14, .pitch = -1});
    Icon(self, other, kGobletIcon);
}

// Five seconds without firing per bolt, set anew on every hit.
void RustedBolt(CInstance* self, CInstance* other, int32_t n) {
    using namespace script;
    const double bolts = GetGlobal(var::artefact_rusted_bolt, n);
    if (!Gt(bolts, 0)) return;
    // Two bolts at 60 steps per second give 600 steps. The timer is overwritten, not added to, so
    // quick hits do not pile up time.
    Set(self, var::can_not_fire_timer, QfSpeed() * bolts * 5);
    Value r;
    // The duration is read back from the timer, so the icon and the firing lock are given the same
    // length.
    effects::SendToItemsEffect(self, other, r,
                               {.side = Get(self, var::story_id), .sprite = kBoltIcon, .number = 1,
                                .duration = Get(self, var::can_not_fire_timer), .merge = 1});
}

// The carried golden skull is knocked loose, flying against the push.
void SkullDrop(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(GetGlobal(var::tournament), kSkullKeeper) || !Eq(GetGlobal(var::t_on), 1)) return;
    // The existence test comes first because follow_id can only be read from a skull that is
    // there. A skull following another player is left alone.
    if (!Exists(self, other, kGoldenSkull) || !Eq(GetOf(kGoldenSkull, var::follow_id), Get(self, var::id))) return;
    CInstance* s = self;
    CInstance* o = other;
    // Inside the block s is the skull and o the player who lost it, so the knock direction is read
    // from o.
    With(s, o, kGoldenSkull, [&] {
        Set(s, var::free, 1);
        SetOf(Id(Get(s, var::circle)), var::visible, 0);
        SetOf(Id(Get(s, var::shadow)), var::visible, 1);
        Set(s, var::follow_id, kNoOne);
        Set(s, var::frames, 0);
        Set(s, var::kick_off, 1);
        // The half turn reverses the push and the roll spreads it by up to 15 degrees either way:
        // a push of 90 with a roll of -10 gives 260.
        Set(s, var::kick_off_dir,
            Get(o, var::knockoff_dir) + BuiltinReal(s, o, builtin::irandom_range, -15, 15) + 180);
        Set(s, var::force, 3);
    });
}

// Every hidden door gets a spark running to it, unless one still runs.
void DoorHint(CInstance* self, CInstance* other) {
    using namespace script;
    // This is tested once, before the loop, so the sparks created below do not stop one another
    // when several doors are hidden.
    if (!Exists(self, other, kDoor) || Exists(self, other, kSpark) || Exists(self, other, kSparkRun)) return;
    for (double i = 0; Lt(i, BuiltinReal(self, other, builtin::instance_number, kDoor)); ++i) {
        const double door = BuiltinReal(self, other, builtin::instance_find, kDoor, i);
        if (!Eq(GetOf(Id(door), var::hidden), 1)) continue;
        const int32_t spark = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                     Get(self, var::y), -999, kSparkRun));
        // The spark starts at the player and is told its door by instance id.
        SetOf(spark, var::door, GetOf(Id(door), var::id));
    }
}

// Works once per used flag and outside versus play. It only notes the number of enemies and starts
// an alarm a tenth of a second long, 6 steps at 60 per second. The count has no test for lives,
// and it is taken after the boomerang has dealt its damage.
void Splitter(CInstance* self, CInstance* other, int32_t n) {
    using namespace script;
    if (!Eq(GetGlobal(var::t_on), 0) || !Eq(GetGlobal(var::artefact_splitter, n), 1) ||
        !Eq(Get(self, var::splitter_used), 0))
        return;
    Set(self, var::delta_alarm, QfSpeed() * 0.1, kSplitterAlarm);
    Set(self, var::splitter_enm_num, BuiltinReal(self, other, builtin::instance_number, kEnemy));
    Set(self, var::splitter_used, 1);
    Icon(self, other, kSplitterIcon);
}

}  // namespace player_states_hitreactions

namespace player_states {

// Must run after the mirror's decision, since it reads mirror_fired. With 3 hits needed, misses
// take the counter from 0 to 1, 2 and 3; the next hit finds 3, fires and puts it back to 0. A
// lucky early trigger also resets it.
void HitMirrorCounter(CInstance* self, const HitLocals& h) {
    using namespace script;
    const int32_t n = player_states_hitreactions::Id(Get(self, game::var::player_number));
    const double count = GetGlobal(game::var::inv_frozen_mirror_count, n);
    SetGlobal(game::var::inv_frozen_mirror_count,
              Lt(count, h.mirror_hits_needed) && Eq(h.mirror_fired, 0) ? count + 1 : 0, n);
}

void HitPeacefulItems(CInstance* self, CInstance* other) {
    using namespace player_states_hitreactions;
    const int32_t n = Id(script::Get(self, game::var::player_number));
    // The boomerang goes before the goblet because it aims from the player's position, which the
    // goblet moves to the hatch.
    Boomerang(self, other, n);
    Goblet(self, other, n);
    RustedBolt(self, other, n);
}

// Deathmatch, one gun and hunting: the attacking player scores the life
// points taken.
void HitVersusPoints(CInstance* self) {
    using namespace script;
    using namespace player_states_hitreactions;
    const double mode = GetGlobal(game::var::tournament), by = Get(self, game::var::hit_by_player);
    // Hits without an attacker and hits on oneself score nothing. These early exits leave
    // hit_by_player as it was.
    if (Eq(mode, kSkullKeeper) || Eq(mode, kDropHearts) || !Eq(GetGlobal(game::var::t_on), 1) || Eq(by, kNoOne) ||
        Eq(by, Get(self, game::var::id)))
        return;
    const VariableRefEntry* slots[4] = {&game::var::player0_id, &game::var::player1_id, &game::var::player2_id, &game::var::player3_id};
    for (int32_t k = 0; k < 4; ++k)
        if (Eq(by, GetOf(kController, *slots[k]))) {
            // The slot whose stored id matches the attacker is also the index of his score: 2 hit
            // points taken by the player in slot 1 raise entry 1 from 5 to 7.
            SetGlobal(game::var::points_p, GetGlobal(game::var::points_p, k) + Get(self, game::var::hitpoints), k);
            break;
        }
    // Cleared even when no slot matched, so this attacker is not credited again for a later hit
    // that names nobody. Code that needs the attacker has to read it before this call.
    Set(self, game::var::hit_by_player, kNoOne);
}

void HitFirstFrameClose(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    using namespace player_states_hitreactions;
    const int32_t n = Id(Get(self, game::var::player_number));
    frame.Line(26);
    SkullDrop(self, other);
    frame.Line(27);
    const double pad = Get(self, game::var::player_pad);
    // A pad of -1 means there is no gamepad to shake.
    if (Ne(pad, -1)) {
        Value r;
        settings::GamepadVibrate(self, other, r, {.pad = pad, .seconds = 0.25});
    }
    frame.Line(28);
    SetOf(Id(Get(self, game::var::take_button)), game::var::visible, 0);
    frame.Line(29);
    // This ends the first-frame work: the next step finds 0 and goes straight to the pose. Without
    // it the sound, flash and items would repeat on every step of the state.
    Set(self, game::var::hit_first_frame, 0);
    frame.Line(30);
    DoorHint(self, other);
    frame.Line(31);
    Splitter(self, other, n);
}

// Set again on each step, so a speed or sprite changed elsewhere in between does not last while
// the state runs.
void HitPose(CInstance* self) {
    using namespace script;
    using player_states_hitreactions::Id;
    Set(self, game::var::sprite_index, Get(self, game::var::hit));
    SetOf(Id(Get(self, game::var::player_gun)), game::var::visible, 0);
    Set(self, game::var::player_speed_x, 0);
    Set(self, game::var::player_speed_y, 0);
    SetOf(Id(Get(self, game::var::gun_tip)), game::var::visible, 0);
    Set(self, game::var::player_blink, 1);
}

}  // namespace player_states
