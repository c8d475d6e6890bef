// Positional audio through the real start-up and frame loop, on a
// writer-made game whose code rows call the emitter and listener built-ins:
// a sound played on an emitter takes the emitter's falloff and moves with it
// one tick later, the listener's data map shows what was set, and a freed
// emitter soft-stops its voice; the resource counts count the emitters.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/AudioMain.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteSounds.h"

namespace wiring_audio_emitters {

// These are indexes into g_refs, so both lists must keep the same order, with kRefCount last.
enum Ref {
    kEmitterCreate,
    kEmitterPosition,
    kEmitterFalloff,
    kEmitterFree,
    kEmitterExists,
    kPlayOn,
    kIsPlaying,
    kFalloffModel,
    kListenerPosition,
    kListenerData,
    kDebugEvent,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"audio_emitter_create", -7},    {"audio_emitter_position", -7}, {"audio_emitter_falloff", -7},
    {"audio_emitter_free", -7},      {"audio_emitter_exists", -7},   {"audio_play_sound_on", -7},
    {"audio_is_playing", -7},        {"audio_falloff_set_model", -7}, {"audio_listener_position", -7},
    {"audio_listener_get_data", -7}, {"debug_event", -7},
};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// The source record of a voice id's voice (what the library was told last).
struct SourceSeen {
    // -1 stands for "no voice or source found". No check expects it, so a failed lookup can't pass
    // as a real reading.
    float position[3] = {-1, -1, -1};
    float referenceDistance = -1, maxDistance = -1;
    int32_t distanceModel = -1;
};
// The way leads from the voice id to the engine's voice, from its source index to the library's
// source name, and from there to the record. The result is a copy, so readings from different
// moments can be compared after the run.
SourceSeen SourceOf(double voiceId) {
    SourceSeen seen;
    const CSoundVoice* voice = Audio_FindVoice(static_cast<int32_t>(voiceId));
    if (!voice) return seen;
    // The lock supplies the context for the lookup and is held until the fields have been copied.
    ALCcontextCallLock lock;
    const ALsource_struct* s = ALsource_Find(lock.context, Audio_GetSource(voice->sourceIndex));
    if (!s) return seen;
    for (int i = 0; i < 3; ++i) seen.position[i] = s->position[i];
    seen.referenceDistance = s->referenceDistance;
    seen.maxDistance = s->maxDistance;
    seen.distanceModel = s->distanceModel;
    return seen;
}

class AudioEmitterWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::ResetFrameScript(1000);
        rungame::BindBuiltinRefs(g_refs);
        OptionsDesc options;
        options.newAudio = true;
        desc.options = options;
        AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
        // This is the only sound the test adds, and the script plays it as sound 0. Its two
        // seconds keep it playing well past frame 2, so a stopped voice there is the work of the
        // emitter's release.
        SoundDesc tone;
        tone.name = "snd_tone";
        tone.extension = ".wav";
        tone.fileName = "snd_tone.wav";
        tone.data = Wav_Tone(500.0, 16000, 8000, 0.25);  // 2 s
        DescriptionAudio(desc).sounds.push_back(tone);
    }
    void TearDown() override {
        // The script refers to locals of a test body that has already returned, so it must not
        // stay installed.
        rungame::g_frameScript = nullptr;
        RunnerGameTest::TearDown();
    }
};

