// A JPEG's work against its bound: the costliest files of each kind that
// the bound accepts, each decoded against a usual decode of a picture of
// noise of its size, sampling and coding in the same run (libjpeg's
// baseline of random pixels at quality 100): of noise (libjpeg's own
// progressive file, and with its DC refinement repeated to the bound); of
// flat content (hand-made scans that code every coefficient of their band
// with random bits, as many as the bound takes); tiny pictures of many
// scans, at every sampling; pictures whose markers, tables, fill or stray
// bytes between their scans, before their frame or inside a scan's data
// take them to the bound, at every sampling; scans with a restart after
// every MCU; strips 1 to 7 pixels high and wide, of markers, junk before
// restarts and dense data; arithmetic-coded ones. Each file is the costliest of its make
// the bound accepts: one more copy of what it repeats is refused. The
// times are measured, never asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/graphics/ImageDecoders.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/graphics/JpegHandMade.h"
#include "tests/engine/graphics/JpegTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;
using jpegtest::JpegKind;
int Side() { return BenchCheckRun() ? 256 : 2048; }

ImageDecodeLimits Wide() {
    ImageDecodeLimits limits;
    limits.maxWidth = limits.maxHeight = 16384;
    limits.maxPixels = int64_t{1} << 28;
    return limits;
}

DecodedImage Decode(const Bytes& file) { return JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Wide()); }

// The walk's verdict and count, without the decode: an admission that
// finds no room ends it once the scans are walked.
struct NoRoom : ImageDecodeAdmission {
    ImageDecodeError Admit(int32_t, int32_t, int64_t) override { return ImageDecodeError::kNoRoom; }
};
DecodedImage Walked(const Bytes& file) {
    NoRoom none;
    ImageDecodeLimits limits = Wide();
    limits.admission = &none;
    return JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), limits);
}
bool Accepted(const Bytes& file) { return Walked(file).error == ImageDecodeError::kNoRoom; }

// The most copies of what `make` repeats that the bound accepts: a guess
// from the work of a few copies, then a search about it.
int64_t MostAccepted(const std::function<Bytes(int64_t)>& make) {
    const DecodedImage none = Walked(make(0));
    if (none.error != ImageDecodeError::kNoRoom) return -1;
    int64_t few = 16;
    DecodedImage some = Walked(make(few));
    if (some.error != ImageDecodeError::kNoRoom) {
        few = 1;
        some = Walked(make(few));
        if (some.error != ImageDecodeError::kNoRoom) return 0;
    }
    const double step = double(some.scanCount.work - none.scanCount.work) / double(few);
    const int64_t guess =
        step > 0 ? std::max<int64_t>(few, int64_t(double(none.scanCount.allowance - none.scanCount.work) / step)) : few;
    // A bracket: lo accepted, hi refused.
    int64_t lo = few, hi = guess;
    if (Accepted(make(guess))) {
        lo = guess;
        for (int64_t more = std::max<int64_t>(1, guess / 256);; more *= 2) {
            hi = lo + more;
            if (!Accepted(make(hi))) break;
            lo = hi;
        }
    }
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        (Accepted(make(mid)) ? lo : hi) = mid;
    }
    return lo;
}

Bytes Noise(size_t n) {
    Bytes b(n);
    uint64_t s = 219;
    for (uint8_t& v : b) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        v = uint8_t(s >> 56);
    }
    return b;
}

