// The keys the keyboard itself holds, as the X server's own key events tell,
// beside SDL's key events. SDL lets every held key go when the window loses
// the focus and takes a held key's next repeat for a new press once the
// focus is back; the window system saw neither happen: a key held through a
// focus change is still the same press. No display is needed: the server's
// events and keymap come from the caller.
#pragma once

#include <cstdint>

class SDLKeyHolds {
public:
    // One of the server's key events of the window: a press or release of
    // `keycode`, at the server's `time`. The SDL key event it makes, if any,
    // comes next.
    void ServerKey(bool press, uint32_t keycode, uint64_t time);
    // The keyboard as the server had it (its keymap: bit k of byte k / 8 for
    // keycode k), as the window takes the focus: the server's key events
    // after it are the keys' next moves.
    void ServerKeymap(const uint8_t keys[32]);
    // Any other of the server's events.
    void ServerOther() { m_pending = false; }
    // SDL's key event of `scancode`: whether the engine is to hear it. A
    // release SDL makes itself while the keyboard still holds the key is no
    // release; a press of a key the keyboard held already continues that
    // press (*repeat). Unknown keys go as SDL gives them.
    bool SDLKey(bool down, int32_t scancode, bool* repeat);
    void Reset() { *this = SDLKeyHolds{}; }

private:
    static constexpr int32_t kKeycodes = 256, kScancodes = 512;
    bool m_held[kKeycodes] = {};
    uint64_t m_releasedAt[kKeycodes] = {};  // 0: no release seen
    // The keycode each scancode came with last (0: none yet).
    uint16_t m_keycodeOf[kScancodes] = {};
    // The server's key event just before, which SDL's next key event comes from.
    bool m_pending = false, m_pendingPress = false, m_pendingHeld = false;
    uint32_t m_pendingKeycode = 0;
};
