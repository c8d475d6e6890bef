// The player's die state outside versus play: the killed-by record, the run
// summary for the results screen and the run-statistics record, then the
// ability object removed, the unlock keys this death earns and the ghost's
// achievement.
#include <cmath>
#include <string>

#include "game/GameMediaRefs.h"
#include "game/common/CustomHero.h"
#include "game/common/EngineParts.h"
#include "game/common/RunTexts.h"
#include "game/player_states/DieStateParts.h"

namespace player_states {
namespace die_summary {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kBossLevel = 1;
constexpr double kShopLevel = 2;
constexpr double kLockedSecretLevel = 3;
constexpr double kFrozenMirrorKiller = game::sprite::s_killedby_frozen_mirror;  // enemy kind 32's picture
constexpr double kReaperKiller = game::sprite::s_killedby_pocket_ghost;         // the pocket ghost's picture
constexpr double kGhostKiller = game::sprite::s_killedby_graveyard_ghost;         // the graveyard ghost's picture
constexpr double kBurstEnemyKind = 10;
constexpr double kOsPs4 = 14;
constexpr double kOsXboxOne = 15;

// Indexed by world_number through CaseOf, so the six entries must stay in world order and match
// the 6 passed there.
constexpr const char* kAreaKeys[6] = {"swamp_short",     "graveyard_short", "red_forest_short",
                                      "dry_lakes_short", "dungeon_short",   "rift_short"};

// The index 0..n-1 a value equals, or -1.
inline int32_t CaseOf(double v, int32_t n) {
    // Whole values in range give their own index; with n at 6, the values 6, -1 and 2.5 all give
    // -1.
    for (int32_t k = 0; k < n; ++k)
        if (script::Eq(v, k)) return k;
    return -1;
}

inline int32_t Number(CInstance* self) { return Real_ToInt32(script::Get(self, var::player_number)); }

inline std::string NumberText(CInstance* self, CInstance* other, double d) {
    script::Value v(d);
    return runtexts::TextOf(self, other, v.Get());
}

inline void WriteText(int32_t selector, const VariableRefEntry& field, const std::string& text, int32_t entry) {
    script::Value v(text.c_str());
    script::WriteTo(selector, field.slot, v.Get(), entry);
}

inline void WriteGlobalText(const VariableRefEntry& field, const std::string& text, int32_t entry) {
    script::Value v(text.c_str());
    script::WriteGlobal(field.slot, v.Get(), entry);
}

// A custom character shows under its English display name; one the mod
// loader left without a name is "custom " alone (joining a text and an
// undefined value would stop the game).
// The killer picture's name less its first 11 characters ("s_killedby_").
std::string KillerName(CInstance* self, CInstance* other) {
    using namespace script;
    Value name, text, length, killer;
    Builtin(self, other, name, builtin::sprite_get_name, Get(self, var::killed_by_sprite));
    Builtin(self, other, text, builtin::string, name);
    const double count = BuiltinReal(self, other, builtin::string_length, text);
    // string_copy counts from 1, so position 12 is the first character after the 11 removed.
    // s_killedby_pocket_ghost has 23 characters, so 12 are copied: pocket_ghost. The prefix is not
    // checked, and any longer sprite name loses its first 11 characters too.
    Builtin(self, other, killer, builtin::string_copy, text, 12, count - 11);
    return runtexts::TextOf(self, other, killer.Get());
}

bool Listed(CInstance* self, CInstance* other, const char* key) {
    using namespace script;
    return !Eq(BuiltinReal(self, other, builtin::ds_list_find_index, GetGlobal(var::unlock_now), key), -1);
}

void Unlock(CInstance* self, CInstance* other, const char* key) {
    using namespace script;
    if (Listed(self, other, key)) return;
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, GetGlobal(var::unlock_now), key);
}

// The last hit was the burst of a dying enemy of kind 10: a hitter that is
// no live instance, or has no kind, never is.
bool KilledByBurst(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::puffus_dead), 1)) return false;
    const double by = Get(self, var::hit_by);
    // instance_exists also answers true for an object index that has a live instance, so the id
    // range is checked first. That also turns away -1 and -4.
    if (by < kFirstInstanceId || !Truth(BuiltinReal(self, other, builtin::instance_exists, by))) return false;
    CInstance* hitter = InstanceHash::Find(Real_ToInt32(by));
    if (!hitter) return false;
    Value kind;
    // Read reports whether the variable is there. A hitter need not have an enemy_type, and a
    // value that is no number cannot be compared as a kind.
    if (!Read(hitter, var::enemy_type.slot, *kind) || !IsNumber(*kind)) return false;
    return Eq(kind.Real(), kBurstEnemyKind);
}

}  // namespace die_summary

void DieKilledByRecord(CInstance* self, CInstance*) {
    using namespace script;
    using namespace die_summary;
    if (!Eq(GetGlobal(var::t_on), 0)) return;
    const int32_t pn = Number(self);
    Value v;
    // The value is passed on as read, with no conversion, so a number stays a number and a text
    // stays a text. Each player number has its own entry.
    Read(self, var::killed_by_name.slot, *v);
    WriteGlobal(var::killed_by_name.slot, v.Get(), pn);
    Read(self, var::killed_by_sprite.slot, *v);
    WriteGlobal(var::killed_by_sprite.slot, v.Get(), pn);
}

