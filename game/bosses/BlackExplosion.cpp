// The black explosion that ends the rift boss: it throws its clouds, spikes
// and debris, ends the fight for the players, then on its alarms removes the
// boss, calls its pieces back, opens the vortex and, once the vortex has
// burst, brings the small teal back where it stood.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BlackExplosionFamily.h"
#include "game/common/Achievement.h"
#include "game/common/GameText.h"

namespace black_explosion_main {

using namespace black_explosion;

constexpr double kDailyRun = 2, kChallengeRun = 3;
constexpr double kEggHero = 7;
constexpr double kPushReach = 100, kPush = 4, kPushFade = 0.1;

// Whoever stands nearer than the push's reach is thrown away from the
// explosion (self the one pushed, other the explosion).
void PushAway(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double ex = Get(other, var::x), ey = Get(other, var::y);
    // The limit itself is outside: at a distance of exactly 100 nothing is pushed and an earlier
    // knockoff keeps its values.
    if (!Lt(Distance(self, other, x, y, ex, ey), kPushReach)) return;
    Set(self, var::knockoff, kPush);
    Set(self, var::knockoff_fade, kPushFade);
    Set(self, var::knockoff_dir, Direction(self, other, x, y, ex, ey));
}

// The challenge marked done for the hero of one of the first two players.
void RecordChallenge(CInstance* self, CInstance* other, double player) {
    using namespace script;
    // The instance must still be there, since its skin is read below to build the key.
    if (!effect_common::Live(self, other, player)) return;
    Value key, skin, r;
    // The key joins challenge and hero number, so challenge 12 won by hero 3 is stored under
    // "12_3". ds_map_set overwrites, so winning again leaves the same single entry at 1.
    NumberText(self, other, GetGlobal(var::challenge), key);
    Join(key, "_");
    NumberText(self, other, GetOf(int32_t(player), var::skin), skin);
    Join(key, *skin);
    Builtin(self, other, r, builtin::ds_map_set, GetGlobal(var::challenges_completed), key, 1);
}

}  // namespace black_explosion_main

