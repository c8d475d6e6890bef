// The vertex format table: layouts (offsets, stride, element bits, usage mask,
// device input elements), ids in end order, the 32-element limit, the builder
// refusals, lookups through the cache and across a shared bucket, deletion
// (batch flushed, cache emptied), the shut-down free and the byte-order swap.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/graphics/VertexFormats.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_vertex_formats {

// The format table and its id counter are global, so it is emptied on both sides of a test. Exact
// ids and counts can then be expected, whatever ran before.
class VertexFormatTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Freeing the table flushes the vertex batch, which draws on the device, so this call
        // comes after the base set-up here and before the base tear-down below.
        VertexFormat_FreeAll();
    }
    void TearDown() override {
        VertexFormat_FreeAll();
        DeviceTest::TearDown();
    }
};

using Elements = std::initializer_list<std::pair<int32_t, int32_t>>;

// An ended format of the (type, usage) elements; its id.
int32_t MakeFormat(Elements elements) {
    // EXPECT is used because a fatal ASSERT only compiles in a function returning void. A refused
    // step is therefore reported and the helper goes on to return whatever End gives.
    EXPECT_TRUE(VertexFormat_Begin());
    for (const auto& [type, usage] : elements) EXPECT_TRUE(VertexFormat_AddElement(type, usage));
    return VertexFormat_End();
}

// An offset is the sum of the sizes before it and the stride is the sum of them all. The first
// case has sizes 12, 4 and 8, giving offsets 0, 12, 16 and stride 24. The second runs through
// types 1 to 6, whose sizes are 4, 8, 12, 16, 4 and 4.
TEST_F(VertexFormatTest, ElementsLieBackToBackAndTheInputElementsFollowThem) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> elements;
        std::vector<int32_t> offsets;
        int32_t stride;
        // One bit per usage number, 1 << usage. A repeated usage sets the same bit again, so the
        // six elements of the second case, with usage 4 twice, leave only five bits.
        uint32_t usageMask;
        std::vector<const char*> semantics;
        // Counts the earlier elements with the same semantic, not the element's position: the
        // second TEXCOORD is element 3 but has index 1.
        std::vector<uint32_t> semanticIndices;
        std::vector<uint32_t> deviceFormats;
    };
    const Case cases[] = {
        {"position 3d, colour, texcoord",
         {{3, 1}, {5, 2}, {2, 4}},
         {0, 12, 16},
         24,
         (1u << 1) | (1u << 2) | (1u << 4),
         {"POSITION", "COLOR", "TEXCOORD"},
         {0, 0, 0},
         {kFormat_R32G32B32_FLOAT, kFormat_R8G8B8A8_UNORM, kFormat_R32G32_FLOAT}},
        {"every type, two texcoords",
         {{1, 4}, {2, 1}, {3, 3}, {4, 4}, {5, 2}, {6, 7}},
         {0, 4, 12, 24, 40, 44},
         48,
         (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7),
         {"TEXCOORD", "POSITION", "NORMAL", "TEXCOORD", "COLOR", "PSIZE"},
         {0, 0, 0, 1, 0, 0},
         {kFormat_R32_FLOAT, kFormat_R32G32_FLOAT, kFormat_R32G32B32_FLOAT, kFormat_R32G32B32A32_FLOAT,
          kFormat_R8G8B8A8_UNORM, kFormat_R8G8B8A8_UINT}},
    };
    for (const Case& c : cases) {
        // A failed step ends the whole test, because a half-built format would make the next Begin
        // refuse and spoil the later cases.
        ASSERT_TRUE(VertexFormat_Begin()) << c.what;
        for (const auto& [type, usage] : c.elements) ASSERT_TRUE(VertexFormat_AddElement(type, usage)) << c.what;
        const int32_t id = VertexFormat_End();
        const VertexFormat* f = VertexFormat_Find(id);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(f->id, id) << c.what;
        // Asserted rather than expected: the loop below runs to f->count and indexes the case's
        // vectors, so a larger count would read past their ends.
        ASSERT_EQ(f->count, static_cast<int32_t>(c.elements.size())) << c.what;
        EXPECT_EQ(f->byteSize, c.stride) << c.what;
        EXPECT_EQ(f->usageMask, c.usageMask) << c.what;
        // One bit for each element, 7 for three and 63 for six. The shift is defined only below 32
        // elements, so the full format is compared with a literal in its own test further down.
        EXPECT_EQ(f->bitMask, (1u << c.elements.size()) - 1) << c.what;
        ASSERT_NE(f->inputElements, nullptr) << c.what;
        for (int32_t i = 0; i < f->count; ++i) {
            EXPECT_EQ(f->elements[i].offset, c.offsets[i]) << c.what << " element " << i;
            EXPECT_EQ(f->elements[i].type, c.elements[i].first) << c.what << " element " << i;
            EXPECT_EQ(f->elements[i].usage, c.elements[i].second) << c.what << " element " << i;
            EXPECT_EQ(f->elements[i].bit, 1u << i) << c.what << " element " << i;
            const GPUInputElement& in = f->inputElements[i];
            // Compares the characters, so the name may live at another address than the literal in
            // the case.
            EXPECT_STREQ(in.semanticName, c.semantics[i]) << c.what << " element " << i;
            EXPECT_EQ(in.semanticIndex, c.semanticIndices[i]) << c.what << " element " << i;
            EXPECT_EQ(in.format, c.deviceFormats[i]) << c.what << " element " << i;
            EXPECT_EQ(in.alignedByteOffset, static_cast<uint32_t>(c.offsets[i])) << c.what << " element " << i;
        }
    }
}

