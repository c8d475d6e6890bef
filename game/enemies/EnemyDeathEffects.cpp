// What each kind's body does as it dies: splashes, puddles, parts and smoke,
// a shake, a special death animation for a few kinds, and the end of what its
// attack had left running (charge sounds, a tongue, a laser, a looping sound).
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemies/EnemyDieParts.h"

namespace enemies_death_effects {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kAcidPuddle = game::object::o_acid_puddle;
constexpr int32_t kAcidPart = game::object::o_acid_part;
constexpr int32_t kPuffusPuddle = game::object::o_puffus_puddle;
constexpr int32_t kPuffusBubble = game::object::o_puffus_bubble;
constexpr int32_t kSnapperBodyPart = game::object::o_snapper_body_part;
constexpr int32_t kSnapperDrop = game::object::o_snapper_drop;
constexpr int32_t kMudPart = game::object::o_mud_part;
constexpr int32_t kMudPuddle = game::object::o_mud_puddle;
constexpr int32_t kMuckFlyPart = game::object::o_muck_fly_part;

// Passes the dying enemy and its position to the effects below. It owns neither instance, and x
// and y are copies, so it is meant to live for one DeathEffects call.
struct Body {
    CInstance* self;
    CInstance* other;
    double x, y;
    // Both ends are included and the result is whole. A call makes a new draw, so callers that
    // need a steady loop bound store it first.
    double Range(double lo, double hi) const { return script::BuiltinReal(self, other, builtin::irandom_range, lo, hi); }
    double Make(double px, double py, double depth, int32_t object) const {
        return script::BuiltinReal(self, other, builtin::instance_create_depth, px, py, depth, object);
    }
    // n creations of the object at the body.
    void MakeTimes(double n, double depth, int32_t object) const {
        for (double i = 0; script::Lt(i, n); ++i) Make(x, y, depth, object);
    }
    void Puffs(double n, double lo, double hi) const {
        for (double i = 0; script::Lt(i, n); ++i) enemies_die::SmokePuff(self, other, x, y, lo, hi);
    }
    // Overwrites the global shake instead of adding to it, so the latest call decides the
    // strength.
    void Shake(double amp) const {
        script::SetGlobal(var::ss_amp, amp);
        script::SetGlobal(var::ss_f, 0.2);
    }
    // A held instance that still exists is destroyed and the hold cleared.
    void Release(const VariableRefEntry& held) const {
        using namespace script;
        // The existence test covers both -4 and an id whose instance has already gone. In those
        // cases the variable is left as it is.
        const double id = Get(self, held);
        if (!Truth(BuiltinReal(self, other, builtin::instance_exists, id))) return;
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, id);
        Set(self, held, enemies_die::kNoOne);
    }
    // The image index returns to 0 because the enemy may be anywhere in its old animation, and the
    // death has to begin at its first image.
    void Animation(double sprite, double speed) const {
        script::Set(self, var::sprite_index, sprite);
        script::Set(self, var::image_index, 0);
        script::Set(self, var::delta_image_speed, speed);
    }
};

void Acid(const Body& b) {
    using namespace script;
    b.Shake(3);
    b.Puffs(b.Range(3, 4), 0.2, 0.4);
    double reduction = 0;
    if (Eq(GetGlobal(var::inv_rubber_gloves), 1)) reduction = b.Range(1, 2);
    // Starts from 3 puddles, loses 1 or 2 with the gloves and gains 2 for each point of the
    // artefact. Gloves that draw 2 leave 1 puddle; no gloves and an artefact of 1 give 5.
    const double count = std::trunc(3 - reduction + 2 * GetGlobal(var::artefact_deadly_plant));
    for (double i = 0; Lt(i, count); ++i) {
        const double a = GetGlobal(var::artefact_deadly_plant);
        // x and y are drawn in separate statements because C++ does not fix the order in which
        // call arguments are evaluated. The artefact also widens the spread: at 1 the offsets run
        // from -11 to 11.
        const double px = b.x + b.Range(-10 - a, 10 + a);
        const double py = b.y + b.Range(-10 - a, 10 + a);
        b.Make(px, py, 1, kAcidPuddle);
    }
    const double parts = b.Range(3, 4);
    for (double i = 0; Lt(i, parts); ++i) {
        const double px = b.x + b.Range(-1, 1);
        const double py = b.y + b.Range(-1, 1);
        b.Make(px, py, 0, kAcidPart);
    }
}

