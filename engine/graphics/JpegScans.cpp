// The markers and scans of a JPEG walked as libjpeg's marker reader, input
// controller and entropy decoders will meet them, before libjpeg reads them.
#include "engine/graphics/JpegScans.h"

#include <algorithm>
#include <cstring>

namespace {

// The work of a block in a scan of each kind, in units of about a nanosecond of
// the decoder's time on the worst data of that kind (random bits, every
// coefficient of the band coded), measured on the decoder itself: a
// sequential scan decodes all 64 coefficients of a block; a progressive
// one the coefficients of its band; a DC scan's block costs its symbol and
// the call around it; a restart marker its reading. Each progressive
// block costs its decoder's call for it besides, whatever its data codes:
// measured with scans of 256 x 256 and 4096 x 9 repeated, a DC scan 22 ns
// a block, a DC refinement 13, an AC scan that codes no coefficient (one
// run of empty blocks) 8, a refinement of one coefficient that refines
// none 11.
struct Weights {
    int64_t sequential;  // a block of a sequential scan
    int64_t dcFirst;     // a block of a DC scan
    int64_t dcRefine;    // a block of a DC refinement
    int64_t acFirstBlock, acFirstCoefficient;
    int64_t acRefineBlock, acRefineCoefficient;
};
constexpr Weights kHuffman = {424, 23, 16, 8, 8, 10, 5};
constexpr Weights kArithmetic = {7040, 116, 13, 0, 88, 8, 6};
// What is not a block's coefficients is weighed at half a nanosecond a
// unit: each weight is its item's cost, measured on the decoder where it
// costs the most, over 0.5 ns. A file that spends what may be asked
// beside its blocks' decoding on them (512 units a block, a strip's 176,
// and the floor) costs, measured, at most 3.4 usual decodes of its picture
// (tiny ones against the floor, and strips, whose blocks decode in about
// 0.15 us each), and with scans of its own filling the rest of its
// allowance up to 4.5.
//
// A restart marker the decoder takes in a scan's data (its reading, the
// entropy decoder's reset, the walk's run over it): 18 ns with its two
// bytes; where the marker reader discards bytes before it (the entropy
// decoder's data cannot tell them from its own), its warning and search
// too, which its bytes ask: 36 ns with eight of them, 95 with 64. An
// arithmetic decoder's restart resets its statistics besides.
constexpr int64_t kRestartWork = 20;
constexpr int64_t kArithmeticRestartWork = 46;
// A scan's own set-up beside its blocks (the input controller's and the
// entropy decoder's start, the walk's and the decoder's count of it), and
// each row of MCUs it passes through (the coefficient controller's call for
// it, 9 ns): measured on scans of one block, and of pictures one block wide.
// The set-up, with the tables the scan builds, counts with its blocks'
// decoding too: a strip's scans that code nothing cost their set-up more
// than their blocks (an AC scan of 128 blocks that codes none, 1.4 us).
constexpr int64_t kScanWork = 104;
constexpr int64_t kRowWork = 18;
// The frame's rows of MCUs are allowed those of a usual encoder's scans:
// its longest script, for four components in progressive scans, has 18.
constexpr int64_t kRowsAllowance = 18 * 18;
// A Huffman table made ready as a scan begins (libjpeg builds each one the
// scan decodes with, for each of the scan's components), and 2 for each of
// its codes (a table of 256 codes takes about four times one of two).
// Measured on tiny pictures of many scans: a DC scan again of a 1 x 1
// picture, 180 ns.
constexpr int64_t kTableBuildWork = 176;
constexpr int64_t kTableBuildCodeWork = 2;
// Each marker the marker reader takes, beside its bytes (a restart marker
// between scans, 6 ns with its bytes), and more for a segment's (its
// length read, the segment's reader called: an empty comment 28 ns with
// its bytes and its marker's search, in a file of a hundred); each
// Huffman table a segment defines (its copy: 55 ns with its bytes), and
// each entry of an arithmetic-coding segment, beside their bytes.
constexpr int64_t kMarkerWork = 10;
constexpr int64_t kSegmentWork = 34;
constexpr int64_t kTableDefinedWork = 80;
constexpr int64_t kArithmeticEntryWork = 6;
// A marker the marker reader's search finds past bytes it discards (any
// but fill bytes FF before it: other bytes, stuffed zeros), which no usual
// file has: the decoder's warning, and its search begun again, and the
// walk's, beside the bytes (a stray byte and a TEM, 00 FF 01, 13 to 16 ns
// against a TEM's 3 to 4).
constexpr int64_t kStrayWork = 28;
// The marker that ends each scan's data asks as much: the marker reader
// may find it past bytes after the last MCU's, which no walk can tell from
// the data's own without decoding it (eight of them, 50 ns a scan, 40 of it
// the warning).
constexpr int64_t kScanEndWork = kStrayWork;
// A marker the decoder's resynchronisation passes over in a scan's data
// (its own search for the next, 7 ns with its bytes), beside a marker's
// work.
constexpr int64_t kPassedOverWork = 12;
// An application segment libjpeg reads the first bytes of (APP0, APP14) and
// examines, beside a segment's work.
constexpr int64_t kExaminedWork = 12;
// Each fill byte FF, and the FF of each stuffed zero, the decoder passes
// over, beside its byte: its loop over them (the entropy decoder's, when
// they follow a scan's data) is slower than its other reading, an
// arithmetic decoder's about 2 ns a byte.
constexpr int64_t kHuffmanFFWork = 2;
constexpr int64_t kArithmeticFFWork = 4;
// Every byte the decoder reads asks a unit (up to half a nanosecond a byte
// discarded before a marker, read in a segment or past a scan's data);
// the bytes of a segment it skips, which it passes in one step, one unit
// for every 256 (a skip of 64 KiB lands on memory not yet read, some
// 0.2 us).
constexpr int64_t kByteWork = 1;
constexpr int64_t BytesWork(int64_t bytes) { return bytes * kByteWork; }
// Each byte a marker's search reads (a scan's data, and whatever lies
// between markers) asks as much again: those the marker reader discards,
// one at a time, take up to 1.4 ns each, and any of a scan's data may be
// such bytes after its last MCU's or before a restart marker.
constexpr int64_t kSearchedByteWork = 1;
constexpr int64_t kSkippedBytesAUnit = 256;
// The decoder's call to skip them, beside: a segment of a byte or more
// skipped, an empty comment 32 ns and one of a byte to 64 KiB 35 ns (where
// the empty one's 38 units stand for 0.84 ns each).
constexpr int64_t kSkipWork = 5;
// A walk looks for a quit after every 64 KiB it reads.
constexpr int64_t kLookBytes = int64_t{64} << 10;
// The codes of the standard tables a sequential Huffman decoder stands in
// for empty places 0 and 1.
constexpr int kStandardDcCodes = 12, kStandardAcCodes = 162;

constexpr int kHuffTables = NUM_HUFF_TBLS;
constexpr int kQuantTables = NUM_QUANT_TBLS;

int64_t Sum(int64_t a, int64_t b) { return b > INT64_MAX - a ? INT64_MAX : a + b; }
int64_t Product(int64_t a, int64_t b) { return a > 0 && b > INT64_MAX / a ? INT64_MAX : a * b; }

// The frame as the work is counted from it: libjpeg's after the header, or
// the walk's own reading of the frame header before libjpeg reads it.
struct Shape {
    int64_t width = 0, height = 0;
    int components = 0;
    int h[MAX_COMPONENTS] = {}, v[MAX_COMPONENTS] = {};
    int maxH = 1, maxV = 1;
    bool arithmetic = false, progressive = false;
};

Shape ShapeOf(const jpeg_decompress_struct& cinfo) {
    Shape s;
    s.width = cinfo.image_width;
    s.height = cinfo.image_height;
    s.components = cinfo.num_components < MAX_COMPONENTS ? cinfo.num_components : MAX_COMPONENTS;
    for (int c = 0; c < s.components; ++c) {
        s.h[c] = cinfo.comp_info[c].h_samp_factor;
        s.v[c] = cinfo.comp_info[c].v_samp_factor;
    }
    s.maxH = cinfo.max_h_samp_factor > 0 ? cinfo.max_h_samp_factor : 1;
    s.maxV = cinfo.max_v_samp_factor > 0 ? cinfo.max_v_samp_factor : 1;
    s.arithmetic = cinfo.arith_code;
    s.progressive = cinfo.progressive_mode;
    return s;
}

int64_t RoundUp(int64_t a, int64_t b) { return (a + b - 1) / b; }

// A component's blocks across and down, as libjpeg sizes them.
int64_t BlocksAcross(const Shape& s, int c) { return RoundUp(s.width * s.h[c], int64_t{s.maxH} * DCTSIZE); }
int64_t BlocksDown(const Shape& s, int c) { return RoundUp(s.height * s.v[c], int64_t{s.maxV} * DCTSIZE); }
// The frame's rows of MCUs as an interleaved scan codes them: the input
// controller's steps through every scan.
int64_t FrameRows(const Shape& s) { return RoundUp(s.height, int64_t{s.maxV} * DCTSIZE); }

int64_t Mcus(const Shape& s, int count, const int* component) {
    if (count == 1) return BlocksAcross(s, component[0]) * BlocksDown(s, component[0]);
    return RoundUp(s.width, int64_t{s.maxH} * DCTSIZE) * FrameRows(s);
}

int64_t BlocksPerMcu(const Shape& s, int count, const int* component) {
    if (count == 1) return 1;
    int64_t blocks = 0;
    for (int i = 0; i < count; ++i) blocks += int64_t{s.h[component[i]]} * s.v[component[i]];
    return blocks;
}

// The picture's blocks, which its allowance counts (JpegScanCount): a
// single component's own, or those an interleaved scan of all the frame's
// components codes (each component's padded to whole MCUs), which a usual
// encoder's one-scan picture codes too; where such an MCU would hold more
// than ten blocks, which no scan may, each component's own, as a usual
// encoder's scans of one component each.
int64_t OwnBlocks(const Shape& s) {
    int64_t own = 0;
    for (int c = 0; c < s.components; ++c) own += BlocksAcross(s, c) * BlocksDown(s, c);
    return own;
}
// A component's samples across and down, as libjpeg sizes them.
int64_t SamplesAcross(const Shape& s, int c) { return RoundUp(s.width * s.h[c], s.maxH); }
int64_t SamplesDown(const Shape& s, int c) { return RoundUp(s.height * s.v[c], s.maxV); }
// Whether a component's last blocks along one side hold a single line of
// its samples that a usual encoder repeats to their end: one sample past
// its whole blocks, taken from the picture's last line alone (a usual
// encoder repeats that line past the edge, then samples a whole number of
// lines into each of the component's).
bool OneLineEdge(int64_t size, int factor, int most, int64_t samples) {
    if (factor <= 0 || most % factor != 0) return false;
    return samples % DCTSIZE == 1 && (size - 1) % (most / factor) == 0;
}
// Of the picture's own blocks, those of a component one sample high, or a
// picture a pixel wide (but each component's first): a usual encoder fills
// each of its blocks with copies of its one line of samples (the rows below
// with copies of its downsampled row; the columns of a picture a pixel wide
// with copies of it), so it codes at most the line's eight frequencies, and
// its usual decode is the cheapest of any block's. A component's first
// block keeps a block's whole allowance, which a usual encoder's tables and
// scans of a tiny picture ask.
int64_t LineBlocks(const Shape& s) {
    int64_t lines = 0;
    for (int c = 0; c < s.components; ++c)
        if (s.width == 1 || SamplesDown(s, c) == 1) lines += BlocksAcross(s, c) * BlocksDown(s, c) - 1;
    return lines;
}
// Of the rest, the last row or column of blocks of a component one sample
// past its whole blocks (a picture 4096 x 9: half its blocks), which hold
// one line of samples as a line block does, but share their scans' tables
// with whole blocks, so that a usual encoder's data of them, counted by
// its bits, asks as much as theirs.
int64_t EdgeLineBlocks(const Shape& s) {
    int64_t edges = 0;
    for (int c = 0; c < s.components; ++c) {
        if (s.width == 1 || SamplesDown(s, c) == 1) continue;
        const bool row = OneLineEdge(s.height, s.v[c], s.maxV, SamplesDown(s, c));
        const bool column = OneLineEdge(s.width, s.h[c], s.maxH, SamplesAcross(s, c));
        edges += (row ? BlocksAcross(s, c) : 0) + (column ? BlocksDown(s, c) : 0) - (row && column ? 1 : 0);
    }
    return edges;
}
int64_t PictureBlocks(const Shape& s) {
    const int64_t own = OwnBlocks(s);
    if (s.components == 1) return own;
    int component[MAX_COMPONENTS] = {};
    for (int c = 0; c < s.components; ++c) component[c] = c;
    const int64_t perMcu = BlocksPerMcu(s, s.components, component);
    // No scan may hold an MCU of more: a usual encoder codes each component alone.
    if (perMcu > D_MAX_BLOCKS_IN_MCU) return own;
    return Mcus(s, s.components, component) * perMcu;
}
// Of those, the padding an interleaved scan codes at the right and bottom
// edges beyond each component's own blocks, which a usual encoder codes
// flat (a DC difference of 0, no coefficient): each is allowed what a
// sequential scan asks for it, not a block's whole allowance.
int64_t PaddingBlocks(const Shape& s) { return PictureBlocks(s) - OwnBlocks(s); }

// What the picture's blocks and the floor allow: the whole work (its own
// blocks at the frame's rate, a line block at what a usual encoder's files
// of one ask, its padding at what a usual encoder's scans ask of it: a
// sequential scan's, or a progressive frame's DC scans'); its own
// blocks' decoding (the same without the padding, whose allowance, as
// usual files code it flat, is for its own decoding alone; a line block at
// what a usual encoder's scans of one ask); and the work beside the
// blocks' decoding (its own blocks at the Huffman-coded rate, a line block
// at what a usual encoder's markers, bytes and restarts of one ask, with
// an arithmetic-coded frame's floor of its own).
enum class Allowed { kWhole, kOwnBlocks, kBeside };
int64_t AllowanceOf(const Shape& s, Allowed what) {
    const bool arithmetic = what != Allowed::kBeside && s.arithmetic;
    const int64_t perBlock = what == Allowed::kBeside ? kJpegBesideWorkPerBlock
                             : !arithmetic     ? kJpegWorkPerBlock
                             : s.progressive ? kJpegArithmeticProgressiveWorkPerBlock
                                             : kJpegArithmeticWorkPerBlock;
    // An arithmetic-coded line block is allowed a whole block: nothing in
    // its data tells how many coefficients it codes.
    int64_t perLine = perBlock;
    if (!arithmetic)
        perLine = what == Allowed::kBeside    ? (s.arithmetic ? kJpegArithmeticLineBesideWorkPerBlock
                                                              : kJpegLineBesideWorkPerBlock)
                  : what == Allowed::kOwnBlocks ? (s.progressive ? kJpegLineProgressiveBlocksWorkPerBlock
                                                                 : kHuffman.sequential)
                                                : (!s.progressive ? kJpegLineWorkPerBlock
                                                   : s.width == 1 ? kJpegColumnProgressiveWorkPerBlock
                                                                  : kJpegLineProgressiveWorkPerBlock);
    const int64_t padding = what != Allowed::kWhole ? 0
                            : arithmetic           ? kArithmetic.sequential
                            : s.progressive        ? kJpegProgressivePaddingWorkPerBlock
                                                   : kHuffman.sequential;
    // An edge's line block is allowed a whole block of the whole work
    // (which its usual data's bits ask), a line block's of the rest.
    const int64_t perEdge = what == Allowed::kWhole ? perBlock : perLine;
    const int64_t lines = LineBlocks(s), edges = EdgeLineBlocks(s);
    const int64_t blocks = Sum(Sum(Sum(Product(OwnBlocks(s) - lines - edges, perBlock), Product(lines, perLine)),
                                   Product(edges, perEdge)),
                               Product(PaddingBlocks(s), padding));
    const int64_t floor = s.arithmetic && what == Allowed::kBeside ? kJpegArithmeticBesideFloor : kJpegWorkFloor;
    return Sum(Sum(blocks, Product(FrameRows(s), kRowsAllowance)), floor);
}

// The picture's blocks and what they allow, into the count.
void CountAllowances(const Shape& s, JpegScanCount* out) {
    out->pictureBlocks = PictureBlocks(s);
    out->paddingBlocks = PaddingBlocks(s);
    out->allowance = AllowanceOf(s, Allowed::kWhole);
    out->ownAllowance = AllowanceOf(s, Allowed::kOwnBlocks);
    out->besideAllowance = AllowanceOf(s, Allowed::kBeside);
}

// The decoding of a scan's blocks, by its kind; a progressive Huffman-coded
// AC scan's no more than the `dataBytes` of its entropy-coded data can
// code. Its decoder's work is its symbols': each new coefficient takes its
// code's bits and its value's, at least `coefficientBits` in the scan's
// table (kFewestBits: a code of a bit and a value of one), and each
// refinement of one a bit; a refinement passes over every place of its
// band besides, a unit each (libjpeg's own refinement of a strip, 7 bits a
// block, takes 116 ns a block). A usual encoder's AC scans of a line block
// code a few of their band's coefficients, in many bits each.
constexpr int64_t kAllTheirBits = INT64_MAX;
constexpr int64_t kFewestBits = 2;
constexpr int64_t kRefinePlaceWork = 1;
int64_t BlocksWork(const Shape& s, int count, const int* component, int ss, int se, int ah, int64_t dataBytes,
                   int64_t coefficientBits = kFewestBits) {
    const Weights& w = s.arithmetic ? kArithmetic : kHuffman;
    const int64_t blocks = Mcus(s, count, component) * BlocksPerMcu(s, count, component);
    const int64_t band = se >= ss ? int64_t{se} - ss + 1 : 0;
    int64_t perBlock;
    if (!s.progressive)
        perBlock = w.sequential;
    else if (ss == 0)
        perBlock = ah == 0 ? w.dcFirst : w.dcRefine;
    else if (ah == 0)
        perBlock = w.acFirstBlock + w.acFirstCoefficient * band;
    else
        perBlock = w.acRefineBlock + w.acRefineCoefficient * band;
    const int64_t all = blocks * perBlock;
    if (!s.progressive || s.arithmetic || ss == 0 || dataBytes == kAllTheirBits) return all;
    const int64_t bits = Product(std::max<int64_t>(dataBytes, 0), 8);
    const int64_t coded =
        ah == 0 ? Sum(blocks * w.acFirstBlock, Product(bits / std::max(coefficientBits, kFewestBits), w.acFirstCoefficient))
                : Sum(blocks * (w.acRefineBlock + kRefinePlaceWork * band), Product(bits, w.acRefineCoefficient));
    return std::min(all, coded);
}

// Of a scan's blocks' decoding, its padding blocks': an interleaved scan's
// blocks beyond its components' own.
int64_t PaddingWork(const Shape& s, int count, const int* component, int64_t blocksWork) {
    if (count == 1) return 0;
    const int64_t blocks = Mcus(s, count, component) * BlocksPerMcu(s, count, component);
    int64_t own = 0;
    for (int i = 0; i < count; ++i) own += BlocksAcross(s, component[i]) * BlocksDown(s, component[i]);
    return blocks > 0 ? blocksWork / blocks * (blocks - own) : 0;
}

// A scan's work beside its blocks' decoding: its restarts and rows, and
// the marker that ends its data, which the marker reader finds
// past any bytes after the last MCU's (no walk can tell them from the
// data's own without decoding it).
int64_t BesideBlocksWork(const Shape& s, int count, const int* component, unsigned restartInterval) {
    const int64_t mcus = Mcus(s, count, component);
    const int64_t restarts = restartInterval > 0 && mcus > 0 ? (mcus - 1) / restartInterval : 0;
    return restarts * (s.arithmetic ? kArithmeticRestartWork : kRestartWork) + kScanEndWork + FrameRows(s) * kRowWork;
}

// A scan's own work: its blocks by its kind, and the rest beside them.
int64_t ScanWork(const Shape& s, int count, const int* component, int ss, int se, int ah, unsigned restartInterval) {
    return BlocksWork(s, count, component, ss, se, ah, kAllTheirBits) + kScanWork +
           BesideBlocksWork(s, count, component, restartInterval);
}

// A Huffman table as a DHT segment gives it; codes -1 for the standard
// table a sequential decoder stands in for an empty place.
struct HuffTable {
    bool defined;
    uint8_t bits[17];
    uint8_t values[256];
    int codes;
};

int CodesOf(const uint8_t* bits) {
    int n = 0;
    for (int length = 1; length <= 16; ++length) n += bits[length];
    return n;
}

// The fewest bits a coefficient coded with an AC table takes: a code's and
// its value's (a run of sixteen zeros, which codes none, its code's).
constexpr int64_t kNoCoefficient = INT64_MAX;
int64_t CoefficientBits(const HuffTable& t) {
    int64_t fewest = kNoCoefficient;
    int i = 0;
    for (int length = 1; length <= 16; ++length)
        for (int n = 0; n < t.bits[length] && i < 256; ++n, ++i) {
            const int v = t.values[i];
            if (v & 15)
                fewest = std::min<int64_t>(fewest, length + (v & 15));
            else if (v == 0xF0)
                fewest = std::min<int64_t>(fewest, length);
        }
    return fewest;
}

int64_t BuildWork(const HuffTable& t, bool dc) {
    const int codes = t.codes >= 0 ? t.codes : (dc ? kStandardDcCodes : kStandardAcCodes);
    return kTableBuildWork + kTableBuildCodeWork * codes;
}

// What libjpeg's table builder refuses when a scan begins with the table:
// more than 256 codes, lengths that overrun their code space (no code may
// be all ones), and for a DC table a symbol past 15.
bool UsableTable(const HuffTable& t, bool dc) {
    if (!t.defined) return false;
    uint8_t sizes[257];
    int count = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = t.bits[length];
        if (count + n > 256) return false;
        for (int i = 0; i < n; ++i) sizes[count++] = static_cast<uint8_t>(length);
    }
    sizes[count] = 0;
    int64_t code = 0;
    int size = sizes[0];
    for (int p = 0; sizes[p];) {
        while (sizes[p] == size) {
            ++p;
            ++code;
        }
        if (code >= (int64_t{1} << size)) return false;
        code <<= 1;
        ++size;
    }
    if (dc)
        for (int i = 0; i < count; ++i)
            if (t.values[i] > 15) return false;
    return true;
}

