// Audio groups: the AGRP table, group files read from the bundle, the loader
// thread, the tick that finishes loads and unloads, group stop and gain.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/AudioEngineTestSupport.h"
#include "tests/engine/sound/OggToneSupport.h"

using namespace audiotest;

namespace {

// The state has to be noted inside the poster. Asking after the tick would show that the group was
// loaded in the end, not that it already was when the event went out.
struct Posted {
    int32_t group;
    bool loadedThen;   // what AudioGroup_IsLoaded said while the event was posted
};
// The poster is a free function that receives just the group number, so its records go into a
// global, which SetUp clears for each test.
std::vector<Posted> g_posted;
void RecordPosted(int32_t group) { g_posted.push_back({group, AudioGroup_IsLoaded(group)}); }

// Group 0 comes with the game, while group 1 lives in a file of its own. A test therefore calls
// LoadGame, then WriteGroupOne, then AudioGroup_LoadFile, and then ticks, because the loader
// thread prepares the sounds but the tick changes the state.
class AudioGroups : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        g_posted.clear();
        AudioGroup_SetLoadedPoster(RecordPosted);
    }
    void TearDown() override {
        // The engine would otherwise keep calling RecordPosted for tests outside this fixture.
        AudioGroup_SetLoadedPoster(nullptr);
        AudioEngineTest::TearDown();
    }

    // Sound 0 in group 0; sounds 1..n in group 1 (audio indexes 0..n-1); groups
    // "audiogroup_default", "music" and a third with no name and no sounds.
    void LoadGame(int32_t groupOneSounds) {
        std::vector<SoundSpec> sounds = {{"click", 0, 0}};
        // Audio indexes start at 0 again in group 1, as they count the entries of that group's own
        // file.
        for (int32_t i = 0; i < groupOneSounds; ++i) sounds.push_back({"tune" + std::to_string(i), 1, i});
        Load(BuildGame(sounds, {"audiogroup_default", "music", ""}, {WavImage(400)}));
    }
    void WriteGroupOne(int32_t entries) {
        std::vector<std::vector<uint8_t>> wavs;
        // The lengths differ (200, 210, 220 and so on), so no two entries are the same. A file
        // with fewer entries than the group's sounds need is a format error.
        for (int32_t i = 0; i < entries; ++i) wavs.push_back(WavImage(200 + 10 * static_cast<uint32_t>(i)));
        WriteBundleFile("audiogroup1.dat", GroupFile(wavs));
    }
};

TEST_F(AudioGroups, TheDefaultGroupIsAlwaysLoaded) {
    LoadGame(1);
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_Progress(0), 100.0);
    // False does not mean an error here: the default group is already loaded, so there is nothing
    // to start.
    EXPECT_FALSE(AudioGroup_LoadFile(0));
    EXPECT_FALSE(AudioGroup_Unload(0));
    // Even with no AGRP chunk at all.
    AudioGroup_DestroyAll();
    // The answers for group 0 do not depend on the table, which is now empty.
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_Progress(0), 100.0);
}

