// Watch and condition code from the debugging tool: the body is read with
// every count, length and offset held against the request, linked against
// this game's names, checked like any block from a file, and run on the
// stopped frame's self, other and locals with errors recorded, not shown.
#include "engine/debugger/DebugCode.h"

#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/VariableNames.h"
#include "engine/debugger/DebugGamePackets.h"
#include "engine/debugger/DebugRequestReader.h"
#include "engine/debugger/DebugWriters.h"
#include "engine/debugger/Debugger.h"
#include "engine/javascript/Exceptions.h"
#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/Instruction.h"
#include "engine/vm/VMDebug.h"
#include "engine/vm/VMState.h"
#include "engine/vm/Validate.h"

namespace {

constexpr const char* kUnableToEvaluate = "Unable to evaluate";
// What an end mark turns the word before it into.
constexpr uint32_t kEndMarkWord = 0xC0070000u;

// The texts of the code being run (push.ds), or null.
const DebugCode* g_runningTexts = nullptr;
// Self and other when no code was running where the game stopped.
CInstance* g_spareInstance = nullptr;

using Reader = DebugRequestReader;

enum class BodyRead {
    kLinked,   // ready to run
    kRefused,  // read whole, but it cannot run (bad offset, invalid block)
    kShort,    // runs past the request
};

// A 32-bit patch at byte `at` of the words, when the whole word lies inside.
bool PatchWord(uint8_t* words, uint32_t size, uint64_t at, uint32_t (*change)(uint32_t, uint32_t), uint32_t arg) {
    if (at > size || size - at < 4) return false;
    uint8_t* p = words + at;
    const uint32_t word = change(VM_ReadU32(p), arg);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(word >> (8 * i));
    return true;
}
uint32_t SetVariableId(uint32_t word, uint32_t id) { return (word & ~kVarRefIdMask) | (id & kVarRefIdMask); }
uint32_t Replace(uint32_t, uint32_t value) { return value; }

// A break word with code 0 stands for a breakpoint the debugger patched in;
// code that carries one of its own would find no saved word to run in its
// place and enter the break again for ever.
bool HoldsBreakWord(const uint8_t* words, int32_t size) {
    for (int32_t at = 0; at + 4 <= size;) {
        const uint32_t word = VM_ReadU32(words + at);
        if (VM_Opcode(word) == VMOp_Break && (word & 0xFFFF) == 0) return true;
        at += VM_InstructionLength(word);
    }
    return false;
}

void FreeTexts(char** texts, int32_t count) {
    if (!texts) return;
    for (int32_t i = 0; i < count; ++i) MM_FREE(texts[i]);
    MM_FREE(texts);
}

// Reads the body of the "compiled code" table and links it. The reader ends
// past the body unless it ran short. Nothing is kept unless linked.
BodyRead ReadBody(Reader& r, DebugCode* out) {
    *out = DebugCode{};
    uint32_t size = 0;
    if (!r.U32(&size) || size > r.Left() || size > static_cast<uint32_t>(INT32_MAX)) return BodyRead::kShort;
    auto* words = static_cast<uint8_t*>(MM_ALLOC(size > 0 ? size : 4, false));
    if (!words) return BodyRead::kShort;
    if (size > 0) std::memcpy(words, r.data + r.at, size);
    r.Advance(size);
    bool sound = true;
    char** texts = nullptr;
    uint32_t textCount = 0;
    auto fail = [&](BodyRead how) {
        MM_FREE(words);
        FreeTexts(texts, static_cast<int32_t>(textCount));
        return how;
    };

    // Variable references: the id goes into the low 28 bits of the operand.
    uint32_t count = 0;
    if (!r.U32(&count)) return fail(BodyRead::kShort);
    for (uint32_t i = 0; i < count; ++i) {
        char* name = r.Text();
        uint32_t uses = 0;
        if (!name || !r.U32(&uses)) {
            MM_FREE(name);
            return fail(BodyRead::kShort);
        }
        for (uint32_t u = 0; u < uses; ++u) {
            uint32_t kind = 0, offset = 0;
            if (!r.U32(&kind) || !r.U32(&offset)) {
                MM_FREE(name);
                return fail(BodyRead::kShort);
            }
            const int32_t id = Variable_FindForDebugger(name, static_cast<int32_t>(kind));
            sound &= PatchWord(words, size, uint64_t{offset} + 4, SetVariableId, static_cast<uint32_t>(id));
        }
        MM_FREE(name);
    }

    // Function references: the operand becomes the call index (-1 when the
    // name is unknown: the call reports it).
    if (!r.U32(&count)) return fail(BodyRead::kShort);
    for (uint32_t i = 0; i < count; ++i) {
        char* name = r.Text();
        uint32_t uses = 0;
        if (!name || !r.U32(&uses)) {
            MM_FREE(name);
            return fail(BodyRead::kShort);
        }
        int index = -1;
        if (!Function_FindIndex(name, &index)) index = -1;
        MM_FREE(name);
        for (uint32_t u = 0; u < uses; ++u) {
            uint32_t offset = 0;
            if (!r.U32(&offset)) return fail(BodyRead::kShort);
            sound &= PatchWord(words, size, uint64_t{offset} + 4, Replace, static_cast<uint32_t>(index));
        }
    }

    // Texts: kept while the code runs. Each takes at least its 4 length
    // bytes, so a count beyond the bytes left is short before anything is made.
    if (!r.U32(&textCount)) return fail(BodyRead::kShort);
    if (textCount > r.Left() / 4) {
        textCount = 0;
        return fail(BodyRead::kShort);
    }
    if (textCount > 0) {
        texts = static_cast<char**>(MM_ALLOC(sizeof(char*) * textCount, true));
        if (!texts) {
            textCount = 0;
            return fail(BodyRead::kShort);
        }
        for (uint32_t i = 0; i < textCount; ++i) {
            texts[i] = r.Text();
            if (!texts[i]) return fail(BodyRead::kShort);
        }
    }

    // End marks: the word before the offset.
    if (!r.U32(&count)) return fail(BodyRead::kShort);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        if (!r.U32(&offset)) return fail(BodyRead::kShort);
        sound &= offset >= 4 && PatchWord(words, size, uint64_t{offset} - 4, Replace, kEndMarkWord);
    }