// The first byte FF from `p` on, before `end` (`end` when there is none):
// the first `byHand` bytes looked at one by one, so that a short run costs
// no call.
size_t NextFF(const uint8_t* bytes, size_t p, size_t end, size_t byHand) {
    const size_t near = std::min(end, p + byHand);
    while (p < near && bytes[p] != 0xFF) ++p;
    if (p < near || p == end) return p;
    const void* ff = std::memchr(bytes + p, 0xFF, end - p);
    return ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - bytes) : end;
}

// The bytes as the decoder's source hands them over: the file's, then an
// end-of-image marker at each ask for more (two bytes each time); and the
// bytes read of them.
struct Stream {
    const uint8_t* bytes;
    size_t count;
    size_t at;         // past count: within the end-of-image markers handed over
    int64_t read = 0;  // the bytes read (not those skipped)
    bool afterFF = false;  // a marker's search stopped after a byte FF
    bool discarded = false;  // the search passed bytes other than fill (the walk clears it at each)
    int64_t ffs = 0;         // fill bytes FF and stuffed zeros' FF passed over
    uint8_t Byte() {
        const uint8_t b = at < count ? bytes[at] : ((at - count) % 2 ? uint8_t{JPEG_EOI} : uint8_t{0xFF});
        ++at;
        ++read;
        return b;
    }
    unsigned TwoBytes() {
        const unsigned high = Byte();
        return high << 8 | Byte();
    }
    // The next n bytes read (into `to`, when given).
    void Read(uint8_t* to, size_t n) {
        if (at < count && n <= count - at) {
            if (to) std::memcpy(to, bytes + at, n);
            at += n;
            read += static_cast<int64_t>(n);
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = Byte();
            if (to) to[i] = b;
        }
    }
    // A run of markers without parameters (restarts, TEM) right where the
    // reading stands, at most `most` bytes of them: how many.
    int64_t ParameterlessRun(int64_t most) {
        if (most <= 0 || at >= count) return 0;
        const size_t end = at + static_cast<size_t>(std::min<int64_t>(most, static_cast<int64_t>(count - at)));
        size_t p = at;
        while (p + 1 < end && bytes[p] == 0xFF && (bytes[p + 1] == 0x01 || (bytes[p + 1] & 0xF8) == 0xD0)) p += 2;
        const int64_t n = static_cast<int64_t>(p - at) / 2;
        read += static_cast<int64_t>(p - at);
        at = p;
        return n;
    }
    // Within the block the source holds: the file's bytes, or one marker.
    void Skip(int64_t n) {
        if (n <= 0) return;
        const size_t end = at < count ? count : count + ((at - count) / 2 + 1) * 2;
        at = static_cast<size_t>(n) < end - at ? at + static_cast<size_t>(n) : end;
    }
    // The next marker, as the decoder finds it: past any other bytes, fill
    // bytes and stuffed zeros, reading at most `most` bytes; -1 when they
    // ran out first (the search goes on at the next call).
    int NextMarkerWithin(int64_t most) {
        const int64_t stop = read + (most > 0 ? most : 0);
        while (read < stop) {
            if (at < count) {
                const size_t end = at + static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count - at), stop - read));
                size_t p = at;
                int marker = -1;
                for (;;) {
                    if (!afterFF) {
                        // Runs of stuffed zeros, then other bytes, to a byte FF.
                        const size_t from = p;
                        while (p + 1 < end && bytes[p] == 0xFF && bytes[p + 1] == 0) p += 2;
                        ffs += static_cast<int64_t>(p - from) / 2;
                        // A stray byte or two costs no call.
                        p = NextFF(bytes, p, end, 8);
                        if (p != from) discarded = true;
                        if (p == end) break;
                        ++p;
                        afterFF = true;
                    }
                    // Fill bytes FF, then the marker's code (a stuffed zero goes on).
                    const size_t fill = p;
                    while (p < end && bytes[p] == 0xFF) ++p;
                    ffs += static_cast<int64_t>(p - fill);
                    if (p == end) break;
                    const uint8_t c = bytes[p++];
                    afterFF = false;
                    if (c != 0) {
                        marker = c;
                        break;
                    }
                    ++ffs;
                    discarded = true;
                }
                read += static_cast<int64_t>(p - at);
                at = p;
                if (marker >= 0) return marker;
                continue;
            }
            // Past the file: the end-of-image markers the source hands over.
            const uint8_t c = Byte();
            if (!afterFF) {
                afterFF = c == 0xFF;
                if (!afterFF) discarded = true;
                continue;
            }
            if (c == 0xFF) continue;
            afterFF = false;
            if (c != 0) return c;
            discarded = true;
        }
        return -1;
    }
};

