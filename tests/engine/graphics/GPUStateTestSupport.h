// Shared set-up for the GPU state tests: the whole state record saved and put
// back around each test, the debug console recorded, and a sink that records
// what an apply hands to the device.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/graphics/GPUState.h"

namespace gpustatetest {

class RecordingConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        char text[1024];
        std::vsnprintf(text, sizeof text, fmt, args);
        lines.emplace_back(text);
    }
    std::vector<std::string> lines;
};

// One state handed to the sink: stage -1 for a render state.
struct Applied {
    int32_t stage;
    int32_t index;
    uint32_t value;
    bool operator==(const Applied&) const = default;
};

class RecordingSink final : public GPUStateSink {
public:
    void SetState(int32_t index, uint32_t value) override { calls.push_back({-1, index, value}); }
    void SetSamplerState(int32_t stage, int32_t index, uint32_t value) override {
        calls.push_back({stage, index, value});
    }
    std::vector<Applied> calls;
};

class GPUStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::make_unique<GPUState>(gpuState);
        oldDebug_ = Console_SetDebug(&debug);
        oldSink_ = GPUState_SetSink(nullptr);
        GPUState_SetDefaults();
    }
    void TearDown() override {
        GPUState_SetSink(oldSink_);
        Console_SetDebug(oldDebug_);
        gpuState = *saved_;
    }

    // Applies with no sink, so every state starts clean.
    static void ApplyQuietly() {
        GPUStateSink* previous = GPUState_SetSink(nullptr);
        GPUState_Apply();
        GPUState_SetSink(previous);
    }
    static bool RenderDirty(int32_t index) { return (gpuState.renderDirty >> index) & 1; }
    static bool SamplerDirty(int32_t stage, int32_t index) {
        const int32_t bit = stage * 10 + index;
        return (gpuState.samplerDirty[bit / 64] >> (bit % 64)) & 1;
    }

    RecordingConsole debug;

private:
    std::unique_ptr<GPUState> saved_;
    tagIConsole* oldDebug_ = nullptr;
    GPUStateSink* oldSink_ = nullptr;
};

}  // namespace gpustatetest