// libjpeg's own encoding of noise at quality 100, its first component's
// sampling h x v (the others 1 x 1): in one scan, or where its MCU would
// hold more than ten blocks a scan of each component.
struct Usual {
    int width, height;
    JpegKind kind;
    int h = 1, v = 1;
    bool progressive = false, arithmetic = false;
};
int g_h = 1, g_v = 1;
Bytes Encode(const Usual& u) {
    jpegtest::JpegPicture picture{u.width, u.height, u.kind, u.progressive, false, u.arithmetic};
    picture.quality = 100;
    g_h = u.h;
    g_v = u.v;
    return jpegtest::EncodeJpeg(picture, Noise(size_t(u.width) * u.height * jpegtest::Components(u.kind)),
                                [](jpeg_compress_struct* c) {
                                    c->comp_info[0].h_samp_factor = g_h;
                                    c->comp_info[0].v_samp_factor = g_v;
                                    if (g_h * g_v + c->num_components - 1 > 10) {
                                        static const jpeg_scan_info one[4] = {{1, {0}, 0, 63, 0, 0},
                                                                              {1, {1}, 0, 63, 0, 0},
                                                                              {1, {2}, 0, 63, 0, 0},
                                                                              {1, {3}, 0, 63, 0, 0}};
                                        c->scan_info = one;
                                        c->num_scans = c->num_components;
                                    } else if (c->progressive_mode) {
                                        jpeg_simple_progression(c);
                                    }
                                });
}

// A sampling of the frame: one component, or three or four whose first is
// sampled h x v times the others.
struct Sampling {
    int components, h, v;
};
std::string NameOf(const Sampling& s) {
    if (s.components == 1) return "grey";
    return (s.components == 3 ? "colour_" : "cmyk_") + std::to_string(s.h) + "x" + std::to_string(s.v);
}
std::vector<jpeghand::HandSampling> ComponentsOf(const Sampling& s) {
    std::vector<jpeghand::HandSampling> c(size_t(s.components));
    c[0] = {s.h, s.v};
    return c;
}
JpegKind KindOf(const Sampling& s) {
    return s.components == 1 ? JpegKind::kGrey : s.components == 3 ? JpegKind::kRgb : JpegKind::kCmyk;
}
std::vector<Sampling> EverySampling() {
    std::vector<Sampling> all = {{1, 1, 1}};
    for (int h = 1; h <= 4; ++h)
        for (int v = 1; v <= 4; ++v) all.push_back({3, h, v});
    all.push_back({4, 1, 1});
    all.push_back({4, 2, 2});
    return all;
}

// The least file of a picture the bound takes (JpegHandMade's), with a
// restart marker after every MCU when `restarts`, and `refinements` DC
// refinements: everything else the bound allows is left to what a case
// adds to it.
jpeghand::Bytes Least(int width, int height, const Sampling& s, bool restarts = false, int64_t refinements = 0) {
    return jpeghand::LeastProgressive(width, height, ComponentsOf(s), restarts ? 1 : 0, refinements);
}

// `count` copies of `unit` inside the first scan's data of Least's file
// with restarts, before its first restart marker: where the decoder's
// resynchronisation passes over them.
jpeghand::Bytes InsideTheData(int width, int height, const Sampling& s, const jpeghand::Bytes& unit, int64_t count) {
    jpeghand::Bytes f = Least(width, height, s, true);
    size_t at = 0;
    for (size_t i = 2; i + 1 < f.size() && !at; ++i)
        if (f[i] == 0xFF && f[i + 1] == 0xDA) {
            for (size_t j = i + 2 + (size_t{f[i + 2]} << 8 | f[i + 3]); j + 1 < f.size(); ++j)
                if (f[j] == 0xFF && f[j + 1] == 0xD0) {
                    at = j;
                    break;
                }
        }
    const jpeghand::Bytes more = jpeghand::Repeated(unit, count);
    f.insert(f.begin() + static_cast<ptrdiff_t>(at), more.begin(), more.end());
    return f;
}

// The file with its frame's size made width x height (1 x 1 by default):
// its blocks keep the data coded for a larger picture.
Bytes FrameOfOnePixel(Bytes f, int width = 1, int height = 1) {
    for (size_t i = 2; i + 9 < f.size(); ++i)
        if (f[i] == 0xFF && (f[i + 1] == 0xC0 || f[i + 1] == 0xC2 || f[i + 1] == 0xC9 || f[i + 1] == 0xCA)) {
            f[i + 5] = uint8_t(height >> 8);
            f[i + 6] = uint8_t(height & 0xFF);
            f[i + 7] = uint8_t(width >> 8);
            f[i + 8] = uint8_t(width & 0xFF);
            break;
        }
    return f;
}

