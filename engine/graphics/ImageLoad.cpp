// Run-time pictures: their bound, the decoder chains and the report of a
// failed decode.
#include "engine/graphics/ImageLoad.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/code/Console.h"
#include "engine/code/QuitSignal.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"

namespace {

// A share waiting for room: they are served oldest first.
struct Waiter {
    Waiter* next = nullptr;
};

struct Budget {
    std::mutex mutex;
    std::condition_variable room;
    int64_t capacity = kImageLoadSharedBytes;
    int64_t held = 0;
    int64_t peak = 0;
    int32_t waiting = 0;
    Waiter* first = nullptr;
    Waiter* last = nullptr;

    void Take(int64_t bytes) {
        held += bytes;
        peak = std::max(peak, held);
    }
    void Enqueue(Waiter* w) {
        if (last)
            last->next = w;
        else
            first = w;
        last = w;
        ++waiting;
    }
    void Dequeue(Waiter* w) {
        Waiter** link = &first;
        Waiter* before = nullptr;
        while (*link && *link != w) {
            before = *link;
            link = &(*link)->next;
        }
        if (!*link) return;
        *link = w->next;
        if (last == w) last = before;
        --waiting;
    }
};
Budget g_budget;

// How often a waiting share looks at its abort flag, which no one signals:
// a shut-down sets it and joins the thread.
constexpr std::chrono::milliseconds kAbortLook{10};

// A decode that failed on bytes of its kind, not for the image's size or the
// memory: the next decoder of a file's chain may still take the bytes.
bool EndsChain(const DecodedImage& image) { return image.error != ImageDecodeError::kCorrupt; }

ImageLoadResult FromDecoder(const DecodedImage& image) {
    ImageLoadResult result;
    result.image = image;
    return result;
}

ImageLoadResult FromPng(const uint8_t* bytes, int32_t count, const ImageDecodeLimits& limits) {
    ImageLoadResult result;
    result.image = PNG_DecodeWithin(bytes, count, limits, &result.png);
    return result;
}

// The bytes by the decoder of one kind; no image for none.
ImageLoadResult DecodeAs(ImageSignature kind, const uint8_t* bytes, int32_t count, const ImageDecodeLimits& limits) {
    switch (kind) {
        case ImageSignature::kJpeg: return FromDecoder(JPEG_DecodeWithin(bytes, count, limits));
        case ImageSignature::kGif: return FromDecoder(GIF_DecodeWithin(bytes, count, limits));
        case ImageSignature::kPng: return FromPng(bytes, count, limits);
        case ImageSignature::kNone: break;
    }
    return ImageLoadResult{};
}

}  // namespace

ImageDecodeError ImageLoadShare::Hold(int64_t bytes, bool wait, const std::atomic<bool>* abort) {
    std::unique_lock<std::mutex> lock(g_budget.mutex);
    if (m_bytes > 0) {
        g_budget.held -= m_bytes;
        m_bytes = 0;
        g_budget.room.notify_all();
    }
    if (bytes <= 0) return ImageDecodeError::kNone;
    if (bytes > g_budget.capacity) return ImageDecodeError::kNoRoom;
    // Without waiting, room is room; a waiting share also lets the older ones go first.
    const bool fits = g_budget.held + bytes <= g_budget.capacity;
    if (fits && (!wait || !g_budget.first)) {
        g_budget.Take(bytes);
        m_bytes = bytes;
        return ImageDecodeError::kNone;
    }
    if (!wait) return ImageDecodeError::kNoRoom;
    Waiter me;
    g_budget.Enqueue(&me);
    while (g_budget.first != &me || g_budget.held + bytes > g_budget.capacity) {
        if (abort && abort->load(std::memory_order_relaxed)) {
            g_budget.Dequeue(&me);
            g_budget.room.notify_all();
            return ImageDecodeError::kAborted;
        }
        g_budget.room.wait_for(lock, kAbortLook);
    }
    g_budget.Dequeue(&me);
    g_budget.Take(bytes);
    m_bytes = bytes;
    // The next in line may fit beside it.
    g_budget.room.notify_all();
    return ImageDecodeError::kNone;
}

void ImageLoadShare::Release() {
    std::lock_guard<std::mutex> lock(g_budget.mutex);
    if (m_bytes <= 0) return;
    g_budget.held -= m_bytes;
    m_bytes = 0;
    g_budget.room.notify_all();
}

