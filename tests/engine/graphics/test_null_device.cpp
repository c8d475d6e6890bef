// The null device: resources keep their contents, objects their references,
// the factories follow their rules.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "engine/graphics/NullGPUDevice.h"

namespace test_null_device {

// The fixture gives each of its tests a fresh hardware-type device at level 11_0 and, on the way
// out, compares the count of live objects with the one taken before that device existed. Tests
// fill textures through initial data, updates, copies or clears, then check them either with
// ReadBack, which goes through a staging copy and a map, or with the static inspection calls on
// NullGPUDevice. A test must release every reference it was handed, or TearDown reports a leak.
// The factory tests at the end stand outside the fixture, because they create and delete devices
// themselves and reset the process-wide factory rules by hand.
class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        NullGPUDevice_ResetFactoryRules();
        // Taken before the device is constructed, so the count to return to includes nothing the
        // device or the test makes.
        liveBefore_ = NullGPUDevice_LiveObjects();
        device = new NullGPUDevice(kDriver_Hardware, kFeatureLevel_11_0);
    }
    void TearDown() override {
        // The device goes before the count is compared, because it may still own objects of its
        // own. The swap chain test, for one, ends without taking its chain down, and those buffers
        // must vanish here.
        delete device;
        NullGPUDevice_ResetFactoryRules();
        EXPECT_EQ(NullGPUDevice_LiveObjects(), liveBefore_) << "objects leaked";
    }

    // The caller owns the returned reference and must release it. Failure is reported with EXPECT
    // because gtest's ASSERT macros can only return from void functions. Without pixels the
    // texture is expected to start as zeros, which the box tests rely on for the texels they leave
    // alone.
    DevTexture2D* MakeTexture(uint32_t w, uint32_t h, uint32_t usage, uint32_t bind, const void* pixels = nullptr,
                              uint32_t format = kFormat_R8G8B8A8_UNORM) {
        GPUTextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.format = format;
        desc.usage = usage;
        desc.bindFlags = bind;
        desc.cpuAccess = usage == kUsage_Staging ? static_cast<uint32_t>(kCpuAccess_Read) : 0u;
        GPUSubresourceData data;
        data.data = pixels;
        // Tightly packed rows of four-byte texels: 7 texels make a pitch of 28. Passing pixels
        // together with a format of another texel size would describe the data wrongly.
        data.rowPitch = w * 4;
        DevTexture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(desc, pixels ? &data : nullptr, &texture), kGPU_OK);
        return texture;
    }

    NullGPUDevice* device = nullptr;

private:
    int32_t liveBefore_ = 0;
};

// Fills the words so that no two in one pattern are equal: multiplying the index by an odd
// constant and XORing with a fixed word are both one-to-one in 32 bits. A texel that lands in the
// wrong place therefore cannot match by chance. With seed 3 the first word is 0x030004B9, since
// index 0 adds nothing.
std::vector<uint32_t> Pattern(uint32_t count, uint32_t seed) {
    std::vector<uint32_t> out(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = seed * 0x01000193u ^ (i * 0x9E3779B9u);
    return out;
}

// Returns the top level of the source as w x h packed words. The source must be a four-byte colour
// texture of just that size, as the staging texture is made from w and h alone. It borrows the
// source and leaves its reference count as it was.
std::vector<uint32_t> ReadBack(NullGPUDevice* device, DevTexture2D* source, uint32_t w, uint32_t h) {
    GPUTextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.format = kFormat_R8G8B8A8_UNORM;
    desc.usage = kUsage_Staging;
    desc.cpuAccess = kCpuAccess_Read;
    DevTexture2D* staging = nullptr;
    EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &staging), kGPU_OK);
    // A null box stands for the whole source, placed at the staging texture's corner.
    device->CopySubresourceRegion(staging, 0, 0, source, nullptr);
    GPUMapped mapped;
    EXPECT_EQ(device->MapTexture(staging, kMap_Read, &mapped), kGPU_OK);
    std::vector<uint32_t> out(w * h);
    // Rows are copied one at a time because the mapped pitch belongs to the device and may be
    // wider than w * 4, while the result has no gaps between rows.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(&out[y * w], static_cast<const uint8_t*>(mapped.data) + y * mapped.rowPitch, w * 4);
    device->UnmapTexture(staging);
    staging->Release();
    return out;
}

TEST_F(NullDeviceTest, InitialTexelsComeBackThroughAStagingCopy) {
    // Width and height differ and are both odd, so swapped dimensions or a wrongly assumed row
    // pitch would scramble the result.
    const std::vector<uint32_t> pixels = Pattern(7 * 5, 3);
    DevTexture2D* texture = MakeTexture(7, 5, kUsage_Default, kBind_ShaderResource, pixels.data());
    EXPECT_EQ(ReadBack(device, texture, 7, 5), pixels);
    texture->Release();
}

