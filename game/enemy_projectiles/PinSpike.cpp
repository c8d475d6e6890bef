// o_pin_spike: one spike of the row a pin lays. Each spike waits, holds,
// rises, stands and retracts; only the row's first one strikes, for the
// whole row, along the pin's line while it rises and stands: players in
// every such step, enemies once a row.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EnemyProjectilesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pin_spike {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;

// Serves twice: as the result of collision_line when nothing is met, and as the starting value of
// owner and targets, so a fresh spike has neither a pin nor a list.
constexpr double kNoone = -4;
constexpr game::SpriteIndex kWait = game::sprite::s_pin_spike;
// Paired by index with kRetract: Create picks one k for both, so a spike sinks with the same look
// it rose with.
constexpr game::SpriteIndex kRise[3] = {game::sprite::s_pin_spike_rise_1, game::sprite::s_pin_spike_rise_2,
                                        game::sprite::s_pin_spike_rise_3};
constexpr game::SpriteIndex kRetract[3] = {game::sprite::s_pin_spike_retract_1, game::sprite::s_pin_spike_retract_2,
                                           game::sprite::s_pin_spike_retract_3};
constexpr double kStageSpeed = 0.2;
// In seconds; Hold turns them into a whole alarm count.
constexpr double kHoldAfterWait = 0.7, kHoldAfterRise = 0.3;
constexpr double kKnockback = 2, kKnockbackFade = 0.1;
constexpr double kPlayerShake = 3, kEnemyShake = 2, kShakeFade = 0.2;
constexpr double kListType = 2;

// The pin, while it still exists; null for -4 or an id that names no
// live instance (the runtime's negative keywords never name one).
inline CInstance* Owner(CInstance* self) {
    using namespace script;
    const double id = Get(self, var::owner);
    if (Lt(id, 0) || !Truth(BuiltinReal(self, self, builtin::instance_exists, id))) return nullptr;
    return InstanceHash::Find(static_cast<int32_t>(id));
}

// The row's damage line meets `target`: from the pin along its a_dir for its
// attack_dist, read afresh for every test. A pin gone meets nobody: the
// strike is lost rather than read from nothing.
inline bool Meets(CInstance* spike, double target) {
    using namespace script;
    CInstance* pin = Owner(spike);
    if (!pin) return false;
    const double x = Get(pin, var::x), y = Get(pin, var::y);
    const double dist = Get(pin, var::attack_dist), dir = Get(pin, var::a_dir);
    // The far end in room coordinates, where y grows downwards: a pin at (50, 200) with a_dir 90
    // and attack_dist 100 gives the end point (50, 100).
    const double x2 = x + BuiltinReal(spike, spike, builtin::lengthdir_x, dist, dir);
    const double y2 = y + BuiltinReal(spike, spike, builtin::lengthdir_y, dist, dir);
    // Callers pass one instance's id rather than an object, so the answer concerns that instance
    // alone and another one nearer on the line can't hide it.
    return Ne(BuiltinReal(spike, spike, builtin::collision_line, x, y, x2, y2, target, 1, 0), kNoone);
}

// Needs the list that the first spike's step creates before any strike; the search gives -1 for an
// id that is not in it.
inline bool AlreadyHit(CInstance* spike, double id) {
    using namespace script;
    return Ne(BuiltinReal(spike, spike, builtin::ds_list_find_index, Get(spike, var::targets), id), -1);
}

// Ordinary enemies and pop-ups go into the same list, which lasts as long as the first spike, and
// that is what limits each of them to one hit a row.
inline void Remember(CInstance* spike, double id) {
    using namespace script;
    Value r;
    Builtin(spike, spike, r, builtin::ds_list_add, Get(spike, var::targets), id);
}

// The globals are overwritten, not added up: when a player and then an enemy are hit in the same
// step, the amplitude ends at 2, not 3.
inline void Shake(double amplitude) {
    script::SetGlobal(var::ss_amp, amplitude);
    script::SetGlobal(var::ss_f, kShakeFade);
}

// Knocked back toward the pin.
inline double Backwards(CInstance* pin) { return std::fmod(script::Get(pin, var::a_dir) + 180, 360); }

