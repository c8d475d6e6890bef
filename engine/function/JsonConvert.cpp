// json_decode and json_encode: JSON text to trees of maps and lists and back.
#include "engine/function/JsonConvert.h"

#include <json-c/json.h>
#include <json-c/printbuf.h>
#include <locale.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"

namespace {

// ---------------------------------------------------------------------------
// Number texts in the "C" locale (NumericLocaleScope: the process locale is
// never switched; a thread may still run under a locale of its own).

// Reals print as "%lf" (2 is 2.000000). json-c's own double printer cuts its
// text at 127 bytes, which turns a real above about 1e120 into a different,
// smaller number; this one keeps every digit. NaN and the infinities keep
// json-c's words.
int PrintReal(json_object* jso, printbuf* pb, int, int) {
    const double d = json_object_get_double(jso);
    // The longest "%f" text of a double: 309 digits, a sign, a point and six decimals.
    char text[352];
    int n;
    if (std::isnan(d)) {
        n = std::snprintf(text, sizeof text, "NaN");
    } else if (std::isinf(d)) {
        n = std::snprintf(text, sizeof text, "%s", d > 0 ? "Infinity" : "-Infinity");
    } else {
        NumericLocaleScope scope;
        n = std::snprintf(text, sizeof text, "%lf", d);
    }
    if (n < 0) return -1;
    if (n >= static_cast<int>(sizeof text)) n = static_cast<int>(sizeof text) - 1;
    return printbuf_memappend(pb, text, n);
}

json_object* NewReal(double d) {
    json_object* o = json_object_new_double(d);
    if (o) json_object_set_serializer(o, PrintReal, nullptr, nullptr);
    return o;
}

// ---------------------------------------------------------------------------
// The structures on the path being encoded (per thread: encoding runs on any
// thread that saves a map).

struct EncodePath {
    const void* nodes[kJsonMaxDepth];
    int depth = 0;
};
thread_local EncodePath t_path;

// Enters a structure or array; false (nothing entered) when it is already on
// the path or the path is as deep as allowed.
class PathStep {
public:
    explicit PathStep(const void* node) {
        EncodePath& path = t_path;
        if (path.depth >= kJsonMaxDepth) return;
        for (int i = 0; i < path.depth; ++i)
            if (path.nodes[i] == node) return;
        path.nodes[path.depth++] = node;
        m_entered = true;
    }
    ~PathStep() {
        if (m_entered) --t_path.depth;
    }
    PathStep(const PathStep&) = delete;
    PathStep& operator=(const PathStep&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool m_entered = false;
};

json_object* MapObject(const CDS_HashMap* map);
json_object* ListArray(const CDS_List* list);

json_object* DefaultObjectExport(const ScriptValue&) { return nullptr; }
JsonObjectExportHook g_objectExport = DefaultObjectExport;

// The structure a marked value names, as JSON; null when it names nothing.
json_object* MarkedValue(const ScriptValue& value) {
    int32_t handle = -1;
    if (!DsValue_HandleOf(value, &handle)) return nullptr;
    if (value.kind & kDsMarkMap) {
        const auto* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
        return map ? MapObject(map) : nullptr;
    }
    const auto* list = DsTable_Get<CDS_List>(kDsTypeList, handle);
    return list ? ListArray(list) : nullptr;
}

json_object* ValueToJson(const ScriptValue& value) {
    if (value.kind & (kDsMarkMap | kDsMarkList)) return MarkedValue(value);
    switch (value.Kind()) {
    case kKindReal:
        return NewReal(value.real);
    case kKindString: {
        const SharedString* s = value.str;
        if (!s || !s->text) return json_object_new_string("");
        return json_object_new_string_len(s->text, s->length);
    }
    case kKindArray:
        return Json_FromArray(value);
    case kKindPtr: {
        char text[32];
        std::snprintf(text, sizeof text, "%p", value.ptr);
        return json_object_new_string(text);
    }
    case kKindObject:
        return value.obj ? g_objectExport(value) : nullptr;
    case kKindInt32:
    case kKindInt64:
        // Integers travel as their low 32 bits.
        return json_object_new_int(static_cast<int32_t>(static_cast<uint32_t>(value.i64)));
    case kKindBool:
        return json_object_new_boolean(value.real != 0.0);
    default:
        return nullptr;  // undefined and every other kind
    }
}

json_object* MapObject(const CDS_HashMap* map) {
    PathStep step(map);
    if (!step.Entered()) return nullptr;
    json_object* object = json_object_new_object();
    if (!object) return nullptr;
    for (const DsMapNode* node = map->FirstNode(); node; node = map->NextNode(node)) {
        const ScriptValue& key = node->entry.key;
        json_object* member = ValueToJson(node->entry.value);
        if (key.Kind() == kKindString) {
            const char* text = key.GetStringText();
            json_object_object_add(object, text ? text : "", member);
        } else {
            char* start = nullptr;
            char* cursor = nullptr;
            size_t capacity = 0;
            ScriptValue_ToText(cursor, start, capacity, key);
            json_object_object_add(object, start ? start : "", member);
            MM_FREE(start);
        }
    }
    return object;
}

json_object* ListArray(const CDS_List* list) {
    PathStep step(list);
    if (!step.Entered()) return nullptr;
    json_object* array = json_object_new_array();
    if (!array) return nullptr;
    const int32_t n = list->Size();
    for (int32_t i = 0; i < n; ++i) json_object_array_add(array, ValueToJson(*list->GetItem(i)));
    return array;
}

// ---------------------------------------------------------------------------
// Decoding

// The script value of one JSON member or entry: nested objects and arrays
// become marked handles; false when the value could not be made (out of
// memory), so nothing is stored.
bool JsonToValue(json_object* value, ScriptValue& out) {
    switch (json_object_get_type(value)) {
    case json_type_object: {
        const int32_t h = Json_ToMap(value);
        if (h < 0) return false;
        out.SetReal(h);
        out.kind = kKindReal | kDsMarkMap;
        return true;
    }
    case json_type_array: {
        const int32_t h = Json_ToList(value, nullptr);
        if (h < 0) return false;
        out.SetReal(h);
        out.kind = kKindReal | kDsMarkList;
        return true;
    }
    default:
        Json_ScalarToValue(value, out);
        return true;
    }
}

// Adds the object's members to the map in the parsed order; null members are
// left out, keys already in the map keep their values.
void AddMembers(CDS_HashMap* map, json_object* object) {
    json_object_iterator it = json_object_iter_begin(object);
    const json_object_iterator end = json_object_iter_end(object);
    for (; !json_object_iter_equal(&it, &end); json_object_iter_next(&it)) {
        json_object* member = json_object_iter_peek_value(&it);
        if (!member) continue;
        ScriptValue key{};
        key.SetNewString(json_object_iter_peek_name(&it));
        ScriptValue value{};
        value.SetUndefined();
        if (JsonToValue(member, value)) {
            // A nested structure the map did not take would be left without an owner.
            if (!map->Add(key, value)) DsValue_DestroyOwned(value);
        }
        value.Free();
        key.Free();
    }
}

// A memory-manager text made with the format in the "C" locale; null when
// memory runs out.
[[gnu::format(printf, 1, 2)]] char* FormatText(const char* format, ...) {
    NumericLocaleScope scope;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    char* text = nullptr;
    if (n >= 0) {
        text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(n) + 1, false));
        if (text) std::vsnprintf(text, static_cast<size_t>(n) + 1, format, again);
    }
    va_end(again);
    return text;
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

// json-c reads an integer too wide for 64 bits as the nearest 64-bit limit,
// but integers are read as doubles. Calls at(end) after each integer of 19 or
// more digits outside strings and comments: written there, "e0" makes it a
// real that reads as the double its digits name (narrower integers read as
// the same double either way). Returns how many it found.
template <typename At>
size_t ForEachWideInteger(const char* text, At&& at) {
    size_t found = 0;
    size_t i = 0;
    while (text[i] != 0) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            for (++i; text[i] != 0 && text[i] != c; ++i)
                if (text[i] == '\\' && text[i + 1] != 0) ++i;
            if (text[i] != 0) ++i;
        } else if (c == '/' && text[i + 1] == '*') {
            const char* end = std::strstr(text + i + 2, "*/");
            i = end ? static_cast<size_t>(end - text) + 2 : std::strlen(text);
        } else if (c == '/' && text[i + 1] == '/') {
            while (text[i] != 0 && text[i] != '\n') ++i;
        } else if ((IsDigit(c) || (c == '-' && IsDigit(text[i + 1]))) && (i == 0 || !IsWordChar(text[i - 1]))) {
            if (c == '-') ++i;
            const size_t first = i;
            while (IsDigit(text[i])) ++i;
            const char next = text[i];
            if (next == '.' || next == 'e' || next == 'E') {
                while (IsDigit(text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E' || text[i] == '+' ||
                       text[i] == '-')
                    ++i;
            } else if (i - first >= 19) {
                at(i);
                ++found;
            }
        } else {
            ++i;
        }
    }
    return found;
}

