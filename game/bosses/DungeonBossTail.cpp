// The dungeon boss's tails: each breaks its patch of floor open, rises out of
// it and, while up, is a boss target of its own that hurts whoever touches
// it; twice it throws out a group of walkers, then (or once killed) it sinks,
// and its ground closes and goes.
#include "game/CombatCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/DungeonBossPieces.h"
#include "game/common/NeedleRest.h"

namespace dungeon_boss_tail {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace dungeon_boss_pieces;
using effect_common::IrandomRange;
using effect_common::RandomRange;

constexpr double kFlashShader = 1;
constexpr double kTailPriority = 11;
constexpr double kWalker = 0;   // the kind of enemy it throws out

using script::Round;

// The wait before a spawn shortens as the tail loses its lives.
double LifeFactor(CInstance* self) {
    using namespace script;
    // Full lives of 16 give limits floor(9.6) = 9 and floor(4.8) = 4, so 10 or more lives keep the
    // whole wait, 5 to 9 take three quarters of it and 4 or fewer take half. A life count equal to
    // a limit falls in the shorter band.
    const double lives = Get(self, var::boss_lives), all = Get(self, var::boss_lives_full);
    if (Gt(lives, std::floor(all * 0.6))) return 1;
    if (Gt(lives, std::floor(all * 0.3))) return 0.75;
    return 0.5;
}

void ArmSpawn(CInstance* self, CInstance* other, double lo, double hi) {
    using namespace script;
    Set(self, var::delta_alarm, QfSpeed() * RandomRange(self, other, lo, hi) * LifeFactor(self), 0);
}

// The frame goes back to 0 along with the sprite, because the new sprite would otherwise start at
// whatever frame the last one had reached.
void SetGround(CInstance* self, double sprite) {
    using namespace script;
    const int32_t ground = int32_t(Get(self, var::ground));
    SetOf(ground, var::sprite_index, sprite);
    SetOf(ground, var::image_index, 0);
}

// A killed or spent tail starts down, once; with the first hit flash of
// each hit beside it.
void HitAndSink(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    // boss_died_hit is what makes the sinking start once: boss_died stays 1 for the rest of the
    // tail's life. A spent tail gets here with no hit at all, so death is tested apart from
    // hit_on_attack.
    const bool finished = Eq(Get(self, var::boss_died), 1) && Eq(Get(self, var::boss_died_hit), 0);
    // While a flash is running start_hit is 1 and nothing gets past this line. A tail that dies
    // during a flash therefore starts to sink on the first step after alarm 1 has cleared it.
    if (!(Eq(Get(self, var::hit_on_attack), 1) || finished) || !Eq(Get(self, var::start_hit), 0)) return;
    frame.Line(2);
    Set(self, var::start_hit, 1);
    if (finished) {
        frame.Line(3);
        Set(self, var::boss_died_hit, 1);
        Anim(self, kSink, 0.2);
        Set(self, var::mask_index, kSinkMask);
        // Contact returns at once when this is 0, so a sinking tail neither hurts a player nor is
        // stung by a needle.
        Set(self, var::can_take_damage, 0);
        SetGround(self, kOpenSinking);
        const double sound =
            script::BuiltinReal(self, other, game::builtin::choose, game::sound::snd_dungeon_boss_tail_hit_sink,
                                game::sound::snd_dungeon_boss_tail_hit_sink_2);
        settings::PlayNewSound(self, other, {.sound = sound, .priority = kTailPriority, .pitch = -1});
    }
    frame.Line(4);
    // Alarm 1 ends the flash. It is armed for a death as well as for a hit, so a spent tail
    // flashes too.
    Set(self, var::delta_alarm, QfSpeed() * 0.1, 1);
}

// While up, a touch hurts whatever the player is doing; a needle on the
// player hurts the tail back.
void Contact(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::can_take_damage), 1)) return;
    // With() points self at each player in turn, so the tail, its id and its position are kept in
    // locals before the loop.
    CInstance* const tail = self;
    const double id = double(tail->id), tx = Get(tail, var::x), ty = Get(tail, var::y);
    // The killer's name and picture are read at the first hit only.
    Value name, sprite, r;
    bool named = false;
    const auto killer = [&] {
        if (named) return;
        named = true;
        Read(tail, var::show_name.slot, *name);
        Read(tail, var::show_sprite.slot, *sprite);
    };
    With(self, other, kPlayer, [&] {
        const double px = Get(self, var::x), py = Get(self, var::y);
        if (!Meets(self, other, px, py, id)) return;
        const int32_t number = int32_t(Get(self, var::player_number));
        if (Gt(Get(self, var::player_lives), 0) && Eq(Get(self, var::invincible), 0)) {
            // Either the death artefact of this player's number or insta_death turns the touch
            // into a kill; otherwise the damage is the shared mp_enemies_damage.
            const bool deadly = !Eq(GetGlobal(var::artefact_death, number), 0) || !Eq(Get(self, var::insta_death), 0);
            const double damage = deadly ? kInstantDeathDamage : GetGlobal(var::mp_enemies_damage);
            killer();
            // The cause is this tail, while the attacker is the instance in boss_id, so the two
            // ids passed here can differ.
            combat::HitPlayer(self, tail, r,
                              {.target = double(self->id), .damage = damage, .knock = 2, .fade = 0.1,
                               .direction = Direction(self, tail, px, py, tx, ty), .cause = id, .killed_by_name = name,
                               .killed_by_sprite = sprite, .attacker = GetGlobal(var::boss_id)});
            SetGlobal(var::ss_amp, 2);
            SetGlobal(var::ss_f, 0.2);
        }
        const double needle = GetGlobal(var::inv_needle, number);
        // The player's lives are read afresh, since the hit just above may have changed them.
        if (Gt(Get(self, var::player_lives), 0) && Gt(needle, 0) && Gt(Get(tail, var::boss_lives), 0) &&
            Eq(Get(tail, var::can_take_damage), 1) && Eq(Get(tail, var::damage_alarm_on), 0)) {
            combat::HitBoss(self, tail, r, {.boss = id, .damage = needle, .attacker = double(self->id)});
            // The flag sits on the tail and not on the player, so when two players with needles
            // touch it in one step, the first one stings it and the second is passed over.
            // needle_rest::Step runs the rest that follows.
            Set(tail, var::damage_alarm_on, 1);
        }
    });
}

