// The one rule through which anything hurts a player: in a normal run the
// victim's items and artefacts answer the hit first, then the lives it takes
// are worked out and taken, a survivor enters the hit state, and the hit
// (and a death) is counted in the collection log against its causer's kind.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/HeldGun.h"

namespace combat_hit_player {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kDonutLine = game::object::o_artefact_radioactive_donut_line;

// The icons the items-effect overlay shows for each reacting item.
constexpr double kSlagIcon = game::sprite::s_slag_picture, kHelmetIcon = game::sprite::s_helmet_picture,
                 kBubbleWrapIcon = game::sprite::s_bubble_wrap_picture,
                 kGoldenHeartIcon = game::sprite::s_golden_heart_picture,
                 kBlackPotatoIcon = game::sprite::s_black_potato_picture,
                 kIceCreamIcon = game::sprite::s_ice_cream_picture, kCoilIcon = game::sprite::s_coil_picture,
                 kGreedIcon = game::sprite::s_greed_picture, kDonutIcon = game::sprite::s_radioactive_donut_picture,
                 kSickleDiskIcon = game::sprite::s_sickle_disk_picture;
constexpr double kDonutSound = game::sound::snd_hit_player_donut;

constexpr double kBluebird = 2, kSlacker = 9;
// Compared with the tournament global, not with a skin like the two above.
constexpr double kSkullKeeper = 3;
constexpr double kDailyRun = 2;
constexpr double kLifeEater = 28;  // the walking kind whose hits also take maximum lives

// Walking enemy type -> collection-log kind; static enemy type -> kind.
constexpr int32_t kWalkingKind[29] = {0,  6,  7,  3,  13, 8,  12, 1,  4,  5,  10, 11, 16, 15, 20,
                                      18, 17, 21, 22, 25, 24, 26, 27, 28, 29, 30, 31, 32, 33};
// These five numbers are the ones kWalkingKind leaves out: both tables give columns of the same
// col_enm log, so a number used in both would mix two kinds' counts.
constexpr int32_t kStaticKind[5] = {2, 9, 14, 19, 23};
// Boss level (the generator's map_number) -> boss number.
constexpr struct {
    int32_t map;
    int32_t boss;
} kBossLevels[] = {{6, 0}, {7, 1}, {16, 2}, {80, 3}, {104, 4}, {132, 5}};

constexpr int32_t kArgs = 9;

// An instance id that names a live instance, or -1: a projectile may outlive
// its thrower, and a gone causer has no type to read.
inline double Live(CInstance* self, CInstance* other, double id) {
    // Every negative id becomes the same -1, so later code needs only a test against 0 to know
    // that nobody is there.
    if (script::Lt(id, 0)) return -1;
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id)) ? id : -1;
}

// The sign test must come first, as GetOf would otherwise be asked about instance -1. The object
// must match exactly: an object derived from it has another object_index and gives false.
inline bool IsObject(double id, int32_t object) {
    return id >= 0 && script::Eq(script::GetOf(int32_t(id), var::object_index), object);
}

// The number of an entry of a table of whole numbers, or -1 when the value
// is not one of its indices.
inline int32_t Lookup(double type, const int32_t* table, int32_t size) {
    // Comparing with each index instead of casting keeps odd values out: type 2.5 or 40 matches no
    // k and gives -1, where a cast would read entry 2 or run past the table.
    for (int32_t k = 0; k < size; ++k)
        if (script::Eq(type, k)) return table[k];
    return -1;
}

inline void ShowIcon(CInstance* victim, CInstance* other, double sprite) {
    script::Value r;
    effects::SendToItemsEffect(victim, other, r,
                               {.side = script::Get(victim, var::story_id), .sprite = sprite, .number = 0,
                                .duration = 4 * script::QfSpeed(), .merge = 0});
}

