// Value conversions, number parsing, value-to-text rendering and the value stream.
#include "engine/code/ValueConvert.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/NumberGrammar.h"
#include "engine/code/RuntimeError.h"
#include "engine/platform/MemoryManager.h"

namespace {

// A stack of trivially copyable frames: a few inline, more from the memory
// manager. Nested arrays are walked with it instead of the call stack, so a
// deeply nested value cannot exhaust the thread's stack.
template <typename T, int32_t kInline>
class FrameStack {
public:
    FrameStack() = default;
    ~FrameStack() {
        if (m_data != m_inline) MM_FREE(m_data);
    }
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;

    bool Empty() const { return m_size == 0; }
    T& Top() { return m_data[m_size - 1]; }
    void Pop() { --m_size; }
    // False when memory runs out; the stack is unchanged then.
    bool Push(const T& frame) {
        if (m_size == m_capacity) {
            const int32_t capacity = m_capacity * 2;
            auto* grown = static_cast<T*>(MM_ALLOC(sizeof(T) * static_cast<size_t>(capacity), false));
            if (!grown) return false;
            std::memcpy(static_cast<void*>(grown), m_data, sizeof(T) * static_cast<size_t>(m_size));
            if (m_data != m_inline) MM_FREE(m_data);
            m_data = grown;
            m_capacity = capacity;
        }
        m_data[m_size++] = frame;
        return true;
    }

private:
    T m_inline[kInline];
    T* m_data = m_inline;
    int32_t m_size = 0;
    int32_t m_capacity = kInline;
};

// ---------------------------------------------------------------------------
// Visit marks. A container being walked carries a fresh stamp in its visit
// mark and gets its previous mark back when the walk leaves it, so at rest
// every mark is what it was before (0 for a new array). A walk that began at
// stamp `start` finds a container on its own chain when the container's mark
// is non-zero and lies in [start, current stamp] (modulo 2^32, so the counter
// may wrap).

uint32_t g_visitCounter = 0;

uint32_t NextStamp() {
    if (++g_visitCounter == 0) ++g_visitCounter;
    return g_visitCounter;
}

bool OnChain(uint32_t mark, uint32_t start) { return mark != 0 && mark - start <= g_visitCounter - start; }

// ---------------------------------------------------------------------------
// Rendering state: the nesting depth of ScriptValue_ToText (a "toString" call
// may render again) and the stamp at which the outermost rendering began, so
// that a nested rendering still sees the containers further out.

uint32_t g_renderDepth = 0;
uint32_t g_renderStart = 0;

bool NoToString(ZNObjectBase*, ScriptValue&) { return false; }
ValueTextToStringHook g_toStringHook = NoToString;

// Objects whose "toString" is running, outermost first: the object side of the chain.
ZNObjectBase** g_objectChain = nullptr;
int32_t g_objectChainCount = 0;
int32_t g_objectChainCapacity = 0;

struct RenderScope {
    RenderScope() {
        const uint32_t stamp = NextStamp();
        if (g_renderDepth++ == 0) g_renderStart = stamp;
    }
    ~RenderScope() { --g_renderDepth; }
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;
};

struct TextTarget {
    char*& cursor;
    char*& start;
    size_t& capacity;