TEST_F(NullDeviceTest, UpdateSubresourceWritesOnlyTheBox) {
    DevTexture2D* texture = MakeTexture(8, 8, kUsage_Default, kBind_ShaderResource);
    const std::vector<uint32_t> patch = Pattern(3 * 2, 9);
    // Left and top are inside the box, right and bottom are one past it: columns 2 to 4 and rows 5
    // to 6, which is 3 x 2 texels and matches the patch.
    GPUBox box;
    box.left = 2;
    box.top = 5;
    box.right = 5;
    box.bottom = 7;
    // The pitch describes the patch (3 texels, 12 bytes), not the 8-texel texture, and the patch's
    // first word belongs to the box's corner rather than to the texture's.
    device->UpdateSubresource(texture, 0, &box, patch.data(), 3 * 4);
    const std::vector<uint32_t> texels = ReadBack(device, texture, 8, 8);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            // The same half-open test decides which patch word to expect. Texel (4, 6) is the
            // box's last and takes patch[(6 - 5) * 3 + (4 - 2)], which is patch[5].
            const bool inside = x >= 2 && x < 5 && y >= 5 && y < 7;
            EXPECT_EQ(texels[y * 8 + x], inside ? patch[(y - 5) * 3 + (x - 2)] : 0u) << x << "," << y;
        }
    }
    texture->Release();
}

TEST_F(NullDeviceTest, UpdateSubresourceHonoursTheSourceRowPitch) {
    DevTexture2D* texture = MakeTexture(2, 2, kUsage_Default, kBind_ShaderResource);
    const uint32_t source[6] = {1, 2, 0xDEAD, 3, 4, 0xBEEF};  // rows of 3 words, 2 used
    // The source advances 12 bytes a row while a texture row holds only 8, so the third word of
    // each row must be skipped. If the pitch were ignored, 0xDEAD would turn up as the first texel
    // of row 1.
    device->UpdateSubresource(texture, 0, nullptr, source, 12);
    EXPECT_EQ(ReadBack(device, texture, 2, 2), (std::vector<uint32_t>{1, 2, 3, 4}));
    texture->Release();
}

TEST_F(NullDeviceTest, MipLevelsHaveTheirOwnTexels) {
    GPUTextureDesc desc;
    desc.width = 8;
    desc.height = 4;
    desc.mipLevels = 0;  // the full chain: 8x4, 4x2, 2x1, 1x1
    desc.format = kFormat_R8G8B8A8_UNORM;
    desc.bindFlags = kBind_ShaderResource;
    DevTexture2D* texture = nullptr;
    ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_OK);
    // The larger side sets the length of the chain: 8, 4, 2, 1 gives four levels, with the height
    // staying at 1 once it gets there.
    EXPECT_EQ(NullGPUDevice::TextureDesc(texture).mipLevels, 4u);
    const uint32_t texels[2] = {0x11223344, 0x55667788};  // level 2 is 2 x 1
    device->UpdateSubresource(texture, 2, nullptr, texels, 8);
    uint32_t pitch = 0;
    // Reads the level's own storage, since ReadBack only sees level 0. The pitch is that of level
    // 2: two texels of four bytes.
    const uint8_t* level2 = NullGPUDevice::TextureTexels(texture, 2, &pitch);
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(pitch, 8u);
    uint32_t stored[2];
    std::memcpy(stored, level2, 8);
    EXPECT_EQ(stored[0], texels[0]);
    EXPECT_EQ(stored[1], texels[1]);
    EXPECT_EQ(NullGPUDevice::TexelAt(texture, 0, 0), 0u) << "level 0 untouched";
    // Levels run from 0 to 3, so 4 is the first index past the chain and has to yield null, not a
    // pointer beyond the storage.
    EXPECT_EQ(NullGPUDevice::TextureTexels(texture, 4, &pitch), nullptr);
    texture->Release();
}

