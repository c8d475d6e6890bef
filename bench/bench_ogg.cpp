// Whole-sound Ogg decoding against a bare decode loop: DecompressOgg on a
// 5-second 44.1 kHz stereo tone (open, size, decode, library buffer, free)
// against opening the same image over plain memory callbacks and reading
// it with ov_read into a block of the same size.
#include <benchmark/benchmark.h>

#include <tremor/ivorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/OggDecode.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

// The tone tool runs as its own process: its encoder library and the decoder
// export the same symbol names.
const std::vector<uint8_t>& Image() {
    // The initialiser runs once and both benchmarks share its result, so they decode identical
    // bytes and the tool's run is never timed. If the tool cannot be started or writes nothing,
    // the vector stays empty and each benchmark reports an error instead of measuring.
    static std::vector<uint8_t> image = [] {
        std::vector<uint8_t> bytes;
        // OGGTONE_PATH must be a string literal, since it is joined to its neighbours at compile
        // time. The single quotes let the shell accept a path with spaces.
        FILE* pipe = popen("'" OGGTONE_PATH "' 44100 2 440 5", "r");
        if (pipe) {
            uint8_t chunk[4096];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
            pclose(pipe);
        }
        return bytes;
    }();
    return image;
}

void BM_DecompressOgg(benchmark::State& state) {
    const std::vector<uint8_t>& image = Image();
    if (image.empty()) {
        state.SkipWithError("tone tool failed");
        return;
    }
    DebugOutputHook previous = DebugOutput_SetHook([](const char*) {});
    ALCcontext_struct* context = alcCreateContext(nullptr, nullptr);
    alcMakeContextCurrent(context);
    CSoundAsset sound;
    sound.name = "tone";
    // The sound only points at the bytes; they belong to the static vector in Image(), which
    // outlives it.
    sound.compressedData = image.data();
    sound.compressedSize = static_cast<uint32_t>(image.size());
    for (auto _ : state) {
        int32_t id = DecompressOgg(&sound);
        if (id == 0) {
            state.SkipWithError("decode failed");
            break;
        }
        // Releasing the buffer stays inside the timed loop, matching the free in BM_BareOvRead.
        alBufferOwnsData(id);
        alDeleteBuffers(1, &id);
    }
    // OpenAL does not allow the current context to be destroyed, so it is detached first. A failed
    // decode leaves the loop by break and still reaches this cleanup.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    DebugOutput_SetHook(previous);
    state.SetItemsProcessed(state.iterations() * sound.totalFrames);
}

// A read cursor over borrowed memory. position must not pass size: PlainRead subtracts the two as
// unsigned numbers, and the difference would wrap to a huge count.
struct Plain {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t PlainRead(void* dest, size_t size, size_t count, void* source) {
    Plain* p = static_cast<Plain*>(source);
    size_t n = size * count;
    // With 1000 bytes and position 900, a request for 500 copies 100; the next request returns 0,
    // which the decoder takes as the end.
    if (n > p->size - p->position) n = p->size - p->position;
    std::memcpy(dest, p->data + p->position, n);
    p->position += n;
    return n;
}

int PlainSeek(void* source, ogg_int64_t offset, int origin) {
    Plain* p = static_cast<Plain*>(source);
    // Origins follow fseek: 0 is the start, 1 the current position, otherwise the end. With 1000
    // bytes, origin 2 and offset -100 lead to 900.
    const ogg_int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<ogg_int64_t>(p->position) : static_cast<ogg_int64_t>(p->size);
    p->position = static_cast<size_t>(base + offset);
    return 0;
}

int PlainClose(void*) { return 0; }

long PlainTell(void* source) { return static_cast<long>(static_cast<Plain*>(source)->position); }

void BM_BareOvRead(benchmark::State& state) {
    const std::vector<uint8_t>& image = Image();
    if (image.empty()) {
        state.SkipWithError("tone tool failed");
        return;
    }
    const ov_callbacks callbacks = {PlainRead, PlainSeek, PlainClose, PlainTell};
    int64_t frames = 0;
    for (auto _ : state) {
        Plain plain = {image.data(), image.size(), 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&plain, &vf, nullptr, 0, callbacks) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        frames = ov_pcm_total(&vf, -1);
        // Four bytes a frame: two channels of 16-bit samples. Five seconds at 44100 make 220500
        // frames, or 882000 bytes.
        const long size = static_cast<long>(frames) * 4;
        char* out = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        long done = 0;
        int bitstream = 0;
        // ov_read may return less than asked for, so the block is filled piece by piece. Zero
        // means the end and a negative value an error; both stop the loop.
        while (done < size) {
            const long got = ov_read(&vf, out + done, static_cast<int>(size - done), &bitstream);
            if (got <= 0) break;
            done += got;
        }
        ov_clear(&vf);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

BENCHMARK(BM_DecompressOgg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOvRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        // A filtered run may have measured only one side, which leaves no ratio to print.
        if (!r.Has("BM_DecompressOgg") || !r.Has("BM_BareOvRead")) return;
        // Speed relative to the bare loop: its time over ours.
        const double speed = r.Time("BM_BareOvRead") / r.Time("BM_DecompressOgg");
        // Here higher is better: 90 ms for the bare loop against 100 ms for DecompressOgg gives
        // 0.9, which just meets the goal.
        std::printf("ratio decompress_ogg/bare_ov_read speed = %.3f (goal >= 0.90%s)\n", speed,
                    speed >= 0.9 ? "" : ", missed");
    });
}
