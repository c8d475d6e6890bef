// The writer's sound chunks and group files, byte by byte: SOND entries in the
// new-audio layout, the AUDO and group-file entry lists with their slots,
// AGRP names, declared names and the description errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/WriteSounds.h"

namespace write_sounds {

using dftest::Get32;

// Builds small audio descriptions, writes them to a byte vector and reads the result back by
// offset, so a moved field or a wrong pointer fails at its exact place. The readers GetF32, TextAt
// and EntryAt decode one value each, while Sound and WriteOrFail keep the set-up short. Fixture
// tests share one description made afresh by SetUp; the others build their own. Group 0 is looked
// for in the AUDO chunk of the main bytes, other groups in what AudioGroupFiles returns, and both
// kinds of list are indexed by the audio number stored in a sound's entry.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Reads the four bytes as an integer and copies the bits, since reading them through a float
// pointer would break the aliasing rules. The tests compare the results with ==, which holds
// because values such as 0.25 and -0.5 are exact in binary.
float GetF32(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t bits = Get32(b, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The text a string offset points at ("" for offset 0); the length word sits before it.
std::string TextAt(const std::vector<uint8_t>& b, uint32_t offset) {
    if (offset == 0) return "";
    // EXPECT, not ASSERT: gtest's fatal checks return without a value, which a function returning
    // a string cannot do.
    EXPECT_GE(offset, 4u);
    EXPECT_LE(size_t(offset) + Get32(b, offset - 4), b.size());
    return std::string(reinterpret_cast<const char*>(&b[offset]), Get32(b, offset - 4));
}

// The bytes of an entry (u32 count, then the bytes) at a file offset.
std::vector<uint8_t> EntryAt(const std::vector<uint8_t>& b, uint32_t offset) {
    // Unlike a text offset, which points past its length word, an entry offset points at the size
    // itself, so the bytes begin 4 later.
    const uint32_t size = Get32(b, offset);
    EXPECT_LE(size_t(offset) + 4 + size, b.size());
    return {b.begin() + offset + 4, b.begin() + offset + 4 + size};
}

// A group given as plain text is a reference by name, resolved when the description is laid out;
// ResourceRef::Index gives the number directly. Fields not set here keep their defaults, which the
// entry test expects as volume 1, pan 0 and effects 0.
SoundDesc Sound(const std::string& name, ResourceRef group, std::vector<uint8_t> data, int32_t kind = 0) {
    SoundDesc s;
    s.name = name;
    s.group = std::move(group);
    s.data = std::move(data);
    s.kind = kind;
    return s;
}

// A failed write is recorded but does not stop the caller, so tests check that a chunk was found
// before reading from it.
std::vector<uint8_t> WriteOrFail(const GameDescription& d) {
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(WriteGameDataBytes(d, &bytes, &errors)) << errors;
    return bytes;
}

class WriteSoundsTest : public ::testing::Test {
protected:
    // Four sounds over three groups: a plain and a streamed sound in group 0,
    // an empty slot, two sounds in "music" (group 1) and none in "voices" (2).
    void SetUp() override {
        AudioDesc& a = DescriptionAudio(desc);
        // The nameless group still takes number 2, which makes "voices" number 3. Removing it
        // would renumber the groups and their files.
        a.groups = {{"audiogroup_default"}, {"music"}, {std::nullopt}, {"voices"}};
        SoundDesc beep = Sound("snd_beep", ResourceRef::Index(0), Bytes("RIFF-beep"));
        beep.extension = ".wav";
        beep.fileName = "beep.wav";
        beep.effects = 3;
        beep.volume = 0.25f;
        beep.pan = -0.5f;
        a.sounds.push_back(beep);
        // Without data the sound still takes a place in group 0's list, so its audio index is 1.
        SoundDesc stream = Sound("snd_stream", ResourceRef::Index(0), {}, 100);
        stream.fileName = "stream.ogg";
        a.sounds.push_back(stream);
        SoundDesc gap;
        // An absent sound keeps its slot in the SOND list, so "mus_a" is sound 3, but it takes no
        // place in a group's entry list.
        gap.absent = true;
        a.sounds.push_back(gap);
        a.sounds.push_back(Sound("mus_a", "music", Bytes("OggS-a"), 102));
        a.sounds.push_back(Sound("mus_b", "music", Bytes("OggS-bb"), 103));
    }
    GameDescription desc;
};

TEST_F(WriteSoundsTest, SoundEntriesHoldTheNewAudioLayout) {
    const std::vector<uint8_t> b = WriteOrFail(desc);
    uint32_t size = 0;
    const size_t sond = dftest::ChunkData(b, "SOND", &size);
    ASSERT_NE(sond, 0u);
    ASSERT_EQ(Get32(b, sond), 5u);
    EXPECT_EQ(Get32(b, sond + 4 + 4 * 2), 0u);  // the empty slot
    struct Expect {
        int slot;
        const char* name;
        int32_t kind;
        const char* extension;
        const char* fileName;
        int32_t effects;
        float volume, pan;
        // Counted within each group, not over all sounds: "mus_a" is sound 3 but entry 0 of group
        // 1.
        int32_t group, audioIndex;
    };
    const Expect cases[] = {
        {0, "snd_beep", 0, ".wav", "beep.wav", 3, 0.25f, -0.5f, 0, 0},
        {1, "snd_stream", 100, "", "stream.ogg", 0, 1.0f, 0.0f, 0, 1},
        {3, "mus_a", 102, "", "", 0, 1.0f, 0.0f, 1, 0},
        {4, "mus_b", 103, "", "", 0, 1.0f, 0.0f, 1, 1},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.name);
        // The list is a count and then one file offset per slot: slot 3 has its offset at sond + 4
        // + 12.
        const uint32_t at = Get32(b, sond + 4 + 4 * e.slot);
        // An entry can begin only after the count and the five offsets, 24 bytes into the chunk.
        ASSERT_GE(at, sond + 4 + 4 * 5);
        // An entry is nine 4-byte fields, 36 bytes, the last of them at offset 32.
        ASSERT_LE(size_t(at) + 36, sond + size);
        EXPECT_EQ(TextAt(b, Get32(b, at)), e.name);
        EXPECT_EQ(int32_t(Get32(b, at + 4)), e.kind);
        EXPECT_EQ(TextAt(b, Get32(b, at + 8)), e.extension);
        EXPECT_EQ(TextAt(b, Get32(b, at + 12)), e.fileName);
        EXPECT_EQ(int32_t(Get32(b, at + 16)), e.effects);
        EXPECT_EQ(GetF32(b, at + 20), e.volume);
        EXPECT_EQ(GetF32(b, at + 24), e.pan);
        EXPECT_EQ(int32_t(Get32(b, at + 28)), e.group);
        EXPECT_EQ(int32_t(Get32(b, at + 32)), e.audioIndex);
    }
}

TEST_F(WriteSoundsTest, TheDataChunkListsGroupZeroFromTheFileStart) {
    const std::vector<uint8_t> b = WriteOrFail(desc);
    uint32_t size = 0;
    const size_t audo = dftest::ChunkData(b, "AUDO", &size);
    ASSERT_NE(audo, 0u);
    ASSERT_EQ(Get32(b, audo), 2u);            // the two sounds of group 0
    // Offsets count from the start of the whole file, not of the chunk, so the value must fall
    // between the chunk's own bounds.
    const uint32_t beep = Get32(b, audo + 4);
    ASSERT_GT(beep, audo);
    ASSERT_LT(beep, audo + size);
    EXPECT_EQ(EntryAt(b, beep), Bytes("RIFF-beep"));
    // The zero holds the stream's place, so that later audio indices in the group still match
    // their positions.
    EXPECT_EQ(Get32(b, audo + 8), 0u);        // the stream has no entry
}

TEST_F(WriteSoundsTest, GroupNamesAreListedWithOffsetZeroForNone) {
    const std::vector<uint8_t> b = WriteOrFail(desc);
    const size_t agrp = dftest::ChunkData(b, "AGRP");
    ASSERT_NE(agrp, 0u);
    ASSERT_EQ(Get32(b, agrp), 4u);
    const char* names[] = {"audiogroup_default", "music", "", "voices"};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t entry = Get32(b, agrp + 4 + 4 * i);
        // A nameless group has an entry like the others; only the name offset inside it is 0,
        // which TextAt reads as "".
        ASSERT_NE(entry, 0u) << i;
        EXPECT_EQ(TextAt(b, Get32(b, entry)), names[i]) << i;
    }
}

TEST_F(WriteSoundsTest, GroupFilesHoldTheirSoundsAndEmptyGroupsGetOne) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::string error;
    // Group 0 gets no file here because its entries are in the main file's AUDO chunk, so the list
    // begins with group 1.
    ASSERT_TRUE(AudioGroupFiles(*DescriptionAudio_Find(desc), &files, &error)) << error;
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].first, "audiogroup1.dat");
    EXPECT_EQ(files[1].first, "audiogroup2.dat");
    EXPECT_EQ(files[2].first, "audiogroup3.dat");
    // The expected bytes come from WriteAudioGroupFile, whose layout the next test checks on its
    // own; here only the choice and order of the sounds matter.
    EXPECT_EQ(files[0].second, WriteAudioGroupFile({Bytes("OggS-a"), Bytes("OggS-bb")}));
    EXPECT_EQ(files[1].second, WriteAudioGroupFile({}));
    EXPECT_EQ(Get32(files[2].second, 16), 0u);
}

