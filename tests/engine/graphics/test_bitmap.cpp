// Bitmaps in memory: BMP files read into TBitmap (bottom-up and top-down,
// padded rows, palettes), corrupt and truncated files, the one-frame loader
// and the 32-bit image operations (gradients, background removal, bounds).
#include "engine/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/graphics/Colour.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"

namespace bitmap {

// Writes the low byte first, as BMP fields are stored: 0x01020304 becomes 04 03 02 01. The vector
// must already reach at + 4 bytes.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file: `rows` are the pixel rows top to bottom, each `width * bits / 8`
// bytes, stored padded to 4 bytes, bottom-up unless `topDown`.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, int bits, const std::vector<std::vector<uint8_t>>& rows,
                             bool topDown, const std::vector<uint32_t>& palette = {}) {
    // Rounds the row's bits up to whole 32-bit words. Three 24-bit pixels are 72 bits, so (72 +
    // 31) / 32 = 3 words or 12 bytes; five 8-bit pixels give 8 bytes.
    const size_t padded = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // A 14-byte file header and a 40-byte info header come first, then 4 bytes for each palette
    // entry.
    const size_t pixelStart = 14 + 40 + palette.size() * 4;
    std::vector<uint8_t> out(pixelStart + padded * height, 0xEE);  // padding bytes are not zero
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 6, 0);
    Put32(out, 10, static_cast<uint32_t>(pixelStart));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<uint32_t>(width));
    // A negative height is how a BMP file marks rows stored from the top down.
    Put32(out, 22, static_cast<uint32_t>(topDown ? -height : height));
    out[26] = 1, out[27] = 0;
    out[28] = static_cast<uint8_t>(bits), out[29] = 0;
    // Clears the rest of the info header of the 0xEE fill. This includes the compression field,
    // where 0 means uncompressed pixels.
    for (size_t at = 30; at < 54; ++at) out[at] = 0;
    for (size_t i = 0; i < palette.size(); ++i) Put32(out, 54 + i * 4, palette[i]);
    for (int32_t y = 0; y < height; ++y) {
        // In a bottom-up file of height 2, image row 0 is file row 1 and image row 1 is file row
        // 0.
        const size_t fileRow = topDown ? y : height - 1 - y;
        // Only the real pixel bytes are copied, so the padding keeps its 0xEE and a loader that
        // takes it for pixels gives visibly wrong values.
        std::memcpy(out.data() + pixelStart + fileRow * padded, rows[y].data(), rows[y].size());
    }
    return out;
}

// Loads the bytes through a borrowed stream.
TBitmap* Load(std::vector<uint8_t>& bytes) {
    ByteStream stream;
    // The vector keeps ownership of the bytes; the stream only reads them and must not free them
    // when it goes out of scope.
    stream.SetBorrowed(true);
    stream.Init(bytes.data(), static_cast<int64_t>(bytes.size()));
    // The caller deletes the bitmap. It is returned after a failed load as well, and a null
    // GetBlock then tells that nothing was loaded.
    TBitmap* bitmap = TBitmap_Create();
    bitmap->LoadFromStream(&stream);
    return bitmap;
}