TEST_F(NullDeviceTest, CopyRegionPlacesTheBoxAtTheDestination) {
    const std::vector<uint32_t> pixels = Pattern(4 * 4, 5);
    DevTexture2D* source = MakeTexture(4, 4, kUsage_Default, kBind_ShaderResource, pixels.data());
    DevTexture2D* dest = MakeTexture(4, 4, kUsage_Default, kBind_ShaderResource);
    GPUBox box;
    box.left = 1;
    box.top = 1;
    box.right = 3;
    box.bottom = 2;
    // The two-texel box lands at (2, 3) and (3, 3), the last texels of the bottom row. The
    // destination offset names where the box's corner goes, so source texel (1, 1) arrives at (2,
    // 3). The neighbours to the left and above must stay zero.
    device->CopySubresourceRegion(dest, 2, 3, source, &box);
    EXPECT_EQ(NullGPUDevice::TexelAt(dest, 2, 3), pixels[1 * 4 + 1]);
    EXPECT_EQ(NullGPUDevice::TexelAt(dest, 3, 3), pixels[1 * 4 + 2]);
    EXPECT_EQ(NullGPUDevice::TexelAt(dest, 1, 3), 0u);
    EXPECT_EQ(NullGPUDevice::TexelAt(dest, 2, 2), 0u);
    source->Release();
    dest->Release();
}

TEST_F(NullDeviceTest, ResolveCopiesAMultisampledTarget) {
    GPUTextureDesc desc;
    desc.width = 3;
    desc.height = 3;
    desc.format = kFormat_R8G8B8A8_UNORM;
    desc.sampleCount = 4;
    desc.bindFlags = kBind_RenderTarget;
    DevTexture2D* msaa = nullptr;
    ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &msaa), kGPU_OK);
    DevTargetView* view = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(msaa, &view), kGPU_OK);
    const float colour[4] = {1.0f, 0.0f, 0.5f, 1.0f};
    // A clear gives all four samples of a texel the same colour, so the resolved value does not
    // depend on how samples are combined.
    device->ClearRenderTargetView(view, colour);
    DevTexture2D* plain = MakeTexture(3, 3, kUsage_Default, kBind_ShaderResource);
    device->ResolveSubresource(plain, msaa, kFormat_R8G8B8A8_UNORM);
    // Red is the lowest byte of the word and alpha the highest. 1.0 becomes FF, 0.0 becomes 00,
    // and 0.5 is 127.5 of 255, rounded up to 80.
    EXPECT_EQ(NullGPUDevice::TexelAt(plain, 2, 2), 0xFF8000FFu);
    view->Release();
    msaa->Release();
    plain->Release();
}

TEST_F(NullDeviceTest, ClearsWriteTheFormatsBytes) {
    struct Case {
        uint32_t format;
        uint32_t expected;
    };
    const float colour[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    // One colour, two byte orders: the channels become FF, 80, 00 and 40 (0.25 * 255 = 63.75,
    // rounded to 64). Red sits in the lowest byte for R8G8B8A8 and in the third for B8G8R8A8,
    // while green and alpha keep their places.
    for (const Case& c : {Case{kFormat_R8G8B8A8_UNORM, 0x400080FFu}, Case{kFormat_B8G8R8A8_UNORM, 0x40FF8000u}}) {
        GPUTextureDesc desc;
        // Odd sizes: every texel of every row is written, not only the first.
        desc.width = 5;
        desc.height = 3;
        desc.format = c.format;
        desc.bindFlags = kBind_RenderTarget;
        DevTexture2D* texture = nullptr;
        ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_OK);
        DevTargetView* view = nullptr;
        ASSERT_EQ(device->CreateRenderTargetView(texture, &view), kGPU_OK);
        device->ClearRenderTargetView(view, colour);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                EXPECT_EQ(NullGPUDevice::TexelAt(texture, x, y), c.expected) << c.format << " at " << x << "," << y;
        view->Release();
        texture->Release();
    }
}

TEST_F(NullDeviceTest, DepthClearKeepsTheStencilUnlessAsked) {
    GPUTextureDesc desc;
    desc.width = 3;
    desc.height = 3;
    desc.format = kFormat_D24_UNORM_S8_UINT;
    desc.bindFlags = kBind_DepthStencil;
    DevTexture2D* texture = nullptr;
    ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_OK);
    DevDepthView* view = nullptr;
    ASSERT_EQ(device->CreateDepthStencilView(texture, &view), kGPU_OK);
    // Stencil occupies the top byte and depth the lower 24 bits, so depth 1.0 with stencil 7 reads
    // as 0x07FFFFFF.
    device->ClearDepthStencilView(view, kClear_Depth | kClear_Stencil, 1.0f, 7);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(NullGPUDevice::TexelAt(texture, x, y), 0x07FFFFFFu) << x << "," << y;
    // The stencil argument is 0 here but its flag is absent, so the stored 7 must survive. The
    // flags decide what is written, not the values passed.
    device->ClearDepthStencilView(view, kClear_Depth, 0.0f, 0);
    EXPECT_EQ(NullGPUDevice::TexelAt(texture, 2, 2), 0x07000000u);
    device->ClearDepthStencilView(view, kClear_Stencil, 0.0f, 9);
    EXPECT_EQ(NullGPUDevice::TexelAt(texture, 1, 2), 0x09000000u);
    // Half a clear right after a whole one, nothing read between, changes the part it names.
    device->ClearDepthStencilView(view, kClear_Depth | kClear_Stencil, 1.0f, 7);
    device->ClearDepthStencilView(view, kClear_Depth, 0.0f, 0);
    EXPECT_EQ(NullGPUDevice::TexelAt(texture, 1, 1), 0x07000000u);
    view->Release();
    texture->Release();
}

