// Which of the window system's reports of a window's size belong to a
// request that a later one has overtaken: a report made before the last
// request reached the server, or the late answer of a window manager to an
// earlier request. Neither is the size the window is to keep. No display is
// needed: the serials and sizes come from the caller.
#pragma once

#include <cstdint>

class SDLSizeReports {
public:
    // A request of another size or mode: `mark` is the serial the server gave
    // it (reports numbered below it were made before), `width` x `height` the
    // size it asks for, or -1 x -1 when the size is not known yet (the engine
    // asked; the display applies it later).
    void Asked(uint64_t mark, int32_t width, int32_t height);
    // A report of a new size, numbered `serial` (0: none known). True when it
    // belongs to an overtaken request; a report of the last request's size,
    // or of a size no request asked for (a resize from outside), is the
    // window's own and the requests before it are done with.
    bool Stale(uint64_t serial, int32_t width, int32_t height);
    void Reset() { *this = SDLSizeReports{}; }

private:
    // The requests not answered yet, oldest first.
    static constexpr int32_t kKept = 6;
    uint64_t m_mark = 0;
    int32_t m_width[kKept] = {}, m_height[kKept] = {};
    int32_t m_count = 0;
};
