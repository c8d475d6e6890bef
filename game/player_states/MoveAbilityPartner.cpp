// The co-op partner's gift and the switch's reroll of ability and gun.
#include <cstdint>

#include "game/AbilitiesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/ItemsCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kGunView = game::object::o_gun_view;   // the floating icon
constexpr int32_t kAssist = game::object::o_ability_assist;    // the spirit that flies to the partner
constexpr int32_t kFuserX = game::object::o_ability_fuser_x;    // the mark of an ability that found nothing
constexpr int32_t kAbilityAlarm = 2, kEffectAlarm = 7;
constexpr double kNoPartner = -1;
constexpr double kPaysOwnWay = 2;    // the skin that pays with its maximum before its last life
constexpr double kHeartSprite = game::sprite::s_additional_hp_pop_up;
constexpr double kAboveHead = 15;    // icons float this far above a player...
constexpr double kInFront = 10;      // ...and this far in front of the one who caused them
constexpr double kBeside = 10;       // the switch's two icons, either side of the player
constexpr double kAssistDepth = -500;
constexpr double kBehind = 3;        // the mark is then kept behind it
constexpr double kGiftSound = game::sound::snd_move_ability_partner_gift,
                 kNoGiftSound = game::sound::snd_move_ability_partner_no_gift,
                 kSwitchSound = game::sound::snd_move_ability_partner_switch;
constexpr double kAbilityPriority = -14, kOwnPitch = -1;
constexpr double kAbilityKind = 2;   // the pool pick of abilities
constexpr double kNoWeights = -1;    // abilities have no weights list
constexpr double kNothingPicked = -1;
constexpr double kQuiet = 1;         // nothing dropped, nothing counted in the log
constexpr double kFirstGunItem = 600;
constexpr double kMostLives = 99;
constexpr int32_t kGoesOn = 901;     // where the move state goes on after every case

int32_t Id(double v) { return Real_ToInt32(v); }

// The instance an id names while it stands; null for anything that is no
// instance id (an object index would reach every instance of its kind).
CInstance* Live(double id) {
    if (!(id >= 100000 && id < 2147483648.0)) return nullptr;
    CInstance* i = InstanceHash::Find(int32_t(id));
    return i && !i->IsMarked() && !i->IsDeactivated() ? i : nullptr;
}

void Sound(CInstance* self, CInstance* other, int32_t line, double sound) {
    MoveLine(line);
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kAbilityPriority, .pitch = kOwnPitch});
}

// The partner who can take a life: alive and below its maximum. A partner
// id that names nothing standing (the partner gone, or no number at all)
// has no lives to compare, so it takes nothing either.
CInstance* Receiver(CInstance* self) {
    using namespace script;
    Value coop;
    Read(self, var::player_coop.slot, *coop);
    if (!IsNumber(*coop) || Eq(coop.Real(), kNoPartner)) return nullptr;
    CInstance* partner = Live(coop.Real());
    if (!partner || !Gt(Get(partner, var::player_lives), 0)) return nullptr;
    return Lt(Get(partner, var::player_lives), Get(partner, var::player_lives_max)) ? partner : nullptr;
}

// The life goes over: the giver pays (skin 2 with its maximum while that
// keeps it alive), its killed-by record left blank when the life was its
// last; the heart pops up over the partner and the spirit flies to it.
void Give(CInstance* self, CInstance* other, CInstance* partner) {
    using namespace script;
    MoveLine(812);
    double heartCost = 0;
    MoveLine(813);
    double maxHeartCost = 0;
    MoveLine(814);
    double lastHeart = 0;
    const double lives = Get(self, var::player_lives);
    MoveLine(816);
    if (Eq(Get(self, var::skin), kPaysOwnWay)) {
        MoveLine(817);
        if (Gt(lives, 1)) {
            MoveLine(818);
            heartCost = 1;
        } else {
            MoveLine(820);
            if (Gt(Get(self, var::player_lives_max), 1)) {
                MoveLine(821);
                maxHeartCost = 1;
            } else {
                MoveLine(823);
                heartCost = 1;
                MoveLine(824);
                lastHeart = 1;
            }
        }
    } else {
        MoveLine(828);
        heartCost = 1;
        MoveLine(829);
        if (Eq(lives, 1)) {
            MoveLine(830);
            lastHeart = 1;
        }
    }
    MoveLine(834);
    if (Eq(lastHeart, 1)) {
        MoveLine(835);
        Value blank(" ");
        Write(self, var::killed_by_name.slot, *blank);
        MoveLine(836);
        Set(self, var::killed_by_sprite, -1);
    }
    MoveLine(838);
    Set(self, var::player_lives, Get(self, var::player_lives) - heartCost);
    MoveLine(839);
    Set(self, var::player_lives_max, Get(self, var::player_lives_max) - maxHeartCost);
    MoveLine(840);
    Set(self, var::hitpoints, 0);

    MoveLine(843);
    Set(partner, var::player_lives, Get(partner, var::player_lives) + 1);

    MoveLine(845);
    const double gunView =
        script::BuiltinReal(self, other, builtin::instance_create_depth, Get(partner, var::x),
                            Get(partner, var::y) - kAboveHead, Get(self, var::depth) - kInFront, kGunView);
    MoveLine(846);
    SetOf(Id(gunView), var::sprite_index, kHeartSprite);
    MoveLine(848);
    const double assistObject = script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                    Get(self, var::y), kAssistDepth, kAssist);
    MoveLine(849);
    // The sparkle's Create (or the partner) may have gone meanwhile.
    if (CInstance* to = Live(Get(self, var::player_coop))) {
        SetOf(Id(assistObject), var::dir,
              BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), Get(to, var::x),
                          Get(to, var::y)));
    }
    Sound(self, other, 852, kGiftSound);
}

