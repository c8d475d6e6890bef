// Which of the window system's reports of a window's size belong to a
// request that a later one has overtaken: a report made before the last
// request reached the server, or the late answer of a window manager to an
// earlier request. Neither is the size the window is to keep. And, from the
// server's reports, which of SDL's size events after them are such a report.
// No display is needed: the serials and sizes come from the caller.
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

// SDL's size events of one window against the server's own reports of it
// (ConfigureNotify), which reach SDL's queue before the size event each one
// makes: an event that follows a report takes that report's verdict; one that
// follows none (SDL's own echo of a request, or a report SDL read before the
// window's server events were seen) is from before the last request, unless
// it is the size last asked for, which is the window's to keep.
class SDLSizeMarks {
public:
    // A new window of this size: nothing asked or reported yet.
    void Reset(int32_t width, int32_t height);
    // A request, as SDLSizeReports::Asked; requests under one mark (a
    // fullscreen asked at the game's size and at its display's) are asked together.
    void Asked(uint64_t mark, int32_t width, int32_t height);
    // One of the server's events reached SDL's queue.
    void ServerEventSeen() { m_serverEventsSeen = true; }
    // The server reported the window at this size; false when it had it already.
    bool ServerReported(uint64_t serial, int32_t width, int32_t height);
    // SDL's event of a new size: whether it is from before the last request.
    bool SizeEventStale(int32_t width, int32_t height);
    int32_t serverWidth() const { return m_serverWidth; }
    int32_t serverHeight() const { return m_serverHeight; }

private:
    bool LastAsked(int32_t width, int32_t height) const;
    SDLSizeReports m_reports;
    int32_t m_serverWidth = 0, m_serverHeight = 0;
    bool m_serverEventsSeen = false, m_reported = false, m_reportStale = false;
    // The sizes of the last request (at most two under its mark); -1: not known.
    uint64_t m_lastMark = 0;
    int32_t m_lastWidth[2] = {-1, -1}, m_lastHeight[2] = {-1, -1};
};
