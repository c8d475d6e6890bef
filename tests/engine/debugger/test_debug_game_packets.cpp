// The remote debugger's game-structure and debug-info packets, read back
// field by field against byte tables built here: code blocks (a function
// inside another's block sends no bytes of its own), objects and their
// events, scripts, names (with the markers that send a global's name once),
// room and instance creation code with the side file's instance names, time
// lines; and the byte blocks both ways, with peer lengths checked.
#include "engine/debugger/DebugGamePackets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/GameHeader.h"
#include "engine/debugger/DebugWriters.h"
#include "engine/io/TextAndNumberHelpers.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/TimelineTable.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "tests/engine/datafile/ChunkTestSupport.h"
#include "tests/engine/debugger/DebugBytes.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/GameDescription.h"
#include "tools/datafile/ZnDebugWriter.h"

namespace debug_game_packets {

// Expected bytes, laid out the way the client reads them.
using Bytes = debugbytes::Bytes;

// Turns bytes into text so that a failed comparison prints readable hex. The small array has room
// for two digits, the space and the terminator.
std::string Hex(const std::vector<uint8_t>& b) {
    std::string out;
    char two[4];
    for (uint8_t v : b) {
        std::snprintf(two, sizeof two, "%02x ", v);
        out += two;
    }
    return out;
}

// Takes the bytes up to the write position only. Tests rewind and write again into the same
// buffer, and bytes left from a longer earlier pass must not count.
std::vector<uint8_t> Written(const IBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.position);
}

// The game data image the test's code blocks lie in: entry 1 is a function
// inside entry 0's block, 8 bytes in.
uint8_t g_image[48];
struct EntryDesc {
    const char* name;
    int32_t offset;
    int32_t size;
};
// The position here is the code index that Make, AddScript and the events use. Entry 1 covers
// bytes 8 to 15, inside entry 0's 0 to 15; entries 2 and 3 follow at 16 and 28 without overlap, so
// each is a block of its own.
const EntryDesc kEntries[] = {
    {"tsl_Script_outer", 0, 16},
    {"tsl_Script_inner", 8, 8},
    {"tsl_Object_o_player_Step_0", 16, 12},
    {"tsl_Room_r_start_Create", 28, 4},
};
constexpr int32_t kEntryCount = int32_t(std::size(kEntries));

// The code source calls this to fill in an entry. It doesn't check the index and relies on the
// kEntryCount given to Code_SetSource to keep larger ones away.
void ReadEntry(int32_t index, CCode& code) {
    const EntryDesc& e = kEntries[index];
    code.name = e.name;
    code.bytecode->code = g_image + e.offset;
    code.bytecode->size = e.size;
}

// Packets carry code addresses as 64-bit numbers, so expected values are built from where g_image
// lies in this run.
uint64_t At(int32_t offset) { return reinterpret_cast<uintptr_t>(g_image) + uint64_t(offset); }

// Keeps a copy of each packet, since the buffer behind it is reused for the next one.
class Recorder : public DebugPacketWriter {
public:
    void Write(const void* bytes, int32_t count) override {
        const auto* p = static_cast<const uint8_t*>(bytes);
        packets.emplace_back(p, p + count);
    }
    std::vector<std::vector<uint8_t>> packets;
};

// Text at `offset` of a byte image (names the locals section points at).
void PutText(std::vector<uint8_t>& image, size_t offset, const char* text) {
    // The added 1 copies the terminator too. The image must already be large enough, as nothing
    // here grows it.
    std::memcpy(image.data() + offset, text, std::strlen(text) + 1);
}