// The id comes from a counter that only moves forward when a format is ended. Deleting 16777217
// therefore makes the next format 16777218, and a stale id cannot come to mean a different format
// until the shut-down free.
TEST_F(VertexFormatTest, IdsCountEndedFormatsFromTheUserBitAndAreNotReused) {
    const int32_t first = MakeFormat({{3, 1}});
    const int32_t second = MakeFormat({{2, 1}});
    // 16777216 is 1 << 24, the value the lookup test further down writes as kVertexFormatFirstId.
    EXPECT_EQ(first, 16777216);
    EXPECT_EQ(second, 16777217);
    VertexFormat_Delete(static_cast<uint32_t>(second));
    EXPECT_EQ(MakeFormat({{2, 1}}), 16777218);
    // A format begun but not ended takes no id.
    ASSERT_TRUE(VertexFormat_Begin());
    ASSERT_TRUE(VertexFormat_AddElement(2, 1));
    // The two are the first format and 16777218; the deleted one and the one still being built are
    // not counted.
    EXPECT_EQ(VertexFormat_Count(), 2);
    EXPECT_EQ(VertexFormat_End(), 16777219);
    // The shut-down free starts the next run's ids over.
    VertexFormat_FreeAll();
    EXPECT_EQ(VertexFormat_Count(), 0);
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    EXPECT_EQ(MakeFormat({{3, 1}}), 16777216);
}

// The builder holds at most one format under construction. Begin is accepted only when there is
// none, AddElement and End only when there is one, and a refused call leaves both the builder and
// the finished formats as they were.
TEST_F(VertexFormatTest, TheBuilderRefusesWhatItCannotDoAndChangesNothing) {
    EXPECT_FALSE(VertexFormat_Building());
    EXPECT_FALSE(VertexFormat_AddElement(2, 1));  // nothing begun
    EXPECT_EQ(VertexFormat_End(), -1);
    ASSERT_TRUE(VertexFormat_Begin());
    EXPECT_TRUE(VertexFormat_Building());
    ASSERT_TRUE(VertexFormat_AddElement(3, 1));
    // Had this restarted the format, the position added above would be gone and the final count
    // would be 1 instead of 2.
    EXPECT_FALSE(VertexFormat_Begin());  // the format under construction is kept
    ASSERT_TRUE(VertexFormat_AddElement(5, 2));
    const int32_t id = VertexFormat_End();
    EXPECT_FALSE(VertexFormat_Building());
    EXPECT_EQ(VertexFormat_End(), -1);  // twice in a row
    // Were this element to reach the format just ended, its 8 bytes would raise the stride from 16
    // to 24 and the checks below would fail.
    EXPECT_FALSE(VertexFormat_AddElement(2, 4));
    const VertexFormat* f = VertexFormat_Find(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 2);
    EXPECT_EQ(f->byteSize, 16);
    EXPECT_EQ(VertexFormat_Count(), 1);
}

