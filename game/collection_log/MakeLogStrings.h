// The pieces of the collection log's entry texts: the run of one entry, the
// language lookups and joins its texts are made of, and the categories'
// steps (items to weapons in one file, characters, enemies and bosses in
// another).
#pragma once

#include <cstdint>

#include "game/common/GameText.h"

namespace make_log_strings {

constexpr int32_t kLogRows = 300;  // rows of the lock grid

// One run: the controller it writes, the entry as given and as an index.
struct Run {
    CInstance* self;
    CInstance* other;
    script::Frame& frame;
    const ScriptValue& entry;  // argument1, a number
    int32_t index;             // argument1 cut toward zero, 0 .. 299
};

// The current language's text under the key, as the map returns it.
void Text(Run& r, const ScriptValue& key, script::Value& out);
void Text(Run& r, const char* key, script::Value& out);
// prefix + string(argument1)
void Key(Run& r, const char* prefix, script::Value& key);
// string(v) in place.
void Stringify(Run& r, script::Value& v);
// string(text of the label) + ": " + string(figure), stored in the variable;
// a tail, when given, follows the figure.
void FigureLine(Run& r, const VariableRefEntry& into, const char* label, const ScriptValue& figure,
                const ScriptValue* tail = nullptr);
// The figure text the collection log holds for (category, argument1, stat).
void Info(Run& r, double category, double stat, script::Value& out);
// A counter of the controller's two-index array, row by argument1's column
// (0 when the controller has no such element).
void Counter(Run& r, const VariableRefEntry& array, int32_t row, script::Value& out);
// The lock grid's cell of the entry in that column holds 1.
bool Locked(Run& r, double column);
// log_unlock_msg = text of "to_unlock" + ":\n" + text of the hint key, and
// the controller's own log_locked = 1.
void UnlockHint(Run& r, const ScriptValue& hintKey);

// Items, artefacts, abilities and weapons (categories 0 to 3).
void Entries(Run& r, int32_t category);
// Characters: the lock step only.
void Characters(Run& r);
// Enemies (5) and bosses (6): name, description, hit points, counters.
void Creatures(Run& r, int32_t category);

}  // namespace make_log_strings