// A clear is only written out when the texels are read or changed in part:
// whatever comes next sees the clear as if it had been written at once.
TEST_F(NullDeviceTest, AClearIsSeenByWhateverReadsOrChangesTheTargetNext) {
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u;
    DevTexture2D* target = MakeTexture(4, 3, kUsage_Default, kBind_RenderTarget | kBind_ShaderResource);
    DevTargetView* view = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(target, &view), kGPU_OK);

    // The last of two clears holds.
    device->ClearRenderTargetView(view, red);
    device->ClearRenderTargetView(view, blue);
    EXPECT_EQ(ReadBack(device, target, 4, 3), std::vector<uint32_t>(12, kBlue));

    // A box written after a clear keeps the clear around it.
    device->ClearRenderTargetView(view, red);
    const uint32_t patch = 0x12345678u;
    GPUBox box;
    box.left = 1;
    box.top = 1;
    box.right = 2;
    box.bottom = 2;
    device->UpdateSubresource(target, 0, &box, &patch, 4);
    std::vector<uint32_t> expected(12, kRed);
    // Texel (1, 1) of a target four wide is word 5; the other eleven keep the red of the clear.
    expected[1 * 4 + 1] = patch;
    EXPECT_EQ(ReadBack(device, target, 4, 3), expected);

    // A copy into a cleared target keeps the clear outside the copied box;
    // a copy from a cleared source carries the clear.
    DevTexture2D* source = MakeTexture(4, 3, kUsage_Default, kBind_RenderTarget | kBind_ShaderResource);
    DevTargetView* sourceView = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(source, &sourceView), kGPU_OK);
    device->ClearRenderTargetView(sourceView, blue);
    // Both textures have a fresh clear when the copy runs, so the copy has to honour the source's
    // and the target's at once.
    device->ClearRenderTargetView(view, red);
    box.left = 0;
    box.top = 0;
    box.right = 2;
    box.bottom = 1;
    device->CopySubresourceRegion(target, 2, 2, source, &box);
    // The second red clear also wiped out the patch from the step before, so the expectation
    // starts over as plain red. The 2 x 1 box placed at (2, 2) then fills words 10 and 11, the
    // last two.
    expected.assign(12, kRed);
    expected[2 * 4 + 2] = expected[2 * 4 + 3] = kBlue;
    EXPECT_EQ(ReadBack(device, target, 4, 3), expected);

    // The texels a test inspects directly show the clear too.
    device->ClearRenderTargetView(view, blue);
    uint32_t pitch = 0;
    const uint8_t* texels = NullGPUDevice::TextureTexels(target, 0, &pitch);
    ASSERT_NE(texels, nullptr);
    uint32_t last = 0;
    // Steps down by the returned pitch rather than by an assumed 16 bytes, to reach column 3 of
    // row 2, the target's last texel.
    std::memcpy(&last, texels + 2 * pitch + 3 * 4, 4);
    EXPECT_EQ(last, kBlue);
    sourceView->Release();
    source->Release();
    view->Release();
    target->Release();
}

// The screen's bars around the game's picture are cleared by rectangles:
// each writes its texels alone, clipped to the target, over what the
// target held (a clear not yet written out, or drawn texels).
TEST_F(NullDeviceTest, ARectangleClearWritesItsTexelsAloneClippedToTheTarget) {
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u;
    const uint32_t w = 37, h = 9;
    DevTexture2D* target = MakeTexture(w, h, kUsage_Default, kBind_RenderTarget | kBind_ShaderResource);
    DevTargetView* view = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(target, &view), kGPU_OK);
    const GPURect rects[] = {
        {0, 0, 37, 2},     // a band across the top
        {-5, 3, 3, 20},    // past the left and bottom edges
        {30, 4, 99, 6},    // past the right edge
        {10, 5, 10, 8},    // empty
        {12, 7, 13, 8},    // one texel
    };
    // Works out the expected coverage independently of the device. Coordinates are compared as
    // signed values because a rectangle may start at -5, which as an unsigned number would be huge
    // and shut every texel out. The rectangle from 10 to 10 matches nothing, as no x is both at
    // least 10 and below 10.
    auto inside = [&](uint32_t x, uint32_t y) {
        for (const GPURect& r : rects)
            if (int32_t(x) >= r.left && int32_t(x) < r.right && int32_t(y) >= r.top && int32_t(y) < r.bottom)
                return true;
        return false;
    };
    const std::vector<uint32_t> drawn = Pattern(w * h, 5);
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "over a clear" : "over drawn texels");
        if (cleared) {
            device->ClearRenderTargetView(view, red);
        } else {
            // Uploads the pattern over the whole target, so nothing of the first pass, its blue
            // rectangles included, remains under the second.
            GPUBox box;
            box.right = w;
            box.bottom = h;
            device->UpdateSubresource(target, 0, &box, drawn.data(), w * 4);
        }
        // After clipping, the second rectangle covers columns 0 to 2 of rows 3 to 8, and the third
        // columns 30 to 36 of rows 4 and 5. Everything else must still show the red or the
        // pattern.
        device->ClearRenderTargetRects(view, blue, rects, int32_t(std::size(rects)));
        std::vector<uint32_t> expected(w * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                expected[y * w + x] = inside(x, y) ? kBlue : cleared ? kRed : drawn[y * w + x];
        EXPECT_EQ(ReadBack(device, target, w, h), expected);
    }
    view->Release();
    target->Release();
}

