// The vertex_* built-ins on the recording device: the registered rows, the
// checked writers with their order warning and every misuse text, the fast
// writers of release mode, submits in pieces, frozen buffers drawn in one
// draw, the fixed-function refusal, textures, and copies from binary buffers
// through a fake source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/VertexBufferBuiltins.h"
#include "engine/builtins/PlatformBuiltins.h"
#include "engine/code/Console.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/VertexFormats.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/ShaderTestSupport.h"

namespace test_vertex_buffer_builtins {

using builtincall::Arg;
using devicebuiltinstest::g_fatal;
using devicebuiltinstest::LastError;

// Position 3D, colour, texture coordinate: 24 bytes.
struct Vertex24 {
    // Three floats, a 32-bit colour and two floats sit at byte offsets 0, 12 and 16, the layout
    // that kFormat24 declares. Reordering these members would break the raw copies between vertex
    // bytes and this struct.
    float x, y, z;
    uint32_t colour;
    float u, v;
    // Floats are compared by exact value, with no tolerance. That works because the tests write
    // small integers and binary fractions, which survive the trip from double to float unchanged.
    bool operator==(const Vertex24&) const = default;
};
// BytesAs copies raw memory into this struct, so a single padding byte would shift the members
// after it and change the vertex count worked out from the size.
static_assert(sizeof(Vertex24) == 24);

// Position 2D, colour, texture coordinate: 20 bytes.
struct Vertex20 {
    float x, y;
    uint32_t colour;
    float u, v;
    bool operator==(const Vertex20&) const = default;
};
static_assert(sizeof(Vertex20) == 20);

// Messages are matched by part because the reported text carries more than the message itself; the
// misuse test, for example, also looks for "FATAL" in it.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs a built-in for its effect; its result is dropped.
void Do(const char* name, const std::vector<Arg>& args) {
    // The returned value is freed here, so callers can chain calls without owning a result. Errors
    // stay in the global error state and have to be checked or taken by the caller.
    ScriptValue r = builtincall::Call(name, args);
    r.Free();
}

// A format of (type, usage) elements: its id.
int32_t MakeFormat(const std::vector<std::pair<int32_t, int32_t>>& elements) {
    // The failures use EXPECT rather than ASSERT because an ASSERT can only return from a void
    // function. A failed step is therefore reported and the building still goes on to
    // VertexFormat_End.
    EXPECT_TRUE(VertexFormat_Begin());
    for (const auto& [type, usage] : elements) EXPECT_TRUE(VertexFormat_AddElement(type, usage));
    return VertexFormat_End();
}

// The order of the pairs is the byte order in a vertex: 12 bytes of position, 4 of colour, 8 of
// texture coordinate. It is also the order in which the checked writers expect the elements.
const std::vector<std::pair<int32_t, int32_t>> kFormat24 = {{kVertexType_Float3, kVertexUsage_Position},
                                                            {kVertexType_Colour, kVertexUsage_Colour},
                                                            {kVertexType_Float2, kVertexUsage_TexCoord}};
// Differs from kFormat24 only in the two-float position, which moves the colour to offset 8 and
// the texture coordinate to offset 12.
const std::vector<std::pair<int32_t, int32_t>> kFormat20 = {{kVertexType_Float2, kVertexUsage_Position},
                                                            {kVertexType_Colour, kVertexUsage_Colour},
                                                            {kVertexType_Float2, kVertexUsage_TexCoord}};

// The i-th vertex of the test geometry.
Vertex24 Nth(int32_t i) {
    // x and the low colour bits carry the index, so a shifted or swapped vertex shows up in a
    // comparison. Nth(3) is {3, 3.5, 3, 0xFF000003, 0.375, 0.1875}. The fractions divide by 8 and
    // 16 to stay exact in a float, and an index below 2^24 leaves the alpha byte at 0xFF.
    return {float(i), float(i % 97) + 0.5f, float(i % 5), 0xFF000000u | uint32_t(i), float(i % 7) / 8.0f,
            float(i % 11) / 16.0f};
}

// Writes in kFormat24's order, so the checked writers give no order warning. The buffer must have
// been begun in that format when they are in use.
void WriteVertex(int32_t buffer, const Vertex24& v) {
    Do("vertex_position_3d", {buffer, v.x, v.y, v.z});
    // The colour goes in as a double because 0xFF000000 and above do not fit a signed 32-bit
    // integer, while a double holds every 32-bit value exactly.
    Do("vertex_argb", {buffer, double(v.colour)});
    Do("vertex_texcoord", {buffer, v.u, v.v});
}

// A buffer in the 24-byte format holding vertices 0 .. count-1, ended.
int32_t FilledBuffer(int32_t format, int32_t count) {
    // Leaves the buffer ended and ready to submit or freeze. A count of 0 is allowed and gives a
    // begun and ended buffer with no vertices, which the failed-freeze test relies on.
    const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer", {}));
    Do("vertex_begin", {buffer, format});
    for (int32_t i = 0; i < count; ++i) WriteVertex(buffer, Nth(i));
    Do("vertex_end", {buffer});
    return buffer;
}

template <class V>
std::vector<V> BytesAs(const std::vector<uint8_t>& bytes) {
    // Integer division drops a trailing partial vertex, so 50 bytes read as Vertex24 give two
    // vertices. Tests that care about the exact length compare the byte size separately.
    std::vector<V> out(bytes.size() / sizeof(V));
    // memcpy avoids reading the bytes through a misaligned pointer, and the check keeps null
    // pointers out of it when there is nothing to copy.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(V));
    return out;
}

// A binary buffer as the buffer module would describe it.
struct FakeSource {
    // The size of this vector is the whole size of the source, while used is how much of it counts
    // as written. The two differ on purpose in the copy test, with 280 bytes of which 130 are
    // used.
    std::vector<uint8_t> bytes;
    int64_t used = 0;
    bool wraps = false;
};
// Global because FindFake is given only an index and has no other way to reach the test's data.
// SetUp resets it, so one test's bytes do not leak into the next.
FakeSource g_source;
constexpr int32_t kSourceIndex = 7;

// The debug console's lines since the last look.
class CollectingConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    // In the format attribute the object itself is argument 1, so fmt is 2, and the 0 says that
    // the arguments come as a va_list and cannot be checked against it.
    void OutputV(const char* fmt, va_list args) override __attribute__((format(printf, 2, 0))) {
        char line[1024];
        // Output is appended, so several warnings pile up in the order they were given. A line
        // longer than 1023 characters would be cut here; the warnings compared in these tests are
        // far shorter.
        std::vsnprintf(line, sizeof line, fmt, args);
        text += line;
    }
    std::string text;
};

// Hands out a pointer straight into g_source.bytes, so it is good only until that vector is
// resized. For any index other than kSourceIndex it returns false and leaves the output untouched.
bool FindFake(int32_t buffer, VertexBufferSource* out) {
    if (buffer != kSourceIndex) return false;
    *out = VertexBufferSource{g_source.bytes.data(), g_source.used, int64_t(g_source.bytes.size()), g_source.wraps};
    return true;
}

class VertexBufferBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    VertexBufferBuiltinsTest() : DeviceBuiltinsTest(true) {}

    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be looked for
        // here before the device is used.
        if (HasFatalFailure()) return;
        // The table is emptied first so that it holds the vertex rows alone, which lets the
        // registration test compare the total count exactly.
        Function_FreeTable();
        Function_VertexBuffer_Init();
        // Each console, and the lookup below, is swapped in with the earlier one kept, so that
        // TearDown can put the global state back as it was.
        previousDebug_ = Console_SetDebug(&debug);
        previousOutput_ = Console_SetOutput(&quiet_);  // the error reports' copies
        previousLookup_ = VertexBuffer_SetSourceLookup(FindFake);
        g_source = FakeSource{};
        format24 = MakeFormat(kFormat24);
        format20 = MakeFormat(kFormat20);
        // Flushing comes before clearing: anything still waiting in the batch would otherwise
        // reach the device later and be counted as a draw of the test.
        Batch_Flush();
        device()->ClearRecords();
    }
    void TearDown() override {
        // The argument reads the other way round: in these tests false brings in the fast writers
        // and true brings back the checked ones. Putting it back here keeps a test that used the
        // fast set from affecting the next.
        Runner_SetReleaseMode(true);
        // Frozen buffers hold device buffers, so they are freed before the base class tears its
        // own state down. The formats go after the buffers that refer to them.
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        VertexBuffer_SetSourceLookup(previousLookup_);
        // debug and quiet_ are members of this fixture, so leaving them installed would leave the
        // console pointing at a destroyed object.
        Console_SetDebug(previousDebug_);
        Console_SetOutput(previousOutput_);
        DeviceBuiltinsTest::TearDown();
    }

    // The last error's text, and the error state cleared for the next call.
    std::string TakeError() {
        // The text is copied before the reset, since the reset clears the state it comes from.
        // Without the reset, a later check of error_occurred would see this old error.
        std::string e = LastError();
        Error_ResetState();
        return e;
    }
    // The draws since the last look: each draw's vertex bytes.
    std::vector<std::vector<uint8_t>> TakeDraws() {
        // Submits of unfrozen buffers only queue vertices, so the flush is what turns them into
        // recorded draws. The bytes are copied out before the records are cleared, and a second
        // call returns only newer draws.
        Batch_Flush();
        std::vector<std::vector<uint8_t>> draws;
        for (int32_t i = 0; i < device()->DrawCount(); ++i) draws.push_back(device()->DrawVertexBytes(i));
        device()->ClearRecords();
        return draws;
    }
    std::string TakeDebug() {
        // The exchange leaves the string empty, so the next look sees only warnings given after
        // this one.
        return std::exchange(debug.text, std::string());
    }

    CollectingConsole debug;
    int32_t format24 = -1;
    int32_t format20 = -1;

private:
    tagIConsole* previousDebug_ = nullptr;
    tagIConsole* previousOutput_ = nullptr;
    DummyConsole quiet_;
    VertexBufferSourceLookup previousLookup_ = nullptr;
};

TEST_F(VertexBufferBuiltinsTest, RegistersTheRowsInOrderWithTheirCounts) {
    const builtincall::Row rows[] = {
        {"vertex_create_buffer", 0}, {"vertex_create_buffer_ext", 1}, {"vertex_create_buffer_from_buffer", 2},
        {"vertex_create_buffer_from_buffer_ext", 4}, {"vertex_delete_buffer", 1}, {"vertex_begin", 2},
        {"vertex_end", 1}, {"vertex_position", 3}, {"vertex_position_3d", 4}, {"vertex_colour", 3},
        {"vertex_color", 3}, {"vertex_argb", 2}, {"vertex_texcoord", 3}, {"vertex_normal", 4},
        {"vertex_float1", 2}, {"vertex_float2", 3}, {"vertex_float3", 4}, {"vertex_float4", 5},
        {"vertex_ubyte4", 5}, {"vertex_submit", 3}, {"vertex_freeze", 1}, {"vertex_get_number", 1},
        {"vertex_get_buffer_size", 1},
    };
    builtincall::ExpectRegisteredRows(rows);
    // The row check alone would not notice an extra built-in; the equal count rules that out.
    EXPECT_EQ(g_BuiltinTable.count, int32_t(std::size(rows)));
    // The two spellings share one routine and so cannot drift apart in behaviour.
    EXPECT_EQ(builtincall::RoutineOf("vertex_colour"), builtincall::RoutineOf("vertex_color"));
}

// Slots are handed out lowest free first, and the table doubles from 32 to 64 entries once it is
// full. The indices checked below depend on the buffers created earlier in the same test.
TEST_F(VertexBufferBuiltinsTest, CreatesBuffersOfTheirSizesInReusedSlotsOfAGrowingTable) {
    EXPECT_EQ(builtincall::Real("vertex_create_buffer", {}), 0);
    EXPECT_EQ(builtincall::Real("vertex_get_buffer_size", {0}), 32768);
    struct Case {
        double size;
        double expected;
    };
    // A requested size is raised to at least 256 bytes: 10 and -5 both give 256, while 256 and
    // 1000 are kept as they are. These four buffers take slots 1 to 4.
    for (const Case& c : {Case{10, 256}, Case{-5, 256}, Case{256, 256}, Case{1000, 1000}}) {
        const double index = builtincall::Real("vertex_create_buffer_ext", {c.size});
        EXPECT_EQ(builtincall::Real("vertex_get_buffer_size", {index}), c.expected) << c.size;
        EXPECT_EQ(builtincall::Real("vertex_get_number", {index}), 0) << c.size;
    }
    EXPECT_EQ(VertexBuffer_TableSize(), 32);
    Do("vertex_delete_buffer", {2});
    EXPECT_EQ(VertexBuffer_Get(2), nullptr);
    EXPECT_EQ(builtincall::Real("vertex_create_buffer", {}), 2);  // the freed slot first
    // Slots 0 to 4 are taken again at this point, so the next 27 buffers fill slots 5 to 31 and
    // the one after them has to grow the table.
    for (int32_t i = 5; i < 32; ++i) EXPECT_EQ(builtincall::Real("vertex_create_buffer_ext", {1}), i);
    EXPECT_EQ(builtincall::Real("vertex_create_buffer_ext", {1}), 32);
    EXPECT_EQ(VertexBuffer_TableSize(), 64);
    EXPECT_FALSE(error_occurred) << LastError();
}

