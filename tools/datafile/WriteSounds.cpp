// The sound, audio group and sound data chunks, and the group files.
#include "tools/datafile/WriteSounds.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

namespace {

// Turns one shared audio record into the sound, group and sound data chunks, and into a separate
// file for each further group. DescriptionAudio attaches the chunk sources, which read the record
// only when they run, so it can still be edited until then. AudioDesc_Layout is the one place that
// assigns groups and slots; the sound chunk, the data chunk and the group files each run it
// afresh. Their indices agree only if the record doesn't change between those runs, including
// between writing the data file and calling WriteAudioGroupFiles.
void Text(ChunkWriter& c, const std::string& text) { c.StringOrNone(text); }

// Stores the low byte first whatever the host's byte order; four bytes at p must be writable.
void Store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The record the three chunk sources share; the declare step is a named type
// so that DescriptionAudio can find the record again through std::function.
struct AudioDeclare {
    // The same object the chunk writers capture and DescriptionAudio returns by reference.
    std::shared_ptr<AudioDesc> audio;
    void operator()(DataWriter& w) const {
        // Later entries win, as the engine's name lookups find the last one.
        for (size_t i = audio->sounds.size(); i-- > 0;) {
            const SoundDesc& s = audio->sounds[i];
            // Walking backwards and declaring only unknown names lets the highest id win: with
            // "hit" at 1 and 4, 4 is declared and 1 is passed over. Absent entries declare nothing
            // but still use up their id.
            if (!s.absent && !w.HasIndex("sound", s.name)) w.DeclareIndex("sound", s.name, int32_t(i));
        }
        for (size_t i = audio->groups.size(); i-- > 0;) {
            const AudioGroupDesc& g = audio->groups[i];
            if (g.name && !w.HasIndex("audiogroup", *g.name)) w.DeclareIndex("audiogroup", *g.name, int32_t(i));
        }
    }
};

// Lays one entry list out at the chunk's position: count, offsets, entries
// (packed: the chunk's own file offset is not known here).
void WriteList(ChunkWriter& c, const std::vector<const std::vector<uint8_t>*>& slots) {
    const uint32_t first = c.BeginList(static_cast<uint32_t>(slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) {
        // A null slot writes no entry, yet keeps its place in the offset table, since sounds refer
        // to entries by slot number.
        if (!slots[i]) continue;
        c.PatchOffset(first + 4 * static_cast<uint32_t>(i), c.Here());
        c.U32(static_cast<uint32_t>(slots[i]->size()));
        c.Raw(slots[i]->data(), slots[i]->size());
    }
}

// Returns a pointer into the layout, good only while that layout lives, or null when the group has
// no list.
const std::vector<const std::vector<uint8_t>*>* ListOf(const AudioLayout& layout, int32_t group) {
    for (const auto& [g, slots] : layout.lists)
        if (g == group) return &slots;
    return nullptr;
}

// Works in two passes: the first fixes each entry's offset and the total size, the second fills a
// buffer of exactly that size. Slots of 5 and 3 bytes put the entries at 28 and 40 and make 47
// bytes in all, with 39 and 31 as the two block sizes.
std::vector<uint8_t> GroupFile(const std::vector<const std::vector<uint8_t>*>& slots) {
    // Entry offsets count from the file start; the block itself starts at 16.
    uint64_t size = 20 + 4 * uint64_t(slots.size());
    // Null slots keep this 0, which the second pass writes out as their offset.
    std::vector<uint64_t> at(slots.size(), 0);
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) continue;
        // Rounds up to a multiple of 4: 37 becomes 40, while 28 stays 28.
        size = (size + 3) & ~uint64_t(3);
        at[i] = size;
        size += 4 + slots[i]->size();
    }
    // The sum is kept in 64 bits so that an oversized total is seen here instead of wrapping. Past
    // this test every offset and size fits its 32-bit word.
    if (size > UINT32_MAX) return {};
    // Zero filling also supplies the padding bytes between entries, which nothing writes later.
    std::vector<uint8_t> out(static_cast<size_t>(size), 0);
    uint8_t* p = out.data();
    std::memcpy(p, "FORM", 4);
    Store32(p + 4, static_cast<uint32_t>(size - 8));
    std::memcpy(p + 8, "AUDO", 4);
    Store32(p + 12, static_cast<uint32_t>(size - 16));
    Store32(p + 16, static_cast<uint32_t>(slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) {
        Store32(p + 20 + 4 * i, static_cast<uint32_t>(at[i]));
        if (!slots[i]) continue;
        Store32(p + at[i], static_cast<uint32_t>(slots[i]->size()));
        if (!slots[i]->empty()) std::memcpy(p + at[i] + 4, slots[i]->data(), slots[i]->size());
    }
    return out;
}

}  // namespace

