// Built-in argument getters and the scratch arena.
#include "engine/code/BuiltinArgs.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/NumberGrammar.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ValueConvert.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Turns elements of a script argument array into native values. The getters switch on the value's
// kind and take the numeric kinds directly; the real, float and integer ones pass what is left to
// ConvertedNumber, which handles digit-led strings and, through a replaceable hook, objects. A
// kind that no path accepts goes to TypeError, after which the getter returns its fallback.
// Arg_GetString renders non-string values as text and copies it into the scratch arena, a bump
// allocator whose pieces last until ScratchArena_Reset or ScratchArena_Free. The hook and the
// arena are plain globals with no locking.
int NoObjectToNumber(ScriptValue&, const ScriptValue&) { return 1; }
ArgObjectToNumberHook g_objectToNumber = NoObjectToNumber;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void TypeError(const ScriptValue& value, int n, const char* expecting) {
    Error_Runtime("%s argument %d incorrect type (%s) expecting a %s", g_CurrentBuiltinName, n + 1,
                  ScriptValue_KindName(value), expecting);
}

// Looks at the first byte alone. "12abc" passes and is left to the number grammar to turn into
// NaN, while "-5", ".5" and " 5" fail here and end as type errors in the getters.
bool StartsWithDigit(const ScriptValue& value) {
    const char* text = value.GetStringText();
    return text && *text >= '0' && *text <= '9';
}

double ObjectToNumber(const ScriptValue& value) {
    ScriptValue converted{};
    if (g_objectToNumber(converted, value) != 0) {
        // Released on failure too, as the hook may have written something before giving up.
        converted.Free();
        return kNaN;
    }
    // A hook that reports success but leaves another kind than a real still counts as NaN. The
    // number is taken out before the value is freed.
    const double d = converted.Kind() == kKindReal ? converted.real : kNaN;
    converted.Free();
    return d;
}

// The number a string or object argument converts to; whether the value is
// one of those that convert at all is in `converts`.
double ConvertedNumber(const ScriptValue& value, bool& converts) {
    // `converts` tells whether the value was eligible, not whether a number came out: "12abc"
    // gives NaN with true, "abc" gives 0 with false.
    converts = true;
    if (value.Kind() == kKindString && StartsWithDigit(value)) return Args_StringToNumber(value.GetStringText());
    if (value.Kind() == kKindObject) return ObjectToNumber(value);
    converts = false;
    return 0;
}

}  // namespace

ArgObjectToNumberHook Args_SetObjectToNumberHook(ArgObjectToNumberHook hook) {
    // The hook is never null, so ObjectToNumber calls it without a test. The previous one is
    // returned so that a caller can put it back.
    return std::exchange(g_objectToNumber, hook ? hook : NoObjectToNumber);
}

double Args_StringToNumber(const char* text) { return JS_StringToNumber(text); }

// ---------------------------------------------------------------------------
// Getters

namespace {

// The double of a value that the real-valued getters accept; false for the others.
bool RealOf(const ScriptValue& v, double& out) {
    switch (v.Kind()) {
        case kKindReal:
        // A bool keeps its number in the same field as a real.
        case kKindBool: out = v.real; return true;
        case kKindInt32: out = v.i32; return true;
        // Integers beyond 2^53 can lose their low digits here: 9007199254740993 becomes
        // 9007199254740992. Arg_GetInt64 returns such a value unchanged.
        case kKindInt64: out = static_cast<double>(v.i64); return true;
        default: break;
    }
    bool converts;
    out = ConvertedNumber(v, converts);
    return converts;
}

}  // namespace

double Arg_GetReal(const ScriptValue* args, int n) {
    double d;
    if (RealOf(args[n], d)) return d;
    TypeError(args[n], n, "Number (ZNGR)");
    return 0;
}

float Arg_GetFloat(const ScriptValue* args, int n) {
    double d;
    if (RealOf(args[n], d)) return static_cast<float>(d);
    TypeError(args[n], n, "Number (ZNGF)");
    return 0;
}