TEST_F(NullDeviceTest, BuffersKeepTheirBytesAndMapOnlyWhenDynamic) {
    const uint8_t initial[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    GPUBufferDesc desc;
    desc.byteWidth = 16;
    desc.bindFlags = kBind_VertexBuffer;
    desc.usage = kUsage_Dynamic;
    desc.cpuAccess = kCpuAccess_Write;
    DevBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateBuffer(desc, initial, &buffer), kGPU_OK);
    GPUMapped mapped;
    // This map mode keeps the present contents, so after byte 3 is changed its neighbour must
    // still hold the initial 5.
    ASSERT_EQ(device->MapBuffer(buffer, kMap_WriteNoOverwrite, &mapped), kGPU_OK);
    static_cast<uint8_t*>(mapped.data)[3] = 99;
    device->UnmapBuffer(buffer);
    EXPECT_EQ(NullGPUDevice::BufferBytes(buffer)[3], 99);
    EXPECT_EQ(NullGPUDevice::BufferBytes(buffer)[4], 5);
    buffer->Release();

    // The description is reused with its size and bind flag; only the usage and CPU access change,
    // which is what makes the next map fail.
    desc.usage = kUsage_Default;
    desc.cpuAccess = 0;
    ASSERT_EQ(device->CreateBuffer(desc, nullptr, &buffer), kGPU_OK);
    EXPECT_EQ(device->MapBuffer(buffer, kMap_WriteDiscard, &mapped), kGPU_E_INVALIDARG);
    // The structure still held the pointer from the earlier successful map, so null here shows
    // that a refused map clears it.
    EXPECT_EQ(mapped.data, nullptr);
    // UpdateBuffer takes no length, so the source has to hold the buffer's full 16 bytes.
    device->UpdateBuffer(buffer, initial);
    EXPECT_EQ(std::memcmp(NullGPUDevice::BufferBytes(buffer), initial, 16), 0);
    buffer->Release();
}

TEST_F(NullDeviceTest, InvalidCreationsFailAndLeaveNothing) {
    // Starts as a non-null dummy so that the null check below proves the failed call wrote the
    // pointer. It must never be dereferenced or released.
    DevTexture2D* texture = reinterpret_cast<DevTexture2D*>(1);
    GPUTextureDesc desc;
    desc.width = 0;
    desc.height = 4;
    desc.format = kFormat_R8G8B8A8_UNORM;
    EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_E_INVALIDARG);
    EXPECT_EQ(texture, nullptr);
    desc.width = 16385;  // above the 11_0 maximum
    EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_E_INVALIDARG);
    // The width goes back to a valid value before the next rule is broken, so each refusal has a
    // single cause. That no half-made object stays behind is checked by the live count in
    // TearDown.
    desc.width = 4;
    desc.sampleCount = 16;  // not supported
    desc.bindFlags = kBind_RenderTarget;
    EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_E_INVALIDARG);

    // A view needs the matching bind flag.
    desc.sampleCount = 1;
    desc.bindFlags = kBind_ShaderResource;
    ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_OK);
    DevTargetView* target = nullptr;
    EXPECT_EQ(device->CreateRenderTargetView(texture, &target), kGPU_E_INVALIDARG);
    EXPECT_EQ(target, nullptr);
    texture->Release();

    GPUBufferDesc buffer;
    buffer.byteWidth = 20;  // constant buffers come in 16-byte steps
    buffer.bindFlags = kBind_ConstantBuffer;
    DevBuffer* made = nullptr;
    EXPECT_EQ(device->CreateBuffer(buffer, nullptr, &made), kGPU_E_INVALIDARG);
    EXPECT_EQ(made, nullptr);
}

