// What SDL's disk audio driver wrote: the interleaved float samples of its file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace audiotest