// The gauge of story slot s stops its animation where it is.
inline void StopGaugeFill(CInstance* self, CInstance* other, int32_t s, double wait) {
    using namespace script;
    SetOf(kMainController, var::artefact_w_wait, wait, s);
    SetOf(kMainController, var::aw_lerp_time, 0, s);
    SetOf(kMainController, var::aw_filler, 0, s);
    SetOf(kMainController, var::aw_fill_timer, 0, s);
    Value r;
    // The sound has to be stopped while its id is still stored; the next line overwrites that id
    // with -1.
    Builtin(self, other, r, builtin::audio_stop_sound, ReadRealOf(kMainController, var::artefact_fillup_sound.slot, s));
    SetOf(kMainController, var::artefact_fillup_sound, -1, s);
}

// One more entry in row 2 of a collection-log table (the hits of kind
// `column`), and in row 3 too when the victim died of it, in the log's own
// table. Until the collection log has made its tables there is nothing to
// count into.
inline void Count(CInstance* self, CInstance* other, const VariableRefEntry& table, int32_t column, bool died) {
    using namespace script;
    Value log, v, r;
    // With rebinds the two pointers it is given to the instance it visits. Copies go in, so the
    // array calls below still run as the caller's self and other.
    CInstance* in = self;
    CInstance* by = other;
    With(in, by, kMainController, [&] { Read(in, table.slot, *log); });
    if (log->Kind() != kKindArray) return;
    for (int32_t row = 2; row <= (died ? 3 : 2); ++row) {
        Builtin(self, other, v, builtin::array_get_2D, log, row, column);
        Builtin(self, other, r, builtin::array_set_2D, log, row, column, v.Real() + 1);
    }
}

// Lowers the victim's maximum lives by what the hit took, to no less than 1.
inline void TakeMaximum(CInstance* v, double hitpoints) {
    using namespace script;
    const double max = Get(v, var::player_lives_max);
    // A maximum of 6 and a hit of 2 give 4; a maximum of 2 and the same hit would give 0 and so
    // becomes 1. Current lives are not touched here.
    Set(v, var::player_lives_max, Le(max - hitpoints, 1) ? 1 : max - hitpoints);
}

// The working state of one hit, filled once the victim is known and handed to the reactions. Only
// damage changes after that: the helmet and the bubble wrap lower it, and the life calculation
// then uses what is left.
struct Hit {
    double damage = 0;
    double attacker = -1;  // argument 8, -1 when none is left
    // Indexes the per-player globals and daily_mp, while s below indexes the gauge arrays on the
    // main controller. Keep the two apart when adding a reaction.
    double pn = 0;
    int32_t s = 0;  // the victim's story slot
};

void Slag(CInstance* v, CInstance* other) {
    using namespace script;
    Set(v, var::gun, Get(v, var::pistol));
    weapons::RefreshHeldGun(v, other);
    // Read only after RefreshHeldGun, so the outline shown below comes from the gun instance in
    // place once the pistol has been swapped in.
    const int32_t gun = int32_t(Get(v, var::player_gun));
    const double view =
        BuiltinReal(v, other, builtin::instance_create_depth, Get(v, var::x), Get(v, var::y) - 13, -5000, kGunView);
    SetOf(int32_t(view), var::sprite_index, GetOf(gun, var::outline));
    ShowIcon(v, other, kSlagIcon);
}

void BlackPotato(CInstance* v, CInstance* other, const Hit& hit) {
    using namespace script;
    const int32_t pn = int32_t(hit.pn);
    const double coins = GetGlobal(var::inv_coins, pn);
    // Two coins per point of damage, after helmet and bubble wrap have had their say. Damage 3
    // costs 6: of 10 coins 4 stay, of 5 coins none do. A hit the helmet brought to 0 costs
    // nothing.
    const double cost = hit.damage * 2;
    if (Lt(coins - cost, 0)) {
        // The collected total drops by the coins really lost, not by the full cost, so both
        // counters move by the same amount in either branch.
        SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) - coins, pn);
        SetGlobal(var::inv_coins, 0, pn);
    } else {
        SetGlobal(var::inv_coins, coins - cost, pn);
        SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) - cost, pn);
    }
    ShowIcon(v, other, kBlackPotatoIcon);
}