// The packet writers read global tables for code, scripts, objects, rooms, time lines and names.
// The fixture empties them before and after each test, so the counts in a packet come from that
// test alone.
class DebugGamePacketsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        savedVersion2_ = Version2Mode;
        savedMajorSwitch_ = Support_GetMajorVersionSwitch();
        GameData_Release();
        // Each byte encodes its own offset, 0xA0 to 0xCF, so a block sent from the wrong place
        // can't match.
        for (size_t i = 0; i < sizeof g_image; ++i) g_image[i] = uint8_t(0xA0 + i);
        VMBuffer::SetDataImage(g_image, sizeof g_image);
        Code_SetSource({CodeMode::kBytecode, nullptr, 0, kEntryCount, ReadEntry});
        // The code section walks the live list, so code left alive by an earlier test would appear
        // in the packets.
        ASSERT_EQ(Code_LiveCount(), 0);
        Object_InitTable();
        Script_FreeAll();
        Room_ClearAll();
        TimeLine_FreeAll();
        Function_FreeTable();
        Variable_BuiltIn_ResetTable();
        Variable_FreeNameTables();
        Debug_FreeGlobalMarkers();
    }
    void TearDown() override {
        // Codes from Make belong to the fixture. They go while the source and data image set up
        // for them are still in place; those are reset last.
        for (CCode* c : made_) delete c;
        Object_FreeAll();
        Script_FreeAll();
        Room_ClearAll();
        TimeLine_FreeAll();
        Code_FreeTable();
        Function_FreeTable();
        Variable_BuiltIn_ResetTable();
        Variable_FreeNameTables();
        Debug_FreeGlobalMarkers();
        GameData_Release();
        GameHeader_Reset();
        // Reading a header switches these on for the run; later tests expect them as they were.
        Version2Mode = savedVersion2_;
        Support_SetMajorVersionSwitch(savedMajorSwitch_);
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        VMBuffer::SetDataImage(nullptr, 0);
    }
    // Creates code that joins the live list without a script or object owning it. The pointer
    // stays valid until TearDown.
    CCode* Make(int32_t index) {
        made_.push_back(new CCode(index, false));
        return made_.back();
    }
    // A script bound to code index `codeIndex` (-1: left without code).
    static int32_t AddScript(int32_t codeIndex) {
        const int32_t index = Script_New();
        CScript* s = Script_Get(index);
        s->codeIndex = codeIndex;
        if (codeIndex >= 0) {
            // EXPECT is used because the ASSERT macros return without a value and can't stand in a
            // function that returns an index.
            EXPECT_TRUE(s->Prepare());
        }
        return index;
    }
    // The game's header with this major version (the builder registers its
    // built-ins; the tests then start from an empty table).
    static void UseMajorVersion(uint32_t major) {
        chunktest::ReadEarlyHeader("GEN8", 7, {{chunktest::kHeaderMajorVersion, major}});
        // A failed ASSERT in a helper leaves only the helper, and the calling test carries on.
        ASSERT_EQ(GameData_MajorVersion(), major);
        Function_FreeTable();
        Variable_BuiltIn_ResetTable();
    }
    // Writes a side file with these instance names and parses it as if it had been loaded with the
    // game.
    static void LoadSideFile(const std::vector<std::string>& instanceNames) {
        ZnDebugDesc desc;
        desc.instances = instanceNames;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ZnDebug_Write(desc, &bytes, &error)) << error;
        // The vector's storage ends with this helper while tests read the names later, so the
        // parser is handed a separately allocated block.
        auto* copy = static_cast<uint8_t*>(MM_ALLOC(bytes.size(), false));
        std::memcpy(copy, bytes.data(), bytes.size());
        DebugFile_Parse(copy, bytes.size());
        ASSERT_EQ(DebugFile_INST().count, instanceNames.size());
    }

    // Starts at 16 bytes in grow mode, so the same buffer serves a single block and a whole
    // packet.
    Buffer_Standard buffer{16, kBufferGrow, 1};
    runnertest::ConsoleCapture console;

private:
    std::vector<CCode*> made_;
    uint8_t savedVersion2_ = 0;
    bool savedMajorSwitch_ = false;
};

// ---------------------------------------------------------------------------
// Byte blocks

TEST_F(DebugGamePacketsTest, ByteBlocksArePaddedToWholeWords) {
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    // The counts lie on both sides of a word boundary: 0 and 4 need no padding, while 5 needs
    // three more bytes to reach 8. The length word keeps the true count.
    for (uint32_t n : {0u, 1u, 3u, 4u, 5u}) {
        SCOPED_TRACE(n);
        buffer.Seek(kBufferSeekStart, 0);
        DebugBuffer_WriteBytes(&buffer, data, n);
        EXPECT_EQ(Written(buffer), Bytes().block(data, n).b);
    }
    buffer.Seek(kBufferSeekStart, 0);
    DebugBuffer_WriteBytes(&buffer, nullptr, 7);  // no bytes: an empty block
    EXPECT_EQ(Written(buffer), Bytes().u32(0).b);
}

