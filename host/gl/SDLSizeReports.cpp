// The size reports that belong to overtaken requests.
#include "host/gl/SDLSizeReports.h"

void SDLSizeReports::Asked(uint64_t mark, int32_t width, int32_t height) {
    // The mark only rises, so a request with a lower serial cannot make older reports count as
    // current.
    if (mark > m_mark) m_mark = mark;
    if (m_count == kKept) {
        // The oldest is forgotten: a request so far back has long been answered.
        for (int32_t i = 1; i < kKept; ++i) {
            m_width[i - 1] = m_width[i];
            m_height[i - 1] = m_height[i];
        }
        --m_count;
    }
    m_width[m_count] = width;
    m_height[m_count] = height;
    ++m_count;
}

bool SDLSizeReports::Stale(uint64_t serial, int32_t width, int32_t height) {
    // Serial 0 skips this test and leaves the sizes alone to decide.
    if (serial != 0 && serial < m_mark) return true;
    // The newest request with this size: the last one answered, or an earlier
    // one carried out late (the requests up to it are then done with).
    for (int32_t i = m_count - 1; i >= 0; --i) {
        if (m_width[i] != width || m_height[i] != height) continue;
        const bool last = i == m_count - 1;
        const int32_t left = last ? 0 : m_count - 1 - i;
        // With widths 800, 1024 and 1280 kept, a report of 800 moves the last two to the front and
        // is stale; one of 1280 empties the list and is not.
        for (int32_t k = 0; k < left; ++k) {
            m_width[k] = m_width[i + 1 + k];
            m_height[k] = m_height[i + 1 + k];
        }
        m_count = left;
        return !last;
    }
    m_count = 0;
    return false;
}

void SDLSizeMarks::Reset(int32_t width, int32_t height) {
    *this = SDLSizeMarks{};
    m_serverWidth = width;
    m_serverHeight = height;
}

void SDLSizeMarks::Asked(uint64_t mark, int32_t width, int32_t height) {
    m_reports.Asked(mark, width, height);
    // A new mark, or a third request under the same one, starts the pair afresh.
    if (mark != m_lastMark || m_lastWidth[1] >= 0) {
        m_lastWidth[1] = m_lastHeight[1] = -1;
        m_lastWidth[0] = width;
        m_lastHeight[0] = height;
    } else {
        m_lastWidth[1] = width;
        m_lastHeight[1] = height;
    }
    m_lastMark = mark;
}

bool SDLSizeMarks::LastAsked(int32_t width, int32_t height) const {
    for (int32_t i = 0; i < 2; ++i)
        if (m_lastWidth[i] >= 0 && m_lastWidth[i] == width && m_lastHeight[i] == height) return true;
    return false;
}

bool SDLSizeMarks::ServerReported(uint64_t serial, int32_t width, int32_t height) {
    // A repeated size must not reach Stale, which drops requests as it matches them.
    if (width == m_serverWidth && height == m_serverHeight) return false;
    m_serverWidth = width;
    m_serverHeight = height;
    m_reported = true;
    // The verdict is stored because asking again could give another answer.
    m_reportStale = m_reports.Stale(serial, width, height);
    return true;
}

bool SDLSizeMarks::SizeEventStale(int32_t width, int32_t height) {
    bool stale = false;
    // Until a server event has been seen no size event is stale; the size last asked for overrides
    // even a stale report.
    if (m_serverEventsSeen && !LastAsked(width, height)) {
        const bool reported = m_reported && width == m_serverWidth && height == m_serverHeight;
        stale = reported ? m_reportStale : true;
    }
    // A report's verdict serves one size event, matching or not.
    m_reported = false;
    return stale;
}
