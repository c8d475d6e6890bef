// Writer-made sound chunks through the data-file loader: read into the audio
// engine only with the new-audio option, skipped without it, and a damaged
// offset in any of the three chunks fails the load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile/AudioChunks.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameData.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/WriteSounds.h"

namespace sounds_datafile_load {

using dftest::Get32;

class SoundsLoadTest : public dftest::LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        AudioChunks_Register();
    }
    void TearDown() override {
        // The sound table points into the image the loader frees.
        Audio_SetNewAudio(true);
        Audio_Quit();
        Audio_SetNewAudio(false);
        Sound_FreeAll();  // the legacy table too
        for (const char* tag : {"SOND", "AUDO", "AGRP"}) DataFile_RegisterChunk(tag, nullptr);
        LoadTest::TearDown();
    }

    // A 32-bit word patched into a good file, and the chunk whose loader must fail.
    struct Patch {
        const char* what;
        size_t at;
        uint32_t value;
        const char* tag;
    };
    template <size_t N>
    void ExpectEachPatchFailsTheLoad(const std::vector<uint8_t>& good, const Patch (&cases)[N]) {
        for (const Patch& c : cases) {
            SCOPED_TRACE(c.what);
            dftest::g_console.clear();
            std::vector<uint8_t> bytes = good;
            dftest::Put32(bytes, c.at, c.value);
            EXPECT_FALSE(Load(bytes));
            EXPECT_TRUE(ConsoleHas(std::string("Data file chunk ") + c.tag)) << dftest::g_console;
            Sound_FreeAll();
        }
    }

    // Two sounds in group 0 (one with data) and one in "music".
    static GameDescription Game(bool newAudio) {
        GameDescription d;
        d.options.emplace();
        d.options->newAudio = newAudio;
        AudioDesc& a = DescriptionAudio(d);
        a.groups = {{"audiogroup_default"}, {"music"}};
        SoundDesc click;
        click.name = "snd_click";
        click.fileName = "click.wav";
        click.data = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
        click.volume = 0.75f;
        a.sounds.push_back(click);
        SoundDesc stream;
        stream.name = "snd_stream";
        stream.kind = 100;
        stream.fileName = "stream.ogg";
        a.sounds.push_back(stream);
        SoundDesc tune;
        tune.name = "mus_tune";
        tune.group = "music";
        a.sounds.push_back(tune);
        return d;
    }
};

TEST_F(SoundsLoadTest, WithNewAudioTheChunksFillTheSoundAndGroupTables) {
    ASSERT_TRUE(Load(Write(Game(true)))) << dftest::g_console;
    ASSERT_EQ(Audio_SoundCount(), 3);
    EXPECT_EQ(Audio_FindSoundByName("snd_stream"), 1);
    EXPECT_STREQ(Audio_GetName(2), "mus_tune");
    ASSERT_EQ(AudioGroup_Count(), 2);
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    const CSoundAsset* click = Audio_GetAsset(0);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->gain, 0.75f);
    EXPECT_STREQ(click->fileName, "click.wav");
    ASSERT_NE(click->dataEntry, nullptr);
    // The entry lies in the loaded image: its byte count, then the bytes.
    EXPECT_GE(click->dataEntry, GameData_Image());
    EXPECT_LE(click->dataEntry + 12, GameData_Image() + GameData_ImageSize());
    EXPECT_EQ(click->dataEntry[0], 8);
    EXPECT_EQ(std::memcmp(click->dataEntry + 4, "RIFF", 4), 0);
    EXPECT_EQ(Audio_GetAsset(1)->dataEntry, nullptr);
    EXPECT_EQ(Audio_GetAsset(2)->groupId, 1);
}

TEST_F(SoundsLoadTest, WithoutNewAudioTheAudioEngineGetsNothing) {
    ASSERT_TRUE(Load(Write(Game(false)))) << dftest::g_console;
    EXPECT_EQ(Audio_SoundCount(), 0);
    EXPECT_EQ(AudioGroup_Count(), 0);
}

// ---- the legacy layout ----

// Three legacy sounds: a preloaded WAV with data, background music played
// by its file name, and an empty slot.
GameDescription LegacyGame() {
    GameDescription d;
    d.options.emplace();
    d.options->newAudio = false;
    AudioDesc& a = DescriptionAudio(d);
    a.legacyLayout = true;
    SoundDesc click;
    click.name = "snd_click";
    click.extension = ".wav";
    click.fileName = "click.wav";
    click.data = {'R', 'I', 'F', 'F', 1, 2, 3, 4};
    click.volume = 0.5f;
    click.pan = -0.25f;
    click.effects = 3;
    a.sounds.push_back(click);
    SoundDesc theme;
    theme.name = "mus_theme";
    theme.kind = 1;
    theme.extension = ".mp3";
    theme.fileName = "theme.mp3";
    theme.preload = false;
    theme.group = "no such group";  // the legacy layout has no groups
    a.sounds.push_back(theme);
    SoundDesc gap;
    gap.absent = true;
    a.sounds.push_back(gap);
    return d;
}

