// Shared by the data-file tests: a fixture that captures the console and the
// fatal handler, resets the loader between tests, and loads writer-made bytes
// the way start-up does (early pass, then the main pass).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/datafile/CodeLink.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/TextureChunk.h"
#include "engine/platform/Fatal.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tools/datafile/GameDescription.h"

namespace dftest {

inline std::string g_console;  // the debug console
inline std::vector<std::string> g_fatals;
inline int32_t g_codeCount = 0;
inline ScriptTableEntry g_rows[64];

inline void CaptureConsole(const char* text) { g_console += text; }
inline void CaptureFatal(const char* text) { g_fatals.emplace_back(text); }

// The output console (the normal and the error console).
inline consoletest::CaptureConsole g_outputConsole;

inline void FillLink(CodeLinkRecord* r) {
    r->codeCount = g_codeCount;
    r->functions = g_codeCount > 0 ? g_rows : nullptr;  // no rows: a bytecode game
}

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_console.clear();
        g_outputConsole.text.clear();
        g_fatals.clear();
        g_codeCount = 0;
        for (int i = 0; i < 64; ++i) g_rows[i] = ScriptTableEntry{"row", nullptr, nullptr};
        previousOutput_ = DebugOutput_SetHook(CaptureConsole);
        previousFatal_ = Fatal_SetHandler(CaptureFatal);
        previousOutputConsole_ = Console_SetOutput(&g_outputConsole);
        GameData_Release();
        GameData_Config() = GameDataConfig{};
        GameData_SetHost(nullptr);
        GameData_SetSteps(nullptr);
        Texture_SetHooks(nullptr, nullptr, nullptr);
        g_LaunchedGame = false;
        g_Headless = false;
    }
    void TearDown() override {
        GameData_Release();
        GameData_SetHost(nullptr);
        GameData_SetSteps(nullptr);
        CodeLink_SetServices(nullptr);
        Texture_SetHooks(nullptr, nullptr, nullptr);
        GameData_Config() = GameDataConfig{};
        DebugOutput_SetHook(previousOutput_);
        Fatal_SetHandler(previousFatal_);
        Console_SetOutput(previousOutputConsole_);
    }

    // Writes the description; fails the test on writer errors.
    static std::vector<uint8_t> Write(const GameDescription& desc) {
        std::vector<uint8_t> bytes;
        std::string errors;
        EXPECT_TRUE(WriteGameDataBytes(desc, &bytes, &errors)) << errors;
        return bytes;
    }

    // Runs both passes over a copy of the bytes, with a compiled function table
    // of codeCount rows. The result of LoadGameData.
    static bool Load(const std::vector<uint8_t>& bytes, int32_t codeCount = 0) {
        g_codeCount = codeCount;
        CodeLink_Create(FillLink);
        GameData_SetImageCopy(bytes.data(), bytes.size());
        Code_Load(GameData_Image(), GameData_ImageSize());
        return LoadGameData();
    }

    static bool ConsoleHas(const std::string& text) { return g_console.find(text) != std::string::npos; }
    static bool OutputHas(const std::string& text) { return g_outputConsole.text.find(text) != std::string::npos; }

private:
    DebugOutputHook previousOutput_ = nullptr;
    FatalHandler previousFatal_ = nullptr;
    tagIConsole* previousOutputConsole_ = nullptr;
};

// File offset of the data of the first chunk with this tag, or 0.
inline size_t ChunkData(const std::vector<uint8_t>& bytes, const char* tag, uint32_t* length = nullptr) {
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const uint32_t len = uint32_t(bytes[at + 4]) | (uint32_t(bytes[at + 5]) << 8) |
                             (uint32_t(bytes[at + 6]) << 16) | (uint32_t(bytes[at + 7]) << 24);
        if (std::memcmp(&bytes[at], tag, 4) == 0) {
            if (length) *length = len;
            return at + 8;
        }
        at += 8 + size_t(len);
    }
    return 0;
}

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A small solid-colour PNG.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, uint32_t rgba);

}  // namespace dftest
