// The end of a hit animation: a frozen enemy stays put, a tutorial enemy goes
// back to its lesson, any other resumes by its kind (attack, roam or run
// away) with the matching look and timers.
#include <cmath>
#include <initializer_list>

#include "game/GameMediaRefs.h"
#include "game/common/EnemyFleeFrom.h"
#include "game/enemies/EnemyEndParts.h"

namespace enemies_hit_end {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace enemies_end_parts;

// Chooses what an enemy does once its hit animation ends. HitEnd tests freezing first, then the
// tutorial, and sends the rest to ShortRules or ByKind, which write the next state, look and
// timers. It relies on the hit state having hidden the gun, dropped the attack and stored
// knockoff_dir_old, and it sets hit_frame_first back to 1 so that the next hit does that work
// again.
constexpr double kFleeKind = 27;
constexpr double kHidingShadow = game::sprite::s_loop_charger_shadow;
constexpr double kStillPose = game::sprite::s_creeping_lunger_idle;

inline bool KindIn(double kind, std::initializer_list<double> kinds) {
    for (double k : kinds)
        if (script::Eq(kind, k)) return true;
    return false;
}



// Kinds that neither follow paths nor attack.
inline void ShortRules(CInstance* self, CInstance* other) {
    using namespace script;
    const double kind = Get(self, var::enemy_type);
    // The hit state left the heading to take after the blow here. Kinds 9, 21 and 22 keep the one
    // they had; kind 27 gets another below.
    if (!KindIn(kind, {9, 21, 22})) Set(self, var::dir, Get(self, var::knockoff_dir_old));
    // Whatever is not listed goes straight back to attacking. Of the listed kinds, 18, 21 and 22
    // roam and 27 flees.
    if (!KindIn(kind, {18, 21, 22, kFleeKind})) {
        SetState(self, game::row::EnemyAttackState);
        return;
    }
    if (!Eq(kind, kFleeKind)) {
        SetState(self, game::row::EnemyRoamState);
        // A charge already counting down is left to run.
        if (Eq(kind, 21) && Le(Get(self, var::delta_alarm, 7), 0))
            Set(self, var::delta_alarm, QfSpeed() * Get(self, var::charge_time) * 0.1, 7);
        return;
    }
    SetState(self, game::row::EnemyRunawayState);
    RunAwayFor(self, QfSpeed() * 2);
    const double p = enemies::FleeFrom(self, other);
    if (!Eq(p, kNoone)) {
        const double px = GetOf(Real_ToInt32(p), var::x), py = GetOf(Real_ToInt32(p), var::y);
        // Measured from the threat to the enemy, so it points away: a threat at (0, 0) and an
        // enemy at (10, 0) give 0, further right.
        Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, px, py, Get(self, var::x), Get(self, var::y)));
    } else {
        // Nothing to flee from: any whole degree from 0 to 359.
        Set(self, var::dir, Irandom(self, other, 359));
    }
    Set(self, var::dir_set, 1);
    WalkLook(self, Irandom(self, other, 3));
}

// Sets state and look only. A kind that needs a timed run calls RunAwayFor afterwards, as neither
// the timer nor the runaway flag is touched here.
inline void RunAway(CInstance* self, double image) {
    SetState(self, game::row::EnemyRunawayState);
    WalkLook(self, image);
}