int32_t Arg_GetInt32(const ScriptValue* args, int n) {
    const ScriptValue& v = args[n];
    switch (v.Kind()) {
        case kKindReal:
        // Values outside the 32-bit range wrap instead of clamping: 4294967301.0 (2^32 + 5) reads
        // as 5.
        case kKindBool: return Real_ToInt64Low32(v.real);
        case kKindInt32: return v.i32;
        case kKindInt64: return Int64_Low32(v.i64);
        default: break;
    }
    bool converts;
    const double d = ConvertedNumber(v, converts);
    if (converts) {
        // Arg_GetUInt32 and Arg_GetInt64 pass a NaN on without this error. If the error call
        // returns, the NaN still goes through the conversion below.
        if (std::isnan(d)) {
            if (v.Kind() == kKindString) {
                Error_Runtime("%s argument %d unable to convert to integer from provided string (%s), result is nan",
                              g_CurrentBuiltinName, n + 1, v.GetStringText());
            } else {
                Error_Runtime("%s argument %d unable to convert to integer, result is nan", g_CurrentBuiltinName, n + 1);
            }
        }
        return Real_ToInt64Low32(d);
    }
    TypeError(v, n, "Number (ZNGI32)");
    return 0;
}

uint32_t Arg_GetUInt32(const ScriptValue* args, int n) {
    const ScriptValue& v = args[n];
    switch (v.Kind()) {
        case kKindReal:
        // The cast reinterprets the signed result, so -1.0 reads as 4294967295.
        case kKindBool: return static_cast<uint32_t>(Real_ToInt64Low32(v.real));
        case kKindInt32: return static_cast<uint32_t>(v.i32);
        case kKindInt64: return static_cast<uint32_t>(Int64_Low32(v.i64));
        default: break;
    }
    bool converts;
    const double d = ConvertedNumber(v, converts);
    if (converts) return static_cast<uint32_t>(Real_ToInt64Low32(d));
    TypeError(v, n, "Number (ZNGU32)");
    return 0;
}

int64_t Arg_GetInt64(const ScriptValue* args, int n) {
    const ScriptValue& v = args[n];
    switch (v.Kind()) {
        case kKindReal:
        case kKindBool: return Real_ToInt64(v.real);
        case kKindInt32: return v.i32;
        case kKindInt64: return v.i64;
        default: break;
    }
    bool converts;
    const double d = ConvertedNumber(v, converts);
    if (converts) return Real_ToInt64(d);
    TypeError(v, n, "Number");
    return 0;
}

bool Arg_GetBool(const ScriptValue* args, int n) {
    const ScriptValue& v = args[n];
    switch (v.Kind()) {
        // Each kind has its own test for true: a real must exceed 0.5, so 0.5 and -1.0 are false;
        // integers must be positive; a bool only has to differ from 0. Undefined is false without
        // an error, whereas strings and objects raise one.
        case kKindReal: return v.real > 0.5;
        case kKindBool: return v.real != 0.0;
        case kKindInt32: return v.i32 > 0;
        case kKindInt64: return v.i64 > 0;
        case kKindUndefined: return false;
        default: break;
    }
    TypeError(v, n, "Number (ZNGB)");
    return false;
}

intptr_t Arg_GetPtr(const ScriptValue* args, int n) {
    const ScriptValue& v = args[n];
    switch (v.Kind()) {
        case kKindReal: return Real_ToInt32(v.real);
        // Pointers keep their whole address on this platform, and so do 64-bit integers.
        case kKindPtr: return reinterpret_cast<intptr_t>(v.ptr);
        case kKindInt32: return v.i32;
        case kKindInt64: return static_cast<intptr_t>(v.i64);
        default: break;
    }
    TypeError(v, n, "Number or Pointer");
    return -1;
}

