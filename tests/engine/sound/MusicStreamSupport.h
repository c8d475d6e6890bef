// What the music stream's tests share: a FIFO writer that ends an open
// still waiting on it after a while (so a test of an open that must not wait
// fails instead of hanging), and a worker held inside a pass, holding its
// sound record, until released.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/sound/OggAudio.h"

namespace soundtest {

// Opens a FIFO for writing (which ends a reader's wait in its open) unless
// cancelled within the time given: a test of an open that must not wait
// then fails instead of hanging.
class PipeWriterLater {
public:
    PipeWriterLater(std::string path, std::chrono::milliseconds after)
        : thread_([this, path = std::move(path), after] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (cv_.wait_for(lock, after, [this] { return cancelled_; })) return;
              for (int i = 0; i < 200 && !cancelled_; ++i) {
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ::close(fd);
                      return;
                  }
                  cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return cancelled_; });
              }
          }) {}
    ~PipeWriterLater() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool cancelled_ = false;
    std::thread thread_;
};

// Holds the music's worker inside a pass, holding the record it plays, until
// released: long enough for a play's wait for the stop to give up.
struct ParkedWorker {
    std::mutex mutex;
    std::condition_variable cv;
    bool armed = false, parked = false, released = false;
    const CSoundAsset* held = nullptr;
};
inline ParkedWorker g_park;

inline void ParkWorker(const CSoundAsset* sound) {
    std::unique_lock<std::mutex> lock(g_park.mutex);
    if (!g_park.armed) return;
    g_park.armed = false;
    g_park.held = sound;
    g_park.parked = true;
    g_park.cv.notify_all();
    g_park.cv.wait_for(lock, std::chrono::seconds(10), [] { return g_park.released; });
}

inline void ReleaseWorker() {
    COggAudio_SetPassHook(nullptr);
    std::lock_guard<std::mutex> lock(g_park.mutex);
    g_park.armed = false;
    g_park.released = true;
    g_park.cv.notify_all();
}

// Holds the next worker pass that serves a channel holding a sound; false
// (and nothing held) when none comes within five seconds.
inline bool HoldWorker() {
    {
        std::lock_guard<std::mutex> lock(g_park.mutex);
        g_park.parked = g_park.released = false;
        g_park.held = nullptr;
        g_park.armed = true;
    }
    COggAudio_SetPassHook(ParkWorker);
    bool parked;
    {
        std::unique_lock<std::mutex> lock(g_park.mutex);
        parked = g_park.cv.wait_for(lock, std::chrono::seconds(5), [] { return g_park.parked; });
    }
    if (!parked) ReleaseWorker();
    return parked;
}

}  // namespace soundtest
