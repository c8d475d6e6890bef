// The scripted primitive builder on the recording device (what each type
// sends, the vertex limit, colours and texture coordinates, the texture
// argument's cases), texture values, and the 3D builder's overflow step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_primitives_builder {

class BuilderTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        savedPending_ = PendingRoom;
        savedExit_ = g_ExitCode;
        savedVersion2_ = Version2Mode;
        Draw_ResetState();
        // A 64 x 32 texture: texel size 1/64 by 1/32.
        std::vector<uint32_t> pixels(64 * 32, 0xFFFFFFFFu);
        slot = Texture_CreateFromPixels(64, 32, pixels.data(), pixels.size() * 4);
        ASSERT_GE(slot, 0);
        entry = {16, 8, 32, 16, 0, 0, 32, 16, 32, 16, int16_t(slot)};
        dev->ClearRecords();
    }
    void TearDown() override {
        Primitive_Begin(kPrim_PointList, -1);  // nothing of a test's builder is left for the next
        Batch_Flush();
        TextureValue_ForgetAll();
        Texture_Free(slot);
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        PendingRoom = savedPending_;
        g_ExitCode = savedExit_;
        Version2Mode = savedVersion2_;
        DeviceTest::TearDown();
    }

    struct Sent {
        uint32_t topology;
        std::vector<BatchVertex> vertices;
        DevTexture2D* texture;
    };
    std::vector<Sent> Drawn() {
        Batch_Flush();
        std::vector<Sent> out;
        for (int32_t i = 0; i < dev->DrawCount(); ++i)
            out.push_back({dev->DrawAt(i).draw.topology, dev->DrawVertices<BatchVertex>(i), dev->DrawTexture(i, 0)});
        dev->ClearRecords();
        return out;
    }
    DevTexture2D* SlotTexture() const { return Texture_GetDeviceTexture(Texture_GetHandle(slot)); }

    int32_t slot = -1;
    TexturePageEntry entry{};

private:
    int32_t savedPending_ = 0;
    int32_t savedExit_ = 0;
    uint8_t savedVersion2_ = 0;
};

// Only whole primitives of a list type are sent: the batcher joins list
// draws, and a partial one would take vertices of the next shape.
TEST_F(BuilderTest, EachTypeSendsItsWholePrimitives) {
    struct Case {
        int32_t type;
        int32_t added;
        int32_t sent;       // vertices the device gets (fans arrive as lists)
        uint32_t topology;  // when any
    };
    const Case cases[] = {
        {kPrim_PointList, 1, 1, kTopology_PointList},
        {kPrim_LineList, 1, 0, 0},
        {kPrim_LineList, 3, 2, kTopology_LineList},
        {kPrim_LineStrip, 1, 0, 0},
        {kPrim_LineStrip, 2, 2, kTopology_LineStrip},
        {kPrim_TriangleList, 2, 0, 0},
        {kPrim_TriangleList, 5, 3, kTopology_TriangleList},
        {kPrim_TriangleList, 6, 6, kTopology_TriangleList},
        {kPrim_TriangleStrip, 2, 0, 0},
        {kPrim_TriangleStrip, 4, 4, kTopology_TriangleStrip},
        {kPrim_TriangleFan, 2, 0, 0},
        {kPrim_TriangleFan, 4, 6, kTopology_TriangleList},
        {0, 6, 0, 0},
        {7, 6, 0, 0},
    };
    for (const Case& c : cases) {
        Primitive_Begin(c.type, -1);
        for (int32_t i = 0; i < c.added; ++i) Primitive_AddVertex(float(i), float(2 * i));
        EXPECT_EQ(Primitive_VertexCount(), c.added);
        Primitive_End();
        const std::vector<Sent> d = Drawn();
        const std::string what = "type " + std::to_string(c.type) + " with " + std::to_string(c.added);
        if (c.sent == 0) {
            EXPECT_TRUE(d.empty()) << what;
            continue;
        }
        ASSERT_EQ(d.size(), 1u) << what;
        EXPECT_EQ(d[0].topology, c.topology) << what;
        EXPECT_EQ(int32_t(d[0].vertices.size()), c.sent) << what;
    }
}

