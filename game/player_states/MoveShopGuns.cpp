// The move state at the shop's gun stands: the eagle tile's selection, the
// purchase, the taking of the gun and its theft, and leaving the tile.
#include <cmath>
#include <cstdint>

#include "game/CollectionLogCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/ShopCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/player_states/MoveStateParts.h"

namespace move_shop_guns {

namespace var = game::var;
namespace builtin = game::builtin;
using player_states::MoveLine;
using player_states::MoveLocals;

constexpr int32_t kEagleTile = game::object::o_shop_eagle_tile;
constexpr int32_t kEagle = game::object::o_shop_eagle;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kStands = 3;
constexpr double kSaleAnim = 4, kTheftAnim = 5;
constexpr double kEagleMutter = game::sound::snd_move_shop_guns_eagle_mutter,
                 kTheftAlarm = game::sound::snd_move_shop_guns_theft_alarm, kSoundPriority = 14;
constexpr double kTicketPicture = game::sprite::s_lottery_ticket_picture, kCratePicture = game::sprite::s_crate_picture,
                 kTagPicture = game::sprite::s_tag_picture, kGiftBagPicture = game::sprite::s_gift_bag_picture;
constexpr double kMostLives = 99, kBerserkLives = 15, kSpreeBuys = 3, kEnigmaBuys = 5;
constexpr double kDailyPoints = 30, kDailyRun = 2;
constexpr double kOsPs4 = 14, kOsXboxOne = 15;
constexpr double kViewAbove = 13, kViewDepth = -5000;
constexpr double kGunsRow = 3;  // the collection log's row of weapons
constexpr double kThefts = 3;   // the controller's statistic of thefts

// The instance of an id that still lives; an object index or a gone id
// names none, so nothing is read from it.
CInstance* Live(CInstance* self, CInstance* other, double id) {
    if (!(id >= kFirstInstanceId && id < 2147483648.0)) return nullptr;
    if (!script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id))) return nullptr;
    return InstanceHash::Find(int32_t(id));
}

bool ObjectExists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

// The stand of a tile number, when the shop still has it.
CInstance* Stand(CInstance* self, CInstance* other, double tileNumber) {
    const double n = std::trunc(tileNumber);
    if (!(n >= 0 && n < script::kArrayRowStride)) return nullptr;
    return Live(self, other, script::GetGlobal(var::shop_gun, int32_t(n)));
}

CInstance* StandOf(CInstance* self, CInstance* other, CInstance* tile) {
    return tile ? Stand(self, other, script::Get(tile, var::tile_number)) : nullptr;
}

void Select(CInstance* instance, int32_t pn, double on) {
    if (instance) script::Set(instance, var::selected, on, pn);
}

void ShowPrompt(CInstance* self, CInstance* other, double visible) {
    if (CInstance* button = Live(self, other, script::Get(self, var::take_button)))
        script::Set(button, var::visible, visible);
}

bool Pressed(CInstance* self) {
    using namespace script;
    return Eq(Get(self, var::key_action), 1) ||
           (Eq(Get(self, var::key_action2), 1) && Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number)));
}

void Notice(CInstance* self, CInstance* other, double picture) {
    using namespace script;
    Value r;
    effects::SendToItemsEffect(
        self, other, r,
        {.side = Get(self, var::story_id), .sprite = picture, .number = 0, .duration = Seconds(4), .merge = 0});
}

// Nothing on the two consoles; elsewhere only a build with Steam running.
void Achievement(CInstance* self, CInstance* other, const char* name, int32_t line) {
    using namespace script;
    const double os = Get(self, var::os_type);
    MoveLine(line + 3);
    if (Eq(os, kOsPs4)) return;
    MoveLine(line + 6);
    if (Eq(os, kOsXboxOne)) return;
    MoveLine(line + 9);
    if (!Eq(GetGlobal(var::drm_free), 0) || !Truth(BuiltinReal(self, other, builtin::steam_initialised))) return;
    MoveLine(line + 10);
    Value r;
    Builtin(self, other, r, builtin::steam_set_achievement, name);
}