    void Append(const char* text, size_t length) { TextBuffer_Append(cursor, start, capacity, text, length); }
    template <size_t N>
    void Literal(const char (&text)[N]) {
        Append(text, N - 1);
    }
};

void AppendInt64(TextTarget& out, int64_t v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.Append(buf, static_cast<size_t>(r.ptr - buf));
}

void AppendReal(TextTarget& out, double d) {
    if (std::isnan(d)) {
        out.Literal("NaN");
        return;
    }
    const int64_t whole = Real_ToInt64(d);
    if (static_cast<double>(whole) == d) {
        AppendInt64(out, whole);
        return;
    }
    // Two decimals, rounded as the C formatter rounds; "inf" and "-inf" for infinities.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 2);
    out.Append(buf, static_cast<size_t>(r.ptr - buf));
}

void AppendPointer(TextTarget& out, const void* p) {
    // Every hexadecimal digit of the address, upper case, no prefix.
    static const char kDigits[] = "0123456789ABCDEF";
    char buf[2 * sizeof(uintptr_t)];
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    for (size_t k = sizeof buf; k-- > 0; v >>= 4) buf[k] = kDigits[v & 0xf];
    out.Append(buf, sizeof buf);
}

void RenderObject(TextTarget& out, ZNObjectBase* object) {
    if (!object) {
        out.Literal("null");
        return;
    }
    for (int32_t k = 0; k < g_objectChainCount; ++k) {
        if (g_objectChain[k] == object) return;  // its "toString" is already running
    }
    if (g_objectChainCount == g_objectChainCapacity) {
        const int32_t capacity = g_objectChainCapacity ? g_objectChainCapacity * 2 : 8;
        auto* grown = static_cast<ZNObjectBase**>(
            MM_REALLOC(g_objectChain, sizeof(ZNObjectBase*) * static_cast<size_t>(capacity)));
        if (!grown) return;
        g_objectChain = grown;
        g_objectChainCapacity = capacity;
    }
    g_objectChain[g_objectChainCount++] = object;
    ScriptValue result;
    result.bits = 0;
    result.flags = 0;
    result.kind = kKindUndefined;
    if (g_toStringHook(object, result)) {
        if (const char* text = result.GetStringText()) out.Append(text, std::strlen(text));
    }
    result.Free();
    --g_objectChainCount;
}

// Everything but arrays.
void RenderScalar(TextTarget& out, const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
            AppendReal(out, value.real);
            break;
        case kKindBool:
            if (value.real != 0.0) {
                out.Literal("1");
            } else {
                out.Literal("0");
            }
            break;
        case kKindString:
            if (const char* text = value.GetStringText()) out.Append(text, std::strlen(text));
            break;
        case kKindPtr:
            AppendPointer(out, value.ptr);
            break;
        case kKindInt32:
            AppendInt64(out, value.i32);
            break;
        case kKindInt64:
            AppendInt64(out, value.i64);
            break;
        case kKindUndefined:
            out.Literal("undefined");
            break;
        case kKindObject:
            RenderObject(out, value.obj);
            break;
        case kKindUnset:
            Error_Runtime("STRING argument is unset");
            break;
        default:
            break;  // vec3, vec4, vec44, accessor, null, iterator and unknown kinds render as nothing
    }
}

struct RenderFrame {
    ScriptArray* array;
    uint32_t savedMark;
    int32_t row;
    int32_t column;
    bool rowOpen;
};

// Each array on the walk holds a reference of its own: a "toString" called
// on the way may drop the script's last one.
bool EnterArray(FrameStack<RenderFrame, 16>& stack, ScriptArray* a) {
    if (!stack.Push(RenderFrame{a, a->visitMark, 0, 0, false})) return false;
    RefCount_Increment(a->refCount);
    a->visitMark = NextStamp();
    return true;
}

void LeaveArray(const RenderFrame& frame) {
    frame.array->visitMark = frame.savedMark;
    ScriptValue holder;
    holder.flags = 0;
    holder.kind = kKindArray;
    holder.arr = frame.array;
    holder.Free();
}

void RenderArray(TextTarget& out, ScriptArray* first) {
    out.Literal("{ ");
    FrameStack<RenderFrame, 16> stack;
    if (!first || OnChain(first->visitMark, g_renderStart) || !EnterArray(stack, first)) {
        out.Literal(" }");
        return;
    }
    while (!stack.Empty()) {
        RenderFrame& f = stack.Top();
        ScriptArray* a = f.array;
        // Rows and lengths are read afresh each time: a "toString" may have grown the array.
        if (f.row >= a->rowCount) {
            LeaveArray(f);
            stack.Pop();
            out.Literal(" }");
            continue;
        }
        if (!f.rowOpen) {
            out.Literal("{ ");
            f.rowOpen = true;
        }
        const ScriptArrayRow& row = a->rows[f.row];
        if (f.column >= row.length) {
            out.Literal(" }, ");
            ++f.row;
            f.column = 0;
            f.rowOpen = false;
            continue;
        }
        if (f.column > 0) out.Literal(",");
        const ScriptValue element = row.values[f.column++];
        if (element.Kind() != kKindArray) {
            RenderScalar(out, element);
            continue;
        }
        out.Literal("{ ");
        ScriptArray* inner = element.arr;
        if (!inner || OnChain(inner->visitMark, g_renderStart) || !EnterArray(stack, inner)) out.Literal(" }");
    }
}

// ---------------------------------------------------------------------------
// Number parsing helpers

bool EqualsIgnoringCase(const char* text, const char* lowerWord) {
    for (; *lowerWord; ++text, ++lowerWord) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *lowerWord) return false;
    }
    return *text == '\0';
}

const char* Printable(const char* text) { return text ? text : ""; }

}  // namespace

// ---------------------------------------------------------------------------
// Conversions

