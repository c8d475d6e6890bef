// The remote debugger's request commands.
#include "engine/debugger/DebugCommands.h"

#include <malloc.h>

#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/debugger/DebugCode.h"
#include "engine/debugger/DebugDsWrites.h"
#include "engine/debugger/DebugGamePackets.h"
#include "engine/debugger/DebugRequestReader.h"
#include "engine/debugger/DebugWriters.h"
#include "engine/debugger/Debugger.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/net/Server.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/PacerState.h"
#include "engine/runstate/RunnerCalls.h"

namespace {

constexpr int32_t kArrayRowsPerEntry = 10;
constexpr int64_t kBufferPageBytes = 1024;

// Fields of a request, read at its position. Every read checks the bytes are
// there first: the peer's counts and lengths are believed only as far as the
// request goes. A failed read leaves the position where it was.
using RequestReader = DebugRequestReader;

void WriteU16(IBuffer* reply, uint16_t value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    reply->WriteBytes(kBufferU8, b, 2);
}

// A text field from bytes that need not end in a terminator.
void WriteTextField(IBuffer* reply, const char* text, int32_t length) {
    DebugBuffer_WriteU32(reply, static_cast<uint32_t>(length) + 1);
    if (length > 0) reply->WriteBytes(kBufferU8, text, length);
    const uint8_t zero = 0;
    reply->WriteBytes(kBufferU8, &zero, 1);
}

// The profiler's block goes straight into the reply.
class ReplyProfilerWriter final : public ProfilerBlockWriter {
public:
    explicit ReplyProfilerWriter(IBuffer* reply) : m_reply(reply) {}
    void WriteU32(uint32_t value) override { DebugBuffer_WriteU32(m_reply, value); }
    void WriteS32(int32_t value) override { DebugBuffer_WriteS32(m_reply, value); }
    void WriteF32(float value) override { DebugBuffer_WriteF32(m_reply, value); }
    void WriteBytes(const void* bytes, size_t length) override {
        if (length > 0 && length <= static_cast<size_t>(INT32_MAX))
            m_reply->WriteBytes(kBufferU8, bytes, static_cast<int32_t>(length));
    }

private:
    IBuffer* m_reply;
};

// Memory in use as a u32, the reply's own block left out as well.
uint32_t MemoryForReply(IBuffer* reply) {
    uint64_t used = Debug_MemoryInUse();
    const uint64_t own = reply && reply->size > 0 ? static_cast<uint64_t>(reply->size) : 0;
    used = used > own ? used - own : 0;
    return static_cast<uint32_t>(used);
}

void WriteFrameTimes(IBuffer* reply, DebuggerState& state) {
    if (GameData_MajorAbove1()) {
        int32_t count = state.frameTimes ? state.frameTimeCount : 0;
        if (count > kDebugFrameTimeSlots) count = kDebugFrameTimeSlots;
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count; ++i) DebugBuffer_WriteF32(reply, state.frameTimes[i]);
        DebugBuffer_WriteS32(reply, Runner_Pacer().fps);
        state.frameTimeCount = 0;
    } else {
        const int32_t average =
            state.frameTimeSamples > 0 ? static_cast<int32_t>(state.frameTimeTotal / state.frameTimeSamples) : 0;
        DebugBuffer_WriteS32(reply, average);
        state.frameTimeTotal = 0.0;
        state.frameTimeSamples = 0;
    }
}

void WriteEventLog(IBuffer* reply, DebuggerState& state) {
    const int32_t count = state.log ? state.logCount : 0;
    WriteU16(reply, static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        DebugLogEntry& entry = state.log[i];
        WriteU16(reply, entry.kind);
        const char* text = entry.text ? entry.text : "";
        WriteTextField(reply, text, static_cast<int32_t>(std::strlen(text)));
        MM_FREE(entry.text);
        entry.text = nullptr;
    }
    state.logCount = 0;
    state.logOverflow = false;
}

// A counted reply: the entry count (a signed one below 0 asks for none), then
// one answer per entry. The count sent is the entries answered, so a reply to
// a request cut short still reads whole. `entry` reads its fields, then
// answers; false when the request ran out first.
template <typename Entry>
bool CountedReply(IBuffer* reply, RequestReader& in, bool signedCount, Entry entry) {
    uint32_t count;
    if (!in.U32(&count)) return false;
    if (signedCount && static_cast<int32_t>(count) < 0) count = 0;
    const int32_t countAt = DebugBuffer_BeginCount(reply);
    uint32_t done = 0;
    bool whole = true;
    for (; done < count; ++done) {
        if (!entry()) {
            whole = false;
            break;
        }
    }
    DebugBuffer_EndCount(reply, countAt, done);
    return whole;
}

