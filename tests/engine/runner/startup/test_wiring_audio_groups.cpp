// Audio group files are outside input: through the real start-up, a group
// file whose entry list names fewer entries than its sounds need is refused
// with the format error and leaves the group unloaded; the writer's file for
// the same group then loads and announces itself.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteSounds.h"

namespace wiring_audio_groups {

enum Ref { kGroupLoad, kGroupIsLoaded, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"audio_group_load", -7}, {"audio_group_is_loaded", -7}};

int g_loadEvents = 0;

void OnSaveLoad(CInstance*, CInstance*) { ++g_loadEvents; }

class AudioGroupWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::ResetFrameScript(2000);
        g_loadEvents = 0;
        rungame::BindBuiltinRefs(g_refs);
        OptionsDesc options;
        options.newAudio = true;
        desc.options = options;
        ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        On(probe, kEventOther, 72, Event("tsl_Object_o_probe_Other_72", OnSaveLoad));
        Place(AddRoom("r_main"), "o_probe", 0, 0);
        AudioDesc& audio = DescriptionAudio(desc);
        audio.groups = {{"audiogroup_default"}, {"music"}};
        for (const char* name : {"mus_a", "mus_b"}) {
            SoundDesc s;
            s.name = name;
            s.extension = ".wav";
            s.fileName = std::string(name) + ".wav";
            s.group = ResourceRef("music");
            s.data = Wav_Tone(300.0, 400, 8000, 0.5);
            audio.sounds.push_back(s);
        }
    }
    void TearDown() override {
        rungame::g_frameScript = nullptr;
        RunnerGameTest::TearDown();
    }
};

TEST_F(AudioGroupWiring, AGroupFileMissingAnEntryIsAFormatErrorAndTheGroupStaysUnloaded) {
    // One entry where the group's second sound needs a second.
    const std::vector<uint8_t> shortList = WriteAudioGroupFile({Wav_Tone(300.0, 400, 8000, 0.5)});
    WriteGameFile("audiogroup1.dat", std::string(shortList.begin(), shortList.end()));
    double refused = -9, loadedAfterRefusal = -9, accepted = -9;
    int loadedFrame = 0;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        if (frame == 1) {
            refused = rungame::CallBoundReal(g_refs[kGroupLoad], self, {1});
            loadedAfterRefusal = rungame::CallBoundReal(g_refs[kGroupIsLoaded], self, {1});
            // The writer's own file for the group, and a second try.
            std::string error;
            WriteAudioGroupFiles(desc, dir_, &error);
            accepted = rungame::CallBoundReal(g_refs[kGroupLoad], self, {1});
            return false;
        }
        if (loadedFrame == 0 && rungame::CallBoundReal(g_refs[kGroupIsLoaded], self, {1}) == 1) loadedFrame = frame;
        return loadedFrame > 0 && frame >= loadedFrame + 3;
    };
    ASSERT_EQ(Run(), 0) << output << debugLog;
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(loadedAfterRefusal, 0);
    EXPECT_NE((output + debugLog).find("Format error loading audiogroup1.dat"), std::string::npos) << output << debugLog;
    EXPECT_EQ(accepted, 1);
    EXPECT_GT(loadedFrame, 0);
    EXPECT_EQ(g_loadEvents, 1);
    EXPECT_EQ(Audio_SoundCount(), 0);  // shut down again
}

}  // namespace wiring_audio_groups