inline void StrikePlayers(CInstance* self, CInstance* other) {
    using namespace script;
    // With rebinds self and other to each player in turn, so the spike is kept under its own name
    // for the line test and the owner lookup.
    CInstance* spike = self;
    With(self, other, kPlayer, [&] {
        // No list is consulted for players: while the line still meets them, only their own lives
        // and invincible decide whether the next step hits again.
        if (!Gt(Get(self, var::player_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        const double id = Get(self, var::id);
        if (!Meets(spike, id)) return;
        // Not null here: Meets has just returned true, which it does only when the pin was found.
        CInstance* pin = Owner(spike);
        const double pinId = Get(spike, var::owner);
        // Read as whole values rather than through Get, which yields a number, because a name need
        // not be one.
        Value name, sprite, r;
        Read(pin, var::show_name.slot, *name);
        Read(pin, var::show_sprite.slot, *sprite);
        // The direction is a_dir turned by half a circle and wrapped: 270 becomes 450, then 90.
        combat::HitPlayer(self, other, r,
                          {.target = id, .damage = Get(pin, var::enemy_damage), .knock = kKnockback,
                           .fade = kKnockbackFade, .direction = Backwards(pin), .cause = pinId, .killed_by_name = name,
                           .killed_by_sprite = sprite, .attacker = pinId});
        Shake(kPlayerShake);
    });
}

inline void StrikeEnemies(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* spike = self;
    With(self, other, kEnemy, [&] {
        if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        const double id = Get(self, var::id);
        // The list is asked first, which spares an enemy already hit the line test.
        if (AlreadyHit(spike, id) || !Meets(spike, id)) return;
        CInstance* pin = Owner(spike);
        const double pinId = Get(spike, var::owner);
        Value r;
        combat::HitEnemy(self, other, r,
                         {.enemy = id, .damage = Get(pin, var::enemy_damage), .knock = kKnockback,
                          .fade = kKnockbackFade, .direction = Backwards(pin), .alarm_on = 0, .attacker = -1});
        // self is the enemy inside this block. The hit itself is passed -1 as attacker, so this is
        // where the pin's id gets recorded on the enemy.
        Set(self, var::hit_by_enemy, pinId);
        Shake(kEnemyShake);
        // Only a real hit is remembered: an enemy that was invincible while the line touched it
        // can still be struck in a later step of the same row.
        Remember(spike, id);
    });
}

inline void StrikePopUps(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* spike = self;
    const double pinId = Get(spike, var::owner);
    With(self, other, kEnemyStatic, [&] {
        if (!Gt(Get(self, var::enemy_lives), 0)) return;
        const double id = Get(self, var::id);
        // The damage line starts at the pin's own position, so without the id test a pin found
        // among these instances could strike itself.
        if (Eq(id, pinId) || !Eq(Get(self, var::invincible), 0)) return;
        if (AlreadyHit(spike, id) || !Meets(spike, id)) return;
        CInstance* pin = Owner(spike);
        Value r;
        // The direction is random, a whole number from 0 to 359, instead of pointing back at the
        // pin, and no knock or fade is passed.
        combat::HitStaticEnemy(self, other, r,
                               {.enemy = id, .damage = Get(pin, var::enemy_damage), .splat = 0,
                                .direction = BuiltinReal(spike, spike, builtin::irandom, 359), .alarm_on = 0,
                                .attacker = -1});
        Set(self, var::hit_by_enemy, pinId);
        Shake(kEnemyShake);
        Remember(spike, id);
    });
}

// A stage's last frame shown: the spike holds on frame 1 for `seconds`.
inline void Hold(CInstance* self, CInstance* other, double seconds) {
    using namespace script;
    // Stopping the animation keeps it from ending again during the hold. The sprite stays as it
    // was, which is how Alarm0 knows the stage that was held, and why a risen spike goes on
    // striking while it stands.
    Set(self, var::delta_image_speed, 0);
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, Seconds(seconds)), 0);
    Set(self, var::image_index, 1);
}

// Restores the speed that Hold set to 0; without it the new stage would stay on its first frame,
// its animation would never end and the spike would never move on.
inline void Show(CInstance* self, double sprite) {
    using namespace script;
    Set(self, var::sprite_index, sprite);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, kStageSpeed);
}

}  // namespace pin_spike

// The stages are told apart by sprite_index alone: the wait animation ends, a 0.7 s hold, Alarm0
// shows the rise, it ends, a 0.3 s hold, Alarm0 shows the retraction, and its end destroys the
// spike.
ScriptValue* tsl_Script_PinSpikeCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pin_spike;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    Set(self, var::delta_image_speed, kStageSpeed);
    frame.Line(3);
    // With these defaults a spike still goes through its stages but strikes nobody; it takes first
    // set to 1 and a live owner to do damage.
    Set(self, var::owner, kNoone);
    Set(self, var::first, 0);
    Set(self, var::first_time, 1);
    Set(self, var::targets, kNoone);
    frame.Line(4);
    Set(self, var::s_wait, kWait);
    // Gives 0, 1 or 2, so exactly one pass of the loop matches; a 2 takes the third rise and the
    // third retraction.
    const double look = BuiltinReal(self, other, builtin::irandom, 2);
    for (int32_t k = 0; k < 3; ++k) {
        if (!Eq(look, k)) continue;
        Set(self, var::s_rise, kRise[k]);
        Set(self, var::s_retract, kRetract[k]);
    }
    return result;
}

