// Sync groups through the real start-up on a writer-made game with the
// new-audio option: two compressed layers join a group, play together on the
// group's source while its track position moves, pause, resume and stop, and
// a plain WAV sound is refused; the group goes with the shut-down.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/font/DefaultFontData.h"
#include "engine/graphics/Batch.h"
#include "engine/runstate/CommonServices.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/OggSyncGroup.h"
#include "engine/sound/ZNOpenAL.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tests/engine/sound/OggToneSupport.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteSounds.h"

namespace wiring_audio_sync {

enum Ref {
    kCreate,
    kPlayIn,
    kStart,
    kPause,
    kResume,
    kStop,
    kIsPlaying,
    kTrackPos,
    kDestroy,
    kDebug,
    kAudioDebug,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"audio_create_sync_group", -7},        {"audio_play_in_sync_group", -7}, {"audio_start_sync_group", -7},
    {"audio_pause_sync_group", -7},         {"audio_resume_sync_group", -7},  {"audio_stop_sync_group", -7},
    {"audio_sync_group_is_playing", -7},    {"audio_sync_group_get_track_pos", -7},
    {"audio_destroy_sync_group", -7},       {"audio_sync_group_debug", -7},
    {"audio_debug", -7},
};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}


int32_t GroupState(int32_t group) {
    SyncGroupDebugInfo info;
    if (!COggAudio_SyncGroupInfo(group, &info)) return -1;
    int32_t state = 0;
    alGetSourcei(info.source, AL_SOURCE_STATE, &state);
    return state;
}

class SyncGroupWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::ResetFrameScript(20000);
        rungame::BindBuiltinRefs(g_refs);
        OptionsDesc options;
        options.newAudio = true;
        desc.options = options;
        DescriptionAudio(desc).groups = {{"audiogroup_default"}};
        AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
    }
    void TearDown() override {
        rungame::g_frameScript = nullptr;
        RunnerGameTest::TearDown();
    }
    int32_t AddSound(const std::string& name, int32_t kind, std::vector<uint8_t> data) {
        AudioDesc& audio = DescriptionAudio(desc);
        SoundDesc s;
        s.name = name;
        s.kind = kind;
        s.extension = kind == 0 ? ".wav" : ".ogg";
        s.fileName = name + s.extension;
        s.data = std::move(data);
        audio.sounds.push_back(std::move(s));
        return static_cast<int32_t>(audio.sounds.size() - 1);
    }
};

TEST_F(SyncGroupWiring, TwoLayersPlayPauseResumeAndStopTogether) {
    const std::vector<uint8_t>& shortTone = soundtest::OggTone(22050, 2, 440, 2.0);
    const std::vector<uint8_t>& longTone = soundtest::OggTone(22050, 2, 220, 4.0);
    ASSERT_FALSE(shortTone.empty());
    const int32_t layerA = AddSound("mus_a", 102, shortTone);
    const int32_t layerB = AddSound("mus_b", 102, longTone);
    const int32_t plain = AddSound("snd_plain", 0, Wav_Tone(440.0, 800, 8000, 0.5));

    struct Seen {
        double group = -9, channelA = -9, channelB = -9, plainChannel = -9;
        double playing = -9, positionEarly = -9, positionLater = -9, pausedPlaying = -9, stopped = -9;
        int32_t playingState = 0, pausedState = 0, resumedState = 0, stoppedState = 0;
        int32_t groupsAfterDestroy = -9;
        uint32_t debugFlags = 0;
    } seen;
    int stage = 0, stageFrame = 0;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        auto next = [&] {
            ++stage;
            stageFrame = frame;
        };
        switch (stage) {
        case 0:
            seen.group = Call(kCreate, self, {1});
            seen.channelA = Call(kPlayIn, self, {seen.group, layerA, 0, 0});
            seen.channelB = Call(kPlayIn, self, {seen.group, layerB, 0, 0});
            seen.plainChannel = Call(kPlayIn, self, {seen.group, plain, 0, 0});
            Call(kStart, self, {seen.group});
            seen.playing = Call(kIsPlaying, self, {seen.group});
            // The overlay draws the group's page every frame until the stop.
            Call(kDebug, self, {seen.group});
            seen.debugFlags = DebugFlags;
            next();
            return false;
        case 1:  // until the group's thread has it playing
            if (GroupState(int32_t(seen.group)) != AL_PLAYING) return false;
            seen.playingState = AL_PLAYING;
            seen.positionEarly = Call(kTrackPos, self, {seen.group});
            next();
            return false;
        case 2:  // a quarter second of frames later the position has moved on
            if (frame - stageFrame < 250) return false;
            seen.positionLater = Call(kTrackPos, self, {seen.group});
            Call(kPause, self, {seen.group});
            next();
            return false;
        case 3:
            if (GroupState(int32_t(seen.group)) != AL_PAUSED && frame - stageFrame < 2000) return false;
            seen.pausedState = GroupState(int32_t(seen.group));
            seen.pausedPlaying = Call(kIsPlaying, self, {seen.group});
            Call(kResume, self, {seen.group});
            next();
            return false;
        case 4:
            if (GroupState(int32_t(seen.group)) != AL_PLAYING && frame - stageFrame < 2000) return false;
            seen.resumedState = GroupState(int32_t(seen.group));
            Call(kStop, self, {seen.group});
            seen.stopped = Call(kIsPlaying, self, {seen.group});
            next();
            return false;
        case 5:
            if (GroupState(int32_t(seen.group)) != AL_STOPPED && frame - stageFrame < 2000) return false;
            seen.stoppedState = GroupState(int32_t(seen.group));
            Call(kDebug, self, {-1});
            Call(kDestroy, self, {seen.group});
            seen.groupsAfterDestroy = COggAudio_SyncGroupCount();
            // A group left running goes with the shut-down.
            Call(kStart, self, {Call(kCreate, self, {0})});
            return true;
        }
        return true;
    };

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_refs[kCreate].index, 0);
    EXPECT_EQ(seen.group, 0);
    EXPECT_EQ(seen.channelA, 0);
    EXPECT_EQ(seen.channelB, 1);
    EXPECT_EQ(seen.plainChannel, -1);
    EXPECT_NE(debugLog.find("Error: cannot play uncompressed sounds in a sync group\n"), std::string::npos)
        << debugLog;
    EXPECT_EQ(seen.playing, 1);
    EXPECT_EQ(seen.debugFlags, 32u);
    EXPECT_EQ(DebugFlags, 0u);
    EXPECT_EQ(seen.playingState, AL_PLAYING);
    EXPECT_GE(seen.positionEarly, 0.0);
    EXPECT_GT(seen.positionLater, seen.positionEarly);
    EXPECT_EQ(seen.pausedState, AL_PAUSED);
    EXPECT_EQ(seen.pausedPlaying, 1);  // paused groups still count as playing
    EXPECT_EQ(seen.resumedState, AL_PLAYING);
    EXPECT_EQ(seen.stopped, 0);
    EXPECT_EQ(seen.stoppedState, AL_STOPPED);
    EXPECT_EQ(seen.groupsAfterDestroy, 0);
    EXPECT_EQ(COggAudio_SyncGroupCount(), 0);
    EXPECT_FALSE(ZNOpenAL_IsOpen());
    EXPECT_EQ(debugLog.find("): "), std::string::npos) << debugLog;
}