uint32_t Word(TBitmap* b, int x, int y) {
    // The stride is in bytes and each pixel is taken as 4 bytes, so this suits 32-bit bitmaps
    // only.
    const uint8_t* p = b->Lock(0, nullptr, nullptr) + y * b->GetStride() + x * 4;
    // Builds the word low byte first whatever the host's byte order: 0D 0E 0F 10 reads as
    // 0x100F0E0D. The top byte is widened before its shift because a value of 0x80 or more would
    // not fit a signed int.
    return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// 24-bit rows of a 3 x 2 image (9 bytes a row, padded to 12 in the file).
std::vector<std::vector<uint8_t>> Rows24() {
    return {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
}

// The same image is stored in both row orders and must come out the same, with row 0 at the top.
TEST(Bitmap, Bmp24BitRowsArePaddedInBothRowOrders) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        std::vector<uint8_t> file = MakeBmp(3, 2, 24, Rows24(), topDown);
        TBitmap* bitmap = Load(file);
        ASSERT_NE(bitmap->GetBlock(), nullptr);
        EXPECT_EQ(bitmap->GetWidth(), 3);
        EXPECT_EQ(bitmap->GetHeight(), 2);
        EXPECT_EQ(bitmap->GetFormat(), 6);
        // In memory the rows are packed to 3 x 3 = 9 bytes, without the file's padding to 12.
        EXPECT_EQ(bitmap->GetStride(), 9);
        uint8_t* row1 = nullptr;
        int32_t stride = 0;
        // Lock returns the start of the pixels whichever row is asked for; the address of that row
        // comes back through the second argument.
        uint8_t* pixels = bitmap->Lock(1, &row1, &stride);
        EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 9), Rows24()[0]);
        EXPECT_EQ(std::vector<uint8_t>(row1, row1 + 9), Rows24()[1]);

        CBitmap32* image = CBitmap32::FromTBitmap(bitmap, false, false);
        ASSERT_TRUE(image->IsValid());
        EXPECT_EQ(image->GetPixels()[0], 0xFF030201u);
        // The last pixel's bytes are 16, 17, 18, or 0x10, 0x11, 0x12. The first of them ends up in
        // the lowest byte, and alpha is set to 0xFF.
        EXPECT_EQ(image->GetPixels()[5], 0xFF121110u);
        delete image;
        delete bitmap;
    }
}

TEST(Bitmap, Bmp8BitIsExpandedThroughItsColourTable) {
    // The top byte of the entries is 0, yet the expanded pixels are opaque, so alpha does not come
    // from the table.
    const std::vector<uint32_t> palette = {0x00112233, 0x00445566, 0x00778899};
    // 5 pixels a row: 8 bytes in the file.
    const std::vector<std::vector<uint8_t>> rows = {{0, 1, 2, 1, 0}, {2, 2, 7, 0, 1}};  // 7 is past the table
    for (bool topDown : {false, true}) {
        std::vector<uint8_t> file = MakeBmp(5, 2, 8, rows, topDown, palette);
        TBitmap* bitmap = Load(file);
        ASSERT_NE(bitmap->GetBlock(), nullptr);
        EXPECT_EQ(bitmap->GetFormat(), 7);
        // Expansion makes 4 bytes of each index: 5 x 4 = 20.
        EXPECT_EQ(bitmap->GetStride(), 20);
        EXPECT_EQ(Word(bitmap, 0, 0), 0xFF112233u);
        EXPECT_EQ(Word(bitmap, 1, 0), 0xFF445566u);
        EXPECT_EQ(Word(bitmap, 4, 0), 0xFF112233u);
        EXPECT_EQ(Word(bitmap, 0, 1), 0xFF778899u);
        // Index 7 with a table of three entries gives opaque black instead of reading what follows
        // the table.
        EXPECT_EQ(Word(bitmap, 2, 1), 0xFF000000u);
        EXPECT_EQ(Word(bitmap, 4, 1), 0xFF445566u);
        delete bitmap;
    }
}

TEST(Bitmap, Bmp32BitKeepsWordsAndDropsAlphaInConversion) {
    std::vector<std::vector<uint8_t>> rows = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}};
    std::vector<uint8_t> file = MakeBmp(2, 2, 32, rows, false);
    TBitmap* bitmap = Load(file);
    ASSERT_NE(bitmap->GetBlock(), nullptr);
    // The pixel at (1, 1) has the bytes 13, 14, 15, 16, and the 16 stays in the top byte as alpha.
    EXPECT_EQ(Word(bitmap, 1, 1), 0x100F0E0Du);
    CBitmap32* raw = CBitmap32::FromTBitmapRaw(bitmap, false, false);
    // The two conversions differ in the top byte alone: this one forces it to 0xFF, while the
    // interface version below keeps the 0x10.
    EXPECT_EQ(raw->GetPixels()[3], 0xFF0F0E0Du);
    CBitmap32* kept = CBitmap32::FromBitmapInterface(bitmap, false, false);
    EXPECT_EQ(kept->GetPixels()[3], 0x100F0E0Du);
    delete raw;
    delete kept;
    delete bitmap;
}

