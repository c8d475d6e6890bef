// The remote debugger's game-structure and debug-info packets, byte blocks
// in both directions and the global name markers.
#include "engine/debugger/DebugGamePackets.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/GameHeader.h"
#include "engine/debugger/DebugWriters.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/TimelineTable.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/system/OSQueries.h"

namespace {

// Written in place of a room's creation code index when it has none; no address follows it.
constexpr uint32_t kNoCode = 0xFFFFFFFFu;

// One byte per global slot: set once the slot's name went to the client.
uint8_t* g_globalMarkers = nullptr;
// Stays 0 whenever there is no marker block, so a check against the length also keeps out a null
// pointer.
int32_t g_globalMarkerLength = 0;
// While this is false, Debug_IsNewGlobal answers true for every slot, so names are sent repeatedly
// rather than withheld.
bool g_globalMarkersMade = false;

// Resets the pointer, the length and the flag together, since the other functions rely on them
// agreeing. Calling it twice is harmless.
void FreeMarkers() {
    if (g_globalMarkers) MM_FREE(g_globalMarkers);
    g_globalMarkers = nullptr;
    g_globalMarkerLength = 0;
    g_globalMarkersMade = false;
}

// Fresh markers, all clear, for `count` slots; from now on the globals
// writer asks them before it sends a name.
void MakeMarkers(int32_t count) {
    FreeMarkers();
    Debug_SetNewGlobalQuery(Debug_IsNewGlobal);
    if (count < 0) count = 0;
    // A count of 0 still allocates one byte, so the pointer is not null and the markers count as
    // made; the length stays 0 and Debug_IsNewGlobal grows the block when a slot is first asked
    // for. If the allocation fails, the query installed above remains and reports every slot as
    // new.
    g_globalMarkers = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(count > 0 ? count : 1), true));
    g_globalMarkerLength = g_globalMarkers ? count : 0;
    g_globalMarkersMade = g_globalMarkers != nullptr;
}

void MarkGlobal(int32_t slot) {
    // The range check also covers a failed allocation, where the length is 0 and nothing is
    // written.
    if (slot >= 0 && slot < g_globalMarkerLength) g_globalMarkers[slot] = 1;
}

const char* CodeName(const CCode* code) { return code ? code->name : nullptr; }

// The name of placed instance `running` from the side file's INST table:
// the entry is the offset of a text stored as u32 length, bytes, zero byte.
const char* SideInstanceName(uint32_t running) {
    const DebugTable& table = DebugFile_INST();
    const uint8_t* image = DebugFile_Image();
    const size_t size = DebugFile_Size();
    if (!image || !table.entries || running >= table.count) return nullptr;
    const uint32_t at = DataReader::LoadU32(table.entries + 4 * size_t(running));
    // The length word sits in the four bytes before the text, so an offset below 4 has no room for
    // it.
    if (at < 4 || at >= size) return nullptr;
    const uint32_t length = DataReader::LoadU32(image + at - 4);
    // Compares against the bytes left instead of adding to the offset, which leaves room for the
    // zero byte too. With a 100-byte image and offset 90, a length of 9 passes, its zero byte
    // being at 99, and 10 is refused.
    if (length >= size - at || image[at + length] != 0) return nullptr;
    return reinterpret_cast<const char*>(image + at);
}

}  // namespace

// ---------------------------------------------------------------------------
// Code addresses

DebugCodeBlocks::DebugCodeBlocks() = default;

DebugCodeBlocks::~DebugCodeBlocks() {
    if (m_blocks) MM_FREE(m_blocks);
}