struct Case {
    std::string kind;       // noise, flat, tiny, markers, restarts, strips, edges, arithmetic
    std::string name;
    Bytes file;
    std::string reference;  // the usual decode of noise it stands against
    int64_t copies = -1;    // of what it repeats, the most the bound takes
};
struct Files {
    std::vector<Case> cases;
    std::vector<std::pair<std::string, Bytes>> references;
    const Bytes* Find(const std::string& name) const {
        for (const Case& c : cases)
            if (c.name == name) return &c.file;
        for (const auto& [n, f] : references)
            if (n == name) return &f;
        return nullptr;
    }
};

Files& TheFiles() {
    static Files files = [] {
        Files out;
        using namespace jpeghand;
        const int side = Side(), colour = side / 2;
        const auto reference = [&](const std::string& name, const Usual& u) {
            for (const auto& [n, f] : out.references)
                if (n == name) return name;
            out.references.emplace_back(name, Encode(u));
            return name;
        };
        const std::string grey = reference("noise_grey", {side, side, JpegKind::kGrey});
        const std::string cmyk = reference("noise_cmyk", {colour, colour, JpegKind::kCmyk});
        const std::string greyHalf = reference("noise_grey_half", {colour, colour, JpegKind::kGrey});
        const std::string grey1 = reference("noise_grey_1x1", {1, 1, JpegKind::kGrey});
        const std::string grey64 = reference("noise_grey_64x64", {64, 64, JpegKind::kGrey});
        const std::string arith = reference("arithmetic_noise_grey", {side, side, JpegKind::kGrey, 1, 1, false, true});
        const std::string arith1 = reference("arithmetic_noise_grey_1x1", {1, 1, JpegKind::kGrey, 1, 1, false, true});
        const auto add = [&](const std::string& kind, const std::string& name, const std::string& ref,
                             const std::function<Bytes(int64_t)>& make) {
            const int64_t copies = MostAccepted(make);
            // (Where the bound refuses the file without copies, no row.)
            if (copies < 0) return;
            out.cases.push_back({kind, name, make(copies), ref, copies});
        };
        const auto fixed = [&](const std::string& kind, const std::string& name, const std::string& ref, Bytes f) {
            out.cases.push_back({kind, name, std::move(f), ref, -1});
        };

        // Noise: libjpeg's progressive file, then its DC refinement (the
        // last scan but one, or but four of four components) repeated.
        const Bytes greyNoise = Encode({side, side, JpegKind::kGrey, 1, 1, true});
        const Bytes cmykNoise = Encode({colour, colour, JpegKind::kCmyk, 1, 1, true});
        fixed("noise", "noise_progressive", grey, greyNoise);
        add("noise", "noise_progressive_dc_refinements", grey, [&](int64_t n) {
            return jpegtest::WithScanRepeated(greyNoise, jpegtest::Scans(greyNoise).size() - 2, int(n));
        });
        fixed("noise", "noise_cmyk_progressive", cmyk, cmykNoise);
        add("noise", "noise_cmyk_progressive_dc_refinements", cmyk, [&](int64_t n) {
            return jpegtest::WithScanRepeated(cmykNoise, jpegtest::Scans(cmykNoise).size() - 5, int(n));
        });

        // Flat content: hand-made scans of every kind.
        const struct {
            const char* name;
            HandScan scan;
        } kinds[] = {
            {"ac_refinements", {ScanKind::kAcRefine, 1, 63}},   {"ac_first_again", {ScanKind::kAcFirst, 1, 63}},
            {"ac_refinements_of_8", {ScanKind::kAcRefine, 1, 8}}, {"dc_refinements", {ScanKind::kDcRefine, 0, 0}},
            {"dc_again", {ScanKind::kDcFirst, 0, 0}},
        };
        for (const auto& k : kinds)
            add("flat", std::string("flat_") + k.name, grey,
                [&](int64_t n) { return GreyProgressive(side, side, Times(int(n), k.scan)); });
        const std::vector<HandSampling> four(4);
        add("flat", "flat_cmyk_ac_refinements", cmyk, [&](int64_t n) {
            return Progressive(colour, colour, four, TimesOf(int(n), HandScanOf{{ScanKind::kAcRefine, 1, 63}, 0}));
        });
        add("flat", "flat_cmyk_dc_again", cmyk, [&](int64_t n) {
            return Progressive(colour, colour, four, TimesOf(int(n), HandScanOf{{ScanKind::kDcFirst, 0, 0}, -1}));
        });

        // Tiny pictures of many scans, at every sampling: DC scans of all
        // the components again (their padding blocks coded each time), DC
        // refinements and refinements of one AC coefficient of the first.
        add("tiny", "small_grey_64x64_dc_again", grey64,
            [&](int64_t n) { return GreyProgressive(64, 64, Times(int(n), {ScanKind::kDcFirst, 0, 0})); });
        for (const Sampling& sampling : EverySampling())
            for (const std::pair<int, int>& size : {std::pair{1, 1}, {8, 8}, {17, 5}}) {
                const int w = size.first, h = size.second;
                const std::string shape = NameOf(sampling) + "_" + std::to_string(w) + "x" + std::to_string(h);
                const std::string ref = reference("noise_" + shape, {w, h, KindOf(sampling), sampling.h, sampling.v});
                const std::vector<HandSampling> comps = ComponentsOf(sampling);
                add("tiny", "tiny_" + shape + "_dc_again", ref, [=](int64_t n) {
                    return Progressive(w, h, comps, TimesOf(int(n), HandScanOf{{ScanKind::kDcFirst, 0, 0}, -1}));
                });
                add("tiny", "tiny_" + shape + "_dc_refinements", ref,
                    [=](int64_t n) { return Least(w, h, sampling, false, n); });
                add("tiny", "tiny_" + shape + "_ac_refinements_of_one", ref, [=](int64_t n) {
                    return Progressive(w, h, comps, TimesOf(int(n), HandScanOf{{ScanKind::kAcRefine, 5, 5}, 0}));
                });
            }

        // Markers, tables, fill and stray bytes between the scans, before
        // the frame and inside a scan's data, on the least file of the
        // picture: every sampling at 1 x 1 (inside the data: two MCUs
        // across), and pictures of 64 x 64 and 96 x 96, where a usual
        // decode's block is the cheapest against its allowance.
        const Bytes tables = TinyHuffmanTables(16);
        const Bytes table = TinyHuffmanTables(1);
        const Bytes quant = WideQuantTables(16);
        Bytes quantOne{0x03};
        quantOne.insert(quantOne.end(), 64, 1);
        Bytes oneQuant;
        Segment(oneQuant, 0xDB, quantOne);
        Bytes app0;
        Segment(app0, 0xE0, Bytes(14, 0));
        Bytes dri;
        RestartInterval(dri, 0);
        const Bytes strayTem = {0x00, 0xFF, 0x01}, strayRestart = {0x00, 0xFF, 0xFF, 0xD3},
                    stuffedTem = {0xFF, 0x00, 0xFF, 0x01}, passedOver = {0xFF, 0x02}, strayPassedOver = {0x00, 0xFF, 0x02};
        struct Unit {
            const char* name;
            const Bytes* unit;
            bool everySampling;  // at 1 x 1 of every sampling too
        };
        const Unit units[] = {
            {"tem", &kTem, false},
            {"restarts", &kRestartBetweenScans, false},
            {"fill", &kFill, true},
            {"stuffed_zeros", nullptr, false},
            {"empty_comments", &kEmptyComment, true},
            {"application_segments", &app0, false},
            {"restart_intervals", &dri, false},
            {"huffman_tables", &tables, false},
            {"one_huffman_table", &table, false},
            {"quantisation_tables", &quant, false},
            {"one_quantisation_table", &oneQuant, false},
            {"stray_byte_and_tem", &strayTem, true},
            {"stray_byte_and_restart", &strayRestart, true},
            {"stuffed_zero_and_tem", &stuffedTem, false},
        };
        static const Bytes kStuffed = {0xFF, 0x00};
        const std::vector<std::pair<Sampling, std::pair<int, int>>> shapes = {
            {{1, 1, 1}, {1, 1}},   {{1, 1, 1}, {64, 64}}, {{3, 1, 1}, {64, 64}}, {{1, 1, 1}, {96, 96}},
            {{3, 1, 1}, {96, 96}}, {{3, 2, 2}, {96, 96}}, {{4, 1, 1}, {96, 96}},
        };
        const auto markers = [&](const Sampling& sampling, int w, int h, bool all) {
            const std::string shape = NameOf(sampling) + "_" + std::to_string(w) + "x" + std::to_string(h);
            const std::string ref = reference("noise_" + shape, {w, h, KindOf(sampling), sampling.h, sampling.v});
            const Bytes least = Least(w, h, sampling);
            for (const Unit& u : units) {
                if (!all && !u.everySampling) continue;
                const Bytes& unit = u.unit ? *u.unit : kStuffed;
                add("markers", "markers_" + shape + "_" + u.name, ref, [&, unit](int64_t n) { return BeforeEnd(least, unit, n); });
            }
            for (const std::pair<const char*, const Bytes*>& u : {std::pair{"tem", &kTem}, {"stray_byte_and_tem", &strayTem}}) {
                const Bytes* unit = u.second;
                add("markers", "markers_" + shape + "_" + u.first + "_before_the_frame", ref,
                    [&, unit](int64_t n) { return AfterStart(least, *unit, n); });
            }
            // Inside the data: two MCUs across at least.
            const int across = std::max(w, 8 * sampling.h + 1);
            const std::string wide = NameOf(sampling) + "_" + std::to_string(across) + "x" + std::to_string(h);
            const std::string wideRef =
                across == w ? ref : reference("noise_" + wide, {across, h, KindOf(sampling), sampling.h, sampling.v});
            for (const std::pair<const char*, const Bytes*>& u :
                 {std::pair{"passed_over", &passedOver}, {"stray_byte_and_passed_over", &strayPassedOver}}) {
                const Bytes* unit = u.second;
                add("markers", "markers_" + wide + "_" + u.first + "_in_the_data", wideRef,
                    [=](int64_t n) { return InsideTheData(across, h, sampling, *unit, n); });
            }
        };
        for (const auto& shape : shapes) markers(shape.first, shape.second.first, shape.second.second, true);
        for (const Sampling& sampling : EverySampling())
            if (sampling.components != 1) markers(sampling, 1, 1, false);
        // Half the side, so that every file stays within what a load reads.
        const Bytes large = GreyProgressive(colour, colour, {});
        add("markers", "markers_tem_of_a_large_picture", greyHalf, [&](int64_t n) { return BeforeEnd(large, kTem, n); });
        add("markers", "markers_fill_of_a_large_picture", greyHalf, [&](int64_t n) { return BeforeEnd(large, kFill, n); });
        add("markers", "markers_comments_of_a_large_picture", greyHalf,
            [&](int64_t n) { return BeforeEnd(large, kEmptyComment, n); });
        add("markers", "markers_huffman_tables_of_a_large_picture", greyHalf,
            [&](int64_t n) { return BeforeEnd(large, tables, n); });
        add("markers", "markers_stray_bytes_of_a_large_picture", greyHalf,
            [&](int64_t n) { return BeforeEnd(large, strayTem, n); });

        // DC refinements of the least file with a restart marker after
        // every MCU: a picture a block wide, one a block high, and pictures
        // of 96 x 96.
        for (const auto& shaped :
             std::vector<std::pair<Sampling, std::pair<int, int>>>{{{1, 1, 1}, {8, 1024}}, {{1, 1, 1}, {1024, 8}},
                                                                    {{1, 1, 1}, {96, 96}}, {{3, 1, 1}, {96, 96}}}) {
            const Sampling sampling = shaped.first;
            const int w = shaped.second.first, h = shaped.second.second;
            const std::string shape = NameOf(sampling) + "_" + std::to_string(w) + "x" + std::to_string(h);
            const std::string ref = reference("noise_" + shape, {w, h, KindOf(sampling), sampling.h, sampling.v});
            add("restarts", "restarts_" + shape + "_dc_refinements", ref,
                [=](int64_t n) { return Least(w, h, sampling, true, n); });
        }

        // Arithmetic coding: libjpeg's own files of noise, its progressive
        // one's DC refinement repeated; a tiny picture of many DC scans.
        const Bytes arithNoise = Encode({side, side, JpegKind::kGrey, 1, 1, true, true});
        fixed("arithmetic", "arithmetic_noise_progressive", arith, arithNoise);
        add("arithmetic", "arithmetic_noise_progressive_dc_refinements", arith, [&](int64_t n) {
            return jpegtest::WithScanRepeated(arithNoise, jpegtest::Scans(arithNoise).size() - 2, int(n));
        });
        add("arithmetic", "arithmetic_tiny_dc_again", arith1, [&](int64_t n) {
            Bytes f;
            Start(f);
            Quant(f, 0);
            Frame(f, 0xCA, 1, 1, {{1, 1, 1, 0}});
            for (int64_t i = 0; i <= n; ++i) {
                ScanHeader(f, {{1, 0, 0}}, 0, 0, 0, 1);
                f.insert(f.end(), {0x00, 0x00});
            }
            End(f);
            return f;
        });
        // A 1 x 1 arithmetic-coded picture: its least file (a sequential
        // scan of its block) with fill or stray bytes to the bound; its
        // block coded densely (libjpeg's file of 8 x 8 of noise at quality
        // 100, its frame made 1 x 1), alone and with fill to the bound; and
        // colour pictures of 1 x 1 whose MCU's blocks are all coded densely,
        // its padding too (none at 4:4:4, three of six at 4:2:0, seven of
        // ten with luma sampled 2 x 4), as libjpeg's own file of such a
        // picture codes them all.
        const Bytes leastArithmetic = ArithmeticOnePixel();
        add("arithmetic", "arithmetic_1x1_fill", arith1, [&](int64_t n) { return BeforeEnd(leastArithmetic, kFill, n); });
        add("arithmetic", "arithmetic_1x1_stray_byte_and_tem", arith1,
            [&](int64_t n) { return BeforeEnd(leastArithmetic, strayTem, n); });
        const Bytes dense = FrameOfOnePixel(Encode({8, 8, JpegKind::kGrey, 1, 1, false, true}));
        fixed("arithmetic", "arithmetic_1x1_dense_block", arith1, dense);
        add("arithmetic", "arithmetic_1x1_dense_block_and_fill", arith1, [&](int64_t n) { return BeforeEnd(dense, kFill, n); });
        for (const Sampling& sampling : {Sampling{3, 1, 1}, Sampling{3, 2, 2}, Sampling{3, 2, 4}}) {
            const std::string shape = NameOf(sampling) + "_1x1";
            const std::string ref =
                reference("arithmetic_noise_" + shape, {1, 1, JpegKind::kRgb, sampling.h, sampling.v, false, true});
            fixed("arithmetic", "arithmetic_" + shape + "_dense_blocks", ref,
                  FrameOfOnePixel(Encode({8 * sampling.h, 8 * sampling.v, JpegKind::kRgb, sampling.h, sampling.v, false, true})));
        }
        // Strips: pictures 1 to 7 pixels high or wide, grey, and at every
        // sampling a pixel high or wide, whose usual decode codes a line's
        // few frequencies a block (a pixel high or wide) or its blocks whole:
        // with DNL segments, stray bytes and TEMs, small comments, or DC
        // refinements with a restart marker after every MCU and eight zero
        // bytes before each, to the bound; dense data (libjpeg's file of noise
        // of the same blocks whole, its frame made the strip's size; AC
        // scans of every coefficient again, to the bound); libjpeg's own
        // progressive file of the strip's noise with its last scan repeated.
        const int length = BenchCheckRun() ? 256 : 4096;
        const auto strip = [&](const Sampling& sampling, int w, int h, bool all) {
            const std::string shape = NameOf(sampling) + "_" + std::to_string(w) + "x" + std::to_string(h);
            const std::string ref = reference("noise_" + shape, {w, h, KindOf(sampling), sampling.h, sampling.v});
            const Bytes least = Least(w, h, sampling);
            const std::vector<HandSampling> comps = ComponentsOf(sampling);
            add("strips", "strip_" + shape + "_dnl_segments", ref, [=](int64_t n) { return BeforeEnd(least, kDnl, n); });
            add("strips", "strip_" + shape + "_restarts_after_junk", ref,
                [=](int64_t n) { return JunkBeforeRestarts(Least(w, h, sampling, true, n), 8); });
            add("strips", "strip_" + shape + "_dense_ac_first_again", ref, [=](int64_t n) {
                return Progressive(w, h, comps, TimesOf(int(n), HandScanOf{{ScanKind::kAcFirst, 1, 63}, 0}));
            });
            const int mcuW = 8 * sampling.h, mcuH = 8 * sampling.v;
            const int wholeW = (w + mcuW - 1) / mcuW * mcuW, wholeH = (h + mcuH - 1) / mcuH * mcuH;
            // (Where the bound refuses it, no row.)
            const Bytes dense = FrameOfOnePixel(Encode({wholeW, wholeH, KindOf(sampling), sampling.h, sampling.v}), w, h);
            if (Accepted(dense)) fixed("strips", "strip_" + shape + "_dense_sequential", ref, dense);
            if (!all) return;
            add("strips", "strip_" + shape + "_stray_byte_and_tem", ref,
                [=](int64_t n) { return BeforeEnd(least, strayTem, n); });
            add("strips", "strip_" + shape + "_small_comments", ref,
                [=](int64_t n) { return BeforeEnd(least, kOneByteComment, n); });
            const Bytes own = Encode({w, h, KindOf(sampling), sampling.h, sampling.v, true});
            const size_t last = jpegtest::Scans(own).size() - 1;
            add("strips", "strip_" + shape + "_own_progressive_last_scan_again", ref,
                [=](int64_t n) { return jpegtest::WithScanRepeated(own, last, int(n)); });
        };
        for (int t = 1; t <= 7; ++t) {
            strip({1, 1, 1}, length, t, true);
            strip({1, 1, 1}, t, length, true);
        }
        for (int l : {64, 256, 1024})
            if (l < length) strip({1, 1, 1}, l, 1, true);
        for (const Sampling& sampling : EverySampling())
            if (sampling.components != 1) {
                strip(sampling, length, 1, sampling.h * sampling.v == 8 || sampling.h * sampling.v == 1);
                strip(sampling, 1, length, sampling.h * sampling.v == 8 || sampling.h * sampling.v == 1);
            }
        // Pictures one line of samples past their whole blocks, whose last
        // row or column of blocks a usual encoder fills with copies of that
        // line (half the blocks of 4096 x 9; at 4:2:0 of 4096 x 17, the
        // chroma's): DNL segments, refinements of one coefficient again,
        // and AC scans of every coefficient again, to the bound.
        const struct {
            Sampling sampling;
            int w, h;
        } edges[] = {{{1, 1, 1}, length, 9}, {{1, 1, 1}, 9, length}, {{3, 1, 1}, length, 9},
                     {{3, 1, 1}, 9, length}, {{3, 2, 2}, length, 17}};
        for (const auto& e : edges) {
            const int w = e.w, h = e.h;
            const std::string shape = NameOf(e.sampling) + "_" + std::to_string(w) + "x" + std::to_string(h);
            const std::string ref = reference("noise_" + shape, {w, h, KindOf(e.sampling), e.sampling.h, e.sampling.v});
            const Bytes least = Least(w, h, e.sampling);
            const std::vector<HandSampling> comps = ComponentsOf(e.sampling);
            add("edges", "edge_" + shape + "_dnl_segments", ref, [=](int64_t n) { return BeforeEnd(least, kDnl, n); });
            add("edges", "edge_" + shape + "_refinements_of_one_again", ref, [=](int64_t n) {
                return Progressive(w, h, comps, TimesOf(int(n), HandScanOf{{ScanKind::kAcRefine, 5, 5}, 0}));
            });
            add("edges", "edge_" + shape + "_dense_ac_first_again", ref, [=](int64_t n) {
                return Progressive(w, h, comps, TimesOf(int(n), HandScanOf{{ScanKind::kAcFirst, 1, 63}, 0}));
            });
        }
        // Arithmetic-coded strips: dense data, and DNL segments to the bound.
        for (const Sampling& sampling : {Sampling{1, 1, 1}, Sampling{3, 2, 4}}) {
            const std::string shape = NameOf(sampling) + "_" + std::to_string(length) + "x1";
            const std::string ref = reference("arithmetic_noise_" + shape,
                                              {length, 1, KindOf(sampling), sampling.h, sampling.v, false, true});
            const int mcuW = 8 * sampling.h, mcuH = 8 * sampling.v;
            const int wholeW = (length + mcuW - 1) / mcuW * mcuW;
            const Bytes dense = FrameOfOnePixel(
                Encode({wholeW, mcuH, KindOf(sampling), sampling.h, sampling.v, false, true}), length, 1);
            fixed("arithmetic", "arithmetic_strip_" + shape + "_dense_sequential", ref, dense);
            const Bytes own = Encode({length, 1, KindOf(sampling), sampling.h, sampling.v, false, true});
            add("arithmetic", "arithmetic_strip_" + shape + "_dnl_segments", ref,
                [=](int64_t n) { return BeforeEnd(own, kDnl, n); });
        }
        return out;
    }();
    return files;
}