TEST(Bitmap, CorruptAndTruncatedBmpFilesLoadNothing) {
    // The intact file is 54 header bytes plus two padded rows of 12, 78 bytes in all.
    const std::vector<uint8_t> good = MakeBmp(3, 2, 24, Rows24(), false);
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*spoil)(std::vector<uint8_t>&);
    };
    // The field cases write at fixed file offsets: 2 file size, 10 pixel offset, 14 header size,
    // 18 width, 22 height, 28 bit count. The lowest height, 0x80000000, has no positive int32
    // counterpart, so negating it as for a top-down file would overflow.
    const Case cases[] = {
        {"not BM", [](std::vector<uint8_t>& f) { f[1] = 'X'; }},
        {"truncated pixels", [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"truncated header", [](std::vector<uint8_t>& f) { f.resize(20); }},
        {"file size past the bytes", [](std::vector<uint8_t>& f) { Put32(f, 2, 0x7FFFFFF0); }},
        {"file size below a header", [](std::vector<uint8_t>& f) { Put32(f, 2, 10); }},
        {"huge width", [](std::vector<uint8_t>& f) { Put32(f, 18, 0x40000000); }},
        {"huge height", [](std::vector<uint8_t>& f) { Put32(f, 22, 0x7FFFFFFF); }},
        {"lowest height", [](std::vector<uint8_t>& f) { Put32(f, 22, 0x80000000u); }},
        {"negative width", [](std::vector<uint8_t>& f) { Put32(f, 18, 0xFFFFFFFDu); }},
        {"zero height", [](std::vector<uint8_t>& f) { Put32(f, 22, 0); }},
        {"pixel offset past the end", [](std::vector<uint8_t>& f) { Put32(f, 10, 0xFFFFFFF0u); }},
        {"pixel offset inside the header", [](std::vector<uint8_t>& f) { Put32(f, 10, 20); }},
        {"header size past the end", [](std::vector<uint8_t>& f) { Put32(f, 14, 0x7FFFFFFF); }},
        {"unknown bit count", [](std::vector<uint8_t>& f) { f[28] = 64; }},
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case spoils its own copy, so the damage does not add up from one case to the next.
        std::vector<uint8_t> file = good;
        c.spoil(file);
        file.shrink_to_fit();  // so a read past the bytes is seen by the sanitizer
        TBitmap* bitmap = Load(file);
        EXPECT_EQ(bitmap->GetBlock(), nullptr);
        // Removal and smoothing are both switched on to show that neither touches pixels when
        // there is no block. The result is an object to delete, not null.
        CBitmap32* image = CBitmap32::FromTBitmap(bitmap, true, true);
        ASSERT_NE(image, nullptr);
        delete image;
        delete bitmap;
    }
}

TEST(Bitmap, NewTBitmapAndLockMakeAZeroedBlock) {
    TBitmap* bitmap = TBitmap_Create();
    EXPECT_EQ(bitmap->GetFormat(), 7);
    EXPECT_EQ(bitmap->GetWidth(), 0);
    EXPECT_EQ(bitmap->GetChangeCount(), -1);
    bitmap->SetWidth(3);
    bitmap->SetHeight(2);
    bitmap->SetFormat(6);
    // The count starts at -1 and each of the three setters adds one.
    EXPECT_EQ(bitmap->GetChangeCount(), 2);
    EXPECT_EQ(bitmap->GetStride(), 9);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    // The setters only describe the image; the first Lock makes the block for that description, so
    // the size has to be set before it.
    uint8_t* pixels = bitmap->Lock(1, &row, &stride);
    ASSERT_NE(pixels, nullptr);
    // 18 bytes of pixels behind a 52-byte header.
    EXPECT_EQ(bitmap->GetBlockSize(), 9 * 2 + 52);
    EXPECT_EQ(row, pixels + 9);
    EXPECT_EQ(stride, 9);
    // Index 17 is the last pixel byte, so the zeroing reaches the end of the block.
    EXPECT_EQ(pixels[17], 0);
    delete bitmap;
}