// Takes a snapshot of where the live code's bytes lie and merges overlapping ranges into outermost
// blocks. The table does not follow later changes, so it must be built again once code is added or
// freed. If nothing is live or the allocation fails the table stays empty, and Address then
// answers each entry's own start.
void DebugCodeBlocks::Build() {
    if (m_blocks) MM_FREE(m_blocks);
    m_blocks = nullptr;
    m_count = 0;
    int32_t live = 0;
    for (CCode* code = Code_LiveHead(); code; code = code->next) ++live;
    if (live == 0) return;
    m_blocks = static_cast<Block*>(MM_ALLOC(sizeof(Block) * static_cast<size_t>(live), false));
    if (!m_blocks) return;
    int32_t n = 0;
    for (CCode* code = Code_LiveHead(); code && n < live; code = code->next) {
        const VMBuffer* b = code->bytecode;
        // Entries without bytes take no place in the table, so n can end up below live.
        if (!b || !b->code || b->size <= 0) continue;
        const auto start = reinterpret_cast<uintptr_t>(b->code);
        m_blocks[n++] = Block{start, start + static_cast<uintptr_t>(b->size)};
    }
    // Widest first among equal starts, so each outermost block comes before
    // the blocks that start inside it and are folded into it.
    std::sort(m_blocks, m_blocks + n, [](const Block& a, const Block& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    // Merges in place: m_count never passes i, so no block is overwritten before it is read. The
    // sorted ranges 100-200, 120-150, 180-220 and 220-300 become 100-220 and 220-300; blocks that
    // merely touch stay apart because the end is exclusive.
    for (int32_t i = 0; i < n; ++i) {
        if (m_count > 0 && m_blocks[i].start < m_blocks[m_count - 1].end) {
            m_blocks[m_count - 1].end = std::max(m_blocks[m_count - 1].end, m_blocks[i].end);
            continue;
        }
        m_blocks[m_count++] = m_blocks[i];
    }
}

// Answers the start of the outermost block, not of the entry itself; the distance between them
// goes to startOffset. For a block at 0x1000 and an entry at 0x1040 the result is 0x1000 with
// offset 0x40. Code without bytes gives 0 and offset 0.
uint64_t DebugCodeBlocks::Address(const CCode* code, uint32_t* startOffset) const {
    if (startOffset) *startOffset = 0;
    if (!code || !code->bytecode || !code->bytecode->code) return 0;
    const auto at = reinterpret_cast<uintptr_t>(code->bytecode->code);
    // The last outermost block starting at or before the entry's bytes.
    const Block* first = m_blocks;
    const Block* end = m_blocks + m_count;
    // upper_bound finds the first block that starts after the address, so the candidate is the one
    // before it. If the very first block already starts later, there is no candidate.
    const Block* found = std::upper_bound(first, end, at, [](uintptr_t p, const Block& b) { return p < b.start; });
    if (found != first) {
        const Block& block = found[-1];
        if (at < block.end) {
            if (startOffset) *startOffset = static_cast<uint32_t>(at - block.start);
            return block.start;
        }
    }
    // Outside every known block the entry stands for itself, with offset 0, and callers treat it
    // as a block of its own.
    return at;
}

// ---------------------------------------------------------------------------
// Sections

void Debug_WriteCodeBuffers(IBuffer* buffer, const DebugCodeBlocks& blocks) {
    // The count word is reserved here and filled in by DebugBuffer_EndCount once the loop knows
    // the number, so the two calls must stay paired around the entries.
    const int32_t countAt = DebugBuffer_BeginCount(buffer);
    uint32_t written = 0;
    for (const CCode* code = Code_LiveHead(); code; code = code->next) {
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(code->index));
        DebugBuffer_WriteString(buffer, code->name);
        uint32_t offset = 0;
        // Only the offset is wanted here: it tells whether this entry starts a block or lies
        // inside one.
        blocks.Address(code, &offset);
        const VMBuffer* b = code->bytecode;
        if (offset != 0) {
            // Its bytes went out with the block that holds them.
            DebugBuffer_WriteU32(buffer, 0);
        } else if (b && b->code && b->size > 0) {
            DebugBuffer_WriteBytes(buffer, b->code, static_cast<uint32_t>(b->size));
        } else {
            // A null pointer yields just a zero length word, the same bytes as for an entry held
            // by another block.
            DebugBuffer_WriteBytes(buffer, nullptr, 0);
        }
        ++written;
    }
    DebugBuffer_EndCount(buffer, countAt, written);
    DebugConsole_Output("%d code buffers added (%d)\n", static_cast<int>(written), static_cast<int>(buffer->usedSize));
}

void Debug_WriteObjects(IBuffer* buffer, const DebugCodeBlocks& blocks) {
    const int32_t countAt = DebugBuffer_BeginCount(buffer);
    uint32_t objects = 0;
    HashIterator it;
    for (ObjectDef* o = Object_Table().IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it)) {
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(o->Index()));
        DebugBuffer_WriteU32(buffer, o->flags);
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(o->spriteIndex));
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(o->maskIndex));
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(o->depth));
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(o->parentIndex));
        DebugBuffer_WriteString(buffer, o->Name());
        const EventMap& events = o->Events();
        // Events are grouped by type, so the whole event map is walked once per type with a fresh
        // cursor. Each type writes its own count, even 0, so the position of a group tells its
        // type.
        for (int32_t type = 0; type < kDebugEventTypes; ++type) {
            const int32_t eventsAt = DebugBuffer_BeginCount(buffer);
            uint32_t count = 0;
            int cursor = 0;
            int32_t eventType = 0, subtype = 0;
            ObjectEvent* event = nullptr;
            while (events.Next(cursor, &eventType, &subtype, &event)) {
                if (eventType != type) continue;
                const CCode* code = event ? event->code : nullptr;
                DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(subtype));
                // A missing event goes out as index -1, which is 0xFFFFFFFF on the wire, with
                // address 0 and a null name.
                DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(event ? event->codeIndex : -1));
                DebugBuffer_WriteU64(buffer, blocks.Address(code));
                DebugBuffer_WriteString(buffer, CodeName(code));
                ++count;
            }
            DebugBuffer_EndCount(buffer, eventsAt, count);
        }
        ++objects;
    }
    DebugBuffer_EndCount(buffer, countAt, objects);
}

