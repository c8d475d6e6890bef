// The JSON readers of the sound and audio group sections.
#include "tools/datafile/DescriptionJsonSounds.h"

#include <json-c/json.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonFields.h"
#include "tools/datafile/WriteSounds.h"

namespace {

using descjson::CheckObject;
using descjson::Fail;
using descjson::Item;
using descjson::JoinPath;

// A field's value; *present tells a JSON null (value null) from a missing key.
json_object* Field(json_object* obj, const char* key, bool* present) {
    // json_object_object_get_ex returns true for a key whose value is null, and json-c hands that
    // null back as a null pointer. The pointer alone would therefore make "group": null look the
    // same as no "group" at all.
    json_object* v = nullptr;
    *present = json_object_object_get_ex(obj, key, &v);
    return v;
}

// A missing key succeeds and leaves *out alone, so the default already in the SoundDesc stands.
// Callers that must know whether the key was there have to ask separately.
bool ReadInt(json_object* obj, const char* key, const std::string& path, int32_t* out, std::string* error) {
    bool present = false;
    json_object* v = Field(obj, key, &present);
    if (!present) return true;
    return descjson::ToInt(v, path + "." + key, out, error);
}

// Both 1 and 0.5 are accepted, since JSON writers often drop the fraction. A null matches neither
// type and is refused.
bool ReadFloat(json_object* obj, const char* key, const std::string& path, float* out, std::string* error) {
    bool present = false;
    json_object* v = Field(obj, key, &present);
    if (!present) return true;
    // The type is checked first because json_object_get_double would also convert strings and
    // booleans without complaint.
    if (!json_object_is_type(v, json_type_int) && !json_object_is_type(v, json_type_double))
        return Fail(error, path + "." + key, "must be a number");
    *out = static_cast<float>(json_object_get_double(v));
    return true;
}

// *given is set only when a string was really read, so a caller can tell an explicit "" from a
// missing key. Pass nullptr where that difference does not matter.
bool ReadText(json_object* obj, const char* key, const std::string& path, bool* given, std::string* out,
              std::string* error) {
    bool present = false;
    json_object* v = Field(obj, key, &present);
    if (!present) return true;
    if (!json_object_is_type(v, json_type_string)) return Fail(error, path + "." + key, "must be a string");
    *out = json_object_get_string(v);
    if (given) *given = true;
    return true;
}

// The length test comes before memcmp, so short or empty data simply does not match. A tag at 8
// needs at least 12 bytes.
bool Starts(const std::vector<uint8_t>& bytes, size_t at, const char* tag) {
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// The data a kind plays: a WAV image, Ogg Vorbis bytes, or none (file streams).
bool ReadData(const std::string& file, int32_t kind, const std::string& baseDir, const std::string& path,
              std::vector<uint8_t>* out, std::string* error) {
    // Checked before any reading, so a stream's "file" is refused even if the path exists.
    if (kind >= 1 && kind <= 100)
        return Fail(error, path + ".file", "is not taken by a file stream (kind " + std::to_string(kind) +
                                               "): its fileName lies beside the data file");
    const std::string full = JoinPath(baseDir, file);
    if (!DataWriter_ReadFile(full, out)) return Fail(error, path + ".file", "cannot be read: " + full);
    // Only the leading tags are tested. Kinds 102 and 103 need "OggS" at 0; any other kind that
    // gets here, such as 0 or 101, needs "RIFF" at 0 and "WAVE" at 8, with the size word between
    // them left unchecked.
    if (kind == 102 || kind == 103) {
        if (!Starts(*out, 0, "OggS")) return Fail(error, path + ".file", full + " is not Ogg Vorbis data");
    } else if (!Starts(*out, 0, "RIFF") || !Starts(*out, 8, "WAVE")) {
        return Fail(error, path + ".file", full + " is not a WAV image");
    }
    return true;
}

// Fills one SoundDesc in dependency order: kind is read before the data it selects a format for,
// and fileName is settled before the extension that is taken from it.
bool ReadSound(json_object* entry, const std::string& path, const std::string& baseDir, SoundDesc* s,
               std::string* error) {
    if (!CheckObject(entry, path,
                     {"absent", "name", "kind", "extension", "fileName", "effects", "volume", "pan", "group", "file",
                      "audioIndex"},
                     error))
        return false;
    bool present = false;
    // An absent slot returns before the name is demanded, so {"absent": true} is a complete entry.
    // With false the entry is read like any other.
    if (json_object* absent = Field(entry, "absent", &present); present) {
        if (!json_object_is_type(absent, json_type_boolean)) return Fail(error, path + ".absent", "must be true or false");
        s->absent = json_object_get_boolean(absent);
        if (s->absent) return true;
    }
    bool named = false, extensionGiven = false, fileNameGiven = false;
    std::string file;
    if (!ReadText(entry, "name", path, &named, &s->name, error)) return false;
    if (!named) return Fail(error, path + ".name", "is required");
    if (s->name.empty()) return Fail(error, path + ".name", "must not be empty");
    if (!ReadInt(entry, "kind", path, &s->kind, error) ||
        !ReadText(entry, "extension", path, &extensionGiven, &s->extension, error) ||
        !ReadText(entry, "fileName", path, &fileNameGiven, &s->fileName, error) ||
        !ReadInt(entry, "effects", path, &s->effects, error) || !ReadFloat(entry, "volume", path, &s->volume, error) ||
        !ReadFloat(entry, "pan", path, &s->pan, error) || !ReadText(entry, "file", path, nullptr, &file, error))
        return false;

    // Null and a missing key both keep the group that SoundDesc starts with.
    json_object* group = Field(entry, "group", &present);
    if (present && group) {
        if (json_object_is_type(group, json_type_string)) {
            s->group = ResourceRef(std::string(json_object_get_string(group)));
        } else if (!json_object_is_type(group, json_type_int)) {
            return Fail(error, path + ".group", "must be a group name, a group number or null");
        } else {
            int32_t number = 0;
            if (!ReadInt(entry, "group", path, &number, error)) return false;
            s->group = ResourceRef::Index(number);
        }
    }
    // With a null third argument the call only tests for the key, so audioIndex stays unset unless
    // the entry names it.
    if (json_object_object_get_ex(entry, "audioIndex", nullptr)) {
        int32_t index = 0;
        if (!ReadInt(entry, "audioIndex", path, &index, error)) return false;
        s->audioIndex = index;
    }

    if (!file.empty()) {
        // A sound either brings its own bytes or points at an audio entry by index, never both.
        if (s->audioIndex) return Fail(error, path + ".file", "and audioIndex exclude each other");
        if (!ReadData(file, s->kind, baseDir, path, &s->data, error)) return false;
        // Only '/' separates folders: "sounds/jump.wav" gives "jump.wav". Without a slash
        // find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole name.
        if (!fileNameGiven) s->fileName = file.substr(file.find_last_of('/') + 1);
    }
    // Runs after fileName has its default, so "file": "music/theme.ogg" alone yields ".ogg". A
    // name without a dot leaves the extension as it was, and an explicit "" is respected.
    if (!extensionGiven) {
        const size_t dot = s->fileName.find_last_of('.');
        if (dot != std::string::npos) s->extension = s->fileName.substr(dot);
    }
    return true;
}

// Entries gather in a local vector and reach the description only once all of them have parsed, so
// a bad entry adds nothing.
bool ParseSounds(json_object* value, const std::string& baseDir, GameDescription* desc, std::string* error) {
    if (!json_object_is_type(value, json_type_array)) return Fail(error, "sounds", "must be an array");
    std::vector<SoundDesc> sounds;
    for (size_t i = 0; i < json_object_array_length(value); ++i) {
        json_object* entry = json_object_array_get_idx(value, i);
        SoundDesc s;
        if (entry == nullptr)  // json-c keeps a JSON null as no object
            s.absent = true;
        else if (!ReadSound(entry, Item("sounds", i), baseDir, &s, error))
            return false;
        // Empty slots are pushed too; skipping them would shift the ids of the sounds that follow.
        sounds.push_back(std::move(s));
    }
    AudioDesc& audio = DescriptionAudio(*desc);
    audio.sounds.insert(audio.sounds.end(), sounds.begin(), sounds.end());
    return true;
}

// Follows the same all-or-nothing scheme as ParseSounds. The base directory goes unused because
// groups name no files.
bool ParseAudioGroups(json_object* value, const std::string&, GameDescription* desc, std::string* error) {
    if (!json_object_is_type(value, json_type_array)) return Fail(error, "audioGroups", "must be an array");
    std::vector<AudioGroupDesc> groups;
    for (size_t i = 0; i < json_object_array_length(value); ++i) {
        json_object* entry = json_object_array_get_idx(value, i);
        AudioGroupDesc g;
        if (entry != nullptr) {
            const std::string path = Item("audioGroups", i);
            if (!CheckObject(entry, path, {"name"}, error)) return false;
            bool present = false;
            json_object* name = Field(entry, "name", &present);
            // A null name counts as no name here, which is why this does not go through ReadText,
            // where null is an error.
            if (present && name) {
                if (!json_object_is_type(name, json_type_string)) return Fail(error, path + ".name", "must be a string");
                g.name = json_object_get_string(name);
            }
        }
        groups.push_back(std::move(g));
    }
    AudioDesc& audio = DescriptionAudio(*desc);
    audio.groups.insert(audio.groups.end(), groups.begin(), groups.end());
    return true;
}

}  // namespace

// The section names given here must match the keys in the JSON and those passed to Unregister.
void DescriptionJsonSounds_Register() {
    DescriptionJson_RegisterSection("sounds", ParseSounds);
    DescriptionJson_RegisterSection("audioGroups", ParseAudioGroups);
}

void DescriptionJsonSounds_Unregister() {
    DescriptionJson_UnregisterSection("sounds");
    DescriptionJson_UnregisterSection("audioGroups");
}