// ---------------------------------------------------------------------------
// The overlay's pages as one frame drew them

// A glyph of the overlay's font drawn in one frame: its character (read back
// from its place in the font's image), its top-left corner in clip space and
// its vertex colour.
struct Glyph {
    char code;
    float x, y;
    uint32_t colour;
};

// The overlay's glyph quads among the frame's draws; quads of other textures
// and the pages' boxes match no glyph and are left out.
std::vector<Glyph> OverlayGlyphs(const RecordingGPUDevice& device) {
    const DefaultLegacyFontData& font = DefaultFont_LegacyData();
    const float texelU = 1.0f / static_cast<float>(font.imageWidth);
    const float texelV = 1.0f / static_cast<float>(font.imageHeight);
    std::vector<Glyph> out;
    for (int32_t i = 0; i < device.DrawCount(); ++i) {
        if (device.DrawAt(i).draw.stride != sizeof(BatchVertex)) continue;
        const std::vector<BatchVertex> v = device.DrawVertices<BatchVertex>(i);
        for (size_t q = 0; q + 6 <= v.size(); q += 6) {
            for (int32_t c = font.first; c <= font.last; ++c) {
                const int16_t* box = font.boxes + 4 * (c - font.first);
                if (c == ' ' || box[2] <= 0) continue;
                if (std::fabs(v[q].u - box[0] * texelU) < 1e-6f && std::fabs(v[q].v - box[1] * texelV) < 1e-6f &&
                    std::fabs(v[q + 2].u - (box[0] + box[2]) * texelU) < 1e-6f) {
                    out.push_back({static_cast<char>(c), v[q].x, v[q].y, v[q].colour});
                    break;
                }
            }
        }
    }
    return out;
}