// Each element owns one bit of a 32-bit mask, so element 31 takes the top bit and a 33rd would
// have none.
TEST_F(VertexFormatTest, AFormatHoldsAtMost32Elements) {
    ASSERT_TRUE(VertexFormat_Begin());
    for (int32_t i = 0; i < kVertexFormatMaxElements; ++i) ASSERT_TRUE(VertexFormat_AddElement(1, 4)) << i;
    // The refused element is of another type and usage, so if it were stored anyway the stride
    // would become 140 and not stay 128.
    EXPECT_FALSE(VertexFormat_AddElement(3, 3));
    const VertexFormat* f = VertexFormat_Find(VertexFormat_End());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 32);
    EXPECT_EQ(f->byteSize, 128);
    EXPECT_EQ(f->bitMask, 0xFFFFFFFFu);
    EXPECT_EQ(f->elements[31].bit, 0x80000000u);
    EXPECT_EQ(f->elements[31].offset, 124);
    // All 32 elements have usage 4 and so share one semantic, which makes the last index equal to
    // the element's position.
    EXPECT_EQ(f->inputElements[31].semanticIndex, 31u);
}

TEST_F(VertexFormatTest, LookupsFindEveryFormatOfASharedBucketAndDeletionEmptiesTheCache) {
    std::vector<int32_t> ids;
    // Types cycle through 1 to 4, and 257 formats are just enough to put three ids into bucket 0.
    // As 0, 128 and 256 are all multiples of 4, those three have type 1, and it is the id check
    // below that tells them apart.
    for (int32_t i = 0; i < 257; ++i) ids.push_back(MakeFormat({{i % 4 + 1, 1}}));
    // ids 0, 128 and 256 apart share bucket 0
    for (int32_t n : {0, 128, 256}) {
        const VertexFormat* f = VertexFormat_Find(ids[n]);
        ASSERT_NE(f, nullptr) << n;
        // Or-ing works as adding here, since n stays far below bit 24, the only bit set in the
        // first id.
        EXPECT_EQ(f->id, kVertexFormatFirstId | n);
        EXPECT_EQ(f->byteSize, VertexType_Size(n % 4 + 1)) << n;
    }
    // The id the next ended format would get. Its bucket does hold formats, so the lookup has to
    // compare ids and not just find a filled bucket.
    EXPECT_EQ(VertexFormat_Find(kVertexFormatFirstId | 257), nullptr);
    EXPECT_EQ(VertexFormat_Find(0), nullptr);
    EXPECT_EQ(VertexFormat_Find(kVertexFormat_Batch), nullptr);

    // The cache holds format 128; deleting it must not leave it findable.
    ASSERT_NE(VertexFormat_Find(ids[128]), nullptr);
    // The lookup just before put this format into the cache. If deletion left it there, the next
    // Find would return a freed format without looking at the buckets.
    VertexFormat_Delete(static_cast<uint32_t>(ids[128]));
    EXPECT_EQ(VertexFormat_Find(ids[128]), nullptr);
    // The deleted format shared its bucket with these two, so this shows that taking it out leaves
    // the rest of the bucket reachable.
    EXPECT_NE(VertexFormat_Find(ids[0]), nullptr);
    EXPECT_NE(VertexFormat_Find(ids[256]), nullptr);
    EXPECT_EQ(VertexFormat_Count(), 256);
    // Unknown ids, also with the top bit set, do nothing.
    VertexFormat_Delete(static_cast<uint32_t>(ids[128]));
    // As a signed number this id is -1, and a signed remainder of it would be negative, so the
    // bucket must be worked out from the unsigned value.
    VertexFormat_Delete(0xFFFFFFFFu);
    VertexFormat_Delete(0u);
    EXPECT_EQ(VertexFormat_Count(), 256);
}

