// The vertex batcher on the recording device: what breaks a batch and what
// does not, fans drawn as lists, staging growth, the chunk ring across frames,
// unknown formats and layouts, user formats and the default shaders.
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/VertexFormats.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace batch {

// The tests read two recorders from the base fixture: dev logs device calls such as draws, maps
// and shader creation, and debug collects printed messages. Draw indexes count from the last
// ClearRecords, so a test that clears the log starts again at draw 0.
class BatchTest : public texturetest::DeviceTest {};

// Writes count vertices of a 24-byte format whose u holds the index.
bool WriteBatch(int32_t type, GPUTexture* texture, int32_t count, uint32_t colour = 0xFFFFFFFFu) {
    // A null result means the format was refused. A count of 0 must still give a non-null pointer,
    // because the fan test asserts success for an empty fan.
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(type, texture, kVertexFormat_Batch, count));
    if (!v) return false;
    // Only u differs between the vertices, so a test can tell from u which source vertex landed in
    // which slot of a draw.
    for (int32_t i = 0; i < count; ++i) v[i] = BatchVertex{static_cast<float>(i), 0.0f, colour, 1.0f, 2.0f, 0.0f};
    return true;
}

// An ended user format of the (type, usage) elements; its id.
int32_t MakeFormat(std::initializer_list<std::pair<int32_t, int32_t>> elements) {
    // These are EXPECT checks because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns an id.
    EXPECT_TRUE(VertexFormat_Begin());
    for (const auto& [type, usage] : elements) EXPECT_TRUE(VertexFormat_AddElement(type, usage));
    // Elements are packed in the order given: Float3, Colour, Float2 land at offsets 0, 12 and 16
    // and make a 24-byte vertex.
    return VertexFormat_End();
}

// Two calls give two different textures with the same pixels, which is enough to break a batch:
// the batcher compares the texture, not its contents.
GPUTexture* MakeTexture() {
    const std::vector<uint32_t> px(16, 0xFF00FF00u);
    return Texture_GetHandle(Texture_CreateFromPixels(4, 4, px.data(), px.size() * 4));
}

// Grows the staging memory past what a test writes, so only the rules under
// test break its batches.
void WarmUp(RecordingGPUDevice* dev) {
    // 4096 vertices of 24 bytes need 98,304 bytes of staging memory. Without this, a second small
    // write could outgrow the memory and flush the first, adding a draw the test would blame on
    // its own rule.
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 4096));
    Batch_Flush();
    dev->ClearRecords();
}

// Writes a quad 10 wide and 8 high with its top-left at (x, 0). The corners run clockwise from the
// top-left, and uv holds left, top, right, bottom.
void Sprite(GPUTexture* t, float x, uint32_t colour) {
    const float corners[8] = {x, 0, x + 10, 0, x + 10, 8, x, 8};
    const float uv[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    ASSERT_TRUE(Graphics_WriteQuad4(t, corners, uv, colours));
}

// Three rounds on the same page: a colour change keeps one draw, a blend change splits it in two,
// and so does a second texture.
TEST_F(BatchTest, SpritesOfOnePageShareADrawUntilTheBlendModeChanges) {
    GPUTexture* page = MakeTexture();
    WarmUp(dev);
    Sprite(page, 0, 0xFFFFFFFFu);
    Sprite(page, 20, 0xFF0000FFu);  // a colour change lives in the vertices
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 1);
    // Each quad's 4 corners are expanded to 6 list vertices, so two sprites give 12.
    EXPECT_EQ(dev->DrawAt(0).count, 12u);
    EXPECT_EQ(dev->DrawAt(0).draw.topology, static_cast<uint32_t>(kTopology_TriangleList));
    EXPECT_EQ(dev->DrawTexture(0, 0), Texture_GetDeviceTexture(page));
    const std::vector<BatchVertex> v = dev->DrawVertices<BatchVertex>(0);
    ASSERT_EQ(v.size(), 12u);
    // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
    const float xs[6] = {0, 10, 10, 10, 0, 0}, ys[6] = {0, 0, 8, 8, 8, 0};
    // Right-hand corners take u 0.75 and bottom ones v 1, so a swapped uv pair or a wrong corner
    // order shows up here.
    const float us[6] = {0.25f, 0.75f, 0.75f, 0.75f, 0.25f, 0.25f}, vs[6] = {0.5f, 0.5f, 1, 1, 1, 0.5f};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
        EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
    }
    // Vertex 6 is the first one of the second sprite, so it carries that sprite's colour and x
    // even though both share a draw.
    EXPECT_EQ(v[6].colour, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(v[6].x, 20.0f);

    dev->ClearRecords();
    Sprite(page, 0, 0xFFFFFFFFu);
    // The pending sprite has to be drawn before the new mode reaches the device; if the state were
    // applied first, both sprites would be blended with mode 1.
    Draw_SetBlendMode(1);
    Sprite(page, 20, 0xFFFFFFFFu);
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 2);
    EXPECT_EQ(dev->DrawAt(0).count, 6u);
    EXPECT_EQ(dev->DrawAt(1).count, 6u);
    // Each draw saw the blend state of its own vertices.
    ASSERT_TRUE(dev->DrawAt(0).draw.hasBlend);
    ASSERT_TRUE(dev->DrawAt(1).draw.hasBlend);
    EXPECT_EQ(dev->DrawAt(0).draw.blend.target.destBlend, static_cast<uint32_t>(kBlend_InvSrcAlpha));
    EXPECT_EQ(dev->DrawAt(1).draw.blend.target.destBlend, static_cast<uint32_t>(kBlend_One));

    dev->ClearRecords();
    // Blend mode 1 is still set here, but it is the same for both sprites, so the texture is the
    // only thing that differs.
    GPUTexture* other = MakeTexture();
    Sprite(page, 0, 0xFFFFFFFFu);
    Sprite(other, 0, 0xFFFFFFFFu);
    Batch_Flush();
    EXPECT_EQ(dev->DrawCount(), 2);
}