// Three complete vertices are written, covering both colour spellings and the packed colour. The
// count goes up without an explicit call: a vertex is complete once its last unwritten element has
// been filled.
TEST_F(VertexBufferBuiltinsTest, CheckedWritersFillEachVertexByTheFormatAndSubmitDrawsIt) {
    const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer", {}));
    Do("vertex_begin", {buffer, format20});
    Do("vertex_position", {buffer, 1.5, -2});
    // This writer takes the colour and the alpha apart, while vertex_argb takes the packed value
    // whole. The expected data calls Colour_WithAlpha, so the rounding of 0.5 to a byte is not
    // repeated in the test.
    Do("vertex_colour", {buffer, 0x3366CC, 0.5});
    Do("vertex_texcoord", {buffer, 0.25, 0.75});
    Do("vertex_position", {buffer, 8, 9});
    Do("vertex_color", {buffer, 0x00FF00, 1});
    Do("vertex_texcoord", {buffer, 1, 0});
    Do("vertex_position", {buffer, 3, 4});
    Do("vertex_argb", {buffer, double(0x80112233u)});
    Do("vertex_texcoord", {buffer, 0, 1});
    Do("vertex_end", {buffer});
    EXPECT_FALSE(error_occurred) << LastError();
    EXPECT_EQ(builtincall::Real("vertex_get_number", {buffer}), 3);

    Do("vertex_submit", {buffer, kPrim_TriangleList, -1});
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<Vertex20> expected = {{1.5f, -2.0f, Colour_WithAlpha(0x3366CC, 0.5f), 0.25f, 0.75f},
                                            {8.0f, 9.0f, Colour_WithAlpha(0x00FF00, 1.0f), 1.0f, 0.0f},
                                            {3.0f, 4.0f, 0x80112233u, 0.0f, 1.0f}};
    EXPECT_EQ(BytesAs<Vertex20>(draws[0]), expected);
    EXPECT_EQ(device()->DrawTexture(0, 0), nullptr);
    EXPECT_TRUE(TakeDebug().empty());

    // A new begin writes from the start again.
    Do("vertex_begin", {buffer, format20});
    Do("vertex_position", {buffer, 7, 7});
    Do("vertex_argb", {buffer, 1});
    Do("vertex_texcoord", {buffer, 0, 0});
    Do("vertex_end", {buffer});
    EXPECT_EQ(builtincall::Real("vertex_get_number", {buffer}), 1);
    Do("vertex_submit", {buffer, kPrim_PointList, -1});
    const auto again = TakeDraws();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(BytesAs<Vertex20>(again[0]), (std::vector<Vertex20>{{7, 7, 1, 0, 0}}));
}

