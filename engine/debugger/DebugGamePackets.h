// Remote debugger: the game-structure packet (code blocks, objects and their
// events, scripts, names, room and instance creation code, time lines) and
// the debug-info packet a client reads when it attaches, plus the small
// writers and readers every debugger message shares (byte blocks, byte blocks
// from a request, the markers that send each global's name once).
//
// Field writers (u32, u64, strings, patched counts) are those of
// DebugWriters.h; everything is little-endian and assumes a grow buffer of
// alignment 1.
#pragma once

#include <cstdint>

class CCode;
class IBuffer;

inline constexpr uint32_t kGameStructureMagic = 0xBE11C0DEu;
inline constexpr uint32_t kGameStructureVersion = 9;

// Section tags (the four letters read as a big-endian word).
inline constexpr uint32_t kDebugTagVersion = 0x5645525Fu;    // VER_
inline constexpr uint32_t kDebugTagCode = 0x434F4445u;       // CODE
inline constexpr uint32_t kDebugTagObjects = 0x4F424A5Fu;    // OBJ_
inline constexpr uint32_t kDebugTagScripts = 0x53435254u;    // SCRT
inline constexpr uint32_t kDebugTagFunctions = 0x46554E43u;  // FUNC
inline constexpr uint32_t kDebugTagCreation = 0x43434F44u;   // CCOD
inline constexpr uint32_t kDebugTagTimeLines = 0x544D4C4Eu;  // TMLN

// Event types an object sends, 0 to this - 1.
inline constexpr int32_t kDebugEventTypes = 15;
// Ids the FUNC section gives instance variables and locals, on top of the slot.
inline constexpr int32_t kDebugInstanceVariableBase = 100000;
inline constexpr int32_t kDebugLocalBase = 200000;

// Where finished packets go: the transport appends the bytes to its outgoing
// packet.
class DebugPacketWriter {
public:
    virtual ~DebugPacketWriter() = default;
    virtual void Write(const void* bytes, int32_t count) = 0;
};

// ---------------------------------------------------------------------------
// Code addresses

// The client tells code blocks apart by address. An entry whose bytes lie
// inside another live entry's block at a non-zero offset belongs to that
// block: its address is the block's, with its start offset inside it. Made
// from the live code entries when a packet is built (entries made or freed
// later are not seen).
class DebugCodeBlocks {
public:
    DebugCodeBlocks();
    ~DebugCodeBlocks();
    DebugCodeBlocks(const DebugCodeBlocks&) = delete;
    DebugCodeBlocks& operator=(const DebugCodeBlocks&) = delete;

    // Gathers the blocks of every live code entry.
    void Build();
    // The block address of the entry's bytecode (0 for an entry without any)
    // and its start offset inside that block.
    uint64_t Address(const CCode* code, uint32_t* startOffset = nullptr) const;

private:
    struct Block {
        uintptr_t start;
        uintptr_t end;
    };
    Block* m_blocks = nullptr;  // outermost blocks, ascending and disjoint
    int32_t m_count = 0;
};

// ---------------------------------------------------------------------------
// Packets

// Builds the game-structure packet from the buffer's start, prints
// "Debug_SendGameStructure: packet size %d\n" and hands the packet's bytes to
// the writer (null: built only). Returns the packet size.
int32_t Debug_SendGameStructure(DebugPacketWriter* writer, IBuffer* buffer);
// The same for the debug-info packet: magic, size, then the debug side file's
// bytes as loaded, or a u32 0 without one.
int32_t Debug_SendZNDebug(DebugPacketWriter* writer, IBuffer* buffer);

// The sections, each without its tag.
void Debug_WriteCodeBuffers(IBuffer* buffer, const DebugCodeBlocks& blocks);
void Debug_WriteObjects(IBuffer* buffer, const DebugCodeBlocks& blocks);
void Debug_WriteScripts(IBuffer* buffer, const DebugCodeBlocks& blocks);
void Debug_WriteFunctionsAndVariables(IBuffer* buffer);
void Debug_WriteCreationCodes(IBuffer* buffer, const DebugCodeBlocks& blocks);
void Debug_WriteTimeLines(IBuffer* buffer, const DebugCodeBlocks& blocks);

// ---------------------------------------------------------------------------
// Shared fields

// u32 length, the bytes, then zero bytes up to the next multiple of 4.
void DebugBuffer_WriteBytes(IBuffer* buffer, const void* bytes, uint32_t length);

// Reads a u32 length n at the request's position, then n bytes, into a new
// memory-manager block (the caller frees it; at least 1 byte even for n = 0)
// and *length = n. Null, with the position unchanged, when the length or the
// bytes run past the end of the request.
uint8_t* Debug_BufferToBytes(IBuffer* request, uint32_t* length);

// True when the global slot's name has not been sent since the last FUNC
// section (and marks it sent). Slots above 99999, and every slot before the
// first FUNC section, give true without marking. The FUNC section installs it
// as the globals writer's query (Debug_SetNewGlobalQuery).
bool Debug_IsNewGlobal(int32_t slot);
// Drops the markers and takes the query out again (shut-down, tests).
void Debug_FreeGlobalMarkers();