    if (!sound) return fail(BodyRead::kRefused);
    char message[256];
    if (!VM_ValidateBlock("watch", words, static_cast<int32_t>(size), message, sizeof message) ||
        HoldsBreakWord(words, static_cast<int32_t>(size)))
        return fail(BodyRead::kRefused);

    auto* buffer = new VMBuffer;
    buffer->code = words;
    buffer->size = static_cast<int32_t>(size);
    out->buffer = buffer;
    out->texts = texts;
    out->textCount = static_cast<int32_t>(textCount);
    return BodyRead::kLinked;
}

// The locals' slot 0 holds the arguments object of the code that owns them;
// the run stores what it is given there, so it is given what is there.
ZNObjectBase* ArgumentsOf(ZNObjectBase* locals) {
    if (!locals) return nullptr;
    const ScriptValue* slot = locals->slots && locals->ArrayLength() > 0 ? &locals->slots[0] : locals->FindSlot(0);
    return slot && slot->Kind() == kKindObject ? slot->obj : nullptr;
}

// Runs linked code; true when it raised an error (the value is then unset).
bool RunLinked(DebugCode* code, ScriptValue* out) {
    if (!code || !code->buffer) return true;
    if (!g_spareInstance) g_spareInstance = new CInstance(0.0f, 0.0f, 0, -1, false);

    VMFrame* const stopped = g_VMCurrentFrame;
    VMExecContext* const stoppedContext = g_VMCurrentContext;
    CInstance* self = stopped ? stopped->self : g_spareInstance;
    CInstance* other = stopped ? stopped->other : g_spareInstance;
    ZNObjectBase* locals = stopped ? stopped->locals : nullptr;

    // Errors are recorded, a step in progress waits, and a throw the code
    // does not catch ends at its own run: the stopped frames are not linked
    // to it, so nothing unwinds them.
    const bool savedEvaluating = g_DebuggerEvaluating;
    const bool savedRaised = g_ErrorRaised;
    const bool savedSeen = g_VMErrorSeen;
    const VMStepState savedStep = g_VMStepState;
    const DebugCode* const savedTexts = g_runningTexts;
    const uint8_t savedPending = JS_ExceptionPending;
    const uint8_t savedUnwinding = JS_Unwinding;
    VMExecContext* const savedHandler = JS_HandlerContext;
    ScriptValue* const savedUnwoundTop = JS_UnwoundStackTop;
    const ScriptValue savedException = JS_PendingException;  // its reference moves here
    JS_PendingException.InitUnset();
    JS_PendingException.SetUndefined();
    JS_ExceptionPending = 0;
    JS_Unwinding = 0;
    JS_HandlerContext = nullptr;

    g_DebuggerEvaluating = true;
    g_ErrorRaised = false;
    g_VMErrorSeen = false;
    g_VMStepState = VMStepState{};
    g_runningTexts = code;
    g_VMCurrentFrame = nullptr;
    g_VMCurrentContext = nullptr;

    // Index -1: the entry stays off the live list (no breakpoint lands in it).
    auto* entry = new CCode(-1, false);
    entry->kind = CCode::kKindCode;
    entry->name = "watch";
    entry->bytecode = code->buffer;
    VM_RunScript(entry, self, other, out, locals, 0, nullptr, ArgumentsOf(locals));
    entry->bytecode = nullptr;  // the caller's code outlives the entry
    delete entry;
    const bool failed = g_ErrorRaised || g_VMErrorSeen || JS_Unwinding;

    g_VMCurrentFrame = stopped;
    g_VMCurrentContext = stoppedContext;
    g_runningTexts = savedTexts;
    g_VMStepState = savedStep;
    g_DebuggerEvaluating = savedEvaluating;
    g_ErrorRaised = savedRaised;
    g_VMErrorSeen = savedSeen || failed;
    JS_PendingException.Free();
    JS_PendingException = savedException;
    JS_ExceptionPending = savedPending;
    JS_Unwinding = savedUnwinding;
    JS_HandlerContext = savedHandler;
    JS_UnwoundStackTop = savedUnwoundTop;
    return failed;
}