namespace {

// The error of a conversion from a kind that holds no number: arrays,
// undefined, unset and the rest, each with its own text.
void ReportNoNumber(const char* what, const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindArray:
            Error_Runtime("%s argument is array", what);
            break;
        case kKindUndefined:
            Error_Runtime("%s argument is undefined", what);
            break;
        case kKindUnset:
            Error_Runtime("%s argument is unset", what);
            break;
        default:
            Error_Runtime("%s argument incorrect type %d", what, static_cast<int>(value.Kind()));
            break;
    }
}

}  // namespace

double ScriptValue_ToRealSlow(const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindBool:
            return value.real;
        case kKindString: {
            const char* text = value.GetStringText();
            if (!text) return 0.0;
            double d;
            if (String_ParseReal(text, d)) return d;
            Error_Runtime("unable to convert string \"%s\" to number", text);
            return 0.0;
        }
        case kKindPtr:
            return static_cast<double>(reinterpret_cast<intptr_t>(value.ptr));
        case kKindInt32:
            return value.i32;
        case kKindInt64:
            return static_cast<double>(value.i64);
        default:
            ReportNoNumber("REAL", value);
            return 0.0;
    }
}

int32_t ScriptValue_ToInt32Slow(const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindBool:
            return Real_ToInt32(value.real);
        case kKindString: {
            const char* text = value.GetStringText();
            if (!text) return 0;
            int32_t v;
            if (String_ParseInt32(text, v)) return v;
            Error_Runtime("unable to convert string \"%s\" to integer", text);
            return 0;
        }
        case kKindPtr:
            return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value.ptr)));
        case kKindInt32:
            return value.i32;
        case kKindInt64:
            return Int64_Low32(value.i64);
        default:
            ReportNoNumber("I32", value);
            return 0;
    }
}

int64_t ScriptValue_ToInt64Slow(const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindBool:
            return Real_ToInt64(value.real);
        case kKindString: {
            const char* text = value.GetStringText();
            if (!text) return 0;
            int64_t v;
            if (String_ParseInt64(text, v)) return v;
            Error_Runtime("unable to convert string \"%s\" to int64", text);
            return 0;
        }
        case kKindPtr:
            return static_cast<int64_t>(reinterpret_cast<intptr_t>(value.ptr));
        case kKindInt32:
            return value.i32;
        case kKindInt64:
            return value.i64;
        case kKindArray:
            Error_Runtime("INT64 argument is array");
            return 0;
        case kKindUndefined:
            Error_Runtime("I64 argument is undefined");
            return 0;
        case kKindUnset:
            Error_Runtime("I64 argument is unset");
            return 0;
        default:
            Error_Runtime("I64 argument incorrect type %d", static_cast<int>(value.Kind()));
            return 0;
    }
}

bool ScriptValue_ToBool(const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindBool:
            return value.real > 0.5;
        case kKindString: {
            const char* text = value.GetStringText();
            if (!text) return false;
            bool b;
            if (String_ParseBool(text, b)) return b;
            Error_Runtime("unable to convert string \"%s\" to bool", text);
            return false;
        }
        case kKindInt32:
            return value.i32 > 0;
        case kKindInt64:
            return value.i64 > 0;
        case kKindUndefined:
            return false;
        case kKindArray:
            Error_Runtime("bool argument is array");
            return false;
        case kKindPtr:
            Error_Runtime("bool argument is ptr");
            return false;
        case kKindUnset:
            Error_Runtime("bool argument is unset");
            return false;
        default:
            Error_Runtime("bool argument incorrect type %d", static_cast<int>(value.Kind()));
            return false;
    }
}