void Debug_WriteScripts(IBuffer* buffer, const DebugCodeBlocks& blocks) {
    const int32_t countAt = DebugBuffer_BeginCount(buffer);
    uint32_t scripts = 0;
    const int32_t total = Script_Count();
    for (int32_t i = 0; i < total; ++i) {
        const CScript* script = Script_Get(i);
        // Empty script slots are left out, so the number written can be below total; that is why
        // the count is filled in afterwards.
        if (!script) continue;
        const CCode* code = script->GetCode();
        const int32_t index = code ? code->index : -1;
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(index));
        // The record varies in length: both addresses are present only for an index of 0 or more,
        // so a reader has to look at the index before going on to the name.
        if (index >= 0) {
            uint32_t offset = 0;
            const uint64_t address = blocks.Address(code, &offset);
            DebugBuffer_WriteU64(buffer, address);
            // The first address is the block's start and the second the script's own first byte. A
            // script 0x40 into a block at 0x1000 sends 0x1000 and 0x1040.
            DebugBuffer_WriteU64(buffer, address + offset);
        }
        DebugBuffer_WriteString(buffer, Script_GetName(i));
        ++scripts;
    }
    DebugBuffer_EndCount(buffer, countAt, scripts);
}

void Debug_WriteFunctionsAndVariables(IBuffer* buffer) {
    // When this is true, the built-in variable names and the string table are both left out
    // entirely, without even a zero count, so a reader has to know the same condition to find the
    // next field.
    const bool major = GameData_MajorAbove1();

    const int32_t builtins = g_BuiltinTable.entries ? g_BuiltinTable.count : 0;
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(builtins));
    for (int32_t i = 0; i < builtins; ++i) DebugBuffer_WriteString(buffer, g_BuiltinTable.entries[i].name);

    if (!major) {
        // The clamp keeps the loop inside g_BuiltinVariables and the count word in step with the
        // names written.
        const int32_t variables = std::clamp(g_BuiltinVariableCount, 0, kMaxBuiltinVariables);
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(variables));
        for (int32_t i = 0; i < variables; ++i) DebugBuffer_WriteString(buffer, g_BuiltinVariables[i].name);
    }

    // Every global named here is known to the client from now on.
    const int32_t globals = Variable_GlobalNameCount();
    // Must come before the loop, as it clears all earlier marks. Slots without a name stay
    // unmarked, so the globals writer can still send a name they get later.
    MakeMarkers(globals);
    int32_t countAt = DebugBuffer_BeginCount(buffer);
    uint32_t count = 0;
    for (int32_t slot = 0; slot < globals; ++slot) {
        const char* name = Variable_GlobalName(slot);
        if (!name) continue;
        // Unnamed slots leave gaps, so each name carries its slot number instead of relying on its
        // place in the list.
        DebugBuffer_WriteS32(buffer, slot);
        DebugBuffer_WriteString(buffer, name);
        MarkGlobal(slot);
        ++count;
    }
    DebugBuffer_EndCount(buffer, countAt, count);

    const int32_t instances = Variable_InstanceNameCount();
    countAt = DebugBuffer_BeginCount(buffer);
    count = 0;
    // The second condition stops before slot + kDebugInstanceVariableBase could overflow a signed
    // 32-bit number.
    for (int32_t slot = 0; slot < instances && slot <= INT32_MAX - kDebugInstanceVariableBase; ++slot) {
        const char* name = Variable_InstanceName(slot);
        if (!name) continue;
        DebugBuffer_WriteS32(buffer, slot + kDebugInstanceVariableBase);
        DebugBuffer_WriteString(buffer, name);
        ++count;
    }
    DebugBuffer_EndCount(buffer, countAt, count);

    const int32_t entries = Variable_LocalEntryCount();
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(entries));
    for (int32_t e = 0; e < entries; ++e) {
        DebugBuffer_WriteString(buffer, Variable_LocalEntryCodeName(e));
        const int32_t locals = Variable_LocalEntryLocalCount(e);
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(locals));
        for (int32_t j = 0; j < locals; ++j) {
            // Numbering starts again for each code entry, so a local is identified by its entry
            // together with this number.
            DebugBuffer_WriteS32(buffer, j + kDebugLocalBase);
            DebugBuffer_WriteString(buffer, Variable_LocalEntryName(e, j));
        }
    }

    if (!major) {
        // The table's address in this process goes ahead of the strings; it is a number for the
        // client, not an offset into the packet.
        DebugBuffer_WriteU64(buffer, reinterpret_cast<uintptr_t>(GameData_StringTable()));
        const uint32_t strings = GameData_StringCount();
        DebugBuffer_WriteU32(buffer, strings);
        for (uint32_t i = 0; i < strings; ++i) DebugBuffer_WriteString(buffer, GameData_StringByIndex(i));
    }
}