// Command 7.
bool WriteInstanceBuiltinsReply(IBuffer* reply, RequestReader& in) {
    return CountedReply(reply, in, false, [&]() {
        uint32_t id;
        if (!in.U32(&id)) {
            return false;
        }
        DebugBuffer_WriteU32(reply, id);
        CInstance* instance = Instance_FindById(static_cast<int32_t>(id));
        DebugBuffer_WriteU32(reply, instance ? 1u : 0u);
        if (instance) Debug_WriteInstanceBuiltins(reply, instance);
        return true;
    });
}

// Command 8.
bool WriteObjectPropertiesReply(IBuffer* reply, RequestReader& in) {
    return CountedReply(reply, in, false, [&]() {
        uint64_t reference;
        if (!in.U64(&reference)) {
            return false;
        }
        DebugBuffer_WriteU64(reply, reference);
        ZNObjectBase* object = Debug_FindLiveObject(reference);
        DebugBuffer_WriteU32(reply, object ? 1u : 0u);
        if (object) Debug_WriteObjectProperties(reply, object, true);
        return true;
    });
}

// Command 11.
bool WriteInstanceDataReply(IBuffer* reply, RequestReader& in) {
    int32_t flags;
    if (!in.S32(&flags)) return false;
    const bool stopped = Debugger_State().stopped;
    DebugBuffer_WriteU32(reply, stopped ? 1u : 0u);
    if (stopped) {
        DebugBuffer_WriteU32(reply, MemoryForReply(reply));
        DebugBuffer_WriteU64(reply, 0);
        Debug_WriteStatus(reply, static_cast<uint32_t>(flags));
    } else {
        Debug_WriteCommonSections(reply, static_cast<uint32_t>(flags));
    }
    return true;
}

// Command 12: only arrays a reply named since the last status are read.
bool WriteArrayRowsReply(IBuffer* reply, RequestReader& in) {
    return CountedReply(reply, in, false, [&]() {
        uint64_t reference;
        int32_t start;
        if (!in.U64(&reference) || !in.S32(&start)) {
            return false;
        }
        if (start < 0) start = 0;
        DebugBuffer_WriteU64(reply, reference);
        ScriptArray* array = Debug_FindNamedArray(reference);
        const int32_t rows = array && array->rows ? array->rowCount : 0;
        int32_t n = rows > start ? rows - start : 0;
        if (n > kArrayRowsPerEntry) n = kArrayRowsPerEntry;
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(rows));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(start));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(n));
        for (int32_t r = start; r < start + n; ++r) {
            const ScriptArrayRow& row = array->rows[r];
            const int32_t length = row.values ? row.length : 0;
            DebugBuffer_WriteU32(reply, static_cast<uint32_t>(length));
            for (int32_t i = 0; i < length; ++i) Debug_WriteValue(reply, row.values[i]);
        }
        return true;
    });
}

// Command 13.
bool WriteStructuresReply(IBuffer* reply, RequestReader& in) {
    return CountedReply(reply, in, false, [&]() {
        uint32_t kind, index, startWord;
        if (!in.U32(&kind) || !in.U32(&index) || !in.U32(&startWord)) {
            return false;
        }
        const int32_t handle = static_cast<int32_t>(index);
        // A negative start goes to the writers as it came (their first look
        // at a structure); the reply echoes it as 0.
        const int32_t start = static_cast<int32_t>(startWord);
        DebugBuffer_WriteU32(reply, kind);
        DebugBuffer_WriteU32(reply, index);
        DebugBuffer_WriteU32(reply, start < 0 ? 0u : startWord);
        switch (kind) {
            case kDebugDsList: Debug_WriteList(reply, handle, start); break;
            case kDebugDsMap: Debug_WriteMap(reply, handle, start); break;
            case kDebugDsStack: Debug_WriteStack(reply, handle, start); break;
            case kDebugDsQueue: Debug_WriteQueue(reply, handle, start); break;
            case kDebugDsPriority: Debug_WritePriority(reply, handle, start); break;
            case kDebugDsGrid: Debug_WriteGrid(reply, handle, start); break;
            default: break;
        }
        return true;
    });
}

