// GIF frames: one 480 x 270 frame of a game (a sky gradient, a textured
// ground, shaded boxes and discs) opened, added and encoded into a buffer at
// quality 2 (the quantiser sampling every tenth pixel) against quality 0 (the
// fixed 3-3-2 palette) in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/builtins/GifWriter.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Builds the test picture once, then times the whole life of a GIF for it, from opening to freeing
// the finished buffer, at two qualities. Both benchmarks go through Encode and share the pixels
// cached by Frame, so only the quality differs between them. main runs them and prints the ratio
// of their times.
constexpr int32_t kWidth = 480, kHeight = 270;

// Clamps each channel to 0..255 first, so callers may shade past either end without spilling into
// the next channel. Red sits in the low byte and alpha is full: Rgb(300, -5, 16) gives 0xFF1000FF.
uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    const auto clamp = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return 0xFF000000u | clamp(r) | clamp(g) << 8 | clamp(b) << 16;
}

std::vector<uint32_t> GameFrame() {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
    // The fixed seed gives the same picture on each run, which keeps times and gif_bytes
    // comparable.
    uint32_t seed = 12345u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped before callers take a remainder.
        return seed >> 8;
    };
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            uint32_t& p = pixels[static_cast<size_t>(y * kWidth + x)];
            if (y < 190) {
                p = Rgb(40 + y / 3, 90 + y / 2, 200 - y / 4);  // sky
            } else {
                const int32_t grain = static_cast<int32_t>(next() % 24);  // grass
                // Green steps by 0, 6 or 12 in stripes 8 pixels wide; at x = 20, 20 / 8 % 3 is 2,
                // which adds 12.
                p = Rgb(50 + grain, 120 + grain + (x / 8 % 3) * 6, 40 + grain / 2);
            }
        }
    }
    for (int32_t n = 0; n < 40; ++n) {  // shaded boxes
        // The margins keep the unchecked writes below inside the frame: bx is at most 439 and the
        // box 32 wide, so x ends at 470; by is at most 239, so y ends at 262.
        const int32_t bx = static_cast<int32_t>(next() % (kWidth - 40)), by = static_cast<int32_t>(next() % (kHeight - 30));
        const int32_t r = static_cast<int32_t>(next() % 256), g = static_cast<int32_t>(next() % 256),
                      b = static_cast<int32_t>(next() % 256);
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 32; ++x)
                pixels[static_cast<size_t>((by + y) * kWidth + bx + x)] = Rgb(r - y * 3, g - y * 3, b - y * 3);
    }
    for (int32_t n = 0; n < 25; ++n) {  // discs with a light side
        // Centres lie in 20..459 by 20..249, so a radius of 16 stays inside the frame.
        const int32_t cx = 20 + static_cast<int32_t>(next() % (kWidth - 40)),
                      cy = 20 + static_cast<int32_t>(next() % (kHeight - 40));
        const int32_t r = static_cast<int32_t>(next() % 256), g = static_cast<int32_t>(next() % 256),
                      b = static_cast<int32_t>(next() % 256);
        for (int32_t y = -16; y <= 16; ++y)
            for (int32_t x = -16; x <= 16; ++x)
                if (x * x + y * y <= 256)
                    pixels[static_cast<size_t>((cy + y) * kWidth + cx + x)] = Rgb(r - x * 4, g - x * 4, b - y * 2);
    }
    return pixels;
}

const std::vector<uint32_t>& Frame() {
    static const std::vector<uint32_t> frame = GameFrame();
    return frame;
}

void Encode(benchmark::State& state, int32_t quality) {
    MemoryManager::Init();
    // Fetched before the loop, so that building the picture is not timed.
    const std::vector<uint32_t>& frame = Frame();
    int64_t bytes = 0;
    for (auto _ : state) {
        const int32_t gif = Gif_Open(kWidth, kHeight, 0);
        if (Gif_AddFrame(gif, frame.data(), kWidth, kHeight, 4, 0, 0, quality) != 0) {
            state.SkipWithError("the frame was refused");
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            break;
        }
        const int32_t buffer = Gif_Finish(gif);
        IBuffer* b = Buffer_Get(buffer);
        if (!b) {
            state.SkipWithError("no GIF was written");
            break;
        }
        // The size must be read before Buffer_Free; the last iteration's value is reported.
        bytes = b->usedSize;
        benchmark::DoNotOptimize(b->data);
        Buffer_Free(buffer);
    }
    state.counters["gif_bytes"] = static_cast<double>(bytes);
}

void BM_GifFrameQuantised(benchmark::State& state) { Encode(state, 2); }
void BM_GifFrameFixedPalette(benchmark::State& state) { Encode(state, 0); }

BENCHMARK(BM_GifFrameQuantised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifFrameFixedPalette)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        // The names must match the registered functions.
        r.PrintRatio("480x270 frame: quantised (quality 2) / fixed palette (quality 0)", "BM_GifFrameQuantised",
                     "BM_GifFrameFixedPalette", 4.0);
    });
}