json_object* ParseJson(const char* text) {
    const size_t wide = ForEachWideInteger(text, [](size_t) {});
    if (wide == 0) return json_tokener_parse(text);
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MM_ALLOC(length + 2 * wide + 1, false));
    if (!copy) return nullptr;
    size_t from = 0;
    size_t to = 0;
    ForEachWideInteger(text, [&](size_t end) {
        std::memcpy(copy + to, text + from, end - from);
        to += end - from;
        copy[to++] = 'e';
        copy[to++] = '0';
        from = end;
    });
    std::memcpy(copy + to, text + from, length - from + 1);
    json_object* parsed = json_tokener_parse(copy);
    MM_FREE(copy);
    return parsed;
}

// The map json_decode makes of an object parsed from the text; -1 when the
// text does not parse to an object.
int32_t ParseToMap(const char* text) {
    json_object* parsed = ParseJson(text);
    if (!parsed) return -1;
    const int32_t h = json_object_is_type(parsed, json_type_object) ? Json_ToMap(parsed) : -1;
    json_object_put(parsed);
    return h;
}

}  // namespace

// ===========================================================================
// Encoding

JsonObjectExportHook JsonEncode_SetObjectExporter(JsonObjectExportHook hook) {
    JsonObjectExportHook previous = g_objectExport == DefaultObjectExport ? nullptr : g_objectExport;
    g_objectExport = hook ? hook : DefaultObjectExport;
    return previous;
}

