// A hero's in-game sprite for one of its ten animations: the built-in heroes
// from their table, custom heroes from the mods' map.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/CustomHero.h"

namespace return_ingame_char_sprite {

constexpr int32_t kKinds = 10;

// Rows by skin, columns by kind: idle, walk, die, hit, slide, jump_ingame,
// idle_sk, walk_sk, slide_sk, jump.
constexpr game::SpriteIndex kSprites[custom_hero::kBuiltInHeroes][kKinds] = {
    {730, 731, 732, 734, 735, 740, 737, 738, 739, 736}, {741, 742, 743, 745, 746, 751, 748, 749, 750, 747},
    {752, 753, 754, 756, 757, 762, 759, 760, 761, 758}, {763, 764, 765, 767, 768, 773, 770, 771, 772, 769},
    {774, 775, 776, 778, 779, 784, 781, 782, 783, 780}, {785, 786, 787, 789, 790, 795, 791, 792, 793, 794},
    {796, 797, 798, 800, 801, 806, 802, 803, 804, 805}, {807, 808, 809, 811, 812, 817, 813, 814, 815, 816},
    {829, 830, 831, 833, 834, 839, 835, 836, 837, 838}, {840, 841, 842, 844, 845, 850, 846, 847, 848, 849},
};

constexpr const char* kSuffixes[kKinds] = {"_idle",  "_walk",    "_dead",    "_hit",      "_slide",
                                           "_jump_ingame", "_idle_sk", "_walk_sk", "_slide_sk", "_jump"};

// The kind's column; any other kind is taken as idle.
int32_t Kind(double kind) {
    for (int32_t k = 0; k < kKinds; ++k)
        if (script::Eq(kind, k)) return k;
    return 0;
}

}  // namespace return_ingame_char_sprite

ScriptValue* tsl_Script_ReturnIngameCharSprite(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    const combat::ReturnIngameCharSpriteParams params(argc, args);
    namespace here = return_ingame_char_sprite;
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    const double skin = params.hero_real(), kind = params.kind();
    frame.Line(2);
    const double n = custom_hero::BuiltInCount();
    frame.Line(3);
    if (script::Lt(skin, n)) {
        const int32_t row = custom_hero::Row(skin);
        if (row >= 0) result->SetReal(here::kSprites[row][here::Kind(kind)]);
        return result;
    }
    frame.Line(4);
    custom_hero::Lookup(self, other, result, skin - n, here::kSuffixes[here::Kind(kind)]);
    return result;
}