// One throw: walkers knocked out every way, a puff of smoke upwards, back
// to waiting; the second throw is its last.
void Spawned(CInstance* self, CInstance* other) {
    using namespace script;
    // The next throw is armed even after the last one. That does no harm, as the step ignores
    // spawn_zit_now once boss_died is set.
    ArmSpawn(self, other, 2.5, 4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const int32_t count = Eq(Get(self, var::boss_level), 2) ? int32_t(IrandomRange(self, other, 3, 4)) : 3;
    // A walker takes its kind from the level's generator; a room built
    // without one (no level of the game is) gets none.
    const bool generator = effect_common::Exists(self, other, kLevelGenerator);
    for (int32_t i = 0; generator && i < count; ++i) {
        // The kind has to be in the generator before Create runs, because the walker takes it from
        // there as it is made. It is written again for each walker.
        SetOf(kLevelGenerator, var::enemy_type, kWalker);
        const int32_t e = effect_common::Create(self, other, x, y - 5, 0, kEnemy);
        SetOf(e, var::knockoff_dir, effect_common::Irandom(self, other, 359));
        SetOf(e, var::knockoff, 1.5);
        SetOf(e, var::knockoff_fade, 0.1);
        // Each walker is added to the shared count as it is made, so the count stays level with
        // the number thrown.
        SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
    }
    Anim(self, kUp, 0.1);
    const int32_t puffs = int32_t(IrandomRange(self, other, 3, 4));
    for (int32_t i = 0; i < puffs; ++i) {
        const int32_t puff = Puff(self, other, x, y - 5, 0.3, 0.8);
        // GameMaker angles have 90 pointing up the screen, so directions between 45 and 135 all
        // rise.
        SetOf(puff, var::smoke_dir, IrandomRange(self, other, 135, 45));
    }
    const double times = Get(self, var::spawn_times) + 1;
    // The first throw leaves 1 here and the tail goes on; the second leaves 2 and sets boss_died.
    // The sinking itself starts in the next step, through HitAndSink, the same way as for a tail
    // that was killed.
    Set(self, var::spawn_times, times);
    if (Gt(times, 1)) Set(self, var::boss_died, 1);
}

}  // namespace
}  // namespace dungeon_boss_tail

