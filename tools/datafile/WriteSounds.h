// Sounds and audio groups for the writer: the SOND, AUDO and AGRP chunks of
// the data file and the "audiogroup<n>.dat" files that hold the sound data of
// groups other than group 0.
//
// SOND is written in one of two layouts (one per file): each entry is nine
// 32-bit words {name, kind, extension, file name, effects, volume (float),
// pan (float), word 28, audio index}, texts as offsets of interned strings
// (0 for an empty text). Word 28 is the group id in the new-audio layout and
// the preload flag (1 or 0) in the legacy layout, whose sounds all take slots
// of group 0's list. The engine hands these chunks to the audio engine when
// the options' new-audio flag is set, else to the legacy sound layer.
//
// Every sound of group g takes the next slot of g's entry list, in SOND
// order: its audio index is that slot and the slot holds the sound's data
// (a WAV image, or Ogg Vorbis bytes for the compressed kinds), or offset 0 when
// it has none (file streams). Group 0's list is the AUDO chunk; group n's is
// the AUDO block of "audiogroup<n>.dat". A sound with a raw audio index takes
// no slot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/datafile/GameDescription.h"
#include "tools/datafile/WriteObjects.h"

struct SoundDesc {
    std::string name;
    bool absent = false;            // an empty slot in the list (offset 0)
    int32_t kind = 0;               // 0 WAV, 100 file stream, 102 Ogg decoded while playing, 103 decoded once
    std::string extension;          // such as ".wav"; "" writes offset 0
    std::string fileName;           // the file streams open in the bundle; "" writes offset 0
    int32_t effects = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    ResourceRef group = ResourceRef::Index(0);  // kind "audiogroup", or a raw group number
    std::vector<uint8_t> data;      // the entry's bytes; empty: no entry (offset 0)
    std::optional<int32_t> audioIndex;  // written as given, taking no slot (the data must be empty)
    bool preload = true;            // the legacy layout's word 28
};

struct AudioGroupDesc {
    std::optional<std::string> name;  // none: offset 0
};

struct AudioDesc {
    bool legacyLayout = false;            // SOND entries for the legacy sound layer
    std::vector<SoundDesc> sounds;        // SOND, in id order
    std::vector<AudioGroupDesc> groups;   // AGRP; entry 0 is the default group. Empty: count 0
};

// The audio of a description. The first call adds the SOND, AGRP and AUDO
// chunk sources (names declared as kinds "sound" and "audiogroup"); later
// calls return the same record, which the chunks read when the file is
// written. Copies of the description share it.
AudioDesc& DescriptionAudio(GameDescription& desc);
// The audio of a description, or null when it has none.
const AudioDesc* DescriptionAudio_Find(const GameDescription& desc);

// Each sound's group number and audio index as written (-1, -1 for absent
// slots) and each group's entry list; false with *error for a group name that
// no group has or a sound with both data and a raw audio index.
struct AudioLayout {
    std::vector<std::pair<int32_t, int32_t>> sounds;           // group, audio index
    std::vector<std::pair<int32_t, std::vector<const std::vector<uint8_t>*>>> lists;  // group, slots (null: none)
};
bool AudioDesc_Layout(const AudioDesc& audio, AudioLayout* layout, std::string* error);

// A group file: 8 header bytes ("FORM" and the size of the rest), the tag
// "AUDO", the size of the rest, the entry count, one offset per entry counted
// from the start of the file (0 for an empty entry), then each entry as its
// 32-bit byte count and its bytes. Empty when the file would reach 4 GiB.
std::vector<uint8_t> WriteAudioGroupFile(const std::vector<std::vector<uint8_t>>& entries);
// The group files of every group other than 0 that AGRP lists or a sound
// names, as (file name, bytes); false with *error as AudioDesc_Layout.
bool AudioGroupFiles(const AudioDesc& audio, std::vector<std::pair<std::string, std::vector<uint8_t>>>* files,
                     std::string* error);
// Writes the group files of a description's audio into a folder (the data
// file's). True when there is nothing to write.
bool WriteAudioGroupFiles(const GameDescription& desc, const std::string& folder, std::string* error);