intptr_t ScriptValue_ToPtr(const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindBool:
            return static_cast<intptr_t>(Real_ToInt64(value.real));
        case kKindString: {
            const char* text = value.GetStringText();
            if (!text) return 0;
            char* end;
            return static_cast<intptr_t>(String_ToULongLong(text, &end, 16));
        }
        case kKindPtr:
        case kKindObject:
            return reinterpret_cast<intptr_t>(value.ptr);
        case kKindInt32:
            return value.i32;
        case kKindInt64:
            return static_cast<intptr_t>(value.i64);
        default:
            ReportNoNumber("PTR", value);
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Number texts

bool String_ParseReal(const char* text, double& out) {
    if (!text) return false;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    // Only the plain decimal form: no "inf", "nan" or hexadecimal floats.
    const char* prefixEnd = String_DecimalPrefixEnd(text);
    if (prefixEnd == text) return false;
    char* end;
    const double d = String_ToDouble(text, &end);
    // The C conversion reads past a decimal prefix only into a hexadecimal
    // float after a lone 0 ("0x10"), so the prefix's value is that zero.
    out = end == prefixEnd ? d : (*text == '-' ? -0.0 : 0.0);
    return true;
}

bool String_ParseInt32(const char* text, int32_t& out) {
    if (!text) return false;
    char* end;
    const int32_t v = String_ToLong32(text, &end, 10);
    if (end == text) return false;
    out = v;
    return true;
}

bool String_ParseInt64(const char* text, int64_t& out) {
    if (!text) return false;
    char* end;
    const int64_t v = String_ToLongLong(text, &end, 10);
    if (end == text) return false;
    out = v;
    return true;
}

bool String_ParseBool(const char* text, bool& out) {
    if (!text) return false;
    double d;
    if (String_ParseReal(text, d)) {
        out = d > 0.5;
        return true;
    }
    if (EqualsIgnoringCase(text, "true")) {
        out = true;
        return true;
    }
    if (EqualsIgnoringCase(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

double String_ToRealChecked(const char* text, bool raise, bool& failed) {
    double d = 0.0;
    failed = !String_ParseReal(text, d);
    if (failed) {
        d = 0.0;
        if (raise) Error_Runtime("unable to convert string \"%s\" to float", Printable(text));
    }
    return d;
}

int64_t String_ToInt64Checked(const char* text, bool raise, bool& failed) {
    int64_t v = 0;
    failed = !String_ParseInt64(text, v);
    if (failed) {
        v = 0;
        if (raise) Error_Runtime("unable to convert string \"%s\" to int64", Printable(text));
    }
    return v;
}

bool String_ToBoolChecked(const char* text, bool raise, bool& failed) {
    bool b = false;
    failed = !String_ParseBool(text, b);
    if (failed) {
        b = false;
        if (raise) Error_Runtime("unable to convert string \"%s\" to bool", Printable(text));
    }
    return b;
}

// ---------------------------------------------------------------------------
// Text

void TextBuffer_Append(char*& cursor, char*& start, size_t& capacity, const char* text) {
    TextBuffer_Append(cursor, start, capacity, text, text ? std::strlen(text) : 0);
}

void TextBuffer_Append(char*& cursor, char*& start, size_t& capacity, const char* text, size_t length) {
    if (!start) {
        cursor = nullptr;
        capacity = 0;
    }
    const size_t used = start ? static_cast<size_t>(cursor - start) : 0;
    const size_t needed = used + length + 1;
    if (!start || needed > capacity) {
        size_t grownCapacity = capacity * 2;
        if (grownCapacity < needed + 1) grownCapacity = needed + 1;
        auto* grown = static_cast<char*>(MM_REALLOC(start, grownCapacity));
        if (!grown) return;  // out of memory: the text stays as it was
        start = grown;
        capacity = grownCapacity;
        cursor = start + used;
    }
    if (length) std::memcpy(cursor, text, length);
    cursor += length;
    *cursor = '\0';
}

void ScriptValue_ToText(char*& cursor, char*& start, size_t& capacity, const ScriptValue& value) {
    RenderScope scope;
    TextTarget out{cursor, start, capacity};
    if (value.Kind() == kKindArray) {
        RenderArray(out, value.arr);
    } else {
        RenderScalar(out, value);
    }
}

ValueTextToStringHook ValueText_SetToStringHook(ValueTextToStringHook hook) {
    return std::exchange(g_toStringHook, hook ? hook : NoToString);
}

// ---------------------------------------------------------------------------
// Value stream

namespace {

struct WriteFrame {
    const ScriptArray* array;
    uint32_t savedMark;
    int32_t row;
    int32_t column;
    bool rowStarted;
};

// Writes one value; an array that can be walked is pushed for the caller's loop.
void WriteValue(const ScriptValue& value, ValueStream& out, FrameStack<WriteFrame, 16>& stack, uint32_t start) {
    const uint32_t kind = value.Kind();
    out.WriteS32(static_cast<int32_t>(kind));
    switch (kind) {
        case kKindReal:
        case kKindBool:
            out.WriteF64(value.real);
            break;
        case kKindString:
            out.WriteString(value.GetStringText());
            break;
        case kKindArray: {
            // A missing array, and one met again inside itself, go as an empty
            // array: the reader always expects a row count.
            ScriptArray* a = value.arr;
            if (!a || OnChain(a->visitMark, start) || !stack.Push(WriteFrame{a, a->visitMark, 0, 0, false})) {
                out.WriteS32(0);
                break;
            }
            a->visitMark = NextStamp();
            out.WriteS32(a->rowCount);
            break;
        }
        case kKindPtr:
            out.WriteU64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value.ptr)));
            break;
        case kKindInt32:
            out.WriteS32(value.i32);
            break;
        case kKindInt64:
            out.WriteU64(static_cast<uint64_t>(value.i64));
            break;
        default:
            break;
    }
}

struct ReadFrame {
    ScriptArray* array;
    int32_t row;
    int32_t column;
    bool rowStarted;
};

// True when a count read from the stream can be real: every row and every
// value takes at least the four bytes of its first field.
bool PlausibleCount(int32_t count, const ValueStream& in) { return count >= 0 && count <= in.Remaining() / 4; }

// Reads one value into storage that holds nothing releasable; an array is
// pushed for the caller's loop to fill.
bool ReadValue(ScriptValue& dst, ValueStream& in, FrameStack<ReadFrame, 16>& stack) {
    int32_t kindWord;
    if (!in.ReadS32(kindWord)) return false;
    const uint32_t kind = static_cast<uint32_t>(kindWord) & kKindMask;
    switch (kind) {
        case kKindReal:
        case kKindBool: {
            double d;
            if (!in.ReadF64(d)) return false;
            dst.real = d;
            break;
        }
        case kKindString: {
            char* text = nullptr;
            if (!in.ReadString(text)) return false;
            dst.kind = kKindReal;  // nothing to release before the store
            dst.SetString(text);
            MM_FREE(text);
            return true;
        }
        case kKindArray: {
            int32_t rows;
            if (!in.ReadS32(rows) || !PlausibleCount(rows, in)) return false;
            ScriptArray* a = ScriptArray_Create(&dst);
            if (!a) return false;
            if (rows > 0) {
                a->rows = static_cast<ScriptArrayRow*>(MM_ALLOC(sizeof(ScriptArrayRow) * static_cast<size_t>(rows), true));
                if (a->rows) a->rowCount = rows;
            }
            dst.flags = 0;
            dst.kind = kKindArray;
            dst.arr = a;
            if (rows > 0 && !a->rows) return false;
            return stack.Push(ReadFrame{a, 0, 0, false});
        }
        case kKindPtr: {
            uint64_t v;
            if (!in.ReadU64(v)) return false;
            dst.ptr = reinterpret_cast<void*>(static_cast<uintptr_t>(v));
            break;
        }
        case kKindInt32: {
            int32_t v;
            if (!in.ReadS32(v)) return false;
            dst.i64 = v;
            break;
        }
        case kKindInt64: {
            uint64_t v;
            if (!in.ReadU64(v)) return false;
            dst.i64 = static_cast<int64_t>(v);
            break;
        }
        default:
            dst.bits = 0;
            break;
    }
    dst.flags = 0;
    dst.kind = kind;
    return true;
}

}  // namespace

void ScriptValue_Serialise(const ScriptValue& value, ValueStream& out) {
    FrameStack<WriteFrame, 16> stack;
    const uint32_t start = NextStamp();
    WriteValue(value, out, stack, start);
    while (!stack.Empty()) {
        WriteFrame& f = stack.Top();
        const ScriptArray* a = f.array;
        if (f.row >= a->rowCount) {
            const_cast<ScriptArray*>(a)->visitMark = f.savedMark;
            stack.Pop();
            continue;
        }
        const ScriptArrayRow& row = a->rows[f.row];
        if (!f.rowStarted) {
            out.WriteS32(row.length);
            f.rowStarted = true;
        }
        if (f.column >= row.length) {
            ++f.row;
            f.column = 0;
            f.rowStarted = false;
            continue;
        }
        WriteValue(row.values[f.column++], out, stack, start);  // may push: f is not used after this
    }
}

bool ScriptValue_Deserialise(ScriptValue& value, ValueStream& in) {
    value.SetUndefined();
    FrameStack<ReadFrame, 16> stack;
    if (!ReadValue(value, in, stack)) return false;
    while (!stack.Empty()) {
        ReadFrame& f = stack.Top();
        ScriptArray* a = f.array;
        if (f.row >= a->rowCount) {
            stack.Pop();
            continue;
        }
        ScriptArrayRow& row = a->rows[f.row];
        if (!f.rowStarted) {
            int32_t length;
            if (!in.ReadS32(length) || !PlausibleCount(length, in)) return false;
            if (length > 0) {
                // Cleared, so elements not yet read are real 0.
                row.values = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(length), true));
                if (!row.values) return false;
                row.length = length;
            }
            f.rowStarted = true;
        }
        if (f.column >= row.length) {
            ++f.row;
            f.column = 0;
            f.rowStarted = false;
            continue;
        }
        if (!ReadValue(row.values[f.column++], in, stack)) return false;  // may push: f is not used after this
    }
    return true;
}
