// The pictures that sprites and backgrounds load at run time (sprite_add,
// background_add and their replaces, from a file or a server's address).
//
// Such a picture is outside input: it is decoded within a bound that fits
// the texture device and a memory budget, and every block of its decode may
// fail, so an image too large or a memory that runs short fails the load and
// never ends the process. The decode shares nothing and prints nothing, so a
// download's runs on the download's own thread; what it found is printed
// afterwards, on the main thread.
//
// Every picture under way, from its decode to its slot's fill, holds a share
// of one budget for all of them: the blocks its decode, its frames and its
// fill will take at most, reserved once its size is known and before any of
// them is made. A download's decode waits for room on its own thread,
// holding no share meanwhile; a load on the main thread never waits (no
// frame does), it fails when there is no room.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/graphics/ImageDecoders.h"
#include "engine/graphics/PngFile.h"

// The most decoded bytes a loaded picture may take (4 bytes a pixel): 64 MiB,
// a picture of 4096 x 4096.
inline constexpr int64_t kImageLoadPictureBytes = int64_t{64} << 20;
// The budget every picture under way shares: six times a picture at the
// bound's decoded bytes, room for the largest fill a picture within the
// bound can need (its frames, textures rounded up to powers of two,
// collision masks). A picture at the bound holds its decoded block and its
// texture, so two such pictures are under way at once.
inline constexpr int64_t kImageLoadSharedBytes = 6 * kImageLoadPictureBytes;
// The largest image file a load reads: a PNG at the bound stored without
// compression (4096 rows of 1 + 16384 bytes and its chunks' framing) fits;
// a larger file is refused unread.
inline constexpr int64_t kImageLoadFileBytes = kImageLoadPictureBytes + (int64_t{1} << 20);

// A picture's share of the budget, held until it is released or destroyed.
class ImageLoadShare {
public:
    ImageLoadShare() = default;
    ~ImageLoadShare() { Release(); }
    ImageLoadShare(const ImageLoadShare&) = delete;
    ImageLoadShare& operator=(const ImageLoadShare&) = delete;

    // Holds `bytes` in place of what it held. kNone when the room is there;
    // else kNoRoom at once without `wait`, or, with it, after waiting for
    // room holding nothing: kNone once there is room, kAborted soon after
    // the abort flag reads true. More than the whole budget is kNoRoom at once.
    ImageDecodeError Hold(int64_t bytes, bool wait, const std::atomic<bool>* abort);
    void Release();
    int64_t Bytes() const { return m_bytes; }

private:
    int64_t m_bytes = 0;
};

// Test seams: the bytes the shares hold now, the most they held since the
// last reset, the shares waiting for room; the budget's size (a test may
// set another; 0 puts kImageLoadSharedBytes back).
int64_t ImageLoadBudget_HeldBytes();
int64_t ImageLoadBudget_PeakBytes();
void ImageLoadBudget_ResetPeak();
int32_t ImageLoadBudget_Waiting();
int64_t ImageLoadBudget_Capacity();
void ImageLoadBudget_SetCapacity(int64_t bytes);

// What a texture made for an image of that size takes on a device whose
// largest side is maxSide: its pixel block (Texture_PixelBlockBytes) and its
// record.
int64_t ImageLoad_TextureBytes(int64_t width, int64_t height, int64_t maxSide);

// The bound of a picture of `frames` frames side by side (below 1: one): each
// frame (the width / frames) and the height at most the texture device's
// largest side, and at most the budget's pixels in all. Main thread: it asks
// the device.
ImageDecodeLimits ImageLoad_Limits(int32_t frames);

// The image kinds told by the first bytes.
enum class ImageSignature : uint8_t { kNone, kJpeg, kGif, kPng };
ImageSignature ImageLoad_Signature(const uint8_t* bytes, int32_t count);

// Which decoders a picture's bytes go to.
enum class ImageLoadChain : uint8_t {
    kFile,       // JPEG, then GIF, by their signatures, then PNG for bytes that did not decode
    kSignature,  // only the one the signature names; bytes without one are no image
    kJpeg,       // that decoder alone, whatever the bytes
    kGif,
    kPng,
};

struct ImageLoadResult {
    DecodedImage image;  // the pixels (the caller's), or why there are none
    PngReadFailure png = PngReadFailure::kNone;  // what the PNG reader found, when it was tried
};
// Any thread. An image of a kind that is too large, or whose blocks could not
// be had, ends the chain: no other decoder is tried on it. Limits that say
// the game is quitting before it starts start no decoder (kAborted).
ImageLoadResult ImageLoad_Decode(const uint8_t* bytes, int32_t count, ImageLoadChain chain,
                                 const ImageDecodeLimits& limits);

// What a picture made ready for a sprite's or a background's slot holds
// besides its image: the bound, set before it is prepared (on the main
// thread, which knows the device), whether its decode may wait for room and
// its abort flag, what its decode found and its share of the budget, which
// it holds until it is filled into its slot or dropped. Pixels still held go
// with it.
struct ImageLoadPicture : ImageDecodeAdmission {
    ImageLoadPicture() = default;
    ~ImageLoadPicture() override;
    ImageLoadPicture(const ImageLoadPicture&) = delete;
    ImageLoadPicture& operator=(const ImageLoadPicture&) = delete;

    // The bytes a picture of that decoded size takes at most, from its
    // decode (whose decoder takes decoderBytes beside the block) to the end
    // of its fill.
    virtual int64_t NeedFor(int32_t width, int32_t height, int64_t decoderBytes) const = 0;
    // Holds NeedFor's bytes of the budget.
    ImageDecodeError Admit(int32_t width, int32_t height, int64_t decoderBytes) override;
    // The limits a decode of it keeps to: the bound, its abort flag (without
    // one, as on the game's own thread, the quit signal's: g_QuitSignalled,
    // and the runner's probe of a close or the game's end: g_QuitAskedProbe),
    // and this picture as its admission.
    ImageDecodeLimits DecodeLimits();

    ImageDecodeLimits limits;
    bool waitForRoom = false;  // a worker's decode: it may wait for room
    const std::atomic<bool>* abort = nullptr;
    ImageLoadResult decode;
    ImageLoadShare share;
};

// Main thread: the debug-console lines of a decode that failed: the PNG
// reader's own for a file it found damaged, and for a picture past the
// bound (its size, a GIF's images or a JPEG's scans), out of memory or
// without room in the budget only a line that says so.
void ImageLoad_Report(const ImageLoadResult& result, const ImageDecodeLimits& limits);
class ByteStream;
// Main thread: the image file `name` (the save area's, else the bundle's)
// into the stream, in a block that may fail; a file past
// kImageLoadFileBytes is refused before any of it is read. False when it is
// not read, with a debug-console line for one too large or out of memory.
// Once the game is quitting (a quit signal, a close of the window waiting,
// game_end) no file is read, and a read under way gives up at its next
// step (a block of 1 MiB), with no line.
bool ImageLoad_ReadFile(ByteStream& stream, const char* name);
