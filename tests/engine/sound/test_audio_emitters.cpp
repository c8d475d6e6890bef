// The listener record, emitters and the voices played on them, listener
// masks and the falloff model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/ALContext.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/AudioEngineTestSupport.h"

using namespace audiotest;

namespace {

// The engine's audio state is global, so the fixture loads a game of its own for a test and puts
// the falloff model back afterwards. The tests act through the Audio_ functions, then compare the
// engine's records with what the library holds, reached through context and SourceOf. That shows
// which changes arrive at once and which wait for Audio_Tick.
class AudioEmitters : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        // 0 "click" (gain 0.8) and 1 "hum" in the default group; 2 "far" in a group never loaded.
        Load(BuildGame({{"click", 0, 0, 0.8f}, {"hum", 0, 1}, {"far", 1, 0}}, {"audiogroup_default", "music"},
                       {WavImage(800), WavImage(800)}));
        // Loading may print, and many tests compare the console text with an exact string, so the
        // text so far is dropped here.
        TakeConsole();
    }
    // Index 0 stands for AL_NONE. Without this a model left by one test, the unknown one included,
    // would show up in the distanceModel of the next test's sources.
    void TearDown() override {
        Audio_SetFalloffModel(0);
        AudioEngineTest::TearDown();
    }
    // An id's voice record, counting down or not.
    CSoundVoice* VoiceRecord(int32_t voiceId) {
        // Audio_FindVoice answers null as soon as a voice is soft-stopping, so a test that follows
        // a voice through its countdown has to scan the table. The match is on the id alone and
        // inUse is not looked at.
        for (int32_t i = 0; i < Audio_VoiceCount(); ++i)
            if (Audio_GetVoice(i)->voiceId == voiceId) return Audio_GetVoice(i);
        return nullptr;
    }
    // A voice holds an index, not a library name: Audio_GetSource turns the index into the
    // source's name, and ALsource_Find turns that into the library's own record. The voice must
    // not be null.
    ALsource_struct* SourceOf(const CSoundVoice* voice) {
        return ALsource_Find(context, Audio_GetSource(voice->sourceIndex));
    }
};

// The mask is a parameter because a new emitter takes the default listener mask in force at that
// moment. A failed ASSERT_NE leaves just this helper, and the calling test goes on.
void ExpectEmitterDefaults(int32_t id, uint32_t mask) {
    const CAudioEmitter* e = Audio_GetEmitter(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->active, 1);
    EXPECT_EQ(e->falloffReference, 100.0f);
    EXPECT_EQ(e->falloffMaximum, 100000.0f);
    EXPECT_EQ(e->falloffFactor, 1.0f);
    EXPECT_EQ(Audio_GetEmitterGain(id), 1.0f);
    EXPECT_EQ(Audio_GetEmitterPitch(id), 1.0f);
    EXPECT_EQ(Audio_GetEmitterListenerMask(id), mask);
    for (float v : {Audio_GetEmitterX(id), Audio_GetEmitterY(id), Audio_GetEmitterZ(id), Audio_GetEmitterVX(id),
                    Audio_GetEmitterVY(id), Audio_GetEmitterVZ(id)})
        EXPECT_EQ(v, 0.0f);
}

TEST_F(AudioEmitters, AFreshOrReusedEmitterHasTheDefaults) {
    const int32_t e = Audio_CreateEmitter();
    ASSERT_EQ(e, 0);
    ExpectEmitterDefaults(e, 1);
    // Every setter moves its field off the default, so a value surviving in the reused record
    // would fail the second ExpectEmitterDefaults.
    Audio_SetEmitterPosition(e, 1, 2, 3);
    Audio_SetEmitterVelocity(e, 4, 5, 6);
    Audio_SetEmitterGain(e, 0.5f);
    Audio_SetEmitterPitch(e, 3.0f);
    Audio_SetEmitterFalloff(e, 1, 2, 3);
    Audio_SetEmitterListenerMask(e, 8);
    EXPECT_EQ(Audio_GetEmitterY(e), 2.0f);
    EXPECT_EQ(Audio_GetEmitterVZ(e), 6.0f);
    Audio_FreeEmitter(e);
    EXPECT_FALSE(Audio_EmitterExists(e));
    // The default mask in force when the emitter is reused is the one it gets.
    Audio_SetDefaultListenerMask(6);
    ASSERT_EQ(Audio_CreateEmitter(), e);
    ExpectEmitterDefaults(e, 6);
}