// The attacker is frozen for three seconds and hit for nothing, which
// turns it toward its hit reaction.
void IceCream(CInstance* v, CInstance* other, const Hit& hit) {
    using namespace script;
    Value r;
    const bool walking = IsObject(hit.attacker, kEnemy);
    const bool fixed = !walking && IsObject(hit.attacker, kEnemyStatic);
    // A causer that is neither kind, a boss object for instance, leaves before the icon is shown.
    if (!walking && !fixed) return;
    // Taken before With, because inside the block self is the attacker and no longer the victim.
    const double vx = Get(v, var::x), vy = Get(v, var::y);
    CInstance* self = v;
    CInstance* outer = other;
    With(self, outer, int32_t(hit.attacker), [&] {
        // This return leaves only the block, so the icon still appears when the attacker is dead
        // or invincible.
        if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        // Set before the hit below because HitEnemy reads it: an enemy whose attack would go on
        // through a hit enters the hit state when freeze_time is above 0. A static enemy is frozen
        // without the can_take_damage test.
        if (!walking || Eq(Get(self, var::can_take_damage), 1)) Set(self, var::freeze_time, QfSpeed() * 3);
        const double toward =
            BuiltinReal(self, outer, builtin::point_direction, Get(self, var::x), Get(self, var::y), vx, vy);
        // Damage 0 leaves the enemy's life as it is, and attacker -1 means HitEnemy finds no
        // player behind the hit, so no shadow heal, skin perk or kill credit can follow.
        if (walking)
            combat::HitEnemy(self, outer, r,
                             {.enemy = double(self->id), .damage = 0, .knock = 0, .fade = 0.1, .direction = toward,
                              .alarm_on = 0, .attacker = -1});
        else
            combat::HitStaticEnemy(self, outer, r,
                                   {.enemy = double(self->id), .damage = 0, .splat = 1, .direction = toward,
                                    .alarm_on = 0, .attacker = -1});
    });
    ShowIcon(v, other, kIceCreamIcon);
}

// There is no type test here: the caller lets in only an attacker that is an o_Enemy, which also
// rules out -1. The knock of 4 is scaled by the enemy's kickoff_factor in HitEnemy, so a factor of
// 0.5 gives 2.
void Coil(CInstance* v, CInstance* other, const Hit& hit) {
    using namespace script;
    Value r;
    const double vx = Get(v, var::x), vy = Get(v, var::y);
    CInstance* self = v;
    CInstance* outer = other;
    With(self, outer, int32_t(hit.attacker), [&] {
        if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        const double toward =
            BuiltinReal(self, outer, builtin::point_direction, Get(self, var::x), Get(self, var::y), vx, vy);
        combat::HitEnemy(self, outer, r,
                         {.enemy = double(self->id), .damage = 0, .knock = 4, .fade = 0.1, .direction = toward,
                          .alarm_on = 0, .attacker = -1});
    });
    ShowIcon(v, other, kCoilIcon);
}

