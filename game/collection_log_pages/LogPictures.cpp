// The picture of each cell of the collection log's grid, by category and
// entry: the pickups' and foes' log pictures, a gun's by its log number, a
// hero's idle sprite (a mod's own for a hero from a mod), and the log's
// blank picture for anything else.
#include <cmath>
#include <cstdint>

#include "game/CollectionLogCalls.h"
#include "game/CollectionLogPagesCalls.h"
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace log_pictures {

constexpr double kNone = 3322;  // the blank picture
constexpr int32_t kHeroes = 4;

// A number the script's switch would match against the whole case e, or -1.
int32_t Whole(double v) {
    const double nearest = std::nearbyint(v);
    if (!script::Eq(v, nearest) || nearest < 0 || nearest > 1e6) return -1;
    return static_cast<int32_t>(nearest);
}

double Item(int32_t e) {
    if (e <= 4) return 2412 + 4 * e;
    if (e == 5) return 2624;  // the slot after entry 52's
    if (e <= 17) return 2432 + 4 * (e - 6);
    if (e <= 52) return 2484 + 4 * (e - 18);
    if (e <= 76) return 2628 + 4 * (e - 53);
    return kNone;
}

double Artefact(int32_t e) {
    static constexpr game::SpriteIndex kOutOfTurn[] = {
        game::sprite::s_cracked_clock_icon, game::sprite::s_grappling_hook_icon,
        game::sprite::s_trap_icon,          game::sprite::s_toy_gun_icon,
        game::sprite::s_toy_scanner_icon,   game::sprite::s_venom_icon};  // entries 16 to 21
    static constexpr game::SpriteIndex kTurned[] = {game::sprite::s_empty_box_icon, game::sprite::s_token_icon,
                                                    game::sprite::s_ice_cube_icon,
                                                    game::sprite::s_splinter_icon};  // entries 26 to 29
    if (e <= 15) return 2724 + 4 * e;
    if (e <= 21) return kOutOfTurn[e - 16];
    if (e <= 25) return 2812 + 4 * (e - 22);
    if (e <= 29) return kTurned[e - 26];
    if (e <= 56) return 2844 + 4 * (e - 30);
    if (e <= 62) return 2955 + 4 * (e - 57);
    if (e <= 70) return 2980 + 4 * (e - 63);
    if (e <= 74) return 3013 + 4 * (e - 71);
    return kNone;
}

double Ability(int32_t e) {
    static constexpr int32_t kSlot[] = {2, 1, 0, 3, 4, 5, 6, 7, 8, 11, 9, 10, 12, 13};
    return e < 14 ? 3203 + 5 * kSlot[e] : kNone;
}

// The picture of the gun whose log number is e: three guns stand in the log
// out of their own numbers' turn.
double Weapon(CInstance* self, CInstance* other, int32_t e) {
    if (e > 56) return kNone;
    const int32_t weapon = e == 25 ? 26 : e == 26 ? 27 : e == 27 ? 25 : e;
    return collection_log::GetLogWeaponSprite(self, other, {.weapon = weapon});
}

// A hero's idle sprite, as the hero look-up gives it; a mod without one, or
// an entry that is no hero's number, shows the blank picture.
void Hero(CInstance* self, CInstance* other, double entry, ScriptValue* result) {
    using namespace script;
    const double heroes = Get(self, game::var::collectibles_count, kHeroes) + GetGlobal(game::var::additional_characters);
    if (!Lt(entry, heroes) || Whole(entry) < 0) {
        result->SetReal(kNone);
        return;
    }
    Value sprite;
    combat::ReturnIngameCharSprite(self, other, sprite, {.hero = entry, .kind = 0});
    if (IsNumber(*sprite) && Ge(ScriptValue_ToReal(*sprite), 0)) {
        result->Free();
        result->InitUnset();
        result->CopyFrom(*sprite);
    } else {
        result->SetReal(kNone);
    }
}

}  // namespace log_pictures

ScriptValue* tsl_Script_ShowCollectibles(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    const collection_log_pages::ShowCollectiblesParams params(argc, args);
    using namespace log_pictures;
    script::Frame frame(__func__);
    result->SetReal(kNone);
    const double category = params.category();
    const double entry = params.entry();
    frame.Line(1);
    const int32_t c = Whole(category);
    if (c == kHeroes) {
        frame.Line(3);
        Hero(self, other, entry, result);
        return result;
    }
    frame.Line(2);
    const int32_t e = Whole(entry);
    if (e < 0) return result;
    switch (c) {
        case 0: result->SetReal(Item(e)); break;
        case 1: result->SetReal(Artefact(e)); break;
        case 2: result->SetReal(Ability(e)); break;
        case 3: result->SetReal(Weapon(self, other, e)); break;
        case 5: result->SetReal(e < 34 ? 3551 + e : kNone); break;
        case 6: result->SetReal(e < 6 ? 3585 + e : kNone); break;
        default: break;  // general, and no category
    }
    return result;
}