TEST_F(DebugGamePacketsTest, BlocksFromARequestAreBelievedOnlyAsFarAsTheirBytesGo) {
    struct Case {
        const char* what;
        std::vector<uint8_t> request;
        int32_t start;
        bool ok;
        std::vector<uint8_t> bytes;
    };
    // The extra 0xEE in the first row shows that the length word, not the end of the request,
    // decides how much is taken. The refused rows claim more than is there (4 with 3 left, or a
    // count that would overflow when added to a position) or have no complete length word to read.
    const std::vector<Case> cases = {
        {"whole", Bytes().u32(3).u8(7).u8(8).u8(9).u8(0xEE).b, 0, true, {7, 8, 9}},
        {"from the position", Bytes().u32(0xDEAD).u32(2).u8(1).u8(2).b, 4, true, {1, 2}},
        {"empty block", Bytes().u32(0).b, 0, true, {}},
        {"one byte short", Bytes().u32(4).u8(1).u8(2).u8(3).b, 0, false, {}},
        {"huge count", Bytes().u32(0xFFFFFFFFu).u8(1).b, 0, false, {}},
        {"no whole length", Bytes().u8(1).u8(0).u8(0).b, 0, false, {}},
        {"position at the end", Bytes().u32(0).b, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The request buffer works on this copy, which has to outlive it; the cases themselves are
        // const.
        std::vector<uint8_t> bytes = c.request;
        Buffer_Standard request(bytes.data(), int32_t(bytes.size()), kBufferFixed, 1, false);
        request.Seek(kBufferSeekStart, c.start);
        // Starts at a nonzero number so that the 0 expected after a refusal must have been written
        // by the call.
        uint32_t length = 12345;
        uint8_t* block = Debug_BufferToBytes(&request, &length);
        if (!c.ok) {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(length, 0u);
            // A refusal leaves the read position where it was, before the length word.
            EXPECT_EQ(request.position, c.start);
            continue;
        }
        // An empty block also returns a pointer, with length 0, so null means refusal and nothing
        // else.
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(block, block + length), c.bytes);
        // Reading moves past the length word and the counted bytes, without padding: the first row
        // ends at 0 + 4 + 3 = 7.
        EXPECT_EQ(request.position, c.start + 4 + int32_t(c.bytes.size()));
        // The block is a fresh allocation that the caller has to free.
        MM_FREE(block);
    }
}

// ---------------------------------------------------------------------------
// Sections

TEST_F(DebugGamePacketsTest, CodeSectionSendsEachBlockOnceAndEntriesInsideABlockAsZero) {
    Make(0);
    Make(1);
    Make(2);
    Make(7);  // outside the code list: no bytecode
    DebugCodeBlocks blocks;
    blocks.Build();
    // Entry 1 starts 8 bytes into entry 0's block, so it goes with length 0 and its bytes travel
    // once, with entry 0. Entry 7 has no bytecode and goes as "<null>", also with length 0.
    Debug_WriteCodeBuffers(&buffer, blocks);
    // The live list runs newest first.
    const Bytes expected = Bytes()
                               .u32(4)
                               .u32(7).text("<null>").u32(0)
                               .u32(2).text("tsl_Object_o_player_Step_0").block(g_image + 16, 12)
                               .u32(1).text("tsl_Script_inner").u32(0)
                               .u32(0).text("tsl_Script_outer").block(g_image, 16);
    EXPECT_EQ(Written(buffer), expected.b);
    // The size in the log line is that of the code section, which here is all the buffer holds.
    EXPECT_NE(console.debug.text.find("4 code buffers added (" + std::to_string(expected.b.size()) + ")\n"),
              std::string::npos)
        << console.debug.text;
}

TEST_F(DebugGamePacketsTest, AFunctionAloneIsABlockOfItsOwn) {
    CCode* inner = Make(1);
    DebugCodeBlocks blocks;
    blocks.Build();
    // Starts at 99 so that an offset of 0 is known to have been set by Address.
    uint32_t offset = 99;
    // Address returns the start of the block holding the code and gives the code's distance into
    // it. While only the inner function is gathered, it is its own block at offset 0.
    EXPECT_EQ(blocks.Address(inner, &offset), At(8));
    EXPECT_EQ(offset, 0u);
    // Its parent made later is not known to the blocks already gathered.
    CCode* outer = Make(0);
    EXPECT_EQ(blocks.Address(outer, &offset), At(0));
    EXPECT_EQ(offset, 0u);
    // Blocks are a snapshot. Only a new Build sees that the outer code encloses the inner one,
    // which then becomes block At(0) plus 8 instead of At(8) plus 0. Code must therefore exist
    // before Build if it is to be placed in its parent.
    blocks.Build();
    EXPECT_EQ(blocks.Address(inner, &offset), At(0));
    EXPECT_EQ(offset, 8u);
    EXPECT_EQ(blocks.Address(nullptr, &offset), 0u);
}