// Queued vertices refer to their format by id and are read with its layout only when the batch is
// drawn. Deletion has to flush before it frees, or the draw would come after the layout is gone.
TEST_F(VertexFormatTest, DeletingAFormatDrawsTheVerticesQueuedWithItFirst) {
    const int32_t id = MakeFormat({{3, 1}, {5, 2}});
    auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(kPrim_TriangleList, nullptr, id, 3));
    ASSERT_NE(v, nullptr);
    for (int32_t i = 0; i < 3; ++i) v[i] = ColourVertex{static_cast<float>(i), 1.0f, 0.0f, 0xFF0000FFu};
    // Nothing is drawn yet: the vertices only sit in the batch, so the draw counted below can come
    // from nothing but the deletion.
    EXPECT_EQ(dev->DrawCount(), 0);
    VertexFormat_Delete(static_cast<uint32_t>(id));
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).count, 3u);
    // The stride of the format being deleted, 12 bytes of position plus 4 of colour, which shows
    // that it was still there when the draw was made.
    EXPECT_EQ(dev->DrawAt(0).draw.stride, 16u);
    EXPECT_EQ(VertexFormat_Find(id), nullptr);
    Batch_Flush();  // nothing left queued
    EXPECT_EQ(dev->DrawCount(), 1);

    // The shut-down free flushes too.
    const int32_t other = MakeFormat({{3, 1}, {5, 2}});
    ASSERT_NE(Batch_AllocVertices(kPrim_TriangleList, nullptr, other, 3), nullptr);
    VertexFormat_FreeAll();
    EXPECT_EQ(dev->DrawCount(), 2);
}

// A format under construction is not yet in the table, so the free has to deal with it separately
// and also leave the builder idle. Otherwise the next Begin would be refused.
TEST_F(VertexFormatTest, AFormatLeftUnfinishedAtShutdownIsFreedAndTheBuilderReset) {
    ASSERT_TRUE(VertexFormat_Begin());
    ASSERT_TRUE(VertexFormat_AddElement(3, 1));
    VertexFormat_FreeAll();
    EXPECT_FALSE(VertexFormat_Building());
    EXPECT_FALSE(VertexFormat_AddElement(3, 1));
    EXPECT_EQ(VertexFormat_End(), -1);
}

// ---------------------------------------------------------------------------
// Byte-order swap

struct SwapCase {
    const char* what;
    int32_t stride;  // 8: two floats; 24: position 3d, colour, texcoord; 4: one float
    // Count is in vertices, start and size are in bytes. A size of -1 means the buffer's size is
    // not known.
    int32_t count, start, size;
    // When set, positions run on from the end of the buffer to its beginning; when clear, vertices
    // that do not fit are dropped.
    bool wrap;
    std::vector<int32_t> swappedWords;  // byte positions of the reversed 4-byte components
};

// The bytes 0, 1, 2, ... with the components at the positions reversed
// (positions taken modulo the buffer length).
std::vector<uint8_t> Expected(size_t length, const std::vector<int32_t>& words) {
    // Buffers here have at most 64 bytes, so each byte's value is its own starting position and a
    // wrong swap shows exactly which bytes moved.
    std::vector<uint8_t> out(length);
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(i);
    for (int32_t w : words) {
        // The modulo lets a case list positions past the end, such as 64 in a 64-byte buffer for
        // byte 0, and lets a single component straddle the end.
        auto at = [&](int32_t p) -> uint8_t& { return out[static_cast<size_t>(p) % length]; };
        // Swapping the outer pair and then the inner one reverses four bytes: 4, 5, 6, 7 become 7,
        // 6, 5, 4.
        std::swap(at(w), at(w + 3));
        std::swap(at(w + 1), at(w + 2));
    }
    return out;
}