// Queues an unlock key once: a key already waiting is not added again.
void QueueUnlock(CInstance* self, CInstance* other, const char* key) {
    using namespace script;
    const double list = GetGlobal(var::unlock_now);
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, key), -1)) return;
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, list, key);
}

// The eagle's sale or theft animation from its first frame, its look timer
// restarted; the mutter of one of its looks stops for the chime or alarm.
// A sale chimes one of three sounds, drawn after the eagle's timer.
void EagleReacts(CInstance* self, CInstance* other, double anim, bool sale, int32_t line, int32_t soundLine) {
    using namespace script;
    MoveLine(line);
    const double wait =
        BuiltinReal(self, other, builtin::round, effect_common::RandomRange(self, other, 3, 6) * QfSpeed());
    // A shop without its eagle reacts with the sound alone.
    if (ObjectExists(self, other, kEagle)) {
        SetOf(kEagle, var::delta_alarm, wait, 0);
        MoveLine(line + 1);
        SetOf(kEagle, var::sprite_index, GetOf(kEagle, var::anim, int32_t(anim)));
        MoveLine(line + 2);
        SetOf(kEagle, var::delta_image_speed, GetOf(kEagle, var::anim_speed, int32_t(anim)));
        MoveLine(line + 3);
        SetOf(kEagle, var::image_index, 0);
    }
    MoveLine(soundLine);
    Value r;
    if (Truth(BuiltinReal(self, other, builtin::audio_is_playing, kEagleMutter))) {
        MoveLine(soundLine + 1);
        Builtin(self, other, r, builtin::audio_stop_sound, kEagleMutter);
    }
    MoveLine(soundLine + 5);
    const double sound = sale
                             ? BuiltinReal(self, other, builtin::choose, game::sound::snd_move_shop_guns_eagle_reacts_1,
                                           game::sound::snd_move_shop_guns_eagle_reacts_2,
                                           game::sound::snd_move_shop_guns_eagle_reacts_3)
                             : kTheftAlarm;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
}

// What the step on a tile knows of it.
struct OnTile {
    CInstance* tile = nullptr;  // touched_tile
    double tileNumber = -1;
    int32_t pn = 0;
    double gunStolen = 0;
};

// The tile under the player, its stand and the prompt; false when the
// player is on no tile (or an item in reach claims the prompt).
bool SelectTile(CInstance* self, CInstance* other, MoveLocals& m, OnTile& t) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    MoveLine(1050);
    const double nearest = BuiltinReal(self, other, builtin::instance_nearest, x, y, kEagleTile);
    MoveLine(1051);
    if (!Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, nearest)) || !Eq(Get(self, var::item_dist), 0))
        return false;
    MoveLine(1053);
    t.tile = Live(self, other, BuiltinReal(self, other, builtin::instance_place, x, y, nearest));
    if (!t.tile) return false;
    t.tileNumber = Get(t.tile, var::tile_number);
    t.pn = int32_t(Get(self, var::player_number));
    MoveLine(1054);
    Select(t.tile, t.pn, 1);
    MoveLine(1055);
    const double old = Get(self, var::old_eagle_tile);
    if (!Eq(old, nearest) && !Eq(old, -1)) {
        // A tile swept away since deselects nothing.
        CInstance* oldTile = Live(self, other, old);
        MoveLine(1056);
        Select(oldTile, t.pn, 0);
        MoveLine(1057);
        Select(StandOf(self, other, oldTile), t.pn, 0);
    }
    MoveLine(1059);
    Set(self, var::old_eagle_tile, nearest);
    MoveLine(1060);
    Set(self, var::eagle_tile_activated, 1);
    MoveLine(1061);
    CInstance* stand = Stand(self, other, t.tileNumber);
    Select(stand, t.pn, 1);
    MoveLine(1063);
    bool standOpen = false;
    MoveLine(1064);
    if (stand && Eq(Get(stand, var::bought), 0)) {
        // Offered whatever the coins: a player who cannot pay steals it.
        MoveLine(1065);
        ShowPrompt(self, other, 1);
        MoveLine(1066);
        m.prompt_shown = 1;
        MoveLine(1067);
        Set(self, var::show_gun_description, 1);
        MoveLine(1068);
        standOpen = true;
    } else {
        MoveLine(1071);
        ShowPrompt(self, other, 0);
        MoveLine(1078);
        Set(self, var::show_gun_description, 0);
    }
    MoveLine(1082);
    if (standOpen) {
        Value text;
        MoveLine(1083);
        const double gun = Get(stand, var::gun);
        if (!Eq(gun, -1)) {
            MoveLine(1084);
            Value listed;
            shop::ShopGunsList(self, other, listed, {.mode = 1, .id = gun});
            Builtin(self, other, text, builtin::string, listed);
        } else {
            MoveLine(1086);
            Value texts;
            ReadGlobal(var::lan_map.slot, *texts);
            Builtin(self, other, text, builtin::ds_map_find_value, texts, "random_weapon");
        }
        Write(self, var::player_item_des_text.slot, *text);
    }
    MoveLine(1091);
    t.gunStolen = 0;
    return true;
}

