// The game speed record.
#include "engine/runstate/GameSpeed.h"

#include "engine/platform/Timing.h"

namespace {
GameSpeed g_gameSpeed;

int64_t Now() { return static_cast<int64_t>(Timing_Time()); }
}  // namespace

GameSpeed& GameSpeed_Get() { return g_gameSpeed; }

void GameSpeed::Reset() {
    m_gameTime = 0;
    m_lastTime = m_fps > 0.0 ? Now() : 0;
    m_lastPeriod = 0;
    m_hold = false;
}

void GameSpeed::SetFPS(double framesPerSecond) {
    m_fps = framesPerSecond;
    Reset();
}

double GameSpeed::GetFPS() const {
    if (m_fps > 0.0) return m_fps;
    if (m_lastPeriod > 0) return 1000000.0 / static_cast<double>(m_lastPeriod);
    return 30.0;
}

void GameSpeed::Update() {
    int64_t now;
    if (m_fps > 0.0) {
        // A fixed step, so the game time does not drift with the real clock.
        // A rate below 1e-6 frames a second would overflow the step; cap it.
        const double step = 1000000.0 / m_fps;
        now = m_lastTime + (step < 9.0e15 ? static_cast<int64_t>(step) : static_cast<int64_t>(9.0e15));
    } else {
        now = Now();
    }
    m_lastPeriod = now - m_lastTime;
    if (!m_hold) m_gameTime += m_lastPeriod;
    m_lastTime = now;
}