TEST_F(DebugGamePacketsTest, ScriptsSharingABlockGiveDifferentEntryAddresses) {
    AddScript(0);
    AddScript(1);
    AddScript(-1);
    // Build follows the scripts because preparing them is what creates their code.
    DebugCodeBlocks blocks;
    blocks.Build();
    Debug_WriteScripts(&buffer, blocks);
    // A script sends its code index, the address of its block, its own entry address and its name.
    // Both scripts name block At(0), but the second enters at At(8). A script without code sends
    // index -1 and then its name, with no addresses between.
    const Bytes expected = Bytes()
                               .u32(3)
                               .u32(0).u64(At(0)).u64(At(0)).text("__newscript0")
                               .u32(1).u64(At(0)).u64(At(8)).text("__newscript1")
                               .u32(0xFFFFFFFFu).text("__newscript2");
    EXPECT_EQ(Written(buffer), expected.b);
}

TEST_F(DebugGamePacketsTest, ObjectsSendTheirFieldsAndEventsByType) {
    const int32_t plain = Object_New();
    const int32_t player = Object_New();
    ObjectDef* p = Object_Get(player);
    p->SetName("o_player");
    p->spriteIndex = 5;
    p->depth = -100;
    p->parentIndex = plain;
    // Taken before the events are added; the packet is expected to carry this same word.
    const uint32_t flags = p->flags;
    // The arguments are event type, subtype and code index. BindCode attaches the code, so it has
    // to run before the blocks are built.
    p->AddEvent(3, 0, 2)->BindCode();   // step
    p->AddEvent(3, 2, 1)->BindCode();   // end step: a function inside block 0
    p->AddEvent(0, 0, 0)->BindCode();   // create
    // An event without code is still sent, with index -1, address 0 and the name "<null>".
    p->AddEvent(8, 64, -1)->BindCode();  // draw GUI without code

    DebugCodeBlocks blocks;
    blocks.Build();
    Debug_WriteObjects(&buffer, blocks);

    Bytes expected;
    expected.u32(2);
    // An object's fields come first and its name after them. Then follows one event count per
    // type, so an object without events sends kDebugEventTypes zero words.
    expected.u32(uint32_t(plain)).u32(Object_Get(plain)->flags).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u32(0)
        .u32(0xFFFFFFFFu).text("__newobject0").zeros(kDebugEventTypes);
    expected.u32(uint32_t(player)).u32(flags).u32(5).u32(0xFFFFFFFFu).s32(-100).u32(uint32_t(plain)).text("o_player");
    // The count is sent for a type even when it is zero, which lets the client tell the types
    // apart by position.
    for (int32_t type = 0; type < kDebugEventTypes; ++type) {
        // Within a type the client gets the event map's slot order.
        std::vector<int32_t> subtypes;
        int cursor = 0;
        int32_t t = 0, s = 0;
        ObjectEvent* e = nullptr;
        // The order within a type depends on the event map's hashing, so it is read from the map
        // instead of being fixed here. Next moves the cursor on until no event is left.
        while (p->Events().Next(cursor, &t, &s, &e))
            if (t == type) subtypes.push_back(s);
        expected.u32(uint32_t(subtypes.size()));
        for (int32_t sub : subtypes) {
            if (type == 0) expected.u32(0).u32(0).u64(At(0)).text("tsl_Script_outer");
            if (type == 3 && sub == 0) expected.u32(0).u32(2).u64(At(16)).text("tsl_Object_o_player_Step_0");
            // The address is that of the enclosing block, At(0), although code 1 itself starts at
            // At(8).
            if (type == 3 && sub == 2) expected.u32(2).u32(1).u64(At(0)).text("tsl_Script_inner");
            if (type == 8) expected.u32(64).u32(0xFFFFFFFFu).u64(0).text("<null>");
        }
    }
    EXPECT_EQ(Written(buffer), expected.b);
}