// The elements lie at offsets 0, 8, 16, 20, 32, 48, 52 and 64, which makes 68 bytes for one
// vertex. No writer names an offset; each lands where the first matching unwritten element is.
TEST_F(VertexBufferBuiltinsTest, GenericWritersTakeTheFirstFreeElementOfTheirTypeWhateverItsUsage) {
    // Two positions, then elements of custom usages between a normal and a colour.
    const int32_t format = MakeFormat({{kVertexType_Float2, kVertexUsage_Position},
                                       {kVertexType_Float2, kVertexUsage_Position},
                                       {kVertexType_Float1, 7},
                                       {kVertexType_Float3, kVertexUsage_Normal},
                                       {kVertexType_Float4, 8},
                                       {kVertexType_UByte4, 9},
                                       {kVertexType_Float3, 10},
                                       {kVertexType_Colour, kVertexUsage_Colour}});
    const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer", {}));
    Do("vertex_begin", {buffer, format});
    Do("vertex_position", {buffer, 1, 2});
    Do("vertex_position", {buffer, 3, 4});  // the second position element
    Do("vertex_float1", {buffer, 5});
    Do("vertex_normal", {buffer, 6, 7, 8});
    Do("vertex_float4", {buffer, 9, 10, 11, 12});
    // Each component is cut to its low eight bits, so 256 + 4 is stored as 4.
    Do("vertex_ubyte4", {buffer, 1, 2, 255, 256 + 4});
    // Both the normal at offset 20 and the custom element at offset 52 are three floats. Had the
    // normal not been written yet, this call would have filled it instead.
    Do("vertex_float3", {buffer, 13, 14, 15});  // the normal is written: the custom float3
    Do("vertex_argb", {buffer, 0x01020304});
    Do("vertex_end", {buffer});
    EXPECT_FALSE(error_occurred) << LastError();
    EXPECT_TRUE(TakeDebug().empty());
    EXPECT_EQ(builtincall::Real("vertex_get_number", {buffer}), 1);

    const VertexBuffer* vb = VertexBuffer_Get(buffer);
    ASSERT_NE(vb, nullptr);
    ASSERT_EQ(vb->writeOffset, 68);
    // The first five elements are floats only, 2 + 2 + 1 + 3 + 4 = 12 of them, so the first 48
    // bytes can be compared as one array.
    float floats[12];
    std::memcpy(floats, vb->data, sizeof floats);
    const float expectedFloats[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(floats[i], expectedFloats[i]) << i;
    EXPECT_EQ(vb->data[48], 1);
    EXPECT_EQ(vb->data[49], 2);
    EXPECT_EQ(vb->data[50], 255);
    EXPECT_EQ(vb->data[51], 4);
    float custom[3];
    std::memcpy(custom, vb->data + 52, sizeof custom);
    EXPECT_EQ(custom[0], 13);
    EXPECT_EQ(custom[2], 15);
    uint32_t colour = 0;
    std::memcpy(&colour, vb->data + 64, 4);
    EXPECT_EQ(colour, 0x01020304u);
}

// A warning is given for each element that stands earlier in the format and is still unwritten at
// the time of the write. Writing out of order is allowed: the call still succeeds.
TEST_F(VertexBufferBuiltinsTest, WritingBeforeAnEarlierElementWarnsOnceForEachUnwrittenEarlierElement) {
    struct Case {
        std::vector<const char*> order;  // of "p" position, "c" colour, "t" texcoord
        int warnings;
        const char* writer;  // the built-in named by the warnings
    };
    // In the third case the texture coordinate goes first while position and colour are both
    // missing, which gives two warnings. The position then has nothing before it, and the colour
    // finds the position written, so neither adds another.
    const Case cases[] = {
        {{"p", "c", "t"}, 0, ""},
        {{"c", "p", "t"}, 1, "vertex_colour"},
        {{"t", "p", "c"}, 2, "vertex_texcoord"},
        {{"p", "t", "c"}, 1, "vertex_texcoord"},
    };
    const std::string line = "vertex buffer is being filled out of order, should be filled in same order as format "
                             "declaration\n";
    for (const Case& c : cases) {
        const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer", {}));
        Do("vertex_begin", {buffer, format20});
        for (const char* w : c.order) {
            if (*w == 'p') Do("vertex_position", {buffer, 1, 2});
            if (*w == 'c') Do("vertex_colour", {buffer, 0xFFFFFF, 1});
            if (*w == 't') Do("vertex_texcoord", {buffer, 0.5, 0.5});
        }
        Do("vertex_end", {buffer});
        EXPECT_FALSE(error_occurred) << LastError();
        EXPECT_EQ(builtincall::Real("vertex_get_number", {buffer}), 1);
        const std::string text = TakeDebug();
        std::string expected;
        for (int i = 0; i < c.warnings; ++i) expected += std::string("warning - ") + c.writer + " - " + line;
        EXPECT_EQ(text, expected) << c.order[0];
        const VertexBuffer* vb = VertexBuffer_Get(buffer);
        Vertex20 v{};
        // Whatever the order of the calls, the values lie at the offsets of the format, so the
        // finished vertex is the same in each case.
        std::memcpy(&v, vb->data, sizeof v);
        EXPECT_EQ(v, (Vertex20{1, 2, 0xFFFFFFFFu, 0.5f, 0.5f})) << c.order[0];
    }
}

// The loop gives each case its own buffer, already begun in format20, so a case only has to make
// its one wrong step. The frozen buffer is shared, and its count is checked at the end.
TEST_F(VertexBufferBuiltinsTest, EveryMisuseIsRefusedWithItsText) {
    const int32_t frozen = FilledBuffer(format24, 3);
    Do("vertex_freeze", {frozen});
    ASSERT_TRUE(VertexBuffer_Get(frozen)->frozen);
    // One of the cases deletes this format, so it is a separate copy; format24 itself has to stay
    // usable for the others.
    const int32_t deleted = MakeFormat(kFormat24);
    // The second element has the type of a position but a custom usage. vertex_position must not
    // fall through to it, so a second call reports the element as already written.
    const int32_t pos2 = MakeFormat({{kVertexType_Float2, kVertexUsage_Position}, {kVertexType_Float2, 7}});

    struct Case {
        const char* what;
        // With one frozen buffer, one per case and one more in a case, slots 0 to 32 are used. The
        // indices 40 and 99 therefore name no buffer.
        std::function<void(int32_t buffer)> call;  // on a fresh buffer begun in the 20-byte format
        const char* message;
        // Both kinds leave their text in the last error, but only a runtime error also adds an
        // entry to g_fatal, which is how the loop tells them apart.
        bool runtime;  // a runtime error (else an error report)
    };
    const Case cases[] = {
        {"writer argument count", [](int32_t b) { Do("vertex_position", {b, 1}); },
         "VERTEX BUILDER: Illegal argument count", false},
        {"writer on no buffer", [](int32_t) { Do("vertex_position", {99, 1, 2}); },
         "VERTEX BUILDER: Illegal vertex buffer specified.", false},
        {"writer on a frozen buffer", [&](int32_t) { Do("vertex_argb", {frozen, 1}); },
         "VERTEX BUILDER: Illegal vertex buffer specified.", false},
        {"writer before begin",
         [](int32_t) { Do("vertex_position", {int32_t(builtincall::Real("vertex_create_buffer", {})), 1, 2}); },
         "VERTEX BUILDER: Must use vertex_begin() before writing to buffer", false},
        {"an element written twice",
         [](int32_t b) {
             Do("vertex_position", {b, 1, 2});
             // The first write succeeds; this one fails because colour and texture coordinate are
             // still missing, so the vertex is not complete and a new one cannot start.
             Do("vertex_position", {b, 1, 2});
         },
         "VERTEX BUILDER: element already written, must write the whole vertex first\n\n", false},
        {"a type the format lacks", [](int32_t b) { Do("vertex_normal", {b, 1, 2, 3}); },
         "VERTEX BUILDER: Vertex format does not contain selected type.\n\n", false},
        {"a generic type the format lacks", [](int32_t b) { Do("vertex_float4", {b, 1, 2, 3, 4}); },
         "VERTEX BUILDER: Vertex format does not contain selected type.\n\n", false},
        {"a usage-less element is no position",
         [&](int32_t b) {
             // A second begin without an end is accepted and replaces the format chosen by the
             // loop.
             Do("vertex_begin", {b, pos2});
             Do("vertex_position", {b, 1, 2});
             Do("vertex_position", {b, 1, 2});
         },
         "VERTEX BUILDER: element already written, must write the whole vertex first\n\n", false},
        {"the building format deleted",
         [&](int32_t b) {
             Do("vertex_begin", {b, deleted});
             Do("vertex_position_3d", {b, 1, 2, 3});
             // The deletion falls between two writes of the same vertex. The format is therefore
             // checked at each write and not only at the begin.
             VertexFormat_Delete(uint32_t(deleted));
             Do("vertex_argb", {b, 1});
         },
         "VERTEX BUILDER: vertex format invalid\n\n", false},
        {"begin on no buffer", [&](int32_t) { Do("vertex_begin", {99, format20}); }, "Illegal vertex buffer specified",
         true},
        {"begin on a frozen buffer", [&](int32_t) { Do("vertex_begin", {frozen, format20}); },
         "Illegal vertex buffer specified", true},
        {"begin with no format", [](int32_t b) { Do("vertex_begin", {b, 12345}); }, "Illegal vertex format specified",
         true},
        {"end in a vertex",
         [](int32_t b) {
             Do("vertex_position", {b, 1, 2});
             // Only one of the three elements has been written, so the end is refused; with no
             // element or a complete vertex it would pass.
             Do("vertex_end", {b});
         },
         "Must finish writing vertex before end.", true},
        {"end on no buffer", [](int32_t) { Do("vertex_end", {-1}); }, "Illegal vertex buffer specified.", true},
        {"submit argument count", [](int32_t b) { Do("vertex_submit", {b, 4}); },
         "vertex_submit: Illegal argument count", false},
        {"submit of no buffer", [](int32_t) { Do("vertex_submit", {40, 4, -1}); },
         "vertex_submit: Illegal vertex buffer specified.", false},
        {"submit before the first end", [](int32_t b) { Do("vertex_submit", {b, 4, -1}); },
         "vertex_submit: Must finish with vertex_end() before submitting.", false},
        {"submit of type 0", [&](int32_t) { Do("vertex_submit", {frozen, 0, -1}); },
         "vertex_submit: Primitive type error.", false},
        {"submit of type 7",
         [](int32_t b) {
             // The end is needed to get past the check for an unfinished buffer. The buffer has no
             // vertices, so the primitive type is checked even when there is nothing to draw.
             Do("vertex_end", {b});
             Do("vertex_submit", {b, 7, -1});
         },
         "vertex_submit: Primitive type error.", false},
        {"a frozen buffer submitted as a fan", [&](int32_t) { Do("vertex_submit", {frozen, kPrim_TriangleFan, -1}); },
         "vertex_submit: Primitive type error.", false},
        {"submit after its format was deleted",
         [](int32_t b) {
             const int32_t gone = MakeFormat(kFormat24);
             Do("vertex_begin", {b, gone});
             // Begin and end both succeed while the format exists, which leaves the submit as the
             // only call that can notice the deletion.
             Do("vertex_end", {b});
             VertexFormat_Delete(uint32_t(gone));
             Do("vertex_submit", {b, 4, -1});
         },
         "vertex_submit: vertex format invalid", false},
        {"freeze argument count", [](int32_t b) { Do("vertex_freeze", {b, 1}); },
         "vertex_freeze: Illegal argument count", false},
        {"freeze of no buffer", [](int32_t) { Do("vertex_freeze", {99}); },
         "vertex_freeze: Illegal vertex buffer specified.", false},
        {"freeze twice", [&](int32_t) { Do("vertex_freeze", {frozen}); },
         "vertex_freeze: Illegal vertex buffer specified.", false},
        {"freeze while building", [](int32_t b) { Do("vertex_freeze", {b}); },
         "vertex_freeze: must end the vertex builder first", false},
        {"get_number argument count", [](int32_t b) { Do("vertex_get_number", {b, 1}); },
         "vertex_get_number: Illegal argument count", false},
        {"get_number of no buffer", [](int32_t) { Do("vertex_get_number", {99}); },
         "vertex_get_number: specified vertex buffer doesn't exists", false},
        {"get_buffer_size of no buffer",
         [](int32_t) { EXPECT_EQ(builtincall::Real("vertex_get_buffer_size", {-3}), -1); },
         "Vertex Buffer index is out of range", true},
        {"delete argument count", [](int32_t) { Do("vertex_delete_buffer", {}); },
         "vertex_delete_buffer: Illegal argument count", false},
        {"delete of no buffer", [](int32_t) { Do("vertex_delete_buffer", {99}); },
         "vertex_delete_buffer: Invalid vertex buffer specified", false},
        {"create with an argument", [](int32_t) { Do("vertex_create_buffer", {1}); },
         "vertex_create_buffer: Illegal argument count", false},
    };
    for (const Case& c : cases) {
        const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer", {}));
        Do("vertex_begin", {buffer, format20});
        ASSERT_FALSE(error_occurred) << c.what << ": " << LastError();
        // Cleared just before the call, so that exactly one entry afterwards belongs to this case.
        g_fatal.clear();
        c.call(buffer);
        // Taking the error also resets it, which the assertion at the start of the next round
        // depends on.
        const std::string error = TakeError();
        EXPECT_TRUE(Contains(error, c.message)) << c.what << ": " << error;
        EXPECT_TRUE(Contains(error, "FATAL")) << c.what;
        if (c.runtime) {
            ASSERT_EQ(g_fatal.size(), 1u) << c.what;
            EXPECT_TRUE(Contains(g_fatal[0], c.message)) << c.what;
        } else {
            EXPECT_TRUE(g_fatal.empty()) << c.what;
        }
    }
    // A refused write leaves the buffer as it was; nothing was drawn.
    EXPECT_EQ(builtincall::Real("vertex_get_number", {frozen}), 3);
    EXPECT_TRUE(TakeDraws().empty());
}

// An unfrozen buffer goes through the batch, which takes a limited number of vertices at a time.
// Lists can be cut between primitives; strips and fans cannot, so above the limit they draw
// nothing and report no error.
TEST_F(VertexBufferBuiltinsTest, BigBuffersAreDrawnInPiecesOfTheirListGroupAndOtherTypesNotAtAll) {
    const int32_t buffer = FilledBuffer(format24, 20000);
    ASSERT_FALSE(error_occurred) << LastError();
    std::vector<Vertex24> all(20000);
    for (int32_t i = 0; i < 20000; ++i) all[size_t(i)] = Nth(i);

    struct Case {
        int32_t type;
        std::vector<size_t> pieces;
    };
    // For triangles 16384 is not a multiple of 3, so the first piece is 16383 vertices, or 5461
    // whole triangles, and 20000 - 16383 = 3617 remain. Lines and points divide 16384 evenly and
    // leave 3616.
    const Case cases[] = {
        {kPrim_TriangleList, {16383, 3617}},  // 16,384 rounded down to a multiple of 3
        {kPrim_LineList, {16384, 3616}},
        {kPrim_PointList, {16384, 3616}},
        {kPrim_LineStrip, {}},
        {kPrim_TriangleStrip, {}},
        {kPrim_TriangleFan, {}},
    };
    for (const Case& c : cases) {
        Do("vertex_submit", {buffer, c.type, -1});
        EXPECT_FALSE(error_occurred) << c.type << ": " << LastError();
        const auto draws = TakeDraws();
        ASSERT_EQ(draws.size(), c.pieces.size()) << c.type;
        // Moves on by the size of each piece, so the pieces have to join without a gap, an overlap
        // or a change of order.
        size_t first = 0;
        for (size_t p = 0; p < draws.size(); ++p) {
            const auto got = BytesAs<Vertex24>(draws[p]);
            ASSERT_EQ(got.size(), c.pieces[p]) << c.type << " piece " << p;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + std::ptrdiff_t(first)))
                << c.type << " piece " << p;
            first += got.size();
        }
    }

    // Just under both limits: one batch allocation.
    const int32_t small = FilledBuffer(format24, 16383);
    Do("vertex_submit", {small, kPrim_TriangleStrip, -1});
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].size(), size_t(16383) * 24);
}