// A list type's leftover never joins the next shape's vertices.
TEST_F(BuilderTest, ALeftoverDoesNotMisassembleTheNextShape) {
    Primitive_Begin(kPrim_TriangleList, -1);
    for (int32_t i = 0; i < 5; ++i) Primitive_AddVertex(100.0f + float(i), 0);
    Primitive_End();
    Primitive_Begin(kPrim_TriangleList, -1);
    for (int32_t i = 0; i < 3; ++i) Primitive_AddVertex(200.0f + float(i), 0);
    Primitive_End();
    std::vector<BatchVertex> all;
    for (const Sent& s : Drawn()) all.insert(all.end(), s.vertices.begin(), s.vertices.end());
    ASSERT_EQ(all.size(), 6u);
    const float xs[6] = {100, 101, 102, 200, 201, 202};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(all[i].x, xs[i]) << i;
}

TEST_F(BuilderTest, VerticesBeyond1001AreDropped) {
    Primitive_Begin(kPrim_PointList, -1);
    for (int32_t i = 0; i < 1005; ++i) Primitive_AddVertex(float(i), 0);
    EXPECT_EQ(Primitive_VertexCount(), kPrimitiveMaxVertices);
    Primitive_End();
    std::vector<BatchVertex> all;
    for (const Sent& s : Drawn()) all.insert(all.end(), s.vertices.begin(), s.vertices.end());
    ASSERT_EQ(all.size(), size_t(kPrimitiveMaxVertices));
    EXPECT_FLOAT_EQ(all.back().x, 1000.0f) << "the 1001st is the last kept";
    // A new begin starts over; the builder kept its vertices until then.
    Primitive_End();
    EXPECT_EQ(Drawn().size(), 1u) << "the builder keeps its vertices until the next begin";
    Primitive_Begin(kPrim_PointList, -1);
    EXPECT_EQ(Primitive_VertexCount(), 0);
    Primitive_End();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(BuilderTest, VertexColoursPositionsAndCoordinates) {
    Version2Mode = 1;
    GR_3D_SetDepth(12.0f);
    Draw_SetColour(0x00AB00);
    Draw_SetAlpha(0.5f);
    Primitive_Begin(kPrim_PointList, -1);
    Primitive_AddVertex(3.5f, 4.5f);
    Primitive_AddVertexColour(1, 2, 0xEE0000FFu, 0.2f);
    Primitive_AddVertexTexture(5, 6, 0.25f, 0.75f);
    Primitive_AddVertexTextureColour(7, 8, 2.0f, -1.0f, 0x00FF00u, 7.0f);
    Primitive_End();
    const std::vector<Sent> d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    const std::vector<BatchVertex>& v = d[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    struct Want {
        float x, y, u, v;
        uint32_t colour;
    };
    const Want want[4] = {
        {3.5f, 4.5f, 0, 0, 0x7F00AB00u},       // as given: no offset
        {1, 2, 0, 0, 0x330000FFu},             // 24 bits and the alpha byte of 0.2
        {5, 6, 0.25f, 0.75f, 0x7F00AB00u},     // without a page entry u and v are kept
        {7, 8, 2.0f, -1.0f, 0xFF00FF00u},      // alpha above 1 is 255
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, want[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].u, want[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, want[i].v) << i;
        EXPECT_EQ(v[i].colour, want[i].colour) << i;
        EXPECT_FLOAT_EQ(v[i].z, 12.0f) << i;
    }
}

// The texture argument: a slot, none, an illegal number, an engine-given
// page entry (coordinates mapped into its rectangle) and made-up values.
TEST_F(BuilderTest, TextureArguments) {
    // A slot: bound as it is, coordinates kept.
    Primitive_Begin(kPrim_PointList, slot);
    Primitive_AddVertexTexture(0, 0, 0.5f, 0.5f);
    Primitive_End();
    std::vector<Sent> d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].texture, SlotTexture());
    EXPECT_FLOAT_EQ(d[0].vertices[0].u, 0.5f);

    // A page entry the engine handed out: (32 u + 16) / 64, (16 v + 8) / 32.
    const int64_t value = TextureValue_Of(&entry);
    Primitive_Begin(kPrim_PointList, value);
    Primitive_AddVertexTexture(0, 0, 0.0f, 0.0f);
    Primitive_AddVertexTextureColour(0, 0, 1.0f, 1.0f, 0xFFFFFF, 1.0f);
    Primitive_AddVertexTexture(0, 0, 0.5f, 0.25f);
    Primitive_AddVertex(0, 0);
    Primitive_End();
    d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].texture, SlotTexture());
    const float want[4][2] = {{0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.375f}, {0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(d[0].vertices[i].u, want[i][0]) << i;
        EXPECT_FLOAT_EQ(d[0].vertices[i].v, want[i][1]) << i;
    }

    // Values that are no slot, no entry handed out, or not held any more:
    // no texture, no message, nothing read through them.
    TextureValue_Forget(&entry, 1);
    const int64_t none[] = {-1, -7, 16385, int64_t(1) << 40, value, value + 1};
    for (int64_t v : none) {
        Primitive_Begin(kPrim_PointList, v);
        Primitive_AddVertexTexture(0, 0, 0.5f, 0.5f);
        Primitive_End();
        d = Drawn();
        ASSERT_EQ(d.size(), 1u) << v;
        EXPECT_NE(d[0].texture, SlotTexture()) << v;
        EXPECT_FLOAT_EQ(d[0].vertices[0].u, 0.5f) << v;
    }
    EXPECT_EQ(error_occurred, 0);
}

