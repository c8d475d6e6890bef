// The game the loader fuzz target binds group files to: sounds of every kind
// in group 1, naming the first three entries of its list and one past it,
// and a group file for it that the seed writer starts the fuzzer from.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datafile/GameDescription.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteSounds.h"

namespace groupfuzz {

inline GameDescription Game() {
    GameDescription d;
    d.header.displayName = "GroupFuzz";
    d.options = OptionsDesc{};
    d.options->newAudio = true;
    AudioDesc& audio = DescriptionAudio(d);
    audio.groups = {AudioGroupDesc{"audiogroup_default"}, AudioGroupDesc{"fuzzed"}};
    const struct {
        const char* name;
        int32_t kind;
        int32_t index;
    } sounds[] = {{"snd_wav", 0, 0}, {"snd_compressed", 102, 1}, {"snd_decoded", 103, 2}, {"snd_stream", 100, 7}};
    for (const auto& s : sounds) {
        SoundDesc sound;
        sound.name = s.name;
        sound.kind = s.kind;
        sound.fileName = std::string(s.name) + ".ogg";
        sound.group = ResourceRef::Index(1);
        sound.audioIndex = s.index;
        audio.sounds.push_back(sound);
    }
    return d;
}

// A well-formed file for the game's group: a WAV image and two byte runs.
inline std::vector<uint8_t> File() {
    return WriteAudioGroupFile({Wav_Tone(440.0, 64, 8000, 0.5), {'O', 'g', 'g', 'S', 0, 2}, {1, 2, 3, 4}});
}

}  // namespace groupfuzz