// The tail starts with its animation stopped and unable to be hit. Its patch of ground makes it
// visible and sets it moving once the floor has opened, and the end of the rise then turns damage
// on.
ScriptValue* tsl_Script_DungeonBossTailCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_tail;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame, 2);
    frame.Line(3);
    const int32_t ground = effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 2, kTailGround);
    Set(self, var::ground, ground);
    // The ground's own create sets owner to -4, so the link is written after the ground exists.
    // Without it the ground could not wake the tail.
    SetOf(ground, var::owner, double(self->id));
    frame.Line(4);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::can_take_damage, 0);
    Set(self, var::can_crystal_hit, 1);
    Set(self, var::spawn_zit_now, 0);
    Set(self, var::spawn_times, 0);
    frame.Line(5);
    const double level = GetGlobal(var::current_boss_level);
    Set(self, var::boss_level, level);
    // Level 1 gives 12, level 2 gives 16 and any other level 8, before the two multipliers. At
    // level 2 with multipliers of 1.5 and 1 the tail has 24 lives.
    const double k = Eq(level, 1) ? 12 : Eq(level, 2) ? 16 : 8;
    const double lives =
        Round(self, other, k * GetGlobal(var::mp_enemies_lives) * GetGlobal(var::artefact_mp_enemies_lives));
    Set(self, var::boss_lives, lives);
    // LifeFactor measures the current lives against this figure, so it keeps the starting value.
    Set(self, var::boss_lives_full, lives);
    frame.Line(6);
    TakeBossName(self, other);
    frame.Line(7);
    for (const auto* v : {&var::damage_alarm_on, &var::damage_alarm_start, &var::damage_alarm_timer, &var::hitpoints,
                          &var::hit_on_attack, &var::start_hit, &var::boss_died, &var::boss_died_hit})
        Set(self, *v, 0);
    return result;
}

// Hits and death come before the throw, so a tail that has just begun to sink is not switched back
// to the throwing sprite. Contact comes last and sees the can_take_damage that this step has
// settled.
ScriptValue* tsl_Script_DungeonBossTail(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_tail;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    HitAndSink(self, other, frame);
    frame.Line(5);
    needle_rest::Step(self, Dtr());
    frame.Line(6);
    // The hole opens and closes with the tail's own frames.
    const double sprite = Get(self, var::sprite_index);
    // A tail still waiting has speed 0, and the test for it keeps the tail's frame from
    // overwriting the ground's own opening animation. Once the tail moves, the ground's speed is 0
    // and its frames come from here.
    if ((Eq(sprite, kRise) || Eq(sprite, kSink)) && Gt(Get(self, var::delta_image_speed), 0))
        SetOf(int32_t(Get(self, var::ground)), var::image_index, Get(self, var::image_index));
    frame.Line(7);
    if (Eq(Get(self, var::boss_died), 0) && Eq(Get(self, var::spawn_zit_now), 1)) {
        Set(self, var::spawn_zit_now, 0);
        // The sprite and frame change but delta_image_speed stays as it was. When this animation
        // ends, the end handler calls Spawned, which makes the walkers.
        Set(self, var::sprite_index, kSpawn);
        Set(self, var::image_index, 0);
        const double sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_dungeon_boss_tail,
                                         game::sound::snd_dungeon_boss_tail_2, game::sound::snd_dungeon_boss_tail_3);
        Sound(self, other, sound, kTailPriority);
    }
    frame.Line(8);
    Contact(self, other);
    return result;
}

// The alarm just leaves a flag. The step picks it up after its pause and death checks, so the
// throw cannot begin ahead of them.
ScriptValue* tsl_Script_DungeonBossTailAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::spawn_zit_now, 1);
    return result;
}

// Both flags must be cleared together: with hit_on_attack left at 1, HitAndSink would start a new
// flash on the next step.
ScriptValue* tsl_Script_DungeonBossTailAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::start_hit, 0);
    Set(self, game::var::hit_on_attack, 0);
    return result;
}

ScriptValue* tsl_Script_DungeonBossTailDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_tail;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    const bool flash = Eq(Get(self, var::start_hit), 1);
    if (flash) Builtin(self, other, r, builtin::shader_set, kFlashShader);
    Builtin(self, other, r, builtin::draw_self);
    // The shader stays set in GameMaker until it is reset, so without this the instances drawn
    // next would be tinted too.
    if (flash) Builtin(self, other, r, builtin::shader_reset);
    return result;
}

// The finished sprite tells which stage is over: rising leads to standing, sinking to removal,
// throwing to the walkers. The standing sprite has no branch and simply loops.
ScriptValue* tsl_Script_DungeonBossTailEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_tail;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kRise)) {
        // Up: it can be hit and hurts, and the first throw is timed.
        Anim(self, kUp, 0.1);
        Set(self, var::can_take_damage, 1);
        SetGround(self, kOpenUp);
        ArmSpawn(self, other, 1, 2);
    } else if (Eq(sprite, kSink)) {
        frame.Line(2);
        const int32_t ground = int32_t(Get(self, var::ground));
        SetGround(self, kClosing);
        // The ground has had speed 0 since it opened, so it needs a speed of its own to play the
        // closing frames. It outlives the tail and destroys itself when they end.
        SetOf(ground, var::delta_image_speed, 0.2);
        // A tail that dies in the middle of a throw can reach the end of that sprite before its
        // sinking starts; the boss_died test in the next branch then drops the throw.
        effect_common::Destroy(self, other);
    } else if (Eq(sprite, kSpawn) && Eq(Get(self, var::boss_died), 0)) {
        frame.Line(3);
        Spawned(self, other);
    }
    return result;
}