TEST_F(SoundsLoadTest, LegacyEntriesFillTheLegacySoundTable) {
    ASSERT_TRUE(Load(Write(LegacyGame()))) << dftest::g_console;
    EXPECT_TRUE(ConsoleHas("Sound_Init()\n"));
    EXPECT_TRUE(ConsoleHas("Wave_Init()\n"));
    EXPECT_EQ(Audio_SoundCount(), 0);
    ASSERT_EQ(Sound_Count(), 3);
    EXPECT_STREQ(Sound_GetName(0), "snd_click");
    EXPECT_STREQ(Sound_GetName(1), "mus_theme");
    EXPECT_FALSE(Sound_IsValid(2));
    const CLegacySound* click = Sound_Get(0);
    EXPECT_EQ(click->kind, 0);
    EXPECT_STREQ(click->FileName(), "click.wav");
    EXPECT_DOUBLE_EQ(click->volume, 0.5);
    EXPECT_DOUBLE_EQ(click->pan, -0.25);
    EXPECT_EQ(click->effects, 3);
    EXPECT_TRUE(click->preload);
    EXPECT_EQ(click->audioIndex, 0);
    ASSERT_NE(click->waveData, nullptr);
    EXPECT_GE(click->waveData, GameData_Image());
    EXPECT_EQ(click->waveData[0], 8);
    EXPECT_EQ(std::memcmp(click->waveData + 4, "RIFF", 4), 0);
    const CLegacySound* theme = Sound_Get(1);
    EXPECT_EQ(theme->kind, 1);
    EXPECT_FALSE(theme->preload);
    EXPECT_STREQ(theme->FileName(), "theme.mp3");
    EXPECT_EQ(theme->waveData, nullptr);  // no data: offset 0
    EXPECT_EQ(theme->hardwareId, -1);     // nothing loads before the sound hardware starts
}

TEST_F(SoundsLoadTest, ADamagedLegacyEntryFailsTheLoad) {
    const std::vector<uint8_t> good = Write(LegacyGame());
    const size_t sond = dftest::ChunkData(good, "SOND");
    const size_t audo = dftest::ChunkData(good, "AUDO");
    ASSERT_TRUE(sond && audo);
    const uint32_t past = static_cast<uint32_t>(good.size());
    const uint32_t clickEntry = Get32(good, sond + 4);
    const Patch cases[] = {
        {"sound entry", sond + 4, past - 8, "SOND"},
        {"sound name", clickEntry, past + 100, "SOND"},
        {"file name", clickEntry + 12, past, "SOND"},
        {"sound count", sond, 0x40000000u, "SOND"},
        {"audio index", clickEntry + 32, 5, "AUDO"},
        {"data entry", audo + 4, past - 2, "AUDO"},
        {"data byte count", Get32(good, audo + 4), 0x7fffffffu, "AUDO"},
    };
    ExpectEachPatchFailsTheLoad(good, cases);
}

TEST_F(SoundsLoadTest, AnOffsetPastTheFileFailsTheLoad) {
    const std::vector<uint8_t> good = Write(Game(true));
    const size_t sond = dftest::ChunkData(good, "SOND");
    const size_t agrp = dftest::ChunkData(good, "AGRP");
    const size_t audo = dftest::ChunkData(good, "AUDO");
    ASSERT_TRUE(sond && agrp && audo);
    const uint32_t past = static_cast<uint32_t>(good.size());
    const uint32_t clickEntry = Get32(good, sond + 4);
    const uint32_t musicEntry = Get32(good, agrp + 8);
    const Patch cases[] = {
        {"sound entry", sond + 4, past, "SOND"},
        {"sound name", clickEntry, past + 100, "SOND"},
        {"sound count", sond, 0x40000000u, "SOND"},
        {"group entry", agrp + 4, past, "AGRP"},
        {"group name", musicEntry, past, "AGRP"},
        {"data entry", audo + 4, past - 2, "AUDO"},
        {"data byte count", Get32(good, audo + 4), 0x7fffffffu, "AUDO"},
    };
    ExpectEachPatchFailsTheLoad(good, cases);
}

}  // namespace sounds_datafile_load
