// The interpreter's shared state: its stack, globals and services.
#include "engine/vm/VMState.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/platform/Fatal.h"

namespace {

VMServices g_services;

// Handle table of the strings on VM stacks; slot 0 stays the null string.
std::vector<SharedString*> g_strings(1, nullptr);
// Handles given back, reused last in, first out before the table grows. The table's size is always
// 1 + handles in use + free handles: after three strings and one take, 4 = 1 + 2 + 1.
std::vector<uint32_t> g_freeHandles;
int32_t g_handlesInUse = 0;

}  // namespace

void VM_SetServices(const VMServices& services) { g_services = services; }
const VMServices& VM_Services() { return g_services; }

// Adds no reference: the handle carries the caller's, which VM_StringRelease later gives up. The
// same string passed twice gets two handles and needs a reference for each.
uint32_t VM_StringHandle(SharedString* string) {
    if (!string) return 0;
    uint32_t handle;
    if (!g_freeHandles.empty()) {
        handle = g_freeHandles.back();
        g_freeHandles.pop_back();
        g_strings[handle] = string;
    } else {
        handle = static_cast<uint32_t>(g_strings.size());
        g_strings.push_back(string);
    }
    ++g_handlesInUse;
    return handle;
}

// The slot keeps its string, so the caller must not release the result. Handle 0 reads the null
// slot.
SharedString* VM_StringPeek(uint32_t handle) {
    return handle < g_strings.size() ? g_strings[handle] : nullptr;
}

SharedString* VM_StringTake(uint32_t handle) {
    // An empty slot must stop here: pushing its handle onto the free list twice would later give
    // two strings the same slot.
    if (handle == 0 || handle >= g_strings.size() || !g_strings[handle]) return nullptr;
    SharedString* string = g_strings[handle];
    g_strings[handle] = nullptr;
    g_freeHandles.push_back(handle);
    --g_handlesInUse;
    return string;
}

void VM_StringRelease(uint32_t handle) {
    if (SharedString* string = VM_StringTake(handle)) string->Release();
}

uint32_t VM_StringNew(const char* text) {
    if (!text) return 0;
    SharedString* string = SharedString::Create();
    if (!string) return 0;
    string->Init(text);
    return VM_StringHandle(string);
}

int32_t VM_StringHandleCount() { return g_handlesInUse; }

ScriptValue VM_TakeAsValue(const uint8_t* at, uint32_t type) {
    ScriptValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
    switch (type & 0xF) {
        case VMDataType_Double: v.real = VM_Read<double>(at); break;
        case VMDataType_Float: v.real = VM_Read<float>(at); break;
        case VMDataType_Int32: v.real = VM_Read<int32_t>(at); break;
        // Whole numbers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        case VMDataType_Int64: v.real = static_cast<double>(VM_Read<int64_t>(at)); break;
        case VMDataType_Bool:
            v.kind = kKindBool;
            // Read as a four-byte integer and normalised, so 7 also gives 1.0.
            v.real = VM_Read<int32_t>(at) != 0 ? 1.0 : 0.0;
            break;
        case VMDataType_Variable: v = VM_LoadValue(at); break;
        case VMDataType_String:
            v.kind = kKindString;
            // The reference moves from the table into the value, and the stack word becomes a
            // stale handle. Taking it again gives a null string until the handle is reused.
            v.str = VM_StringTake(VM_Read<uint32_t>(at));
            break;
        default: v.kind = kKindUndefined; break;
    }
    return v;
}

void VM_ReleaseValueAt(uint8_t* at) {
    ScriptValue value = VM_LoadValue(at);
    value.Free();
    // Overwriting the slot with undefined keeps a later release from freeing the same contents
    // again.
    value.flags = 0;
    value.kind = kKindUndefined;
    value.bits = 0;
    VM_StoreValue(at, value);
}

uint8_t* VM_Discard(uint8_t* sp, uint32_t type) {
    switch (type & 0xF) {
        case VMDataType_String: VM_StringRelease(VM_Read<uint32_t>(sp)); break;
        case VMDataType_Variable: VM_ReleaseValueAt(sp); break;
        default: break;
    }
    // The stack grows downwards, so dropping an entry raises the pointer. Callers must continue
    // with the returned one.
    return sp + VM_StackSize(type);
}

void VM_Error(VMFrame* frame, const char* fmt, ...) {
    g_VMErrorSeen = true;
    if (!g_DebuggerEvaluating) {
        char text[1024];
        va_list args;
        va_start(args, fmt);
        // Longer messages are cut to 1023 characters plus the terminator.
        std::vsnprintf(text, sizeof text, fmt, args);
        va_end(args);
        // A fatal report, then unlike the runtime's other errors the process
        // ends with -1 (status 255); a game launched by another only ends.
        Error_Report(text, true);
        if (g_LaunchedGame)
            ErrorReport_Services().EndLaunchedGame();
        else
            Fatal_ReportShown(text, kVMErrorExitCode);
    } else {
        // A debugger evaluation only raises this flag, with no report and no end of the process.
        g_ErrorRaised = true;
    }
    // Nothing of the code runs after its error: when the report returns (a
    // watch evaluation, a launched game, a test's fatal handler) the
    // activation ends after the current handler.
    if (frame) {
        frame->pc = frame->codeSize;
        frame->aborted = true;
    }
}

// True only for an outermost activation with no built-in's name set; null and empty names both
// count as none.
bool VM_ScratchResetAllowed(const VMFrame* outer) {
    return !outer && (!g_CurrentBuiltinName || !*g_CurrentBuiltinName);
}