// A fan of n vertices becomes n - 2 separate triangles that all start at vertex 0. For n = 4 that
// is (0, 1, 2) and (0, 2, 3), 6 vertices in all.
TEST_F(BatchTest, FansAreDrawnAsTriangleListsAndShortOnesDrawNothing) {
    for (int32_t n : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE(n);
        dev->ClearRecords();
        ASSERT_TRUE(WriteBatch(kPrim_TriangleFan, nullptr, n));
        Batch_Flush();
        if (n < 3) {
            // Under three vertices there is no triangle, so the flush must skip the draw rather
            // than issue one with a zero or negative count.
            EXPECT_EQ(dev->DrawCount(), 0);
            continue;
        }
        ASSERT_EQ(dev->DrawCount(), 1);
        EXPECT_EQ(dev->DrawAt(0).count, static_cast<uint32_t>((n - 2) * 3));
        EXPECT_EQ(dev->DrawAt(0).draw.topology, static_cast<uint32_t>(kTopology_TriangleList));
        const std::vector<BatchVertex> v = dev->DrawVertices<BatchVertex>(0);
        ASSERT_EQ(v.size(), static_cast<size_t>((n - 2) * 3));
        // Triangle i - 1 must read 0, i, i + 1 in its u values, which proves both the shared first
        // vertex and the winding order.
        for (int32_t i = 1; i + 1 < n; ++i) {
            EXPECT_FLOAT_EQ(v[(i - 1) * 3 + 0].u, 0.0f);
            EXPECT_FLOAT_EQ(v[(i - 1) * 3 + 1].u, static_cast<float>(i));
            EXPECT_FLOAT_EQ(v[(i - 1) * 3 + 2].u, static_cast<float>(i + 1));
        }
    }
}

// Joining two strips would add primitives between the last vertex of one and the first of the
// next. Lists have no such link, so they can be appended.
TEST_F(BatchTest, StripsAndFansNeverMergeButListsDo) {
    struct Case {
        // The type is what the caller asks for, while topology is what the device must be given;
        // the two differ for fans, which break like strips but are drawn as lists.
        int32_t type;
        int32_t draws;
        uint32_t topology;
    };
    const Case cases[] = {
        {kPrim_LineStrip, 2, kTopology_LineStrip},       {kPrim_TriangleStrip, 2, kTopology_TriangleStrip},
        {kPrim_TriangleFan, 2, kTopology_TriangleList},  {kPrim_TriangleList, 1, kTopology_TriangleList},
        {kPrim_LineList, 1, kTopology_LineList},         {kPrim_PointList, 1, kTopology_PointList},
    };
    GPUTexture* t = MakeTexture();
    WarmUp(dev);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        dev->ClearRecords();
        // Six vertices make whole primitives for every type in the table, and both writes use the
        // same texture, so the type alone decides between one draw and two.
        ASSERT_TRUE(WriteBatch(c.type, t, 6));
        ASSERT_TRUE(WriteBatch(c.type, t, 6));
        Batch_Flush();
        ASSERT_EQ(dev->DrawCount(), c.draws);
        EXPECT_EQ(dev->DrawAt(0).draw.topology, c.topology);
    }
}

