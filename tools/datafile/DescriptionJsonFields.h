// Small checks shared by the JSON description readers: one error text per
// problem ("<path> <what>"), known-key objects, 32-bit integers and paths
// relative to the description's folder.
#pragma once

#include <json-c/json.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

namespace descjson {

inline bool Fail(std::string* error, const std::string& path, const std::string& what) {
    *error = path + " " + what;
    return false;
}

inline std::string Item(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// An object whose keys are all among `known`.
inline bool CheckObject(json_object* v, const std::string& path, std::initializer_list<const char*> known,
                        std::string* error) {
    if (!json_object_is_type(v, json_type_object)) return Fail(error, path, "must be an object");
    json_object_object_foreach(v, key, value) {
        (void)value;
        bool found = false;
        for (const char* k : known) found = found || std::strcmp(k, key) == 0;
        if (!found) return Fail(error, path + "." + key, "is not a known field");
    }
    return true;
}

// An integer that fits T.
template <typename T>
bool ToInt(json_object* v, const std::string& path, T* out, std::string* error) {
    if (!json_object_is_type(v, json_type_int)) return Fail(error, path, "must be an integer");
    errno = 0;
    const int64_t n = json_object_get_int64(v);
    if (errno != 0 || n < int64_t(std::numeric_limits<T>::min()) ||
        (uint64_t(n) > uint64_t(std::numeric_limits<T>::max()) && n >= 0))
        return Fail(error, path, "is out of range");
    *out = static_cast<T>(n);
    return true;
}

// `name` under `base`, unless it is absolute (or there is no base).
inline std::string JoinPath(const std::string& base, const std::string& name) {
    if (name.empty() || name[0] == '/' || base.empty()) return name;
    return base + "/" + name;
}

}  // namespace descjson