TEST_F(AudioGroups, NamesStatesAndIdsOutOfRange) {
    LoadGame(1);
    ASSERT_EQ(AudioGroup_Count(), 3);
    // The ids -1 and 3 lie just outside the table of three. Id 2 is valid but has no name, and
    // reads the same as a missing group.
    const struct {
        int32_t group;
        const char* name;
    } cases[] = {{-1, "<undefined>"}, {0, "audiogroup_default"}, {1, "music"}, {2, "<undefined>"}, {3, "<undefined>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_STREQ(AudioGroup_GetName(c.group), c.name);
        if (c.group != 0) {
            EXPECT_FALSE(AudioGroup_IsLoaded(c.group));
            EXPECT_EQ(AudioGroup_Progress(c.group), 0.0);
            EXPECT_EQ(AudioGroup_GetState(c.group), kAudioGroupUnloaded);
            EXPECT_FALSE(AudioGroup_Unload(c.group));
        }
    }
    EXPECT_FALSE(AudioGroup_LoadFile(-1));
    EXPECT_FALSE(AudioGroup_LoadFile(3));
}

TEST_F(AudioGroups, HostileGroupChunksFailTheLoad) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        // The chunk's place and size are kept apart from the file, so a case can claim a chunk
        // shorter than the bytes behind it.
        uint32_t chunk, size;
    };
    // Offsets count from the start of the file. With one entry the count and the offset fill bytes
    // 0 to 7, so the tail begins at 8. A chunkSize of 0 means the whole image.
    auto image = [](uint32_t count, std::vector<uint32_t> entryOffsets, std::vector<uint8_t> tail, uint32_t chunkSize) {
        Bytes b;
        b.U32(count);
        for (uint32_t e : entryOffsets) b.U32(e);
        b.Append(tail);
        return Case{"", b.data, 0, chunkSize == 0 ? b.Size() : chunkSize};
    };
    std::vector<Case> cases;
    cases.push_back(image(0, {}, {}, 2));                                   // no room for the count
    cases.back().what = "count cut short";
    // Three offsets need 4 + 3 * 4 = 16 bytes, twice what the chunk claims.
    cases.push_back(image(3, {8}, {0, 0, 0, 0}, 8));                        // 3 offsets in 8 bytes
    cases.back().what = "count past the chunk";
    cases.push_back(image(1, {4000}, {}, 0));
    cases.back().what = "entry past the file";
    cases.push_back(image(1, {8}, {0, 0, 0}, 0));                           // the entry has 3 of its 4 bytes
    cases.back().what = "entry straddles the end";
    cases.push_back(image(1, {8}, {0x00, 0x10, 0, 0}, 0));                  // name at 4096
    cases.back().what = "name past the file";
    // The name is at 12, its three letters fill bytes 12 to 14, and the file ends there. The
    // search for the zero byte has to stop at the end of the file.
    cases.push_back(image(1, {8}, {12, 0, 0, 0, 'a', 'b', 'c'}, 0));        // no terminator
    cases.back().what = "name without its end";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(AudioGroup_Load(c.file.data() + c.chunk, c.size, c.file.data(), c.file.size()));
        // A failed load leaves no groups behind, not even the ones before the bad entry.
        EXPECT_EQ(AudioGroup_Count(), 0);
    }
    // A well-formed one for contrast: two groups, one named.
    Case good = image(2, {12, 16}, {20, 0, 0, 0, 0, 0, 0, 0, 'm', 'u', 's', 0}, 0);
    // The chunk covers just the count and two offsets, 4 + 2 * 4 = 12 bytes; entries and names may
    // lie beyond it, inside the file. Entry 0 at 12 points to the name at 20, and entry 1 at 16
    // holds 0, which means no name.
    good.size = 12;
    ASSERT_TRUE(AudioGroup_Load(good.file.data(), good.size, good.file.data(), good.file.size()));
    EXPECT_EQ(AudioGroup_Count(), 2);
    EXPECT_STREQ(AudioGroup_GetName(0), "mus");
    EXPECT_STREQ(AudioGroup_GetName(1), "<undefined>");
    EXPECT_NE(TakeConsole().find("AudioGroup_Load()\n"), std::string::npos);
}

TEST_F(AudioGroups, AGroupWithNoSoundsIsNotLoadedAndNoFileIsRead) {
    LoadGame(1);
    TakeConsole();
    EXPECT_FALSE(AudioGroup_LoadFile(2));
    // No file was written for group 2, so an attempt to read one would have printed a failure.
    EXPECT_EQ(TakeConsole(), "");
    EXPECT_EQ(AudioGroup_GetState(2), kAudioGroupUnloaded);
}

TEST_F(AudioGroups, AMissingGroupFileIsReported) {
    LoadGame(1);
    TakeConsole();
    EXPECT_FALSE(AudioGroup_LoadFile(1));
    EXPECT_EQ(TakeConsole(), "Failed to load audiogroup1.dat\n");
    EXPECT_EQ(AudioGroup_GetState(1), kAudioGroupUnloaded);
}