TEST_F(BatchTest, ALargeAllocationIsServedAndGrowthIsLimitedBy16384) {
    // The staging sizes below hold only when growth starts from nothing. The default shaders are
    // made again afterwards so that the flushes can draw.
    Batch_Shutdown();
    ASSERT_TRUE(Batch_CreateDefaultShaders());
    // Growth keeps the pending vertices in the hint while they fit the limit.
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 100));
    EXPECT_EQ(Batch_StagingBytes(), 4096u);  // 2400 bytes rounded up
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 100));  // 200 > 170: a break
    // 4096 / 24 leaves room for 170 whole vertices, so the first 100 are flushed. The new size
    // covers 200 x 24 = 4800 bytes, rounded up to a power of two.
    EXPECT_EQ(Batch_StagingBytes(), 8192u);                      // room for 200
    Batch_Flush();
    dev->ClearRecords();

    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 20000));
    // 20000 x 24 = 480,000 bytes, rounded up to 524,288. The limit of 16384 vertices bounds the
    // growth hint, not the size of a single request, which is served whole.
    EXPECT_EQ(Batch_StagingBytes(), 524288u);
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).count, 20000u);
    const std::vector<BatchVertex> v = dev->DrawVertices<BatchVertex>(0);
    ASSERT_EQ(v.size(), 20000u);
    // The last vertex shows that nothing was cut off between the staging memory and the draw.
    EXPECT_FLOAT_EQ(v[19999].u, 19999.0f);

    // 2000 pending + 20000 more overflows; above the limit the hint keeps nothing.
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 2000));
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 20000));
    // 524,288 / 24 holds 21,845 vertices, so 22,000 do not fit and the pending 2000 are flushed.
    // Had the hint kept them, 22,000 x 24 = 528,000 bytes would have doubled the memory.
    EXPECT_EQ(Batch_StagingBytes(), 524288u);
    Batch_Flush();
    // One draw of 20000 from before, then the 2000 pushed out by the overflow, then the last
    // 20000.
    EXPECT_EQ(dev->DrawCount(), 3);
    EXPECT_EQ(Batch_MaxVertices(), 16384);
}

TEST_F(BatchTest, FlushWithNothingPendingAppliesStateOnly) {
    // The first flush settles any state still dirty at this point, so the dirty flag checked below
    // comes from the blend mode alone.
    Batch_Flush();
    dev->ClearRecords();
    Draw_SetBlendMode(1);
    EXPECT_TRUE(GPUState_AnyDirty());
    Batch_Flush();
    // A flush applies the render state even without vertices, so code that draws by other means
    // can use it to bring the device up to date.
    EXPECT_FALSE(GPUState_AnyDirty());
    EXPECT_EQ(dev->DrawCount(), 0);
    // With nothing pending no buffer may be mapped either, otherwise an empty flush would use up
    // ring space.
    EXPECT_EQ(dev->Count(GPURecordKind::MapBuffer), 0);
}

TEST_F(BatchTest, ReturnedVerticesAreNotDrawn) {
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 9));
    // Lets a caller reserve more than it ends up writing: 9 reserved less 3 given back leaves two
    // whole triangles.
    Batch_ReturnVertices(3);
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).count, 6u);
    // A batch without a texture draws with the white texture.
    EXPECT_EQ(dev->DrawView(0, 0), Texture_GetShaderView(Texture_WhiteTexture()));
}