void BM_Decode(benchmark::State& state, const std::string& name) {
    MemoryManager::Init();
    const Bytes* file = TheFiles().Find(name);
    if (!file) {
        state.SkipWithError("no such file");
        return;
    }
    for (auto _ : state) {
        const DecodedImage d = Decode(*file);
        if (!d.pixels) {
            state.SkipWithError("the file did not decode");
            break;
        }
        MM_FREE(d.pixels);
    }
    state.counters["file_bytes"] = static_cast<double>(file->size());
}

std::string Bench(const std::string& name) { return "BM_JpegDecode/" + name; }

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    // Each case and its usual decode run in every round, the rounds one
    // after the other, and each counts its least time: a spell of load from
    // elsewhere on the machine touches one round of a case, not its ratio.
    const int32_t rounds = TakeRounds(&argc, argv, 3);
    const Files& files = TheFiles();
    std::vector<std::string> names;
    for (const auto& [name, file] : files.references) names.push_back(name);
    for (const Case& c : files.cases) names.push_back(c.name);
    for (int32_t round = 0; round < rounds; ++round)
        for (const std::string& name : names)
            benchmark::RegisterBenchmark(Bench(name).c_str(), [name](benchmark::State& s) { BM_Decode(s, name); })
                ->Unit(benchmark::kMicrosecond);
    return RunBenchmarks(argc, argv, [&](const RatioReporter& r) {
        std::printf("\n%-11s %-44s %9s %12s %6s %11s  %-26s %11s %6s\n", "kind", "file", "copies", "bytes", "work/",
                    "time us", "usual decode of noise", "time us", "ratio");
        std::printf("%-11s %-44s %9s %12s %6s\n", "", "", "", "", "allow.");
        for (const Case& c : files.cases) {
            const DecodedImage w = Walked(c.file);
            const double share = w.scanCount.allowance > 0 ? double(w.scanCount.work) / double(w.scanCount.allowance) : 0;
            std::printf("%-11s %-44s %9lld %12zu %6.3f %11.2f  %-26s %11.2f %6.2f\n", c.kind.c_str(), c.name.c_str(),
                        static_cast<long long>(c.copies), c.file.size(), share, r.Time(Bench(c.name)),
                        c.reference.c_str(), r.Time(Bench(c.reference)), r.Ratio(Bench(c.name), Bench(c.reference)));
        }
        for (const Case& c : files.cases)
            r.PrintRatio(c.name + " / a usual decode of noise", Bench(c.name), Bench(c.reference), 0);
        r.PrintRatio("arithmetic noise baseline / its Huffman baseline", Bench("arithmetic_noise_grey"),
                     Bench("noise_grey"), 0);
    });
}