void Debug_WriteCreationCodes(IBuffer* buffer, const DebugCodeBlocks& blocks) {
    const int32_t rooms = Room_Count();
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(rooms > 0 ? rooms : 0));
    uint32_t running = 0;  // placed instances written so far, across rooms
    for (int32_t r = 0; r < rooms; ++r) {
        const Room* room = Room_Get(r);
        DebugBuffer_WriteString(buffer, Room_GetName(r));
        // The index and the address go out together or not at all: the other branch writes only
        // kNoCode, which makes the record eight bytes shorter.
        if (room && room->creationCode >= 0) {
            DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(room->creationCode));
            DebugBuffer_WriteU64(buffer, blocks.Address(room->creationCodeEntry));
        } else {
            DebugBuffer_WriteU32(buffer, kNoCode);
        }
        const int32_t countAt = DebugBuffer_BeginCount(buffer);
        uint32_t count = 0;
        const RoomTemplate* placed = room ? room->roomTemplate : nullptr;
        // A room without a template or an instance array gives 0, so the loop never touches a null
        // pointer and the room still gets its zero count.
        const int32_t total = placed && placed->instances ? placed->instanceCount : 0;
        for (int32_t i = 0; i < total; ++i) {
            const RoomTemplateInstance& inst = placed->instances[i];
            // Skipped instances advance neither count nor running.
            if (inst.id < 0 || inst.creationCode == -1) continue;
            DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(inst.creationCode));
            // Two different numbers are used: creationCode is what the client receives, while
            // creationCodeEntry finds the code whose address is sent.
            DebugBuffer_WriteU64(buffer, blocks.Address(Code_GetByIndex(inst.creationCodeEntry)));
            DebugBuffer_WriteString(buffer, SideInstanceName(running));
            DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(inst.id));
            // Never reset between rooms, because the side file's names form one table for the
            // whole game. If the first room writes 3 instances, the next room's first one takes
            // name 3.
            ++running;
            ++count;
        }
        DebugBuffer_EndCount(buffer, countAt, count);
    }
}