// The tag's lives on the third paid purchase, never past 99.
void TagLives(CInstance* self, CInstance* other, int32_t pn) {
    using namespace script;
    MoveLine(1146);
    const double tag = GetGlobal(var::inv_tag, pn);
    if (!Gt(tag, 0) || !Eq(Get(self, var::tag_count), kSpreeBuys) || !Lt(Get(self, var::player_lives_max), kMostLives))
        return;
    MoveLine(1148);
    const double most = Get(self, var::player_lives_max);
    if (Lt(most + tag, kMostLives)) {
        MoveLine(1150);
        Set(self, var::player_lives_max, most + tag);
    } else {
        MoveLine(1153);
        Set(self, var::player_lives_max, kMostLives);
    }
    MoveLine(1156);
    if (Ge(Get(self, var::player_lives_max), kBerserkLives)) {
        Value r;
        online::AchievementSetBerserk(self, other, r);
    }
    MoveLine(1157);
    Notice(self, other, kTagPicture);
}

// The gift bags heal one life each, up to the maximum.
void GiftBag(CInstance* self, CInstance* other, int32_t pn) {
    using namespace script;
    MoveLine(1180);
    const double bags = GetGlobal(var::inv_gift_bag, pn);
    if (!Gt(bags, 0)) return;
    MoveLine(1181);
    const double lives = Get(self, var::player_lives), most = Get(self, var::player_lives_max);
    if (!Lt(lives, most)) return;
    MoveLine(1182);
    if (Lt(lives + bags, most)) {
        MoveLine(1184);
        Set(self, var::player_lives, lives + bags);
    } else {
        MoveLine(1187);
        Set(self, var::player_lives, most);
    }
    MoveLine(1190);
    Notice(self, other, kGiftBagPicture);
}

