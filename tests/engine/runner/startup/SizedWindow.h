// A window for the start-up's runs that keeps the size it was made with as
// its client area, and shows nothing.
#pragma once

#include <cstdint>

#include "engine/runstate/RunnerHost.h"

namespace rungame {

class SizedWindow : public IRunnerWindow {
public:
    bool Create(int32_t width, int32_t height) override {
        width_ = width;
        height_ = height;
        return true;
    }
    void ClientSize(int32_t* width, int32_t* height) override {
        *width = width_;
        *height = height_;
    }

private:
    int32_t width_ = 0, height_ = 0;
};

}  // namespace rungame