TEST_F(AudioGroups, BadGroupFilesAreFormatErrorsAndALaterLoadMayRetry) {
    LoadGame(2);
    // Group 1 has two sounds here, so a valid file needs at least two entries. Most cases start
    // from such a file and spoil one thing.
    std::vector<uint8_t> wrongTag = GroupFile({WavImage(100), WavImage(100)}, "ADUO");
    std::vector<uint8_t> zeroSize = GroupFile({WavImage(100), WavImage(100)});
    // Bytes 8 to 11 hold the tag, 12 to 15 the chunk size, 16 to 19 the entry count, and the entry
    // offsets follow from 20. The numbers are little-endian.
    zeroSize[12] = zeroSize[13] = zeroSize[14] = zeroSize[15] = 0;
    std::vector<uint8_t> cutShort = GroupFile({WavImage(100)});
    // Fourteen bytes end in the middle of the chunk size.
    cutShort.resize(14);
    std::vector<uint8_t> entryPastEnd = GroupFile({WavImage(100), WavImage(100)});
    entryPastEnd.resize(entryPastEnd.size() - 20);
    // The chunk size reaching past the file, with an entry count read from beyond it.
    std::vector<uint8_t> chunkPastEnd = GroupFile({WavImage(100), WavImage(100)});
    const uint32_t past = static_cast<uint32_t>(chunkPastEnd.size());
    // The size written is that of the whole file, but the chunk's contents start at 16, so they
    // seem to end 16 bytes past the file. A size of 300, for example, is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) chunkPastEnd[12 + i] = static_cast<uint8_t>(past >> (8 * i));
    // An entry count whose offsets do not fit the chunk.
    std::vector<uint8_t> countTooBig = GroupFile({WavImage(100), WavImage(100)});
    // The count becomes 65535, whose offsets alone would take 262140 bytes.
    countTooBig[16] = 0xff;
    countTooBig[17] = 0xff;
    // One entry, while the group's second sound names entry 1.
    std::vector<uint8_t> indexPastList = GroupFile({WavImage(100)});
    // An entry offset inside the header, whose byte count is the chunk tag.
    std::vector<uint8_t> offsetInHeader = GroupFile({WavImage(100), WavImage(100)});
    offsetInHeader[20] = 8;
    offsetInHeader[21] = offsetInHeader[22] = offsetInHeader[23] = 0;
    // An entry offset near 4 GiB, which would wrap round with its count added.
    std::vector<uint8_t> offsetWraps = GroupFile({WavImage(100), WavImage(100)});
    offsetWraps[24] = offsetWraps[25] = offsetWraps[26] = offsetWraps[27] = 0xfe;
    // The cases hold references, so the files above must live as long as this array.
    const struct {
        const char* what;
        const std::vector<uint8_t>& file;
    } cases[] = {{"wrong tag", wrongTag},
                 {"zero chunk size", zeroSize},
                 {"file cut inside the header", cutShort},
                 {"entry past the end", entryPastEnd},
                 {"chunk past the end", chunkPastEnd},
                 {"entry count past the chunk", countTooBig},
                 {"audio index past the list", indexPastList},
                 {"entry inside the header", offsetInHeader},
                 {"entry offset wrapping round", offsetWraps}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBundleFile("audiogroup1.dat", c.file);
        TakeConsole();
        EXPECT_FALSE(AudioGroup_LoadFile(1));
        EXPECT_NE(TakeConsole().find("Format error loading audiogroup1.dat\n"), std::string::npos);
        // The state has to return to Unloaded each time, because a group still marked as loading
        // would refuse the next AudioGroup_LoadFile.
        EXPECT_EQ(AudioGroup_GetState(1), kAudioGroupUnloaded);
        EXPECT_FALSE(AudioGroup_IsLoaded(1));
        // Nothing keeps pointing into the freed file.
        EXPECT_EQ(Audio_GetSound(1)->dataEntry, nullptr);
        EXPECT_EQ(Audio_GetSound(2)->dataEntry, nullptr);
    }
    WriteGroupOne(2);
    EXPECT_TRUE(AudioGroup_LoadFile(1));
    EXPECT_TRUE(TickUntilLoaded(1));
}

TEST_F(AudioGroups, ALoadReadiesTheSoundsAndPostsItsEventOnce) {
    LoadGame(3);
    WriteGroupOne(3);
    for (int32_t id = 1; id <= 3; ++id) EXPECT_LE(Audio_GetSound(id)->alBuffer, 0) << id;
    TakeConsole();
    // True means that the load has started. The sounds are usable once a later tick has moved the
    // group to Loaded.
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    EXPECT_NE(TakeConsole().find("Audio group 1 -> Loading...\n"), std::string::npos);
    EXPECT_FALSE(AudioGroup_LoadFile(1));   // already loading
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_NE(TakeConsole().find("Audio group 1 -> Loaded\n"), std::string::npos);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].group, 1);
    EXPECT_TRUE(g_posted[0].loadedThen);
    // Further ticks find the group loaded and must not post the event again.
    for (int i = 0; i < 3; ++i) Audio_Tick();
    EXPECT_EQ(g_posted.size(), 1u);
    EXPECT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_Progress(1), 100.0);
    EXPECT_FALSE(AudioGroup_LoadFile(1));   // already loaded
    for (int32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        const int32_t buffer = Audio_GetSound(id)->alBuffer;
        EXPECT_GT(buffer, 0);
        EXPECT_TRUE(alIsBuffer(buffer));
    }
    EXPECT_GT(Audio_PlaySound(2, 1.0, 0), kAudioVoiceBase);
}