ScriptValue* tsl_Script_PinSpike(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pin_spike;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    const bool first = Eq(Get(self, var::first), 1);
    frame.Line(3);
    // The list is made here and not in Create because Create sets first to 0 itself. The other
    // spikes never own a list, and first_time keeps the row's striker from making a second one.
    if (Eq(Get(self, var::first_time), 1) && first) {
        Set(self, var::first_time, 0);
        Set(self, var::targets, BuiltinReal(self, other, builtin::ds_list_create));
    }
    frame.Line(4);
    // True through the rise and the hold after it, since Hold leaves the sprite alone; waiting and
    // retracting spikes do no harm.
    if (!first || !Eq(Get(self, var::sprite_index), Get(self, var::s_rise))) return result;
    frame.Line(5);
    StrikePlayers(self, other);
    frame.Line(6);
    StrikeEnemies(self, other);
    frame.Line(7);
    StrikePopUps(self, other);
    return result;
}

// Runs when a stage's animation ends. Waiting and risen spikes are held for Alarm0 to continue; a
// retracted one has no further stage.
ScriptValue* tsl_Script_PinSpikeEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pin_spike;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, Get(self, var::s_wait))) {
        frame.Line(2);
        Hold(self, other, kHoldAfterWait);
    } else if (Eq(sprite, Get(self, var::s_rise))) {
        frame.Line(3);
        Hold(self, other, kHoldAfterRise);
    } else if (Eq(sprite, Get(self, var::s_retract))) {
        frame.Line(4);
        // Destroying the instance runs its Destroy event, where the pin is released and the list
        // freed.
        script::BuiltinReal(self, other, builtin::instance_destroy);
    }
    return result;
}

ScriptValue* tsl_Script_PinSpikeAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                       ScriptValue**) {
    using namespace script;
    using namespace pin_spike;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, Get(self, var::s_wait))) {
        frame.Line(2);
        // A spike without a pin rises all the same; a dead pin's row sinks
        // away unrisen.
        CInstance* pin = Owner(self);
        // Dead means a pin that still exists with no lives left. One already removed comes back as
        // null and counts as no pin, so its spikes do rise, though Meets then keeps them from
        // striking.
        if (!pin || Gt(Get(pin, var::enemy_lives), 0))
            Show(self, Get(self, var::s_rise));
        else
            script::BuiltinReal(self, other, builtin::instance_destroy);
    } else if (Eq(sprite, Get(self, var::s_rise))) {
        frame.Line(3);
        // The pin is not asked here: a spike that has risen retracts whether or not its pin still
        // lives.
        Show(self, Get(self, var::s_retract));
    }
    return result;
}

// Also reached by a first spike that goes unrisen because its pin is dead, so attack_in_progress
// is cleared on that path too.
ScriptValue* tsl_Script_PinSpikeDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    using namespace pin_spike;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The row's first spike gone, the pin may lay its next row.
    if (Eq(Get(self, var::first), 1))
        if (CInstance* pin = Owner(self)) Set(pin, var::attack_in_progress, 0);
    frame.Line(2);
    const double list = Get(self, var::targets);
    // Lists are not freed along with the instance, so the one made in the step must be destroyed
    // here. A spike that never made one still holds -4, which the check turns away.
    if (Truth(BuiltinReal(self, other, builtin::ds_exists, list, kListType))) {
        Value r;
        Builtin(self, other, r, builtin::ds_list_destroy, list);
    }
    return result;
}

void tsl_Object_o_pin_spike_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    enemy_projectiles::PinSpikeCreate(self, other);
}

void tsl_Object_o_pin_spike_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    enemy_projectiles::PinSpike(self, other);
}

void tsl_Object_o_pin_spike_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    enemy_projectiles::PinSpikeDestroy(self, other);
}

void tsl_Object_o_pin_spike_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    enemy_projectiles::PinSpikeAlarm0(self, other);
}

// Other_7 is the engine's Animation End event, which drives the stages forward.
void tsl_Object_o_pin_spike_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    enemy_projectiles::PinSpikeEnd(self, other);
}