TEST_F(AudioEmitterWiring, AVoiceOnAnEmitterTakesItsFalloffAndMovesWithIt) {
    double emitter = -9, voice = -9, playingAfterFree = -9, existsAfterFree = -9;
    SourceSeen atPlay, beforeTick, afterTick;
    double listenerX = -9, listenerZ = -9, lookAtZ = -9;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        switch (frame) {
        case 1: {
            emitter = Call(kEmitterCreate, self, {});
            // The model, falloff and position are all set before the sound starts, so the first
            // reading shows what the voice took over from its emitter at the moment of play.
            Call(kFalloffModel, self, {4});  // linear, clamped
            // The numbers are the reference distance 50, the maximum distance 500 and the factor
            // 2. The checks below read back the two distances.
            Call(kEmitterFalloff, self, {emitter, 50, 500, 2});
            Call(kEmitterPosition, self, {emitter, 10, 20, 0});
            voice = Call(kPlayOn, self, {emitter, 0, 1, 1});
            atPlay = SourceOf(voice);
            // The emitter moves in the same step in which the voice began. The reading right after
            // it must still show x = 10; the one in frame 2, with an audio update in between, must
            // show 100.
            Call(kEmitterPosition, self, {emitter, 100, 200, 5});
            beforeTick = SourceOf(voice);
            Call(kListenerPosition, self, {3, 0, 7});
            // The listener's data is asked for in the same step that set its position, so the map
            // must show 3 and 7 without waiting for a tick.
            const double map = Call(kListenerData, self, {0});
            if (const CDS_HashMap* m = DsMap_Get(static_cast<int32_t>(map))) {
                listenerX = rungame::MapReal(m, "x");
                listenerZ = rungame::MapReal(m, "z");
                lookAtZ = rungame::MapReal(m, "lookat_z");
            }
            return false;
        }
        case 2:
            afterTick = SourceOf(voice);
            // The voice must count as not playing straight after this call, within the same step,
            // even though a soft stop may still be fading it out.
            Call(kEmitterFree, self, {emitter});
            playingAfterFree = Call(kIsPlaying, self, {voice});
            existsAfterFree = Call(kEmitterExists, self, {emitter});
            return false;
        default:
            // Frames 3 and 4 do nothing but let the loop and its audio updates go on after the
            // emitter has gone; the run ends in frame 5.
            return frame >= 5;
        }
    };
    ASSERT_EQ(Run(), 0) << output << debugLog;
    EXPECT_EQ(emitter, 0);
    EXPECT_GT(voice, kAudioVoiceBase);
    EXPECT_EQ(atPlay.position[0], 10.0f);
    EXPECT_EQ(atPlay.position[1], 20.0f);
    EXPECT_EQ(atPlay.referenceDistance, 50.0f);
    EXPECT_EQ(atPlay.maxDistance, 500.0f);
    EXPECT_EQ(atPlay.distanceModel, AL_LINEAR_DISTANCE_CLAMPED);
    EXPECT_EQ(beforeTick.position[0], 10.0f);  // positions reach the voice in the tick
    EXPECT_EQ(afterTick.position[0], 100.0f);
    EXPECT_EQ(afterTick.position[1], 200.0f);
    EXPECT_EQ(afterTick.position[2], 5.0f);
    EXPECT_EQ(listenerX, 3);
    EXPECT_EQ(listenerZ, 7);
    // The script sets no orientation, so this is the listener's starting direction, along positive
    // z.
    EXPECT_EQ(lookAtZ, 1);
    EXPECT_EQ(playingAfterFree, 0);
    EXPECT_EQ(existsAfterFree, 0);
}

// debug_event("ResourceCounts") counts the emitters the game made.
TEST_F(AudioEmitterWiring, ResourceCountsCountTheEmitters) {
    rungame::g_frameScript = [&](CInstance* self, int) {
        Call(kEmitterCreate, self, {});
        Call(kEmitterCreate, self, {});
        Call(kDebugEvent, self, {"ResourceCounts"});
        // Returning true in the first step ends the script, so just two emitters are made.
        return true;
    };
    ASSERT_EQ(Run(), 0) << output << debugLog;
    // The neighbouring rows are part of the search, which fixes the place of the emitter row in
    // the list as well as its count.
    EXPECT_NE(debugLog.find("Timelines: 0\nAudio Emitters: 2\nParticle Systems: "), std::string::npos) << debugLog;
}

}  // namespace wiring_audio_emitters
