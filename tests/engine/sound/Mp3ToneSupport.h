// mp3 test tones: a sine tone written as a WAV file and encoded by the lame
// encoder (the Debian package lame), run as a process from the PATH; the
// encoder's own tag keeps the tone's length for a decoder that honours it.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace soundtest {

// A 16-bit WAV image of a sine tone at half of full scale, the same in every channel.
inline std::vector<uint8_t> SineWav(int rate, int channels, int frequency, int frames) {
    std::vector<uint8_t> w;
    auto u16 = [&w](uint32_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&w](const char* t) { w.insert(w.end(), t, t + 4); };
    const uint32_t bytes = uint32_t(frames) * uint32_t(channels) * 2;
    tag("RIFF");
    u32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(uint32_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint32_t(channels * 2));
    u16(16);
    tag("data");
    u32(bytes);
    for (int f = 0; f < frames; ++f) {
        const double v = 16384.0 * std::sin(2.0 * M_PI * frequency * f / rate);
        for (int c = 0; c < channels; ++c) u16(uint32_t(int32_t(std::lround(v))) & 0xFFFF);
    }
    return w;
}

// The mp3 image of `frames` frames of a tone (cached per argument set: the
// encoder is the slow part). Empty when the encoder fails.
inline const std::vector<uint8_t>& Mp3Tone(int rate, int channels, int frequency, int frames) {
    static std::map<std::tuple<int, int, int, int>, std::vector<uint8_t>> cache;
    const auto key = std::make_tuple(rate, channels, frequency, frames);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::vector<uint8_t> image;
    char folder[] = "/tmp/mp3tone_XXXXXX";
    if (mkdtemp(folder)) {
        const std::string in = std::string(folder) + "/in.wav", out = std::string(folder) + "/out.mp3";
        const std::vector<uint8_t> wav = SineWav(rate, channels, frequency, frames);
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        const std::string command = "lame --quiet '" + in + "' '" + out + "' </dev/null";
        if (std::system(command.c_str()) == 0) {
            std::ifstream file(out, std::ios::binary);
            image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        std::filesystem::remove_all(folder);
    }
    return cache.emplace(key, std::move(image)).first->second;
}

}  // namespace soundtest