TEST_F(AudioEmitters, IdsAreReusedAndTheTableGrowsByEight) {
    EXPECT_EQ(Audio_CreateEmitter(), 0);
    EXPECT_EQ(Audio_CreateEmitter(), 1);
    EXPECT_EQ(Audio_CreateEmitter(), 2);
    // The size is the capacity, not the number of emitters: three emitters already have eight
    // slots.
    EXPECT_EQ(Audio_EmitterTableSize(), 8);
    Audio_FreeEmitter(1);
    EXPECT_TRUE(Audio_EmitterExists(0));
    EXPECT_FALSE(Audio_EmitterExists(1));
    // The freed slot 1 is filled before the unused slot 3.
    EXPECT_EQ(Audio_CreateEmitter(), 1);
    // Ids 3 to 7 join 0, 1 and 2, which makes eight emitters in eight slots, so the table does not
    // have to grow yet.
    for (int32_t expected = 3; expected < 8; ++expected) EXPECT_EQ(Audio_CreateEmitter(), expected);
    EXPECT_EQ(Audio_EmitterTableSize(), 8);
    // The ninth emitter finds no free slot, so the capacity goes from 8 to 16. The slot count goes
    // to 9, as it covers just the slots that have been given a record.
    EXPECT_EQ(Audio_CreateEmitter(), 8);
    EXPECT_EQ(Audio_EmitterTableSize(), 16);
    EXPECT_EQ(Audio_EmitterSlotCount(), 9);
    EXPECT_TRUE(Audio_EmitterExists(8));
    EXPECT_FALSE(Audio_EmitterExists(9));   // a slot with no record yet
}

TEST_F(AudioEmitters, BadIdsAndAudioOffGiveTheDefaultAnswers) {
    const int32_t e = Audio_CreateEmitter();
    // None of these values equals the answer given for a bad id, so a getter that let a stored
    // value through while audio is off would be noticed.
    Audio_SetEmitterGain(e, 0.5f);
    Audio_SetEmitterPitch(e, 2.0f);
    Audio_SetEmitterPosition(e, 7, 7, 7);
    Audio_SetEmitterListenerMask(e, 4);
    // These answers are not the values of a new emitter: the gain is 0 here, while a new emitter
    // has gain 1. Pitch 1 and mask 1 are the same in both.
    auto expectDefaults = [](int32_t id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Audio_EmitterExists(id));
        EXPECT_EQ(Audio_GetEmitterGain(id), 0.0f);
        EXPECT_EQ(Audio_GetEmitterPitch(id), 1.0f);
        EXPECT_EQ(Audio_GetEmitterX(id), 0.0f);
        EXPECT_EQ(Audio_GetEmitterVY(id), 0.0f);
        EXPECT_EQ(Audio_GetEmitterListenerMask(id), 1u);
    };
    for (int32_t id : {-1, 5, 99}) {   // out of range, an empty slot, far out
        // The setters run first, to show that storing to a bad id neither creates an emitter nor
        // changes what the getters answer.
        Audio_SetEmitterGain(id, 0.5f);
        Audio_SetEmitterPosition(id, 1, 1, 1);
        expectDefaults(id);
    }

    // Switching the new audio off hides the emitters without destroying them. The getters answer
    // as for a bad id, and the stored position 7 and gain 0.5 are back once it is switched on.
    Audio_SetNewAudio(false);
    EXPECT_EQ(Audio_CreateEmitter(), -1);
    EXPECT_EQ(Audio_GetEmitterGain(e), 0.0f);
    EXPECT_EQ(Audio_GetEmitterPitch(e), 1.0f);
    EXPECT_EQ(Audio_GetEmitterX(e), 0.0f);
    EXPECT_EQ(Audio_GetEmitterListenerMask(e), 1u);
    Audio_SetEmitterPosition(e, 1, 1, 1);   // not stored while off
    EXPECT_EQ(Audio_PlaySoundOn(e, 0, 0, 1.0), -1);
    Audio_SetNewAudio(true);
    EXPECT_EQ(Audio_GetEmitterX(e), 7.0f);
    EXPECT_EQ(Audio_GetEmitterGain(e), 0.5f);

    // Disabling audio is a second, separate switch, and it too only hides the emitter.
    Audio_SetDisabled(true);
    EXPECT_FALSE(Audio_EmitterExists(e));
    Audio_SetDisabled(false);
    EXPECT_TRUE(Audio_EmitterExists(e));
}

