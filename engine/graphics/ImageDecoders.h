// The JPEG and GIF decoders behind loading sprites from image files.
//
// Image files come from the player's save area, the game bundle or a server
// and are not trusted: a corrupt or hostile file gives null, never a crash,
// an exit or a read outside the bytes given. Both decoders return a new block
// of width x height pixels of 4 bytes each (red, green, blue, alpha; rows top
// to bottom, packed, so red is the lowest byte of a little-endian 32-bit
// pixel) from the memory manager; the caller frees it with MM_FREE. On
// failure the sizes are set to 0.
#pragma once

#include <atomic>
#include <cstdint>

// Default most pixels a decoded image may have: as many as the largest
// texture any device makes (16384 x 16384, 1 GiB of RGBA).
constexpr int64_t kImageDecodeDefaultPixelLimit = int64_t{16384} * 16384;

// The most pixels (width x height, counted in 64 bits) an image may have to
// be decoded by JPEG_Decode and GIF_DecodeFirstImage; a larger one fails
// before anything is sized for it. A limit below 1 is taken as 1.
void ImageDecode_SetPixelLimit(int64_t pixels);
int64_t ImageDecode_PixelLimit();

enum class ImageDecodeError : uint8_t {
    kNone,
    kCorrupt,      // not an image of the kind, or its data is damaged
    kTooLarge,     // past the limits: nothing was sized for its pixels
    kOutOfMemory,  // a block could not be had
    kNoRoom,       // the admission found no room for it (the pictures under way hold it)
    kAborted,      // the abort flag read true: the decode gave up
};

// Asked once a decode knows the image's size, within the limits, and before
// any block is sized for it, with the bytes the decoder itself will take
// beside its pixel block: kNone lets the decode go on, anything else ends
// it with that error. A decode that goes on to another kind's decoder asks
// again for that one's size.
class ImageDecodeAdmission {
public:
    virtual ~ImageDecodeAdmission() = default;
    virtual ImageDecodeError Admit(int32_t width, int32_t height, int64_t decoderBytes) = 0;
};

// What a decode may produce: an image wider, higher or of more pixels fails
// before any block is sized for it. A GIF's images count together against
// the pixels: every image of the file is read, though only the first is
// kept. A decode reads the abort flag, and asks quitAsked, when they are
// given, at each row (and each input step of a progressive JPEG), and gives
// up at the first step where either says so.
struct ImageDecodeLimits {
    int64_t maxWidth = INT64_MAX;
    int64_t maxHeight = INT64_MAX;
    int64_t maxPixels = kImageDecodeDefaultPixelLimit;
    const std::atomic<bool>* abort = nullptr;
    bool (*quitAsked)() = nullptr;  // on the game's own thread: a close or the game's end asked
    ImageDecodeAdmission* admission = nullptr;
};
bool ImageDecode_Within(const ImageDecodeLimits& limits, int64_t width, int64_t height);
// Each step at which a decode reads its abort flag: true once it reads true
// or quitAsked says so.
bool ImageDecode_Aborted(const ImageDecodeLimits& limits);
// The same, outside any decode's steps (the progress hook is not called):
// a load asks it before it starts one.
bool ImageDecode_QuitBefore(const ImageDecodeLimits& limits);
// Test seam: called on the decoding thread at each of those steps, before
// the flag is read (null: nothing is called). Set while no decode runs.
void ImageDecode_SetProgressHook(void (*hook)());

// A JPEG's work, as its markers give it before libjpeg reads them
// (JpegScans.h): each scan asks the decoder's work on the blocks its data
// codes, by its kind and band, with its own set-up, rows and tables; every
// marker, table and byte the decoder reads asks its own. Together they may
// ask at most this much for each of the picture's own blocks (an
// interleaved scan's padding blocks at the edges, which a usual encoder
// codes flat, what its scans ask of them: a sequential scan's, or in a
// progressive frame its DC scans'), with a share for each row of the
// frame's MCUs and the floor beside, as little as libjpeg's own files let
// them be: a Huffman-coded frame's (libjpeg's densest, a picture 16 high of
// noise at quality 100 in progressive scans with a restart after every
// block, asks 1,502 a block); a strip's, a picture a pixel high or wide,
// or a component a sample high, whose usual encoder fills each block with
// copies of its line (but each component's first block), a progressive
// frame's (a picture a pixel wide the more: each of its blocks stands in
// a row of MCUs of its own) and a sequential one's; an arithmetic-coded
// frame's, whose decoder takes up to about seventeen times as long on a
// block, a sequential one's and a progressive one's. Of it, the decoding
// of the picture's own blocks, with each scan's set-up and the tables it
// builds (which count beside them too), may ask what they allow without
// the padding (a strip's blocks, and those of a component's last row or
// column that hold one line of samples past its whole blocks, a
// progressive frame's or what a sequential scan asks), and the work beside
// the blocks' decoding what each own block may ask beside its decoding (a
// strip's or such a line's block what libjpeg's markers, bytes and
// restarts of one ask, an arithmetic-coded frame's the more: its restarts
// reset its statistics) and the rows, with a floor of its own in an
// arithmetic-coded frame (its decoder builds no Huffman tables). The floor
// is the small fixed cost any file may have beside its blocks (its tables,
// its scans' set-up, its markers): libjpeg's own tiny files of four
// components in progressive scans ask up to 99% of it with their blocks
// and rows. What comes before the frame, where no size is known yet, may
// ask at most the floor.
inline constexpr int64_t kJpegWorkPerBlock = 1680;
inline constexpr int64_t kJpegBesideWorkPerBlock = 512;
inline constexpr int64_t kJpegLineWorkPerBlock = 524;
inline constexpr int64_t kJpegLineProgressiveWorkPerBlock = 600;
inline constexpr int64_t kJpegColumnProgressiveWorkPerBlock = 640;
inline constexpr int64_t kJpegLineProgressiveBlocksWorkPerBlock = 440;
inline constexpr int64_t kJpegLineBesideWorkPerBlock = 176;
inline constexpr int64_t kJpegArithmeticLineBesideWorkPerBlock = 352;
inline constexpr int64_t kJpegProgressivePaddingWorkPerBlock = 64;
inline constexpr int64_t kJpegArithmeticWorkPerBlock = 7424;
inline constexpr int64_t kJpegArithmeticProgressiveWorkPerBlock = 6976;
inline constexpr int64_t kJpegWorkFloor = 8832;
inline constexpr int64_t kJpegArithmeticBesideFloor = 3584;
// Plain data (a decode's job is cleared as bytes).
struct JpegScanCount {
    int32_t scans;          // the scans walked
    int64_t markers;        // the markers the decoder's marker reader meets
    int64_t bytes;          // the bytes it reads (not those of segments it skips)
    int64_t work;           // what all of it asks together
    int64_t allowance;      // what the picture's blocks and the floor allow
    int64_t pictureBlocks;  // the picture's, as a usual encoder's scans code them (JpegScans.cpp)
    int64_t paddingBlocks;  // of them, the padding an interleaved scan codes at the edges
    int64_t blockWork;      // of the work, the decoding of the scans' blocks
    int64_t blockCredit;    // of their bands' decoding, what their data's bits leave unasked (JpegScans.cpp)
    int64_t besideAllowance;  // what the work beside that may ask: the allowance at the Huffman-coded rate
    int64_t paddingWork;    // of the blocks' decoding, the padding blocks'
    int64_t ownAllowance;   // what the blocks' decoding but that may ask: the allowance but the padding's
    int64_t setUpWork;      // of the work beside them, the scans' set-up and tables, which the own counts too
    bool beforeFrame;       // the work passed the floor before the frame: no size was known
};
// The admission's answer for an image of that size (kNone without one);
// kAborted once the abort flag reads true.
ImageDecodeError ImageDecode_Admit(const ImageDecodeLimits& limits, int32_t width, int32_t height,
                                   int64_t decoderBytes);

