// Shared set-up of the particle tests: empty tables, a seeded generator, the
// debug console and the error console captured, no layers, and a small room
// made current when a test needs one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/function/RandomSeed.h"
#include "engine/particle/ParticleEffects.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Fatal.h"
#include "engine/room/Room.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace particletest {

inline std::string g_debugText;
inline void CaptureDebug(const char* text) { g_debugText += text; }

inline constexpr uint32_t kSeed = 20261219u;

class ParticleTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        m_oldConsole = Console_SetOutput(&console);
        g_debugText.clear();
        m_oldDebug = DebugOutput_SetHook(CaptureDebug);
        m_oldVersion2 = Version2Mode;
        Version2Mode = 0;
        Particle_Reset();
        Effect_Reset();
        Random_SetSeed(kSeed);
    }
    void TearDown() override {
        Particle_Reset();
        Effect_Reset();
        Particle_SetRunnerServices(nullptr);
        if (m_room != nullptr) {
            CurrentRoom = m_oldRoom;
            Room_Destroy(m_room);
            m_room = nullptr;
        }
        Version2Mode = m_oldVersion2;
        DebugOutput_SetHook(m_oldDebug);
        Console_SetOutput(m_oldConsole);
        QuietErrorsTest::TearDown();
    }

    // A current room without layers of the given size and speed.
    Room* UseRoom(int32_t width, int32_t height, int32_t speed) {
        m_room = Room_Create();
        m_room->width = width;
        m_room->height = height;
        m_room->speed = speed;
        m_oldRoom = CurrentRoom;
        CurrentRoom = m_room;
        return m_room;
    }

    const std::string& DebugText() const { return g_debugText; }
    static size_t Occurrences(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    consoletest::CaptureConsole console;

private:
    tagIConsole* m_oldConsole = nullptr;
    DebugOutputHook m_oldDebug = nullptr;
    uint8_t m_oldVersion2 = 0;
    Room* m_room = nullptr;
    Room* m_oldRoom = nullptr;
};

// Fixed rates for the effect presets.
class FixedRates final : public ParticleRunnerServices {
public:
    FixedRates(double speed, int32_t measured) : speed(speed), measured(measured) {}
    double GameSpeed() override { return speed; }
    int32_t MeasuredFps() override { return measured; }
    double speed;
    int32_t measured;
};

}  // namespace particletest