TEST_F(NullDeviceTest, ARequestedFailureIsReturnedUntilCleared) {
    device->SetCreateResult(kNullCall_BlendState, kGPU_E_OUTOFMEMORY);
    DevBlendState* blend = nullptr;
    EXPECT_EQ(device->CreateBlendState(GPUBlendDesc{}, &blend), kGPU_E_OUTOFMEMORY);
    EXPECT_EQ(blend, nullptr);
    // Setting the result to kGPU_OK lifts the forced failure, and the next call creates a real
    // object that has to be released.
    device->SetCreateResult(kNullCall_BlendState, kGPU_OK);
    ASSERT_EQ(device->CreateBlendState(GPUBlendDesc{}, &blend), kGPU_OK);
    blend->Release();
}

TEST_F(NullDeviceTest, BindingsHoldReferences) {
    DevTexture2D* texture = MakeTexture(2, 2, kUsage_Default, kBind_ShaderResource);
    DevShaderView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture, &view), kGPU_OK);
    EXPECT_EQ(NullGPUDevice::References(texture), 2);  // creator and view
    device->PSSetShaderResource(3, view);
    // One reference belongs to the creator and one to pixel shader slot 3.
    EXPECT_EQ(NullGPUDevice::References(view), 2);
    view->Release();
    texture->Release();
    // Still bound, so still alive and still pointing at its texture.
    EXPECT_EQ(device->BoundView(3), view);
    EXPECT_EQ(NullGPUDevice::TextureDesc(NullGPUDevice::ViewTexture(view)).width, 2u);
    // Emptying the slot drops the last reference to the view, and the view in turn lets go of its
    // texture. Neither pointer may be used after this.
    device->PSSetShaderResource(3, nullptr);
    EXPECT_EQ(device->BoundView(3), nullptr);
}

TEST_F(NullDeviceTest, InputLayoutMustFeedEveryShaderInput) {
    // An input is named in_ plus the semantic name and index. The text also holds things that must
    // not count as inputs: the uniform block, the out variable, the trailing comment and the "in
    // vec4 v" parameter of helper. If that parameter were taken for an input, the complete layout
    // further down would be refused.
    const char* text =
        "#version 330 core\n"
        "layout(std140) uniform Transforms { mat4 m[3]; };\n"
        "in vec3 in_POSITION0; // position\n"
        "in vec4 in_COLOR0;\n"
        "in vec2 in_TEXCOORD0;\n"
        "out vec2 uv;\n"
        "vec4 helper(in vec4 v) { return v; }\n"
        "void main() { uv = in_TEXCOORD0; gl_Position = helper(vec4(in_POSITION0, 1.0)); }\n";
    GPUShaderSource source;
    source.text = text;
    source.length = std::strlen(text);
    DevVertexShader* shader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(source, &shader), kGPU_OK);
    EXPECT_STREQ(NullGPUDevice::VertexShaderText(shader), text);

    // Describes a packed vertex: three floats fill bytes 0 to 11, the four-byte colour starts at
    // 12 and the texture coordinates at 16.
    GPUInputElement elements[3];
    elements[0].semanticName = "POSITION";
    elements[0].format = kFormat_R32G32B32_FLOAT;
    elements[1].semanticName = "COLOR";
    elements[1].format = kFormat_R8G8B8A8_UNORM;
    elements[1].alignedByteOffset = 12;
    elements[2].semanticName = "TEXCOORD";
    elements[2].format = kFormat_R32G32_FLOAT;
    elements[2].alignedByteOffset = 16;
    DevInputLayout* layout = nullptr;
    EXPECT_EQ(device->CreateInputLayout(elements, 2, shader, &layout), kGPU_E_INVALIDARG) << "TEXCOORD0 unfed";
    EXPECT_EQ(layout, nullptr);
    // The name matches but the index does not, so in_TEXCOORD0 still has no element feeding it
    // even though three are given.
    elements[2].semanticIndex = 1;
    EXPECT_EQ(device->CreateInputLayout(elements, 3, shader, &layout), kGPU_E_INVALIDARG) << "index 1 is not 0";
    elements[2].semanticIndex = 0;
    ASSERT_EQ(device->CreateInputLayout(elements, 3, shader, &layout), kGPU_OK);
    EXPECT_EQ(NullGPUDevice::LayoutElementCount(layout), 3);
    EXPECT_STREQ(NullGPUDevice::LayoutElement(layout, 2).semanticName, "TEXCOORD");
    EXPECT_EQ(NullGPUDevice::LayoutElement(layout, 2).alignedByteOffset, 16u);
    layout->Release();
    shader->Release();
}

