// What the unlock rules share: an entry of the collection log that a rule can
// open (its category, number, name and the unlocked word of each language),
// the tests a rule makes and the one unlock step every rule ends with.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace unlocks {

// The collection log's categories a rule can open; the value is the lock
// grid's column.
enum class Category : int32_t { Item = 0, Artefact = 1, Ability = 2, Weapon = 3, Character = 4 };

inline constexpr int32_t kLanguages = 11;  // lan_number 0 to 10

// The unlocked word's key by language; a number outside 0 to 10 takes the
// word of 0 (every rule's default branch says "unlocked").
struct Words {
    const char* byLanguage[kLanguages];
};

// The grammatical forms the rules use, named for their entries.
// Characters: masculine in ru and pt-br, feminine in pl.
inline constexpr Words kCharacterWords = {{"unlocked", "unlocked_m", "unlocked", "unlocked_end", "unlocked_m",
                                           "unlocked_f", "unlocked_end", "unlocked_m_s", "unlocked", "unlocked",
                                           "unlocked"}};
// Guns: feminine in pt-br and pl; ru takes the default.
inline constexpr Words kGunWords = {{"unlocked", "unlocked", "unlocked", "unlocked_end", "unlocked_f", "unlocked_f",
                                     "unlocked_end", "unlocked_f_s", "unlocked", "unlocked", "unlocked"}};
// Items and artefacts: masculine in ru, pt-br and pl.
inline constexpr Words kMasculineWords = {{"unlocked", "unlocked_m", "unlocked", "unlocked_end", "unlocked_m",
                                           "unlocked_m", "unlocked_end", "unlocked_m_s", "unlocked", "unlocked",
                                           "unlocked"}};
// Abilities: feminine in ru, pt-br and pl.
inline constexpr Words kFeminineWords = {{"unlocked", "unlocked_f", "unlocked", "unlocked_end", "unlocked_f",
                                          "unlocked_f", "unlocked_end", "unlocked_f_s", "unlocked", "unlocked",
                                          "unlocked"}};

struct Entry {
    Category category;
    int32_t number;       // the unlock list's value, the cell's row and the name's suffix
    const char* nameKey;  // lan_map key of the entry's name
    const Words* words;
};

// A rule whose test is its cell, then one condition, then its list: either a
// trigger key pending in unlock_now or a test of the run's counters.
struct KeyedRule {
    int32_t rule;  // its place in the chain (the line an error names)
    Entry entry;
    const char* trigger;                      // pending key; null: `test` decides
    bool (*test)(CInstance* self, CInstance* other);
};

// Cell (category, number) of log_locked holds 1.
bool Locked(CInstance* self, CInstance* other, Category category, int32_t number);
// The trigger key waits in unlock_now.
bool Pending(CInstance* self, CInstance* other, const char* trigger);
// The unlock step: when the number is not yet in the category's list, adds
// it, writes 0 into its cell and queues its message in end_unlocked.
void Unlock(CInstance* self, CInstance* other, const Entry& entry);
// The message of an unlock in the current language.
void Message(CInstance* self, CInstance* other, const Entry& entry, script::Value& out);
// Each rule in turn: its cell, its condition, then the unlock step.
void RunKeyedRules(CInstance* self, CInstance* other, script::Frame& frame, const KeyedRule* rules, int32_t count);
// A character rule and the gun rule inside its condition: the condition is
// read once, before the character's cell is written; the gun follows the
// character's unlock step whether or not the character was already listed,
// and has no test of its own but its list.
void CharacterAndGun(CInstance* self, CInstance* other, bool condition, const Entry& character, const Entry* gun);

// Gun 27, the rule inside the egg's (rule 1's) condition.
extern const Entry kGun27;

// The rule groups, in chain order (rule 1 is the chain's own): the heroes
// and the guns that come with them (rules 2 to 7, HeroRules.cpp), then the
// rules a pending key or one run counter opens (8 to 34, KeyedRules.cpp).
void HeroRules(CInstance* self, CInstance* other, script::Frame& frame);
void KeyedRules(CInstance* self, CInstance* other, script::Frame& frame);
// Rules 35 to 40, the entries the collection log's counters earn, outside
// the chain's guard (CounterRules.cpp); true when every weapon counts as
// collected (or artefact 42 is already open), which the collector's
// achievement needs.
bool CounterRules(CInstance* self, CInstance* other, script::Frame& frame);
void CollectionAchievements(CInstance* self, CInstance* other, script::Frame& frame, bool allWeapons);

}  // namespace unlocks