void DieRunSummary(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace die_summary;
    if (!Eq(GetGlobal(var::t_on), 0)) return;
    const int32_t pn = Number(self);
    const double world = GetGlobal(var::world_number);
    const double level = GetGlobal(var::level_number);
    const double location = GetGlobal(var::level_location);

    std::string area = " ";
    // A world outside 0 to 5 leaves area as a single space and keeps the former
    // killed_in_area_sprite entry.
    if (const int32_t a = CaseOf(world, 6); a >= 0) {
        area = runtexts::LanText(self, other, kAreaKeys[a]) + " ";
        SetGlobal(var::killed_in_area_sprite, a, pn);
    }
    std::string levelText;
    std::string kind;
    if (Eq(location, kBossLevel)) {
        // levelText is translated for display, while kind is a fixed key that goes to
        // an_lvl_location, so the two are not interchangeable.
        levelText = runtexts::LanText(self, other, "boss");
        kind = "boss";
    } else if (Eq(location, kShopLevel)) {
        levelText = runtexts::LanText(self, other, "shop");
        kind = "shop";
    } else if (Eq(location, kLockedSecretLevel)) {
        levelText = "???";
        kind = "locked_secret";
    } else {
        // Both numbers count from 0 and are shown from 1: world 2, level 1 reads 3-2.
        levelText = NumberText(self, other, world + 1) + "-" + NumberText(self, other, level + 1);
    }
    // In the tutorial its own name replaces both area and level text, though killed_in_area_sprite
    // may already have been set above.
    WriteGlobalText(var::killed_in_area,
                    Eq(GetGlobal(var::tutorial), 0) ? area + levelText : runtexts::LanText(self, other, "tutorial"),
                    pn);

    const double now = BuiltinReal(self, other, builtin::get_timer);
    // get_timer counts microseconds, hence the division by 1000000. The time since the start is
    // added to game_time_ongoing, and floor drops the part of a second.
    const double total =
        std::floor((now - GetGlobal(var::game_time_start) + GetGlobal(var::game_time_ongoing)) / 1000000.0);
    const double seconds = std::fmod(total, 60);
    // For 3725 seconds, the remainder after whole hours is 125, so 2 minutes; with 5 seconds and 1
    // hour the text is 1:02:05. Only minutes and seconds are padded.
    const double minutes = std::trunc(std::fmod(total, 3600) / 60);
    const double hours = std::trunc(total / 3600);
    const auto padded = [&](double d) { return (Lt(d, 10) ? "0" : "") + NumberText(self, other, d); };
    WriteGlobalText(var::new_run_time, NumberText(self, other, hours) + ":" + padded(minutes) + ":" + padded(seconds),
                    pn);

    script::Value hero;
    custom_hero::DisplayName(self, other, Get(self, var::skin), hero);
    const std::string killer = KillerName(self, other);
    // The writes below use two entries: 0 for the player held in story_ui_text entry 0, and 1 for
    // anyone else. This is not the player number that indexes the globals above.
    const int32_t entry = Eq(self->id, GetOf(kMainController, var::story_ui_text, 0)) ? 0 : 1;
    script::WriteTo(kMainController, var::an_char_name.slot, hero.Get(), entry);
    WriteText(kMainController, var::an_killed_by, killer, entry);
    WriteText(kMainController, var::an_lvl_location, kind, entry);
    // Whole seconds as text, 3725 in the example above, not the clock form.
    WriteText(kMainController, var::an_time, NumberText(self, other, total), entry);
    WriteText(kMainController, var::an_loop, NumberText(self, other, GetGlobal(var::loop_number)), entry);
    WriteText(kMainController, var::an_area, NumberText(self, other, world + 1), entry);
    WriteText(kMainController, var::an_level, NumberText(self, other, level + 1), entry);
}

void DieUnlocks(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace die_summary;
    if (!Eq(GetGlobal(var::t_on), 0)) return;
    const double ability = Get(self, var::ability_object);
    if (!Eq(ability, -1)) {
        CInstance* s = self;
        CInstance* o = other;
        // With rebinds s and o, so instance_destroy acts on the ability's instance. Passing copies
        // leaves self as the player for the write below, which clears the id so that it no longer
        // names a destroyed instance.
        With(s, o, Real_ToInt32(ability), [&] {
            Value r;
            Builtin(s, o, r, builtin::instance_destroy);
        });
        Set(self, var::ability_object, -1);
    }

    const double killer = Get(self, var::killed_by_sprite);
    // These unlocks are closed in the tutorial, while the chain unlock and the achievement below
    // are not. Each key has its own test, so one death can earn several; penguin comes with any
    // death that gets here.
    if (Eq(GetGlobal(var::tutorial), 0)) {
        Unlock(self, other, "penguin");
        if (Eq(killer, kFrozenMirrorKiller)) Unlock(self, other, "frozen_mirror");
        if (Eq(GetGlobal(var::level_location), kShopLevel)) Unlock(self, other, "grease");
        if (Eq(killer, kReaperKiller)) Unlock(self, other, "reaper");
        if (Eq(GetGlobal(var::loop_number), 1) && Eq(GetGlobal(var::world_number), 0) &&
            Eq(GetGlobal(var::level_number), 0))
            Unlock(self, other, "scrap");
    }
    if (KilledByBurst(self, other)) Unlock(self, other, "chain");

    // Reported on every such death, also in the tutorial; never on consoles.
    if (Eq(killer, kGhostKiller)) {
        const double os = Get(self, var::os_type);
        // This return leaves the whole function, so a step added after this block would be skipped
        // on these two systems.
        if (Eq(os, kOsPs4) || Eq(os, kOsXboxOne)) return;
        // steam_initialised is asked only when drm_free is 0, and the achievement is set only if
        // it answers true.
        if (Eq(GetGlobal(var::drm_free), 0) && Truth(BuiltinReal(self, other, builtin::steam_initialised))) {
            Value r;
            Builtin(self, other, r, builtin::steam_set_achievement, "ach_death_from_beyond");
        }
    }
}

}  // namespace player_states