TEST_F(NullDeviceTest, MultisampleSupportIsTwoFourAndEight) {
    struct Case {
        uint32_t samples;
        uint32_t levels;
    };
    for (uint32_t format : {kFormat_R8G8B8A8_UNORM, kFormat_D24_UNORM_S8_UINT}) {
        for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{4, 1}, Case{8, 1}, Case{16, 0}, Case{3, 0}}) {
            // Starts at 99 so that a 0 can only come from the call. An unsupported sample count is
            // not an error: the call succeeds and answers with zero levels.
            uint32_t levels = 99;
            EXPECT_EQ(device->CheckMultisampleQualityLevels(format, c.samples, &levels), kGPU_OK);
            EXPECT_EQ(levels, c.levels) << format << " x" << c.samples;
        }
    }
    // Narrows the counts of the depth format alone: 4 samples stop being offered there, while the
    // colour format must go on answering 1.
    device->SetSampleCounts(kFormat_D24_UNORM_S8_UINT, 0x03);
    uint32_t levels = 99;
    device->CheckMultisampleQualityLevels(kFormat_D24_UNORM_S8_UINT, 4, &levels);
    EXPECT_EQ(levels, 0u);
    device->CheckMultisampleQualityLevels(kFormat_R8G8B8A8_UNORM, 4, &levels);
    EXPECT_EQ(levels, 1u);
}

TEST_F(NullDeviceTest, SwapChainBackBufferAndResize) {
    EXPECT_EQ(device->Present(0, 0), kDXGI_ERROR_INVALID_CALL) << "no swap chain yet";
    ASSERT_EQ(device->CreateSwapChain(320, 200, false), kGPU_OK);
    DevTexture2D* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&back), kGPU_OK);
    EXPECT_EQ(NullGPUDevice::TextureDesc(back).width, 320u);
    EXPECT_EQ(NullGPUDevice::TextureDesc(back).format, static_cast<uint32_t>(kFormat_B8G8R8A8_UNORM));
    DevTargetView* view = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(back, &view), kGPU_OK);
    device->OMSetRenderTargets(1, &view, nullptr);
    // Held by the caller, a view and a binding: the buffers cannot be resized.
    EXPECT_EQ(device->ResizeBuffers(640, 400), kDXGI_ERROR_INVALID_CALL);
    // All three holders have to let go before the resize can succeed: this call drops the binding,
    // and the two releases drop the view and the caller's reference.
    device->OMSetRenderTargets(0, nullptr, nullptr);
    view->Release();
    back->Release();
    ASSERT_EQ(device->ResizeBuffers(640, 400), kGPU_OK);
    // The old pointer was released before the resize, so the back buffer has to be fetched again,
    // with a new reference to release.
    ASSERT_EQ(device->GetBackBuffer(&back), kGPU_OK);
    EXPECT_EQ(NullGPUDevice::TextureDesc(back).height, 400u);
    back->Release();

    EXPECT_EQ(device->Present(1, 0), kGPU_OK);
    device->SetPresentResult(kDXGI_ERROR_DEVICE_REMOVED);
    device->SetDeviceRemovedReason(kDXGI_ERROR_DEVICE_HUNG);
    EXPECT_EQ(device->Present(1, 0), kDXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(device->GetDeviceRemovedReason(), kDXGI_ERROR_DEVICE_HUNG);
    // Present was called three times. The forced failure counts along with the success, but the
    // first call, made before there was a swap chain, does not.
    EXPECT_EQ(device->PresentCount(), 2);

    device->SetFullscreenResult(kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE);
    EXPECT_EQ(device->SetFullscreenState(true), kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE);
    EXPECT_FALSE(device->Fullscreen());
    // The forced result applies to entering fullscreen only; leaving it succeeds while that result
    // is still set.
    EXPECT_EQ(device->SetFullscreenState(false), kGPU_OK);
}

TEST_F(NullDeviceTest, DisplayModeIsAFixedThirtyTwoBitModeUnlessSet) {
    GPUDisplayMode mode;
    ASSERT_TRUE(device->GetDisplayMode(&mode));
    EXPECT_EQ(mode.bitsPerPixel, 32);
    EXPECT_GT(mode.width, 0);
    device->SetDisplayMode(GPUDisplayMode{800, 600, 24, 75});
    ASSERT_TRUE(device->GetDisplayMode(&mode));
    EXPECT_EQ(mode.bitsPerPixel, 24);
    EXPECT_EQ(mode.refreshHz, 75);
    // The second argument set to false makes the query itself fail, whatever mode is passed along.
    device->SetDisplayMode(mode, false);
    EXPECT_FALSE(device->GetDisplayMode(&mode));
}

