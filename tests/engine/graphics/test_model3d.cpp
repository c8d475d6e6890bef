// Legacy 3D models: recordings per texture value and their GPU buffers, the
// recolouring of draw-coloured vertices, the colour key, list conversion of
// strips and fans, the model table's slots, and the "100" text form (both
// line formats, round trips, short and malformed texts).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Legacy3D.h"
#include "engine/graphics/Model3D.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_model3d {

// Builds models from commands, draws them on the test device and inspects both the recorded
// vertices and the device's record of buffers and draws. A command carries ten 32-bit slots, each
// holding either float bits or an integer. Drawing turns the commands into one recording per
// texture value, with list 0 for triangles, 1 for lines and 2 for points, and later draws reuse
// it. The remaining tests cover the model table and the text form, which is written through a
// callback and read back from bytes. Models local to a test that drew are cleared before the
// fixture takes the device down.
uint32_t FloatSlot(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A command from plain numbers, integer slots as integers.
void Add(Graphics3DModel& m, int32_t type, std::vector<double> values) {
    // Slots without a value stay zero, and values past the tenth are ignored.
    uint32_t slots[10] = {};
    for (size_t k = 0; k < values.size() && k < 10; ++k)
        slots[k] = ModelCommand_SlotIsInteger(type, int32_t(k)) ? uint32_t(int32_t(values[k]))
                                                               : FloatSlot(float(values[k]));
    m.Add(type, slots);
}

std::string Text(const Graphics3DModel& m, bool fileForm) {
    std::string out;
    // The lambda captures nothing; it reaches the output string through the context pointer passed
    // as the last argument.
    m.WriteText(fileForm, [](void* c, const char* line) {
        static_cast<std::string*>(c)->append(line);
        return true;
    }, &out);
    return out;
}

bool Read(Graphics3DModel& m, const std::string& text) {
    // The size is passed along, so NUL bytes inside the text reach the reader instead of ending
    // it.
    return m.ReadText(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()));
}

class Model3DTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Draw_ResetState();
    }
    // Table models and draw state are released while the device still exists; the base class goes
    // last.
    void TearDown() override {
        Model3D_FreeAll();
        Draw_ResetState();
        DeviceTest::TearDown();
    }
    // Counts every buffer made so far, so tests save the number and compare it after a further
    // draw.
    int32_t Creates() const { return dev->Count(GPURecordKind::CreateBuffer); }
};

TEST_F(Model3DTest, ABlockRecordsOnceAndLaterDrawsUploadNothing) {
    Graphics3DModel m;
    Add(m, kModelCmd_Block, {0, 0, 0, 1, 1, 1, 1, 1});
    m.Draw(0, 0, 0, -1);
    ASSERT_EQ(m.RecordingCount(), 1);
    // Six faces of two triangles with three vertices each make 36.
    EXPECT_EQ(m.FirstRecording()->List(0).count, 36);
    EXPECT_EQ(m.FirstRecording()->List(1).count, 0);
    const int32_t creates = Creates();
    const int32_t draws = dev->DrawCount();
    m.Draw(5, 0, 0, -1);
    EXPECT_EQ(Creates(), creates) << "same texture and colour: nothing new";
    EXPECT_EQ(dev->DrawCount(), draws + 1);
    EXPECT_EQ(dev->DrawAt(dev->DrawCount() - 1).count, 36u);
    // This 36 is a size in bytes, nine vertex values of four bytes each, and has nothing to do
    // with the vertex count above.
    EXPECT_EQ(dev->DrawAt(dev->DrawCount() - 1).draw.stride, 36u);
    m.Clear();
}