TEST(WriteAudioGroupFile, HeaderTagSizesAndEntriesFromTheFileStart) {
    const std::vector<uint8_t> f = WriteAudioGroupFile({Bytes("abc"), {}, Bytes("defgh")});
    // The smallest size for three entries: 8 bytes of FORM header, 8 of AUDO header, 4 for the
    // count and 12 for the offsets.
    ASSERT_GE(f.size(), 32u);
    EXPECT_EQ(std::memcmp(f.data(), "FORM", 4), 0);
    // Each size leaves out its own tag and size word: FORM's counts from byte 8, AUDO's from byte
    // 16.
    EXPECT_EQ(Get32(f, 4), f.size() - 8);
    EXPECT_EQ(std::memcmp(f.data() + 8, "AUDO", 4), 0);
    EXPECT_EQ(Get32(f, 12), f.size() - 16);
    ASSERT_EQ(Get32(f, 16), 3u);
    // Empty data gets offset 0 and no entry, yet still counts among the three.
    EXPECT_EQ(Get32(f, 24), 0u);
    EXPECT_EQ(EntryAt(f, Get32(f, 20)), Bytes("abc"));
    EXPECT_EQ(EntryAt(f, Get32(f, 28)), Bytes("defgh"));
    EXPECT_EQ(size_t(Get32(f, 28)) + 4 + 5, f.size());  // the last entry ends the file

    const std::vector<uint8_t> empty = WriteAudioGroupFile({});
    ASSERT_EQ(empty.size(), 20u);
    EXPECT_EQ(Get32(empty, 12), 4u);  // never 0: the count follows
    EXPECT_EQ(Get32(empty, 16), 0u);
}