// A chunk of 589,824 bytes that has been drawn from must keep its contents for the rest of the
// frame, so a batch that does not fit gets a new chunk. After Batch_EndFrame the old chunks can be
// started over.
TEST_F(BatchTest, RingChunksAreReusedOnlyInALaterFrame) {
    Batch_Shutdown();
    ASSERT_TRUE(Batch_CreateDefaultShaders());
    // 20000 x 24 bytes fill most of one 589,824-byte chunk.
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 20000));
    Batch_Flush();
    EXPECT_EQ(Batch_Stats().chunkCount, 1);
    // The first chunk has 589,824 - 480,000 = 109,824 bytes left, too few for another 480,000.
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 20000));
    Batch_Flush();
    EXPECT_EQ(Batch_Stats().chunkCount, 2);  // the first was mapped this frame
    // Small batches append to the current chunk without discarding it.
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 30));
    Batch_Flush();
    const GPURecord* map = dev->Last(GPURecordKind::MapBuffer);
    ASSERT_NE(map, nullptr);
    // The draw before this one reads the first 480,000 bytes of the same chunk, so the map must
    // promise not to touch them.
    EXPECT_EQ(map->slot, static_cast<uint32_t>(kMap_WriteNoOverwrite));
    const int32_t draws = dev->DrawCount();
    // The 30 vertices start right behind the 20000 already there: 20000 x 24 = 480,000.
    EXPECT_EQ(dev->DrawAt(draws - 1).draw.offset, 480000u);

    Batch_EndFrame();
    dev->ClearRecords();
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 20000));
    Batch_Flush();
    EXPECT_EQ(Batch_Stats().chunkCount, 2);  // reused, not made
    // The record is looked up again because ClearRecords emptied the log that the earlier pointer
    // led into.
    map = dev->Last(GPURecordKind::MapBuffer);
    ASSERT_NE(map, nullptr);
    // Discard is right only here, at the start of a chunk in a new frame; it lets the driver hand
    // out fresh memory while the GPU may still read the old.
    EXPECT_EQ(map->slot, static_cast<uint32_t>(kMap_WriteDiscard));
    EXPECT_EQ(dev->DrawAt(0).draw.offset, 0u);
    EXPECT_EQ(dev->DrawVertices<BatchVertex>(0).size(), 20000u);
}

TEST_F(BatchTest, EndFrameDropsThePendingBatch) {
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 6));
    const uint64_t frame = Batch_Stats().frame;
    // Whatever is still pending is thrown away, not flushed, so a caller has to flush before it
    // ends the frame.
    Batch_EndFrame();
    EXPECT_EQ(Batch_Stats().frame, frame + 1);
    Batch_Flush();
    EXPECT_EQ(dev->DrawCount(), 0);
}

// The format id is looked up twice, once when vertices are allocated and again when a vertex
// buffer is drawn, since a format can be deleted in between.
TEST_F(BatchTest, UnknownVertexFormatsAllocateNothingAndDrawNothing) {
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 3));
    EXPECT_EQ(Batch_AllocVertices(kPrim_TriangleList, nullptr, 0x1000005, 3), nullptr);
    EXPECT_TRUE(debug.Has("Invalid vertex format: 0x1000005\n"));
    Batch_Flush();  // the pending batch is untouched
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).count, 3u);

    // A deleted user format: refused at allocation and at draw time.
    const int32_t id = MakeFormat({{kVertexType_Float3, kVertexUsage_Position}, {kVertexType_Colour, kVertexUsage_Colour}});
    EXPECT_NE(id & kVertexFormatUserBit, 0);
    ASSERT_NE(VertexFormat_Find(id), nullptr);
    // Float3 is 12 bytes and the colour 4.
    EXPECT_EQ(VertexFormat_Find(id)->byteSize, 16);
    VertexFormat_Delete(static_cast<uint32_t>(id));
    EXPECT_EQ(VertexFormat_Find(id), nullptr);
    // Clearing the lines first makes sure that a match comes from the call under test and not from
    // an earlier message.
    debug.lines.clear();
    EXPECT_EQ(Batch_AllocVertices(kPrim_TriangleList, nullptr, id, 3), nullptr);
    char line[64];
    std::snprintf(line, sizeof line, "Invalid vertex format: 0x%x\n", static_cast<uint32_t>(id));
    EXPECT_TRUE(debug.Has(line));
    debug.lines.clear();
    dev->ClearRecords();
    VertexBufferChunk chunk;
    VertexBufferChunk_Init(&chunk);
    // The chunk itself is made with a valid format, so the refusal below can come only from the
    // deleted id passed to the draw.
    ASSERT_TRUE(VertexBufferChunk_Create(&chunk, kVertexFormat_Colour, 3, 0));
    Batch_DrawVertexBuffer(kPrim_TriangleList, 3, 0, id, nullptr, &chunk);
    EXPECT_TRUE(debug.Has(line));
    EXPECT_EQ(dev->DrawCount(), 0);
    VertexBuffer_ReleaseGPU(&chunk);
    // User formats live in a table outside the fixture object, so a test that makes some frees
    // them at its end.
    VertexFormat_FreeAll();
}

