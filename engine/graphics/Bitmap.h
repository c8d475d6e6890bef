// Images in memory: TBitmap, a device-independent bitmap laid out like a BMP
// file without its signature; BitmapLoader, a one-frame source of them; and
// CBitmap32, the 32-bit image sprites and backgrounds keep (pixel words
// 0xAARRGGBB, rows top to bottom).
#pragma once

#include <cstddef>
#include <cstdint>

class ByteStream;

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void LoadFromStream(ByteStream* stream) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() = 0;
    virtual uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* stride) = 0;
    virtual void Unlock() = 0;
    virtual void Assign(IBitmap* other) = 0;
    virtual void Release() = 0;
    virtual uint32_t GetFlags() = 0;
    virtual void Attach(uint8_t* block, int32_t blockSize) = 0;
};

// Block layout (offsets within the block): 0 file size, 4 reserved, 8 pixel
// offset counted from the file start, 12.. the 40-byte info header (width at
// 16, height at 20, planes at 24, bits at 26, compression at 28), then for
// 8-bit images the colour table, then the pixels.
class TBitmap final : public IBitmap {
public:
    static constexpr int32_t kHeaderBytes = 52;  // pixel offset of blocks made here

    ~TBitmap() override;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    void LoadFromStream(ByteStream* stream) override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() override { return m_format; }
    uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* stride) override;
    void Unlock() override {}
    void Assign(IBitmap* other) override;
    void Release() override;
    uint32_t GetFlags() override { return m_flags; }
    void Attach(uint8_t* block, int32_t blockSize) override;

    uint8_t* GetBlock() const { return m_block; }
    int32_t GetBlockSize() const { return m_blockSize; }
    int32_t GetStride() const { return m_stride; }
    int32_t GetChangeCount() const { return m_changes; }

private:
    void ReadBmp(ByteStream* stream);
    void RecomputeStride();

    uint8_t* m_block = nullptr;
    uint32_t m_flags = 0;
    uint8_t* m_pixels = nullptr;
    int32_t m_blockSize = 0;
    int32_t m_format = 7;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    int32_t m_changes = -1;
};

TBitmap* TBitmap_Create();
// Format by bits per pixel: 1 → 1, 4 → 2, 8 → 3, 15 → 4, 16 → 5, 24 → 6, else 7.
int32_t TBitmap_FormatFromBits(int32_t bits);

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsAnimated() = 0;
    virtual int32_t GetFrameCount() = 0;
    virtual IBitmap* GetFrame(int32_t index) = 0;
};

class BitmapLoader final : public IBitmapLoader {
public:
    ~BitmapLoader() override;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    bool IsAnimated() override { return false; }
    int32_t GetFrameCount() override { return m_frameCount; }
    // A new TBitmap holding a copy of the block; null past the frame count.
    IBitmap* GetFrame(int32_t index) override;

private:
    friend BitmapLoader* BitmapLoader_Create(const uint32_t*, int32_t, int32_t);
    uint8_t* m_block = nullptr;
    int32_t m_blockSize = 0;
    int32_t m_frameCount = 0;
    uint32_t m_flags = 1;
};

// A 32-bit block holding a copy of the pixels; null for a size not above 0 or
// one too large for a block.
BitmapLoader* BitmapLoader_Create(const uint32_t* pixels, int32_t width, int32_t height);

class CBitmap32 {
public:
    CBitmap32() = default;  // invalid
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Each returns a new bitmap (null only when memory runs out).
    static CBitmap32* CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind);
    static CBitmap32* FromTBitmapRaw(TBitmap* bitmap, bool removeBackground, bool smooth);
    static CBitmap32* FromTBitmap(TBitmap* bitmap, bool removeBackground, bool smooth);
    static CBitmap32* FromBitmapInterface(IBitmap* bitmap, bool removeBackground, bool smooth);
    static CBitmap32* Copy(const CBitmap32* other);
    static CBitmap32* CopyRect(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height);
    // For pictures loaded at run time, whose sizes come from outside: null,
    // never the end of the process, when memory runs out. The words as
    // pixels (alpha made opaque unless kept), then, with removeBackground,
    // the background colour removed and the edges smoothed when asked.
    static CBitmap32* LoadWords(const uint32_t* words, int32_t width, int32_t height, bool keepAlpha,
                                bool removeBackground, bool smooth);
    // The same without a copy: the bitmap takes the memory-manager block of
    // width x height words as its pixels and converts them in place. Null,
    // the block still the caller's, when the bitmap cannot be had.
    static CBitmap32* Adopt(uint32_t* words, int32_t width, int32_t height, bool keepAlpha, bool removeBackground,
                            bool smooth);
    // CopyRect's rectangle (inside the source), or null.
    static CBitmap32* LoadRect(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height);
    // An empty (invalid) bitmap, or null when memory runs out.
    static CBitmap32* TryNew();

    void TakeFrom(const CBitmap32* other);
    TBitmap* ToTBitmap() const;
    void GetOpaqueBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
    void RemoveBackground();
    void BleedColours();
    void SmoothEdges();
    void SetAlphaFromBitmap(const CBitmap32* other);
    void Resize(int32_t width, int32_t height);

    bool IsValid() const { return m_valid; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint32_t* GetPixels() const { return m_pixels; }
    int32_t GetByteSize() const { return m_byteSize; }

private:
    // Invalid when the size cannot be held, and with mayFail when memory runs
    // out (else that ends the process).
    bool Allocate(int32_t width, int32_t height, bool mayFail = false);
    bool CopyRectFrom(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height, bool mayFail);
    void Free();
    void AfterLoad(bool removeBackground, bool smooth);

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_byteSize = 0;
    uint32_t* m_pixels = nullptr;
};

// Halves a width x height block of 0xAARRGGBB words in place: each target
// pixel is the per-channel mean of a 2 x 2 block (sums shifted right by 2).
void Bitmap_HalveBox(uint32_t* pixels, int32_t* width, int32_t* height);
