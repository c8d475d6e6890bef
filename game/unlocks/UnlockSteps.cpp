// The tests and the unlock step that every rule of the chain is made of.
#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// The unlock list of each category, by its column.
const VariableRefEntry* List(Category category) {
    // Character leaves the switch and shares the final return, so every path yields a list.
    switch (category) {
    case Category::Item: return &var::log_unlocked_items;
    case Category::Artefact: return &var::log_unlocked_artefacts;
    case Category::Ability: return &var::log_unlocked_abilities;
    case Category::Weapon: return &var::log_unlocked_weapons;
    case Category::Character: break;
    }
    return &var::log_unlocked_characters;
}

}  // namespace

bool Locked(CInstance* self, CInstance* other, Category category, int32_t number) {
    using namespace script;
    // The category is the grid's column and the number its row: artefact 60 is cell (1, 60).
    return Eq(BuiltinReal(self, other, builtin::ds_grid_get, GetGlobal(var::log_locked),
                          static_cast<int32_t>(category), number),
              1);
}

bool Pending(CInstance* self, CInstance* other, const char* trigger) {
    using namespace script;
    // The index is -1 when the key is not in the list. The key is only looked up, not removed, so
    // it stays pending for later calls.
    return !Eq(BuiltinReal(self, other, builtin::ds_list_find_index, GetGlobal(var::unlock_now), trigger), -1);
}

void Unlock(CInstance* self, CInstance* other, const Entry& entry) {
    using namespace script;
    const double list = GetGlobal(*List(entry.category));
    // The list decides whether this is a new unlock. An entry already listed returns before the
    // grid and the message queue are touched, so repeated calls do not queue its message twice.
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, entry.number), -1)) return;
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, list, entry.number);
    Builtin(self, other, r, builtin::ds_grid_set, GetGlobal(var::log_locked), static_cast<int32_t>(entry.category),
            entry.number, 0);
    Value text;
    // Built at the moment of unlocking, so the queued text keeps the language in use now.
    Message(self, other, entry, text);
    Builtin(self, other, r, builtin::ds_list_add, GetGlobal(var::end_unlocked), text);
}

void RunKeyedRules(CInstance* self, CInstance* other, script::Frame& frame, const KeyedRule* rules, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const KeyedRule& rule = rules[i];
        // Set before the tests, so an error in them is reported under this rule's number.
        frame.Line(rule.rule);
        if (!Locked(self, other, rule.entry.category, rule.entry.number)) continue;
        // A trigger key takes precedence; test is called only when there is none.
        const bool holds = rule.trigger ? Pending(self, other, rule.trigger) : rule.test(self, other);
        if (holds) Unlock(self, other, rule.entry);
    }
}

// Takes the condition as a value already worked out, so the character's unlock cannot change the
// outcome for the gun. A null gun means the character comes alone.
void CharacterAndGun(CInstance* self, CInstance* other, bool condition, const Entry& character, const Entry* gun) {
    if (!condition) return;
    Unlock(self, other, character);
    if (gun) Unlock(self, other, *gun);
}

}  // namespace unlocks
