// The scans of a JPEG walked as libjpeg's marker reader, input controller
// and entropy decoders will meet them, before any is decoded.
#include "engine/graphics/JpegScans.h"

#include <cstring>

namespace {

// The work of a block in a scan of each kind, in units of about 1.1 ns of
// the decoder's time on the worst data of that kind (random bits, every
// coefficient of the band coded), measured on the decoder itself: a
// sequential scan decodes all 64 coefficients of a block; a progressive
// one the coefficients of its band; a DC scan's block costs its symbol and
// the call around it; a restart marker its reading.
struct Weights {
    int64_t sequential;  // a block of a sequential scan
    int64_t dcFirst;     // a block of a DC scan
    int64_t dcRefine;    // a block of a DC refinement
    int64_t acFirstBlock, acFirstCoefficient;
    int64_t acRefineBlock, acRefineCoefficient;
};
constexpr Weights kHuffman = {424, 20, 12, 4, 8, 8, 5};
constexpr Weights kArithmetic = {7040, 116, 13, 0, 88, 8, 6};
constexpr int64_t kRestartWork = 12;

constexpr int kHuffTables = NUM_HUFF_TBLS;
constexpr int kQuantTables = NUM_QUANT_TBLS;

// A Huffman table as a DHT segment gives it.
struct HuffTable {
    bool defined;
    uint8_t bits[17];
    uint8_t values[256];
};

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

// The tables in force and the frame's other state as scans go by.
struct Walk {
    const jpeg_decompress_struct* cinfo;
    HuffTable dc[kHuffTables], ac[kHuffTables];
    bool quantDefined[kQuantTables];
    bool quantLatched[MAX_COMPONENTS];
    unsigned restartInterval;
    // The scan being read: frame indexes of its components and their tables.
    int count;
    int component[MAX_COMPS_IN_SCAN];
    int dcTable[MAX_COMPS_IN_SCAN], acTable[MAX_COMPS_IN_SCAN];
    int ss, se, ah, al;
};

// The bytes as the decoder's source hands them over: the file's, then an
// end-of-image marker at each ask for more (two bytes each time).
struct Stream {
    const uint8_t* bytes;
    size_t count;
    size_t at;  // past count: within the end-of-image markers handed over
    uint8_t Byte() {
        const uint8_t b = at < count ? bytes[at] : ((at - count) % 2 ? uint8_t{JPEG_EOI} : uint8_t{0xFF});
        ++at;
        return b;
    }
    unsigned TwoBytes() {
        const unsigned high = Byte();
        return high << 8 | Byte();
    }
    // Within the block the source holds: the file's bytes, or one marker.
    void Skip(int64_t n) {
        if (n <= 0) return;
        const size_t end = at < count ? count : count + ((at - count) / 2 + 1) * 2;
        at = static_cast<size_t>(n) < end - at ? at + static_cast<size_t>(n) : end;
    }
    // The next marker: past any other bytes, fill bytes and stuffed zeros.
    int NextMarker() {
        for (;;) {
            uint8_t c = Byte();
            while (c != 0xFF) c = Byte();
            do c = Byte();
            while (c == 0xFF);
            if (c != 0) return c;
        }
    }
};

bool IsRestart(int marker) { return marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7; }

int64_t Mcus(const jpeg_decompress_struct& cinfo, int count, const int* component) {
    if (count == 1) {
        const jpeg_component_info& comp = cinfo.comp_info[component[0]];
        return int64_t{comp.width_in_blocks} * comp.height_in_blocks;
    }
    const int64_t mcuWidth = int64_t{cinfo.max_h_samp_factor} * DCTSIZE;
    const int64_t mcuHeight = int64_t{cinfo.max_v_samp_factor} * DCTSIZE;
    return ((int64_t{cinfo.image_width} + mcuWidth - 1) / mcuWidth) *
           ((int64_t{cinfo.image_height} + mcuHeight - 1) / mcuHeight);
}

int64_t BlocksPerMcu(const jpeg_decompress_struct& cinfo, int count, const int* component) {
    if (count == 1) return 1;
    int64_t blocks = 0;
    for (int i = 0; i < count; ++i)
        blocks += int64_t{cinfo.comp_info[component[i]].h_samp_factor} * cinfo.comp_info[component[i]].v_samp_factor;
    return blocks;
}

int64_t ScanWork(const jpeg_decompress_struct& cinfo, int count, const int* component, int ss, int se, int ah,
                 unsigned restartInterval) {
    const Weights& w = cinfo.arith_code ? kArithmetic : kHuffman;
    const int64_t mcus = Mcus(cinfo, count, component);
    const int64_t blocks = mcus * BlocksPerMcu(cinfo, count, component);
    const int64_t band = se >= ss ? int64_t{se} - ss + 1 : 0;
    int64_t perBlock;
    if (!cinfo.progressive_mode)
        perBlock = w.sequential;
    else if (ss == 0)
        perBlock = ah == 0 ? w.dcFirst : w.dcRefine;
    else if (ah == 0)
        perBlock = w.acFirstBlock + w.acFirstCoefficient * band;
    else
        perBlock = w.acRefineBlock + w.acRefineCoefficient * band;
    const int64_t restarts = restartInterval > 0 && mcus > 0 ? (mcus - 1) / restartInterval : 0;
    return blocks * perBlock + restarts * kRestartWork;
}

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
// tables the scan decodes with.
bool ScanBegins(Walk& walk) {
    const jpeg_decompress_struct& cinfo = *walk.cinfo;
    if (walk.count > 1 && BlocksPerMcu(cinfo, walk.count, walk.component) > D_MAX_BLOCKS_IN_MCU) return false;
    for (int i = 0; i < walk.count; ++i) {
        const int c = walk.component[i];
        if (walk.quantLatched[c]) continue;
        const int table = cinfo.comp_info[c].quant_tbl_no;
        if (table < 0 || table >= kQuantTables || !walk.quantDefined[table]) return false;
        walk.quantLatched[c] = true;
    }
    if (cinfo.progressive_mode && BadProgression(walk.count, walk.ss, walk.se, walk.ah, walk.al)) return false;
    if (cinfo.arith_code) return true;  // its tables are numbered 0..15: any a header names
    for (int i = 0; i < walk.count; ++i) {
        const bool dcFirst = walk.ss == 0 && walk.ah == 0;
        const bool needsDc = cinfo.progressive_mode ? dcFirst : true;
        const bool needsAc = cinfo.progressive_mode ? walk.ss != 0 : true;
        const int dc = walk.dcTable[i], ac = walk.acTable[i];
        if (needsDc && (dc >= kHuffTables || !UsableTable(walk.dc[dc], true))) return false;
        if (needsAc && (ac >= kHuffTables || !UsableTable(walk.ac[ac], false))) return false;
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
// reads). Returns the marker left unread at the scan's end (0: none).
int ScanData(Walk& walk, Stream& in, int64_t mcus) {
    const int64_t boundaries = walk.restartInterval > 0 && mcus > 0 ? (mcus - 1) / walk.restartInterval : 0;
    int unread = 0;
    int expected = 0;
    for (int64_t b = 0; b < boundaries; ++b) {
        if (unread == 0) unread = in.NextMarker();
        for (;;) {
            if (unread == JPEG_RST0 + expected) {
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
                unread = in.NextMarker();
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
bool ReadHuffmanTables(Walk& walk, Stream& in) {
    int64_t length = static_cast<int64_t>(in.TwoBytes()) - 2;
    while (length > 16) {
        int index = in.Byte();
        HuffTable table{};
        table.defined = true;
        int count = 0;
        for (int i = 1; i <= 16; ++i) {
            table.bits[i] = in.Byte();
            count += table.bits[i];
        }
        length -= 1 + 16;
        if (count > 256 || count > length) return false;
        for (int i = 0; i < count; ++i) table.values[i] = in.Byte();
        length -= count;
        HuffTable* slot = walk.dc;
        if (index & 0x10) {
            index -= 0x10;
            slot = walk.ac;
        }
        if (index < 0 || index >= kHuffTables) return false;
        slot[index] = table;
    }
    return length == 0;
}

// A DQT segment: tables of 64 values of one or two bytes.
bool ReadQuantTables(Walk& walk, Stream& in) {
    int64_t length = static_cast<int64_t>(in.TwoBytes()) - 2;
    while (length > 0) {
        const int n = in.Byte();
        const bool wide = (n >> 4) != 0;
        if ((n & 0x0F) >= kQuantTables) return false;
        walk.quantDefined[n & 0x0F] = true;
        for (int i = 0; i < DCTSIZE2 * (wide ? 2 : 1); ++i) in.Byte();
        length -= 1 + DCTSIZE2 * (wide ? 2 : 1);
    }
    return length == 0;
}

// A DAC segment: pairs of a table's index and its value.
bool ReadArithmeticTables(Stream& in) {
    int64_t length = static_cast<int64_t>(in.TwoBytes()) - 2;
    while (length > 0) {
        const int index = in.Byte();
        const int value = in.Byte();
        length -= 2;
        if (index >= 2 * NUM_ARITH_TBLS) return false;
        if (index < NUM_ARITH_TBLS && (value & 0x0F) > (value >> 4)) return false;
    }
    return length == 0;
}

// An SOS header: its length fits its components, at most four, each a
// frame component named once and, after the first, one that comes later
// in the frame than the scan's first (libjpeg's search for a scan's
// component passes over the frame's places taken by the scan's earlier
// ones).
bool ReadScanHeader(Walk& walk, Stream& in) {
    const jpeg_decompress_struct& cinfo = *walk.cinfo;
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
void SkipSegment(Stream& in, int marker) {
    const int64_t length = static_cast<int64_t>(in.TwoBytes()) - 2;
    int64_t read = 0;
    if (marker == JPEG_APP0 || marker == JPEG_APP0 + 14) read = length >= 14 ? 14 : (length > 0 ? length : 0);
    for (int64_t i = 0; i < read; ++i) in.Byte();
    in.Skip(length - read);
}

constexpr int kSos = 0xDA, kDht = 0xC4, kDac = 0xCC, kDqt = 0xDB, kDri = 0xDD, kDnl = 0xDC,
              kTem = 0x01, kCom = 0xFE;

void CopyTable(HuffTable* to, const JHUFF_TBL* from) {
    if (!from) return;
    to->defined = true;
    std::memcpy(to->bits, from->bits, sizeof to->bits);
    std::memcpy(to->values, from->huffval, sizeof to->values);
}

}  // namespace

int64_t JpegScanWork(const jpeg_decompress_struct& cinfo) {
    int component[MAX_COMPS_IN_SCAN] = {};
    const int count = cinfo.comps_in_scan > 0 && cinfo.comps_in_scan <= MAX_COMPS_IN_SCAN ? cinfo.comps_in_scan : 0;
    for (int i = 0; i < count; ++i) component[i] = cinfo.cur_comp_info[i]->component_index;
    if (count == 0) return 0;
    return ScanWork(cinfo, count, component, cinfo.Ss, cinfo.Se, cinfo.Ah, cinfo.restart_interval);
}

int64_t JpegPictureBlocks(const jpeg_decompress_struct& cinfo) {
    if (cinfo.num_components == 1)
        return int64_t{cinfo.comp_info[0].width_in_blocks} * cinfo.comp_info[0].height_in_blocks;
    int component[MAX_COMPONENTS] = {};
    for (int c = 0; c < cinfo.num_components && c < MAX_COMPONENTS; ++c) component[c] = c;
    const int count = cinfo.num_components < MAX_COMPONENTS ? cinfo.num_components : MAX_COMPONENTS;
    return Mcus(cinfo, count, component) * BlocksPerMcu(cinfo, count, component);
}

int64_t JpegWorkAllowance(const jpeg_decompress_struct& cinfo) {
    const int64_t perBlock = !cinfo.arith_code       ? kJpegWorkPerBlock
                             : cinfo.progressive_mode ? kJpegArithmeticProgressiveWorkPerBlock
                                                      : kJpegArithmeticWorkPerBlock;
    return JpegPictureBlocks(cinfo) * perBlock;
}

bool JpegCheckScans(const jpeg_decompress_struct& cinfo, const uint8_t* bytes, size_t count,
                    const uint8_t* endOfImage, JpegScanCount* out) {
    *out = JpegScanCount{};
    out->pictureBlocks = JpegPictureBlocks(cinfo);
    out->allowance = JpegWorkAllowance(cinfo);
    if (cinfo.comps_in_scan < 1 || cinfo.comps_in_scan > MAX_COMPS_IN_SCAN || cinfo.num_components > MAX_COMPONENTS)
        return false;

    Walk walk{};
    walk.cinfo = &cinfo;
    for (int t = 0; t < kHuffTables; ++t) {
        CopyTable(&walk.dc[t], cinfo.dc_huff_tbl_ptrs[t]);
        CopyTable(&walk.ac[t], cinfo.ac_huff_tbl_ptrs[t]);
    }
    // A sequential Huffman decoder starts with the standard tables in the
    // first two places the header left empty; a progressive one does not.
    if (!cinfo.progressive_mode && !cinfo.arith_code)
        for (int t = 0; t < 2; ++t) {
            if (!walk.dc[t].defined) walk.dc[t] = HuffTable{true, {}, {}};
            if (!walk.ac[t].defined) walk.ac[t] = HuffTable{true, {}, {}};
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
    Stream in{bytes, count, count};
    const uint8_t* next = cinfo.src->next_input_byte;
    if (next >= bytes && next <= bytes + count)
        in.at = static_cast<size_t>(next - bytes);
    else if (next >= endOfImage && next <= endOfImage + 2)
        in.at = count + static_cast<size_t>(next - endOfImage);
    const bool multipleScans = jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo));

    for (;;) {
        // A scan.
        if (!ScanBegins(walk)) return false;
        ++out->scans;
        // Millions of scans of a picture of 65500 x 65500 pass what an
        // int64 holds: past it the sum stays at its largest.
        const int64_t work = ScanWork(cinfo, walk.count, walk.component, walk.ss, walk.se, walk.ah, walk.restartInterval);
        out->work = work > INT64_MAX - out->work ? INT64_MAX : out->work + work;
        int unread = ScanData(walk, in, Mcus(cinfo, walk.count, walk.component));
        // The markers up to the next scan, or the image's end.
        for (;;) {
            const int marker = unread ? unread : in.NextMarker();
            unread = 0;
            if (marker == JPEG_EOI) return true;
            if (marker == kSos) {
                if (!multipleScans || !ReadScanHeader(walk, in)) return false;
                break;
            }
            if (IsRestart(marker) || marker == kTem) continue;
            bool ok = true;
            if (marker == kDht)
                ok = ReadHuffmanTables(walk, in);
            else if (marker == kDqt)
                ok = ReadQuantTables(walk, in);
            else if (marker == kDac)
                ok = ReadArithmeticTables(in);
            else if (marker == kDri) {
                ok = in.TwoBytes() == 4;
                walk.restartInterval = in.TwoBytes();
            } else if ((marker >= JPEG_APP0 && marker <= JPEG_APP0 + 15) || marker == kCom || marker == kDnl)
                SkipSegment(in, marker);
            else
                // A second image's start or frame, a frame kind it does
                // not decode, a marker without a meaning here.
                ok = false;
            if (!ok) return false;
        }
    }
}