TEST(Bitmap, LockGivesNothingWhenTheSizeOutgrowsTheBlock) {
    const uint32_t pixels[] = {1, 2, 3, 4};
    BitmapLoader* loader = BitmapLoader_Create(pixels, 2, 2);
    IBitmap* frame = loader->GetFrame(0);
    ASSERT_NE(frame->Lock(0, nullptr, nullptr), nullptr);
    // The block still holds 2 x 2 pixels, 16 bytes, while the new width asks for 100 x 4 x 2 =
    // 800.
    frame->SetWidth(100);
    // Starts as a non-null junk address, so the null found afterwards must have been written by
    // Lock. The value is not dereferenced.
    uint8_t* row = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(frame->Lock(1, &row, nullptr), nullptr);
    EXPECT_EQ(row, nullptr);
    CBitmap32* image = CBitmap32::FromBitmapInterface(frame, false, false);
    EXPECT_FALSE(image->IsValid());
    delete image;
    frame->SetWidth(2);
    frame->SetFormat(6);  // fewer bytes a row than the block holds: still readable
    image = CBitmap32::FromBitmapInterface(frame, false, false);
    EXPECT_FALSE(image->IsValid());  // only 32-bit interfaces convert
    delete image;
    // The cast relies on the loader's frame being a TBitmap. Unlike the interface conversion, this
    // one accepts the 3-byte format.
    image = CBitmap32::FromTBitmap(static_cast<TBitmap*>(frame), false, false);
    EXPECT_TRUE(image->IsValid());
    delete image;
    delete frame;
    delete loader;
}

TEST(Bitmap, LoaderGivesOneFrameCopyAndAssignCopiesTheBlock) {
    const uint32_t pixels[] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00, 0x01020304, 0x05060708};
    BitmapLoader* loader = BitmapLoader_Create(pixels, 3, 2);
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->IsAnimated());
    EXPECT_EQ(loader->GetFrameCount(), 1);
    // With one frame, 0 is the only valid index; the neighbours on both sides give null.
    EXPECT_EQ(loader->GetFrame(1), nullptr);
    EXPECT_EQ(loader->GetFrame(-1), nullptr);
    IBitmap* frame = loader->GetFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 3);
    EXPECT_EQ(frame->GetHeight(), 2);
    EXPECT_EQ(frame->GetFormat(), 7);
    TBitmap* copy = TBitmap_Create();
    copy->Assign(frame);
    // The frame and the loader go before the copy is read, so Assign must have given the copy a
    // block of its own.
    delete frame;
    delete loader;
    CBitmap32* image = CBitmap32::FromBitmapInterface(copy, false, false);
    ASSERT_TRUE(image->IsValid());
    // The whole words are compared, so the differing alpha bytes have to survive the loader,
    // Assign and the conversion.
    EXPECT_EQ(std::memcmp(image->GetPixels(), pixels, sizeof pixels), 0);
    TBitmap* back = image->ToTBitmap();
    EXPECT_EQ(Word(back, 2, 1), 0x05060708u);
    delete back;
    delete image;
    delete copy;
    // In 32-bit arithmetic 0x10000 x 0x10000 x 4 wraps to 0 and would look like a tiny image, so
    // the size needs a wider check.
    EXPECT_EQ(BitmapLoader_Create(pixels, 0x10000, 0x10000), nullptr);  // 16 GiB: too large for a block
}

TEST(Bitmap, AttachRefusesAHeaderDescribingMoreThanTheBlock) {
    struct Case {
        // The values as they are written into the header, at bytes 8, 16 and 20; the other fields
        // stay 0.
        uint32_t offset, width, height;
        bool held;
    };
    // The block has 52 + 16 = 68 bytes. 2 x 2 pixels fill it exactly and 3 x 2 need 24 behind the
    // header. Offset 60 would end at 76, and offset 40 lies inside the header, so it is refused
    // although its one pixel would fit.
    const Case cases[] = {{52, 2, 2, true}, {52, 3, 2, false}, {60, 2, 2, false}, {40, 1, 1, false},
                          {52, 0x40000000, 0x40000000, false}, {52, 0xFFFFFFFFu, 1, false}};
    for (const Case& c : cases) {
        uint8_t* block = static_cast<uint8_t*>(MM_ALLOC(52 + 16, true));
        std::vector<uint8_t> header(52, 0);
        Put32(header, 8, c.offset);
        Put32(header, 16, c.width);
        Put32(header, 20, c.height);
        std::memcpy(block, header.data(), 52);
        TBitmap* bitmap = TBitmap_Create();
        bitmap->Attach(block, 52 + 16);
        // A refused block leaves the bitmap without one, which is all a caller can check
        // afterwards.
        EXPECT_EQ(bitmap->GetBlock() != nullptr, c.held) << c.offset << " " << c.width << "x" << c.height;
        delete bitmap;
    }
}

