// JSON.parse and JSON.stringify of the object runtime.
#include "engine/javascript/Json.h"

#include <json-c/json.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/function/JsonConvert.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"

namespace {

// Owns a json-c tree until the scope ends, whichever way the routine leaves.
class JsonTree {
public:
    // Takes over one reference to the tree. A null tree is fine: json-c uses a null pointer for
    // JSON null, and json_object_put ignores it.
    explicit JsonTree(json_object* tree) : m_tree(tree) {}
    ~JsonTree() { json_object_put(m_tree); }
    // Two owners of one tree would each put the same reference, releasing it twice.
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;
    json_object* get() const { return m_tree; }

private:
    json_object* m_tree;
};

// An integer as parsed, in 64 bits: json-c keeps the ones above INT64_MAX unsigned.
double IntegerValue(json_object* value) {
    // The signed read saturates, so INT64_MAX means either exactly that value or something larger;
    // the unsigned read is right for both. 18446744073709551615 first reads as
    // 9223372036854775807, then as its full value, rounded to the nearest double.
    const int64_t signedValue = json_object_get_int64(value);
    if (signedValue == INT64_MAX) return static_cast<double>(json_object_get_uint64(value));
    return static_cast<double>(signedValue);
}

// Recurses through JS_FromJsonValue for each member, so nested objects and arrays are finished
// before they are added to their parent.
int ObjectFromJson(json_object* value, ScriptValue& out) {
    JS_InitOrdinaryObject(out);
    if (out.Kind() != kKindObject || !out.obj) return ConversionStatus_Done;
    ZNObjectBase* object = out.obj;
    jsrt::OwnerScope owner(object);  // held while its members are made
    json_object_iterator it = json_object_iter_begin(value);
    const json_object_iterator end = json_object_iter_end(value);
    for (; !json_object_iter_equal(&it, &end); json_object_iter_next(&it)) {
        jsrt::OwnedValue member;
        // One failed member fails the whole object: out goes back to unset so that no caller sees
        // a half-filled one, and the status travels up through every enclosing level.
        if (JS_FromJsonValue(json_object_iter_peek_value(&it), member.v) == ConversionStatus_Thrown) {
            out.InitUnset();
            return ConversionStatus_Thrown;
        }
        // Only a value that produced nothing is left out. JSON null became undefined, which is a
        // value, so {"a":null} still gets a member a.
        if (member.v.Kind() == kKindUnset) continue;
        const char* key = json_object_iter_peek_name(&it);
        // json-c has already merged repeated keys, the last one winning: {"a":1,"a":2} arrives
        // here as a single a of 2.
        object->AddValue(key ? key : "", member.v, kAttrAll);
    }
    return ConversionStatus_Done;
}

int ArrayFromJson(json_object* value, ScriptValue& out) {
    const size_t length = json_object_array_length(value);
    // Checked before anything is created, so an oversized array costs no allocation.
    if (static_cast<int64_t>(length) > kElementStoreMaxLength) {
        // More elements than an Array can hold.
        JS_ThrowRangeError("NoMessage");
        out.InitUnset();
        return ConversionStatus_Thrown;
    }
    JS_ArrayCreate(out, static_cast<int64_t>(length));
    // Elements are written to the Array's element store, not added as named members, so without a
    // store there is nothing to fill.
    ZNObjectBase* store = out.Kind() == kKindObject ? JS_ElementStoreOf(out.obj) : nullptr;
    if (!store) {
        out.InitUnset();
        // With no exception pending this counts as done with an unset value: an enclosing object
        // then skips the member, and an enclosing array stores undefined.
        return JS_ExceptionPending ? ConversionStatus_Thrown : ConversionStatus_Done;
    }
    jsrt::OwnerScope owner(out.obj);  // held while its elements are made
    for (size_t i = 0; i < length; ++i) {
        jsrt::OwnedValue element;
        if (JS_FromJsonValue(json_object_array_get_idx(value, i), element.v) == ConversionStatus_Thrown) {
            out.InitUnset();
            return ConversionStatus_Thrown;
        }
        // An array cannot skip an element as an object skips a member, since later elements would
        // no longer match their index; undefined fills the place.
        if (element.v.Kind() == kKindUnset) element.v.SetUndefined();
        // Only the attribute bits are replaced; the other flag bits of the value are kept.
        element.v.flags = (element.v.flags & ~kAttrMask) | kAttrHidden;  // not listed by for-in
        if (!ElementStore_Set(store, static_cast<uint32_t>(i), element.v)) {
            out.InitUnset();
            return ConversionStatus_Thrown;
        }
    }
    return ConversionStatus_Done;
}

}  // namespace