void Debug_WriteTimeLines(IBuffer* buffer, const DebugCodeBlocks& blocks) {
    const int32_t lines = TimeLine_Count();
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(lines > 0 ? lines : 0));
    for (int32_t t = 0; t < lines; ++t) {
        const CTimeLine* line = TimeLine_Get(t);
        DebugBuffer_WriteString(buffer, TimeLine_GetName(t));
        // An empty timeline slot has 0 moments, so line is not used below when it is null.
        const int32_t moments = line ? line->GetMomentCount() : 0;
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(moments));
        for (int32_t m = 0; m < moments; ++m) {
            // A moment runs an event's code, or (added at run time) a script's.
            int32_t index = -1;
            const CCode* code = nullptr;
            // The event comes first; the script is looked up only when the moment has no event.
            // With neither, index stays -1 and the address goes out as 0.
            if (const ObjectEvent* event = line->GetMomentEvent(m)) {
                index = event->codeIndex;
                code = event->code;
            } else if (const CScript* script = Script_Get(line->GetMomentScript(m))) {
                code = script->GetCode();
                index = code ? code->index : -1;
            }
            DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(line->GetMomentTime(m)));
            DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(index));
            DebugBuffer_WriteU64(buffer, blocks.Address(code));
        }
    }
}

// ---------------------------------------------------------------------------
// Packets

namespace {

// Patches the size word at offset 4 with the packet's length, hands the
// packet over and returns its size.
int32_t FinishPacket(DebugPacketWriter* writer, IBuffer* buffer, const char* label) {
    // The packet starts at offset 0, so the write position is its length. It has to be read before
    // the seek to the size word moves it.
    const int32_t size = buffer->position;
    buffer->Seek(kBufferSeekStart, 4);
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(size));
    // Back to the end, so the position again matches the packet's length after the patch.
    buffer->Seek(kBufferSeekStart, size);
    DebugConsole_Output("%s: packet size %d\n", label, static_cast<int>(size));
    // Handing over needs a writer and data, but the size is returned either way.
    if (writer && buffer->data && size > 0) writer->Write(buffer->data, size);
    return size;
}

}  // namespace

int32_t Debug_SendGameStructure(DebugPacketWriter* writer, IBuffer* buffer) {
    if (!buffer) return 0;
    DebugCodeBlocks blocks;
    // Built once before any section, so that an address sent with an object, script, room or
    // timeline names the same block as in the code section.
    blocks.Build();
    // Starting over at 0 lets the caller reuse one buffer for several packets, and FinishPacket
    // depends on it for both the size and the patch offset.
    buffer->Seek(kBufferSeekStart, 0);
    DebugBuffer_WriteU32(buffer, kGameStructureMagic);
    // Holds the place of the packet size at offset 4; FinishPacket overwrites it.
    DebugBuffer_WriteU32(buffer, 0);
    DebugBuffer_WriteU32(buffer, 2);
    DebugBuffer_WriteU32(buffer, kDebugTagVersion);
    DebugBuffer_WriteU32(buffer, kGameStructureVersion);
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(OS_GetType()));
    DebugBuffer_WriteU32(buffer, kDebugTagCode);
    Debug_WriteCodeBuffers(buffer, blocks);
    DebugBuffer_WriteU32(buffer, kDebugTagObjects);
    Debug_WriteObjects(buffer, blocks);
    DebugBuffer_WriteU32(buffer, kDebugTagScripts);
    Debug_WriteScripts(buffer, blocks);
    DebugBuffer_WriteU32(buffer, kDebugTagFunctions);
    Debug_WriteFunctionsAndVariables(buffer);
    DebugBuffer_WriteU32(buffer, kDebugTagCreation);
    Debug_WriteCreationCodes(buffer, blocks);
    DebugBuffer_WriteU32(buffer, kDebugTagTimeLines);
    Debug_WriteTimeLines(buffer, blocks);
    // Must come last: the size is taken from the position after the final section.
    return FinishPacket(writer, buffer, "Debug_SendGameStructure");
}

int32_t Debug_SendZNDebug(DebugPacketWriter* writer, IBuffer* buffer) {
    if (!buffer) return 0;
    buffer->Seek(kBufferSeekStart, 0);
    DebugBuffer_WriteU32(buffer, kGameStructureMagic);
    DebugBuffer_WriteU32(buffer, 0);
    // The image goes out as it is, without a length word of its own, since the packet size already
    // tells it: a 100-byte file gives a packet of 108. With no usable image a single zero word
    // follows the header and the packet is 12 bytes.
    const uint8_t* image = DebugFile_Image();
    const size_t size = DebugFile_Size();
    // The packet's size goes out as 32 bits: a side file that cannot fit is not sent.
    if (image && size > 0 && size <= size_t(INT32_MAX) - 8)
        buffer->WriteBytes(kBufferU8, image, static_cast<int32_t>(size));
    else
        DebugBuffer_WriteU32(buffer, 0);
    return FinishPacket(writer, buffer, "Debug_SendZNDebug");
}