// The lines of one vertex colour, top to bottom, each read left to right
// (blanks draw nothing, so the words run together).
std::vector<std::string> Lines(const std::vector<Glyph>& glyphs, uint32_t colour) {
    std::map<float, std::vector<Glyph>, std::greater<float>> rows;  // clip y grows upwards
    for (const Glyph& g : glyphs)
        if (g.colour == colour) rows[g.y].push_back(g);
    std::vector<std::string> out;
    for (auto& [y, row] : rows) {
        std::sort(row.begin(), row.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
        std::string text;
        for (const Glyph& g : row) text += g.code;
        out.push_back(text);
    }
    return out;
}

// The frame count of a channel line ("Channel0:name:<frames>bytes..."), -1 when it is none.
long long ChannelFrames(const std::string& line, const std::string& name) {
    const std::string head = "Channel0:" + name + ":";
    if (line.rfind(head, 0) != 0) return -1;
    const size_t end = line.find("bytes", head.size());
    if (end == std::string::npos) return -1;
    return std::stoll(line.substr(head.size(), end - head.size()));
}

// The vertex colours of the pages' ARGB colours (red in the low byte).
constexpr uint32_t kVertexWhite = 0xFFFFFFFFu;
constexpr uint32_t kVertexChannelPlaying = 0xFF00FF00u;  // green: the sound is heard
constexpr uint32_t kVertexChannelSilent = 0xFFFF0000u;   // 0xFF0000FF: its gain at 0.01 or less
constexpr uint32_t kVertexChannelInitial = 0xFFFFFF00u;  // 0xFF00FFFF: the group not started
constexpr uint32_t kVertexQueueId = 0xFF0000FFu;         // 0xFFFF0000: the queue boxes' ids

class SyncPageWiring : public SyncGroupWiring {
protected:
    void SetUp() override {
        SyncGroupWiring::SetUp();
        GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    }
    void TearDown() override {
        GPUDevice_SetFactory(nullptr);
        SyncGroupWiring::TearDown();
    }
};

// Frame after frame the runner installs the overlay's services again: the
// sync page of a group not started yet shows the stream length it showed
// last, here that of the group playing the frame before. The sources page
// prints each queue box's id once, in red without an outline.
TEST_F(SyncPageWiring, AGroupNotStartedShowsTheLengthShownTheFrameBefore) {
    const int32_t layerA = AddSound("mus_a", 102, soundtest::OggTone(22050, 2, 440, 2.0));
    const int32_t layerB = AddSound("mus_b", 102, soundtest::OggTone(22050, 2, 220, 1.0));
    struct Seen {
        std::vector<Glyph> playing, notStarted, sources;
        int32_t fresh = -1;
        bool sawDevice = false;
    } seen;
    int stage = 0;
    double group = -9;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        RecordingGPUDevice* device = RecordingGPUDevice_Last();
        if (!device) return true;
        seen.sawDevice = true;
        switch (stage) {
        case 0:
            group = Call(kCreate, self, {1});
            Call(kPlayIn, self, {group, layerA, 0, 0});
            Call(kStart, self, {group});
            Call(kDebug, self, {group});
            stage = 1;
            return false;
        case 1:  // playing, and drawn so for a frame: the next frame's draw is looked at
            if (GroupState(int32_t(group)) != AL_PLAYING) return frame > 4000;
            device->ClearRecords();
            stage = 2;
            return false;
        case 2:
            seen.playing = OverlayGlyphs(*device);
            // A second group, never started, on the page from now on.
            seen.fresh = int32_t(Call(kCreate, self, {0}));
            Call(kPlayIn, self, {seen.fresh, layerB, 0, 0});
            Call(kDebug, self, {seen.fresh});
            device->ClearRecords();
            stage = 3;
            return false;
        case 3:
            seen.notStarted = OverlayGlyphs(*device);
            // The sources page instead (each switch sets the overlay's word whole).
            Call(kAudioDebug, self, {1});
            device->ClearRecords();
            stage = 4;
            return false;
        case 4:
            seen.sources = OverlayGlyphs(*device);
            Call(kAudioDebug, self, {0});
            Call(kDestroy, self, {seen.fresh});
            Call(kStop, self, {group});
            Call(kDestroy, self, {group});
            return true;
        }
        return true;
    };
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_TRUE(seen.sawDevice);
    ASSERT_EQ(stage, 4) << "the group never played";

    long long shown = -1;
    for (uint32_t colour : {kVertexChannelPlaying, kVertexChannelSilent})
        for (const std::string& line : Lines(seen.playing, colour))
            if (ChannelFrames(line, "mus_a") >= 0) shown = ChannelFrames(line, "mus_a");
    ASSERT_GT(shown, 0) << "the playing group's line";
    long long kept = -1;
    const std::vector<std::string> initial = Lines(seen.notStarted, kVertexChannelInitial);
    for (const std::string& line : initial)
        if (ChannelFrames(line, "mus_b") >= 0) kept = ChannelFrames(line, "mus_b");
    EXPECT_EQ(kept, shown) << (initial.empty() ? std::string("no line") : initial.front());
    bool header = false;
    for (const std::string& line : Lines(seen.notStarted, kVertexWhite))
        header = header || line.rfind("AudioSyncCount2Debug" + std::to_string(seen.fresh) + ",1channels,0fails", 0) == 0;
    EXPECT_TRUE(header);

    // The queue boxes' ids: each glyph once, on the row's own line (an
    // outline would add copies a pixel to each side, above and below).
    std::vector<Glyph> ids;
    for (const Glyph& g : seen.sources)
        if (g.colour == kVertexQueueId) ids.push_back(g);
    ASSERT_FALSE(ids.empty()) << "no queue box drawn";
    for (const Glyph& g : ids) EXPECT_EQ(g.y, ids[0].y) << g.code;
    std::sort(ids.begin(), ids.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_NE(ids[i].x, ids[i - 1].x) << i;
}

}  // namespace wiring_audio_sync