// The slot pointers refer to the data vectors inside audio, so the layout is usable only while
// those sounds stay in place. On failure the layout is incomplete and must not be used.
bool AudioDesc_Layout(const AudioDesc& audio, AudioLayout* layout, std::string* error) {
    layout->sounds.clear();
    layout->lists.clear();
    // An ordered map, so the lists come out by ascending group number.
    std::map<int32_t, std::vector<const std::vector<uint8_t>*>> lists;
    // Every listed group has a list, so empty groups still get their file.
    for (size_t g = 0; g < audio.groups.size(); ++g) lists[int32_t(g)];
    for (const SoundDesc& s : audio.sounds) {
        if (s.absent) {
            // The placeholder keeps layout->sounds parallel to audio.sounds, which the sound chunk
            // indexes with the same i.
            layout->sounds.emplace_back(-1, -1);
            continue;
        }
        // In the legacy layout the sound's own group is ignored entirely, name included.
        int32_t group = audio.legacyLayout ? 0 : s.group.index;
        if (!audio.legacyLayout && !s.group.name.empty()) {
            group = -1;
            // A name takes precedence over the raw number. The search runs from the end, so among
            // groups of equal name the last one wins, as it does in the declare step.
            for (size_t g = audio.groups.size(); g-- > 0 && group < 0;)
                if (audio.groups[g].name && *audio.groups[g].name == s.group.name) group = int32_t(g);
            if (group < 0) {
                *error = "sound \"" + s.name + "\": unknown audio group \"" + s.group.name + "\"";
                return false;
            }
        }
        if (s.audioIndex) {
            if (!s.data.empty()) {
                *error = "sound \"" + s.name + "\" has both data and a raw audio index";
                return false;
            }
            // Handled before the check for negative groups, so a raw index goes out with whatever
            // group number was given, and no list is created for it.
            layout->sounds.emplace_back(group, *s.audioIndex);
            continue;
        }
        if (group < 0) {
            *error = "sound \"" + s.name + "\": group " + std::to_string(group) + " has no entry list";
            return false;
        }
        // Creates the list if the number lies beyond the listed groups. Sounds in groups 0, 1, 0
        // get the pairs (0,0), (1,0), (0,1).
        auto& slots = lists[group];
        layout->sounds.emplace_back(group, static_cast<int32_t>(slots.size()));
        // A sound without data still takes a slot, held as null, so the slot number just recorded
        // stays right for the sounds after it.
        slots.push_back(s.data.empty() ? nullptr : &s.data);
    }
    for (auto& [group, slots] : lists) layout->lists.emplace_back(group, std::move(slots));
    return true;
}

