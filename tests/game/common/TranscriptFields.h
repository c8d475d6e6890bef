// A test transcript's line in named fields ("coins=7 keys=0.9"), so an
// expected line reads without its builder; each test writes its values its
// own way. Also the names of the hit rules' and the sound's arguments and
// DropLoot's six chances, which several areas' transcripts show.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

namespace gametest {

struct Field {
    const char* name;
    std::string value;
};

// Adds name=value to the line, after a space when the line has fields already.
inline std::string& AddField(std::string& line, const char* name, const std::string& value) {
    return line.append(line.empty() ? "" : " ").append(name).append("=").append(value);
}

inline std::string Fields(std::initializer_list<Field> fields) {
    std::string line;
    for (const Field& f : fields) AddField(line, f.name, f.value);
    return line;
}

// A field under the name of the game variable it shows.
template <class Variable>
inline Field Named(const Variable& v, std::string value) {
    return {v.name, std::move(value)};
}

// Game variables, each under its own name with the value `read` gives for it.
template <class Variable, class Read>
inline std::string VariableFields(std::initializer_list<Variable*> variables, Read read) {
    std::string line;
    for (Variable* v : variables) AddField(line, v->name, read(*v));
    return line;
}

// The values in order under the names given, each written by `write`.
template <size_t N>
inline std::string Fields(const char* const (&names)[N], const double* values, std::string (*write)(double)) {
    std::string line;
    for (size_t i = 0; i < N; ++i) AddField(line, names[i], write(values[i]));
    return line;
}

// HitPlayer's arguments, in order.
inline constexpr const char* kHitPlayerArgs[] = {"target", "damage", "knockoff", "fade", "dir",
                                                 "by",     "name",   "sprite",   "enemy"};

// HitEnemy's and HitStaticEnemy's arguments, in order.
inline constexpr const char* kHitEnemyArgs[] = {"target", "damage", "knockoff", "fade", "dir", "alarm", "by"};
inline constexpr const char* kHitStaticEnemyArgs[] = {"target", "damage", "splat", "dir", "alarm", "by"};

// HitBoss's and PlayNewSound's arguments, in order.
inline constexpr const char* kHitBossArgs[] = {"target", "damage", "by"};
inline constexpr const char* kPlayNewSoundArgs[] = {"sound", "priority", "pitch"};

// DropLoot's six chances, in the order of its arguments.
inline constexpr const char* kLootChances[] = {"coins", "keys", "hearts", "items", "artefacts", "abilities"};

}  // namespace gametest
