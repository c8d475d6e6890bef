// The dried-out lake boss's mud pool: while the boss is under it rises,
// throws walkers and debris at a player, then bursts the boss out and lies
// as a puddle that carries players across; it hurts whoever touches it
// otherwise, keeps thrown enemies flying, pushes hearts off and dries up
// after the defeat.
#include <cmath>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/DriedOutLakeBossCommon.h"

namespace lake_boss {
namespace {

// Uses sprite_index as the mud's phase: the step acts on it, alarm 0 picks a throw or the burst,
// and the animation end leads on to the next phase. A rise ends in a wait with a fresh count of
// attacks; each alarm then spends one on a throw, and with none left it starts the burst, whose
// end leaves the puddle and sends the boss up. Alarm 1 breaks into this cycle, sets die and plays
// the drying animation, whose end destroys the mud. Boss strength and lives are read from the boss
// when needed, not kept here.
constexpr int32_t kHearth = game::object::o_hearth;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr double kThrownKind = 18;
constexpr double kBurstSound = game::sound::snd_driedoutlake_boss_mud_burst,
                 kDrySound = game::sound::snd_driedoutlake_boss_mud_dry;
// Given anew on each step a player is moved by the mud, so the fade only tells once the player is
// off it.
constexpr double kCarry = 2.5, kCarryFade = 0.1;

// The band of the boss's lives: 0 above 60 % of full, 1 above 30 %, else 2.
int32_t Band(CInstance* self, CInstance* other) {
    using namespace script;
    // With full lives of 25 the limits are 15 and 7, so 16 lives give band 0, 8 give band 1 and 7
    // give band 2. With no boss both values are 0, which also gives band 2.
    const double lives = BossValue(self, other, var::boss_lives), full = BossValue(self, other, var::boss_lives_full);
    if (Gt(lives, std::floor(full * 0.6))) return 0;
    if (Gt(lives, std::floor(full * 0.3))) return 1;
    return 2;
}

// Moves the cover's alpha by 0.1 per step at a time factor of 1, so a full cover is gone after
// about ten steps. Fading out clears cover as well, which stops the draw script from drawing it;
// fading in holds at 1.
void CoverFade(CInstance* self, double dt) {
    using namespace script;
    if (!Eq(Get(self, var::cover), 1)) return;
    const double alpha = Get(self, var::cover_alpha);
    if (Eq(Get(self, var::cover_up), 1)) {
        Set(self, var::cover_alpha, Ge(alpha + 0.1 * dt, 1) ? 1 : alpha + 0.1 * dt);
    } else if (Le(alpha - 0.1 * dt, 0)) {
        Set(self, var::cover_alpha, 0);
        Set(self, var::cover, 0);
    } else {
        Set(self, var::cover_alpha, alpha - 0.1 * dt);
    }
}

// How many walkers a throw makes at the boss's strength; one more player or
// more raises it.
double Walkers(CInstance* self, CInstance* other) {
    using namespace script;
    // Counts as one however many more players there are. Level 1 gives 3 walkers, or 4 to 5 with
    // company; level 2 gives 4 or 6; any other level, and a missing boss, gives 2 to 3 or 3 to 4.
    const double extra = Gt(GetGlobal(var::players), 1) ? 1 : 0;
    const double level = BossValue(self, other, var::boss_level);
    if (Eq(level, 1)) return 3 + extra * effect_common::IrandomRange(self, other, 1, 2);
    if (Eq(level, 2)) return 4 + 2 * extra;
    return effect_common::IrandomRange(self, other, 2, 3) + extra;
}

void Throw(CInstance* self, CInstance* other) {
    using namespace script;
    using effect_common::IrandomRange;
    // Cleared first, because the step would otherwise throw again on each later step of the same
    // animation. Alarm 0 sets it for the next throw.
    Set(self, var::can_attack, 0);
    const int32_t n = int32_t(Walkers(self, other));
    const double target = combat::PickRandomPlayer(self, other);
    double tx = 0, ty = 0;
    // With no live target this yields the mud's own place, so the throw still goes ahead.
    TargetPlace(self, other, target, tx, ty);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double d = Direction(self, other, x, y, tx, ty);
    for (int32_t k = 0; k < n; ++k) {
        // Written before the create call, since a create event runs inside that call and could not
        // see a later write.
        SetOf(kLevelGenerator, var::enemy_type, kThrownKind);
        const double ex = x + LengthX(self, other, 10, d) + IrandomRange(self, other, -8, 8);
        const double ey = y + LengthY(self, other, 10, d) + IrandomRange(self, other, -4, 4);
        const int32_t e = effect_common::Create(self, other, ex, ey, 0, kEnemy);
        const double knock = effect_common::RandomRange(self, other, 2, 2.5);
        // Each walker overwrites this, so the mud keeps the strength of the last one; Contacts
        // gives that value to the thrown enemies still on the mud.
        Set(self, var::last_knockoff, knock);
        // knockoff_dir points back at the source of the push, opposite to the flight. For a target
        // straight to the right d is 0, the stored angle is 150 to 210, and the walker flies right
        // within 30 degrees.
        SetOf(e, var::knockoff_dir, d + 180 + IrandomRange(self, other, -30, 30));
        SetOf(e, var::knockoff, knock);
        SetOf(e, var::knockoff_fade, 0.1);
        SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
    }
    const int32_t bits = int32_t(IrandomRange(self, other, 6, 8));
    for (int32_t k = 0; k < bits; ++k) {
        // Debris fans out up to 40 degrees to either side of the aim and takes its depth from the
        // mud's y, not from its own.
        const double a = IrandomRange(self, other, -40, 40);
        const double px = x + LengthX(self, other, 10, d + a);
        const double py = y + IrandomRange(self, other, -4, 8) + LengthY(self, other, 10, d + a);
        effect_common::Create(self, other, px, py, -y, kPart);
    }
}

// Tests with the mask of the visiting instance at its own place, and against this one mud's id, so
// another pool would not count.
bool Overlaps(CInstance* in, CInstance* mud) {
    using namespace script;
    return Truth(BuiltinReal(in, mud, builtin::place_meeting, Get(in, var::x), Get(in, var::y), double(mud->id)));
}

// A player on the mud (the player as self): hurt unless on the puddle, where
// it is carried across; pushed off when it cannot be hurt.
void OnPlayer(CInstance* p, CInstance* mud) {
    using namespace script;
    if (!Overlaps(p, mud)) {
        // Cleared on leaving, so that the next time the player steps in, a new crossing direction
        // is taken.
        Set(p, var::pull_away, 0);
        return;
    }
    const double mx = Get(mud, var::x), my = Get(mud, var::y), px = Get(p, var::x), py = Get(p, var::y);
    const bool puddle = Eq(Get(mud, var::sprite_index), kMudPuddle);
    // Only a living, vulnerable player is hurt, and that path returns before the carry below. A
    // dead or invincible player falls through and is pushed off instead.
    if (Gt(Get(p, var::player_lives), 0) && Eq(Get(p, var::invincible), 0) && !puddle) {
        const int32_t number = int32_t(Get(p, var::player_number));
        // Either mark turns the touch into kLethal damage; otherwise the multiplayer damage factor
        // alone is the amount.
        const bool lethal = !Eq(GetGlobal(var::artefact_death, number), 0) || !Eq(Get(p, var::insta_death), 0);
        Value name, sprite, r;
        // These were stored by Names when the mud was created, so a death here is recorded under
        // the boss's name and picture.
        Read(mud, var::show_name.slot, *name);
        Read(mud, var::show_sprite.slot, *sprite);
        combat::HitPlayer(p, mud, r,
                          {.target = double(p->id), .damage = lethal ? kLethal : 1 * GetGlobal(var::mp_enemies_damage),
                           .knock = 2, .fade = 0.1, .direction = Direction(p, mud, px, py, mx, my),
                           .cause = double(mud->id), .killed_by_name = name, .killed_by_sprite = sprite,
                           .attacker = GetGlobal(var::boss_id)});
        Shake(3, 0.2);
        return;
    }
    if (puddle) {
        // Carried straight across from where it stepped in.
        if (Eq(Get(p, var::pull_away), 0)) {
            Set(p, var::pull_away, 1);
            // Taken once, from the mud to the player. As knockoff_dir points against the movement,
            // the player is driven towards the middle and out the other side; taking it again past
            // the middle would send the player back.
            Set(p, var::knockoff_dir, Direction(p, mud, mx, my, px, py));
        }
    } else {
        // The reverse angle, from the player to the mud, drives the player outwards, and it is
        // taken afresh on each step.
        Set(p, var::knockoff_dir, Direction(p, mud, px, py, mx, my));
    }
    Set(p, var::knockoff, kCarry);
    Set(p, var::knockoff_fade, kCarryFade);
}

void Contacts(CInstance* self, CInstance* other) {
    using namespace script;
    // Drying mud touches nothing: no harm, no carrying and no pushing.
    if (!Eq(Get(self, var::die), 0)) return;
    // Kept apart from in, which With points at each visited instance in turn; the mud must stay
    // reachable inside the blocks.
    CInstance* mud = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] { OnPlayer(in, mud); });
    With(in, out, kEnemy, [&] {
        if (!Overlaps(in, mud)) return;
        if (Le(Get(in, var::knockoff), 0)) {
            // An enemy that is not being knocked is only turned to face away from the mud's
            // centre; its speed is left alone.
            Set(in, var::dir, Direction(in, mud, Get(mud, var::x), Get(mud, var::y), Get(in, var::x), Get(in, var::y)));
        } else {
            // Just thrown: it keeps the throw's strength until it is off the mud.
            Set(in, var::knockoff, Get(mud, var::last_knockoff));
            Set(in, var::knockoff_fade, 0.1);
        }
    });
    if (!effect_common::Exists(self, other, kHearth)) return;
    With(in, out, kHearth, [&] {
        if (!Overlaps(in, mud)) return;
        Set(in, var::spd, 3);
        Set(in, var::dir, Direction(in, mud, Get(mud, var::x), Get(mud, var::y), Get(in, var::x), Get(in, var::y)));
    });
}

}  // namespace
}  // namespace lake_boss

