// A JPEG's work against its bound: the costliest files of each kind that
// the bound accepts, each decoded against a usual decode of a picture of
// noise of its size, sampling and coding in the same run (libjpeg's
// baseline of random pixels at quality 100): of noise (libjpeg's own
// progressive file, and with its DC refinement repeated to the bound); of
// flat content (hand-made scans that code every coefficient of their band
// with random bits, as many as the bound takes); tiny pictures of many
// scans; pictures whose markers, tables or fill between their scans or
// before their frame take them to the bound; arithmetic-coded ones. Each
// file is the costliest of its make the bound accepts: one more copy of
// what it repeats is refused. The times are measured, never asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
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
                                        static const jpeg_scan_info one[3] = {
                                            {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
                                        c->scan_info = one;
                                        c->num_scans = 3;
                                    } else if (c->progressive_mode) {
                                        jpeg_simple_progression(c);
                                    }
                                });
}

struct Case {
    std::string kind;       // noise, flat, tiny, markers, arithmetic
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
            out.references.emplace_back(name, Encode(u));
            return name;
        };
        const std::string grey = reference("noise_grey", {side, side, JpegKind::kGrey});
        const std::string cmyk = reference("noise_cmyk", {colour, colour, JpegKind::kCmyk});
        const std::string greyHalf = reference("noise_grey_half", {colour, colour, JpegKind::kGrey});
        const std::string grey1 = reference("noise_grey_1x1", {1, 1, JpegKind::kGrey});
        const std::string yuv1 = reference("noise_420_1x1", {1, 1, JpegKind::kRgb, 2, 2});
        const std::string y44 = reference("noise_luma_4x4_1x1", {1, 1, JpegKind::kRgb, 4, 4});
        const std::string grey64 = reference("noise_grey_64x64", {64, 64, JpegKind::kGrey});
        const std::string arith = reference("arithmetic_noise_grey", {side, side, JpegKind::kGrey, 1, 1, false, true});
        const std::string arith1 = reference("arithmetic_noise_grey_1x1", {1, 1, JpegKind::kGrey, 1, 1, false, true});
        const auto add = [&](const std::string& kind, const std::string& name, const std::string& ref,
                             const std::function<Bytes(int64_t)>& make) {
            const int64_t copies = MostAccepted(make);
            out.cases.push_back({kind, name, make(copies < 0 ? 0 : copies), ref, copies});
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

        // Tiny pictures of many scans.
        add("tiny", "tiny_grey_dc_again", grey1,
            [&](int64_t n) { return GreyProgressive(1, 1, Times(int(n), {ScanKind::kDcFirst, 0, 0})); });
        add("tiny", "tiny_grey_ac_first_again", grey1,
            [&](int64_t n) { return GreyProgressive(1, 1, Times(int(n), {ScanKind::kAcFirst, 1, 63})); });
        add("tiny", "tiny_grey_dc_refinements", grey1,
            [&](int64_t n) { return GreyProgressive(1, 1, Times(int(n), {ScanKind::kDcRefine, 0, 0})); });
        const std::vector<HandSampling> yuv = {{2, 2}, {1, 1}, {1, 1}}, luma44 = {{4, 4}, {1, 1}, {1, 1}};
        add("tiny", "tiny_420_dc_again", yuv1, [&](int64_t n) {
            return Progressive(1, 1, yuv, TimesOf(int(n), HandScanOf{{ScanKind::kDcFirst, 0, 0}, -1}));
        });
        add("tiny", "tiny_luma_4x4_chroma_dc_refinements", y44, [&](int64_t n) {
            return Progressive(1, 1, luma44, TimesOf(int(n), HandScanOf{{ScanKind::kDcRefine, 0, 0}, 1}));
        });
        add("tiny", "small_grey_64x64_dc_again", grey64,
            [&](int64_t n) { return GreyProgressive(64, 64, Times(int(n), {ScanKind::kDcFirst, 0, 0})); });

        // Markers, tables and fill between the scans and before the frame.
        const Bytes tiny = GreyProgressive(1, 1, {});
        // Half the side, so that every file stays within what a load reads.
        const Bytes large = GreyProgressive(colour, colour, {});
        const Bytes tables = TinyHuffmanTables(16);
        const Bytes quant = WideQuantTables(16);
        add("markers", "markers_tem_between_scans", grey1, [&](int64_t n) { return BeforeEnd(tiny, kTem, n); });
        add("markers", "markers_restarts_between_scans", grey1,
            [&](int64_t n) { return BeforeEnd(tiny, kRestartBetweenScans, n); });
        add("markers", "markers_fill", grey1, [&](int64_t n) { return BeforeEnd(tiny, kFill, n); });
        add("markers", "markers_empty_comments", grey1, [&](int64_t n) { return BeforeEnd(tiny, kEmptyComment, n); });
        add("markers", "markers_huffman_tables", grey1, [&](int64_t n) { return BeforeEnd(tiny, tables, n); });
        add("markers", "markers_quantisation_tables", grey1, [&](int64_t n) { return BeforeEnd(tiny, quant, n); });
        add("markers", "markers_tem_before_the_frame", grey1, [&](int64_t n) { return AfterStart(tiny, kTem, n); });
        add("markers", "markers_tem_of_a_large_picture", greyHalf, [&](int64_t n) { return BeforeEnd(large, kTem, n); });
        add("markers", "markers_fill_of_a_large_picture", greyHalf, [&](int64_t n) { return BeforeEnd(large, kFill, n); });
        add("markers", "markers_comments_of_a_large_picture", greyHalf,
            [&](int64_t n) { return BeforeEnd(large, kEmptyComment, n); });
        add("markers", "markers_huffman_tables_of_a_large_picture", greyHalf,
            [&](int64_t n) { return BeforeEnd(large, tables, n); });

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
    const Files& files = TheFiles();
    std::vector<std::string> names;
    for (const auto& [name, file] : files.references) names.push_back(name);
    for (const Case& c : files.cases) names.push_back(c.name);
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