int64_t ImageLoadBudget_HeldBytes() {
    std::lock_guard<std::mutex> lock(g_budget.mutex);
    return g_budget.held;
}

int64_t ImageLoadBudget_PeakBytes() {
    std::lock_guard<std::mutex> lock(g_budget.mutex);
    return g_budget.peak;
}

void ImageLoadBudget_ResetPeak() {
    std::lock_guard<std::mutex> lock(g_budget.mutex);
    g_budget.peak = g_budget.held;
}

int32_t ImageLoadBudget_Waiting() {
    std::lock_guard<std::mutex> lock(g_budget.mutex);
    return g_budget.waiting;
}

int64_t ImageLoadBudget_Capacity() {
    std::lock_guard<std::mutex> lock(g_budget.mutex);
    return g_budget.capacity;
}

void ImageLoadBudget_SetCapacity(int64_t bytes) {
    std::lock_guard<std::mutex> lock(g_budget.mutex);
    g_budget.capacity = bytes > 0 ? bytes : kImageLoadSharedBytes;
    g_budget.room.notify_all();
}

int64_t ImageLoad_TextureBytes(int64_t width, int64_t height, int64_t maxSide) {
    // The texture's record and its slot beside the pixels.
    constexpr int64_t kRecordBytes = 512;
    return Texture_PixelBlockBytes(width, height, maxSide) + kRecordBytes;
}

ImageLoadPicture::~ImageLoadPicture() {
    if (decode.image.pixels) MM_FREE(decode.image.pixels);
}

ImageDecodeError ImageLoadPicture::Admit(int32_t width, int32_t height, int64_t decoderBytes) {
    return share.Hold(NeedFor(width, height, decoderBytes), waitForRoom, abort);
}

ImageDecodeLimits ImageLoadPicture::DecodeLimits() {
    ImageDecodeLimits decodeLimits = limits;
    // On the game's own thread the decode gives up at a quit signal, a
    // close of the window or the game's end.
    decodeLimits.abort = abort ? abort : &g_QuitSignalled;
    if (!abort) decodeLimits.quitAsked = g_QuitAskedProbe.load(std::memory_order_relaxed);
    decodeLimits.admission = this;
    return decodeLimits;
}

ImageDecodeLimits ImageLoad_Limits(int32_t frames) {
    // Before a device exists, the largest texture any device makes.
    const int64_t side = Texture_MaxSize() > 0 ? Texture_MaxSize() : kReadPngMaxSide;
    ImageDecodeLimits limits;
    limits.maxWidth = side * (frames > 1 ? frames : 1);
    limits.maxHeight = side;
    limits.maxPixels = kImageLoadPictureBytes / 4;
    return limits;
}

ImageSignature ImageLoad_Signature(const uint8_t* bytes, int32_t count) {
    if (!bytes) return ImageSignature::kNone;
    if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageSignature::kJpeg;
    if (count >= 4 && std::memcmp(bytes, "GIF8", 4) == 0) return ImageSignature::kGif;
    if (count >= 4 && bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0) return ImageSignature::kPng;
    return ImageSignature::kNone;
}

ImageLoadResult ImageLoad_Decode(const uint8_t* bytes, int32_t count, ImageLoadChain chain,
                                 const ImageDecodeLimits& limits) {
    // Once the game is quitting no decode starts.
    if (ImageDecode_QuitBefore(limits)) {
        ImageLoadResult quitting;
        quitting.image.error = ImageDecodeError::kAborted;
        return quitting;
    }
    const ImageSignature signature = ImageLoad_Signature(bytes, count);
    switch (chain) {
        case ImageLoadChain::kJpeg: return DecodeAs(ImageSignature::kJpeg, bytes, count, limits);
        case ImageLoadChain::kGif: return DecodeAs(ImageSignature::kGif, bytes, count, limits);
        case ImageLoadChain::kPng: return DecodeAs(ImageSignature::kPng, bytes, count, limits);
        case ImageLoadChain::kSignature: return DecodeAs(signature, bytes, count, limits);
        case ImageLoadChain::kFile: break;
    }
    if (signature == ImageSignature::kJpeg || signature == ImageSignature::kGif) {
        const ImageLoadResult result = DecodeAs(signature, bytes, count, limits);
        if (result.image.pixels || EndsChain(result.image)) return result;
    }
    if (!bytes || count <= 0) return ImageLoadResult{};
    return FromPng(bytes, count, limits);
}