ScriptValue* tsl_Script_DriedOutLakeBossMudCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    StartPausable(self, other, frame, 2);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0.2);
    Set(self, var::cover, 0);
    Set(self, var::cover_alpha, 0);
    Set(self, var::cover_up, 1);
    // A starting value only: the end of the rise replaces it with a count for the boss's band of
    // lives.
    Set(self, var::attacks, 3);
    Set(self, var::first_attack, 1);
    frame.Line(4);
    Names(self, other);
    frame.Line(5);
    Set(self, var::can_attack, 1);
    Set(self, var::die, 0);
    Set(self, var::last_knockoff, 0);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossMud(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    const double dt = Dtr();
    frame.Line(2);
    CoverFade(self, dt);
    frame.Line(3);
    const double sprite = Get(self, var::sprite_index), frameAt = Get(self, var::image_index);
    // first_attack makes this happen once in the mud's life, at the first rise to pass frame 1;
    // later rises leave the music alone.
    if (Eq(Get(self, var::first_attack), 1) && Eq(sprite, kMudRise) && Gt(frameAt, 1)) {
        Set(self, var::first_attack, 0);
        SetGlobal(var::change_music, 1);
    }
    frame.Line(4);
    // Waits until the animation is past frame 1, so the walkers appear during the throwing motion
    // and not at its start.
    if (Eq(sprite, kMudThrow) && Eq(Get(self, var::can_attack), 1) && Gt(frameAt, 1)) Throw(self, other);
    frame.Line(5);
    Contacts(self, other);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossMudEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kMudRise)) {
        Anim(self, kMudWait, 0, 0.08);
        const int32_t band = Band(self, other);
        // Sets how many throws come before the burst: 2 in band 0, 2 or 3 in band 1, and 3 in band
        // 2.
        Set(self, var::attacks, band == 0 ? 2 : band == 1 ? effect_common::IrandomRange(self, other, 2, 3) : 3);
    } else if (Eq(sprite, kMudThrow)) {
        frame.Line(2);
        Anim(self, kMudWait, 0, 0.08);
        const int32_t band = Band(self, other);
        // Alarm 0 has already taken this throw off the count, so 0 here means the next alarm
        // brings the burst. With 2 attacks the first throw leaves 1 and a short wait, the second
        // leaves 0 and the long one.
        const bool more = Gt(Get(self, var::attacks), 0);
        // Between throws a wait drawn from the band's range; before the burst the band's longer one.
        constexpr double kNext[3][2] = {{0.7, 1.5}, {0.5, 1}, {0.3, 0.6}};
        constexpr double kLast[3] = {2.5, 1.6, 1};
        const double t = more ? effect_common::RandomRange(self, other, kNext[band][0], kNext[band][1]) : kLast[band];
        // Seconds become steps here: at 60 steps a second the last wait of band 0, 2.5, is 150
        // steps.
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * t), 0);
    } else if (Eq(sprite, kMudBurst)) {
        frame.Line(3);
        Anim(self, kMudPuddle, effect_common::Irandom(self, other, 7), 0.2);
        Set(self, var::depth, 1);
        // The cover starts full and fades out over the fresh puddle, while the boss begins its
        // rise below.
        Set(self, var::cover, 1);
        Set(self, var::cover_alpha, 1);
        Set(self, var::cover_up, 0);
        if (effect_common::Exists(self, other, kBoss)) {
            // The boss gets the small mask together with the rising sprite, because its body mask
            // is meant for standing above the mud.
            SetOf(kBoss, var::mask_index, kSmallMask);
            SetOf(kBoss, var::sprite_index, kRise);
            SetOf(kBoss, var::image_index, 0);
            SetOf(kBoss, var::delta_image_speed, 0.2);
            SetOf(kBoss, var::splash, 1);
        }
        const double x = Get(self, var::x), y = Get(self, var::y);
        for (int32_t k = 0; k < 8; ++k) {
            const double px = x + effect_common::IrandomRange(self, other, -8, 8);
            const double py = y + effect_common::IrandomRange(self, other, -8, 8);
            effect_common::Create(self, other, px, py, 0, kMudPart);
        }
    } else if (Eq(sprite, kMudDry)) {
        frame.Line(4);
        const double x = Get(self, var::x), y = Get(self, var::y);
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t s = effect_common::Create(self, other, x, y, -999, kSmoke);
            SetOf(s, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 0.6));
        }
        effect_common::Destroy(self, other);
    }
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossMudAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // Once the level is ending the alarm returns without setting a new phase, so the cycle of
    // throws stops here.
    if (!Eq(GetGlobal(var::levelend), 0)) return result;
    if (Le(Get(self, var::attacks), 0)) {
        frame.Line(2);
        Anim(self, kMudBurst, 0, 0.15);
        NewSound(self, other, kBurstSound, 15);
    } else {
        frame.Line(3);
        Anim(self, kMudThrow, 0, 0.15);
        // Spent when the throw starts, which is why the animation end can read the count as throws
        // still to come.
        Set(self, var::attacks, Get(self, var::attacks) - 1);
        NewSound(self, other,
                 script::BuiltinReal(self, other, game::builtin::choose, game::sound::snd_281, game::sound::snd_282,
                                     game::sound::snd_283),
                 15);
    }
    frame.Line(4);
    // Set for the burst too, where it does nothing, since the step asks for the throw sprite as
    // well.
    Set(self, var::can_attack, 1);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossMudAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // Ends all contacts at once, though the mud stays visible until the drying animation has
    // played; its end then destroys the mud.
    Set(self, var::die, 1);
    Anim(self, kMudDry, 0, 0.3);
    frame.Line(2);
    Value r;
    settings::PlaySound(self, other, r, {.sound = kDrySound, .priority = 14, .loop = 0, .pitch = -1});
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossMudDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    frame.Line(1);
    // An object with its own Draw event is not drawn by default, so without this call the mud
    // itself would be invisible.
    Builtin(self, other, r, builtin::draw_self);
    frame.Line(2);
    if (!Eq(Get(self, var::cover), 1)) return result;
    Builtin(self, other, r, builtin::draw_set_alpha, Get(self, var::cover_alpha));
    Builtin(self, other, r, builtin::draw_sprite, kMudCover, 0, Get(self, var::x), Get(self, var::y));
    // The draw alpha is shared by everything drawn afterwards, so leaving it at cover_alpha would
    // fade other objects too.
    Builtin(self, other, r, builtin::draw_set_alpha, 1);
    return result;
}