TEST(WriteSounds, RawIndicesAndGroupNumbersAreWrittenAsGiven) {
    GameDescription d;
    AudioDesc& a = DescriptionAudio(d);
    a.sounds.push_back(Sound("first", ResourceRef::Index(0), Bytes("RIFF-1")));
    SoundDesc shared = Sound("shared", ResourceRef::Index(0), {});
    shared.audioIndex = 0;   // plays the first sound's entry, taking no slot
    a.sounds.push_back(shared);
    // A raw index needs no place in an entry list, so group -1 is accepted here, while the error
    // test has group -2 refused for a sound without one.
    SoundDesc past = Sound("past", ResourceRef::Index(-1), {});
    past.audioIndex = 77;
    a.sounds.push_back(past);
    // A group given by number need not be listed: this description names no groups at all.
    a.sounds.push_back(Sound("far", ResourceRef::Index(5), Bytes("RIFF-5")));
    a.sounds.push_back(Sound("second", ResourceRef::Index(0), Bytes("RIFF-2")));

    AudioLayout layout;
    std::string error;
    ASSERT_TRUE(AudioDesc_Layout(a, &layout, &error)) << error;
    // Pairs of group and audio index. "second" gets index 1, not 2, because "shared" took no
    // place, and "far" counts in group 5 alone.
    const std::pair<int32_t, int32_t> expected[] = {{0, 0}, {0, 0}, {-1, 77}, {5, 0}, {0, 1}};
    ASSERT_EQ(layout.sounds.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(layout.sounds[i], expected[i]) << i;

    const std::vector<uint8_t> b = WriteOrFail(d);
    const size_t audo = dftest::ChunkData(b, "AUDO");
    ASSERT_EQ(Get32(b, audo), 2u);
    EXPECT_EQ(EntryAt(b, Get32(b, audo + 8)), Bytes("RIFF-2"));
    EXPECT_EQ(Get32(b, dftest::ChunkData(b, "AGRP")), 0u);  // no groups listed

    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    ASSERT_TRUE(AudioGroupFiles(a, &files, &error)) << error;
    // Only group 5 has a file: the unlisted numbers 1 to 4 get none, whereas a listed group
    // without sounds gets an empty one.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "audiogroup5.dat");
    EXPECT_EQ(files[0].second, WriteAudioGroupFile({Bytes("RIFF-5")}));
}

TEST(WriteSounds, SoundAndGroupNamesAreDeclaredForOtherChunks) {
    GameDescription d;
    AudioDesc& a = DescriptionAudio(d);
    EXPECT_EQ(&DescriptionAudio(d), &a);  // one record per description
    a.groups = {{"audiogroup_default"}, {"sfx"}};
    a.sounds.push_back(Sound("twice", ResourceRef::Index(0), {}));
    a.sounds.push_back(Sound("other", "sfx", {}));
    a.sounds.push_back(Sound("twice", ResourceRef::Index(0), {}));
    // A chunk of another module that refers to them by name.
    d.extraChunks.push_back({"TEST", nullptr, [](DataWriter& w, ChunkWriter& c) {
                                 // Runs while the file is being written, when the sound and group
                                 // names must already be declared for IndexOf to find them.
                                 c.I32(w.IndexOf("sound", "twice"));
                                 c.I32(w.IndexOf("sound", "other"));
                                 c.I32(w.IndexOf("audiogroup", "sfx"));
                             }});
    const std::vector<uint8_t> b = WriteOrFail(d);
    const size_t test = dftest::ChunkData(b, "TEST");
    ASSERT_NE(test, 0u);
    EXPECT_EQ(Get32(b, test), 2u);  // the last of two equal names, as the engine finds it
    EXPECT_EQ(Get32(b, test + 4), 1u);
    EXPECT_EQ(Get32(b, test + 8), 1u);
}

TEST(WriteSounds, DescriptionsWithoutAudioHaveNoneToFind) {
    GameDescription d;
    // Looks without adding a record; DescriptionAudio would give the description one.
    EXPECT_EQ(DescriptionAudio_Find(d), nullptr);
    std::string error;
    // Succeeds although the folder does not exist, as there are no group files to write.
    EXPECT_TRUE(WriteAudioGroupFiles(d, "/nonexistent-folder", &error)) << error;
    const std::vector<uint8_t> b = WriteOrFail(d);
    EXPECT_EQ(dftest::ChunkData(b, "SOND"), 0u);
}

// Each case is tried through both the whole-file writer and AudioGroupFiles, since either can be
// the first to meet a wrong description.
TEST(WriteSounds, WrongDescriptionsFailWithTheirReason) {
    struct Case {
        const char* what;
        SoundDesc sound;
        const char* message;
    };
    SoundDesc both = Sound("both", ResourceRef::Index(0), Bytes("RIFF"));
    both.audioIndex = 1;
    const Case cases[] = {
        {"unknown group", Sound("lost", "nowhere", {}), "sound \"lost\": unknown audio group \"nowhere\""},
        {"data and index", both, "sound \"both\" has both data and a raw audio index"},
        {"negative group", Sound("neg", ResourceRef::Index(-2), {}), "sound \"neg\": group -2 has no entry list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDescription d;
        AudioDesc& a = DescriptionAudio(d);
        a.groups = {{"audiogroup_default"}};
        a.sounds.push_back(c.sound);
        std::vector<uint8_t> bytes;
        std::string errors;
        EXPECT_FALSE(WriteGameDataBytes(d, &bytes, &errors));
        // The whole-file writer's text is only searched for the reason, while AudioGroupFiles must
        // return exactly that message.
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::string error;
        EXPECT_FALSE(AudioGroupFiles(a, &files, &error));
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace write_sounds