TEST(Bitmap32, ConstructorFillsOpaqueAndSmallSizesBecomeOne) {
    // A size of 0 x 0 becomes 1 x 1, so a valid bitmap has at least one pixel.
    CBitmap32 one(0, 0, 0x112233);
    ASSERT_TRUE(one.IsValid());
    EXPECT_EQ(one.GetWidth(), 1);
    EXPECT_EQ(one.GetHeight(), 1);
    EXPECT_EQ(one.GetByteSize(), 4);
    EXPECT_EQ(one.GetPixels()[0], 0xFF332211u);  // red of the colour lands in bits 16-23
    CBitmap32 huge(0x10000, 0x10000, 0);         // byte count past int32: held as invalid
    EXPECT_FALSE(huge.IsValid());
    // An invalid bitmap has null pixels, so IsValid has to be asked before they are used.
    EXPECT_EQ(huge.GetPixels(), nullptr);
}

// Rows of a small bitmap as pixel words.
CBitmap32* Make(int32_t w, int32_t h, const std::vector<uint32_t>& words) {
    // The caller deletes the bitmap. The words run row by row from the top and must not exceed w x
    // h.
    CBitmap32* b = new CBitmap32(w, h, 0);
    // Overwrites the opaque fill including its alpha, so the test decides which pixels are clear.
    std::memcpy(b->GetPixels(), words.data(), words.size() * 4);
    return b;
}

TEST(Bitmap32, OpaqueBounds) {
    CBitmap32* clear = Make(3, 2, std::vector<uint32_t>(6, 0x00FFFFFF));
    int32_t l, t, r, b;
    clear->GetOpaqueBounds(&l, &t, &r, &b);
    // With nothing opaque the result is the inverted rectangle (width - 1, height - 1, 0, 0), and
    // left > right shows here that it is empty.
    EXPECT_EQ(std::vector<int32_t>({l, t, r, b}), std::vector<int32_t>({2, 1, 0, 0}));
    // Index 4 is 1 x 3 + 1, and an alpha of 1 is already enough for the pixel to count.
    clear->GetPixels()[4] = 0x01000000;  // (1, 1)
    clear->GetOpaqueBounds(&l, &t, &r, &b);
    EXPECT_EQ(std::vector<int32_t>({l, t, r, b}), std::vector<int32_t>({1, 1, 1, 1}));
    delete clear;
    CBitmap32 invalid;
    // An invalid bitmap gives four zeros, which reads like a single pixel at the origin, so the
    // result alone does not tell the two apart.
    invalid.GetOpaqueBounds(&l, &t, &r, &b);
    EXPECT_EQ(std::vector<int32_t>({l, t, r, b}), std::vector<int32_t>({0, 0, 0, 0}));
}

TEST(Bitmap32, RemoveBackgroundKeysOnTheBottomLeftAndBleeds) {
    const uint32_t K = 0xFF00FF00, A = 0xFF112233, T = 0xFF445566;
    // Top-left is T, bottom-left is K: only K becomes clear.
    CBitmap32* b = Make(3, 2, {T, K, A, K, K, T});
    // The key is the bottom-left pixel, index 3. Cleared pixels then take the colour of an opaque
    // neighbour, because filtering would otherwise mix the key's green into the edges.
    b->RemoveBackground();
    const uint32_t* p = b->GetPixels();
    EXPECT_EQ(p[0], T);
    // The right neighbour is A, so finding T here shows that the left one is tried first.
    EXPECT_EQ(p[1], T & 0xFFFFFF);  // left neighbour's colour, alpha 0
    EXPECT_EQ(p[2], A);
    EXPECT_EQ(p[3], T & 0xFFFFFF);  // no left; right is clear; upper is T
    EXPECT_EQ(p[4], T & 0xFFFFFF);  // right neighbour T
    EXPECT_EQ(p[5], T);
    delete b;
}