// Command 16: one 1024-byte page of each buffer asked for.
bool WriteBufferPagesReply(IBuffer* reply, IBuffer* request, RequestReader& in) {
    return CountedReply(reply, in, true, [&]() {
        int32_t id;
        uint32_t page;
        if (!in.S32(&id) || !in.U32(&page)) {
            return false;
        }
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(id));
        IBuffer* buffer = Buffer_Get(id);
        // The request may be a script buffer itself; its bytes are in use.
        if (!buffer || buffer == request || buffer == reply) {
            DebugBuffer_WriteU32(reply, 0xFFFFFFFFu);
            return true;
        }
        const int64_t size = buffer->data && buffer->size > 0 ? buffer->size : 0;
        int64_t offset = static_cast<int64_t>(page) * kBufferPageBytes;
        if (offset >= size) offset = size > 0 ? (size - 1) / kBufferPageBytes * kBufferPageBytes : 0;
        int64_t length = size - offset;
        if (length < 0) length = 0;
        if (length > kBufferPageBytes) length = kBufferPageBytes;
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(buffer->size));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(buffer->type));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(buffer->alignment));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(buffer->position));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(offset));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(length));
        if (length > 0) reply->WriteBytes(kBufferU8, buffer->data + offset, static_cast<int32_t>(length));
        return true;
    });
}

// Command 17.
bool WriteSetElementReply(IBuffer* reply, IBuffer* request, RequestReader& in) {
    uint32_t kind, index, position, row, valueKind;
    if (!in.U32(&kind) || !in.U32(&index) || !in.U32(&position) || !in.U32(&row) || !in.U32(&valueKind))
        return false;
    ScriptValue value;
    value.InitUnset();
    if (valueKind == 1) {
        uint32_t length = 0;
        uint8_t* bytes = Debug_BufferToBytes(request, &length);
        if (!bytes) return false;
        // The peer's text need not carry its terminator; it ends at the first 0 or its length.
        const size_t n = strnlen(reinterpret_cast<const char*>(bytes), length);
        auto* text = static_cast<char*>(MM_ALLOC(n + 1, false));
        if (!text) {
            MM_FREE(bytes);
            return false;
        }
        std::memcpy(text, bytes, n);
        text[n] = '\0';
        MM_FREE(bytes);
        value.SetNewString(text);
        MM_FREE(text);
    } else {
        double number;
        if (!in.F64(&number)) return false;
        value.SetReal(number);
    }
    const bool written = Debug_SetDsItem(static_cast<int32_t>(kind), static_cast<int32_t>(index),
                                         static_cast<int32_t>(position), static_cast<int32_t>(row), value);
    value.Free();
    DebugBuffer_WriteU32(reply, written ? 1u : 0u);
    return true;
}

// Command 18: pixels of textures and surfaces, read back on the main thread only.
bool WriteImagesReply(IBuffer* reply, RequestReader& in) {
    return CountedReply(reply, in, true, [&]() {
        uint32_t id, isTexture;
        if (!in.U32(&id) || !in.U32(&isTexture)) {
            return false;
        }
        // GL contexts belong to the main thread: the background poll cannot read them.
        if (Debugger_OnBackgroundThread() || !Graphics_Device()) {
            DebugBuffer_WriteS32(reply, -1);
            return true;
        }
        const int32_t slot = isTexture ? static_cast<int32_t>(id) : Surface_GetTexture(static_cast<int32_t>(id));
        const int32_t surface = isTexture ? -1 : static_cast<int32_t>(id);
        GPUTexture* texture = Texture_Exists(slot) ? Texture_GetHandle(slot) : nullptr;
        if (!texture || texture->width <= 0 || texture->height <= 0) {
            DebugBuffer_WriteS32(reply, -1);
            return true;
        }
        const int32_t width = texture->width;
        const int32_t height = texture->height;
        const int64_t bytes = int64_t{width} * height * 4;
        if (bytes > INT32_MAX / 2) {
            DebugBuffer_WriteS32(reply, -1);
            return true;
        }
        Batch_Flush();  // draws still queued belong in what is read
        uint8_t* pixels = Texture_ReadPixels(texture, 0, 0, width, height);
        if (!pixels) {
            DebugBuffer_WriteS32(reply, -1);
            return true;
        }
        DebugBuffer_WriteS32(reply, slot);
        DebugBuffer_WriteS32(reply, surface);
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(width));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(height));
        DebugBuffer_WriteU32(reply, static_cast<uint32_t>(bytes));
        reply->WriteBytes(kBufferU8, pixels, static_cast<int32_t>(bytes));
        MM_FREE(pixels);
        return true;
    });
}

struct SurfaceListing {
    IBuffer* reply;
    uint32_t count;
};

void ListSurface(const Surface& surface, void* context) {
    auto* listing = static_cast<SurfaceListing*>(context);
    DebugBuffer_WriteU32(listing->reply, static_cast<uint32_t>(surface.id));
    ++listing->count;
}

}  // namespace