// The factory's fallbacks, as device creation walks them: hardware then WARP,
// the level list with 11_1 and then without it.
TEST(NullDeviceFactory, FollowsItsRules) {
    NullGPUDevice_ResetFactoryRules();
    // Ordered from highest to lowest, so withTop + 1 with a count of 6 is the same list without
    // 11_1.
    const uint32_t withTop[] = {kFeatureLevel_11_1, kFeatureLevel_11_0, kFeatureLevel_10_1, kFeatureLevel_10_0,
                                kFeatureLevel_9_3,  kFeatureLevel_9_2,  kFeatureLevel_9_1};
    struct Case {
        bool noHardware;
        bool refuse11_1;
        uint32_t highest;
        uint32_t driver;
        const uint32_t* levels;
        int32_t count;
        GPUResult result;
        uint32_t level;
    };
    // Refusing 11_1 rejects any list that contains it instead of moving on to 11_0, which is why
    // the third case passes the shorter list. A highest level of 10_0 skips the three entries
    // above it and takes the fourth. With no list at all the result is 11_0 even though 11_1 is
    // available.
    const Case cases[] = {
        {false, false, kFeatureLevel_11_1, kDriver_Hardware, withTop, 7, kGPU_OK, kFeatureLevel_11_1},
        {false, true, kFeatureLevel_11_1, kDriver_Hardware, withTop, 7, kGPU_E_INVALIDARG, 0},
        {false, true, kFeatureLevel_11_1, kDriver_Hardware, withTop + 1, 6, kGPU_OK, kFeatureLevel_11_0},
        {true, false, kFeatureLevel_11_1, kDriver_Hardware, withTop, 7, kGPU_E_FAIL, 0},
        {true, false, kFeatureLevel_11_1, kDriver_Warp, withTop, 7, kGPU_OK, kFeatureLevel_11_1},
        {false, false, kFeatureLevel_10_0, kDriver_Hardware, withTop, 7, kGPU_OK, kFeatureLevel_10_0},
        {false, false, kFeatureLevel_11_1, kDriver_Hardware, nullptr, 0, kGPU_OK, kFeatureLevel_11_0},
    };
    for (const Case& c : cases) {
        // All three rules are written on each turn, so no case inherits a setting from the one
        // before.
        NullGPUDevice_FactoryRules().hardwareUnavailable = c.noHardware;
        NullGPUDevice_FactoryRules().refuseLevel11_1 = c.refuse11_1;
        NullGPUDevice_FactoryRules().highestLevel = c.highest;
        IGPUDevice* device = reinterpret_cast<IGPUDevice*>(1);
        uint32_t level = 0;
        EXPECT_EQ(NullGPUDevice_Factory(c.driver, c.levels, c.count, &device, &level), c.result);
        if (c.result == kGPU_OK) {
            ASSERT_NE(device, nullptr);
            EXPECT_EQ(level, c.level);
            EXPECT_EQ(device->FeatureLevel(), c.level);
            EXPECT_EQ(device->DriverType(), c.driver);
            // The factory's last device is expected to be the one just made, and to read as null
            // once that device is deleted, so no dangling pointer is handed out.
            EXPECT_EQ(NullGPUDevice_Last(), device);
            delete device;
            EXPECT_EQ(NullGPUDevice_Last(), nullptr);
        } else {
            EXPECT_EQ(device, nullptr);
        }
    }
    // One call per case, refused ones included.
    EXPECT_EQ(NullGPUDevice_FactoryCalls(), 7);
    NullGPUDevice_ResetFactoryRules();
    EXPECT_EQ(NullGPUDevice_FactoryCalls(), 0);
}

TEST(NullDeviceFactory, DisplayModeRuleReachesNewDevices) {
    NullGPUDevice_ResetFactoryRules();
    // Set before the factory runs, as the rule is meant to shape the mode a new device starts
    // with. The call also passes null for the chosen level, which the factory accepts.
    NullGPUDevice_FactoryRules().displayMode = GPUDisplayMode{1024, 768, 16, 60};
    IGPUDevice* device = nullptr;
    ASSERT_EQ(NullGPUDevice_Factory(kDriver_Hardware, nullptr, 0, &device, nullptr), kGPU_OK);
    GPUDisplayMode mode;
    ASSERT_TRUE(device->GetDisplayMode(&mode));
    EXPECT_EQ(mode.bitsPerPixel, 16);
    delete device;
    // The rules are shared by the whole process, so the 16-bit mode is put away before another
    // test creates a device.
    NullGPUDevice_ResetFactoryRules();
}

}  // namespace test_null_device