// A frozen submit does not pass through the batch, so the size limit on unfrozen buffers does not
// apply and even a strip of 20000 vertices is a single draw.
TEST_F(VertexBufferBuiltinsTest, AFrozenBufferIsDrawnWholeInOneDrawFromItsStaticBuffer) {
    const int32_t buffer = FilledBuffer(format24, 20000);
    Do("vertex_freeze", {buffer});
    ASSERT_FALSE(error_occurred) << LastError();
    const VertexBuffer* vb = VertexBuffer_Get(buffer);
    ASSERT_TRUE(vb->frozen);
    // Freezing moves the vertices into a device buffer and gives up the copy in memory. This is
    // why a frozen buffer can no longer be written.
    EXPECT_EQ(vb->data, nullptr);
    ASSERT_NE(vb->chunk, nullptr);
    EXPECT_EQ(builtincall::Real("vertex_get_number", {buffer}), 20000);

    const int32_t texture = graphicstest::MakeFilledTexture(4, 4, 0xFF00FF00u);
    ASSERT_GE(texture, 0);
    for (int32_t type : {kPrim_TriangleList, kPrim_TriangleStrip, kPrim_LineStrip}) {
        Do("vertex_submit", {buffer, type, texture});
        // The records are read without a flush: the frozen submit reaches the device at once.
        ASSERT_EQ(device()->DrawCount(), 1) << type;
        const GPURecord& draw = device()->DrawAt(0);
        EXPECT_EQ(draw.count, 20000u) << type;
        EXPECT_EQ(draw.draw.vertexBuffer, vb->chunk->buffer) << type;
        EXPECT_EQ(device()->DrawTexture(0, 0), Texture_GetDeviceTexture(Texture_GetHandle(texture))) << type;
        const auto got = BytesAs<Vertex24>(device()->DrawVertexBytes(0));
        ASSERT_EQ(got.size(), 20000u);
        // Steps of 997 sample 21 vertices spread over the whole buffer, from 0 to 19940, which is
        // enough to show a wrong offset or stride.
        for (int32_t i = 0; i < 20000; i += 997) EXPECT_EQ(got[size_t(i)], Nth(i)) << type << " " << i;
        device()->ClearRecords();
    }
    EXPECT_FALSE(error_occurred) << LastError();

    // An end on the frozen buffer keeps it drawable.
    Do("vertex_end", {buffer});
    Do("vertex_submit", {buffer, kPrim_PointList, -1});
    EXPECT_FALSE(error_occurred) << LastError();
    EXPECT_EQ(TakeDraws().size(), 1u);

    // Release mode submits a frozen fan as nothing; after the GPU copies are
    // released a frozen buffer draws nothing either.
    Runner_SetReleaseMode(false);
    Do("vertex_submit", {buffer, kPrim_TriangleFan, -1});
    EXPECT_TRUE(TakeDraws().empty());
    // The device buffer is dropped but the frozen flag stays and no memory copy comes back.
    // Submits from both sets of built-ins must therefore cope with a frozen buffer that has no
    // chunk.
    VertexBuffer_ReleaseAllGPU();
    EXPECT_EQ(vb->chunk, nullptr);
    EXPECT_TRUE(vb->frozen);
    Do("vertex_submit", {buffer, kPrim_TriangleList, -1});
    Runner_SetReleaseMode(true);
    Do("vertex_submit", {buffer, kPrim_TriangleList, -1});
    EXPECT_TRUE(TakeDraws().empty());
    EXPECT_FALSE(error_occurred) << LastError();
}