// All artefact progress is lost: the gauge empties, the player's artefacts
// are cleared and those it picked up may drop again.
void Greed(CInstance* v, CInstance* other, const Hit& hit) {
    using namespace script;
    Value r;
    const int32_t pn = int32_t(hit.pn), s = hit.s;
    SetOf(kMainController, var::artefact_weight_old, 0, s);
    SetOf(kMainController, var::artefact_w_level, 0, s);
    SetOf(kMainController, var::artefact_w_left, 0.1, s);
    // The running animation is halted only when the weight is changing; its wait is 0 here, while
    // the donut passes 60.
    if (Eq(ReadRealOf(kMainController, var::artefacts_weight_change.slot, s), 1)) StopGaugeFill(v, other, s, 0);
    // This count is also what lets Greed run, so it does not fire again until the player has found
    // another artefact.
    SetGlobal(var::artefacts_found, 0, pn);
    SetGlobal(var::artefacts_weight, 0, pn);
    // First and last player are the same number, which limits the reset to the victim.
    combat::ResetArtefacts(v, other, r, {.first_player = hit.pn, .last_player = hit.pn});
    // Read after the reset, so the speeds follow the modifier as it stands then. They are set
    // outright, not scaled, which wipes earlier slacker losses; with a modifier of 1 the speed is
    // 2, and step 12 cuts a slacker's to 1.5.
    const double mp = GetGlobal(var::mp_player_speed, pn);
    Set(v, var::player_speed, 2 * mp);
    Set(v, var::player_acc, 0.4 * mp);
    Set(v, var::player_deacc, 0.15 * mp);
    if (Eq(GetGlobal(var::run), kDailyRun)) SetOf(kMainController, var::daily_mp, 1, pn);
    Value mine, available, item;
    ReadGlobal(var::artefacts_singles_collected.slot, *mine, pn);
    ReadGlobal(var::artefacts_available.slot, *available);
    const double count = BuiltinReal(v, other, builtin::ds_list_size, mine);
    for (double i = 0; Lt(i, count); ++i) {
        Builtin(v, other, item, builtin::ds_list_find_value, mine, i);
        // ds_list_find_index gives -1 for an absent item, so one that is already available is not
        // added twice.
        if (Eq(BuiltinReal(v, other, builtin::ds_list_find_index, available, item), -1))
            Builtin(v, other, r, builtin::ds_list_add, available, item);
    }
    // Cleared only after the loop has copied its items, and not destroyed, since the global still
    // holds this list.
    Builtin(v, other, r, builtin::ds_list_clear, mine);
    ShowIcon(v, other, kGreedIcon);
}

// Each donut burns a fifth of a weight unit and shows the burn on the gauge.
void RadioactiveDonut(CInstance* v, CInstance* other, const Hit& hit) {
    using namespace script;
    Value r;
    const int32_t pn = int32_t(hit.pn), s = hit.s;
    // Three donuts burn 0.6. A weight of 0.5 would then fall to -0.1, which the max below turns
    // into 0.
    const double loss = GetGlobal(var::artefact_radioactive_donut, pn) * 0.2;
    const double weight = BuiltinReal(v, other, builtin::max, 0, GetGlobal(var::artefacts_weight, pn) - loss);
    SetGlobal(var::artefacts_weight, weight, pn);
    // The gauge keeps its own older weight, so the same loss is taken from that as well as from
    // the player's global.
    const double old = ReadRealOf(kMainController, var::artefact_weight_old.slot, s);
    combat::ArtefactWeightCalc(
        v, other, r, {.display_index = double(s), .weight = BuiltinReal(v, other, builtin::max, 0, old - loss)});
    if (Eq(ReadRealOf(kMainController, var::artefacts_weight_change.slot, s), 1)) StopGaugeFill(v, other, s, 60);
    // Comes after the new weight is stored, because the daily multiplier is worked out from that
    // global.
    if (Eq(GetGlobal(var::run), kDailyRun))
        SetOf(kMainController, var::daily_mp,
              online::SetDailyMP(v, other, {.weight = GetGlobal(var::artefacts_weight, pn)}), pn);
    // A lone player's marker sits at 283; with more players slot 0 uses 156 and any other slot
    // 322.
    const double x = Le(GetGlobal(var::players), 1) ? 283 : (s == 0 ? 156 : 322);
    const double line = BuiltinReal(v, other, builtin::instance_create_depth, x, 7, -999, kDonutLine);
    SetOf(int32_t(line), var::num, s);
    SetOf(kMainController, var::add_art_radioctive_donut_show, 1, s);
    SetOf(kMainController, var::add_art_radioctive_donut_frame, 0, s);
    settings::PlayNewSound(v, other, r, {.sound = kDonutSound, .priority = 15, .pitch = -1});
    ShowIcon(v, other, kDonutIcon);
}

