// The move state's ability section: the ability key, its gate and cooldown,
// and the dispatch to the hero's ability; the feather's case starts the
// slide that the slide state (SlideState.cpp) carries out.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kAbilityAlarm = 2;   // delta_alarm entry of the ability cooldown
constexpr double kFeather = 0;
constexpr double kSkullKeeper = 3;     // the tournament mode with the golden skull
constexpr double kStrongInput = 0.4;   // |xaxis| + |yaxis| from which the slide follows the stick
constexpr double kSlideSound = game::sound::snd_move_ability_slide;
constexpr double kSlideSoundPriority = 11;
constexpr double kOwnPitch = -1;

int32_t Id(double v) { return Real_ToInt32(v); }

// The cooldown in whole steps. A product that rounds below one step would
// leave the alarm at rest, so it never ran out and the ability never came
// back: it gets the one step instead.
double Cooldown(CInstance* self, CInstance* other) {
    using namespace script;
    const int32_t p = Id(Get(self, var::player_number));
    const double product = Get(self, var::ability_cooldown) * GetGlobal(var::mp_ability_cooldown, p) *
                           GetGlobal(var::artefact_mp_ability_cooldown, p) * Get(self, var::passive_cooldown_mp) *
                           QfSpeed();
    const double steps = BuiltinReal(self, other, builtin::round, product);
    return steps >= 1 ? steps : 1;
}

void Spend(CInstance* self, CInstance* other, int32_t availableLine, int32_t cooldownLine) {
    using namespace script;
    MoveLine(availableLine);
    Set(self, var::ability_available, 0);
    MoveLine(cooldownLine);
    Set(self, var::delta_alarm, Cooldown(self, other), kAbilityAlarm);
}

// Left half of the turn, as the sprite's facing counts it.
bool Left(double angle) { return script::Ge(angle, 90) && script::Lt(angle, 270); }

// Case 0, the feather: a slide, only while the stick is pushed at all, and
// then it spends its own cooldown. The slide state moves the player against
// slide_dir, so slide_dir is the way opposite to the slide.
void FeatherSlide(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(416);
    const double xaxis = Get(self, var::xaxis), yaxis = Get(self, var::yaxis);
    if (!Gt(std::fabs(xaxis), 0) && !Gt(std::fabs(yaxis), 0)) return;
    Spend(self, other, 417, 418);
    MoveLine(420);
    Set(self, var::state, game::row::PlayerAbilityState);
    MoveLine(421);
    SetOf(Id(Get(self, var::player_gun)), var::visible, 0);
    MoveLine(422);
    Set(self, var::slide_start_x, Get(self, var::x));
    MoveLine(423);
    Set(self, var::slide_start_y, Get(self, var::y));

    MoveLine(425);
    if (Eq(GetGlobal(var::tournament), kSkullKeeper) &&
        Truth(BuiltinReal(self, other, builtin::instance_exists, kGoldenSkull))) {
        MoveLine(426);
        if (Eq(GetOf(kGoldenSkull, var::follow_id), double(self->id))) {
            Set(self, var::sprite_index, Get(self, var::slide_sk));
        } else {
            MoveLine(427);
            Set(self, var::sprite_index, Get(self, var::slide));
        }
    } else {
        MoveLine(428);
        Set(self, var::sprite_index, Get(self, var::slide));
    }

    MoveLine(432);
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = kSlideSound, .priority = kSlideSoundPriority, .pitch = kOwnPitch});

    MoveLine(435);
    if (Ge(std::fabs(xaxis) + std::fabs(yaxis), kStrongInput)) {
        MoveLine(436);
        // The remainder keeps the dividend's sign and fraction.
        const double slideDir = std::fmod(Get(self, var::dir) + 180, 360);
        Set(self, var::slide_dir, slideDir);
        // Facing the crosshair and sliding the same way turns the sprite.
        MoveLine(439);
        const bool aimLeft = Left(Get(self, var::crosshair_dir));
        MoveLine(440);
        const bool slideLeft = Left(slideDir);
        MoveLine(441);
        if (aimLeft == slideLeft) Set(self, var::image_xscale, -Get(self, var::image_xscale));
    } else {
        // A light push slides towards the crosshair, the facing as it is.
        MoveLine(446);
        Set(self, var::slide_dir, Get(self, var::crosshair_dir) + 180);
    }
    MoveLine(449);
}

using AbilityCase = void (*)(CInstance*, CInstance*, MoveLocals&);

// By ability number: feather, bubble, propeller, icicle, teleporter, nails,
// teddy, egg_bomb, iron_wings, trigger, fuser, absorber, assist, switch.
constexpr AbilityCase kCases[] = {FeatherSlide,   AbilityBubble,   AbilityPropeller, AbilityIcicle, AbilityTeleporter,
                                  AbilityNails,   AbilityTeddy,    AbilityEggBomb,   AbilityIronWings, AbilityTrigger,
                                  AbilityFuser,   AbilityAbsorber, AbilityAssist,    AbilitySwitch};
constexpr int32_t kCaseCount = int32_t(sizeof kCases / sizeof kCases[0]);

}  // namespace

// Reached when the gate holds. Every ability but the feather is spent at
// once, also one that has no case; the number is read once, so a case that
// changes it runs no other.
void AbilityUse(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    MoveLine(409);
    const double ability = Get(self, var::ability);
    if (Ne(ability, kFeather)) Spend(self, other, 410, 411);
    MoveLine(414);
    for (int32_t k = 0; k < kCaseCount; ++k) {
        if (!Eq(ability, k)) continue;
        kCases[k](self, other, m);
        break;
    }
}

}  // namespace player_states
