// The keys the keyboard holds, beside SDL's key events.
#include "host/gl/SDLKeyHolds.h"

void SDLKeyHolds::ServerKey(bool press, uint32_t keycode, uint64_t time) {
    m_pending = false;
    if (keycode >= kKeycodes) return;
    m_pending = true;
    m_pendingPress = press;
    m_pendingKeycode = keycode;
    // A repeat is a press while the key is held, or, where the server
    // reports repeats as releases and presses, a press at its release's time.
    m_pendingHeld = press && (m_held[keycode] || (m_releasedAt[keycode] != 0 && m_releasedAt[keycode] == time));
    m_held[keycode] = press;
    if (!press) m_releasedAt[keycode] = time;
}

void SDLKeyHolds::ServerKeymap(const uint8_t keys[32]) {
    for (int32_t k = 0; k < kKeycodes; ++k) m_held[k] = (keys[k / 8] >> (k % 8)) & 1;
}

bool SDLKeyHolds::SDLKey(bool down, int32_t scancode, bool* repeat) {
    const bool known = scancode >= 0 && scancode < kScancodes;
    if (m_pending && m_pendingPress == down) {
        // The server's own event: the key is what it says.
        m_pending = false;
        if (known) m_keycodeOf[scancode] = static_cast<uint16_t>(m_pendingKeycode);
        if (down && m_pendingHeld) *repeat = true;
        return true;
    }
    m_pending = false;
    // SDL's own: on a focus change.
    const uint16_t keycode = known ? m_keycodeOf[scancode] : 0;
    const bool held = keycode != 0 && m_held[keycode];
    if (!down) return !held;
    if (held) *repeat = true;
    return true;
}
