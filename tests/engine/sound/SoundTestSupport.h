// Shared fixture of the audio library tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/sound/ALContext.h"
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

}  // namespace soundtest