bool IsRestart(int marker) { return marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7; }

constexpr int kSoi = 0xD8, kSos = 0xDA, kDht = 0xC4, kDac = 0xCC, kDqt = 0xDB, kDri = 0xDD, kDnl = 0xDC,
              kTem = 0x01, kCom = 0xFE;
bool IsApplication(int marker) { return marker >= JPEG_APP0 && marker <= JPEG_APP0 + 15; }
// A walk's marker search that stopped before a marker: past the bound, or
// its look's quit.
constexpr int kStopped = -1;

// The tables in force and the frame's other state as markers and scans go
// by, with what they have asked so far.
struct Walk {
    const jpeg_decompress_struct* cinfo = nullptr;  // the scans' walk: libjpeg's frame
    Shape shape;
    Stream in;
    JpegScanCount* out = nullptr;
    int64_t bytesBefore = 0;  // read before this walk (by the header's)
    int64_t besideBytes = 0;  // the work of all but the bytes
    int64_t blockWork = 0;    // of it, the decoding of the scans' blocks
    int64_t bound = 0;        // the most the work may be
    int64_t besideBound = 0;  // the most the work beside the blocks' decoding may be
    int64_t paddingWork = 0;  // of the blocks' decoding, the padding blocks'
    int64_t ownBound = 0;     // the most the own blocks' decoding may be
    int64_t setUpWork = 0;    // of the work beside, the scans' set-up and tables, which that counts too
    JpegWalkLook look;
    int64_t nextLook = kLookBytes;
    JpegWalkEnd stop = JpegWalkEnd::kWhole;  // why a marker's search stopped