bool Debug_ReadCommand(int32_t command, IBuffer* reply, IBuffer* request) {
    if (!reply) return false;
    RequestReader in = DebugRequestReader::Of(request, true);
    switch (command) {
        case 1: return Debug_WriteStatusReply(reply, request);
        case 7: return WriteInstanceBuiltinsReply(reply, in);
        case 8: return WriteObjectPropertiesReply(reply, in);
        case 10: return Debug_WriteWatches(reply, request);
        case 11: return WriteInstanceDataReply(reply, in);
        case 12: return WriteArrayRowsReply(reply, in);
        case 13: return WriteStructuresReply(reply, in);
        case 15:
            DebugBuffer_WriteU32(reply, static_cast<uint32_t>(Debugger_State().pickedInstance));
            return true;
        case 16: return WriteBufferPagesReply(reply, request, in);
        case 17: return WriteSetElementReply(reply, request, in);
        case 18: return WriteImagesReply(reply, in);
        default:
            DebugConsole_Output("Debug_ReadCommand: unknown command %d\n", command);
            return true;
    }
}

bool Debug_WriteStatusReply(IBuffer* reply, IBuffer* request) {
    RequestReader in = DebugRequestReader::Of(request, true);
    uint32_t tag;
    int32_t flags;
    if (!in.U32(&tag) || !in.S32(&flags)) return false;
    DebuggerState& state = Debugger_State();
    DebugBuffer_WriteU32(reply, state.stopped ? 1u : 0u);
    DebugBuffer_WriteU32(reply, tag);
    WriteFrameTimes(reply, state);
    DebugBuffer_WriteU32(reply, MemoryForReply(reply));
    DebugBuffer_WriteU64(reply, 0);
    if (GameData_MajorAbove1()) WriteEventLog(reply, state);
    Debug_WriteConsoleText(reply);
    Runner_Calls().SetProfilerActive((flags & 1) != 0);  // off also stops the current frame's recording
    Debug_SetPacerWaiting((flags & 2) == 0);
    ReplyProfilerWriter profile(reply);
    Runner_Calls().WriteProfile(profile);
    return true;
}

uint32_t Debug_MemoryInUse() {
    // Every block of the memory manager, pools included, comes from malloc: the
    // heap's own count covers them.
    const struct mallinfo2 heap = mallinfo2();
    uint64_t used = static_cast<uint64_t>(heap.uordblks) + static_cast<uint64_t>(heap.hblkhd);
    const DebuggerState& state = Debugger_State();
    uint64_t own = 0;
    if (state.capture) own += kDebugCaptureBytes;
    if (state.server && state.server->recvCapacity > 0) own += static_cast<uint64_t>(state.server->recvCapacity);
    used = used > own ? used - own : 0;
    return used > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(used);
}

void Debug_WritePendingMessage(IBuffer* reply) {
    DebuggerState& state = Debugger_State();
    DebugBuffer_WriteString(reply, state.pendingMessage ? state.pendingMessage : "");
    MM_FREE(state.pendingMessage);
    state.pendingMessage = nullptr;
}

void Debug_WriteConsoleText(IBuffer* reply) {
    DebuggerState& state = Debugger_State();
    if (!state.capture) {
        DebugBuffer_WriteString(reply, "");
        return;
    }
    int32_t length = state.captureLength;
    if (length < 0) length = 0;
    if (length > kDebugCaptureMaxChars) length = kDebugCaptureMaxChars;
    WriteTextField(reply, state.capture, length);
    state.captureLength = 0;
    state.capture[0] = '\0';
}

void Debug_WriteSurfaceList(IBuffer* reply, bool asked) {
    if (!asked) {
        DebugBuffer_WriteU32(reply, 0);
        return;
    }
    const int32_t slots = TextureSlot_Count();
    DebugBuffer_WriteS32(reply, slots);
    if (slots <= 0) return;
    DebugBuffer_WriteS32(reply, Surface_GetApplicationSurface());
    SurfaceListing listing{reply, 0};
    const int32_t countAt = DebugBuffer_BeginCount(reply);
    Surface_ForEach(&ListSurface, &listing);
    DebugBuffer_EndCount(reply, countAt, listing.count);
}

void Debug_InstallStatusServices() {
    DebugStatusServices services;
    services.writeOutput = &Debug_WriteConsoleText;
    services.writeSurfaces = &Debug_WriteSurfaceList;
    services.writeLastError = &Debug_WritePendingMessage;
    Debug_SetStatusServices(services);
}