// Steps 1 to 12: the items and artefacts answer, in a normal run only.
void Reactions(CInstance* v, CInstance* other, Hit& hit, script::Frame& frame) {
    using namespace script;
    const int32_t pn = int32_t(hit.pn);
    frame.Line(1);
    // A victim already holding its pistol has nothing to lose and gets no icon.
    if (Eq(GetGlobal(var::artefact_slag, pn), 1) && Ne(Get(v, var::gun), Get(v, var::pistol))) Slag(v, other);
    frame.Line(2);
    // irandom(99) gives 0 to 99, so 0 to 7 passes: 8 hits in 100. The roll is made only for a
    // helmet's owner, as the first test cuts it short.
    if (Eq(GetGlobal(var::inv_helmet, pn), 1) && Le(BuiltinReal(v, other, builtin::irandom, 99), 7)) {
        hit.damage = 0;
        ShowIcon(v, other, kHelmetIcon);
    }
    frame.Line(3);
    // Damage 3 becomes 2 while 2 stays 2, and a hit the helmet has already brought to 0 fails the
    // test.
    if (Eq(GetGlobal(var::inv_bubble_wrap, pn), 1) && Gt(hit.damage, 2)) {
        hit.damage -= 1;
        ShowIcon(v, other, kBubbleWrapIcon);
    }
    frame.Line(4);
    // Pays one coin per heart on any hit, even one of 0 damage. It comes before the potato, so a
    // player with no coins and 2 hearts has 2 when the potato looks.
    const double golden = GetGlobal(var::inv_golden_heart, pn);
    if (Gt(golden, 0)) {
        SetGlobal(var::inv_coins, GetGlobal(var::inv_coins, pn) + golden, pn);
        SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) + golden, pn);
        ShowIcon(v, other, kGoldenHeartIcon);
    }
    frame.Line(5);
    if (Eq(GetGlobal(var::artefact_black_potato, pn), 1) && Gt(GetGlobal(var::inv_coins, pn), 0))
        BlackPotato(v, other, hit);
    frame.Line(6);
    if (Eq(GetGlobal(var::inv_ice_cream, pn), 1) && hit.attacker >= 0) IceCream(v, other, hit);
    frame.Line(7);
    // Must follow the ice cream: that one's hit has a knock of 0, which would wipe out the coil's
    // push if it came later.
    if (Eq(GetGlobal(var::inv_coil, pn), 1) && IsObject(hit.attacker, kEnemy)) Coil(v, other, hit);
    frame.Line(8);
    if (Eq(GetGlobal(var::artefact_greed, pn), 1) && Gt(GetGlobal(var::artefacts_found, pn), 0)) Greed(v, other, hit);
    frame.Line(9);
    // Greed has just set the weight to 0 if it fired, so the donut then finds nothing to burn.
    if (Gt(GetGlobal(var::artefact_radioactive_donut, pn), 0) && Gt(GetGlobal(var::artefacts_weight, pn), 0))
        RadioactiveDonut(v, other, hit);
    frame.Line(10);
    if (Eq(GetGlobal(var::level_location), 1)) Set(v, var::no_damage_with_boss, 0);
    frame.Line(11);
    if (Eq(GetGlobal(var::world_number), 1)) SetGlobal(var::graveyard_no_damage, 0, hit.s);
    frame.Line(12);
    // The cut compounds with each hit: a speed of 2 becomes 1.5, then 1.125.
    if (Eq(Get(v, var::skin), kSlacker))
        for (const VariableRefEntry* speed : {&var::player_speed, &var::player_acc, &var::player_deacc})
            Set(v, *speed, Get(v, *speed) * 0.75);
}

