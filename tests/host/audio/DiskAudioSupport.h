// SDL's disk audio driver: the interleaved float samples of the file it
// wrote, the float samples of a file it is to capture from, the check that a
// capture brought that file's samples in order, and the driver as the audio
// library's render device while a record lives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound/ZNOpenAL.h"
#include "host/audio/SDLAudioDevice.h"

namespace audiotest {

inline std::vector<float> ReadDiskAudio(const std::string& path) {
    std::vector<float> samples;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return samples;
    float chunk[1024];
    size_t n;
    while ((n = std::fread(chunk, sizeof(float), 1024, f)) > 0) samples.insert(samples.end(), chunk, chunk + n);
    std::fclose(f);
    return samples;
}

inline bool WriteDiskAudio(const std::string& path, const std::vector<float>& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(samples.data(), sizeof(float), samples.size(), f) == samples.size();
    return std::fclose(f) == 0 && written;
}

// The captured 16-bit samples are zeros until recording started, then the
// file's samples level(i) in order from some i below `firstWithin` to the
// file's end at `count`, then silence.
inline testing::AssertionResult CapturedInOrder(const std::vector<int16_t>& got, int32_t count,
                                                const std::function<float(int32_t)>& level, int32_t firstWithin) {
    auto expected = [&](int32_t i) { return static_cast<int16_t>(static_cast<int32_t>(level(i) * 32767.0f)); };
    size_t first = 0;
    while (first < got.size() && got[first] == 0) ++first;
    if (first == got.size()) return testing::AssertionFailure() << "no sample of the file arrived";
    int32_t index = -1;
    for (int32_t i = 0; i < firstWithin && index < 0; ++i)
        if (got[first] == expected(i)) index = i;
    if (index < 0) return testing::AssertionFailure() << "the first sample " << got[first] << " is none of the file's";
    const size_t end = first + static_cast<size_t>(count - index);
    if (got.size() <= end) return testing::AssertionFailure() << "only " << got.size() << " samples arrived";
    for (int32_t i = index; i < count; ++i)
        if (got[first + static_cast<size_t>(i - index)] != expected(i))
            return testing::AssertionFailure() << "sample " << i << " of the file is "
                                               << got[first + static_cast<size_t>(i - index)];
    if (got[end] != 0) return testing::AssertionFailure() << "no silence after the file";
    return testing::AssertionSuccess();
}

// While it lives, the library's render device is SDL's and writes the raw
// output stream to `file` (headless runs keep the library's own device).
class DiskAudioRendering {
public:
    explicit DiskAudioRendering(const std::string& file) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        old_ = ZNOpenAL_SetRenderDeviceFactory(SDLAudioDevice_Create);
    }
    ~DiskAudioRendering() {
        ZNOpenAL_SetRenderDeviceFactory(old_);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    DiskAudioRendering(const DiskAudioRendering&) = delete;
    DiskAudioRendering& operator=(const DiskAudioRendering&) = delete;

private:
    ZNOpenAL_RenderDeviceFactory old_ = nullptr;
};

}  // namespace audiotest
