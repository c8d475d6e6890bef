// The first failure of a checked reader, kept as text in a buffer of the
// caller's: later failures of the same read leave it as it is.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

class FirstFailure {
public:
    // The text starts empty; a null or empty buffer keeps no text.
    FirstFailure(char* text, size_t size) : m_text(text), m_size(size) {
        if (m_text && m_size) m_text[0] = 0;
    }

    bool Failed() const { return m_failed; }

    // Keeps the message when nothing failed before; false, so a check can return it.
    bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (m_failed) return false;
        m_failed = true;
        if (m_text && m_size) {
            va_list args;
            va_start(args, fmt);
            std::vsnprintf(m_text, m_size, fmt, args);
            va_end(args);
        }
        return false;
    }

private:
    char* m_text;
    size_t m_size;
    bool m_failed = false;
};
