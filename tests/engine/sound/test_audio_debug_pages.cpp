// The audio debug pages drawn into recording draw services: the sources page
// with its columns and queue boxes, and the sync-group page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/ALSource.h"
#include "engine/sound/AudioDebugPages.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/OggSyncGroup.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace audiodebugtest {

struct TextCall {
    float x, y;
    uint32_t outline, colour;
    std::string text;
};
struct BoxCall {
    float x, y, w, h;
    uint32_t colour;
};
std::vector<TextCall> g_texts;
std::vector<TextCall> g_plainTexts;  // outline 0: drawn without one
std::vector<BoxCall> g_boxes;

void Text(float x, float y, uint32_t outline, uint32_t colour, const char* text) {
    g_texts.push_back({x, y, outline, colour, text});
}
void PlainText(float x, float y, uint32_t colour, const char* text) { g_plainTexts.push_back({x, y, 0, colour, text}); }
void Box(float x, float y, float w, float h, uint32_t colour) { g_boxes.push_back({x, y, w, h, colour}); }
// Every character 8 pixels wide.
float Width(const char* text, int32_t) { return 8.0f * static_cast<float>(std::string(text).size()); }

class AudioDebugPages : public soundtest::CurrentContextTest {
protected:
    void SetUp() override {
        soundtest::CurrentContextTest::SetUp();
        g_texts.clear();
        g_plainTexts.clear();
        g_boxes.clear();
        InstallServices();
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
    }
    void TearDown() override {
        Audio_Quit();
        Audio_SetNewAudio(false);
        COggAudio_SetDebugGroup(-1);
        AudioDebug_SetDraw(nullptr);
        soundtest::CurrentContextTest::TearDown();
    }
    // As the runner does before every frame's pages.
    static void InstallServices() {
        AudioDebugDraw draw;
        draw.text = Text;
        draw.plainText = PlainText;
        draw.rectangle = Box;
        draw.textWidth = Width;
        draw.lineHeight = 10.0f;
        AudioDebug_SetDraw(&draw);
    }
    // A buffer of `frames` 16-bit mono frames.
    int32_t Buffer(int32_t frames, const char* name) {
        int32_t id = 0;
        alGenBuffers(1, &id);
        samples.emplace_back(static_cast<size_t>(frames > 0 ? frames : 1), int16_t(0));
        alBufferData(id, AL_FORMAT_MONO16, samples.back().data(), frames * 2, 8000);
        alBufferName(id, name);
        return id;
    }
    // The texts drawn on the row at y.
    std::vector<std::string> Row(float y) const {
        std::vector<std::string> out;
        for (const TextCall& t : g_texts)
            if (t.y == y) out.push_back(t.text);
        return out;
    }
    std::vector<std::vector<int16_t>> samples;
};

TEST_F(AudioDebugPages, WithNoSourcePlayingOnlyTheHeadings) {
    int32_t source = 0;
    alGenSources(1, &source);  // initial: not listed
    AudioDebug_Draw();
    ASSERT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(g_texts[0].text, "Audio Debug!");
    EXPECT_EQ(g_texts[0].x, 10.0f);
    EXPECT_EQ(g_texts[0].y, 100.0f);
    EXPECT_EQ(g_texts[1].text, "Active Sources");
    EXPECT_EQ(g_texts[1].y, 110.0f);
    EXPECT_EQ(g_texts[0].outline, 0x0FF00000u);
    EXPECT_EQ(g_texts[0].colour, 0xFFFFFFFFu);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(AudioDebugPages, ALoopingStaticSourceShowsNoQueue) {
    Audio_CreateSources(4);
    const int32_t source = Audio_GetSource(0);
    const int32_t buffer = Buffer(800, "loop");
    alSourcei(source, AL_BUFFER, buffer);
    alSourcei(source, AL_LOOPING, 1);
    alSourcePlay(source);
    AudioDebug_Draw();
    // The voice slot of this source is not in use: no buffer id or name.
    const std::vector<std::string> row = Row(120.0f);
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[0], std::to_string(source));
    EXPECT_EQ(row[1], "-1");
    EXPECT_EQ(row[2], "0");
    EXPECT_EQ(row[3], "0");
    EXPECT_EQ(row[5], "none      ");
    EXPECT_EQ(row[6], "00000000");
    EXPECT_TRUE(g_boxes.empty());
    for (const TextCall& t : g_texts)
        if (t.y == 120.0f) {
            EXPECT_EQ(t.colour, 0xFFFFFFFFu);
        }
    // Paused and stopped rows change colour.
    g_texts.clear();
    alSourcePause(source);
    AudioDebug_Draw();
    EXPECT_EQ(g_texts.back().colour, 0xFF00FFFFu);
    g_texts.clear();
    alSourceStop(source);
    AudioDebug_Draw();
    EXPECT_EQ(g_texts.back().colour, 0xFF0000FFu);
}

