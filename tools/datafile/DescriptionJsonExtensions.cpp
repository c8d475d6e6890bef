// The JSON reader of the extension packages section.
#include "tools/datafile/DescriptionJsonExtensions.h"

#include <json-c/json.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonFields.h"
#include "tools/datafile/WriteExtensions.h"

namespace {

using descjson::CheckObject;
using descjson::Fail;

bool ToInt32(json_object* v, const std::string& path, int32_t* out, std::string* error) {
    return descjson::ToInt(v, path, out, error);
}

json_object* Field(json_object* obj, const char* key) {
    json_object* v = nullptr;
    return json_object_object_get_ex(obj, key, &v) ? v : nullptr;
}

// A missing key or a null leaves *out alone, so an optional field keeps the value its description
// struct started with. A required one fails with its full path, such as "extensions[0].name is
// required".
bool ReadText(json_object* obj, const char* key, const std::string& path, bool required, std::string* out,
              std::string* error) {
    json_object* v = Field(obj, key);
    if (!v) return required ? Fail(error, path + "." + key, "is required") : true;
    if (!json_object_is_type(v, json_type_string)) return Fail(error, path + "." + key, "must be a string");
    *out = json_object_get_string(v);
    return true;
}

// Treats a missing key or a null as ReadText does. The range is that of int32_t, so 2147483648 is
// refused and not wrapped.
bool ReadInt(json_object* obj, const char* key, const std::string& path, bool required, int32_t* out,
             std::string* error) {
    json_object* v = Field(obj, key);
    if (!v) return required ? Fail(error, path + "." + key, "is required") : true;
    return ToInt32(v, path + "." + key, out, error);
}

// The entries of an optional array field.
bool ForEach(json_object* obj, const char* key, const std::string& path, std::string* error,
             bool (*read)(json_object*, const std::string&, void*, std::string*), void* out) {
    // The out pointer is untyped, so the compiler can't check the pairing: it must point to a
    // vector of exactly the type that the given reader casts it to, for instance ReadFunction with
    // a vector of ExtensionFunctionDesc. A missing list is accepted and leaves that vector as it
    // was.
    json_object* v = Field(obj, key);
    if (!v) return true;
    if (!json_object_is_type(v, json_type_array)) return Fail(error, path + "." + key, "must be an array");
    // Elements are read in array order and the first failure ends the walk. The index goes into
    // the path, so nested lists give places such as "extensions[0].files[1].functions[2].id".
    for (size_t i = 0; i < json_object_array_length(v); ++i)
        if (!read(json_object_array_get_idx(v, i), path + "." + key + "[" + std::to_string(i) + "]", out, error))
            return false;
    return true;
}

// Accepts any 32-bit integer as a type; the value is not compared with a list of known types here.
bool ReadArgType(json_object* v, const std::string& path, void* out, std::string* error) {
    int32_t type = 0;
    if (!ToInt32(v, path, &type, error)) return false;
    static_cast<std::vector<int32_t>*>(out)->push_back(type);
    return true;
}

// Fills a local f and appends it only when its fields have been read, so a bad function adds
// nothing to the list. The || chain stops at the first failure, which keeps a later field from
// overwriting the error text.
bool ReadFunction(json_object* v, const std::string& path, void* out, std::string* error) {
    if (!CheckObject(v, path, {"name", "id", "callType", "returnType", "externalName", "argTypes"}, error))
        return false;
    ExtensionFunctionDesc f;
    // Set before the reads so that a left-out "returnType" means 0, whatever the struct's own
    // default is.
    f.returnType = 0;
    if (!ReadText(v, "name", path, true, &f.name, error) || !ReadInt(v, "id", path, true, &f.id, error) ||
        !ReadInt(v, "callType", path, false, &f.callType, error) ||
        !ReadInt(v, "returnType", path, false, &f.returnType, error) ||
        !ReadText(v, "externalName", path, false, &f.externalName, error) ||
        !ForEach(v, "argTypes", path, error, ReadArgType, &f.argTypes))
        return false;
    // Must come after both names are read. An explicit "externalName": "" takes the function's
    // name as well, since the test is for an empty text and not for a missing key.
    if (f.externalName.empty()) f.externalName = f.name;  // the library's name is the script's by default
    static_cast<std::vector<ExtensionFunctionDesc>*>(out)->push_back(std::move(f));
    return true;
}

// The functions are collected inside the local f first, then the whole file moves into the
// package's list. A failure in a nested function therefore discards the file with it.
bool ReadFile(json_object* v, const std::string& path, void* out, std::string* error) {
    if (!CheckObject(v, path, {"fileName", "initFunction", "finalFunction", "kind", "functions"}, error))
        return false;
    ExtensionFileDesc f;
    if (!ReadText(v, "fileName", path, true, &f.fileName, error) ||
        !ReadText(v, "initFunction", path, false, &f.initFunction, error) ||
        !ReadText(v, "finalFunction", path, false, &f.finalFunction, error) ||
        !ReadInt(v, "kind", path, false, &f.kind, error) ||
        !ForEach(v, "functions", path, error, ReadFunction, &f.functions))
        return false;
    static_cast<std::vector<ExtensionFileDesc>*>(out)->push_back(std::move(f));
    return true;
}

// CheckObject comes first, so a null or a plain value in the array is reported as "must be an
// object" before a field is looked up.
bool ReadPackage(json_object* v, const std::string& path, void* out, std::string* error) {
    if (!CheckObject(v, path, {"name", "secondName", "thirdName", "files"}, error)) return false;
    ExtensionPackageDesc p;
    if (!ReadText(v, "name", path, true, &p.name, error) ||
        !ReadText(v, "secondName", path, false, &p.secondName, error) ||
        !ReadText(v, "thirdName", path, false, &p.thirdName, error) ||
        !ForEach(v, "files", path, error, ReadFile, &p.files))
        return false;
    static_cast<std::vector<ExtensionPackageDesc>*>(out)->push_back(std::move(p));
    return true;
}

// Gathers the packages and appends one chunk once they have been read; a failure leaves
// extraChunks unchanged. An empty array still appends a chunk, while leaving the section out does
// not. The folder argument is unnamed because no file is opened here; it stays in the signature
// that DescriptionJsonSection asks for.
bool ParseExtensions(json_object* value, const std::string&, GameDescription* desc, std::string* error) {
    if (!json_object_is_type(value, json_type_array)) return Fail(error, "extensions", "must be an array");
    std::vector<ExtensionPackageDesc> packages;
    for (size_t i = 0; i < json_object_array_length(value); ++i)
        if (!ReadPackage(json_object_array_get_idx(value, i), "extensions[" + std::to_string(i) + "]", &packages,
                         error))
            return false;
    desc->extraChunks.push_back(ExtensionChunk(std::move(packages)));
    return true;
}

}  // namespace

void DescriptionJsonExtensions_Register() { DescriptionJson_RegisterSection("extensions", ParseExtensions); }