TEST(Bitmap32, SmoothEdgesTakes32FromOpaqueNeighboursInPlace) {
    // One clear pixel in the middle of a 3 x 3 block; the corner (2, 2) has
    // alpha 32, becomes clear, and its own later turn takes 32 more from its
    // neighbours.
    std::vector<uint32_t> words(9, 0xFF000000);
    words[4] = 0x00000000;
    words[8] = 0x20000000;
    CBitmap32* b = Make(3, 3, words);
    // Pixels are visited in index order and changed in place. Pixel 4 takes 32 from its
    // neighbours, which brings pixel 8 down to 0; pixel 8 is then clear on its own turn. Working
    // from a snapshot would leave 5 and 7 at 0xFF - 32.
    b->SmoothEdges();
    const uint32_t* p = b->GetPixels();
    EXPECT_EQ(p[8] >> 24, 0u);
    EXPECT_EQ(p[0] >> 24, 0xFFu - 32);
    EXPECT_EQ(p[1] >> 24, 0xFFu - 32);
    // Pixels 5 and 7 touch both clear pixels and lose 32 to each.
    EXPECT_EQ(p[5] >> 24, 0xFFu - 64);
    EXPECT_EQ(p[7] >> 24, 0xFFu - 64);
    // A clear pixel stays at 0: pixel 8's turn must not take alpha from it and wrap it round.
    EXPECT_EQ(p[4] >> 24, 0u);
    delete b;
}

TEST(Bitmap32, LoadingWithBackgroundRemovalAndSmoothing) {
    std::vector<uint8_t> file = MakeBmp(3, 1, 24, {{1, 1, 1, 9, 9, 9, 1, 1, 1}}, false);
    TBitmap* bitmap = Load(file);
    CBitmap32* plain = CBitmap32::FromTBitmap(bitmap, true, false);
    EXPECT_EQ(plain->GetPixels()[1], 0xFF090909u);
    // The outer pixels match the bottom-left key, so they lose their alpha and take on the middle
    // pixel's colour.
    EXPECT_EQ(plain->GetPixels()[0], 0x00090909u);
    CBitmap32* smooth = CBitmap32::FromTBitmap(bitmap, true, true);
    // 0xFF - 2 x 32 = 0xBF.
    EXPECT_EQ(smooth->GetPixels()[1], 0xBF090909u);  // two clear neighbours
    CBitmap32* onlySmooth = CBitmap32::FromTBitmap(bitmap, false, true);
    // The same source bitmap still has its original opaque pixels after two conversions with
    // removal, so the conversions work on their own copy.
    EXPECT_EQ(onlySmooth->GetPixels()[0], 0xFF010101u);  // smoothing needs removal too
    delete plain;
    delete smooth;
    delete onlySmooth;
    delete bitmap;
}

