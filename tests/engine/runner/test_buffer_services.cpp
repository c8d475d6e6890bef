// The runner's buffer services: binary buffers as the source of vertex
// buffers and vertex buffers as the source of binary buffers, and the buffer
// members of the secure map form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinTable.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/VertexFormats.h"
#include "engine/runner/BufferServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_buffer_services {

// Buffer kinds as plain numbers, so the same constants serve both Buffer_Create and the argument
// lists of the built-in calls.
constexpr int kFixed = 0;
constexpr int kGrow = 1;
constexpr int kWrap = 2;

// Each test runs with the buffer services installed over freshly set up buffers, and leaves
// nothing it made behind for the next one.
class BufferServicesTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        Function_FreeTable();
        Buffer_Manager_Init();
        Runner_InstallBufferServices();
    }
    void TearDown() override {
        // The services go first, so nothing can look up a buffer through them while the buffers
        // and vertex buffers are being freed.
        Runner_RemoveBufferServices();
        Buffer_FreeAll();
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    // A format of one 2D position (8 bytes a vertex).
    static int32_t PositionFormat() {
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void. Callers check the returned id instead.
        EXPECT_TRUE(VertexFormat_Begin());
        EXPECT_TRUE(VertexFormat_AddElement(kVertexType_Float2, kVertexUsage_Position));
        return VertexFormat_End();
    }
};

TEST_F(BufferServicesTest, ABinaryBufferIsAVertexBufferSourceByItsWrittenPart) {
    // Only 4 of the 16 bytes get written, so the used part and the whole size can't be mistaken
    // for each other in the checks below.
    const int32_t id = Buffer_Create(16, kWrap, 1);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_EQ(Buffer_WriteBytes(id, bytes, 4), 0);
    VertexBufferSource source{};
    ASSERT_TRUE(VertexBuffer_FindSource(id, &source));
    // The source points at the buffer's own storage, not at a copy, so it must not be used once
    // that buffer is freed.
    EXPECT_EQ(source.data, Buffer_Get(id)->data);
    EXPECT_EQ(source.used, 4);
    EXPECT_EQ(source.size, 16);
    EXPECT_TRUE(source.wraps);
    EXPECT_FALSE(VertexBuffer_FindSource(id + 1, &source));
    Buffer_Free(id);
    EXPECT_FALSE(VertexBuffer_FindSource(id, &source));

    const int32_t fixed = Buffer_Create(8, kFixed, 1);
    ASSERT_TRUE(VertexBuffer_FindSource(fixed, &source));
    EXPECT_FALSE(source.wraps);
    // The fixed buffer itself is still alive here. The lookup fails only because the service that
    // answers it is gone.
    Runner_RemoveBufferServices();
    EXPECT_FALSE(VertexBuffer_FindSource(fixed, &source));
}

TEST_F(BufferServicesTest, AVertexBufferMadeFromABinaryBufferComesBackByteForByte) {
    const int32_t format = PositionFormat();
    ASSERT_GE(format, 0);
    const int32_t id = Buffer_Create(24, kFixed, 1);
    // Six floats are 24 bytes, which at 8 bytes a vertex makes the 3 vertices checked below.
    const float positions[6] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    ASSERT_EQ(Buffer_WriteBytes(id, positions, sizeof positions), 0);
    VertexBufferSource source{};
    ASSERT_TRUE(VertexBuffer_FindSource(id, &source));
    const int32_t vb = VertexBuffer_CreateFromSource(source, VertexFormat_Find(format));
    ASSERT_GE(vb, 0);
    ASSERT_EQ(VertexBuffer_Get(vb)->vertexCount, 3);

    const double whole = builtincall::Real("buffer_create_from_vertex_buffer", {vb, kGrow, 1});
    ASSERT_GE(whole, 0.0);
    IBuffer* copy = Buffer_Get(static_cast<int32_t>(whole));
    ASSERT_EQ(copy->size, 24);
    EXPECT_EQ(std::memcmp(copy->data, positions, 24), 0);

    // The last two arguments are the first vertex and the count. Vertex 2 starts at byte 2 * 8 =
    // 16, which is positions + 4, and one vertex gives a buffer of 8 bytes.
    const double last = builtincall::Real("buffer_create_from_vertex_buffer_ext", {vb, kFixed, 1, 2, 1});
    ASSERT_GE(last, 0.0);
    IBuffer* one = Buffer_Get(static_cast<int32_t>(last));
    ASSERT_EQ(one->size, 8);
    EXPECT_EQ(std::memcmp(one->data, positions + 4, 8), 0);

    // One vertex needs 8 bytes and the target has 4, so the copy has to grow it. The storage may
    // move then, which is why the data pointer is fetched only after the call.
    const int32_t target = Buffer_Create(4, kGrow, 1);
    builtincall::ExpectUndefined("buffer_copy_from_vertex_buffer", {vb, 1, 1, target, 0});
    EXPECT_EQ(std::memcmp(Buffer_Get(target)->data, positions + 2, 8), 0);
    EXPECT_TRUE(fatalErrors.empty());

    // Without the services no vertex buffer is found.
    Runner_RemoveBufferServices();
    EXPECT_EQ(builtincall::Real("buffer_create_from_vertex_buffer", {vb, kGrow, 1}), -1.0);
}

TEST_F(BufferServicesTest, TheSecureMapWritesTextIntoABufferAndReadsFromItsPosition) {
    const int32_t id = Buffer_Create(8, kGrow, 1);
    ScriptValue result{};
    // Starting from undefined makes the kind check below prove that the call stored a real.
    result.SetUndefined();
    Runner_BufferWriteText(id, "abc", result);
    ASSERT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(result.real, 0.0);
    IBuffer* buffer = Buffer_Get(id);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data), 3), "abc");
    // Three characters move the position by 3, so no terminator is written after the text.
    EXPECT_EQ(buffer->position, 3);

    buffer->Seek(kBufferSeekStart, 1);
    const uint8_t* bytes = nullptr;
    int64_t length = -1;
    ASSERT_TRUE(Runner_BufferBytesFromPosition(id, &bytes, &length));
    EXPECT_EQ(bytes, buffer->data + 1);
    // The length counts up to the buffer's size, not its written part: 8 - 1 = 7, though only 3
    // bytes were written.
    EXPECT_EQ(length, 7);
    buffer->Seek(kBufferSeekStart, 100);  // past the end: nothing left
    ASSERT_TRUE(Runner_BufferBytesFromPosition(id, &bytes, &length));
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(Runner_BufferBytesFromPosition(id + 1, &bytes, &length));
    EXPECT_TRUE(fatalErrors.empty());

    Runner_BufferWriteText(5, "abc", result);
    EXPECT_EQ(result.real, -1.0);
    // Comparing the whole list shows that the bad index is reported once, and that the calls above
    // reported nothing.
    EXPECT_EQ(fatalErrors, std::vector<std::string>{"Illegal Buffer Index 5"});
}

}  // namespace test_buffer_services