// The freeze gives up the memory copy only once a device buffer exists. Here there is nothing to
// put in one, so the buffer keeps its data, raises no error and can be begun, filled and drawn
// afterwards.
TEST_F(VertexBufferBuiltinsTest, AFreezeThatCannotBeMadeLeavesTheBufferAsItWas) {
    const int32_t empty = FilledBuffer(format24, 0);  // no vertices: no static buffer
    Do("vertex_freeze", {empty});
    EXPECT_FALSE(error_occurred) << LastError();
    const VertexBuffer* vb = VertexBuffer_Get(empty);
    EXPECT_FALSE(vb->frozen);
    EXPECT_NE(vb->data, nullptr);
    Do("vertex_begin", {empty, format24});
    WriteVertex(empty, Nth(3));
    Do("vertex_end", {empty});
    Do("vertex_submit", {empty, kPrim_PointList, -1});
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(BytesAs<Vertex24>(draws[0]), (std::vector<Vertex24>{Nth(3)}));
}

// The default drawing needs a position and a colour, so either one missing is an error. With a
// shader set, the same format of position and texture coordinate that was refused is drawn.
TEST_F(VertexBufferBuiltinsTest, WithoutAShaderAFormatLackingPositionOrColourIsNotDrawn) {
    ASSERT_EQ(Shader_Current(), nullptr);
    shadertest::ShaderMaker shaders;
    ShaderStageDesc vertexStage = shadertest::VertexStage(16, {});
    // Inputs that the format without colour feeds.
    vertexStage.inputs = {{"POSITION", 0}, {"TEXCOORD", 0}};
    vertexStage.code =
        "#version 330 core\n"
        "in vec2 in_POSITION0;\nin vec2 in_TEXCOORD0;\nout vec4 v_colour;\nout vec2 v_uv;\n"
        "void main() { gl_Position = vec4(in_POSITION0, 0.0, 1.0); v_colour = vec4(1.0); v_uv = in_TEXCOORD0; }\n";
    const ShaderDef* shader = shaders.Add("sh_plain", vertexStage, shadertest::PixelStage(16, {}));
    ASSERT_NE(shader, nullptr);
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> elements;
        bool withShader;
        bool drawn;
    };
    const Case cases[] = {
        {{{kVertexType_Float2, kVertexUsage_Position}, {kVertexType_Colour, kVertexUsage_Colour}}, false, true},
        {{{kVertexType_Float2, kVertexUsage_Position}, {kVertexType_Float2, kVertexUsage_TexCoord}}, false, false},
        {{{kVertexType_Colour, kVertexUsage_Colour}, {kVertexType_Float1, 9}}, false, false},
        // A shader of the game's own takes any format.
        {{{kVertexType_Float2, kVertexUsage_Position}, {kVertexType_Float2, kVertexUsage_TexCoord}}, true, true},
    };
    for (const Case& c : cases) {
        // An index of -1 selects no shader. It is set in each round, so a case does not inherit
        // the shader of the one before.
        Shader_Set(c.withShader ? shader->index : -1);
        ASSERT_EQ(Shader_Current() != nullptr, c.withShader);
        const int32_t format = MakeFormat(c.elements);
        const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer", {}));
        Do("vertex_begin", {buffer, format});
        for (const auto& [type, usage] : c.elements) {
            // The generic writer ignores usage, so in a format with two such elements the first
            // call fills the position and the second the texture coordinate.
            if (type == kVertexType_Float2) Do("vertex_float2", {buffer, 1, 2});
            if (type == kVertexType_Colour) Do("vertex_argb", {buffer, double(0xFFFFFFFFu)});
            if (type == kVertexType_Float1) Do("vertex_float1", {buffer, 1});
        }
        Do("vertex_end", {buffer});
        ASSERT_FALSE(error_occurred) << LastError();
        Do("vertex_submit", {buffer, kPrim_PointList, -1});
        // The error is taken before the draws are looked at, so a refused case leaves nothing
        // behind for the next round.
        const std::string error = TakeError();
        EXPECT_EQ(TakeDraws().size(), c.drawn ? 1u : 0u) << TakeDebug();
        if (c.drawn) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_TRUE(Contains(error, "vertex_submit: vertex format not supported by fixed function emulation (at "
                                        "a minimum you need position and colour)"))
                << error;
        }
    }
    // The shader is deselected before the shaders are freed, so the current shader is not left
    // pointing at a freed one.
    Shader_Set(-1);
    Shader_FreeAll();
}

// The texture argument may be a slot number or a value obtained for a page entry. Anything else
// draws without this page and without an error, so a bad texture does not lose the geometry.
TEST_F(VertexBufferBuiltinsTest, SubmitBindsATextureSlotOrAHandedOutTextureValueAndNothingElse) {
    const int32_t slot = graphicstest::MakeFilledTexture(4, 4, 0xFFFFFFFFu);
    ASSERT_GE(slot, 0);
    // The last field names the texture slot, which is how the value made from this entry leads to
    // the same page as the plain slot number.
    TexturePageEntry entry = {0, 0, 2, 2, 0, 0, 2, 2, 2, 2, int16_t(slot)};
    const int64_t value = TextureValue_Of(&entry);
    const int32_t buffer = FilledBuffer(format24, 3);
    struct Case {
        const char* what;
        int64_t texture;
        bool bound;
    };
    const Case cases[] = {
        {"slot", slot, true},           {"value", value, true},         {"none", -1, false},
        {"free slot", 300, false},      {"made-up value", value + 1, false},
    };
    for (const Case& c : cases) {
        Do("vertex_submit", {buffer, kPrim_TriangleList, double(c.texture)});
        Batch_Flush();
        ASSERT_EQ(device()->DrawCount(), 1) << c.what;
        // Made on the page's first draw (the first case binds it).
        DevTexture2D* page = Texture_GetDeviceTexture(Texture_GetHandle(slot));
        ASSERT_NE(page, nullptr) << c.what;
        if (c.bound) {
            EXPECT_EQ(device()->DrawTexture(0, 0), page) << c.what;
        } else {
            // Only the absence of this page is required; the check does not demand that the
            // sampler be empty.
            EXPECT_NE(device()->DrawTexture(0, 0), page) << c.what;
        }
        device()->ClearRecords();
    }
    EXPECT_FALSE(error_occurred) << LastError();
}