TEST(Bitmap32, GradientKinds) {
    const uint32_t black = 0x000000, white = 0xFFFFFF;
    // From black to white the three channels are equal, so the low byte stands for the whole
    // colour.
    auto grey = [](const CBitmap32* b, int x, int y) {
        return static_cast<int>(b->GetPixels()[y * b->GetWidth() + x] & 0xFF);
    };
    // Kind 0 runs along x by x / width, so the last of 4 columns gets 3 / 4 of the way, 191.25,
    // and does not reach colour2.
    CBitmap32* h = CBitmap32::CreateGradient(4, 2, black, white, 0);
    EXPECT_EQ(grey(h, 0, 1), 0);
    EXPECT_EQ(grey(h, 1, 0), 64);   // 63.75
    EXPECT_EQ(grey(h, 2, 1), 128);  // 127.5 → 128
    EXPECT_EQ(grey(h, 3, 0), 191);
    EXPECT_EQ(h->GetPixels()[3] >> 24, 0xFFu);
    CBitmap32* v = CBitmap32::CreateGradient(2, 4, black, white, 1);
    EXPECT_EQ(grey(v, 1, 1), 64);
    EXPECT_EQ(grey(v, 0, 3), 191);
    // Kind 2 goes by the distance from the nearest edge over half the smaller side. Pixel (2, 2)
    // gives 2 / 2.5 x 255 = 204.
    CBitmap32* rect = CBitmap32::CreateGradient(5, 5, black, white, 2);
    EXPECT_EQ(grey(rect, 0, 2), 0);
    EXPECT_EQ(grey(rect, 1, 2), 102);  // 1 / 2.5
    EXPECT_EQ(grey(rect, 2, 2), 204);
    // Kinds 4 and 5 rise to the middle and fall again, so the first and last pixels both have
    // colour1.
    CBitmap32* dh = CBitmap32::CreateGradient(5, 1, black, white, 4);
    EXPECT_EQ(grey(dh, 0, 0), 0);
    EXPECT_EQ(grey(dh, 4, 0), 0);
    EXPECT_EQ(grey(dh, 2, 0), 204);
    CBitmap32* dv = CBitmap32::CreateGradient(1, 4, black, white, 5);
    EXPECT_EQ(grey(dv, 0, 1), 128);
    EXPECT_EQ(grey(dv, 0, 3), 0);
    CBitmap32* other = CBitmap32::CreateGradient(2, 2, white, white, 9);
    // An unknown kind paints nothing: both colours are white, yet the pixels stay opaque black.
    EXPECT_EQ(other->GetPixels()[2], 0xFF000000u);
    for (CBitmap32* b : {h, v, rect, dh, dv, other}) delete b;
}

TEST(Bitmap32, EllipseGradientPaintsNestedRings) {
    const uint32_t black = 0x000000, white = 0xFFFFFF;
    CBitmap32* e = CBitmap32::CreateGradient(6, 6, black, white, 3);
    auto grey = [&](int x, int y) { return static_cast<int>(e->GetPixels()[y * 6 + x] & 0xFF); };
    EXPECT_EQ(grey(0, 0), 0);       // outside every ellipse: colour1
    EXPECT_EQ(grey(0, 3), 0);       // ring s = 0
    EXPECT_EQ(grey(1, 2), 85);      // ring s = 1: 1 / 3
    EXPECT_EQ(grey(2, 2), 170);     // ring s = 2
    EXPECT_EQ(grey(3, 3), 170);
    // The bisection matches painting every ellipse in turn.
    for (int32_t size : {7, 10}) {
        // The sizes give 7 x 4 and 10 x 7, so odd, even and non-square shapes are all compared.
        CBitmap32* g = CBitmap32::CreateGradient(size, size - 3, 0x0000FF, 0xFF0000, 3);
        const int32_t w = size, hh = size - 3;
        // Starts with colour1 in every pixel. Colours keep red in the low byte while pixels have
        // it in bits 16 to 23, so 0x0000FF is written as 0xFF0000.
        std::vector<uint32_t> painted(static_cast<size_t>(w) * hh, 0xFF000000 | 0xFF0000);
        const double half = (w < hh ? w : hh) * 0.5;
        // The ellipses are painted from the outside in, so a smaller one overwrites the larger one
        // beneath it. For 10 x 7 half is 3.5 and s runs from 0 to 3.
        for (int32_t s = 0; s < half; ++s) {
            const double rx = (w - 2.0 * s) / 2, ry = (hh - 2.0 * s) / 2;
            for (int32_t y = s; y <= hh - s - 1; ++y)
                for (int32_t x = s; x <= w - s - 1; ++x) {
                    // Measured at the pixel's centre, hence the 0.5, and scaled so that the
                    // ellipse's edge lies at 1.
                    const double dx = (x + 0.5 - w / 2.0) / rx, dy = (y + 0.5 - hh / 2.0) / ry;
                    if (dx * dx + dy * dy > 1.0) continue;
                    const uint32_t c = Colour_MergeReal(0x0000FF, 0xFF0000, s / half);
                    // Swaps the red and blue bytes of the merged colour and leaves green in place.
                    painted[y * w + x] = 0xFF000000 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
                }
        }
        EXPECT_EQ(std::vector<uint32_t>(g->GetPixels(), g->GetPixels() + w * hh), painted) << size;
        delete g;
    }
    delete e;
}