TEST_F(AudioEmitters, NegativeGainsAndPitchesAreIgnored) {
    const int32_t e = Audio_CreateEmitter();
    // Both fields still hold 1.0 here, so reading 1.0 afterwards means the negative value was
    // dropped and not raised to 0.
    Audio_SetEmitterGain(e, -0.5f);
    Audio_SetEmitterPitch(e, -1.0f);
    EXPECT_EQ(Audio_GetEmitterGain(e), 1.0f);
    EXPECT_EQ(Audio_GetEmitterPitch(e), 1.0f);
    // Zero is a valid gain; the limit lies just below it.
    Audio_SetEmitterGain(e, 0.0f);
    Audio_SetEmitterPitch(e, 0.5f);
    EXPECT_EQ(Audio_GetEmitterGain(e), 0.0f);
    EXPECT_EQ(Audio_GetEmitterPitch(e), 0.5f);
}

TEST_F(AudioEmitters, APlayOnAnEmitterSetsUpTheSourceFromIt) {
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterPosition(e, 10, 20, 30);
    Audio_SetEmitterVelocity(e, 1, 2, 3);
    Audio_SetEmitterGain(e, 0.5f);
    Audio_SetEmitterPitch(e, 2.0f);
    Audio_SetEmitterFalloff(e, 50, 500, 2);
    Audio_SetEmitterListenerMask(e, 4);
    // The arguments after the emitter are the sound, the loop flag and the priority, checked one
    // by one on the voice below.
    const int32_t id = Audio_PlaySoundOn(e, 0, 1, 3.0);
    ASSERT_GT(id, kAudioVoiceBase);
    CSoundVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    // The voice points at the emitter's record itself, not at its id, so the record has to stay in
    // place while the voice uses it.
    EXPECT_EQ(voice->emitter, Audio_GetEmitter(e));
    EXPECT_EQ(voice->soundId, 0);
    EXPECT_EQ(voice->loop, 1);
    EXPECT_EQ(voice->priority, 3.0f);
    EXPECT_EQ(voice->listenerMask, 4u);
    EXPECT_EQ(Audio_GetVoiceListenerMask(id), 4u);
    const ALsource_struct* s = SourceOf(voice);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, AL_PLAYING);
    EXPECT_FALSE(s->relative);
    EXPECT_EQ(s->maxDistance, 500.0f);
    EXPECT_EQ(s->distanceModel, AL_NONE);   // no model set: no attenuation
    // The sound's own gain and the emitter's are multiplied: 0.8 * 0.5 = 0.4. The sound's pitch is
    // still 1, so the emitter's 2.0 arrives unchanged.
    EXPECT_FLOAT_EQ(s->gain, 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(s->pitch, 2.0f);
    EXPECT_EQ(s->referenceDistance, 50.0f);
    EXPECT_EQ(s->rolloffFactor, 2.0f);
    EXPECT_EQ(s->position[0], 10.0f);
    EXPECT_EQ(s->position[2], 30.0f);
    EXPECT_EQ(s->velocity[1], 2.0f);
    EXPECT_EQ(s->listenerMask, 4u);
    // Voice ids keep counting on.
    EXPECT_EQ(Audio_PlaySoundOn(e, 1, 0, 1.0), id + 1);
}

