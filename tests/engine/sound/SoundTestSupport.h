// Shared fixture of the audio library tests, and helpers of the tests whose
// library runs threads of its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/io/LoadSavePaths.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/ZNOpenAL.h"

namespace soundtest {

// A current context without a device thread; sources and buffers die with it.
class CurrentContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = alcCreateContext(nullptr, nullptr);
        ASSERT_NE(context, nullptr);
        alcMakeContextCurrent(context);
        alGetError();
    }
    void TearDown() override {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    ALCcontext_struct* context = nullptr;
};

// Gives the context a manual device of 16-bit stereo at `rate` that the test
// mixes itself (ALu_MixData), starting the mixer's clock at 0.
inline void UseManualDevice(ALCcontext_struct* context, ALCdevice_struct* device, int32_t rate) {
    device->frequency = rate;
    device->format = AL_FORMAT_STEREO16;
    ALu_InitPanning(device);
    context->device = device;
    alLastMixTime = 0;
    alPlayTimestamp.store(0);
}

// Polls a condition another thread brings about; false after five seconds.
inline bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A bundle folder of its own for the game's files while it lives.
class ScratchBundle {
public:
    ScratchBundle() {
        char pattern[] = "/tmp/sound_bundle_XXXXXX";
        if (mkdtemp(pattern)) Path() = std::string(pattern) + "/";
        LoadSavePathSources sources;
        sources.gameDirectory = [] { return Path().c_str(); };
        previous_ = LoadSave_SetPathSources(sources);
    }
    ~ScratchBundle() {
        LoadSave_SetPathSources(previous_);
        if (!Path().empty()) std::filesystem::remove_all(Path());
        Path().clear();
    }
    ScratchBundle(const ScratchBundle&) = delete;
    ScratchBundle& operator=(const ScratchBundle&) = delete;
    // The folder, ending in '/'.
    static std::string& Path() {
        static std::string path;
        return path;
    }

private:
    LoadSavePathSources previous_;
};

}  // namespace soundtest