TEST_F(BatchTest, AUserFormatWithPositionColourAndTexcoordDrawsWithTheTexturedPair) {
    const int32_t id = MakeFormat({{kVertexType_Float3, kVertexUsage_Position},
                                   {kVertexType_Colour, kVertexUsage_Colour},
                                   {kVertexType_Float2, kVertexUsage_TexCoord}});
    const VertexFormat* format = VertexFormat_Find(id);
    ASSERT_NE(format, nullptr);
    // 22 is 2 + 4 + 16, one bit for each of the three usages. A draw picks its shader pair from
    // this mask, not from the format's id.
    ASSERT_EQ(format->usageMask, 22u);
    ASSERT_NE(format->inputElements, nullptr);
    EXPECT_STREQ(format->inputElements[2].semanticName, "TEXCOORD");
    EXPECT_EQ(format->inputElements[2].alignedByteOffset, 16u);
    EXPECT_EQ(format->inputElements[2].format, static_cast<uint32_t>(kFormat_R32G32_FLOAT));

    // This draw is here for comparison: its vertex shader is the one the user format is expected
    // to get.
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, nullptr, 3));  // the built-in textured format
    Batch_Flush();
    ASSERT_NE(Batch_AllocVertices(kPrim_TriangleList, nullptr, id, 3), nullptr);
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 2);
    EXPECT_EQ(dev->DrawAt(1).draw.vertexShader, dev->DrawAt(0).draw.vertexShader);
    // The stride equals that of the built-in format, but BatchVertex begins with u while this
    // format begins with the position. The two therefore need different input layouts for the same
    // shader.
    EXPECT_EQ(dev->DrawAt(1).draw.stride, 24u);
    DevInputLayout* layout = dev->DrawAt(1).draw.inputLayout;
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(RecordingGPUDevice::LayoutElementCount(layout), 3);
    EXPECT_STREQ(RecordingGPUDevice::LayoutElement(layout, 0).semanticName, "POSITION");
    EXPECT_EQ(RecordingGPUDevice::LayoutElement(layout, 2).alignedByteOffset, 16u);

    // The layout is cached: a second draw makes none.
    const int32_t layouts = dev->Count(GPURecordKind::CreateInputLayout);
    ASSERT_NE(Batch_AllocVertices(kPrim_TriangleList, nullptr, id, 3), nullptr);
    Batch_Flush();
    EXPECT_EQ(dev->Count(GPURecordKind::CreateInputLayout), layouts);
    VertexFormat_FreeAll();
}

TEST_F(BatchTest, AFormatThatCannotFeedItsShaderDrawsNothingAndIsNotRetried) {
    // Claims position, colour and texcoord but holds only a position.
    const int32_t id = MakeFormat({{kVertexType_Float3, kVertexUsage_Position}});
    ASSERT_NE(VertexFormat_Find(id), nullptr);
    // The mask is forged after the format was ended, so the batcher picks a shader whose colour
    // and texcoord inputs the 12-byte vertex cannot supply.
    VertexFormat_Find(id)->usageMask = 22;
    for (int32_t round = 0; round < 2; ++round) {
        // Allocation still succeeds, because the id is known and has a size; the mismatch comes
        // out when the flush asks for a layout.
        ASSERT_NE(Batch_AllocVertices(kPrim_TriangleList, nullptr, id, 3), nullptr);
        Batch_Flush();
    }
    EXPECT_EQ(dev->DrawCount(), 0);
    // The failed draw is reported in both rounds, while the layout error below appears once: the
    // failure itself is cached.
    EXPECT_EQ(debug.CountOf("Draw failed due to invalid input layout\n"), 2);
    EXPECT_EQ(
        debug.CountOf("Could not generate input layout (is there a mismatch between your shader and vertex format?)\n"),
        1);
    EXPECT_EQ(dev->Count(GPURecordKind::CreateInputLayout), 1);
    VertexFormat_FreeAll();
}

