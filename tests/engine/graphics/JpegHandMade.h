// JPEG files made by hand, segment by segment, for the decoder's tests and
// benchmarks: the frames, tables and scans a hostile file may hold, whose
// entropy-coded data is written to tables made so that its bits mean what
// the file wants (every coefficient of a band coded, random bits).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jpeghand {

using Bytes = std::vector<uint8_t>;

inline void Segment(Bytes& f, uint8_t marker, const Bytes& body) {
    const size_t length = body.size() + 2;
    f.insert(f.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length & 0xFF)});
    f.insert(f.end(), body.begin(), body.end());
}
inline void Marker(Bytes& f, uint8_t marker) { f.insert(f.end(), {0xFF, marker}); }
inline void Start(Bytes& f) { Marker(f, 0xD8); }
inline void End(Bytes& f) { Marker(f, 0xD9); }
// Table `table` of 64 values of `value`.
inline void Quant(Bytes& f, int table, int value = 1) {
    Bytes b{uint8_t(table)};
    b.insert(b.end(), 64, uint8_t(value));
    Segment(f, 0xDB, b);
}
struct FrameComponent {
    int id, h, v, quant;
};
// A frame header: 0xC0 baseline, 0xC1 extended, 0xC2 progressive, 0xC9 and
// 0xCA their arithmetic-coded forms.
inline void Frame(Bytes& f, uint8_t marker, int width, int height, const std::vector<FrameComponent>& comps) {
    Bytes b{8, uint8_t(height >> 8), uint8_t(height & 0xFF), uint8_t(width >> 8), uint8_t(width & 0xFF),
            uint8_t(comps.size())};
    for (const FrameComponent& c : comps) b.insert(b.end(), {uint8_t(c.id), uint8_t(c.h << 4 | c.v), uint8_t(c.quant)});
    Segment(f, marker, b);
}
// A Huffman table (class 0 DC, 1 AC) of the codes "0" for a and "10" for b.
inline void Huffman(Bytes& f, int cls, int table, uint8_t a, uint8_t b) {
    Bytes body{uint8_t(cls << 4 | table), 1, 1};
    body.insert(body.end(), 14, 0);
    body.insert(body.end(), {a, b});
    Segment(f, 0xC4, body);
}
inline void RestartInterval(Bytes& f, int mcus) { Segment(f, 0xDD, Bytes{uint8_t(mcus >> 8), uint8_t(mcus & 0xFF)}); }
struct ScanComponent {
    int id, dc, ac;
};
inline void ScanHeader(Bytes& f, const std::vector<ScanComponent>& comps, int ss, int se, int ah, int al) {
    Bytes b{uint8_t(comps.size())};
    for (const ScanComponent& c : comps) b.insert(b.end(), {uint8_t(c.id), uint8_t(c.dc << 4 | c.ac)});
    b.insert(b.end(), {uint8_t(ss), uint8_t(se), uint8_t(ah << 4 | al)});
    Segment(f, 0xDA, b);
}

// Entropy-coded bits, a byte FF stuffed with 00.
struct Bits {
    Bytes* f;
    uint32_t acc = 0;
    int n = 0;
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    void Put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            acc = acc << 1 | ((bits >> i) & 1);
            if (++n < 8) continue;
            f->push_back(uint8_t(acc));
            if (uint8_t(acc) == 0xFF) f->push_back(0);
            acc = 0;
            n = 0;
        }
    }
    uint32_t Random() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 63);
    }
    void Flush() {
        while (n) Put(1, 1);
    }
};

// The tables Scan writes to: DC table 0 "0" size 0, "10" size 1; AC table 0
// "0" run 0 size 1, "10" run 0 size 2; AC table 1 "0" a run of 2^14 blocks
// without new coefficients, "10" a new coefficient.
inline void HandTables(Bytes& f) {
    Huffman(f, 0, 0, 0x00, 0x01);
    Huffman(f, 1, 0, 0x01, 0x02);
    Huffman(f, 1, 1, 0xE0, 0x01);
}

