// The size reports that belong to overtaken requests.
#include "host/gl/SDLSizeReports.h"

void SDLSizeReports::Asked(uint64_t mark, int32_t width, int32_t height) {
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
    if (serial != 0 && serial < m_mark) return true;
    // The newest request with this size: the last one answered, or an earlier
    // one carried out late (the requests up to it are then done with).
    for (int32_t i = m_count - 1; i >= 0; --i) {
        if (m_width[i] != width || m_height[i] != height) continue;
        const bool last = i == m_count - 1;
        const int32_t left = last ? 0 : m_count - 1 - i;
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
