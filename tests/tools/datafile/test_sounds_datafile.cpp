// Writer-made sound chunks and group files read back by the audio engine: the
// sound table, bound and readied data, group names, a group file loaded from
// the bundle, and sounds that then play.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/sound/AudioEngineTestSupport.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/WriteSounds.h"

namespace sounds_datafile {

// Holds a description of five sound slots and the file written from it. Tests call WriteAndLoad()
// first; group 1 then still has no data until its own file is written and loaded.
class SoundsDataFileTest : public audiotest::AudioEngineTest {
protected:
    // A click (group 0, gain 0.5), an empty slot, a file stream, and two tunes
    // in "music" (group 1) whose data goes to audiogroup1.dat.
    void SetUp() override {
        AudioEngineTest::SetUp();
        AudioDesc& a = DescriptionAudio(desc);
        // Position gives the group id, so "music" is 1, and sounds may refer to a group by index
        // or by name.
        a.groups = {{"audiogroup_default"}, {"music"}};
        a.sounds.push_back(Sound("snd_click", ResourceRef::Index(0), audiotest::WavImage(400)));
        a.sounds.back().volume = 0.5f;
        SoundDesc gap;
        // Unlike an absent shader, an absent sound keeps its slot: id 1 stays empty and the stream
        // after it is id 2.
        gap.absent = true;
        a.sounds.push_back(gap);
        a.sounds.push_back(Sound("snd_stream", ResourceRef::Index(0), {}));
        a.sounds.back().kind = 100;
        a.sounds.back().fileName = "stream.ogg";
        a.sounds.push_back(Sound("mus_one", "music", audiotest::WavImage(800)));
        a.sounds.push_back(Sound("mus_two", "music", audiotest::WavImage(1600)));
    }

    // The group and data are taken by value and moved into the description. Empty data leaves the
    // sound without a data entry once loaded.
    static SoundDesc Sound(const std::string& name, ResourceRef group, std::vector<uint8_t> data) {
        SoundDesc s;
        s.name = name;
        s.group = std::move(group);
        s.data = std::move(data);
        return s;
    }

    // Writes the file and reads its chunks as the data-file loader does.
    void WriteAndLoad() {
        std::string errors;
        ASSERT_TRUE(WriteGameDataBytes(desc, &bytes, &errors)) << errors;
        // Taken after the write, as filling the vector may move its storage. The loaded sounds
        // keep pointers into it, so bytes must stay unchanged while they are in use.
        const uint8_t* base = bytes.data();
        uint32_t sondSize = 0, agrpSize = 0, audoSize = 0;
        const size_t sond = dftest::ChunkData(bytes, "SOND", &sondSize);
        const size_t agrp = dftest::ChunkData(bytes, "AGRP", &agrpSize);
        const size_t audo = dftest::ChunkData(bytes, "AUDO", &audoSize);
        ASSERT_TRUE(sond && agrp && audo);
        ASSERT_TRUE(Audio_Load(base + sond, sondSize, base, bytes.size()));
        ASSERT_TRUE(AudioGroup_Load(base + agrp, agrpSize, base, bytes.size()));
        // The final 0 is the group whose data this is. Sounds of group 1 are left unbound, and
        // Audio_PrepareSounds() comes last because it can ready just those that have data.
        ASSERT_TRUE(Audio_WAVs(base + audo, audoSize, base, bytes.size(), 0));
        Audio_PrepareSounds();
    }


    GameDescription desc;
    std::vector<uint8_t> bytes;  // the sounds' data entries point into it
};

TEST_F(SoundsDataFileTest, TheEngineReadsTheSoundTableAndGroupZeroData) {
    WriteAndLoad();
    ASSERT_EQ(Audio_SoundCount(), 5);
    EXPECT_STREQ(Audio_SoundName(1), "");
    // The empty slot is counted and has an empty name, but there is no asset behind it, so callers
    // must check for null.
    EXPECT_EQ(Audio_GetAsset(1), nullptr);
    EXPECT_EQ(Audio_FindSoundByName("mus_two"), 4);
    ASSERT_EQ(AudioGroup_Count(), 2);
    EXPECT_STREQ(AudioGroup_GetName(0), "audiogroup_default");
    EXPECT_STREQ(AudioGroup_GetName(1), "music");

    const CSoundAsset* click = Audio_GetAsset(0);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->gain, 0.5f);
    EXPECT_EQ(click->groupId, 0);
    ASSERT_NE(click->dataEntry, nullptr);
    const std::vector<uint8_t> wav = audiotest::WavImage(400);
    // A data entry is a 32-bit length followed by the sound's bytes. Subtracting the base turns
    // the pointer back into a file offset, so the length can be read and the content compared from
    // 4 bytes on.
    ASSERT_EQ(dftest::Get32(bytes, size_t(click->dataEntry - bytes.data())), wav.size());
    EXPECT_EQ(std::memcmp(click->dataEntry + 4, wav.data(), wav.size()), 0);
    EXPECT_NE(click->alBuffer, 0);  // readied at load
    // 400 samples at 8000 a second give 0.05 seconds.
    EXPECT_NEAR(Audio_SoundLength(0), 400.0 / 8000.0, 1e-6);
    EXPECT_GT(Audio_PlaySound(0, 1.0, 0), kAudioVoiceBase);

    const CSoundAsset* stream = Audio_GetAsset(2);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->streamFromFile);
    EXPECT_STREQ(stream->fileName, "stream.ogg");
    EXPECT_EQ(stream->dataEntry, nullptr);

    // Group 1's sounds wait for their file.
    for (int32_t id : {3, 4}) {
        const CSoundAsset* tune = Audio_GetAsset(id);
        ASSERT_NE(tune, nullptr);
        EXPECT_EQ(tune->groupId, 1);
        // The audio index counts within the group's own file, so sounds 3 and 4 have indexes 0 and
        // 1.
        EXPECT_EQ(tune->audioIndex, id - 3);
        EXPECT_EQ(tune->dataEntry, nullptr);
        // With no data bound, playing returns -1 instead of a voice handle above kAudioVoiceBase.
        EXPECT_EQ(Audio_PlaySound(id, 1.0, 0), -1);
    }
}

TEST_F(SoundsDataFileTest, AWrittenGroupFileLoadsFromTheBundleAndItsSoundsPlay) {
    WriteAndLoad();
    std::string error;
    ASSERT_TRUE(WriteAudioGroupFiles(desc, folder, &error)) << error;
    ASSERT_TRUE(AudioGroup_LoadFile(1)) << audiotest::TakeConsole();
    // The group file is not ready when AudioGroup_LoadFile() returns; ticking lets the load
    // finish, and only then are data entries and buffers checked.
    ASSERT_TRUE(TickUntilLoaded(1));
    const struct {
        int32_t id;
        // The two lengths, 0.1 and 0.2 seconds, differ so that swapped entries in the group file
        // would be noticed.
        double seconds;
    } cases[] = {{3, 800.0 / 8000.0}, {4, 1600.0 / 8000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(Audio_GetAsset(c.id)->dataEntry, nullptr);
        EXPECT_NE(Audio_GetAsset(c.id)->alBuffer, 0);
        EXPECT_NEAR(Audio_SoundLength(c.id), c.seconds, 1e-6);
        EXPECT_GT(Audio_PlaySound(c.id, 1.0, 0), kAudioVoiceBase);
    }
}

}  // namespace sounds_datafile