    HuffTable dc[kHuffTables] = {}, ac[kHuffTables] = {};
    bool quantDefined[kQuantTables] = {};
    bool quantLatched[MAX_COMPONENTS] = {};
    unsigned restartInterval = 0;
    // The scan being read: frame indexes of its components and their tables.
    int count = 0;
    int component[MAX_COMPS_IN_SCAN] = {};
    int dcTable[MAX_COMPS_IN_SCAN] = {}, acTable[MAX_COMPS_IN_SCAN] = {};
    int ss = 0, se = 0, ah = 0, al = 0;

    int64_t markers = 0;
    int64_t restartsTaken = 0;  // the restart markers taken in the scan's data
    int64_t ffsCounted = 0;  // of the stream's fill and stuffed FFs, those in the work
    // The bytes read at which the walk must stop to see whether its work
    // passed its bound or to look for a quit: the only test on the way.
    // Reckoned when next needed after work was added (a marker's steps add
    // it a few times over), as it would be at each.
    int64_t stopAt = 0;
    bool unreckoned = false;

    int64_t Bytes() const { return bytesBefore + in.read; }
    int64_t Work() const { return Sum(besideBytes, BytesWork(Bytes())); }
    // The fill and stuffed FFs passed since the last count, into the work
    // (before the frame at a Huffman-coded frame's weight).
    void CountFFs() {
        if (in.ffs == ffsCounted) return;
        const int64_t weight = shape.arithmetic ? kArithmeticFFWork : kHuffmanFFWork;
        besideBytes = Sum(besideBytes, Product(in.ffs - ffsCounted, weight));
        ffsCounted = in.ffs;
        unreckoned = true;
    }
    bool Over() const {
        return Work() > bound || Work() - blockWork > besideBound || OwnWork() > ownBound;
    }
    void Start(int64_t theBound, int64_t theOwnBound, int64_t theBesideBound) {
        bound = theBound;
        ownBound = theOwnBound;
        besideBound = theBesideBound;
        nextLook = in.read + kLookBytes;
        Reckon();
    }
    // The first count of bytes read past which the work may pass a bound
    // (its bytes ask kByteWork each, and as much again as a fill byte's
    // when they are), or the next look's, if sooner.
    void Reckon() {
        const int64_t work = Work();
        // (Bytes never take the own blocks' decoding past its bound: a scan's blocks may.)
        const int64_t room =
            OwnWork() > ownBound ? -1 : std::min(bound - work, besideBound - (work - blockWork));
        const int64_t most = kByteWork + kSearchedByteWork + std::max(kHuffmanFFWork, kArithmeticFFWork);
        const int64_t over = room < 0 ? in.read : (room > INT64_MAX / 4 ? INT64_MAX / 2 : in.read + room / most + 1);
        stopAt = std::min(over, nextLook);
        unreckoned = false;
    }
    int64_t StopAt() {
        if (unreckoned) Reckon();
        return stopAt;
    }
    void Add(int64_t work) {
        besideBytes = Sum(besideBytes, work);
        unreckoned = true;
    }
    // The own blocks' decoding, with the scans' set-up.
    int64_t OwnWork() const { return Sum(blockWork - paddingWork, setUpWork); }
    // A scan's set-up or a table it builds, beside its blocks.
    void AddSetUp(int64_t work) {
        setUpWork = Sum(setUpWork, work);
        Add(work);
    }
    // A scan's blocks' decoding, beside its other work.
    void AddBlocks(int64_t work) {
        blockWork = Sum(blockWork, work);
        Add(work);
    }
    // After each step: the work within its bound, and a look for a quit
    // once another 64 KiB was read. kWhole to go on.
    JpegWalkEnd Check() { return in.read < StopAt() ? JpegWalkEnd::kWhole : Stop(); }
    JpegWalkEnd Stop() {
        CountFFs();
        if (Over()) return JpegWalkEnd::kTooMuch;
        if (in.read >= nextLook) {
            nextLook = in.read + kLookBytes;
            Reckon();
            if (look.look && look.look(look.context)) return JpegWalkEnd::kGaveUp;
        }
        // The next stop as the work now stands (never a byte at a time
        // through a long run), and a byte on at least, so every walk ends.
        Reckon();
        if (in.read >= stopAt) stopAt = in.read + 1;
        return JpegWalkEnd::kWhole;
    }
    // The next marker the decoder meets, counted (its work is the
    // caller's, but for a stray's in the marker reader's own search, as
    // `reader` says: not the entropy decoder's reading of a scan's data);
    // kStopped, why in `stop`, once the bytes before it take the work past
    // its bound or a look says to quit.
    int NextMarker(bool reader) {
        in.discarded = false;
        for (;;) {
            if (in.read < StopAt()) {
                const int64_t from = in.read;
                const int marker = in.NextMarkerWithin(stopAt - in.read);
                Add(Product(in.read - from, kSearchedByteWork));
                if (marker >= 0) {
                    ++markers;
                    CountFFs();
                    if (reader && in.discarded) Add(kStrayWork);
                    return marker;
                }
            }
            stop = Stop();
            if (stop != JpegWalkEnd::kWhole) return kStopped;
        }
    }
    // The restart markers a scan's usual data brings, taken in one run: the
    // expected one after bytes holding no marker but stuffed zeros, up to
    // `most` of them and within the bytes the walk may read before its next
    // stop. Counts as many searches one at a time would; how many it took.
    int64_t RestartRun(int64_t most, int* expected) {
        const int64_t room = StopAt() - in.read;
        if (most <= 0 || room <= 0 || in.afterFF || in.at >= in.count) return 0;
        const uint8_t* bytes = in.bytes;
        const size_t limit = in.at + static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(in.count - in.at)));
        size_t p = in.at, taken = in.at;
        int64_t run = 0, ffs = 0, takenFfs = 0;
        int next = *expected;
        while (run < most) {
            // An interval's data is often a few bytes.
            const size_t q = NextFF(bytes, p, limit, 32);
            if (q + 1 >= limit) break;
            const uint8_t code = bytes[q + 1];
            p = q + 2;
            if (code == 0) {
                ++ffs;
                continue;
            }
            if (code != JPEG_RST0 + next) break;
            taken = p;
            takenFfs = ffs;
            ++run;
            next = (next + 1) & 7;
        }
        if (run == 0) return 0;
        const int64_t read = static_cast<int64_t>(taken - in.at);
        in.at = taken;
        in.read += read;
        in.ffs += takenFfs;
        markers += run;
        restartsTaken += run;
        *expected = next;
        Add(Product(read, kSearchedByteWork));
        CountFFs();
        return run;
    }
    JpegWalkEnd End(JpegWalkEnd end) {
        CountFFs();
        if (end == JpegWalkEnd::kWhole && Over()) end = JpegWalkEnd::kTooMuch;
        out->markers += markers;
        markers = 0;
        out->bytes = Bytes();
        out->work = Work();
        out->blockWork = blockWork;
        out->paddingWork = paddingWork;
        out->setUpWork = setUpWork;
        return end;
    }
};