TEST_F(AudioDebugPages, AQueuedSourceDrawsItsBuffersAndNoMarkerInAnEmptyOne) {
    int32_t source = 0;
    alGenSources(1, &source);
    const int32_t empty = Buffer(0, "empty");
    const int32_t full = Buffer(400, "full");
    const int32_t queue[] = {empty, full};
    alSourceQueueBuffers(source, 2, queue);
    alSourcePlay(source);
    AudioDebug_Draw();
    // The source id lies beyond the voice table (there is none): no buffer shown.
    const std::vector<std::string> row = Row(120.0f);
    ASSERT_GE(row.size(), 7u);
    EXPECT_EQ(row[1], "-1");
    EXPECT_EQ(row[3], "2");
    // Two boxes 105 apart after the last column, each with its id; the current
    // buffer has no frames, so no marker.
    const float queueX = 4 * 24 + 40 + 2 * 64 + 10 + 64;
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0].x, queueX);
    EXPECT_EQ(g_boxes[1].x, queueX + 105);
    EXPECT_EQ(g_boxes[0].w, 100.0f);
    EXPECT_EQ(g_boxes[0].h, 10.0f);
    // Each box's id once, in red without an outline, 40 into its box.
    ASSERT_EQ(g_plainTexts.size(), 2u);
    EXPECT_EQ(g_plainTexts[0].text, std::to_string(empty));
    EXPECT_EQ(g_plainTexts[1].text, std::to_string(full));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g_plainTexts[i].x, queueX + 105 * i + 40) << i;
        EXPECT_EQ(g_plainTexts[i].y, 120.0f) << i;
        EXPECT_EQ(g_plainTexts[i].colour, 0xFFFF0000u) << i;
    }
    for (const TextCall& t : g_texts) EXPECT_NE(t.colour, 0xFFFF0000u) << t.text << ": no outlined id";
}

TEST_F(AudioDebugPages, TheSyncPage) {
    // No group chosen: nothing.
    COggAudio_DrawSyncDebug();
    EXPECT_TRUE(g_texts.empty());
    // A group that does not exist: the count only.
    COggAudio_SetDebugGroup(3);
    COggAudio_DrawSyncDebug();
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].text, "Audio Sync Count 0");
    EXPECT_EQ(g_texts[0].outline, 0xFF000000u);
    // A group without sounds: its header and no channel lines.
    Audio_CreateSources(8);
    const int32_t group = COggAudio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    CSoundAsset sound;
    sound.name = "layer";
    sound.sampleRate = 8000;
    sound.channels = 2;
    sound.gain = 0.0f;
    ASSERT_EQ(COggAudio_AddSyncGroupSound(group, &sound, false, 0.0f, 1), 0);
    COggAudio_SetDebugGroup(group);
    g_texts.clear();
    COggAudio_DrawSyncDebug();
    ASSERT_GE(g_texts.size(), 3u);
    EXPECT_EQ(g_texts[0].text, "Audio Sync Count 1 Debug " + std::to_string(group) + ", 1 channels, 0 fails");
    EXPECT_EQ(g_texts[1].text, "0 buffers queued");
    EXPECT_EQ(g_texts[1].y, 120.0f);
    EXPECT_EQ(g_texts[2].y, 140.0f);
    EXPECT_EQ(g_texts[2].text.rfind("Channel 0 : layer : ", 0), 0u) << g_texts[2].text;
    // Not started: the initial colour.
    EXPECT_EQ(g_texts[2].colour, 0xFF00FFFFu);
    EXPECT_EQ(SyncTimeline_Count(), 0);
}