// Step 19: the hit, and a death, against the causer's kind and the boss.
void CollectionLog(CInstance* v, CInstance* other, const Hit& hit, double source) {
    using namespace script;
    // Only right once the lives have been taken, which is why the log is the last step.
    const bool died = Le(Get(v, var::player_lives), 0);
    int32_t kind = -1;
    if (source >= 0 && IsObject(hit.attacker, kEnemy))
        kind = Lookup(GetOf(int32_t(source), var::enemy_type), kWalkingKind, 29);
    else if (source >= 0 && IsObject(hit.attacker, kEnemyStatic))
        kind = Lookup(GetOf(int32_t(source), var::enemy_type), kStaticKind, 5);
    // A kind of -1, from a gone causer or an unlisted type, counts nothing. Static type 2, for
    // example, adds to column 14.
    if (kind >= 0) Count(v, other, var::col_enm, kind, died);
    int32_t boss = -1;
    // The attacker must be the very instance in boss_id, and the level generator must exist before
    // its map_number is read.
    if (Truth(BuiltinReal(v, other, builtin::instance_exists, kBoss)) && hit.attacker >= 0 &&
        Eq(hit.attacker, GetGlobal(var::boss_id)) &&
        Truth(BuiltinReal(v, other, builtin::instance_exists, kLevelGenerator))) {
        // Map 16 gives boss 2; a map outside the table leaves -1 and nothing is counted.
        const double map = GetOf(kLevelGenerator, var::map_number);
        for (const auto& level : kBossLevels)
            if (Eq(map, level.map)) boss = level.boss;
    }
    if (boss >= 0) Count(v, other, var::col_boss, boss, died);
}

}  // namespace combat_hit_player