TEST_F(DebugGamePacketsTest, ObjectsComeInTheTablesBucketOrder) {
    // One more object than buckets and one more again: the last two share
    // the first two buckets and follow the objects already there.
    const int32_t buckets = Object_Table().BucketCount();
    const int32_t count = buckets + 2;
    // The expected order below relies on the indices running from 0 without gaps.
    for (int32_t i = 0; i < count; ++i) ASSERT_EQ(Object_New(), i);
    DebugCodeBlocks blocks;
    blocks.Build();
    Debug_WriteObjects(&buffer, blocks);

    Bytes expected;
    expected.u32(uint32_t(count));
    for (int32_t bucket = 0; bucket < buckets; ++bucket) {
        // Objects whose indices differ by the bucket count share a bucket, oldest first. With 64
        // buckets, for example, the order would be 0, 64, 1, 65, 2, 3 and so on.
        for (int32_t i = bucket; i < count; i += buckets) {
            const std::string name = "__newobject" + std::to_string(i);
            expected.u32(uint32_t(i)).u32(Object_Get(i)->flags).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u32(0);
            expected.u32(0xFFFFFFFFu).text(name.c_str()).zeros(kDebugEventTypes);
        }
    }
    EXPECT_EQ(Written(buffer), expected.b);
}

TEST_F(DebugGamePacketsTest, NamesFollowTheMajorVersionSwitch) {
    std::vector<uint8_t> locals(64, 0);
    Bytes section;
    // The section takes seven words, 28 bytes: a header of three, then an index and a name offset
    // for each local. The names start at 40, clear of that, and the 13 bytes of the first end
    // before 54.
    section.u32(1).u32(2).u32(40);  // one entry: 2 locals, its name at 40
    section.u32(0).u32(54).u32(1).u32(58);
    std::memcpy(locals.data(), section.b.data(), section.b.size());
    PutText(locals, 40, "tsl_Script_a");
    PutText(locals, 54, "i");
    PutText(locals, 58, "j");

    for (uint32_t major : {1u, 2u}) {
        SCOPED_TRACE(major);
        UseMajorVersion(major);
        Function_Add("abs", nullptr, 1);
        Function_Add("string_length", nullptr, 1);
        Variable_BuiltIn_Add("x", nullptr, nullptr);
        // Room for three globals and two instance variables. Global slot 1 and instance slot 0
        // stay unnamed, and the section leaves such slots out, so the counts are 2 and 1.
        Variable_InitTables(3, 2);
        VARI_ResolveVariable("score", kVarKindGlobal, 0);
        VARI_ResolveVariable("lives", kVarKindGlobal, 2);
        VARI_ResolveVariable("hp", kVarKindSelf, 1);
        ASSERT_TRUE(Variable_LoadLocalNames(locals.data(), locals.size(), 0, locals.size()));

        buffer.Seek(kBufferSeekStart, 0);
        Debug_WriteFunctionsAndVariables(&buffer);
        Bytes expected;
        expected.u32(2).text("abs").text("string_length");
        // Above major version 1 the built-in variables are left out entirely, without even a zero
        // count, so a client has to know the version to read on.
        if (major == 1) expected.u32(1).text("x");
        expected.u32(2).s32(0).text("score").s32(2).text("lives");
        // The number sent tells the kinds apart: globals use the slot itself, instance variables
        // add 100000 and locals 200000. Instance slot 1 thus goes as 100001.
        expected.u32(1).s32(100001).text("hp");
        expected.u32(1).text("tsl_Script_a").u32(2).s32(200000).text("i").s32(200001).text("j");
        if (major == 1) expected.u64(0).u32(0);  // no string table loaded
        EXPECT_EQ(Hex(Written(buffer)), Hex(expected.b));
    }
}