void Buy(CInstance* self, CInstance* other, const OnTile& t, CInstance* stand) {
    using namespace script;
    const int32_t pn = t.pn;
    MoveLine(1098);
    bool lotteryWin = false;
    MoveLine(1100);
    // Drawn only with the ticket.
    if (Eq(GetGlobal(var::inv_lottery_ticket, pn), 1) && Le(effect_common::Irandom(self, other, 99), 32)) {
        MoveLine(1101);
        lotteryWin = true;
        MoveLine(1102);
        Notice(self, other, kTicketPicture);
    }
    MoveLine(1105);
    if (!lotteryWin) {
        MoveLine(1106);
        SetGlobal(var::inv_coins, GetGlobal(var::inv_coins, pn) - Get(stand, var::gun_price, pn), pn);
    }
    MoveLine(1109);
    if (Eq(GetGlobal(var::inv_crate, pn), 0)) {
        MoveLine(1110);
        Set(stand, var::bought, 1);
    } else {
        // The crate restocks the stand from the level's own sequence.
        MoveLine(1113);
        CInstance* s = self;
        CInstance* o = other;
        const double tileNumber = t.tileNumber;
        With(s, o, kLevelGenerator, [&] {
            MoveLine(1114);
            const double roll = run::irand(s, o, {.n = 5});
            MoveLine(1115);
            SetGlobal(var::shop_select_gun, shop::ShopReassignGun(s, o, {.stand = tileNumber, .pick = roll}));
        });
        MoveLine(1118);
        if (CInstance* restocked = Stand(self, other, t.tileNumber)) Set(restocked, var::new_weapon, 1);
        MoveLine(1120);
        Notice(self, other, kCratePicture);
    }
    EagleReacts(self, other, kSaleAnim, true, 1123, 1128);
    MoveLine(1136);
    SetGlobal(var::deals_made_counter, GetGlobal(var::deals_made_counter, pn) + 1, pn);
    MoveLine(1139);
    if (Eq(GetGlobal(var::run), kDailyRun) && ObjectExists(self, other, kMainController)) {
        MoveLine(1140);
        SetOf(kMainController, var::daily_score,
              GetOf(kMainController, var::daily_score) + kDailyPoints * GetOf(kMainController, var::daily_mp, pn));
    }
    MoveLine(1144);
    Set(self, var::tag_count, Get(self, var::tag_count) + 1);
    TagLives(self, other, pn);
    MoveLine(1161);
    if (Eq(Get(self, var::tag_count), kSpreeBuys)) Achievement(self, other, "ach_shopping_spree", 1163);
    GiftBag(self, other, pn);
    MoveLine(1195);
    SetGlobal(var::weapons_purchased, GetGlobal(var::weapons_purchased, pn) + 1, pn);
    MoveLine(1196);
    if (Ge(GetGlobal(var::weapons_purchased, pn), kEnigmaBuys)) QueueUnlock(self, other, "enigma");
}

// Taking a gun without paying shuts the whole counter.
void Steal(CInstance* self, CInstance* other, OnTile& t) {
    using namespace script;
    MoveLine(1203);
    t.gunStolen = 1;
    for (int32_t k = 0; k < kStands; ++k) {
        MoveLine(1206 + k);
        if (CInstance* stand = Stand(self, other, k)) Set(stand, var::bought, 1);
    }
    MoveLine(1209);
    SetGlobal(var::steal_gun, 1);
    EagleReacts(self, other, kTheftAnim, false, 1211, 1216);
    MoveLine(1224);
    if (ObjectExists(self, other, kMainController))
        SetOf(kMainController, var::other_stat, GetOf(kMainController, var::other_stat, int32_t(kThefts)) + 1,
              int32_t(kThefts));
    Achievement(self, other, "ach_thief", 1227);
}

// A paid random weapon counts for the player's screen place; the second
// one unlocks the switch while its log entry is locked.
void CountRandomWeapon(CInstance* self, CInstance* other) {
    using namespace script;
    // Only the first two places have a count: a third or fourth place's read
    // past its two entries stops the game with the runtime's out-of-bounds
    // error (the join never makes such a place). An index that is no column
    // of an array counts nowhere.
    const double story = std::trunc(Get(self, var::story_id));
    if (!(story >= 0 && story < script::kArrayRowStride)) return;
    const int32_t s = int32_t(story);
    MoveLine(1251);
    SetGlobal(var::random_weapon_count, GetGlobal(var::random_weapon_count, s) + 1, s);
    MoveLine(1252);
    if (!Gt(GetGlobal(var::random_weapon_count, s), 1) ||
        !Eq(BuiltinReal(self, other, builtin::ds_grid_get, GetGlobal(var::log_locked), 2, 13), 1))
        return;
    MoveLine(1253);
    QueueUnlock(self, other, "switch_ab");
}