// (victim, damage, knock-back speed, fade, direction, source, killed-by name,
// killed-by sprite, attacker) -> 0.
ScriptValue* tsl_Script_HitPlayer(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                  ScriptValue** args) {
    const combat::HitPlayerParams params(argc, args);
    using namespace script;
    using namespace combat_hit_player;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Private copies: lowering the damage never changes a caller's value.
    Value a[kArgs];
    // The order must stay that of the arguments, since everything below picks them by position:
    // arg(5) is the source, arg(8) the attacker.
    const ScriptValue* given[kArgs] = {params.target_value(),   params.damage_value(),     params.knock_value(),
                                       params.fade_value(),     params.direction_value(),  params.cause_value(),
                                       params.killed_by_name(), params.killed_by_sprite(), params.attacker_value()};
    for (int32_t i = 0; i < kArgs; ++i)
        if (given[i]) a[i]->CopyFrom(*given[i]);
    // An argument left out reads as -1, which Live takes as no causer and the knock-back test as
    // no knock.
    const auto arg = [&a](int32_t i) { return a[i]->Kind() == kKindUnset ? -1.0 : a[i].Real(); };

    // A victim already gone takes nothing (no instance to read or change).
    const double victimId = Live(self, other, arg(0));
    // Instance ids start at 100000 and smaller numbers are object indices, which instance_exists
    // accepts too; the bound keeps an object index from passing as a victim.
    CInstance* v = victimId >= 100000 ? InstanceHash::Find(int32_t(victimId)) : nullptr;
    if (!v) return result;

    Hit hit;
    hit.damage = arg(1);
    hit.attacker = Live(self, other, arg(8));
    hit.pn = Get(v, var::player_number);
    hit.s = int32_t(Get(v, var::story_id));
    const double source = Live(self, other, arg(5));
    const double tOn = GetGlobal(var::t_on);
    const bool normal = Eq(tOn, 0);
    // Must run before the lives are worked out, as it may lower hit.damage, and the potato and the
    // slacker act on the victim's state before the hit.
    if (normal) Reactions(v, other, hit, frame);

    frame.Line(13);
    double spillA = 0, spillB = 0;
    frame.Line(14);
    // With t_on at 1 every tournament but number 3 counts; any other nonzero t_on does not count.
    const bool counted = normal || (Eq(tOn, 1) && Ne(GetGlobal(var::tournament), kSkullKeeper));
    const bool bluebird = normal && Eq(Get(v, var::skin), kBluebird);
    const double lives = Get(v, var::player_lives), damage = hit.damage;
    double hitpoints = damage;
    if (counted && bluebird) {
        // Bluebird keeps its last life while the maximum can pay. Lives 3, maximum 6, damage 5:
        // spillA is 2, spillB 3, leaving 1 life and a maximum of 3.
        if (!Ge(lives - damage, 1)) {
            // The part that would take the last life spills onto the maximum.
            spillA = lives - 1;
            spillB = damage - spillA;
            const double max = Get(v, var::player_lives_max);
            if (Lt(max - spillB, 1)) {
                // The maximum cannot pay and keep 1, so the player dies. Lives 3, maximum 3,
                // damage 5: spillB becomes 2, all 3 lives go and the maximum ends at 1.
                spillB = max - 1;
                hitpoints = lives;
            } else {
                hitpoints = spillA;
            }
        }
    } else if (counted && !Ge(lives - damage, 0)) {
        // Everyone else loses at most what is left: 2 lives and 5 damage record 2.
        hitpoints = lives;
    }
    Set(v, var::hitpoints, hitpoints);

    frame.Line(15);
    if (counted) {
        Set(v, var::player_lives, Get(v, var::player_lives) - hitpoints);
        if (bluebird) {
            Set(v, var::player_lives_max, Get(v, var::player_lives_max) - spillB);
            // Added only after the lives were lowered, so hitpoints now holds both shares, 2 + 3 =
            // 5 in the first case above, and the maximum-lowering effects below use that sum.
            Set(v, var::hitpoints, Get(v, var::hitpoints) + spillB);
        }
        if (normal) {
            if (Eq(GetGlobal(var::artefact_sickle_disk, int32_t(hit.pn)), 1)) {
                TakeMaximum(v, Get(v, var::hitpoints));
                ShowIcon(v, other, kSickleDiskIcon);
            }
            // Separate from the sickle disk, so both can apply: a maximum of 8 and a hit of 2 go
            // to 6, then 4.
            if (IsObject(hit.attacker, kEnemy) && Eq(GetOf(int32_t(hit.attacker), var::enemy_type), kLifeEater))
                TakeMaximum(v, Get(v, var::hitpoints));
        }
    } else if (IsObject(source, kGoldenSkull)) {
        // Outside the counted modes only a golden skull as the source costs lives.
        Set(v, var::player_lives, Get(v, var::player_lives) - Get(v, var::hitpoints));
    }

    frame.Line(16);
    // A dead victim gets no hit state, alarm or invincibility from here.
    if (Gt(Get(v, var::player_lives), 0)) {
        Set(v, var::state, game::row::PlayerHitState);
        // Rounded because the alarm counts whole steps: a hit time of 0.5 with a QfSpeed() of 60
        // gives 30.
        Set(v, var::delta_alarm, BuiltinReal(v, other, builtin::round, Get(v, var::player_hit_time) * QfSpeed()), 0);
        Set(v, var::invincible, 1);
    }
    frame.Line(17);
    // A knock of 0 or less leaves the earlier speed and fade in place, though the direction below
    // is replaced either way.
    if (Gt(arg(2), 0)) {
        Set(v, var::knockoff, arg(2));
        Set(v, var::knockoff_fade, arg(3));
    }
    Set(v, var::knockoff_dir, arg(4));
    frame.Line(18);
    if (Ne(tOn, 1)) {
        // Stores the argument as it was given, not the checked source, so hit_by may name an
        // instance that is gone by now.
        Write(v, var::hit_by.slot, *a[5]);
        Write(v, var::killed_by_name.slot, *a[6]);
        Write(v, var::killed_by_sprite.slot, *a[7]);
    } else {
        Write(v, var::hit_by_player.slot, *a[5]);
    }
    frame.Line(19);
    if (normal) CollectionLog(v, other, hit, source);
    return result;
}