TEST_F(Model3DTest, ANewDrawColourRecoloursOnlyTheDrawColouredVertices) {
    Graphics3DModel m;
    Add(m, kModelCmd_PrimitiveBegin, {kPrim_TriangleList});
    Add(m, kModelCmd_Vertex, {0, 0, 0});
    // Only this vertex carries its own colour, 0x0000FF at alpha 1, which is stored as 0xFF0000FF.
    // The vertices before and after it take the draw colour.
    Add(m, kModelCmd_VertexColour, {1, 0, 0, 0x0000FF, 1});
    Add(m, kModelCmd_Vertex, {0, 1, 0});
    Add(m, kModelCmd_PrimitiveEnd, {});
    Draw_SetColour(0xFF00FF00u);
    m.Draw(0, 0, 0, -1);
    GraphicsRecorder* r = m.FirstRecording();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->colourKey, 0xFF00FF00u);
    const int32_t creates = Creates();
    Draw_SetColour(0xFF123457u);
    m.Draw(0, 0, 0, -1);
    EXPECT_EQ(m.RecordingCount(), 1);
    // The lowest bit of the draw colour is cleared, so 0xFF123457 is kept as 0xFF123456, in the
    // key as well as in the vertices. The earlier 0xFF00FF00 had that bit clear already.
    EXPECT_EQ(r->colourKey, 0xFF123456u);
    // r is still valid here because the second draw changed the existing recording and did not
    // replace it.
    const RecordedList& l = r->List(0);
    ASSERT_EQ(l.count, 3);
    EXPECT_EQ(l.vertices[0].colour, 0xFF123456u);
    EXPECT_EQ(l.vertices[1].colour, 0xFF0000FFu);
    EXPECT_EQ(l.vertices[2].colour, 0xFF123456u);
    EXPECT_EQ(Creates(), creates + 1) << "the buffer is made again after recolouring";
    m.Clear();
}

TEST_F(Model3DTest, AModelOfOnlyColouredVerticesHasColourKeyZero) {
    Graphics3DModel m;
    Add(m, kModelCmd_PrimitiveBegin, {kPrim_PointList});
    Add(m, kModelCmd_VertexColour, {1, 0, 0, 0x0000FF, 1});
    Add(m, kModelCmd_PrimitiveEnd, {});
    Draw_SetColour(0xFF00FF00u);
    m.Draw(0, 0, 0, -1);
    ASSERT_NE(m.FirstRecording(), nullptr);
    // No vertex took the draw colour, so the key stays 0 although a draw colour was set.
    EXPECT_EQ(m.FirstRecording()->colourKey, 0u);
    EXPECT_EQ(m.FirstRecording()->List(2).count, 1);
    m.Clear();
}

TEST_F(Model3DTest, EachTextureValueKeepsItsOwnRecordingUntilItsTextureChanges) {
    std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    const int32_t a = Texture_CreateFromPixels(2, 2, pixels.data(), 16);
    const int32_t b = Texture_CreateFromPixels(2, 2, pixels.data(), 16);
    Graphics3DModel m;
    Add(m, kModelCmd_Wall, {0, 0, 0, 1, 0, 1, 1, 1});
    m.Draw(0, 0, 0, a);
    m.Draw(0, 0, 0, b);
    m.Draw(0, 0, 0, a);
    EXPECT_EQ(m.RecordingCount(), 2);
    EXPECT_EQ(m.FirstRecording()->texture, Texture_GetHandle(a));
    // A slot freed and made again: the recording draws with the slot's texture of now.
    Texture_Free(a);
    const int32_t again = Texture_CreateFromPixels(2, 2, pixels.data(), 16);
    // The rest relies on the new texture getting the old slot number, since that number is what
    // the recording is found by.
    ASSERT_EQ(again, a);
    m.Draw(0, 0, 0, a);
    EXPECT_EQ(m.RecordingCount(), 2);
    for (GraphicsRecorder* r = m.FirstRecording(); r; r = r->next)
        EXPECT_EQ(r->texture, Texture_GetHandle(int32_t(r->textureKey)));
    m.Draw(0, 0, 0, 12345);
    EXPECT_EQ(m.RecordingCount(), 3);
    // A new recording goes to the end of the chain, so the third value drawn is two steps from the
    // first.
    EXPECT_EQ(m.FirstRecording()->next->next->texture, nullptr) << "an unknown value draws untextured";
    m.Clear();
    Texture_Free(a);
    Texture_Free(b);
}