ScriptValue* tsl_Script_BlackExplosionCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace black_explosion_main;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame, 2);
    // The first of two waits on alarm 0. When it fires at stage 0 it sets another 0.5 seconds, so
    // the boss is removed about 3 seconds after this point.
    Set(self, var::delta_alarm, Seconds(2.5), 0);
    frame.Line(3);
    // Two of these are signals the step script waits for: stop_movement at stage 0, move_back at
    // stage 1. Starting them at 0 keeps the step idle until they are raised.
    for (const VariableRefEntry* v : {&var::stop_movement, &var::l_timer, &var::stage, &var::move_back})
        Set(self, *v, 0);
    // A short first wait: at a step length of 1 the timer reaches 1 in one step and lightning
    // strikes on the next. Later waits are drawn anew from 30 to 60.
    Set(self, var::l_timer_max, 1);
    frame.Line(4);
    if (effect_common::Exists(self, other, kAimRing))
        script::BuiltinReal(self, other, game::builtin::instance_destroy, kAimRing);
    frame.Line(5);
    SetGlobal(var::can_pause, 0);
    frame.Line(6);
    if (Eq(GetGlobal(var::run), kDailyRun)) SetOf(kMainController, var::daily_win, 1);

    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    frame.Line(7);
    constexpr int32_t kRing = 10;
    for (int32_t i = 0; i < kRing; ++i) {
        const int32_t cloud = Create(self, other, x, y, depth, kSmoke);
        // Ten clouds, 36 degrees apart, close a full circle: 0, 36, 72 and so on up to 324.
        SetOf(cloud, var::dir, std::fmod(i * (360.0 / kRing), 360.0));
    }
    frame.Line(8);
    // An eleventh cloud in a random direction, and the one cloud here that gets the main mark.
    const int32_t main = Create(self, other, x, y, depth, kSmoke);
    SetOf(main, var::dir, Irandom(self, other, 359));
    SetOf(main, var::main, 1);
    frame.Line(9);
    for (int32_t j = 0; j < 5; ++j) {
        const int32_t spike = Create(self, other, x, y, depth, kSpike);
        // The middles are 20, 50, 80, 110 and 140, each up to 10 off, so the spikes fan over the
        // upper half between 10 and 150 degrees and neighbours stay at least 10 apart.
        SetOf(spike, var::dir, 20 + j * 30 + IrandomRange(self, other, -10, 10));
    }
    frame.Line(10);
    constexpr int32_t kDebris = 8;
    for (int32_t k = 0; k < kDebris; ++k) {
        // A higher depth draws further back, so the debris starts behind the explosion.
        const int32_t part = Create(self, other, x, y, depth + 1, kPart);
        SetOf(part, var::min_y, y);
        // The remainder keeps the sign: the first piece may point below 0.
        SetOf(part, var::dir, std::fmod(k * (360.0 / kDebris) + IrandomRange(self, other, -20, 20), 360.0));
    }
    frame.Line(11);
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t part = Create(self, other, x, y, depth + 1, kPart);
        SetOf(part, var::min_y, y);
        // Unlike the eight pieces above, these three are not spread evenly and may fly the same
        // way.
        SetOf(part, var::dir, Irandom(self, other, 359));
        SetOf(part, var::high, 1);
    }

    frame.Line(12);
    // With rebinds self and other for its body: inside, self is the player and other the
    // explosion. The x, y and depth read earlier remain the explosion's.
    With(self, other, effect_common::kPlayer, [&] {
        for (const VariableRefEntry* v : {&var::crosshair, &var::player_gun, &var::gun_tip}) {
            const double held = Get(self, *v);
            // Instance ids start at 100000. A smaller number is no instance, and one that happened
            // to be an object index would hide every instance of that object.
            if (held >= 100000) SetOf(int32_t(held), var::visible, 0);
        }
        if (Eq(Get(self, var::autoaim), 10)) Set(self, var::autoaim_10_active, 1);
        // Only players with lives left enter the win state or earn the hero's achievement; the
        // push below stands outside this check and reaches dead players too.
        if (Gt(Get(self, var::player_lives), 0)) {
            Set(self, var::state, game::row::PlayerWinState);
            if (Eq(Get(self, var::skin), kEggHero)) achievement::SetGuarded(self, other, "ach_hard_shell");
        }
        PushAway(self, other);
    });
    frame.Line(13);
    With(self, other, effect_common::kEnemy, [&] { PushAway(self, other); });
    frame.Line(14);
    if (effect_common::Exists(self, other, kPile)) {
        With(self, other, kPile, [&] {
            Set(self, var::explode, 1);
            // Points outward, from the explosion (other in this body) to the pile (self).
            Set(self, var::explode_dir,
                Direction(self, other, Get(other, var::x), Get(other, var::y), Get(self, var::x), Get(self, var::y)));
        });
    }
    frame.Line(15);
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = game::sound::snd_black_explosion, .priority = 16, .pitch = -1});
    frame.Line(16);
    if (Eq(GetGlobal(var::artefacts_collected), 0))
        achievement::SetGuarded(self, other, "ach_the_right_way_is_the_hard_way");
    frame.Line(17);
    if (Eq(GetGlobal(var::run), kChallengeRun)) {
        // With three or four players still only the first two entries are recorded. Despite its
        // name, story_ui_text is read here as a list of player instances.
        const int32_t taken = Lt(GetGlobal(var::players), 2) ? 1 : 2;
        for (int32_t k = 0; k < taken; ++k)
            RecordChallenge(self, other, GetOf(kMainController, var::story_ui_text, k));
    }
    return result;
}

ScriptValue* tsl_Script_BlackExplosion(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace black_explosion_main;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double stage = Get(self, var::stage);
    if (Eq(stage, 0)) {
        // Until the signal comes there is neither lightning nor freezing, as this return skips
        // both.
        if (!Eq(Get(self, var::stop_movement), 1)) return result;
        frame.Line(4);
        const double timer = Get(self, var::l_timer);
        if (Lt(timer, Get(self, var::l_timer_max))) {
            Set(self, var::l_timer, timer + d);
        } else {
            Set(self, var::l_timer, 0);
            Set(self, var::l_timer_max, IrandomRange(self, other, 30, 60));
            // Strikes land up to 35 to either side and from 30 above to 7 below: for an explosion
            // at 200, 300 that is x 165 to 235 and y 270 to 307.
            const double lx = Get(self, var::x) + IrandomRange(self, other, -35, 35);
            const double ly = Get(self, var::y) + IrandomRange(self, other, -30, 7);
            Create(self, other, lx, ly, Get(self, var::depth) - 20, kLightning);
        }
        frame.Line(5);
        // Whoever is alive and no longer being thrown stands still to watch.
        With(self, other, effect_common::kPlayer, [&] {
            // This return leaves the body for one player, not the script. Since the check repeats
            // each step of this stage, a player still being thrown is frozen later, and one
            // already frozen does not have the idle animation set again.
            if (!Eq(Get(self, var::player_freeze), 0) || Gt(Get(self, var::knockoff), 0) ||
                !Gt(Get(self, var::player_lives), 0))
                return;
            Set(self, var::player_freeze, 1);
            Set(self, var::sprite_index, Get(self, var::idle));
            Set(self, var::delta_image_speed, 0.1);
        });
    } else if (Eq(stage, 1)) {
        // Alarm 0 raises move_back when it removes the boss. Clearing it and moving to stage 2
        // here makes the alarm set below take its last branch instead of repeating the removal.
        if (!Eq(Get(self, var::move_back), 1)) return result;
        frame.Line(6);
        Set(self, var::move_back, 0);
        Set(self, var::delta_alarm, QfSpeed(), 0);
        Set(self, var::stage, 2);
        SetOf(kPart, var::move_back, 1);
    }
    return result;
}

