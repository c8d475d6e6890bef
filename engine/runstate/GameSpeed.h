// The game speed record: the frame rate the game asked for and the game time
// that advances frame by frame. The pacer updates it once per frame; the speed
// built-ins and room_speed read it. One record for the whole run.
#pragma once

#include <cstdint>

class GameSpeed {
public:
    // Game time 0; last time = now when a rate is set, else 0; last period 0; hold off.
    void Reset();
    // As Reset, with a new rate (0 or less: not set, measure).
    void SetFPS(double framesPerSecond);
    // The rate when set; else 1000000 / last period when there is one; else 30.
    double GetFPS() const;
    // Whether the record holds a rate (else the rate is measured).
    bool RateSet() const { return m_fps > 0.0; }
    // One frame: a fixed step at a set rate, the real time otherwise.
    void Update();

    int64_t GameTime() const { return m_gameTime; }
    int64_t LastTime() const { return m_lastTime; }
    int64_t LastPeriod() const { return m_lastPeriod; }
    bool Hold() const { return m_hold; }
    void SetHold(bool hold) { m_hold = hold; }

private:
    int64_t m_gameTime = 0;    // microseconds accumulated over the frames
    int64_t m_lastTime = 0;    // time base of the last update
    bool m_hold = false;       // frames do not add to the game time
    double m_fps = 0.0;
    int64_t m_lastPeriod = 0;  // microseconds between the last two updates
};

// The record of the run.
GameSpeed& GameSpeed_Get();