// Test seam: the work the decoders did, summed over every decode (any
// thread) since the last reset: the GIF images whose descriptions were read
// and the pixels of theirs decoded, the rows the PNG and JPEG readers
// decoded, the bytes the PNG reader took from its input and the bytes
// libpng asked for itself, and the scans the JPEG decoder began.
struct ImageDecodeWork {
    int64_t gifImages = 0;
    int64_t gifPixels = 0;
    int64_t pngRows = 0;
    int64_t pngBytesRead = 0;
    int64_t pngLibraryBytes = 0;
    int64_t jpegRows = 0;
    int64_t jpegScans = 0;
};
ImageDecodeWork ImageDecode_Work();
void ImageDecode_ResetWork();
// The decoders' own count.
void ImageDecode_CountWork(const ImageDecodeWork& more);

// The result of the decoders below. Their blocks come from the memory
// manager in the form that may fail (MM_TRY_ALLOC), so running out of memory
// fails the decode instead of ending the process; they share no state and
// print nothing, so they run on any thread.
struct DecodedImage {
    uint8_t* pixels = nullptr;  // width x height RGBA pixels as above; the caller frees it with MM_FREE
    int32_t width = 0;          // the image's own size: also set when it was too large
    int32_t height = 0;
    ImageDecodeError error = ImageDecodeError::kCorrupt;
    // Too large for the pixels its images hold together (a GIF), not for its own size.
    bool imagesTooLarge = false;
    // Too much work for its scans together (a JPEG), counted in scanCount.
    bool scansTooLarge = false;
    JpegScanCount scanCount{};
};
DecodedImage JPEG_DecodeWithin(const uint8_t* bytes, int32_t count, const ImageDecodeLimits& limits);
DecodedImage GIF_DecodeWithin(const uint8_t* bytes, int32_t count, const ImageDecodeLimits& limits);

// Decodes a baseline or progressive JPEG. Its markers and scans are walked
// before libjpeg reads them: a file whose scans, markers, tables and bytes
// together ask more work than the picture's blocks and the floor allow
// (before the frame, than the floor) fails as too large, the walk stopping
// where its work passed; a frame larger than the limits fails at its header;
// and a scan header or a marker the decoder would stop on when it came to
// it fails the file as damaged, before the scans ahead of it cost their
// work. The file is handed to libjpeg in slices of 64 KiB, and the decode
// looks for a quit between them and between its steps.
// Grey images give R = G = B, colour images their RGB; four-component
// (CMYK, or YCCK taken to CMYK) images the colour their inks print: with an
// APP14 marker, whose files hold the inks inverted, R = C x K / 255 (and G,
// B of M, Y), else R = (255 - C) x (255 - K) / 255, rounded; all opaque.
// Images of any other component count fail.
uint8_t* JPEG_Decode(const uint8_t* bytes, int32_t count, int32_t* width, int32_t* height);

// Decodes the first image of a GIF file at the size of its logical screen.
// The whole file is read: a corrupt later block fails the decode too, and so
// do images that together pass the pixel limit. The
// image's own colour map is used when it has one, else the global one; with
// neither every pixel is transparent black. The transparent colour index
// comes from the graphics-control extension before the first image (when its
// flag bit is set) and gives alpha 0; every other index gives alpha 255 and
// the map's colour, or black when the index lies past the map. The image is
// placed at its offset inside the screen; screen pixels it does not cover are
// transparent black, and any part of it outside the screen is dropped.
uint8_t* GIF_DecodeFirstImage(const uint8_t* bytes, int32_t count, int32_t* width, int32_t* height);