// A progressive scan's header the entropy decoder refuses: a DC scan past
// coefficient 0, an AC scan's band reversed or past 63 or of more than one
// component, a refinement that does not step down one bit, a bit past 13.
bool BadProgression(int count, int ss, int se, int ah, int al) {
    if (ss == 0 ? se != 0 : (ss > se || se >= DCTSIZE2 || count != 1)) return true;
    return (ah != 0 && al != ah - 1) || al > 13;
}

// What the input controller and the entropy decoder check as a scan
// begins: the blocks of an interleaved scan's MCU, each component's
// quantisation table (on its first scan), the progression, and the Huffman
// tables the scan decodes with, whose building it asks.
bool ScanBegins(Walk& walk) {
    const Shape& s = walk.shape;
    if (walk.count > 1 && BlocksPerMcu(s, walk.count, walk.component) > D_MAX_BLOCKS_IN_MCU) return false;
    for (int i = 0; i < walk.count; ++i) {
        const int c = walk.component[i];
        if (walk.quantLatched[c]) continue;
        const int table = walk.cinfo->comp_info[c].quant_tbl_no;
        if (table < 0 || table >= kQuantTables || !walk.quantDefined[table]) return false;
        walk.quantLatched[c] = true;
    }
    if (s.progressive && BadProgression(walk.count, walk.ss, walk.se, walk.ah, walk.al)) return false;
    if (s.arithmetic) return true;  // its tables are numbered 0..15: any a header names
    for (int i = 0; i < walk.count; ++i) {
        const bool dcFirst = walk.ss == 0 && walk.ah == 0;
        const bool needsDc = s.progressive ? dcFirst : true;
        const bool needsAc = s.progressive ? walk.ss != 0 : true;
        const int dc = walk.dcTable[i], ac = walk.acTable[i];
        if (needsDc && (dc >= kHuffTables || !UsableTable(walk.dc[dc], true))) return false;
        if (needsAc && (ac >= kHuffTables || !UsableTable(walk.ac[ac], false))) return false;
        if (needsDc) walk.AddSetUp(BuildWork(walk.dc[dc], true));
        if (needsAc) walk.AddSetUp(BuildWork(walk.ac[ac], false));
    }
    return true;
}