// Kinds that follow paths or attack: each has its own way back.
inline void ByKind(CInstance* self, CInstance* other) {
    using namespace script;
    const int32_t kind = Real_ToInt32(std::round(Get(self, var::enemy_type)));
    // A kind that is not a whole number must not borrow a neighbour's row: 8.4 rounds to 8, fails
    // this test and runs away like the default.
    if (!Eq(Get(self, var::enemy_type), kind)) return RunAway(self, Irandom(self, other, 3));
    switch (kind) {
        case 8:
            // Only a visible one resumes its attack, from stage 0 and with slot 7 stopped by -1; a
            // hidden one runs away.
            if (Is(self, var::visible, 1)) {
                SetState(self, game::row::EnemyAttackState);
                Set(self, var::attack_wait, 0);
                Set(self, var::delta_alarm, -1, 7);
                Set(self, var::can_disappear, 1);
                Set(self, var::stage, 0);
            } else {
                RunAway(self, Irandom(self, other, 3));
            }
            return;
        case 11:
            LandedToRoam(self);
            return;
        case 12:
            SetState(self, game::row::EnemyRoamState);
            Set(self, var::sprite_index, kStillPose);
            // Speed 0 keeps the pose from ending, so the animation end does not move it on.
            HoldFrame(self, 0);
            Set(self, var::can_take_damage, 0);
            return;
        case 13:
            RunAway(self, Irandom(self, other, 3));
            Set(self, var::attack_now, 0);
            Set(self, var::attack_wait, 1);
            // The hit may have come partway through a series, so the count is filled up again.
            Set(self, var::shot_multi, Get(self, var::shot_multi_count));
            Set(self, var::a_roll_multi, 0.05);
            return;
        case 14:
            SetState(self, game::row::EnemyAttackState);
            // Starts the attack over from its first frame, undoing the attack_now and attack_wait
            // values the hit state wrote.
            Set(self, var::sprite_index, Get(self, var::attack_nr));
            Set(self, var::image_index, 0);
            Set(self, var::attack_wait, 0);
            Set(self, var::attack_now, 1);
            Set(self, var::attack_stage, 1);
            return;
        case 23:
            RunAway(self, 0);
            RunAwayFor(self, QfSpeed() * 0.5);
            return;
        case 24:
            RunAway(self, 0);
            RunAwayFor(self, QfSpeed() * 0.3);
            return;
        case 25:
            // Any other sprite keeps playing; its next end comes back here.
            if (!Eq(Get(self, var::sprite_index), Get(self, var::hit))) return;
            // Has to follow the sprite test above, because the walk look replaces the hit sprite.
            RunAway(self, 0);
            Set(self, var::stage, 0);
            RunAwayFor(self, QfSpeed() * 0.5);
            return;
        case 26:
            RunAway(self, 0);
            RunAwayFor(self, QfSpeed() * 0.6);
            return;
        case 28:
            // Starts on a frame from 0 to 12, where the other random starts use 0 to 3.
            RunAway(self, Irandom(self, other, 12));
            SetOf(Real_ToInt32(Get(self, var::enemy_shadow)), var::sprite_index, kHidingShadow);
            Set(self, var::invincible, 1);
            return;
        default:
            // Kind 19 and every kind without a row of its own.
            RunAway(self, Irandom(self, other, 3));
            return;
    }
}

inline void ShowGun(CInstance* self) {
    using namespace script;
    // Undoes the hiding done by the hit state. enemy_gun is used as an instance only when have_gun
    // is 1.
    if (Is(self, var::have_gun, 1)) SetOf(Real_ToInt32(Get(self, var::enemy_gun)), var::visible, 1);
}

}  // namespace enemies_hit_end

namespace enemies {

void HitEnd(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    using namespace enemies_hit_end;
    frame.Line(1);
    // A frozen enemy keeps its state, and hit_frame_first is left alone, so the hit state does not
    // repeat its first-step work.
    if (Gt(Get(self, var::freeze_time), 0)) {
        HoldFrame(self, 1);
    } else if (!Eq(Get(self, var::tutorial_mode), 0)) {
        frame.Line(2);
        Set(self, var::hit_frame_first, 1);
        SetState(self, game::row::EnemyTutorialState);
        // The walk sprite plays at the roaming speed here, unlike in WalkLook.
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_roam_spd));
        Set(self, var::sprite_index, Get(self, var::walk));
        Set(self, var::image_index, Irandom(self, other, 3));
        ShowGun(self);
    } else {
        frame.Line(3);
        Set(self, var::hit_frame_first, 1);
        // Both must be 0; a kind with either one set goes by its own row.
        if (Eq(Get(self, var::use_path), 0) && Eq(Get(self, var::attack), 0))
            ShortRules(self, other);
        else
            ByKind(self, other);
        ShowGun(self);
    }
    frame.Line(4);
    // Cleared on all three ways, the frozen one included.
    Set(self, var::hit_by_enemy, -1);
}

}  // namespace enemies