TEST_F(BatchTest, DefaultShadersAreGlslWithNamedInputsAndBlocks) {
    // The shaders have to be made again after the log is cleared, or their source would not be in
    // it.
    Batch_ReleaseResources();
    dev->ClearRecords();
    ASSERT_TRUE(Batch_CreateDefaultShaders());
    const auto vertex = dev->All(GPURecordKind::CreateVertexShader);
    const auto pixel = dev->All(GPURecordKind::CreatePixelShader);
    ASSERT_EQ(vertex.size(), 4u);
    ASSERT_EQ(pixel.size(), 4u);
    // Four shader pairs but three layouts, so creation does not make one layout per pair.
    EXPECT_EQ(dev->Count(GPURecordKind::CreateInputLayout), 3);
    for (const GPURecord* r : vertex) {
        const std::string text(r->bytes.begin(), r->bytes.end());
        // Searching backwards from position 0 can match only at the very start, where GLSL
        // requires the version directive to come before other code.
        EXPECT_EQ(text.rfind("#version 330", 0), 0u);
        EXPECT_NE(text.find("in vec3 in_POSITION0;"), std::string::npos);
        EXPECT_NE(text.find("in vec4 in_COLOR0;"), std::string::npos);
        // The vector stands on the left, so GLSL treats it as a row vector; swapping the operands
        // would use the matrix transposed.
        EXPECT_NE(text.find("p * worldviewprojmat"), std::string::npos);
        EXPECT_NE(text.find("ModelViewProjectionConstantBuffer"), std::string::npos);
    }
    // These indexes follow the order in which Batch_CreateDefaultShaders makes its shaders, so a
    // reordering there has to be carried over here.
    const std::string lit(vertex[1]->bytes.begin(), vertex[1]->bytes.end());
    EXPECT_NE(lit.find("LightingConstantBuffer"), std::string::npos);
    EXPECT_NE(lit.find("in vec3 in_NORMAL0;"), std::string::npos);
    const std::string textured(pixel[3]->bytes.begin(), pixel[3]->bytes.end());
    // A pixel whose alpha equals the reference is dropped as well, because the comparison includes
    // equality.
    EXPECT_NE(textured.find("alpharef >= c.a) discard"), std::string::npos);
    EXPECT_NE(textured.find("simpleTexture"), std::string::npos);
    const std::string colour(pixel[2]->bytes.begin(), pixel[2]->bytes.end());
    EXPECT_EQ(colour.find("simpleTexture"), std::string::npos);

    // Each built-in format draws with its own pair.
    dev->ClearRecords();
    for (int32_t format : {kVertexFormat_Colour, kVertexFormat_Batch, kVertexFormat_Lit}) {
        void* v = Batch_AllocVertices(kPrim_TriangleList, nullptr, format, 3);
        ASSERT_NE(v, nullptr);
        // A built-in format's id is also its vertex size in bytes (16, 24 and 36 by the strides
        // below). That does not hold for user format ids.
        std::memset(v, 0, static_cast<size_t>(format) * 3);
        Batch_Flush();
    }
    ASSERT_EQ(dev->DrawCount(), 3);
    EXPECT_EQ(dev->DrawAt(0).draw.stride, 16u);
    EXPECT_EQ(dev->DrawAt(1).draw.stride, 24u);
    EXPECT_EQ(dev->DrawAt(2).draw.stride, 36u);
    EXPECT_NE(dev->DrawAt(0).draw.vertexShader, dev->DrawAt(1).draw.vertexShader);
    EXPECT_NE(dev->DrawAt(1).draw.vertexShader, dev->DrawAt(2).draw.vertexShader);
    EXPECT_NE(dev->DrawAt(0).draw.inputLayout, nullptr);
}

TEST_F(BatchTest, DeletingThePendingTextureLeavesTheBatchDrawingWhite) {
    GPUTexture* t = MakeTexture();
    ASSERT_TRUE(WriteBatch(kPrim_TriangleList, t, 3));
    // The pending batch refers to the texture until the flush, so freeing it has to clear that
    // reference too; otherwise the flush would bind a texture that is gone.
    Texture_Free(t->slot);
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawView(0, 0), Texture_GetShaderView(Texture_WhiteTexture()));
}