TEST_F(BuilderTest, ANumberInTheSlotRangeThatNamesNoSlotIsFatal) {
    for (int64_t v : {int64_t(slot) + 100, int64_t(16384)}) {
        Error_ResetState();
        PendingRoom = -1;
        Primitive_Begin(kPrim_PointList, v);
        EXPECT_EQ(error_occurred, 1) << v;
        const char* text = error_last.GetStringText();
        ASSERT_NE(text, nullptr);
        EXPECT_NE(std::string(text).find("FATAL"), std::string::npos) << text;
        EXPECT_NE(std::string(text).find("Illegal texture supplied."), std::string::npos) << text;
        EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner) << "a fatal report ends the run";
        // Vertices after it draw untextured.
        Primitive_AddVertex(0, 0);
        Primitive_End();
        const std::vector<Sent> d = Drawn();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_NE(d[0].texture, SlotTexture());
    }
}

// ---- texture values ----

TEST_F(BuilderTest, TextureValuesAreHandlesTheEngineChecks) {
    TexturePageEntry other = entry;
    const int64_t a = TextureValue_Of(&entry);
    const int64_t b = TextureValue_Of(&other);
    EXPECT_EQ(TextureValue_Of(&entry), a) << "one entry, one value";
    EXPECT_NE(a, b);
    for (int64_t v : {a, b}) {
        EXPECT_GT(v, 16384) << "never in the slot range";
        EXPECT_EQ(int64_t(double(v)), v) << "exact as a script number";
    }
    EXPECT_EQ(TextureValue_Of(nullptr), -1);
    EXPECT_EQ(TextureValue_Entry(a), &entry);
    EXPECT_EQ(TextureValue_Entry(b), &other);
    // Made-up numbers name nothing.
    for (int64_t v : {int64_t(0), int64_t(-1), int64_t(slot), int64_t(16385), a + 1, a - 1, a ^ (int64_t(1) << 32),
                      int64_t(reinterpret_cast<intptr_t>(&entry))})
        EXPECT_EQ(TextureValue_Entry(v), nullptr) << v;

    // Forgotten: the old value is dead, also once the entry is handed out again.
    TextureValue_Forget(&entry, 1);
    EXPECT_EQ(TextureValue_Entry(a), nullptr);
    EXPECT_EQ(TextureValue_Entry(b), &other) << "outside the run";
    const int64_t again = TextureValue_Of(&entry);
    EXPECT_NE(again, a);
    EXPECT_EQ(TextureValue_Entry(again), &entry);
    EXPECT_EQ(TextureValue_Entry(a), nullptr);

    TextureValue_ForgetAll();
    EXPECT_EQ(TextureValue_Entry(again), nullptr);
    EXPECT_EQ(TextureValue_Entry(b), nullptr);
    const int64_t afterAll = TextureValue_Of(&entry);
    EXPECT_NE(afterAll, again) << "values from before stay dead";
    EXPECT_NE(afterAll, a);
}