json_object* JsonEncode_Value(const ScriptValue& value) {
    MutexLock lock(DsMutex);
    return ValueToJson(value);
}

json_object* Json_FromMap(const CDS_HashMap* map) { return map ? MapObject(map) : nullptr; }

json_object* Json_FromList(const CDS_List* list) { return list ? ListArray(list) : nullptr; }

json_object* Json_FromArray(const ScriptValue& arrayValue) {
    const ScriptArray* array = arrayValue.Kind() == kKindArray ? arrayValue.arr : nullptr;
    if (!array) return json_object_new_array();
    PathStep step(array);
    if (!step.Entered()) return nullptr;
    json_object* out = json_object_new_array();
    if (!out) return nullptr;
    for (int32_t r = 0; r < array->rowCount; ++r) {
        const ScriptArrayRow& row = array->rows[r];
        for (int32_t i = 0; i < row.length; ++i) json_object_array_add(out, ValueToJson(row.values[i]));
    }
    return out;
}

char* Json_EncodeMap(int32_t handle) {
    MutexLock lock(DsMutex);
    const auto* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
    if (!map) return nullptr;
    json_object* object = MapObject(map);
    // The map itself is never on a path yet, so only memory can fail here.
    char* text = String_Duplicate(object ? json_object_to_json_string(object) : "{ }");
    json_object_put(object);
    return text;
}

void Json_MapToText(int32_t handle, char** holder) {
    if (!holder) return;
    char* text = Json_EncodeMap(handle);
    if (!text) return;
    MM_FREE(*holder);
    *holder = text;
}

// ===========================================================================
// Decoding