// A scan's entropy-coded data as the decoder reads it: at each restart
// boundary (the start of every restart interval but the first) the next
// marker is the expected restart marker, which is taken, or libjpeg's
// resynchronisation decides: a marker below 0xC0, or one of the two
// restarts before the expected one, is passed over to the next marker; one
// of the next two restarts, or any other marker, is left for later (the
// rest of the interval decodes as zeros); the expected one or one further
// off is taken. Which markers are met depends only on where they lie, not
// on the coded bits (the entropy decoder stops at the first marker it
// reads). A restart taken is the scan's own work; one passed over asks a
// marker's. Returns the marker left unread at the scan's end (0: none), or
// kStopped.
int ScanData(Walk& walk, int64_t mcus) {
    const int64_t boundaries = walk.restartInterval > 0 && mcus > 0 ? (mcus - 1) / walk.restartInterval : 0;
    int unread = 0;
    int expected = 0;
    for (int64_t b = 0; b < boundaries; ++b) {
        // The interval's data, read by the entropy decoder.
        if (unread == 0) {
            b += walk.RestartRun(boundaries - b, &expected);
            if (b == boundaries) break;
            unread = walk.NextMarker(false);
        }
        for (;;) {
            if (unread == kStopped) return kStopped;
            if (unread == JPEG_RST0 + expected) {
                ++walk.restartsTaken;
                unread = 0;
                break;
            }
            int action;
            if (unread < 0xC0)
                action = 2;
            else if (!IsRestart(unread))
                action = 3;
            else if (unread == JPEG_RST0 + ((expected + 1) & 7) || unread == JPEG_RST0 + ((expected + 2) & 7))
                action = 3;
            else if (unread == JPEG_RST0 + ((expected - 1) & 7) || unread == JPEG_RST0 + ((expected - 2) & 7))
                action = 2;
            else
                action = 1;
            if (action == 1) unread = 0;
            if (action == 2) {
                walk.Add(kMarkerWork + kPassedOverWork);
                unread = walk.NextMarker(true);
                continue;
            }
            break;
        }
        expected = (expected + 1) & 7;
        // A marker that ends the data stays for every boundary after it.
        if (unread >= 0xC0 && !IsRestart(unread)) break;
    }
    return unread;
}

// A DHT segment as the marker reader takes it.
bool ReadHuffmanTables(Walk& walk) {
    Stream& in = walk.in;
    int64_t length = static_cast<int64_t>(in.TwoBytes()) - 2;
    while (length > 16) {
        const int index = in.Byte();
        // Read into its place (a place past the tables' fails the segment).
        HuffTable scratch;
        const bool placed = (index & ~0x10) < kHuffTables;
        HuffTable& table = !placed ? scratch : (index & 0x10 ? walk.ac : walk.dc)[index & 0x0F];
        in.Read(table.bits + 1, 16);
        table.codes = CodesOf(table.bits);
        length -= 1 + 16;
        if (table.codes > 256 || table.codes > length) return false;
        in.Read(table.values, static_cast<size_t>(table.codes));
        length -= table.codes;
        if (!placed) return false;
        table.defined = true;
        walk.Add(kTableDefinedWork);
    }
    return length == 0;
}

// A DQT segment: tables of 64 values of one or two bytes.
bool ReadQuantTables(Walk& walk) {
    Stream& in = walk.in;
    int64_t length = static_cast<int64_t>(in.TwoBytes()) - 2;
    while (length > 0) {
        const int n = in.Byte();
        const bool wide = (n >> 4) != 0;
        if ((n & 0x0F) >= kQuantTables) return false;
        walk.quantDefined[n & 0x0F] = true;
        in.Read(nullptr, DCTSIZE2 * (wide ? 2 : 1));
        length -= 1 + DCTSIZE2 * (wide ? 2 : 1);
    }
    return length == 0;
}

// A DAC segment: pairs of a table's index and its value.
bool ReadArithmeticTables(Walk& walk) {
    Stream& in = walk.in;
    int64_t length = static_cast<int64_t>(in.TwoBytes()) - 2;
    while (length > 0) {
        const int index = in.Byte();
        const int value = in.Byte();
        length -= 2;
        walk.Add(kArithmeticEntryWork);
        if (index >= 2 * NUM_ARITH_TBLS) return false;
        if (index < NUM_ARITH_TBLS && (value & 0x0F) > (value >> 4)) return false;
    }
    return length == 0;
}

// A DRI segment: its length 4, then the interval.
bool ReadRestartInterval(Walk& walk) {
    const bool ok = walk.in.TwoBytes() == 4;
    walk.restartInterval = walk.in.TwoBytes();
    return ok;
}