// One more take of the weapon in the collection log; nothing to count into
// before the log has made its counters.
void CountInLog(CInstance* self, CInstance* other) {
    using namespace script;
    MoveLine(1263);
    const double number = collection_log::WeaponLogNumber(self, other, {.weapon = Get(self, var::gun)});
    MoveLine(1264);
    if (Lt(number, 0) || !ObjectExists(self, other, kMainController)) return;
    Value counts, v, r;
    CInstance* in = self;
    CInstance* by = other;
    With(in, by, kMainController, [&] { Read(in, var::col_count.slot, *counts); });
    if (counts->Kind() != kKindArray) return;
    Builtin(self, other, v, builtin::array_get_2D, counts, kGunsRow, number);
    Builtin(self, other, r, builtin::array_set_2D, counts, kGunsRow, number, v.Real() + 1);
}

void TakeGun(CInstance* self, CInstance* other, const OnTile& t) {
    using namespace script;
    MoveLine(1243);
    const double view = effect_common::Create(self, other, Get(self, var::x), Get(self, var::y) - kViewAbove,
                                              kViewDepth, kGunView);
    MoveLine(1244);
    CInstance* stand = Stand(self, other, t.tileNumber);
    const double offered = stand ? Get(stand, var::gun) : -1;
    if (!Eq(offered, -1)) {
        MoveLine(1245);
        Set(self, var::gun, offered);
    } else {
        MoveLine(1247);
        Set(self, var::gun, shop::ShopAssignRandomGun(self, other, {.buyer = double(self->id)}));
        MoveLine(1250);
        if (Eq(t.gunStolen, 0)) CountRandomWeapon(self, other);
    }
    Value r;
    MoveLine(1257);
    weapons::GunStats(self, other, r);
    MoveLine(1258);
    weapons::GunTipSelect(self, other, r);
    MoveLine(1259);
    weapons::GunFlashSelect(self, other, r);
    CInstance* gun = Live(self, other, Get(self, var::player_gun));
    // The gun scripts leave the magazine as it was: a gun taken mid-burst
    // would start short, so the new weapon starts full.
    if (gun) Set(gun, var::bullets, 0);
    MoveLine(1260);
    if (gun) SetOf(int32_t(view), var::sprite_index, Get(gun, var::outline));
    CountInLog(self, other);
    MoveLine(1267);
    SetGlobal(var::ss_amp, 2);
    MoveLine(1268);
    SetGlobal(var::ss_f, 0.2);
    MoveLine(1271);
    SetGlobal(var::shop_do_nothing, 0);
}

// Off the tiles (or held off them by an item in reach): the last tile and
// its stand let go of this player once.
void LeaveTile(CInstance* self, CInstance* other) {
    using namespace script;
    MoveLine(1276);
    if (!Eq(Get(self, var::eagle_tile_activated), 1)) return;
    const int32_t pn = int32_t(Get(self, var::player_number));
    CInstance* oldTile = Live(self, other, Get(self, var::old_eagle_tile));
    MoveLine(1277);
    Select(oldTile, pn, 0);
    MoveLine(1278);
    Select(StandOf(self, other, oldTile), pn, 0);
    MoveLine(1279);
    Set(self, var::eagle_tile_activated, 0);
    MoveLine(1280);
    ShowPrompt(self, other, 0);
    MoveLine(1281);
    Set(self, var::show_gun_description, 0);
}

}  // namespace move_shop_guns

namespace player_states {

void ShopGuns(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    namespace here = move_shop_guns;
    namespace var = game::var;
    here::OnTile t;
    if (!here::SelectTile(self, other, m, t)) {
        here::LeaveTile(self, other);
        return;
    }
    MoveLine(1092);
    CInstance* stand = here::Stand(self, other, t.tileNumber);
    if (!here::Pressed(self) || !stand || !Eq(Get(stand, var::bought), 0)) return;
    MoveLine(1095);
    if (Le(Get(stand, var::gun_price, t.pn), GetGlobal(var::inv_coins, t.pn)))
        here::Buy(self, other, t, stand);
    else
        here::Steal(self, other, t);
    here::TakeGun(self, other, t);
}

}  // namespace player_states