TEST(Bitmap32, CopyRectResizeAlphaAndHalving) {
    std::vector<uint32_t> words(12);
    // The low byte of each pixel is its index, so a value tells directly where the pixel came
    // from.
    for (size_t i = 0; i < words.size(); ++i) words[i] = 0xFF000000 | static_cast<uint32_t>(i);
    CBitmap32* b = Make(4, 3, words);
    CBitmap32* rect = CBitmap32::CopyRect(b, 1, 1, 3, 2);
    ASSERT_TRUE(rect->IsValid());
    EXPECT_EQ(rect->GetPixels()[0], 0xFF000005u);
    // The rectangle ends exactly at the last pixel of b, (3, 2) or index 2 x 4 + 3 = 11, so
    // touching the edge is allowed.
    EXPECT_EQ(rect->GetPixels()[5], 0xFF00000Bu);
    struct Bad {
        int32_t x, y, w, h;
    };
    // One pixel too wide, one too high, a negative origin, and a width for which x + w would
    // overflow an int32.
    for (const Bad& bad : {Bad{2, 0, 3, 1}, Bad{0, 2, 1, 2}, Bad{-1, 0, 1, 1}, Bad{1, 1, 0x7FFFFFFF, 1}}) {
        CBitmap32* r = CBitmap32::CopyRect(b, bad.x, bad.y, bad.w, bad.h);
        EXPECT_FALSE(r->IsValid());
        delete r;
    }
    CBitmap32 invalid;
    CBitmap32* copy = CBitmap32::Copy(&invalid);
    EXPECT_FALSE(copy->IsValid());
    // The source keeps its own pixels, as b is used again below.
    copy->TakeFrom(b);
    EXPECT_EQ(copy->GetPixels()[11], 0xFF00000Bu);
    copy->Resize(2, 6);
    EXPECT_EQ(copy->GetWidth(), 2);
    EXPECT_EQ(copy->GetPixels()[1], 0xFF000002u);   // (1, 0) from (2, 0)
    // Resizing picks one source pixel without blending: x = 1 x 4 / 2 = 2 and y = 5 x 3 / 6 = 2,
    // which is index 10.
    EXPECT_EQ(copy->GetPixels()[11], 0xFF00000Au);  // (1, 5) from (2, 2)

    CBitmap32* mask = Make(2, 2, {0xFF0000FF, 0xFF030303, 0xFFFFFFFF, 0xFF000000});
    b->SetAlphaFromBitmap(mask);
    // Alpha becomes the mean of the mask's three colour bytes, (255 + 0 + 0) / 3 = 85. The mask's
    // own alpha is ignored, or its opaque black pixel could not give 0.
    EXPECT_EQ(b->GetPixels()[0] >> 24, 85u);
    EXPECT_EQ(b->GetPixels()[1] >> 24, 3u);
    EXPECT_EQ(b->GetPixels()[4] >> 24, 255u);
    EXPECT_EQ(b->GetPixels()[5] >> 24, 0u);
    EXPECT_EQ(b->GetPixels()[2] >> 24, 255u);  // outside the common area

    uint32_t block[] = {0x04080C10, 0x0004080C, 0xFF, 0x00, 0x10, 0x20,
                        0x00000000, 0x0C080400, 0x01, 0x02, 0x30, 0x40};
    int32_t w = 6, h = 2;
    // Works in place: every 2 x 2 box becomes one pixel, the results are packed at the front of
    // the block, and w and h are updated to match.
    Bitmap_HalveBox(block, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(block[0], 0x04050607u);  // per byte: 0x10 / 4, 0x14 / 4, 0x18 / 4, 0x1C / 4
    // The low bytes add up to 0x102, more than a byte holds, so the sum has to be kept apart from
    // the next channel until it is shifted.
    EXPECT_EQ(block[1], 0x40u);  // (0xFF + 1 + 2) >> 2
    EXPECT_EQ(block[2], 0x28u);
    for (CBitmap32* x : {b, rect, copy, mask}) delete x;
}

}  // namespace bitmap