TEST_F(AudioEmitters, PlaysThatCannotStartSayWhy) {
    const int32_t e = Audio_CreateEmitter();
    const int32_t freed = Audio_CreateEmitter();
    Audio_FreeEmitter(freed);
    // The result tells the two kinds of failure apart: -1 when the emitter cannot be used, 0 when
    // the emitter is good but the sound cannot be played. An id outside the table fails without a
    // message.
    const struct {
        const char* what;
        int32_t emitter, sound, result;
        const char* line;
    } cases[] = {
        {"emitter below the table", -1, 0, -1, ""},
        {"emitter past the table", 50, 0, -1, ""},
        {"inactive emitter", freed, 0, -1, "Audio_PlaySound Attempting to play sound on inactive emitter 1\n"},
        {"no such sound", e, 77, 0, "Error: no sound exists for soundid 77\n"},
        {"group not loaded", e, 2, 0, "far: Audio Group 1 is not loaded\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Text left from the case before would spoil the exact comparison, and an empty line is an
        // expected result too.
        TakeConsole();
        EXPECT_EQ(Audio_PlaySoundOn(c.emitter, c.sound, 0, 1.0), c.result);
        EXPECT_EQ(TakeConsole(), c.line);
    }
    // A failed play must not leave a voice taken. The table may still be empty, and then there is
    // no voice 0 to ask.
    EXPECT_EQ(Audio_VoiceCount() > 0 ? Audio_GetVoice(0)->inUse : 0, 0);
}

TEST_F(AudioEmitters, AnEmittersPitchMultipliesTheSoundsOnItsVoices) {
    Audio_SetPitch(1, 0.5f);
    const int32_t e = Audio_CreateEmitter();
    const int32_t id = Audio_PlaySoundOn(e, 1, 1, 1.0);
    CSoundVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(SourceOf(voice)->pitch, 0.5f);
    // No tick is needed for pitch: the setter itself updates the source, and 0.5 * 2.0 gives 1.0.
    Audio_SetEmitterPitch(e, 2.0f);
    EXPECT_FLOAT_EQ(SourceOf(voice)->pitch, 1.0f);
}

TEST_F(AudioEmitters, AGainChangeReachesTheVoicesAtTheNextTick) {
    const int32_t e = Audio_CreateEmitter();
    const int32_t id = Audio_PlaySoundOn(e, 1, 1, 1.0);
    CSoundVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    Audio_SetEmitterGain(e, 0.25f);
    // Unlike the pitch, the gain is only stored by the setter. The source keeps 1.0 until the tick
    // works out the product again.
    EXPECT_FLOAT_EQ(SourceOf(voice)->gain, 1.0f);
    Audio_Tick();
    EXPECT_FLOAT_EQ(SourceOf(voice)->gain, 0.25f);
}

TEST_F(AudioEmitters, VoicesMoveWithTheirEmitterOneTickLater) {
    const int32_t e = Audio_CreateEmitter();
    // The play loops, so the voice cannot run out and be released before the tick that should move
    // it.
    const int32_t id = Audio_PlaySoundOn(e, 0, 1, 1.0);
    CSoundVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    Audio_SetEmitterPosition(e, 5, 6, 7);
    Audio_SetEmitterVelocity(e, -1, -2, -3);
    // The setters write to the emitter's record; the tick's pass over its voices copies position
    // and velocity to the sources.
    EXPECT_EQ(SourceOf(voice)->position[0], 0.0f);
    Audio_Tick();
    const ALsource_struct* s = SourceOf(voice);
    EXPECT_EQ(s->position[0], 5.0f);
    EXPECT_EQ(s->position[1], 6.0f);
    EXPECT_EQ(s->position[2], 7.0f);
    EXPECT_EQ(s->velocity[0], -1.0f);
    EXPECT_EQ(s->velocity[2], -3.0f);
}

TEST_F(AudioEmitters, TheTicksPassFreesFinishedVoicesAndKeepsLiveOnes) {
    const int32_t e = Audio_CreateEmitter();
    const int32_t doneId = Audio_PlaySoundOn(e, 0, 0, 1.0);
    const int32_t liveId = Audio_PlaySoundOn(e, 1, 1, 1.0);
    CSoundVoice* done = Audio_FindVoice(doneId);
    CSoundVoice* live = Audio_FindVoice(liveId);
    ASSERT_NE(done, nullptr);
    ASSERT_NE(live, nullptr);
    const CAudioEmitter* record = Audio_GetEmitter(e);
    ASSERT_EQ(record->voiceCount, 2);
    alSourceStop(Audio_GetSource(done->sourceIndex));   // as when the sound ran out
    // Moving the emitter before the tick shows what the pass does with each voice: the live one is
    // moved to 9, while the finished one is released and its source stays at 0.
    Audio_SetEmitterPosition(e, 9, 9, 9);
    Audio_Tick();
    EXPECT_EQ(done->inUse, 0);
    EXPECT_EQ(done->emitter, nullptr);
    EXPECT_EQ(record->voices[0], nullptr);
    // The list is not closed up. The live voice keeps slot 1, and slot 0 becomes a null gap that
    // code walking the list must skip.
    EXPECT_EQ(record->voices[1], live);
    EXPECT_EQ(live->inUse, 1);
    EXPECT_EQ(SourceOf(live)->position[0], 9.0f);
    EXPECT_EQ(SourceOf(done)->position[0], 0.0f);
    // The freed slot takes the next voice.
    const int32_t nextId = Audio_PlaySoundOn(e, 0, 0, 1.0);
    ASSERT_GT(nextId, kAudioVoiceBase);
    EXPECT_EQ(record->voices[0], Audio_FindVoice(nextId));
    // The count is the length of the list, gaps included, so it stays 2 when the gap is filled.
    EXPECT_EQ(record->voiceCount, 2);
}

TEST_F(AudioEmitters, FreeingAnEmitterSoftStopsItsVoices) {
    const int32_t e = Audio_CreateEmitter();
    const int32_t id = Audio_PlaySoundOn(e, 0, 1, 1.0);
    // The pointer is taken while the voice still plays, and the checks below go on using it after
    // Audio_FindVoice has stopped finding the id.
    CSoundVoice* voice = VoiceRecord(id);
    ASSERT_NE(voice, nullptr);
    Audio_FreeEmitter(e);
    EXPECT_FALSE(Audio_EmitterExists(e));
    EXPECT_EQ(voice->stopCountdown, 1);
    EXPECT_EQ(Audio_FindVoice(id), nullptr);
    // A freed emitter no longer exists for Audio_EmitterExists, yet Audio_GetEmitter still returns
    // its record, since the voice points at it until it is released.
    EXPECT_EQ(Audio_GetEmitter(e)->voices[0], voice);   // listed until released
    // Three ticks are enough for the countdown to run out and for the voice to leave the emitter's
    // list.
    for (int i = 0; i < 3; ++i) Audio_Tick();
    EXPECT_EQ(voice->inUse, 0);
    EXPECT_EQ(voice->emitter, nullptr);
    EXPECT_EQ(Audio_GetEmitter(e)->voices[0], nullptr);
}

TEST_F(AudioEmitters, AFalloffChangeReachesPlayingVoicesAtOnce) {
    Audio_SetFalloffModel(2);
    const int32_t e = Audio_CreateEmitter();
    const int32_t id = Audio_PlaySoundOn(e, 0, 1, 1.0);
    CSoundVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(SourceOf(voice)->distanceModel, AL_INVERSE_DISTANCE_CLAMPED);
    // The global model changes after the voice has started. The source keeps the model it was
    // played with, and the falloff setter sends on just the three distance values.
    Audio_SetFalloffModel(3);
    Audio_SetEmitterFalloff(e, 10, 20, 0.5f);
    const ALsource_struct* s = SourceOf(voice);
    EXPECT_EQ(s->referenceDistance, 10.0f);
    EXPECT_EQ(s->maxDistance, 20.0f);
    EXPECT_EQ(s->rolloffFactor, 0.5f);
    EXPECT_EQ(s->distanceModel, AL_INVERSE_DISTANCE_CLAMPED);   // the model is not touched here
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(AudioEmitters, FalloffModelsMapToTheLibrarysModels) {
    // The position in this array is the index passed to Audio_SetFalloffModel.
    const int32_t models[] = {AL_NONE,
                              AL_INVERSE_DISTANCE,
                              AL_INVERSE_DISTANCE_CLAMPED,
                              AL_LINEAR_DISTANCE,
                              AL_LINEAR_DISTANCE_CLAMPED,
                              AL_EXPONENT_DISTANCE,
                              AL_EXPONENT_DISTANCE_CLAMPED};
    // Counting down makes each step a real change: the model starts as AL_NONE, so setting index 0
    // first would prove nothing.
    for (int32_t index = 6; index >= 0; --index) {
        SCOPED_TRACE(index);
        Audio_SetFalloffModel(index);
        EXPECT_EQ(context->distanceModel, models[index]);
        // The getter answers with the library's constant, not with the index that was set.
        EXPECT_EQ(Audio_GetFalloffModel(), models[index]);
    }
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(AudioEmitters, AnUnknownFalloffModelIsReportedAndKeepsTheGlobalModel) {
    // A valid model goes in first, so that the library keeping it can be told from the library
    // being reset to AL_NONE.
    Audio_SetFalloffModel(4);
    // The valid indexes are 0 to 6, so -1 and 7 are the nearest values on either side.
    for (int32_t index : {9, -1, 7}) {
        SCOPED_TRACE(index);
        TakeConsole();
        Audio_SetFalloffModel(index);
        EXPECT_EQ(TakeConsole(), "Attempting to set audio falloff to unknown model\n");
        EXPECT_EQ(context->distanceModel, AL_LINEAR_DISTANCE_CLAMPED);
        // The engine and the library now differ: the engine remembers an unknown model and reports
        // -1, while the context still works with the last valid one.
        EXPECT_EQ(Audio_GetFalloffModel(), -1);
        EXPECT_EQ(TakeConsole(), "Audio falloff is an unknown model\n");
    }
    // A positioned play hands the unknown model on, and says so.
    EXPECT_GT(Audio_PlaySoundAt(0, 1, 2, 3, 100, 1000, 1, 0, 1.0), kAudioVoiceBase);
    EXPECT_NE(TakeConsole().find("Audio falloff is an unknown model\n"), std::string::npos);
    // Disabled audio ignores the call.
    Audio_SetDisabled(true);
    // Index 1 is valid, so the -1 read afterwards shows that the call was dropped and the earlier
    // unknown model stayed.
    Audio_SetFalloffModel(1);
    Audio_SetDisabled(false);
    EXPECT_EQ(Audio_GetFalloffModel(), -1);
}

TEST_F(AudioEmitters, ListenerRecords) {
    AudioListener scratch;
    // The fields are spoilt first, so the values below must come from AudioListener_Init.
    scratch.x = 5;
    scratch.gain = 3;
    AudioListener_Init(&scratch);
    EXPECT_EQ(scratch.x, 0.0f);
    EXPECT_EQ(scratch.lookAtZ, -1.0f);
    EXPECT_EQ(scratch.upY, 0.0f);
    EXPECT_EQ(scratch.upZ, 1.0f);
    EXPECT_EQ(scratch.gain, 1.0f);

    // The engine's listener, made at start-up.
    const AudioListener* listener = Audio_GetListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(Audio_GetListenerRecord(0), listener);
    EXPECT_EQ(Audio_GetListenerRecord(1), nullptr);
    EXPECT_EQ(Audio_ListenerCount(), 1);
    // The engine's listener does not keep the orientation AudioListener_Init gives: it looks along
    // +z with y up, where the plain record has look-at z -1 and up z 1.
    EXPECT_EQ(listener->lookAtZ, 1.0f);
    EXPECT_EQ(listener->upY, 1.0f);
    EXPECT_EQ(listener->upZ, 0.0f);
    EXPECT_EQ(Audio_GetMasterGain(0), 1.0f);

    Audio_SetListenerPosition(0, 1, 2, 3);
    Audio_SetListenerVelocity(0, 4, 5, 6);
    // The first three numbers after the listener are the look-at vector and the last three the up
    // vector.
    Audio_SetListenerOrientation(0, 0, 0, -1, 0, 1, 0);
    Audio_SetListenerPosition(1, 9, 9, 9);   // only listener 0 exists
    EXPECT_EQ(listener->x, 1.0f);
    EXPECT_EQ(listener->vz, 6.0f);
    EXPECT_EQ(context->listenerPosition[0], 0.0f);   // the setters only change the record
    // The tick copies position, velocity and orientation from the record to the library in one go.
    Audio_Tick();
    EXPECT_EQ(context->listenerPosition[0], 1.0f);
    EXPECT_EQ(context->listenerPosition[2], 3.0f);
    EXPECT_EQ(context->listenerVelocity[1], 5.0f);
    EXPECT_EQ(context->listenerAt[2], -1.0f);
    EXPECT_EQ(context->listenerUp[1], 1.0f);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(AudioEmitters, MasterGainGoesToTheLibrarysListener) {
    // There is no upper limit at 1, so 2.0 goes through. Listener 1 does not exist, so its 0.7
    // must not reach listener 0.
    const struct {
        int32_t listener;
        float gain, expected;
    } cases[] = {{0, 0.5f, 0.5f}, {0, -1.0f, 0.0f}, {1, 0.7f, 0.0f}, {0, 2.0f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        Audio_SetMasterGain(c.listener, c.gain);
        EXPECT_EQ(Audio_GetMasterGain(0), c.expected);
        // Master gain reaches the library without a tick, unlike the listener's position.
        EXPECT_EQ(context->listenerGain, c.expected);
        // Each case starts from gain 0, so nothing carries over from the one before.
        Audio_SetMasterGain(0, 0.0f);
    }
    EXPECT_EQ(Audio_GetMasterGain(1), 0.0f);
    Audio_SetNewAudio(false);
    Audio_SetMasterGain(0, 0.9f);
    Audio_SetNewAudio(true);
    // The loop left the gain at 0, so a stored 0.9 would show here.
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
}

TEST_F(AudioEmitters, VoiceListenerMasks) {
    const int32_t id = Audio_PlaySound(0, 1.0, 1);
    ASSERT_GT(id, kAudioVoiceBase);
    CSoundVoice* voice = Audio_FindVoice(id);
    EXPECT_EQ(Audio_GetVoiceListenerMask(id), 1u);
    Audio_SetVoiceListenerMask(id, 6);
    EXPECT_EQ(voice->listenerMask, 6u);
    // The setter changes the voice and its source together, with no tick in between.
    EXPECT_EQ(SourceOf(voice)->listenerMask, 6u);
    EXPECT_EQ(Audio_GetVoiceListenerMask(id), 6u);
    // Sound ids and unknown ids: the answer is 1 and nothing is set.
    Audio_SetVoiceListenerMask(0, 2);
    // Id 0 names a sound, not a voice. The voice playing that sound keeps its own mask.
    EXPECT_EQ(voice->listenerMask, 6u);
    EXPECT_EQ(Audio_GetVoiceListenerMask(0), 1u);
    EXPECT_EQ(Audio_GetVoiceListenerMask(id + 50), 1u);
    Audio_SetNewAudio(false);
    EXPECT_EQ(Audio_GetVoiceListenerMask(id), 1u);
    Audio_SetNewAudio(true);
}

// No fixture is used: the list functions work on bare records, so the slots can be followed
// without sources or ticks.
TEST(AudioEmitterRecords, VoiceListsReuseFreeSlotsAndGrowByOne) {
    CAudioEmitter emitter;
    CAudioEmitter_Reset(&emitter);
    emitter.listenerMask = 12;
    CSoundVoice v1, v2, v3, v4;
    // CAudioEmitter_AddVoice takes over any slot whose voice is not in use, so without this mark
    // the second voice would replace the first.
    for (CSoundVoice* v : {&v1, &v2, &v3, &v4}) v->inUse = 1;
    CAudioEmitter_AddVoice(&emitter, &v1);
    CAudioEmitter_AddVoice(&emitter, &v2);
    ASSERT_EQ(emitter.voiceCount, 2);
    EXPECT_EQ(v1.emitter, &emitter);
    // Adding a voice also hands it the emitter's mask.
    EXPECT_EQ(v2.listenerMask, 12u);
    // The result is the slot the voice was found in, here 0. The slot is emptied and the list
    // keeps its length.
    EXPECT_EQ(CAudioEmitter_RemoveVoice(&emitter, &v1), 0);
    EXPECT_EQ(v1.emitter, nullptr);
    EXPECT_EQ(emitter.voices[0], nullptr);
    CAudioEmitter_AddVoice(&emitter, &v3);   // the emptied slot
    EXPECT_EQ(emitter.voices[0], &v3);
    // The second voice is released without being removed, so slot 1 still points at it.
    v2.inUse = 0;
    CAudioEmitter_AddVoice(&emitter, &v4);   // a slot whose voice is no longer in use
    EXPECT_EQ(emitter.voices[1], &v4);
    EXPECT_EQ(emitter.voiceCount, 2);
    CAudioEmitter_AddVoice(&emitter, &v1);   // none free: one more slot
    // The voice list grows by one slot, from 2 to 3, where the emitter table grows by eight.
    EXPECT_EQ(emitter.voiceCount, 3);
    EXPECT_EQ(emitter.voices[2], &v1);
    EXPECT_EQ(CAudioEmitter_RemoveVoice(&emitter, &v2), 3);   // not listed: the list length
    CAudioEmitter_Reset(&emitter);
    // Reset empties the slots but keeps the list, which is why they can still be read. Destroy
    // then gives the list up and leaves a null pointer and a count of 0.
    EXPECT_EQ(emitter.voices[0], nullptr);
    EXPECT_EQ(emitter.voices[2], nullptr);
    EXPECT_EQ(emitter.listenerMask, Audio_DefaultListenerMask());
    CAudioEmitter_Destroy(&emitter);
    EXPECT_EQ(emitter.voices, nullptr);
    EXPECT_EQ(emitter.voiceCount, 0);
}

}  // namespace