void ImageLoad_Report(const ImageLoadResult& result, const ImageDecodeLimits& limits) {
    const DecodedImage& image = result.image;
    // The PNG reader's lines name a damaged file; a refusal is named by what refused it.
    if (image.error == ImageDecodeError::kCorrupt) ReadPNG_ReportFailure(result.png);
    if (image.error == ImageDecodeError::kTooLarge && image.scansTooLarge && image.scanCount.beforeFrame) {
        const JpegScanCount& n = image.scanCount;
        Console_Debug()->Output("The %lld markers and %lld bytes before a JPEG's frame ask %lld units of work, more "
                                "than the %lld any file may ask before its size is known: too much to load\n",
                                static_cast<long long>(n.markers), static_cast<long long>(n.bytes),
                                static_cast<long long>(n.work), static_cast<long long>(kJpegWorkFloor));
    } else if (image.error == ImageDecodeError::kTooLarge && image.scansTooLarge) {
        // Counted up to where the work passed the allowance; or where the
        // work beside its blocks' decoding, or its own blocks' decoding (but
        // its padding blocks', with the scans' set-up), passed what that may ask.
        const JpegScanCount& n = image.scanCount;
        const bool whole = n.work > n.allowance;
        const bool beside = !whole && n.work - n.blockWork > n.besideAllowance;
        const int64_t work =
            whole ? n.work : beside ? n.work - n.blockWork : n.blockWork - n.paddingWork + n.setUpWork;
        const int64_t bound = whole ? n.allowance : beside ? n.besideAllowance : n.ownAllowance;
        Console_Debug()->Output("The %d scans, %lld markers and %lld bytes of a JPEG of %d x %d ask %lld units of work "
                                "together, more than the %lld its %lld blocks allow: too much to load\n",
                                n.scans, static_cast<long long>(n.markers), static_cast<long long>(n.bytes),
                                image.width, image.height, static_cast<long long>(work), static_cast<long long>(bound),
                                static_cast<long long>(n.pictureBlocks));
    } else if (image.error == ImageDecodeError::kTooLarge && image.imagesTooLarge) {
        Console_Debug()->Output("The images of a GIF of %d x %d hold more than %lld pixels together: too large to load\n",
                                image.width, image.height, static_cast<long long>(limits.maxPixels));
    } else if (image.error == ImageDecodeError::kTooLarge) {
        Console_Debug()->Output("Image of %d x %d is too large to load (at most %lld x %lld, and %lld pixels)\n",
            image.width, image.height, static_cast<long long>(limits.maxWidth),
            static_cast<long long>(limits.maxHeight), static_cast<long long>(limits.maxPixels));
    } else if (image.error == ImageDecodeError::kOutOfMemory) {
        Console_Debug()->Output("Not enough memory to decode an image of %d x %d\n", image.width, image.height);
    } else if (image.error == ImageDecodeError::kNoRoom) {
        Console_Debug()->Output("No room to load an image of %d x %d beside the pictures already loading\n",
                                image.width, image.height);
    }
}

namespace {

// On the game's own thread: a quit signal, a close of the window waiting
// or the game's end asked.
bool GameQuitting() {
    ImageDecodeLimits quit;
    quit.abort = &g_QuitSignalled;
    quit.quitAsked = g_QuitAskedProbe.load(std::memory_order_relaxed);
    return ImageDecode_QuitBefore(quit);
}

}  // namespace

bool ImageLoad_ReadFile(ByteStream& stream, const char* name) {
    // Once the game is quitting no file is read, and a read under way
    // gives up at its next step.
    if (GameQuitting()) return false;
    int64_t size = 0;
    switch (stream.LoadFileWithin(name, kImageLoadFileBytes, &size, GameQuitting)) {
        case ByteStream::FileLoad::kLoaded: return true;
        case ByteStream::FileLoad::kMissing:
        case ByteStream::FileLoad::kGaveUp: return false;
        case ByteStream::FileLoad::kTooLarge:
            Console_Debug()->Output("Image file %s of %lld bytes is too large to load (at most %lld bytes)\n",
                                    name ? name : "", static_cast<long long>(size),
                                    static_cast<long long>(kImageLoadFileBytes));
            return false;
        case ByteStream::FileLoad::kNoMemory:
            Console_Debug()->Output("Not enough memory to read the image file %s of %lld bytes\n", name ? name : "",
                                    static_cast<long long>(size));
            return false;
    }
    return false;
}