TEST_F(Model3DTest, ALiveEntryValueDrawsFromItsPageWithMappedCoordinates) {
    std::vector<uint32_t> pixels(32 * 16, 0xFFFFFFFFu);
    const int32_t page = Texture_CreateFromPixels(32, 16, pixels.data(), pixels.size() * 4);
    ASSERT_GE(page, 0);
    TexturePageEntry entry{8, 4, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
    // The value stands for the entry itself, so the entry has to stay alive until it is forgotten
    // further down.
    const int64_t value = TextureValue_Of(&entry);
    Graphics3DModel m;
    Add(m, kModelCmd_PrimitiveBegin, {kPrim_PointList});
    Add(m, kModelCmd_VertexTexture, {0, 0, 0, 1, 1});
    Add(m, kModelCmd_PrimitiveEnd, {});
    m.Draw(0, 0, 0, value);
    ASSERT_NE(m.FirstRecording(), nullptr);
    EXPECT_EQ(m.FirstRecording()->texture, Texture_GetHandle(page));
    const RecordedList& points = m.FirstRecording()->List(2);
    ASSERT_EQ(points.count, 1);
    // The corner (1, 1) of the entry lies at 8 + 8 = 16 across and 4 + 8 = 12 down its page, which
    // is 32 by 16.
    EXPECT_FLOAT_EQ(points.vertices[0].u, 16.0f / 32.0f);
    EXPECT_FLOAT_EQ(points.vertices[0].v, 12.0f / 16.0f);
    EXPECT_EQ(dev->DrawAt(dev->DrawCount() - 1).draw.views[0] != nullptr, true) << "drawn with the page";
    TextureValue_Forget(&entry, 1);
    m.Draw(0, 0, 0, value);
    EXPECT_EQ(m.FirstRecording()->texture, nullptr) << "a forgotten entry is recorded again, untextured";
    EXPECT_EQ(m.RecordingCount(), 1);
    m.Clear();
    Texture_Free(page);
}

TEST_F(Model3DTest, StripsFansAndLineStripsBecomeLists) {
    // Only x differs, so each x in a list names the source vertex it came from.
    const LitVertex v[5] = {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0, 0},
                            {3, 0, 0, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 0, 0, 0}};
    auto xs = [](const RecordedList& l) {
        std::vector<float> out;
        for (int32_t i = 0; i < l.count; ++i) out.push_back(l.vertices[i].x);
        return out;
    };
    GraphicsRecorder strip;
    strip.Record(kPrim_TriangleStrip, 5, v);
    // Five vertices give three triangles. The middle one is written 3, 2, 1 instead of 1, 2, 3,
    // because every second triangle of a strip is wound the other way and would otherwise face
    // backwards.
    EXPECT_EQ(xs(strip.List(0)), (std::vector<float>{0, 1, 2, 3, 2, 1, 2, 3, 4}));
    GraphicsRecorder fan;
    fan.Record(kPrim_TriangleFan, 5, v);
    EXPECT_EQ(xs(fan.List(0)), (std::vector<float>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    GraphicsRecorder lines;
    lines.Record(kPrim_LineStrip, 3, v);
    lines.Record(kPrim_LineList, 2, v + 3);
    // The strip's shared vertex 1 is doubled to make two lines, and the second primitive is
    // appended to the same list.
    EXPECT_EQ(xs(lines.List(1)), (std::vector<float>{0, 1, 1, 2, 3, 4}));
    GraphicsRecorder few;
    // Two vertices make no triangle and one makes no line, so these calls add nothing.
    few.Record(kPrim_TriangleStrip, 2, v);
    few.Record(kPrim_TriangleFan, 2, v);
    few.Record(kPrim_LineStrip, 1, v);
    few.Record(99, 2, v);
    EXPECT_EQ(few.List(0).count + few.List(1).count, 0);
    EXPECT_EQ(few.List(2).count, 2) << "other kinds are points";
}

TEST_F(Model3DTest, TheTableReusesTheFirstEmptySlot) {
    // Counting from 0 relies on the teardown of earlier tests having emptied the table.
    EXPECT_EQ(Model3D_Create(), 0);
    EXPECT_EQ(Model3D_Create(), 1);
    EXPECT_EQ(Model3D_Create(), 2);
    EXPECT_TRUE(Model3D_Destroy(1));
    EXPECT_FALSE(Model3D_Destroy(1));
    EXPECT_EQ(Model3D_Get(1), nullptr);
    EXPECT_EQ(Model3D_Get(-1), nullptr);
    EXPECT_EQ(Model3D_Get(3), nullptr);
    EXPECT_EQ(Model3D_Create(), 1);
    for (int32_t i = 0; i < 40; ++i) Model3D_Create();
    // Three live models plus 40 more make 43, so the reused slot did not lengthen the table.
    EXPECT_EQ(Model3D_TableSize(), 43);
}

TEST_F(Model3DTest, TheTextFormsWriteEveryValueToFourDecimals) {
    Graphics3DModel m;
    // Slots 8 and 9 are integers in memory but are written with four decimals like the rest.
    Add(m, kModelCmd_Cylinder, {1.5, -2, 3, 4, 5, 6, 1, 2, 1, 24});
    Add(m, kModelCmd_VertexColour, {0.25, 0, 0, 16777215, 0.5});
    EXPECT_EQ(Text(m, false),
              "100\n2\n11 1.5000 -2.0000 3.0000 4.0000 5.0000 6.0000 1.0000 2.0000 1.0000 24.0000\n"
              "3 0.2500 0.0000 0.0000 16777215.0000 0.5000 0.0000 0.0000 0.0000 0.0000 0.0000\n");
    const std::string file = Text(m, true);
    // In the file form every number is padded to eleven characters, blanks included.
    EXPECT_NE(file.find("\n11     1.5000    -2.0000     3.0000"), std::string::npos) << file;

    for (bool fileForm : {false, true}) {
        Graphics3DModel back;
        ASSERT_TRUE(Read(back, Text(m, fileForm)));
        ASSERT_EQ(back.CommandCount(), 2);
        EXPECT_EQ(back.Command(0).type, kModelCmd_Cylinder);
        EXPECT_EQ(back.Command(0).Int(8), 1);
        EXPECT_EQ(back.Command(0).Int(9), 24);
        EXPECT_FLOAT_EQ(back.Command(0).Float(1), -2.0f);
        // 16777215 is 2^24 - 1, which a float still holds exactly, so the colour survives being
        // written as a decimal number.
        EXPECT_EQ(back.Command(1).Int(3), 16777215);
        EXPECT_FLOAT_EQ(back.Command(1).Float(4), 0.5f);
    }
}

TEST_F(Model3DTest, MalformedTextsKeepWhatCouldBeRead) {
    // The literal is split after the NULs because digits directly behind \0 would be read as part
    // of the octal escape. The array's size is used later, as a plain C string would end at the
    // first NUL.
    static constexpr char kMixed[] = "\r\n\0" "100\r\r\n2\0\0" "0 4\r\n1\n";
    const struct {
        const char* what;
        std::string text;
        bool ok;
        std::vector<int32_t> types;
    } cases[] = {
        {"header 101", "101\n1\n2 1 2 3 0 0 0 0 0 0 0\n", false, {}},
        {"header 100 with a tail", "1000\n0\n", false, {}},
        {"empty", "", false, {}},
        {"fewer lines than the count", "100\n5\n2 1 2 3\n1\n", true, {2, 1}},
        {"unknown types skipped", "100\n4\n16 1 2\n-3 0\nfoo\n1\n", true, {1}},
        {"CR, NUL and blank lines between", std::string(kMixed, sizeof kMixed - 1), true, {0, 1}},
        {"negative count", "100\n-4\n1\n", true, {}},
        {"no count line", "100", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Graphics3DModel m;
        // The model starts with one command, so an empty result proves that reading drops the old
        // contents even when the header is refused.
        Add(m, kModelCmd_PrimitiveEnd, {});
        EXPECT_EQ(Read(m, c.text), c.ok);
        std::vector<int32_t> types;
        for (int32_t i = 0; i < m.CommandCount(); ++i) types.push_back(m.Command(i).type);
        EXPECT_EQ(types, c.types);
    }
    Graphics3DModel m;
    ASSERT_TRUE(Read(m, "100\n1\n2 7.5\n"));
    ASSERT_EQ(m.CommandCount(), 1);
    EXPECT_FLOAT_EQ(m.Command(0).Float(0), 7.5f);
    EXPECT_FLOAT_EQ(m.Command(0).Float(1), 0.0f) << "missing numbers are 0";
    // Reading into the same model replaces the command from the previous text, so the values below
    // belong to index 0 again.
    ASSERT_TRUE(Read(m, "100\n1\n11 0 0 0 1 1 1 1 1 1e30 -7.9\n"));
    EXPECT_EQ(m.Command(0).Int(8), INT32_MIN) << "an integer slot out of range";
    EXPECT_EQ(m.Command(0).Int(9), -7) << "truncated toward zero";
}

}  // namespace test_model3d