// The fast set replaces the writers, submit and freeze, while vertex_begin keeps its routine. The
// first half of the test checks the swap, the second what the fast writers leave out.
TEST_F(VertexBufferBuiltinsTest, ReleaseModeSwapsInFastWritersThatOnlyAppend) {
    const char* swapped[] = {"vertex_position", "vertex_position_3d", "vertex_colour", "vertex_color",
                             "vertex_argb",     "vertex_texcoord",    "vertex_normal", "vertex_float1",
                             "vertex_float2",   "vertex_float3",      "vertex_float4", "vertex_ubyte4",
                             "vertex_submit",   "vertex_freeze"};
    std::vector<BuiltinRoutine> checked;
    // The checked routines are remembered before the mode changes, since the table keeps only the
    // current one for each name.
    for (const char* name : swapped) checked.push_back(builtincall::RoutineOf(name));
    const BuiltinRoutine begin = builtincall::RoutineOf("vertex_begin");
    Runner_SetReleaseMode(false);
    for (size_t i = 0; i < std::size(swapped); ++i) EXPECT_NE(builtincall::RoutineOf(swapped[i]), checked[i]) << swapped[i];
    EXPECT_EQ(builtincall::RoutineOf("vertex_begin"), begin);
    // Registered while release mode is on: the fast set.
    const BuiltinRoutine fastPosition = builtincall::RoutineOf("vertex_position");
    // The table is rebuilt while the mode is on, to show that registration itself picks the set
    // that fits the mode and does not depend on a later switch.
    Function_FreeTable();
    Function_VertexBuffer_Init();
    EXPECT_EQ(builtincall::RoutineOf("vertex_position"), fastPosition);

    // The same vertices as the checked writers write, growing a 256-byte buffer.
    const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer_ext", {10}));
    Do("vertex_begin", {buffer, format24});
    // 100 vertices of 24 bytes need 2400 bytes, so the buffer has to grow several times from 256
    // and keep what was written before.
    for (int32_t i = 0; i < 100; ++i) WriteVertex(buffer, Nth(i));
    Do("vertex_end", {buffer});
    EXPECT_EQ(builtincall::Real("vertex_get_number", {buffer}), 100);
    EXPECT_GE(builtincall::Real("vertex_get_buffer_size", {buffer}), 2400);
    Do("vertex_submit", {buffer, kPrim_TriangleList, -1});
    auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    const auto got = BytesAs<Vertex24>(draws[0]);
    ASSERT_EQ(got.size(), 100u);
    for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(got[size_t(i)], Nth(i)) << i;

    // After vertex_end the writers go on appending at the write offset: a
    // vertex written then is counted and drawn after the others.
    WriteVertex(buffer, Nth(100));
    EXPECT_EQ(builtincall::Real("vertex_get_number", {buffer}), 101);
    Do("vertex_submit", {buffer, kPrim_TriangleList, -1});
    draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    const auto after = BytesAs<Vertex24>(draws[0]);
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(after[100], Nth(100));

    // Out of order, to a missing element kind, without a begin, to a frozen or
    // missing buffer: nothing is checked or reported; a fast writer only skips
    // buffers it cannot write (none, or frozen: no data).
    const int32_t unbegun = int32_t(builtincall::Real("vertex_create_buffer", {}));
    // Without a begin the two floats are simply placed at offset 0, which leaves a write offset of
    // 8 and no error.
    Do("vertex_position", {unbegun, 1, 2});
    Do("vertex_position", {77, 1, 2});
    Do("vertex_freeze", {77});
    Do("vertex_submit", {77, 4, -1});
    Do("vertex_freeze", {buffer});
    EXPECT_TRUE(VertexBuffer_Get(buffer)->frozen);
    // The buffer has just been frozen and has no memory to write to, so the call must leave the
    // count at 101.
    Do("vertex_argb", {buffer, 1});
    EXPECT_EQ(VertexBuffer_Get(unbegun)->writeOffset, 8);
    const float written[2] = {1.0f, 2.0f};
    EXPECT_EQ(std::memcmp(VertexBuffer_Get(unbegun)->data, written, sizeof written), 0);
    EXPECT_EQ(builtincall::Real("vertex_get_number", {buffer}), 101);
    EXPECT_FALSE(error_occurred) << LastError();
    EXPECT_TRUE(TakeDraws().empty());
}

// Growth takes the old capacity, adds half of it and one vertex of the format. The exact sizes are
// checked here, so a change of the growth rule has to change these numbers too.
TEST_F(VertexBufferBuiltinsTest, FastWritersGrowABufferWhenTheNextVertexWouldNotFit) {
    Runner_SetReleaseMode(false);
    // Ten 24-byte vertices fill 240 of 256 bytes; the next element, 12 of
    // them, would fit, but a whole vertex would not: the buffer grows by half
    // plus a vertex, to 408.
    const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer_ext", {10}));
    Do("vertex_begin", {buffer, format24});
    for (int32_t i = 0; i < 10; ++i) WriteVertex(buffer, Nth(i));
    EXPECT_EQ(builtincall::Real("vertex_get_buffer_size", {buffer}), 256);
    // The write offset is 240, and 240 + 24 = 264 passes the capacity of 256. The new size is 256
    // + 128 + 24 = 408.
    Do("vertex_position_3d", {buffer, 1, 2, 3});
    EXPECT_EQ(builtincall::Real("vertex_get_buffer_size", {buffer}), 408);
    // An element larger than the rest of the room grows the buffer to hold
    // it, whatever the format: a buffer never begun has no vertex size.
    const int32_t unbegun = int32_t(builtincall::Real("vertex_create_buffer_ext", {10}));
    // Sixteen elements of 16 bytes fill the 256 bytes exactly, and an exact fit does not grow the
    // buffer.
    for (int32_t i = 0; i < 16; ++i) Do("vertex_float4", {unbegun, i, i, i, i});
    EXPECT_EQ(VertexBuffer_Get(unbegun)->writeOffset, 256);
    // The seventeenth element finds no room. With a vertex size of 0 the growth is 256 + 128 =
    // 384, enough for the new end at 272.
    Do("vertex_float4", {unbegun, 16, 16, 16, 16});
    const VertexBuffer* vb = VertexBuffer_Get(unbegun);
    EXPECT_EQ(vb->writeOffset, 272);
    EXPECT_EQ(builtincall::Real("vertex_get_buffer_size", {unbegun}), 384);
    float last[4];
    std::memcpy(last, vb->data + 256, sizeof last);
    EXPECT_EQ(last[3], 16.0f);
    EXPECT_FALSE(error_occurred) << LastError();
}

// The fast writers count elements, not bytes, so the vertex count can claim more than was written.
// Submit and freeze each have to limit what they read by the write offset.
TEST_F(VertexBufferBuiltinsTest, FastWritersThatWriteLessThanAVertexNeverLetSubmitOrFreezeReadPastTheWrittenBytes) {
    Runner_SetReleaseMode(false);
    const int32_t buffer = int32_t(builtincall::Real("vertex_create_buffer_ext", {1}));
    Do("vertex_begin", {buffer, format24});
    // Three elements make a vertex of the format, but these three write 20 of its 24 bytes.
    for (int32_t i = 0; i < 30; ++i) {
        // This writes 8 bytes where the format has a 12-byte position, which gives 8 + 4 + 8 = 20
        // bytes for each of the 30 vertices.
        Do("vertex_position", {buffer, i, i});
        Do("vertex_argb", {buffer, double(0xFFFFFFFFu)});
        Do("vertex_texcoord", {buffer, 0, 0});
    }
    Do("vertex_end", {buffer});
    const VertexBuffer* vb = VertexBuffer_Get(buffer);
    // Ninety elements in a format of three make 30 vertices, which would need 720 bytes, but only
    // 600 have been written.
    EXPECT_EQ(vb->vertexCount, 30);
    EXPECT_EQ(vb->writeOffset, 600);
    EXPECT_GE(vb->capacity, 600);
    Do("vertex_submit", {buffer, kPrim_PointList, -1});
    auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    // The unfrozen submit draws only the vertices that the written bytes cover: 600 / 24 = 25
    // rather than 30.
    EXPECT_EQ(draws[0].size(), size_t(600 / 24) * 24);
    Do("vertex_freeze", {buffer});
    ASSERT_TRUE(vb->frozen);
    Do("vertex_submit", {buffer, kPrim_PointList, -1});
    draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    // The size is asserted before the loop reads bytes 600 to 719, the 120 that the writers did
    // not reach.
    ASSERT_EQ(draws[0].size(), size_t(30) * 24);  // the vertex count, past the written bytes zeros
    for (size_t i = 600; i < draws[0].size(); ++i) ASSERT_EQ(draws[0][i], 0) << i;
}