void Puffus(const Body& b) {
    using namespace script;
    b.Puffs(b.Range(4, 6), 0.2, 0.7);
    const double puddles = b.Range(2, 3);
    for (double i = 0; Lt(i, puddles); ++i) {
        const double px = b.x + b.Range(-10, 10);
        const double py = b.y + b.Range(-10, 10);
        // The created id is kept so that this one puddle gets its own randomly chosen sprite;
        // writing to the object number instead would not single it out.
        const int32_t p = int32_t(b.Make(px, py, 1, kPuffusPuddle));
        SetOf(p, var::sprite_index,
              BuiltinReal(b.self, b.other, builtin::choose, game::sprite::s_enemy_contact_burst_debris_1,
                          game::sprite::s_enemy_contact_burst_debris_2, game::sprite::s_enemy_contact_burst_debris_3));
    }
    const double bubbles = b.Range(3, 5);
    for (double i = 0; Lt(i, bubbles); ++i) {
        const double px = b.x + b.Range(-1, 1);
        const double py = b.y + b.Range(-1, 1);
        b.Make(px, py, 0, kPuffusBubble);
    }
}

void Snapper(const Body& b) {
    using namespace script;
    b.MakeTimes(4, 0, kSnapperBodyPart);
    b.MakeTimes(7, 0, kSnapperDrop);
    const double n = b.Range(5, 7);
    for (double i = 0; Lt(i, n); ++i) {
        // y grows downwards in GameMaker, so subtracting 0 to 10 starts the smoke at or above the
        // body's position. Depth -999 draws it in front of things with a higher depth.
        const double py = b.y - BuiltinReal(b.self, b.other, builtin::irandom, 10);
        const int32_t s = int32_t(b.Make(b.x, py, -999, enemies_die::kSmoke));
        SetOf(s, var::smoke_spd, BuiltinReal(b.self, b.other, builtin::random_range, 0.3, 0.6));
    }
}

// Depth 2 puts these puddles behind the acid and puffus ones, which are made at depth 1.
void MudPuddles(const Body& b, double n) {
    for (double i = 0; script::Lt(i, n); ++i) {
        const double px = b.x + b.Range(-8, 8);
        const double py = b.y + b.Range(-8, 8);
        b.Make(px, py, 2, kMudPuddle);
    }
}

void Muck(const Body& b) {
    using namespace script;
    // Shadow and body both switch to the same sprite, so neither keeps its old look while
    // self_destroy_in_a_moment is set. Create had set that flag to 0.
    SetOf(int32_t(Get(b.self, var::enemy_shadow)), var::sprite_index, game::sprite::s_crowbar_tip);
    Set(b.self, var::sprite_index, game::sprite::s_crowbar_tip);
    Set(b.self, var::self_destroy_in_a_moment, 1);
    b.Shake(2);
    const double n = b.Range(1, 2);
    for (double i = 0; Lt(i, n); ++i) {
        const int32_t s = int32_t(b.Make(b.x, b.y, -999, kSmokeSmall));
        SetOf(s, var::smoke_spd, BuiltinReal(b.self, b.other, builtin::random_range, 0.2, 0.4));
    }
    b.MakeTimes(b.Range(4, 5), 0, kMuckFlyPart);
}

}  // namespace enemies_death_effects