TEST_F(AudioGroups, ProgressWhileLoadingCountsPreparedSoundsInWholePercent) {
    LoadGame(3);
    WriteGroupOne(3);
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    // No tick runs, so the state stays Loading while the thread works and after it ends.
    double progress = 0.0;
    // The wait is capped at 5000 naps of a millisecond, so a loader that hangs fails the test and
    // does not block it.
    for (int i = 0; i < 5000 && progress < 100.0; ++i) {
        progress = AudioGroup_Progress(1);
        // One sound of three is 33.3 percent and two are 66.7. The fraction is cut off, not
        // rounded, which gives 33 and 66.
        EXPECT_TRUE(progress == 0.0 || progress == 33.0 || progress == 66.0 || progress == 100.0) << progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(progress, 100.0);
    // Progress 100 is not the same as loaded: the thread has finished its work, but the state
    // changes in the tick.
    EXPECT_EQ(AudioGroup_GetState(1), kAudioGroupLoading);
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
}

TEST_F(AudioGroups, AnUnloadWaitsForTheGroupsVoicesThenFreesItsBuffers) {
    LoadGame(2);
    WriteGroupOne(2);
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    const int32_t buffer1 = Audio_GetSound(1)->alBuffer;
    const int32_t buffer2 = Audio_GetSound(2)->alBuffer;
    // Both plays loop, so neither voice can end by itself and hide the effect of the unload.
    const int32_t tune = Audio_PlaySound(1, 1.0, 1);
    const int32_t click = Audio_PlaySound(0, 1.0, 1);
    ASSERT_GT(tune, kAudioVoiceBase);
    ASSERT_GT(click, kAudioVoiceBase);

    TakeConsole();
    EXPECT_TRUE(AudioGroup_Unload(1));
    EXPECT_EQ(TakeConsole(), "Audio group 1 -> Unloading...\n");
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_Progress(1), 0.0);
    EXPECT_EQ(Audio_FindVoice(tune), nullptr);    // soft-stopping
    EXPECT_NE(Audio_FindVoice(click), nullptr);   // the default group plays on
    EXPECT_FALSE(AudioGroup_Unload(1));

    // The stopped voice still holds a source for a while, and OpenAL refuses to delete a buffer
    // that is attached to one. The group therefore stays in Unloading for two ticks and lets go at
    // the third.
    for (int tick = 1; tick <= 2; ++tick) {
        Audio_Tick();
        EXPECT_EQ(AudioGroup_GetState(1), kAudioGroupUnloading) << tick;
    }
    Audio_Tick();
    EXPECT_EQ(AudioGroup_GetState(1), kAudioGroupUnloaded);
    // A freed buffer is marked with -1, so a stale buffer name is not left in the sound.
    EXPECT_EQ(Audio_GetSound(1)->alBuffer, -1);
    EXPECT_EQ(Audio_GetSound(2)->alBuffer, -1);
    EXPECT_FALSE(alIsBuffer(buffer1));
    EXPECT_FALSE(alIsBuffer(buffer2));
    EXPECT_TRUE(alIsBuffer(Audio_GetSound(0)->alBuffer));
    EXPECT_NE(Audio_FindVoice(click), nullptr);
    EXPECT_EQ(Audio_PlaySound(1, 1.0, 0), -1);   // not loaded any more

    // The group loads again, with a new event.
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    // The list was not cleared in between, so it holds one event for each of the two loads.
    EXPECT_EQ(g_posted.size(), 2u);
    EXPECT_GT(Audio_GetSound(1)->alBuffer, 0);
}

TEST_F(AudioGroups, AnUnloadWithNothingPlayingEndsAtTheNextTick) {
    LoadGame(1);
    WriteGroupOne(1);
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    ASSERT_TRUE(AudioGroup_Unload(1));
    // With no voice to wait for, a single tick is enough, against three when one was playing.
    Audio_Tick();
    EXPECT_EQ(AudioGroup_GetState(1), kAudioGroupUnloaded);
}