TEST_F(DebugGamePacketsTest, OlderGamesSendTheirStringTable) {
    GameDescription d;
    d.header.majorVersion = 1;
    d.header.gameName = "strings test";
    std::vector<uint8_t> bytes;
    std::string errors;
    ASSERT_TRUE(WriteGameDataBytes(d, &bytes, &errors)) << errors;
    CodeLink_Create(dftest::FillLink);
    // The game data keeps its own copy of the bytes, so addresses in the packet are measured from
    // GameData_Image and not from this vector.
    GameData_SetImageCopy(bytes.data(), bytes.size());
    Code_Load(GameData_Image(), GameData_ImageSize());
    ASSERT_FALSE(GameData_MajorAbove1());
    // Loading fills the name tables. Emptying them leaves five zero counts ahead of the strings,
    // the part under test.
    Function_FreeTable();
    Variable_BuiltIn_ResetTable();
    Variable_FreeNameTables();

    // The table as the file holds it: u32 count, then offsets of {u32 length, bytes, 0}.
    const size_t strg = dftest::ChunkData(bytes, "STRG");
    ASSERT_NE(strg, 0u);
    const uint32_t count = dftest::Get32(bytes, strg);
    ASSERT_GT(count, 0u);
    Bytes expected;
    expected.zeros(5);  // built-ins, built-in variables, globals, instance variables, locals
    // The address sent is that of the offset table, just past the count word, inside the loaded
    // image.
    expected.u64(reinterpret_cast<uintptr_t>(GameData_Image()) + strg + 4).u32(count);
    bool sawName = false;
    for (uint32_t i = 0; i < count; ++i) {
        // Each offset counts from the start of the file and leads to the length word; the text
        // begins 4 bytes later.
        const uint32_t at = dftest::Get32(bytes, strg + 4 + 4 * i);
        const std::string text(reinterpret_cast<const char*>(bytes.data() + at + 4), dftest::Get32(bytes, at));
        sawName = sawName || text == "strings test";
        expected.text(text.c_str());
    }
    // The game's name must turn up among the strings, which shows that the table was really found
    // and decoded.
    EXPECT_TRUE(sawName);
    Debug_WriteFunctionsAndVariables(&buffer);
    EXPECT_EQ(Written(buffer), expected.b);
}

TEST_F(DebugGamePacketsTest, GlobalNamesGoOnceUntilTheNextNamesSection) {
    // No names section yet: every slot is new and nothing is marked.
    EXPECT_TRUE(Debug_IsNewGlobal(0));
    // Asking again gives the same answer because there are no markers yet to record the first
    // question.
    EXPECT_TRUE(Debug_IsNewGlobal(0));

    UseMajorVersion(2);
    Variable_InitTables(3, 0);
    VARI_ResolveVariable("score", kVarKindGlobal, 0);
    VARI_ResolveVariable("lives", kVarKindGlobal, 2);
    // Writing the names section sets up the markers. The globals it has just named, slots 0 and 2,
    // count as already sent.
    Debug_WriteFunctionsAndVariables(&buffer);
    EXPECT_FALSE(Debug_IsNewGlobal(0));
    EXPECT_FALSE(Debug_IsNewGlobal(2));
    // A slot without a name, one past the markers, one of the instance range.
    for (int32_t slot : {1, 500}) {
        SCOPED_TRACE(slot);
        // The first question marks the slot as a side effect, so the second one is answered no.
        // Slot 500 shows that this also works beyond the three slots set up above.
        EXPECT_TRUE(Debug_IsNewGlobal(slot));
        EXPECT_FALSE(Debug_IsNewGlobal(slot));
    }
    // Numbers from 100000 up and negative ones are not marked, so they stay new however often they
    // are asked about.
    EXPECT_TRUE(Debug_IsNewGlobal(100000));
    EXPECT_TRUE(Debug_IsNewGlobal(100000));
    EXPECT_TRUE(Debug_IsNewGlobal(-1));

    // The globals writer asks the markers from now on.
    const DebugNewGlobalQuery installed = Debug_SetNewGlobalQuery(nullptr);
    EXPECT_EQ(installed, &Debug_IsNewGlobal);
    Debug_SetNewGlobalQuery(installed);

    // The next names section starts again from the named globals.
    buffer.Seek(kBufferSeekStart, 0);
    Debug_WriteFunctionsAndVariables(&buffer);
    // The mark left on slot 1 by the earlier question is gone, while slot 0 is marked again
    // because it has a name.
    EXPECT_TRUE(Debug_IsNewGlobal(1));
    EXPECT_FALSE(Debug_IsNewGlobal(0));

    Debug_FreeGlobalMarkers();
    // Freeing the markers also takes the query out, so the globals writer no longer asks about
    // markers that are gone.
    EXPECT_EQ(Debug_SetNewGlobalQuery(nullptr), nullptr);
}