// Many entries: each keeps its own value; a run forgets exactly its entries.
TEST_F(BuilderTest, ForgettingARunOfEntries) {
    std::vector<TexturePageEntry> block(300, entry);
    std::vector<int64_t> values;
    for (TexturePageEntry& e : block) values.push_back(TextureValue_Of(&e));
    TextureValue_Forget(&block[100], 50);
    for (int32_t i = 0; i < 300; ++i) {
        const bool gone = i >= 100 && i < 150;
        EXPECT_EQ(TextureValue_Entry(values[i]), gone ? nullptr : &block[i]) << i;
        EXPECT_EQ(TextureValue_Of(&block[i]) == values[i], !gone) << i;
    }
}

// ---- the 3D builder's overflow step ----

namespace {
std::vector<int32_t>& Submitted() {
    static std::vector<int32_t> counts;
    return counts;
}
void RecordSubmit(Primitive3DBuilder& b) { Submitted().push_back(b.count); }
}  // namespace

TEST(Primitive3DCarryOver, KeepsWhatTheShapeNeedsToGoOn) {
    struct Case {
        int32_t type;
        int32_t count;
        std::vector<int32_t> kept;  // indices of the submitted vertices, in order
    };
    const std::vector<Case> cases = {
        {kPrim_LineStrip, 1000, {999}},
        {kPrim_TriangleStrip, 1000, {998, 999}},
        {kPrim_TriangleStrip, 999, {997, 997, 998}},  // odd: the second-to-last repeated in front
        {kPrim_TriangleFan, 1000, {0, 999}},
        {kPrim_PointList, 1000, {}},
        {kPrim_LineList, 1000, {}},
        {kPrim_TriangleList, 999, {}},
        {kPrim_TriangleStrip, 1, {0}},
        {kPrim_TriangleFan, 1, {0}},
        {kPrim_LineStrip, 0, {}},
    };
    std::vector<LitVertex> vertices(kPrimitive3DMaxVertices);
    for (const Case& c : cases) {
        for (int32_t i = 0; i < kPrimitive3DMaxVertices; ++i) vertices[i] = LitVertex{float(i), 0, 0, 0, 0, 0, 0, 0, 0};
        Primitive3DBuilder b;
        b.type = c.type;
        b.count = c.count;
        b.vertices = vertices.data();
        b.submit = RecordSubmit;
        Submitted().clear();
        Primitive3D_CarryOver(b);
        ASSERT_EQ(Submitted().size(), 1u) << c.type << "/" << c.count;
        EXPECT_EQ(Submitted()[0], c.count) << "the whole array goes first";
        ASSERT_EQ(b.count, int32_t(c.kept.size())) << c.type << "/" << c.count;
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_FLOAT_EQ(vertices[i].x, float(c.kept[i])) << c.type << "/" << c.count << " kept " << i;
    }
}

}  // namespace test_primitives_builder