namespace enemies_die {

// Picks the effects by kind; a kind without a branch gets none here. Several branches undo or
// finish what KindSetUp began for the same kind, so a change to one side needs a look at the
// other.
void DeathEffects(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace enemies_death_effects;
    const Body b{self, other, Get(self, var::x), Get(self, var::y)};
    const double kind = Get(self, var::enemy_type);
    Value r;
    if (Eq(kind, 5)) {
        b.Animation(1690, 0.2);
        // Create sets this flag to 1, so clearing it marks a death whose loot is not to drop now.
        // Kinds 22 and 27 use it in the same way.
        Set(self, var::now_drop_loot, 0);
    } else if (Eq(kind, 7)) {
        Acid(b);
    } else if (Eq(kind, 8)) {
        // Brings back the body and its shadow, at full scale, in case they were hidden or shrunk
        // when the enemy died.
        Set(self, var::visible, 1);
        const int32_t shadow = int32_t(Get(self, var::enemy_shadow));
        SetOf(shadow, var::visible, 1);
        SetOf(shadow, var::image_xscale, 1);
        SetOf(shadow, var::image_yscale, 1);
    } else if (Eq(kind, 10)) {
        // KindSetUp starts die_type at 0, so the burst happens when something has set it to 1
        // before death.
        if (Eq(Get(self, var::die_type), 1)) Puffus(b);
    } else if (Eq(kind, 12)) {
        // The loop's sound instance may have gone with the level's sounds.
        const double sound = Get(self, var::creep_attack_sound);
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, sound)) &&
            Gt(GetOf(int32_t(sound), var::loop_volume), 0))
            SetOf(int32_t(sound), var::loop_volume, 0);
        Set(self, var::can_take_damage, 1);
    } else if (Eq(kind, 14)) {
        Snapper(b);
    } else if (Eq(kind, 15)) {
        Set(self, var::show_guide, 0);
        // Ends a charge sound still held at death; if none is held, Release does nothing.
        b.Release(var::fire_ready_sound);
        b.MakeTimes(4, 0, kMudPart);
        MudPuddles(b, b.Range(1, 2));
    } else if (Eq(kind, 17)) {
        b.Shake(3);
        b.Puffs(b.Range(3, 4), 0.2, 0.4);
        MudPuddles(b, 2);
        b.MakeTimes(b.Range(4, 6), 0, kMudPart);
    } else if (Eq(kind, 18)) {
        Muck(b);
    } else if (Eq(kind, 21)) {
        b.Release(var::fire_ready_sound);
    } else if (Eq(kind, 22)) {
        b.Animation(1922, 0.1);
        Set(self, var::now_drop_loot, 0);
    } else if (Eq(kind, 23)) {
        if (Ne(Get(self, var::tongue_id), kNoOne)) b.Release(var::tongue_id);
    } else if (Eq(kind, 25)) {
        // Slot 7 gets -1, the value GameMaker uses for an alarm that is not running.
        Set(self, var::delta_alarm, -1, 7);
        const double laser = Get(self, var::peep_laser);
        // Unlike the tongue, which is destroyed at once, the laser is told to disappear and ends
        // by its own code.
        if (Ne(laser, kNoOne) && Truth(BuiltinReal(self, other, builtin::instance_exists, laser)))
            SetOf(int32_t(laser), var::disappear, 1);
    } else if (Eq(kind, 26)) {
        Set(self, var::delta_alarm, -1, 7);
    } else if (Eq(kind, 27)) {
        // The timer starts between 710 and 730. While some is left the death drops no loot now;
        // once it is used up, the flag keeps the value it had.
        if (Gt(Get(self, var::blingy_timer), 0)) {
            b.Animation(1974, 0.1);
            Set(self, var::now_drop_loot, 0);
            settings::PlaySound(
                self, other, r,
                {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_death_effects_1,
                                      game::sound::snd_enemy_death_effects_2),
                 .priority = 12,
                 .loop = 0,
                 .pitch = -1});
        } else {
            b.Animation(1975, 0.2);
            settings::PlaySound(
                self, other, r,
                {.sound = game::sound::snd_enemy_death_effects, .priority = 12, .loop = 0, .pitch = -1});
        }
    }
}

}  // namespace enemies_die