// ---------------------------------------------------------------------------
// Shared fields

void DebugBuffer_WriteBytes(IBuffer* buffer, const void* bytes, uint32_t length) {
    // A null block is written as an empty one, so callers need not test for it.
    if (!bytes) length = 0;
    if (length > uint32_t(INT32_MAX) - 8) length = 0;  // a block the buffer can never hold
    DebugBuffer_WriteU32(buffer, length);
    if (length > 0) buffer->WriteBytes(kBufferU8, bytes, static_cast<int32_t>(length));
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    // Pads the data to a multiple of four so the next field stays aligned: 5 bytes get 3 zeros, 8
    // get none. The length word keeps the unpadded size, so a reader has to round it up itself.
    const uint32_t pad = (4 - (length & 3)) & 3;
    if (pad > 0) buffer->WriteBytes(kBufferU8, kZeros, static_cast<int32_t>(pad));
}

// Reads a u32 length and that many bytes at the request's position into a new block, which the
// caller owns and must release with MM_FREE. On failure it returns null with length 0 and leaves
// the position where it was.
uint8_t* Debug_BufferToBytes(IBuffer* request, uint32_t* length) {
    if (length) *length = 0;
    if (!request || !request->data) return nullptr;
    const int32_t at = request->position;
    // Needs the four bytes of the length word; the first two tests keep the subtraction from going
    // negative.
    if (at < 0 || at > request->size || request->size - at < 4) return nullptr;
    const uint8_t* p = request->data + at;
    // Put together byte by byte, lowest first, so neither the alignment of the data nor the
    // machine's byte order matters.
    const uint32_t n = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    // The peer's count is believed only as far as its bytes go.
    if (n > static_cast<uint32_t>(request->size - at - 4)) return nullptr;
    // An empty block still allocates one byte, so the caller can tell a valid length of 0 from a
    // failure.
    auto* block = static_cast<uint8_t*>(MM_ALLOC(n > 0 ? n : 1, false));
    if (!block) return nullptr;
    if (n > 0) std::memcpy(block, p + 4, n);
    // The position moves only after the copy has succeeded, past the length word and the n bytes.
    request->Seek(kBufferSeekStart, at + 4 + static_cast<int32_t>(n));
    if (length) *length = n;
    return block;
}

// Asking has a side effect: the first call for a slot marks it and answers true, later ones answer
// false. Call it only when the name is really about to be sent.
bool Debug_IsNewGlobal(int32_t slot) {
    // The upper limit also bounds the marker block at 100063 bytes; slots beyond it are never
    // remembered and always count as new.
    if (slot > 99999 || slot < 0 || !g_globalMarkersMade) return true;
    if (slot >= g_globalMarkerLength) {
        // Grows with 64 bytes to spare so that neighbouring slots do not each cause a
        // reallocation. For slot 100 with 80 markers the block becomes 164 bytes.
        const int32_t grown = slot + 64;
        auto* markers = static_cast<uint8_t*>(MM_REALLOC(g_globalMarkers, static_cast<size_t>(grown)));
        // The pointer and length are not yet changed here, so a failed growth keeps the existing
        // marks.
        if (!markers) return true;
        // Only the added part is cleared, 84 bytes in that example; the marks before it must
        // survive.
        std::memset(markers + g_globalMarkerLength, 0, static_cast<size_t>(grown - g_globalMarkerLength));
        g_globalMarkers = markers;
        g_globalMarkerLength = grown;
    }
    if (g_globalMarkers[slot]) return false;
    g_globalMarkers[slot] = 1;
    return true;
}

void Debug_FreeGlobalMarkers() {
    FreeMarkers();
    // Someone else's query stays where it is.
    const DebugNewGlobalQuery previous = Debug_SetNewGlobalQuery(nullptr);
    if (previous != Debug_IsNewGlobal) Debug_SetNewGlobalQuery(previous);
}
