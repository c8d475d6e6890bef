// Ogg test tones: the tone tool (a process of its own, since its encoder
// library and the decoder export the same symbol names) makes a sine image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

namespace soundtest {

// The image of a tone; images are kept per argument set since encoding is the
// slow part. Empty when the tool fails.
inline const std::vector<uint8_t>& OggTone(int rate, int channels, int frequency, double seconds) {
    static std::map<std::tuple<int, int, int, double>, std::vector<uint8_t>> cache;
    const auto key = std::make_tuple(rate, channels, frequency, seconds);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    char command[512];
    snprintf(command, sizeof command, "'%s' %d %d %d %g", OGGTONE_PATH, rate, channels, frequency, seconds);
    std::vector<uint8_t> image;
    if (FILE* pipe = popen(command, "r")) {
        uint8_t chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) image.insert(image.end(), chunk, chunk + n);
        pclose(pipe);
    }
    return cache.emplace(key, std::move(image)).first->second;
}

}  // namespace soundtest