TEST_F(DebugGamePacketsTest, CreationCodesNameInstancesByTheirRunningNumber) {
    // Two names serve three instances with creation code, so the last one runs past the list.
    LoadSideFile({"inst_first", "inst_second"});
    const int32_t start = Room_New();
    const int32_t second = Room_New();
    const int32_t plain = Room_New();
    Room* room = Room_Get(start);
    room->creationCode = 3;
    // A room holds a pointer to its creation code, while an instance holds the table index that
    // Code_Add returns. That index is not the code index: step stands for code 2.
    room->creationCodeEntry = Code_GetByIndex(Code_Add(3, false));
    const int32_t step = Code_Add(2, false);
    const int32_t outer = Code_Add(0, false);
    RoomTemplateInstance a[3];
    a[0].id = 100001;
    a[0].creationCode = 2;
    a[0].creationCodeEntry = step;
    a[1].id = 100002;  // no creation code
    a[2].id = -1;      // not a placed instance
    a[2].creationCode = 2;
    a[2].creationCodeEntry = step;
    ASSERT_TRUE(RoomTemplate_SetInstances(room->roomTemplate, a, 3));
    RoomTemplateInstance b[2];
    b[0].id = 100005;
    b[0].creationCode = 0;
    b[0].creationCodeEntry = outer;
    b[1].id = 100006;
    b[1].creationCode = 2;
    b[1].creationCodeEntry = step;
    ASSERT_TRUE(RoomTemplate_SetInstances(Room_Get(second)->roomTemplate, b, 2));

    DebugCodeBlocks blocks;
    blocks.Build();
    // The running number goes on from room to room and counts only instances that are sent. Those
    // without code or with id -1 use none up, so the first instance of the second room is number
    // 1, "inst_second", and the next, number 2, finds no name and goes as "<null>". A room without
    // creation code sends index -1 and no address.
    Debug_WriteCreationCodes(&buffer, blocks);
    const Bytes expected = Bytes()
                               .u32(3)
                               .text("__newroom0").u32(3).u64(At(28))
                               .u32(1).u32(2).u64(At(16)).text("inst_first").u32(100001)
                               .text("__newroom1").u32(0xFFFFFFFFu)
                               .u32(2).u32(0).u64(At(0)).text("inst_second").u32(100005)
                               .u32(2).u64(At(16)).text("<null>").u32(100006)
                               .text("__newroom2").u32(0xFFFFFFFFu).u32(0);
    EXPECT_EQ(Written(buffer), expected.b);
    EXPECT_EQ(plain, 2);
}

TEST_F(DebugGamePacketsTest, TimeLinesSendEveryMomentWithItsCode) {
    DebugCodeBlocks blocks;
    blocks.Build();
    Debug_WriteTimeLines(&buffer, blocks);
    // Without time lines the section is still a count, 0.
    EXPECT_EQ(Written(buffer), Bytes().u32(0).b);

    const int32_t script = AddScript(2);
    const int32_t empty = TimeLine_New();
    const int32_t line = TimeLine_New();
    // The moments are added as 9 and then 5 but sent in order of time. Moment 9 is kept although
    // script 42 doesn't exist: it goes with code index -1 and address 0.
    TimeLine_Get(line)->AddMomentScript(9, 42);  // no such script
    TimeLine_Get(line)->AddMomentScript(5, script);
    // Gathers the blocks again, since the script's code was made after the first Build.
    blocks.Build();
    buffer.Seek(kBufferSeekStart, 0);
    Debug_WriteTimeLines(&buffer, blocks);
    const Bytes expected = Bytes()
                               .u32(2)
                               .text("__newtimeline0").u32(0)
                               .text("__newtimeline1").u32(2)
                               .u32(5).u32(2).u64(At(16))
                               .u32(9).u32(0xFFFFFFFFu).u64(0);
    EXPECT_EQ(Written(buffer), expected.b);
    EXPECT_EQ(empty, 0);
}

// ---------------------------------------------------------------------------
// Packets

