// A JPEG's work against its bound: the worst files of each kind that its
// scans' work allows (hand-made scans that code every coefficient of their
// band with random bits, as many as the allowance takes), each decoded
// against a usual decode of the same picture in the same run: libjpeg's own
// progressive encoding (quality 75) of the pixels the file decodes to, and
// of a picture of noise of its size. Arithmetic-coded pictures of noise at
// quality 100 (libjpeg's progressive scans and its baseline, the densest a
// usual encoder writes), and the progressive one with its DC refinement
// repeated to its bound (the costliest copies the allowance takes), against
// the usual Huffman-coded decode of their picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/graphics/ImageDecoders.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/graphics/JpegHandMade.h"
#include "tests/engine/graphics/JpegTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;
int Side() { return BenchCheckRun() ? 256 : 2048; }

ImageDecodeLimits Wide() {
    ImageDecodeLimits limits;
    limits.maxWidth = limits.maxHeight = 16384;
    limits.maxPixels = int64_t{1} << 28;
    return limits;
}

DecodedImage Decode(const Bytes& file) { return JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Wide()); }

// The most copies of a scan that the allowance takes (the same for any size
// of a grey picture without restarts), found on a small one.
int MostCopies(jpeghand::HandScan scan) {
    int copies = 0;
    for (;; ++copies) {
        const Bytes f = jpeghand::GreyProgressive(64, 64, jpeghand::Times(copies + 1, scan));
        const DecodedImage d = Decode(f);
        if (d.pixels) MM_FREE(d.pixels);
        if (!d.pixels) return copies;
    }
}

// libjpeg's own encoding of grey pixels.
Bytes Usual(const Bytes& samples, int w, int h, bool progressive, bool arithmetic, int quality) {
    jpegtest::JpegSpec spec{w, h, jpegtest::JpegKind::kGrey, progressive, false, arithmetic};
    spec.quality = quality;
    return jpegtest::EncodeJpeg(spec, samples);
}

// The grey pixels a file decodes to.
Bytes GreyOf(const Bytes& file) {
    const DecodedImage d = Decode(file);
    Bytes grey;
    if (!d.pixels) return grey;
    grey.resize(size_t(d.width) * d.height);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = d.pixels[i * 4];
    MM_FREE(d.pixels);
    return grey;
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

struct Files {
    std::vector<std::pair<std::string, Bytes>> list;
    Bytes* Find(const std::string& name) {
        for (auto& [n, f] : list)
            if (n == name) return &f;
        return nullptr;
    }
};

Files& TheFiles() {
    static Files files = [] {
        Files out;
        using jpeghand::HandScan;
        using jpeghand::ScanKind;
        const int side = Side();
        const struct {
            const char* name;
            HandScan scan;
        } kinds[] = {
            {"ac_refinements", {ScanKind::kAcRefine, 1, 63}},
            {"ac_first_again", {ScanKind::kAcFirst, 1, 63}},
            {"ac_refinements_of_8", {ScanKind::kAcRefine, 1, 8}},
            {"dc_refinements", {ScanKind::kDcRefine, 0, 0}},
            {"dc_again", {ScanKind::kDcFirst, 0, 0}},
        };
        for (const auto& k : kinds) {
            const int copies = MostCopies(k.scan);
            std::printf("%s: %d more scans within the bound\n", k.name, copies);
            Bytes hostile = jpeghand::GreyProgressive(side, side, jpeghand::Times(copies, k.scan));
            const Bytes picture = GreyOf(hostile);
            out.list.emplace_back(std::string("hostile_") + k.name, std::move(hostile));
            out.list.emplace_back(std::string("usual_") + k.name, Usual(picture, side, side, true, false, 75));
        }
        const Bytes noise = Noise(size_t(side) * side);
        out.list.emplace_back("usual_noise", Usual(noise, side, side, true, false, 75));
        out.list.emplace_back("usual_noise_baseline", Usual(noise, side, side, false, false, 75));
        // Arithmetic coding: libjpeg's densest usual files, then its progressive one's DC
        // refinement (the last scan but one) repeated to the bound.
        Bytes arithmetic = Usual(noise, side, side, true, true, 100);
        const size_t dcRefinement = jpegtest::Scans(arithmetic).size() - 2;
        int copies = 0;
        while (true) {
            const Bytes more = jpegtest::WithScanRepeated(arithmetic, dcRefinement, copies + 1);
            const DecodedImage d = Decode(more);
            if (!d.pixels) break;
            MM_FREE(d.pixels);
            ++copies;
        }
        std::printf("arithmetic: %d more DC refinements within the bound\n", copies);
        out.list.emplace_back("arithmetic_noise", arithmetic);
        out.list.emplace_back("arithmetic_noise_baseline", Usual(noise, side, side, false, true, 100));
        out.list.emplace_back("arithmetic_noise_at_bound", jpegtest::WithScanRepeated(arithmetic, dcRefinement, copies));
        out.list.emplace_back("usual_arithmetic_noise", Usual(GreyOf(arithmetic), side, side, true, false, 75));
        return out;
    }();
    return files;
}

void BM_Decode(benchmark::State& state, const char* name) {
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

const char* const kNames[] = {"hostile_ac_refinements",    "usual_ac_refinements",   "hostile_ac_first_again",
                              "usual_ac_first_again",      "hostile_ac_refinements_of_8", "usual_ac_refinements_of_8",
                              "hostile_dc_refinements",    "usual_dc_refinements",   "hostile_dc_again",
                              "usual_dc_again",            "usual_noise",            "usual_noise_baseline",
                              "arithmetic_noise",          "arithmetic_noise_baseline", "arithmetic_noise_at_bound",
                              "usual_arithmetic_noise"};

}  // namespace

int main(int argc, char** argv) {
    for (const char* name : kNames)
        benchmark::RegisterBenchmark((std::string("BM_JpegDecode/") + name).c_str(),
                                     [name](benchmark::State& s) { BM_Decode(s, name); })
            ->Unit(benchmark::kMillisecond);
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        for (const char* kind : {"ac_refinements", "ac_first_again", "ac_refinements_of_8", "dc_refinements", "dc_again"}) {
            const std::string hostile = std::string("BM_JpegDecode/hostile_") + kind;
            r.PrintRatio((std::string("worst file of ") + kind + " / a usual decode of its picture").c_str(),
                         hostile.c_str(), (std::string("BM_JpegDecode/usual_") + kind).c_str(), 0);
            r.PrintRatio((std::string("worst file of ") + kind + " / a usual decode of noise").c_str(), hostile.c_str(),
                         "BM_JpegDecode/usual_noise", 0);
        }
        r.PrintRatio("arithmetic noise at quality 100 / a usual decode of its picture", "BM_JpegDecode/arithmetic_noise",
                     "BM_JpegDecode/usual_arithmetic_noise", 0);
        r.PrintRatio("arithmetic baseline noise at quality 100 / a usual decode of its picture",
                     "BM_JpegDecode/arithmetic_noise_baseline", "BM_JpegDecode/usual_arithmetic_noise", 0);
        r.PrintRatio("arithmetic noise at its bound / a usual decode of its picture",
                     "BM_JpegDecode/arithmetic_noise_at_bound", "BM_JpegDecode/usual_arithmetic_noise", 0);
    });
}
