// One of a hero's nine sounds: the built-in heroes from their table, custom
// heroes from the mods' map; a kind outside 0 to 8 has no sound.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/CustomHero.h"

namespace return_char_sound {

constexpr int32_t kKinds = 9;

// Rows by skin, columns by kind: hit 1 to 3, die, through a door, out of the
// hatch, landing from the hatch, the join menu's switch and ready.
constexpr game::SoundIndex kSounds[custom_hero::kBuiltInHeroes][kKinds] = {
    {76, 77, 78, 79, 80, 81, 82, 184, 189},         {83, 84, 85, 86, 87, 88, 89, 185, 190},
    {90, 91, 92, 93, 94, 95, 96, 186, 191},         {104, 105, 106, 107, 108, 109, 110, 187, 192},
    {97, 98, 99, 100, 101, 102, 103, 188, 193},     {111, 112, 113, 114, 115, 116, 117, 205, 208},
    {118, 119, 120, 121, 122, 123, 124, 206, 209},  {125, 126, 127, 128, 129, 130, 131, 207, 210},
    {132, 133, 134, 135, 136, 137, 138, 213, 214},  {139, 140, 141, 142, 143, 144, 145, 215, 216},
};

constexpr const char* kSuffixes[kKinds] = {"_snd_hit1",
                                           "_snd_hit2",
                                           "_snd_hit3",
                                           "_snd_die",
                                           "_snd_enter_through_door",
                                           "_snd_jumps_out_hatch",
                                           "_snd_landing_hatch",
                                           "_snd_menu_switch",
                                           "_snd_menu_ready"};

// The kind's column, or -1 for none of 0 to 8.
int32_t Kind(double kind) {
    for (int32_t k = 0; k < kKinds; ++k)
        if (script::Eq(kind, k)) return k;
    return -1;
}

}  // namespace return_char_sound

ScriptValue* tsl_Script_ReturnCharSound(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    const combat::ReturnCharSoundParams params(argc, args);
    namespace here = return_char_sound;
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    const double skin = params.hero();
    const int32_t kind = here::Kind(params.kind());
    frame.Line(2);
    const double n = custom_hero::BuiltInCount();
    frame.Line(3);
    if (script::Lt(skin, n)) {
        const int32_t row = custom_hero::Row(skin);
        if (row >= 0 && kind >= 0) result->SetReal(here::kSounds[row][kind]);
        return result;
    }
    frame.Line(4);
    if (kind >= 0) custom_hero::Lookup(self, other, result, skin - n, here::kSuffixes[kind]);
    return result;
}