void Json_ScalarToValue(json_object* value, ScriptValue& out) {
    switch (json_object_get_type(value)) {
    case json_type_null:
        out.SetUndefined();
        break;
    case json_type_boolean:
        out.SetReal(json_object_get_boolean(value) ? 1.0 : 0.0);
        break;
    case json_type_double:
    case json_type_int:
        // Integers are read as doubles too.
        out.SetReal(json_object_get_double(value));
        break;
    case json_type_string:
        out.SetString(json_object_get_string(value));
        break;
    default:
        break;  // objects and arrays are not scalars
    }
}

int32_t Json_ToMap(json_object* object) {
    if (!json_object_is_type(object, json_type_object)) return -1;
    MutexLock lock(DsMutex);
    auto* map = new CDS_HashMap();
    if (!map) return -1;
    AddMembers(map, object);
    // The map takes its slot after the structures nested in it.
    return DsTable(kDsTypeMap).Add(map);
}

int32_t Json_ToList(json_object* value, const char* key) {
    json_object* array = value;
    if (key && !(json_object_is_type(value, json_type_object) && json_object_object_get_ex(value, key, &array)))
        array = nullptr;
    MutexLock lock(DsMutex);
    auto* list = new CDS_List();
    if (!list) return -1;
    if (json_object_is_type(array, json_type_array)) {
        const size_t n = json_object_array_length(array);
        for (size_t i = 0; i < n; ++i) {
            json_object* element = json_object_array_get_idx(array, i);
            ScriptValue item{};
            item.SetUndefined();
            if (!element || JsonToValue(element, item)) list->Add(item);
            item.Free();
        }
    }
    return DsTable(kDsTypeList).Add(list);
}

int32_t Json_Decode(const char* text) {
    if (!text) text = "";
    // A UTF-8 byte-order mark is not part of the JSON.
    if (std::strlen(text) > 2 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text += 3;

    const size_t length = std::strlen(text);
    size_t first = 0;
    while (first < length && IsJsonSpace(text[first])) ++first;
    size_t last = length;
    while (last > first && IsJsonSpace(text[last - 1])) --last;
    const char open = first < last ? text[first] : '\0';
    const char close = first < last ? text[last - 1] : '\0';

    char* wrapped = nullptr;
    const char* parsed = text;
    if (!(open == '{' && close == '}')) {
        wrapped = (open == '[' && close == ']') ? FormatText("{ \"default\" : %s }", text)
                                                : FormatText("{ \"default\" : \"%s\" }", text);
        if (!wrapped) return -1;
        parsed = wrapped;
    }
    int32_t h = ParseToMap(parsed);
    if (h < 0) {
        // What did not parse is tried once more as a string under "default".
        char* again = FormatText("{ \"default\" : \"%s\" }", parsed);
        if (again) h = ParseToMap(again);
        MM_FREE(again);
    }
    MM_FREE(wrapped);
    return h;
}

int32_t Json_DecodeNumber(double number) {
    char* text = FormatText("{ \"default\" : \"%.2f\" }", number);
    if (!text) return -1;
    const int32_t h = Json_Decode(text);
    MM_FREE(text);
    return h;
}

int32_t Json_TextToMap(const char* text, int32_t handle) {
    if (!text) return -1;
    json_object* parsed = ParseJson(text);
    if (!parsed) return -1;
    int32_t result = -1;
    if (json_object_is_type(parsed, json_type_object)) {
        if (handle < 0) {
            result = Json_ToMap(parsed);
        } else {
            MutexLock lock(DsMutex);
            if (auto* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle)) AddMembers(map, parsed);
        }
    }
    json_object_put(parsed);
    return result;
}

// ===========================================================================
// Built-ins

void F_JsonDecode(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    int32_t h;
    if (args[0].Kind() == kKindString) {
        h = Json_Decode(args[0].GetStringText());
    } else {
        h = Json_DecodeNumber(Arg_GetReal(args, 0));
    }
    result.SetReal(h);
}

void F_JsonEncode(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetString("");
    char* text = Json_EncodeMap(Arg_GetInt32(args, 0));
    if (!text) return;
    result.SetString(text);
    MM_FREE(text);
}