enum class ScanKind { kDcFirst, kDcRefine, kAcFirst, kAcRefine, kSequential };
// The data of a scan of `blocks` blocks (MCUs of one block, or `perMcu`
// blocks for an interleaved DC scan), every coefficient of its band coded
// with random bits: an AC refinement's band must be all nonzero (after an
// AC first scan of it), so each of its coefficients reads a bit. With a
// restart interval, a restart marker after every `interval` MCUs.
inline void ScanData(Bytes& f, ScanKind kind, int64_t mcus, int perMcu, int ss, int se, int interval = 0,
                     uint64_t seed = 1) {
    Bits b{&f};
    b.seed ^= seed;
    int rst = 0;
    for (int64_t m = 0; m < mcus; ++m) {
        if (interval && m && m % interval == 0) {
            b.Flush();
            f.insert(f.end(), {0xFF, uint8_t(0xD0 + rst)});
            rst = (rst + 1) & 7;
        }
        const int64_t inRun = interval ? m % interval : m;
        // A DC difference of size 0 or 1; an AC coefficient of size 1 or 2.
        const auto dc = [&] {
            if (b.Random())
                b.Put(2 << 1 | b.Random(), 3);
            else
                b.Put(0, 1);
        };
        const auto ac = [&] {
            if (b.Random())
                b.Put(2 << 2 | b.Random() << 1 | 1, 4);
            else
                b.Put(b.Random(), 2);
        };
        for (int k = 0; k < perMcu; ++k) {
            switch (kind) {
                case ScanKind::kDcFirst: dc(); break;
                case ScanKind::kDcRefine: b.Put(b.Random(), 1); break;
                case ScanKind::kSequential:
                    dc();
                    for (int c = 1; c <= 63; ++c) ac();
                    break;
                case ScanKind::kAcFirst:
                    for (int c = ss; c <= se; ++c) ac();
                    break;
                case ScanKind::kAcRefine:
                    if (inRun % 16384 == 0) b.Put(0, 15);  // a run of 2^14 blocks
                    for (int c = ss; c <= se; ++c) b.Put(b.Random(), 1);
                    break;
            }
        }
    }
    b.Flush();
}

// A grey progressive picture of `width` x `height`: a DC scan and an AC
// scan of every coefficient, then each of `scans` (kind and band).
struct HandScan {
    ScanKind kind;
    int ss, se;
};
inline Bytes GreyProgressive(int width, int height, const std::vector<HandScan>& scans, int quant = 1,
                             int interval = 0) {
    Bytes f;
    Start(f);
    Quant(f, 0, quant);
    Frame(f, 0xC2, width, height, {{1, 1, 1, 0}});
    HandTables(f);
    if (interval) RestartInterval(f, interval);
    const int64_t blocks = int64_t((width + 7) / 8) * ((height + 7) / 8);
    ScanHeader(f, {{1, 0, 0}}, 0, 0, 0, 0);
    ScanData(f, ScanKind::kDcFirst, blocks, 1, 0, 0, interval);
    ScanHeader(f, {{1, 0, 0}}, 1, 63, 0, 0);
    ScanData(f, ScanKind::kAcFirst, blocks, 1, 1, 63, interval);
    uint64_t seed = 2;
    for (const HandScan& s : scans) {
        switch (s.kind) {
            case ScanKind::kDcFirst: ScanHeader(f, {{1, 0, 0}}, 0, 0, 0, 0); break;
            case ScanKind::kDcRefine: ScanHeader(f, {{1, 0, 0}}, 0, 0, 1, 0); break;
            case ScanKind::kAcFirst: ScanHeader(f, {{1, 0, 0}}, s.ss, s.se, 0, 0); break;
            case ScanKind::kAcRefine: ScanHeader(f, {{1, 0, 1}}, s.ss, s.se, 1, 0); break;
            case ScanKind::kSequential: break;
        }
        ScanData(f, s.kind, blocks, 1, s.ss, s.se, interval, seed++);
    }
    End(f);
    return f;
}

// `count` copies of a scan.
inline std::vector<HandScan> Times(int count, HandScan scan) { return std::vector<HandScan>(size_t(count), scan); }

