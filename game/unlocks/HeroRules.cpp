// The penguin, the seagull and the enigma, each waiting for its deed's key,
// and the guns 29 and 28, which come with the penguin and the seagull. Gun 27
// comes with the egg (the chain's first rule).
#include "game/unlocks/UnlockRules.h"

namespace unlocks {

const Entry kGun27 = {Category::Weapon, 27, "weapon_name_27", &kGunWords};

namespace {

struct CharacterRule {
    int32_t rule;
    Entry character;
    const char* trigger;  // the character's name key too
    const Entry* gun;     // the gun that comes with it, if any
};

constexpr Entry kGun29 = {Category::Weapon, 29, "weapon_name_29", &kGunWords};
constexpr Entry kGun28 = {Category::Weapon, 28, "weapon_name_28", &kGunWords};

const CharacterRule kRules[] = {
    {3, {Category::Character, 5, "penguin", &kCharacterWords}, "penguin", &kGun29},
    {5, {Category::Character, 6, "seagull", &kCharacterWords}, "seagull", &kGun28},
    {7, {Category::Character, 8, "enigma", &kCharacterWords}, "enigma", nullptr},
};

}  // namespace

void HeroRules(CInstance* self, CInstance* other, script::Frame& frame) {
    for (const CharacterRule& rule : kRules) {
        frame.Line(rule.rule);
        const bool condition = Locked(self, other, rule.character.category, rule.character.number) &&
                               Pending(self, other, rule.trigger);
        CharacterAndGun(self, other, condition, rule.character, rule.gun);
    }
}

}  // namespace unlocks