// Nobody to take the life: the mark shows for a second in the held object's
// slot, whatever held it going first (a stale id destroys nothing). The
// cooldown stays spent in full.
void Refuse(CInstance* self, CInstance* other) {
    using namespace script;
    MoveLine(855);
    Set(self, var::delta_alarm, QfSpeed(), kEffectAlarm);
    SwapHeldObject(self, other, 857, kFuserX);
    HoldHeldObject(self, 862, kBehind);
    Sound(self, other, 866, kNoGiftSound);
}

}  // namespace

// Case 12: a life for the partner, or the mark when nobody can take one.
// A giver that paid its last life dies by its own step.
void AbilityAssist(CInstance* self, CInstance* other, MoveLocals&) {
    MoveLine(810);
    if (CInstance* partner = Receiver(self))
        Give(self, other, partner);
    else
        Refuse(self, other);
    MoveLine(868);
    MoveLine(kGoesOn);
}

// Case 13: a new ability from the run's pool, on the cooldown this use has
// just started, one more life of maximum up to 99, and a new gun, both shown
// over the player. A pool with nothing to give leaves the switch in hand;
// the gun pick always gives a gun.
void AbilitySwitch(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(872);
    const double savedCooldown = Get(self, var::delta_alarm, kAbilityAlarm);
    MoveLine(873);
    Value pool, areas, loops;
    ReadGlobal(var::abilities_available.slot, *pool);
    ReadGlobal(var::area_abilities.slot, *areas);
    ReadGlobal(var::loop_abilities.slot, *loops);
    const double switchAbility = items::PickByProbability(
        self, other, {.pool = pool, .weights = kNoWeights, .areas = areas, .loops = loops, .kind = kAbilityKind});
    MoveLine(874);
    Value r;
    if (Ne(switchAbility, kNothingPicked))
        items::SwitchItemActions(self, other, r, {.item = switchAbility, .player = double(self->id), .flag = kQuiet});
    MoveLine(875);
    Set(self, var::ability_available, 0);
    MoveLine(876);
    Set(self, var::delta_alarm, savedCooldown, kAbilityAlarm);

    MoveLine(879);
    if (Lt(Get(self, var::player_lives_max), kMostLives)) {
        MoveLine(880);
        Set(self, var::player_lives_max, Get(self, var::player_lives_max) + 1);
    }
    MoveLine(884);
    const double switchWeapon = abilities::PickEnigmaWeapon(self, other, {.weapon = Get(self, var::gun)});
    MoveLine(885);
    r.Reset();
    items::SwitchItemActions(self, other, r,
                             {.item = kFirstGunItem + switchWeapon, .player = double(self->id), .flag = kQuiet});

    MoveLine(888);
    double gunView = script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x) - kBeside,
                                         Get(self, var::y) - kAboveHead, Get(self, var::depth) - kInFront, kGunView);
    MoveLine(889);
    // A held gun that is gone has no outline to show: the icon keeps its own picture.
    if (CInstance* held = Live(Get(self, var::player_gun)))
        SetOf(Id(gunView), var::sprite_index, Get(held, var::outline));
    MoveLine(891);
    gunView = script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x) + kBeside,
                                  Get(self, var::y) - kAboveHead, Get(self, var::depth) - kInFront, kGunView);
    MoveLine(892);
    SetOf(Id(gunView), var::sprite_index, Get(self, var::ability_sprite));
    Sound(self, other, 895, kSwitchSound);
    MoveLine(896);
    MoveLine(kGoesOn);
}

}  // namespace player_states