// Recognises its own record by the type of the declare step, so a sound chunk source added by
// other means is passed over. The returned reference survives growth of extraChunks because the
// record lives on the heap, not in that vector.
AudioDesc& DescriptionAudio(GameDescription& desc) {
    for (ChunkSource& source : desc.extraChunks)
        if (source.tag == "SOND")
            if (AudioDeclare* declare = source.declare.target<AudioDeclare>()) return *declare->audio;

    auto audio = std::make_shared<AudioDesc>();
    // Each chunk lays the sounds out again: the record may change until the file is written.
    auto layoutOf = [audio](DataWriter& w, AudioLayout* layout) {
        std::string error;
        if (AudioDesc_Layout(*audio, layout, &error)) return true;
        w.Error("%s", error.c_str());
        return false;
    };
    desc.extraChunks.push_back({"SOND", AudioDeclare{audio}, [audio, layoutOf](DataWriter& w, ChunkWriter& c) {
                                    AudioLayout layout;
                                    // A layout error has already been reported to the writer by
                                    // layoutOf; the chunk body is then left empty.
                                    if (!layoutOf(w, &layout)) return;
                                    const auto& sounds = audio->sounds;
                                    const uint32_t first = c.BeginList(static_cast<uint32_t>(sounds.size()));
                                    for (size_t i = 0; i < sounds.size(); ++i) {
                                        const SoundDesc& s = sounds[i];
                                        if (s.absent) continue;
                                        c.PatchOffset(first + 4 * static_cast<uint32_t>(i), c.Here());
                                        c.String(s.name);
                                        c.I32(s.kind);
                                        Text(c, s.extension);
                                        Text(c, s.fileName);
                                        c.I32(s.effects);
                                        c.F32(s.volume);
                                        c.F32(s.pan);
                                        // This word is the only difference between the two
                                        // layouts; both go on to write the audio index.
                                        if (audio->legacyLayout)
                                            c.I32(s.preload ? 1 : 0);
                                        else
                                            c.I32(layout.sounds[i].first);  // group id
                                        c.I32(layout.sounds[i].second);     // audio index
                                    }
                                }});
    desc.extraChunks.push_back({"AGRP", nullptr, [audio](DataWriter&, ChunkWriter& c) {
                                    const uint32_t first = c.BeginList(static_cast<uint32_t>(audio->groups.size()));
                                    for (size_t i = 0; i < audio->groups.size(); ++i) {
                                        // Unlike an absent sound, a group without a name still
                                        // gets an entry: one zero word.
                                        c.PatchOffset(first + 4 * static_cast<uint32_t>(i), c.Here());
                                        if (audio->groups[i].name)
                                            c.String(*audio->groups[i].name);
                                        else
                                            c.U32(0);
                                    }
                                }});
    desc.extraChunks.push_back({"AUDO", nullptr, [layoutOf](DataWriter& w, ChunkWriter& c) {
                                    AudioLayout layout;
                                    if (!layoutOf(w, &layout)) return;
                                    // Only group 0 is stored in the data file. With no groups and
                                    // no sound that takes a slot there is no such list, and a
                                    // count of 0 is written.
                                    const auto* slots = ListOf(layout, 0);
                                    WriteList(c, slots ? *slots : std::vector<const std::vector<uint8_t>*>{});
                                }});
    return *audio;
}

// Never creates a record. The pointer belongs to the description's chunk source and must not
// outlive it.
const AudioDesc* DescriptionAudio_Find(const GameDescription& desc) {
    for (const ChunkSource& source : desc.extraChunks)
        if (source.tag == "SOND")
            if (const AudioDeclare* declare = source.declare.target<AudioDeclare>()) return declare->audio.get();
    return nullptr;
}

std::vector<uint8_t> WriteAudioGroupFile(const std::vector<std::vector<uint8_t>>& entries) {
    std::vector<const std::vector<uint8_t>*> slots;
    slots.reserve(entries.size());
    // Empty entries become null, the form GroupFile stores as offset 0. The pointers are needed
    // only until this call returns.
    for (const auto& e : entries) slots.push_back(e.empty() ? nullptr : &e);
    return GroupFile(slots);
}

// Encodes everything in memory. A group that is listed but has no sounds still yields a 20-byte
// file with an entry count of 0.
bool AudioGroupFiles(const AudioDesc& audio, std::vector<std::pair<std::string, std::vector<uint8_t>>>* files,
                     std::string* error) {
    files->clear();
    AudioLayout layout;
    if (!AudioDesc_Layout(audio, &layout, error)) return false;
    for (const auto& [group, slots] : layout.lists) {
        if (group <= 0) continue;  // group 0's data is the AUDO chunk
        char name[64];
        std::snprintf(name, sizeof name, "audiogroup%d.dat", group);
        std::vector<uint8_t> bytes = GroupFile(slots);
        // Can only mean the size limit, since the smallest successful result is 20 bytes.
        if (bytes.empty()) {
            *error = std::string(name) + " would reach 4 GiB";
            return false;
        }
        files->emplace_back(name, std::move(bytes));
    }
    return true;
}

bool WriteAudioGroupFiles(const GameDescription& desc, const std::string& folder, std::string* error) {
    const AudioDesc* audio = DescriptionAudio_Find(desc);
    if (!audio) return true;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // All groups are laid out and encoded before the first file is opened, so an error here leaves
    // the disk untouched. A write error further down leaves the files already written in place.
    if (!AudioGroupFiles(*audio, &files, error)) return false;
    for (const auto& [name, bytes] : files) {
        // An empty folder yields a bare file name, relative to the current directory.
        const std::string path = folder.empty() ? name : folder + "/" + name;
        // Replaces an existing file of that name; a folder that doesn't exist is not created and
        // ends in the error below.
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        if (f) f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}