void SetUnable(ScriptValue* out) {
    out->Free();
    out->InitUnset();
    out->SetNewString(kUnableToEvaluate);
}

}  // namespace

bool Debug_ReadCode(IBuffer* request, DebugCode* out) {
    if (!out) return false;
    Reader r = DebugRequestReader::Of(request, false);
    const BodyRead read = ReadBody(r, out);
    if (read != BodyRead::kShort) r.Consume(request);
    return read == BodyRead::kLinked;
}

void Debug_FreeCode(DebugCode* code) {
    if (!code) return;
    delete code->buffer;  // frees the words too (not in the data image)
    FreeTexts(code->texts, code->textCount);
    *code = DebugCode{};
}

void Debug_RunCode(const char*, DebugCode* code, ScriptValue* out) {
    if (!out) return;
    out->Free();
    out->InitUnset();
    if (RunLinked(code, out)) SetUnable(out);
}

void Debug_EvaluateCondition(const uint8_t* bytes, uint32_t length, ScriptValue* out) {
    if (!out) return;
    out->Free();
    out->InitUnset();
    Reader r(bytes, length);
    DebugCode code;
    bool failed = true;
    if (ReadBody(r, &code) == BodyRead::kLinked) {
        const bool seenBefore = g_VMErrorSeen;
        g_VMErrorSeen = false;
        failed = RunLinked(&code, out);
        g_VMErrorSeen = seenBefore;
        Debug_FreeCode(&code);
    }
    if (failed) {
        SetUnable(out);
        g_VMErrorSeen = true;
    }
}

const char* Debug_CodeString(int32_t index) {
    const DebugCode* code = g_runningTexts;
    if (!code || !code->texts || index < 0 || index >= code->textCount) return nullptr;
    return code->texts[index];
}

void Debug_FreeCodeState() {
    delete g_spareInstance;
    g_spareInstance = nullptr;
}

bool Debug_WriteWatches(IBuffer* reply, IBuffer* request) {
    Reader r = DebugRequestReader::Of(request, false);
    uint32_t count = 0;
    if (!r.U32(&count)) return false;
    // Entries are counted as written: a request that runs short still
    // leaves a reply that reads whole.
    const int32_t countAt = DebugBuffer_BeginCount(reply);
    uint32_t written = 0;
    bool whole = true;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        char* name = nullptr;
        if (!r.U32(&id) || !(name = r.Text())) {
            whole = false;
            break;
        }
        DebugCode code;
        const BodyRead read = ReadBody(r, &code);
        if (read == BodyRead::kShort) {
            MM_FREE(name);
            whole = false;
            break;
        }
        ScriptValue value;
        value.InitUnset();
        if (read == BodyRead::kLinked) Debug_RunCode(name, &code, &value);
        else SetUnable(&value);
        DebugBuffer_WriteU32(reply, id);
        Debug_WriteValue(reply, value);
        value.Free();
        Debug_FreeCode(&code);
        MM_FREE(name);
        ++written;
    }
    DebugBuffer_EndCount(reply, countAt, written);
    r.Consume(request);
    return whole;
}

bool Debug_SetBreakpointsFromRequest(IBuffer* request) {
    Debugger_State().breakpointsChanged = true;
    Reader r = DebugRequestReader::Of(request, false);
    uint32_t header = 0;
    for (int i = 0; i < 4; ++i)
        if (!r.U32(&header)) return false;
    uint32_t count = 0;
    if (!r.U32(&count)) return false;
    bool whole = true;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t position = 0;
        uint32_t set = 0;
        if (!r.U64(&position) || !r.U32(&set)) {
            whole = false;
            break;
        }
        uint8_t* condition = nullptr;
        uint32_t conditionLength = 0;
        if (Version2Mode) {
            r.Consume(request);
            r = DebugRequestReader::Of(request, false);
            condition = Debug_BufferToBytes(request, &conditionLength);
            if (!condition) {
                whole = false;
                break;
            }
            r = DebugRequestReader::Of(request, false);
            if (conditionLength == 0) {
                MM_FREE(condition);
                condition = nullptr;
            }
        }
        // Only the address is compared until it is proved an instruction start.
        auto* address = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(position));
        if (set) {
            if (VM_IsInstructionStart(address)) Debug_AddBreakpoint(address, conditionLength, condition);
            else MM_FREE(condition);
        } else {
            MM_FREE(condition);
            VM_Breakpoint_Clear(address);
        }
    }
    r.Consume(request);
    return whole;
}