TEST_F(AudioGroups, StopAndGainActOnTheGroupsSoundsOnly) {
    LoadGame(2);
    WriteGroupOne(2);
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    const int32_t click = Audio_PlaySound(0, 1.0, 1);
    const int32_t tune1 = Audio_PlaySound(1, 1.0, 1);
    const int32_t tune2 = Audio_PlaySound(2, 1.0, 1);

    // With 0 as the last argument the new gain can be read back at once, without a tick.
    Audio_SetGroupGain(1, 0.25f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(1), 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetGain(2), 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 1.0f);

    Audio_StopGroup(1);
    // Stopped voices drop out of Audio_FindVoice immediately, before any tick has run.
    EXPECT_EQ(Audio_FindVoice(tune1), nullptr);
    EXPECT_EQ(Audio_FindVoice(tune2), nullptr);
    EXPECT_NE(Audio_FindVoice(click), nullptr);
    EXPECT_EQ(AudioGroup_GetState(1), kAudioGroupLoaded);   // stopping is not unloading
}

TEST_F(AudioGroups, StopGroupDoesNothingWhileAudioIsOff) {
    LoadGame(1);
    const int32_t click = Audio_PlaySound(0, 1.0, 1);
    ASSERT_GT(click, kAudioVoiceBase);
    Audio_SetNewAudio(false);
    // Group 0 holds the playing sound, so a stop that got through would be seen once audio is back
    // on.
    Audio_StopGroup(0);
    Audio_SetNewAudio(true);
    EXPECT_NE(Audio_FindVoice(click), nullptr);
}

TEST_F(AudioGroups, AnUnloadLeavesNoSoundPointingIntoTheFreedFile) {
    const std::vector<uint8_t>& ogg = soundtest::OggTone(8000, 1, 440, 0.25);
    // Without a tone there would be no length to measure, so the test ends here.
    ASSERT_FALSE(ogg.empty());
    // A WAV sound and a compressed one (kind 102) in group 1.
    Load(BuildGame({{"click", 0, 0}, {"tune", 1, 0}, {"song", 1, 1, 1.0f, 102}}, {"audiogroup_default", "music"},
                   {WavImage(400)}));
    WriteBundleFile("audiogroup1.dat", GroupFile({WavImage(200), ogg}));
    // Not loaded yet: the compressed sound has no bytes and no length to read.
    EXPECT_EQ(Audio_SoundLength(2), -1.0);
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_NEAR(Audio_SoundLength(2), 0.25, 0.01);
    // The compressed sound is read from the group file's own bytes, so this pointer is good just
    // as long as the file stays loaded.
    EXPECT_NE(Audio_GetSound(2)->compressedData, nullptr);
    ASSERT_TRUE(AudioGroup_Unload(1));
    Audio_Tick();
    ASSERT_EQ(AudioGroup_GetState(1), kAudioGroupUnloaded);
    // Both kinds of sound are checked, as each has a data entry that must be cleared before the
    // file's memory goes.
    for (int32_t id : {1, 2}) {
        EXPECT_EQ(Audio_GetSound(id)->dataEntry, nullptr) << id;
        EXPECT_EQ(Audio_GetSound(id)->compressedData, nullptr) << id;
    }
    // The length read before stays; nothing reads the freed bytes for it.
    EXPECT_NEAR(Audio_SoundLength(2), 0.25, 0.01);
}

TEST_F(AudioGroups, QuittingTheEngineJoinsALoadInProgress) {
    // Forty sounds make it likely, though not certain, that the loader thread is still busy when
    // the quit comes.
    LoadGame(40);
    WriteGroupOne(40);
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    // The loader is readying the sounds this quit frees.
    Audio_Quit();
    // The quit has to wait for the thread before it frees the sounds, or the loader would write
    // into released records.
    EXPECT_EQ(AudioGroup_Count(), 0);
    EXPECT_EQ(Audio_SoundCount(), 0);
    Audio_SetNewAudio(true);
    Audio_Init(nullptr);  // the fixture quits again
}

TEST_F(AudioGroups, DestroyingTheGroupsJoinsALoadInProgress) {
    LoadGame(3);
    WriteGroupOne(3);
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    // The same wait is needed here, as the loader works on the groups being destroyed.
    AudioGroup_DestroyAll();
    EXPECT_EQ(AudioGroup_Count(), 0);
    EXPECT_STREQ(AudioGroup_GetName(1), "<undefined>");
    Audio_Tick();
    // The tick after the destruction finds no group to finish, so no event goes out for a load
    // that was given up.
    EXPECT_TRUE(g_posted.empty());
}

}  // namespace