// Unset comes first because out may be raw storage and the default case writes nothing more. A
// null pointer has the type json_type_null, so a null tree or element becomes undefined.
int JS_FromJsonValue(json_object* value, ScriptValue& out) {
    out.InitUnset();
    switch (json_object_get_type(value)) {
        case json_type_null: out.SetUndefined(); return ConversionStatus_Done;
        case json_type_boolean: out.SetReal(json_object_get_boolean(value) ? 1.0 : 0.0); return ConversionStatus_Done;
        case json_type_double: out.SetReal(json_object_get_double(value)); return ConversionStatus_Done;
        case json_type_int: out.SetReal(IntegerValue(value)); return ConversionStatus_Done;
        case json_type_string: out.SetNewString(json_object_get_string(value)); return ConversionStatus_Done;
        case json_type_object: return ObjectFromJson(value, out);
        case json_type_array: return ArrayFromJson(value, out);
        default: return ConversionStatus_Done;
    }
}

// Converts the argument to text, parses it into a json-c tree and builds runtime values from that.
// The result is assigned to out only at the end, so each path that throws leaves out as the caller
// passed it.
void JS_JSON_parse(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue argument;
    argument.InitUnset();
    if (argc > 0 && args) argument = args[0];
    else argument.SetUndefined();

    jsrt::OwnedValue text;
    const int status = JS_ToString(text.v, argument);
    // The conversion has already raised its own exception; throwing again here would replace it.
    if (status == ConversionStatus_Thrown) return;
    if (status != ConversionStatus_Done || text.v.Kind() != kKindString) {
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    const char* source = text.v.GetStringText();
    if (!source) source = "";
    const size_t length = std::strlen(source);
    // The tokener takes its length as an int, and the terminating NUL is counted too, so length +
    // 1 must still fit.
    if (length >= static_cast<size_t>(INT_MAX)) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }

    json_tokener* tokener = json_tokener_new();
    if (!tokener) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    // The terminating NUL is parsed too: it is what ends a bare number or word.
    JsonTree tree(json_tokener_parse_ex(tokener, source, static_cast<int>(length) + 1));
    // A null tree is JSON null, not a failure.
    const bool failed = json_tokener_get_error(tokener) != json_tokener_success;
    // The error and the end position live in the tokener, so both are read before it is freed. The
    // tree is a separate reference and outlives it.
    const size_t offset = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);

    // Tested before the failure flag, because the tokener can succeed and still leave text behind:
    // "{} x" parses as an object but stops at position 3 of 4. Malformed input that stops early
    // gets the same message with its position.
    if (offset < length) {
        char message[96];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                      static_cast<int>(offset));
        JS_ThrowSyntaxError(message);
        return;
    }
    // Left for input that ran out too soon: "[1" is read to its end, so the offset equals the
    // length and only the error tells that it failed.
    if (failed) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    jsrt::OwnedValue result;
    if (JS_FromJsonValue(tree.get(), result.v) == ConversionStatus_Thrown) return;
    if (result.v.Kind() != kKindUnset) out.Assign(result.v);
}

void JS_JSON_stringify(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue argument;
    argument.InitUnset();
    if (argc > 0 && args) argument = args[0];
    else argument.SetUndefined();
    // JsonTree puts the tree when the routine ends, so the conversion must hand over a reference
    // of its own.
    JsonTree tree(JsonEncode_Value(argument));
    // The text belongs to the tree and goes with it, so it is read while the tree is still held. A
    // null tree prints as "null".
    out.SetString(json_object_to_json_string(tree.get()));
}

// Fills the object completely before the global object refers to it. If the object cannot be made,
// the step ends quietly and no JSON name is added.
void JS_InitJSON() {
    ScriptValue made;
    made.InitUnset();
    JS_InitOrdinaryObject(made);
    if (made.Kind() != kKindObject || !made.obj) return;
    ZNObjectBase* json = made.obj;
    json->className = "JSON";
    jsrt::OwnerScope owner(json);  // held until the global object refers to it
    JS_AddNativeFunction(json, "parse", JS_JSON_parse, 0, kAttrHidden);
    JS_AddNativeFunction(json, "stringify", JS_JSON_stringify, 0, kAttrHidden);
    // The global object must exist before this step runs; without it the finished object is
    // attached to nothing.
    if (JS_GlobalObject) JS_GlobalObject->AddObject("JSON", json, 0);
}