// The channel lines' stream lengths, in order ("<name> <frames>").
std::vector<std::string> ChannelLengths() {
    std::vector<std::string> out;
    for (const TextCall& t : g_texts) {
        if (t.text.rfind("Channel ", 0) != 0) continue;
        const size_t name = t.text.find(" : ") + 3;
        const size_t frames = t.text.find(" : ", name) + 3;
        out.push_back(t.text.substr(name, t.text.find(" : ", name) - name) + " " +
                      t.text.substr(frames, t.text.find(" bytes", frames) - frames));
    }
    return out;
}

TEST_F(AudioDebugPages, InItsInitialStateTheSyncPageShowsTheLengthItShowedLast) {
    Audio_CreateSources(8);
    CSoundAsset sounds[3];
    const char* const names[] = {"drums", "bass", "lead"};
    const int64_t frames[] = {4800, 9600, 100};
    for (int i = 0; i < 3; ++i) {
        sounds[i].name = names[i];
        sounds[i].sampleRate = 8000;
        sounds[i].channels = 1;
        sounds[i].gain = 1.0f;
        sounds[i].totalFrames = frames[i];
    }
    const int32_t group = COggAudio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    ASSERT_EQ(COggAudio_AddSyncGroupSound(group, &sounds[0], false, 0.0f, 1), 0);
    ASSERT_EQ(COggAudio_AddSyncGroupSound(group, &sounds[1], false, 0.0f, 1), 1);
    SyncGroupDebugInfo info;
    ASSERT_TRUE(COggAudio_SyncGroupInfo(group, &info));
    COggAudio_SetDebugGroup(group);
    // Each draw after the services are installed again, as in every frame.
    const auto draw = [] {
        g_texts.clear();
        InstallServices();
        COggAudio_DrawSyncDebug();
        return ChannelLengths();
    };
    // Not started: no length read yet.
    EXPECT_EQ(draw(), (std::vector<std::string>{"drums 0", "bass 0"}));
    // Paused and stopped read each stream's length.
    alSourcePause(info.source);
    EXPECT_EQ(draw(), (std::vector<std::string>{"drums 4800", "bass 9600"}));
    alSourceStop(info.source);
    sounds[0].totalFrames = 5000;
    EXPECT_EQ(draw(), (std::vector<std::string>{"drums 5000", "bass 9600"}));
    // A group not started shows the length shown last.
    const int32_t fresh = COggAudio_CreateSyncGroup(false);
    ASSERT_GE(fresh, 0);
    ASSERT_EQ(COggAudio_AddSyncGroupSound(fresh, &sounds[2], false, 0.0f, 1), 0);
    COggAudio_SetDebugGroup(fresh);
    EXPECT_EQ(draw(), (std::vector<std::string>{"lead 9600"}));
    // The services removed (the run's end), the kept length goes with them.
    AudioDebug_SetDraw(nullptr);
    EXPECT_EQ(draw(), (std::vector<std::string>{"lead 0"}));
    COggAudio_DestroySyncGroup(fresh);
    COggAudio_DestroySyncGroup(group);
}

TEST_F(AudioDebugPages, WithoutServicesNothingIsDrawn) {
    AudioDebug_SetDraw(nullptr);
    AudioDebug_Draw();
    COggAudio_SetDebugGroup(0);
    COggAudio_DrawSyncDebug();
    EXPECT_TRUE(g_texts.empty());
}

}  // namespace audiodebugtest