// An SOS header: its length fits its components, at most four, each a
// frame component named once and, after the first, one that comes later
// in the frame than the scan's first (libjpeg's search for a scan's
// component passes over the frame's places taken by the scan's earlier
// ones).
bool ReadScanHeader(Walk& walk) {
    const jpeg_decompress_struct& cinfo = *walk.cinfo;
    Stream& in = walk.in;
    const unsigned length = in.TwoBytes();
    const int n = in.Byte();
    if (length != static_cast<unsigned>(n) * 2 + 6 || n < 1 || n > MAX_COMPS_IN_SCAN) return false;
    const jpeg_component_info* taken[MAX_COMPS_IN_SCAN] = {};
    for (int i = 0; i < n; ++i) {
        const int id = in.Byte();
        const int tables = in.Byte();
        int found = -1;
        for (int c = 0; c < cinfo.num_components && c < MAX_COMPS_IN_SCAN; ++c)
            if (cinfo.comp_info[c].component_id == id && !taken[c]) {
                found = c;
                break;
            }
        if (found < 0) return false;
        for (int p = 0; p < i; ++p)
            if (taken[p] == &cinfo.comp_info[found]) return false;
        taken[i] = &cinfo.comp_info[found];
        walk.component[i] = found;
        walk.dcTable[i] = tables >> 4;
        walk.acTable[i] = tables & 15;
    }
    walk.count = n;
    walk.ss = in.Byte();
    walk.se = in.Byte();
    const int bits = in.Byte();
    walk.ah = bits >> 4;
    walk.al = bits & 15;
    return true;
}

// The application segments libjpeg reads the first bytes of (APP0, APP14)
// and those it skips: either way it goes on past their length.
void SkipSegment(Walk& walk, int marker) {
    Stream& in = walk.in;
    const int64_t length = static_cast<int64_t>(in.TwoBytes()) - 2;
    int64_t read = 0;
    if (marker == JPEG_APP0 || marker == JPEG_APP0 + 14) {
        read = length >= 14 ? 14 : (length > 0 ? length : 0);
        walk.Add(kExaminedWork);
    }
    in.Read(nullptr, static_cast<size_t>(read));
    const size_t from = in.at;
    in.Skip(length - read);
    const int64_t skipped = static_cast<int64_t>(in.at - from);
    if (skipped > 0) walk.Add(kSkipWork + skipped / kSkippedBytesAUnit);
}

// The segments libjpeg's marker reader takes the same way wherever they
// come (before the frame, after it, between scans): true when it read one
// of them and goes on, with *ok false when the decoder stops on it.
bool TableOrSkippedSegment(Walk& walk, int marker, bool* ok) {
    const bool segment = marker == kDht || marker == kDqt || marker == kDac || marker == kDri ||
                         IsApplication(marker) || marker == kCom || marker == kDnl;
    if (segment) walk.Add(kSegmentWork);
    if (marker == kDht)
        *ok = ReadHuffmanTables(walk);
    else if (marker == kDqt)
        *ok = ReadQuantTables(walk);
    else if (marker == kDac)
        *ok = ReadArithmeticTables(walk);
    else if (marker == kDri)
        *ok = ReadRestartInterval(walk);
    else if (IsApplication(marker) || marker == kCom || marker == kDnl) {
        SkipSegment(walk, marker);
        *ok = true;
    } else
        return false;
    return true;
}

void CopyTable(HuffTable* to, const JHUFF_TBL* from) {
    if (!from) return;
    to->defined = true;
    std::memcpy(to->bits, from->bits, sizeof to->bits);
    std::memcpy(to->values, from->huffval, sizeof to->values);
    to->codes = CodesOf(to->bits);
}

constexpr int kMostSampling = 4;

// A frame header (its marker read) as libjpeg's reader takes it, into the
// shape the work is counted from; false for one the decoder stops on before
// its first scan: no size or components, a length that does not fit them,
// a precision not of 8 bits, a side past libjpeg's largest, more components
// than it takes or a sampling factor outside 1 to 4, and (as this decoder
// refuses them) any count of components but 1, 3 and 4.
bool ReadFrame(Walk& walk, int marker) {
    Stream& in = walk.in;
    Shape& s = walk.shape;
    const int64_t length = in.TwoBytes();
    const int precision = in.Byte();
    s.height = in.TwoBytes();
    s.width = in.TwoBytes();
    const int components = in.Byte();
    if (s.height <= 0 || s.width <= 0 || components <= 0 || length - 8 != int64_t{components} * 3) return false;
    if (precision != BITS_IN_JSAMPLE || s.height > JPEG_MAX_DIMENSION || s.width > JPEG_MAX_DIMENSION) return false;
    if (components > MAX_COMPONENTS || (components != 1 && components != 3 && components != 4)) return false;
    s.components = components;
    s.maxH = s.maxV = 1;
    for (int c = 0; c < components; ++c) {
        in.Byte();  // its id
        const int sampling = in.Byte();
        in.Byte();  // its table
        s.h[c] = sampling >> 4;
        s.v[c] = sampling & 15;
        if (s.h[c] < 1 || s.h[c] > kMostSampling || s.v[c] < 1 || s.v[c] > kMostSampling) return false;
        s.maxH = std::max(s.maxH, s.h[c]);
        s.maxV = std::max(s.maxV, s.v[c]);
    }
    s.arithmetic = marker == 0xC9 || marker == 0xCA;
    s.progressive = marker == 0xC2 || marker == 0xCA;
    return true;
}

bool IsDecodedFrame(int marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

}  // namespace

int64_t JpegScanWork(const jpeg_decompress_struct& cinfo) {
    int component[MAX_COMPS_IN_SCAN] = {};
    const int count = cinfo.comps_in_scan > 0 && cinfo.comps_in_scan <= MAX_COMPS_IN_SCAN ? cinfo.comps_in_scan : 0;
    for (int i = 0; i < count; ++i) component[i] = cinfo.cur_comp_info[i]->component_index;
    if (count == 0) return 0;
    return ScanWork(ShapeOf(cinfo), count, component, cinfo.Ss, cinfo.Se, cinfo.Ah, cinfo.restart_interval);
}

JpegWalkEnd JpegCheckHeader(const uint8_t* bytes, size_t count, const ImageDecodeLimits& limits,
                            const JpegWalkLook& look, JpegScanCount* out, int32_t* width, int32_t* height) {
    *out = JpegScanCount{};
    *width = *height = 0;
    Walk walk;
    walk.in = Stream{bytes, count, 0};
    walk.out = out;
    walk.look = look;
    // Before the frame no size is known: the floor is the bound.
    walk.Start(kJpegWorkFloor, kJpegWorkFloor, kJpegWorkFloor);
    bool frame = false;
    const auto end = [&](JpegWalkEnd e) {
        out->beforeFrame = e == JpegWalkEnd::kTooMuch && !frame;
        return walk.End(e);
    };
    // Each datastream (tables only, then the image's) starts at once with
    // its start-of-image marker.
    for (;;) {
        if (walk.in.Byte() != 0xFF || walk.in.Byte() != kSoi) return end(JpegWalkEnd::kDamaged);
        ++walk.markers;
        walk.Add(kMarkerWork);
        for (;;) {
            if (const JpegWalkEnd e = walk.Check(); e != JpegWalkEnd::kWhole) return end(e);
            const int marker = walk.NextMarker(true);
            if (marker == kStopped) return end(walk.stop);
            walk.Add(kMarkerWork);
            if (IsDecodedFrame(marker)) {
                walk.Add(kSegmentWork);
                if (frame || !ReadFrame(walk, marker)) return end(JpegWalkEnd::kDamaged);
                frame = true;
                CountAllowances(walk.shape, out);
                walk.Start(out->allowance, out->ownAllowance, out->besideAllowance);
                *width = static_cast<int32_t>(walk.shape.width);
                *height = static_cast<int32_t>(walk.shape.height);
                if (!ImageDecode_Within(limits, walk.shape.width, walk.shape.height)) return end(JpegWalkEnd::kTooLarge);
                continue;
            }
            if (marker == kSos) {
                // The first scan's header: the decoder reads its length's bytes and checks them.
                walk.Add(kSegmentWork);
                if (!frame) return end(JpegWalkEnd::kDamaged);
                const int64_t length = walk.in.TwoBytes();
                if (length > 2) walk.in.Read(nullptr, static_cast<size_t>(length - 2));
                return end(walk.Check() == JpegWalkEnd::kTooMuch ? JpegWalkEnd::kTooMuch : JpegWalkEnd::kWhole);
            }
            if (marker == JPEG_EOI) {
                // The end of a datastream of tables only; after a frame, no image.
                if (frame) return end(JpegWalkEnd::kDamaged);
                break;
            }
            if (IsRestart(marker) || marker == kTem) {
                const int64_t run = walk.in.ParameterlessRun(walk.StopAt() - walk.in.read);
                walk.markers += run;
                walk.Add(run * kMarkerWork);
                continue;
            }
            bool ok = false;
            if (!TableOrSkippedSegment(walk, marker, &ok) || !ok)
                // A second image start, a frame of a kind not decoded, a
                // marker without a meaning here, a bad segment.
                return end(JpegWalkEnd::kDamaged);
        }
    }
}