// Each firing does the work of the current stage. Stage 0 sets the next wait itself, stage 1
// leaves that to the step script through move_back, and stage 2 sets no further alarm.
ScriptValue* tsl_Script_BlackExplosionAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace black_explosion_main;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double stage = Get(self, var::stage);
    if (Eq(stage, 0)) {
        frame.Line(2);
        Set(self, var::stage, 1);
        Set(self, var::delta_alarm, Seconds(0.5), 0);
    } else if (Eq(stage, 1)) {
        frame.Line(3);
        Set(self, var::move_back, 1);
        SetGlobal(var::the_end, 1);
        frame.Line(4);
        if (effect_common::Exists(self, other, effect_common::kBoss)) {
            With(self, other, effect_common::kBoss, [&] {
                // The shadow goes first, while the boss that holds its id is still there to be
                // read.
                const double shadow = Get(self, var::shadow);
                if (effect_common::Live(self, other, shadow))
                    script::BuiltinReal(self, other, game::builtin::instance_destroy, shadow);
                effect_common::Destroy(self, other);
            });
        }
    } else if (Eq(stage, 2)) {
        frame.Line(5);
        SetOf(kPart, var::move_back, 1);
        frame.Line(6);
        // Each cloud goes back the way it came, from where it rests now.
        With(self, other, kSmoke, [&] {
            const double x = Get(self, var::x), y = Get(self, var::y);
            Set(self, var::move_back, 1);
            Set(self, var::dont_move, 0);
            // The direction must be taken before start_x and start_y are overwritten. A cloud that
            // started at 200, 300 and rests at 260, 300 gets 180, and then 260, 300 becomes its
            // new start.
            Set(self, var::dir, Direction(self, other, x, y, Get(self, var::start_x), Get(self, var::start_y)));
            Set(self, var::start_x, x);
            Set(self, var::start_y, y);
        });
        frame.Line(7);
        SetOf(kSpike, var::move_back, 1);
        frame.Line(8);
        const double y = Get(self, var::y);
        // Both values come from the explosion's y: at 300 the vortex stands at 296 with depth
        // -307.
        const int32_t vortex = Create(self, other, Get(self, var::x), y - 4, -y - 7, kVortex);
        SetOf(vortex, var::delta_image_speed, 0.4);
    }
    return result;
}

ScriptValue* tsl_Script_BlackExplosionAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace black_explosion_main;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The teal is placed before its shadow, because the shadow reads the facing set here.
    if (effect_common::Exists(self, other, kSmallTeal)) {
        With(self, other, kSmallTeal, [&] {
            const double x = Get(other, var::x), y = Get(other, var::y);
            Set(self, var::x, x);
            Set(self, var::y, y);
            Set(self, var::visible, 1);
            Set(self, var::depth, -y - 3);
            Set(self, var::delta_alarm, Seconds(8), 2);
            // It faces the crow; without one it looks at its own feet.
            double cx = x, cy = y;
            if (effect_common::Exists(self, other, kCrow)) {
                cx = GetOf(kCrow, var::x);
                cy = GetOf(kCrow, var::y);
            }
            // Without a crow the target is 7 straight below, which gives 270 and so the scale 1 on
            // the next lines.
            const double g = Direction(self, other, x, y, cx, cy + 7);
            Set(self, var::dir, g);
            // Angles above 90 up to 270 point left and give 1; the rest, 90 itself included, give
            // -1.
            Set(self, var::image_xscale, Gt(g, 90) && Le(g, 270) ? 1 : -1);
        });
    }
    frame.Line(2);
    if (effect_common::Exists(self, other, kSmallTealShadow)) {
        With(self, other, kSmallTealShadow, [&] {
            // The shadow shifts one pixel with the facing: at x 200 it stands at 201 for scale 1,
            // at 199 for -1, and at 200 without a teal.
            const double offset =
                effect_common::Exists(self, other, kSmallTeal) ? GetOf(kSmallTeal, var::image_xscale) : 0;
            Set(self, var::x, Get(other, var::x) + offset);
            Set(self, var::y, Get(other, var::y) + 2);
            Set(self, var::visible, 1);
        });
    }
    frame.Line(3);
    // Last, since both bodies above read the explosion's position through other.
    effect_common::Destroy(self, other);
    return result;
}