const char* Arg_GetString(const ScriptValue* args, int n) {
    const ScriptValue& v = args[n];
    switch (v.Kind()) {
        case kKindString: {
            const char* text = v.GetStringText();
            // Null text is replaced so that callers can use the result without a null test.
            return text ? text : String_Empty();
        }
        case kKindReal:
        case kKindBool:
        case kKindInt32:
        case kKindInt64:
        case kKindObject:
        case kKindArray: {
            size_t capacity = 16;
            char* start = static_cast<char*>(MM_ALLOC(capacity, true));
            char* cursor = start;
            ScriptValue_ToText(cursor, start, capacity, v);
            // Measured after the render, because cursor then marks the end of the text. The text
            // is not assumed to be terminated; the copy gets its own terminator.
            const size_t length = static_cast<size_t>(cursor - start);
            // There is always room for the terminator: 5 characters in a capacity of 16 take 16
            // bytes, 16 characters take 17.
            char* copy = static_cast<char*>(ScratchArena_Alloc(capacity > length ? capacity : length + 1));
            std::memcpy(copy, start, length);
            copy[length] = '\0';
            MM_FREE(start);
            return copy;
        }
        default: break;
    }
    TypeError(v, n, "String (ZNGS)");
    return String_Empty();
}

// ---------------------------------------------------------------------------
// Scratch arena

namespace {

// A block full at the time of a growth, kept until the next reset so that its
// pieces stay valid. The header sits at the front of the block.
struct RetiredBlock {
    RetiredBlock* previous;
};

struct ScratchArena {
    // The first usable byte, just past the block's header, not the address that was allocated.
    // `capacity` leaves the header out as well.
    char* start = nullptr;
    char* position = nullptr;
    size_t capacity = 0;
    RetiredBlock* retired = nullptr;
};
ScratchArena g_arena;

constexpr size_t kArenaMinimumBlock = 1024;

void FreeRetired() {
    RetiredBlock* block = g_arena.retired;
    while (block) {
        // The link lies inside the block, so it has to be read before the block is freed.
        RetiredBlock* previous = block->previous;
        MM_FREE(block);
        block = previous;
    }
    g_arena.retired = nullptr;
}

}  // namespace

void* ScratchArena_Alloc(size_t n) {
    // Both pointers are null before the first block, which gives 0. Pieces are packed without
    // alignment padding: after a 3-byte piece the next one starts at offset 3.
    const size_t used = static_cast<size_t>(g_arena.position - g_arena.start);
    if (g_arena.capacity < used + n) {
        size_t newCapacity = g_arena.capacity + g_arena.capacity / 2;
        // Sized as if the old contents had to fit too, although the new block starts empty. With
        // capacity 1024, 1000 used and 100 asked for, 1100 does not fit; the choice is between
        // 1536 and 1650, and 1650 wins.
        const size_t wanted = (used + n) + (used + n) / 2;
        if (wanted > newCapacity) newCapacity = wanted;
        if (newCapacity < kArenaMinimumBlock) newCapacity = kArenaMinimumBlock;
        // The full block is set aside, not moved: its pieces stay where they are.
        char* block = static_cast<char*>(MM_ALLOC(sizeof(RetiredBlock) + newCapacity, false));
        // The very first block has no predecessor to set aside.
        if (g_arena.start) {
            RetiredBlock* old = reinterpret_cast<RetiredBlock*>(g_arena.start - sizeof(RetiredBlock));
            old->previous = g_arena.retired;
            g_arena.retired = old;
        }
        g_arena.start = block + sizeof(RetiredBlock);
        g_arena.position = g_arena.start;
        g_arena.capacity = newCapacity;
    }
    void* piece = g_arena.position;
    g_arena.position += n;
    return piece;
}

void ScratchArena_Reset() {
    // Only the newest block is kept, and each growth makes it at least half as large again, so
    // repeated rounds of similar size come to fit in one block.
    FreeRetired();
    g_arena.position = g_arena.start;
}

size_t ScratchArena_Used() { return static_cast<size_t>(g_arena.position - g_arena.start); }
size_t ScratchArena_Capacity() { return g_arena.capacity; }

void ScratchArena_Free() {
    FreeRetired();
    // Steps back over the header to the address that was allocated.
    if (g_arena.start) MM_FREE(g_arena.start - sizeof(RetiredBlock));
    // With all fields back at their defaults the arena can be used again; the next request
    // allocates a new block.
    g_arena = ScratchArena{};
}