JpegWalkEnd JpegCheckScans(const jpeg_decompress_struct& cinfo, const uint8_t* bytes, size_t count,
                           const uint8_t* endOfImage, const JpegWalkLook& look, JpegScanCount* out) {
    Walk walk;
    walk.cinfo = &cinfo;
    walk.shape = ShapeOf(cinfo);
    walk.out = out;
    walk.look = look;
    walk.bytesBefore = out->bytes;
    walk.besideBytes = out->work - BytesWork(out->bytes);
    CountAllowances(walk.shape, out);
    out->beforeFrame = false;
    if (cinfo.comps_in_scan < 1 || cinfo.comps_in_scan > MAX_COMPS_IN_SCAN || cinfo.num_components > MAX_COMPONENTS)
        return walk.End(JpegWalkEnd::kDamaged);

    for (int t = 0; t < kHuffTables; ++t) {
        CopyTable(&walk.dc[t], cinfo.dc_huff_tbl_ptrs[t]);
        CopyTable(&walk.ac[t], cinfo.ac_huff_tbl_ptrs[t]);
    }
    // A sequential Huffman decoder starts with the standard tables in the
    // first two places the header left empty; a progressive one does not.
    if (!cinfo.progressive_mode && !cinfo.arith_code)
        for (int t = 0; t < 2; ++t) {
            if (!walk.dc[t].defined) walk.dc[t] = HuffTable{true, {}, {}, -1};
            if (!walk.ac[t].defined) walk.ac[t] = HuffTable{true, {}, {}, -1};
        }
    for (int t = 0; t < kQuantTables; ++t) walk.quantDefined[t] = cinfo.quant_tbl_ptrs[t] != nullptr;
    walk.restartInterval = cinfo.restart_interval;
    walk.count = cinfo.comps_in_scan;
    for (int i = 0; i < walk.count; ++i) {
        const jpeg_component_info* comp = cinfo.cur_comp_info[i];
        walk.component[i] = comp->component_index;
        walk.dcTable[i] = comp->dc_tbl_no;
        walk.acTable[i] = comp->ac_tbl_no;
    }
    walk.ss = cinfo.Ss;
    walk.se = cinfo.Se;
    walk.ah = cinfo.Ah;
    walk.al = cinfo.Al;

    // Where the header read left the source: within the file, or within an
    // end-of-image marker handed over past its end.
    walk.in = Stream{bytes, count, count};
    const uint8_t* next = cinfo.src->next_input_byte;
    if (next >= bytes && next <= bytes + count)
        walk.in.at = static_cast<size_t>(next - bytes);
    else if (next >= endOfImage && next <= endOfImage + 2)
        walk.in.at = count + static_cast<size_t>(next - endOfImage);
    walk.Start(out->allowance, out->ownAllowance, out->besideAllowance);
    const bool multipleScans = jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo));

    for (;;) {
        // A scan: refused as too much work before the decoder would begin it.
        if (!ScanBegins(walk)) return walk.End(JpegWalkEnd::kDamaged);
        ++out->scans;
        // Its set-up, and its blocks' decoding: the least it may ask, and
        // once its data is read to the marker that ends it, what its bits
        // can code.
        const int64_t least = BlocksWork(walk.shape, walk.count, walk.component, walk.ss, walk.se, walk.ah, 0);
        walk.AddSetUp(kScanWork);
        walk.AddBlocks(least);
        walk.paddingWork = Sum(walk.paddingWork, PaddingWork(walk.shape, walk.count, walk.component, least));
        walk.Add(BesideBlocksWork(walk.shape, walk.count, walk.component, walk.restartInterval));
        if (const JpegWalkEnd e = walk.Check(); e != JpegWalkEnd::kWhole) return walk.End(e);
        const int64_t dataFrom = walk.in.read;
        walk.restartsTaken = 0;
        int unread = ScanData(walk, Mcus(walk.shape, walk.count, walk.component));
        if (unread == 0) unread = walk.NextMarker(false);
        if (unread == kStopped) return walk.End(walk.stop);
        const int64_t all = BlocksWork(walk.shape, walk.count, walk.component, walk.ss, walk.se, walk.ah, kAllTheirBits);
        const int64_t coefficientBits =
            walk.shape.progressive && !walk.shape.arithmetic && walk.ss > 0 ? CoefficientBits(walk.ac[walk.acTable[0]]) : kFewestBits;
        const int64_t coded = BlocksWork(walk.shape, walk.count, walk.component, walk.ss, walk.se, walk.ah,
                                         walk.in.read - dataFrom - 2 * walk.restartsTaken - 2, coefficientBits);
        walk.AddBlocks(coded - least);
        out->blockCredit = Sum(out->blockCredit, all - coded);
        if (const JpegWalkEnd e = walk.Check(); e != JpegWalkEnd::kWhole) return walk.End(e);
        // The markers up to the next scan, or the image's end: the first
        // search reads the end of the scan's data, the marker reader the rest.
        for (bool data = true;; data = false) {
            const int marker = unread ? unread : walk.NextMarker(!data);
            unread = 0;
            if (marker == kStopped) return walk.End(walk.stop);
            walk.Add(kMarkerWork);
            if (marker == JPEG_EOI) return walk.End(JpegWalkEnd::kWhole);
            if (marker == kSos) {
                walk.Add(kSegmentWork);
                if (!multipleScans || !ReadScanHeader(walk)) return walk.End(JpegWalkEnd::kDamaged);
                break;
            }
            if (IsRestart(marker) || marker == kTem) {
                const int64_t run = walk.in.ParameterlessRun(walk.StopAt() - walk.in.read);
                walk.markers += run;
                walk.Add(run * kMarkerWork);
            } else {
                bool ok = false;
                // A second image's start or frame, a frame kind it does
                // not decode, a marker without a meaning here, a bad segment.
                if (!TableOrSkippedSegment(walk, marker, &ok) || !ok) return walk.End(JpegWalkEnd::kDamaged);
            }
            if (const JpegWalkEnd e = walk.Check(); e != JpegWalkEnd::kWhole) return walk.End(e);
        }
    }
}