// A component's sampling, and a scan of a picture of Progressive's.
struct HandSampling {
    int h = 1, v = 1;
};
struct HandScanOf {
    HandScan scan;
    int component;
};
inline int64_t RoundUp(int64_t a, int64_t b) { return (a + b - 1) / b; }
// A frame of components of any sampling (ids 1, 2, ..., quantisation table
// 0): its MCUs and each component's own blocks, as its scans code them.
struct HandGeometry {
    int width, height;
    std::vector<HandSampling> comps;
    int maxH = 1, maxV = 1, perMcu = 0;
    std::vector<FrameComponent> frame;
    std::vector<ScanComponent> all;  // every component, of tables 0
    HandGeometry(int w, int h, const std::vector<HandSampling>& c) : width(w), height(h), comps(c) {
        for (size_t i = 0; i < comps.size(); ++i) {
            maxH = std::max(maxH, comps[i].h);
            maxV = std::max(maxV, comps[i].v);
            perMcu += comps[i].h * comps[i].v;
            frame.push_back({int(i) + 1, comps[i].h, comps[i].v, 0});
            all.push_back({int(i) + 1, 0, 0});
        }
    }
    // One scan of them all, unless their MCU would hold more than ten blocks.
    bool Interleaved() const { return comps.size() == 1 || perMcu <= 10; }
    int64_t Mcus() const { return RoundUp(width, 8 * maxH) * RoundUp(height, 8 * maxV); }
    // A component's own blocks, as a scan of it alone codes them.
    int64_t Blocks(size_t c) const {
        return RoundUp(int64_t{width} * comps[c].h, 8 * maxH) * RoundUp(int64_t{height} * comps[c].v, 8 * maxV);
    }
};
// A DC scan of all the components (interleaved, or one a component when
// their MCU would hold more than ten blocks) of bits ah and al, with a
// restart marker after every `interval` MCUs.
inline void DcOfAll(Bytes& f, const HandGeometry& g, ScanKind kind, int ah, int al, int interval, uint64_t seed) {
    if (g.Interleaved()) {
        const bool one = g.comps.size() == 1;
        ScanHeader(f, g.all, 0, 0, ah, al);
        ScanData(f, kind, one ? g.Blocks(0) : g.Mcus(), one ? 1 : g.perMcu, 0, 0, interval, seed);
        return;
    }
    for (size_t c = 0; c < g.comps.size(); ++c) {
        ScanHeader(f, {g.all[c]}, 0, 0, ah, al);
        ScanData(f, kind, g.Blocks(c), 1, 0, 0, interval, seed);
    }
}
// A progressive picture of components of any sampling (ids 1, 2, ...,
// quantisation table 0, the tables of HandTables): a DC scan of them all
// (interleaved, or one a component when their MCU would hold more than ten
// blocks), an AC scan of every coefficient of each, then each of `scans`
// of one component (`component` its index; -1 for a DC scan of all of
// them, as the first).
inline Bytes Progressive(int width, int height, const std::vector<HandSampling>& comps,
                         const std::vector<HandScanOf>& scans) {
    const HandGeometry g(width, height, comps);
    Bytes f;
    Start(f);
    Quant(f, 0);
    Frame(f, 0xC2, width, height, g.frame);
    HandTables(f);
    DcOfAll(f, g, ScanKind::kDcFirst, 0, 0, 0, 1);
    for (size_t c = 0; c < comps.size(); ++c) {
        ScanHeader(f, {g.all[c]}, 1, 63, 0, 0);
        ScanData(f, ScanKind::kAcFirst, g.Blocks(c), 1, 1, 63);
    }
    uint64_t seed = 2;
    for (const HandScanOf& s : scans) {
        if (s.component < 0) {
            DcOfAll(f, g, s.scan.kind, s.scan.kind == ScanKind::kDcRefine ? 1 : 0, 0, 0, seed++);
            continue;
        }
        const size_t c = size_t(s.component);
        const int id = int(c) + 1;
        switch (s.scan.kind) {
            case ScanKind::kDcFirst: ScanHeader(f, {{id, 0, 0}}, 0, 0, 0, 0); break;
            case ScanKind::kDcRefine: ScanHeader(f, {{id, 0, 0}}, 0, 0, 1, 0); break;
            case ScanKind::kAcFirst: ScanHeader(f, {{id, 0, 0}}, s.scan.ss, s.scan.se, 0, 0); break;
            case ScanKind::kAcRefine: ScanHeader(f, {{id, 0, 1}}, s.scan.ss, s.scan.se, 1, 0); break;
            case ScanKind::kSequential: break;
        }
        ScanData(f, s.scan.kind, g.Blocks(c), 1, s.scan.ss, s.scan.se, 0, seed++);
    }
    End(f);
    return f;
}
inline std::vector<HandScanOf> TimesOf(int count, HandScanOf scan) { return std::vector<HandScanOf>(size_t(count), scan); }

// The least progressive file of a picture: its quantisation table, its
// frame, one DC table and its first DC scan (of all its components, or of
// each where their MCU would hold more than ten blocks), with a restart
// marker after every `interval` MCUs; then `refinements` DC refinements of
// the same.
inline Bytes LeastProgressive(int width, int height, const std::vector<HandSampling>& comps, int interval = 0,
                              int64_t refinements = 0) {
    const HandGeometry g(width, height, comps);
    Bytes f;
    Start(f);
    Quant(f, 0);
    Frame(f, 0xC2, width, height, g.frame);
    Huffman(f, 0, 0, 0x00, 0x01);
    if (interval) RestartInterval(f, interval);
    DcOfAll(f, g, ScanKind::kDcFirst, 0, 1, interval, 1);
    for (int64_t i = 0; i < refinements; ++i) DcOfAll(f, g, ScanKind::kDcRefine, 1, 0, interval, uint64_t(i) + 2);
    End(f);
    return f;
}