// The plain copy takes whole vertices out of the used bytes; the _ext copy takes a byte offset and
// a vertex count and is held to the full size of the source instead.
TEST_F(VertexBufferBuiltinsTest, CopiesFromABinaryBufferTakeItsWrittenBytesOrARangeThatLiesInIt) {
    std::vector<Vertex24> source(10);
    for (int32_t i = 0; i < 10; ++i) source[size_t(i)] = Nth(i);
    g_source.bytes.resize(source.size() * sizeof(Vertex24) + 40);
    std::memcpy(g_source.bytes.data(), source.data(), source.size() * sizeof(Vertex24));
    // 130 bytes hold five vertices of 24, and the remaining 10 are dropped. The copy still gets
    // the minimum capacity of 256 bytes, although it needs only 120.
    g_source.used = 5 * 24 + 10;  // five whole vertices and a part

    const int32_t whole = int32_t(builtincall::Real("vertex_create_buffer_from_buffer", {kSourceIndex, format24}));
    ASSERT_FALSE(error_occurred) << LastError();
    EXPECT_EQ(builtincall::Real("vertex_get_number", {whole}), 5);
    EXPECT_EQ(builtincall::Real("vertex_get_buffer_size", {whole}), 256);
    Do("vertex_submit", {whole, kPrim_PointList, -1});  // ready without begin and end
    auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(BytesAs<Vertex24>(draws[0]), std::vector<Vertex24>(source.begin(), source.begin() + 5));

    struct Case {
        const char* what;
        double offset, count;
        bool wraps;
        bool refused;
    };
    const double size = double(g_source.bytes.size());  // 280 bytes
    // The first range ends at 48 + 96 = 144, past the 130 used bytes, and is accepted. 232 + 48 =
    // 280 just reaches the end, while 233 + 48 = 281 is refused. An offset of 281 is refused even
    // with a count of 0. The count 2^32 / 8 needs 3 * 2^32 bytes, which would look like 0 if cut
    // to 32 bits.
    const Case cases[] = {
        {"in range", 48, 4, false, false},
        {"to the last byte", size - 2 * 24, 2, false, false},
        {"one byte past", size - 2 * 24 + 1, 2, false, true},
        {"negative offset", -24, 2, false, true},
        {"negative count", 0, -1, false, true},
        {"offset past the end", size + 1, 0, false, true},
        {"a count whose bytes pass 32 bits", 0, 4294967296.0 / 8, false, true},
        {"a count whose bytes pass 64 bits", 24, 9.2e18, false, true},
        {"wrapping, in range", 0, 4, true, false},
    };
    for (const Case& c : cases) {
        g_source.wraps = c.wraps;
        // The raw result is kept here because a refused case must be freed without being read as
        // an index.
        ScriptValue r = builtincall::Call("vertex_create_buffer_from_buffer_ext", {kSourceIndex, format24, c.offset, c.count});
        const std::string error = TakeError();
        if (c.refused) {
            EXPECT_TRUE(Contains(error, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"))
                << c.what << ": " << error;
            r.Free();
            continue;
        }
        EXPECT_EQ(error, "") << c.what;
        const int32_t index = int32_t(builtincall::TakeReal(r, c.what));
        EXPECT_EQ(builtincall::Real("vertex_get_number", {index}), c.count) << c.what;
        const VertexBuffer* vb = VertexBuffer_Get(index);
        ASSERT_NE(vb, nullptr) << c.what;
        EXPECT_EQ(vb->writeOffset, int64_t(c.count) * 24) << c.what;
        EXPECT_EQ(std::memcmp(vb->data, g_source.bytes.data() + size_t(c.offset), size_t(c.count) * 24), 0) << c.what;
    }

    // A wrapping source is read on from its start: 8 bytes before the end, 16 after.
    g_source.wraps = true;
    // Giving each byte its own index shows where the copy read from, something the repeated vertex
    // data could not do as plainly.
    for (size_t i = 0; i < g_source.bytes.size(); ++i) g_source.bytes[i] = uint8_t(i);
    // 272 + 840 = 1112, and 1112 mod 280 = 272. The copy therefore takes bytes 272 to 279 and then
    // 0 to 15.
    const double from = size - 8 + size * 3;  // an offset past the end wraps too
    const int32_t wrapped =
        int32_t(builtincall::Real("vertex_create_buffer_from_buffer_ext", {kSourceIndex, format24, from, 1}));
    ASSERT_FALSE(error_occurred) << LastError();
    const VertexBuffer* vb = VertexBuffer_Get(wrapped);
    for (size_t i = 0; i < 24; ++i) EXPECT_EQ(vb->data[i], uint8_t((g_source.bytes.size() - 8 + i) % g_source.bytes.size())) << i;
}

// The source holds 48 bytes, two vertices in format24. The last case asks for three, which need
// 72, and so passes the argument, buffer and format checks and fails only when the copy is made.
TEST_F(VertexBufferBuiltinsTest, CopiesFromABinaryBufferReportTheirTexts) {
    g_source.bytes.assign(48, 0);
    g_source.used = 48;
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* message;
    };
    const Case cases[] = {
        {"vertex_create_buffer_from_buffer", {kSourceIndex}, "vertex_create_buffer_from_buffer: Illegal argument count"},
        {"vertex_create_buffer_from_buffer", {3, format24},
         "vertex_create_buffer_from_buffer: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer", {kSourceIndex, 5},
         "vertex_create_buffer_from_buffer: specified vertex format doesn't exist"},
        {"vertex_create_buffer_from_buffer_ext", {kSourceIndex, format24, 0},
         "vertex_create_buffer_from_buffer_ext: Illegal argument count"},
        {"vertex_create_buffer_from_buffer_ext", {3, format24, 0, 1},
         "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer_ext", {kSourceIndex, 5, 0, 1},
         "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist"},
        {"vertex_create_buffer_from_buffer_ext", {kSourceIndex, format24, 0, 3},
         "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
    };
    for (const Case& c : cases) {
        Do(c.name, c.args);
        const std::string error = TakeError();
        EXPECT_TRUE(Contains(error, c.message)) << c.message << ": " << error;
    }
    // Without the buffer module's lookup no binary buffer exists.
    VertexBuffer_SetSourceLookup(nullptr);
    Do("vertex_create_buffer_from_buffer", {kSourceIndex, format24});
    EXPECT_TRUE(Contains(TakeError(), "specified buffer doesn't exists"));
    // The table was not even allocated, so each refusal came before a slot was taken and leaves no
    // half-made buffer behind.
    EXPECT_EQ(VertexBuffer_TableSize(), 0);
}

}  // namespace test_vertex_buffer_builtins
