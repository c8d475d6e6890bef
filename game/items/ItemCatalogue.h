// The catalogue of everything a player can pick up besides coins, keys and
// hearts: one id space (items 0-76, guns 600-656, abilities 800-813,
// artefacts 1000-1074), each id with its key, its single-copy flag and, for
// artefacts, its weight. One constant table, walked by the catalogue script
// and by whatever else needs every id.
#pragma once

#include <cstdint>

#include "game/common/ScriptSupport.h"

struct ScriptValue;

namespace items {

struct CatalogueEntry {
    int32_t id;
    const char* key;  // names the entry's sprites and its variables elsewhere
    int32_t single;   // 1: one copy a run; kNoFlag for guns, which carry none
    double weight;    // artefacts only
};

inline constexpr int32_t kNoFlag = -1;
inline constexpr double kNoWeight = 0;
inline constexpr int32_t kCatalogueSize = 223;

// In ascending id order: the items, the guns, the abilities, the artefacts.
extern const CatalogueEntry kCatalogue[kCatalogueSize];

// The kind of an id is told by the bounds alone (items below 600, guns
// below 800, abilities below 1000): the two kinds the game asks about.
inline bool IsGunId(double id) { return script::Ge(id, 600) && script::Lt(id, 800); }
inline bool IsArtefactId(double id) { return script::Ge(id, 1000); }

// The whole number a number equals within the script comparison's
// tolerance (ids are whole and a whole apart, so at most one can match);
// false for a number too far from any.
bool WholeId(double number, int32_t& id);
// The same for a table script's one argument: false without one, or for one
// that is no number (the table then gives its default).
bool WholeIdArgument(const ScriptValue* given, int32_t& id);

// The entry whose id equals the number within the script comparison's
// tolerance, or null for a number that is no id.
const CatalogueEntry* CatalogueFind(double number);

}  // namespace items