// The file with `junk` zero bytes before each restart marker in its scans'
// data (a file of these, whose data stuffs every byte FF), which the
// decoder's marker reader discards, with its warning.
inline Bytes JunkBeforeRestarts(const Bytes& f, int junk) {
    Bytes out;
    out.reserve(f.size() * 2);
    for (size_t i = 0; i < f.size(); ++i) {
        if (i + 1 < f.size() && f[i] == 0xFF && (f[i + 1] & 0xF8) == 0xD0) out.insert(out.end(), size_t(junk), 0x00);
        out.push_back(f[i]);
    }
    return out;
}

// A DNL segment (the decoder passes over it) and a comment of one byte
// (which it skips).
inline const Bytes kDnl = {0xFF, 0xDC, 0x00, 0x04, 0x00, 0x01};
inline const Bytes kOneByteComment = {0xFF, 0xFE, 0x00, 0x03, 0x41};

// A grey picture of 1 x 1 in one sequential arithmetic-coded scan, its data
// two bytes of zeros.
inline Bytes ArithmeticOnePixel() {
    Bytes f;
    Start(f);
    Quant(f, 0);
    Frame(f, 0xC9, 1, 1, {{1, 1, 1, 0}});
    ScanHeader(f, {{1, 0, 0}}, 0, 63, 0, 0);
    f.insert(f.end(), {0x00, 0x00});
    End(f);
    return f;
}

// What a file may hold between its scans, or before or after its frame
// header, that the decoder reads and passes over: `count` copies of `unit`
// put before the file's end marker (after its last scan's data), right
// after its start-of-image marker, or, in a file of GreyProgressive's,
// right after its frame header (before its Huffman tables).
inline Bytes Repeated(const Bytes& unit, int64_t count) {
    Bytes out;
    out.reserve(unit.size() * size_t(count));
    for (int64_t i = 0; i < count; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}
inline Bytes BeforeEnd(Bytes f, const Bytes& unit, int64_t count) {
    const Bytes more = Repeated(unit, count);
    f.insert(f.end() - 2, more.begin(), more.end());
    return f;
}
inline Bytes AfterStart(Bytes f, const Bytes& unit, int64_t count) {
    const Bytes more = Repeated(unit, count);
    f.insert(f.begin() + 2, more.begin(), more.end());
    return f;
}
// Where a file of GreyProgressive's frame header ends: after its start, its
// quantisation table's segment and its frame's of one component.
inline constexpr size_t kGreyFrameEnd = 2 + (4 + 65) + (4 + 9);
inline Bytes AfterGreyFrame(Bytes f, const Bytes& unit, int64_t count) {
    const Bytes more = Repeated(unit, count);
    f.insert(f.begin() + kGreyFrameEnd, more.begin(), more.end());
    return f;
}
// Markers and segments of no effect on the picture: TEM, a restart marker
// between scans, a fill byte, an empty comment; a DHT segment of `tables`
// AC tables (place 3, which no scan names) of one code each; a DQT segment
// of `tables` tables of 16-bit values (place 3).
inline const Bytes kTem = {0xFF, 0x01};
inline const Bytes kRestartBetweenScans = {0xFF, 0xD3};
inline const Bytes kFill = {0xFF};
inline const Bytes kEmptyComment = {0xFF, 0xFE, 0x00, 0x02};
inline Bytes TinyHuffmanTables(int tables) {
    Bytes body;
    for (int t = 0; t < tables; ++t) {
        body.push_back(0x13);
        for (int length = 1; length <= 16; ++length) body.push_back(length == 1 ? 1 : 0);
        body.push_back(0x01);
    }
    Bytes f;
    Segment(f, 0xC4, body);
    return f;
}
inline Bytes WideQuantTables(int tables) {
    Bytes body;
    for (int t = 0; t < tables; ++t) {
        body.push_back(0x13);
        for (int i = 0; i < 64; ++i) body.insert(body.end(), {0, 1});
    }
    Bytes f;
    Segment(f, 0xDB, body);
    return f;
}

}  // namespace jpeghand