TEST_F(BatchTest, StaticChunksTakeUploadsUpToTheirCapacity) {
    VertexBufferChunk chunk;
    VertexBufferChunk_Init(&chunk);
    ASSERT_TRUE(VertexBufferChunk_Create(&chunk, kVertexFormat_Colour, 4, 0));
    // 4 vertices of 16 bytes.
    EXPECT_EQ(chunk.capacity, 64u);
    EXPECT_EQ(RecordingGPUDevice::BufferDesc(chunk.buffer).usage, static_cast<uint32_t>(kUsage_Default));
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    // 100 bytes go into a 64-byte buffer, so the upload is cut to the capacity instead of being
    // refused or running past the end.
    VertexBufferChunk_Upload(&chunk, data.data(), 100);
    EXPECT_EQ(std::memcmp(RecordingGPUDevice::BufferBytes(chunk.buffer), data.data(), 64), 0);
    VertexBufferChunk_Upload(&chunk, data.data() + 50, 8);
    // Each byte of the data holds its own index, so 50 at the front shows that an upload writes
    // from the start of the buffer and not behind the previous one.
    EXPECT_EQ(RecordingGPUDevice::BufferBytes(chunk.buffer)[0], 50);
    VertexBuffer_ReleaseGPU(&chunk);
    EXPECT_EQ(chunk.buffer, nullptr);
}

// With the alpha test and the fog both off, a default draw's pixel stage has
// neither (no discard, no fog colour), textured or not; with either on it is
// the full stage. The vertex stage is the same in every case.
TEST_F(BatchTest, DefaultDrawsTakeAPixelStageWithoutAlphaTestAndFogWhenBothAreOff) {
    GPUTexture* page = MakeTexture();
    // Every stage made from here on is in the log.
    Batch_ReleaseResources();
    dev->ClearRecords();
    ASSERT_TRUE(Batch_CreateDefaultShaders());
    // Finds the source of a drawn shader by matching the object pointer against the creation
    // records, so the log must not be cleared once the shaders exist. An unknown shader gives an
    // empty text, which fails the simpleTexture check for the textured draw.
    const auto textOf = [this](const DevPixelShader* shader) {
        for (const GPURecord* r : dev->All(GPURecordKind::CreatePixelShader))
            if (r->object == shader) return std::string(r->bytes.begin(), r->bytes.end());
        return std::string();
    };
    // The last case repeats the first, so the plain stages are asked for again after the full ones
    // have been used.
    const struct {
        uint32_t alphaTest, fog;
        bool plain;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {1, 1, false}, {0, 0, true}};
    std::vector<const DevVertexShader*> vertexShaders;
    // Draws pile up in the uncleared log, two per case, and this is the index of the current
    // case's first one.
    int32_t draw = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.alphaTest * 10 + k.fog);
        StateManager_SetState(kRSAlphaTestEnable, k.alphaTest);
        StateManager_SetState(kRSFogEnable, k.fog);
        Sprite(page, 0, 0xFFFFFFFFu);
        Batch_Flush();
        void* v = Batch_AllocVertices(kPrim_TriangleList, nullptr, kVertexFormat_Colour, 3);
        ASSERT_NE(v, nullptr);
        std::memset(v, 0, static_cast<size_t>(kVertexFormat_Colour) * 3);
        Batch_Flush();
        ASSERT_EQ(dev->DrawCount(), draw + 2);
        const std::string textured = textOf(dev->DrawAt(draw).draw.pixelShader);
        const std::string colour = textOf(dev->DrawAt(draw + 1).draw.pixelShader);
        vertexShaders.push_back(dev->DrawAt(draw).draw.vertexShader);
        draw += 2;
        EXPECT_NE(textured.find("simpleTexture"), std::string::npos);
        EXPECT_EQ(colour.find("simpleTexture"), std::string::npos);
        for (const std::string* text : {&textured, &colour}) {
            // Comparing with k.plain tests both directions: a plain stage must lack the word, and
            // a full one must contain it.
            EXPECT_EQ(text->find("discard") == std::string::npos, k.plain) << *text;
            EXPECT_EQ(text->find("fog") == std::string::npos, k.plain) << *text;
        }
    }
    // The render states are set back so that they do not stay on for whatever draws next.
    StateManager_SetState(kRSAlphaTestEnable, 0);
    StateManager_SetState(kRSFogEnable, 0);
    for (const DevVertexShader* vs : vertexShaders) EXPECT_EQ(vs, vertexShaders[0]);
    // The two plain stages are made once, after the four full ones.
    EXPECT_EQ(dev->Count(GPURecordKind::CreatePixelShader), 6);
}

}  // namespace batch