// Each 4-byte component is reversed on its own, the colour included, so a 24-byte vertex gives six
// words. The vertices are never reversed as a whole.
TEST_F(VertexFormatTest, ByteSwapReversesEveryComponentOfTheVerticesInRange) {
    const int32_t two = MakeFormat({{2, 1}});
    const int32_t mixed = MakeFormat({{3, 1}, {5, 2}, {2, 4}});
    const int32_t one = MakeFormat({{1, 1}});
    // Without wrap the count is cut to what fits: (64 - 40) / 8 leaves 3 of 5 vertices. With wrap
    // the start is taken modulo the size, so 100 becomes 36, and the count is cut to one pass, 4
    // of 10 in 32 bytes, as a second pass would swap bytes back. In the 18-byte buffer the
    // component at 16 covers bytes 16, 17, 0 and 1.
    const SwapCase cases[] = {
        {"plain", 8, 2, 4, 64, false, {4, 8, 12, 16}},
        {"mixed elements", 24, 1, 8, 64, false, {8, 12, 16, 20, 24, 28}},
        {"count cut to the size", 8, 5, 40, 64, false, {40, 44, 48, 52, 56, 60}},
        {"start past the size", 8, 2, 70, 64, false, {}},
        {"unknown size bounds nothing", 8, 3, 0, -1, false, {0, 4, 8, 12, 16, 20}},
        {"wrap inside the buffer", 8, 2, 16, 64, true, {16, 20, 24, 28}},
        {"wrap across the end", 8, 3, 56, 64, true, {56, 60, 64, 68, 72, 76}},
        {"wrap start past the end", 8, 2, 100, 64, true, {36, 40, 44, 48}},
        {"wrap count cut to the buffer", 8, 10, 0, 32, true, {0, 4, 8, 12, 16, 20, 24, 28}},
        {"wrap component across the end", 4, 1, 16, 18, true, {16}},
        {"wrap unknown size", 8, 2, 0, -1, true, {}},
        {"wrap empty buffer", 8, 2, 0, 0, true, {}},
        {"no vertices", 8, 0, 0, 64, false, {}},
        {"negative count", 8, -3, 0, 64, false, {}},
    };
    for (const SwapCase& c : cases) {
        const int32_t id = c.stride == 24 ? mixed : c.stride == 4 ? one : two;
        // Sizes of -1 and 0 still get a real 64-byte buffer, so a write that should not happen
        // shows up in the comparison. It also has room for the 24 bytes swapped in the
        // unknown-size case.
        const size_t length = c.size > 0 ? static_cast<size_t>(c.size) : 64;
        std::vector<uint8_t> data = Expected(length, {});
        VertexFormat_ByteSwap(VertexFormat_Find(id), data.data(), c.count, c.start, c.size, c.wrap);
        // The whole buffer is compared, so bytes outside the range are checked to be untouched as
        // well.
        EXPECT_EQ(data, Expected(length, c.swappedWords)) << c.what;
    }
}

TEST_F(VertexFormatTest, ByteSwapWithoutDataOrComponentsDoesNothing) {
    const int32_t two = MakeFormat({{2, 1}});
    ASSERT_TRUE(VertexFormat_Begin());
    // An ended format may have no elements and is still found. With stride 0 the number of
    // vertices that fit cannot be worked out by division, so the swap has to return before that,
    // with and without wrap.
    const int32_t empty = VertexFormat_End();  // no elements: stride 0
    ASSERT_NE(VertexFormat_Find(empty), nullptr);
    EXPECT_EQ(VertexFormat_Find(empty)->byteSize, 0);
    std::vector<uint8_t> data = Expected(32, {});
    VertexFormat_ByteSwap(VertexFormat_Find(empty), data.data(), 4, 0, 32, false);
    VertexFormat_ByteSwap(VertexFormat_Find(empty), data.data(), 4, 0, 32, true);
    VertexFormat_ByteSwap(nullptr, data.data(), 4, 0, 32, false);
    VertexFormat_ByteSwap(VertexFormat_Find(two), nullptr, 4, 0, 32, false);
    EXPECT_EQ(data, Expected(32, {}));
    // Swapping twice gives the bytes back.
    VertexFormat_ByteSwap(VertexFormat_Find(two), data.data(), 4, 0, 32, false);
    // Without this check a swap that did nothing at all would pass the round trip.
    EXPECT_NE(data, Expected(32, {}));
    VertexFormat_ByteSwap(VertexFormat_Find(two), data.data(), 4, 0, 32, false);
    EXPECT_EQ(data, Expected(32, {}));
}

}  // namespace test_vertex_formats