TEST_F(DebugGamePacketsTest, AnEmptyGameGivesEverySectionEmpty) {
    UseMajorVersion(2);
    Recorder recorder;
    buffer.Seek(kBufferSeekStart, 9);  // a packet always starts at the buffer's start
    // Even an empty game sends every section with its marker and zero counts, in a fixed order.
    const int32_t size = Debug_SendGameStructure(&recorder, &buffer);
    Bytes expected;
    // The second word is the size of the whole packet. It stays 0 here until the rest has been
    // laid out.
    expected.u32(0xBE11C0DEu).u32(0).u32(2).u32(0x5645525Fu).u32(9).u32(0);
    expected.u32(0x434F4445u).u32(0);                   // CODE
    expected.u32(0x4F424A5Fu).u32(0);                   // OBJ_
    expected.u32(0x53435254u).u32(0);                   // SCRT
    // Four counts, not five: with major version 2 the built-in variables and the string table are
    // left out.
    expected.u32(0x46554E43u).u32(0).u32(0).u32(0).u32(0);  // FUNC: built-ins, globals, instance, locals
    expected.u32(0x43434F44u).u32(0);                   // CCOD
    expected.u32(0x544D4C4Eu).u32(0);                   // TMLN
    const uint32_t total = uint32_t(expected.b.size());
    // Puts the total into bytes 4 to 7, low byte first, now that the length is known.
    for (int i = 0; i < 4; ++i) expected.b[4 + i] = uint8_t(total >> (8 * i));
    EXPECT_EQ(size, int32_t(total));
    ASSERT_EQ(recorder.packets.size(), 1u);
    EXPECT_EQ(recorder.packets[0], expected.b);
    // The buffer is left positioned at the end of the packet, whose size is also the return value.
    EXPECT_EQ(buffer.position, size);
    EXPECT_NE(console.debug.text.find("Debug_SendGameStructure: packet size " + std::to_string(total) + "\n"),
              std::string::npos)
        << console.debug.text;
}

TEST_F(DebugGamePacketsTest, AGamePacketHoldsItsSectionsInOrder) {
    UseMajorVersion(2);
    // Preparing this script creates the code that the CODE section is expected to hold, block and
    // all.
    AddScript(0);
    Object_New();
    Recorder recorder;
    const int32_t size = Debug_SendGameStructure(&recorder, &buffer);
    ASSERT_EQ(recorder.packets.size(), 1u);
    const std::vector<uint8_t>& packet = recorder.packets[0];
    ASSERT_EQ(int32_t(packet.size()), size);
    // Header and CODE: the script's entry, its whole block.
    const Bytes head = Bytes()
                           .u32(0xBE11C0DEu).u32(uint32_t(size)).u32(2).u32(0x5645525Fu).u32(9).u32(0)
                           .u32(0x434F4445u).u32(1).u32(0).text("tsl_Script_outer").block(g_image, 16)
                           .u32(0x4F424A5Fu).u32(1);
    // Guards the range taken on the next line, which would run past the end of a shorter packet.
    ASSERT_GE(packet.size(), head.b.size());
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.begin() + head.b.size()), head.b);
    // The packet ends with the empty creation codes and time lines.
    const Bytes tail = Bytes().u32(0x43434F44u).u32(0).u32(0x544D4C4Eu).u32(0);
    EXPECT_EQ(std::vector<uint8_t>(packet.end() - tail.b.size(), packet.end()), tail.b);

    // Built again into the same buffer without a writer: the same bytes.
    EXPECT_EQ(Debug_SendGameStructure(nullptr, &buffer), size);
    EXPECT_EQ(Written(buffer), packet);
}

TEST_F(DebugGamePacketsTest, DebugInfoPacketCarriesTheSideFileAsLoaded) {
    Recorder recorder;
    // Without a side file the packet is the marker, its size of 12 and a zero word.
    EXPECT_EQ(Debug_SendZNDebug(&recorder, &buffer), 12);
    ASSERT_EQ(recorder.packets.size(), 1u);
    EXPECT_EQ(recorder.packets[0], Bytes().u32(0xBE11C0DEu).u32(12).u32(0).b);
    EXPECT_NE(console.debug.text.find("Debug_SendZNDebug: packet size 12\n"), std::string::npos);

    LoadSideFile({"inst_first"});
    // Copied before sending, so the comparison uses the side file as it was loaded.
    const std::vector<uint8_t> side(DebugFile_Image(), DebugFile_Image() + DebugFile_Size());
    const int32_t size = Debug_SendZNDebug(&recorder, &buffer);
    ASSERT_EQ(recorder.packets.size(), 2u);
    // With a side file, 8 bytes of marker and size are followed directly by the file's bytes. No
    // length or padding is added, so the client works out the file's length as the size minus 8.
    EXPECT_EQ(size, int32_t(8 + side.size()));
    EXPECT_EQ(recorder.packets[1], Bytes().u32(0xBE11C0DEu).u32(uint32_t(size)).raw(side.data(), side.size()).b);
}

}  // namespace debug_game_packets
