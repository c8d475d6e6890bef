// The keys the keyboard holds beside SDL's key events, in the orders the X
// server and SDL give them: SDL's releases of every held key as the focus
// leaves and its re-press of a held modifier as it comes back are no
// release and no new press, and a held key's first repeat once the focus is
// back continues its press; a key let go while another window had the focus
// is pressed anew. Keys no server event told of go as SDL gives them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/gl/SDLKeyHolds.h"

namespace test_sdl_key_holds {

constexpr uint32_t kReturnCode = 36, kAltCode = 64;  // the X keycodes of Enter and left Alt
constexpr int32_t kReturn = SDL_SCANCODE_RETURN, kAlt = SDL_SCANCODE_LALT;

// What the window hears, in order.
struct Heard {
    enum Kind { kServerKey, kServerOther, kKeymap, kSDLKey } kind;
    bool down = false;  // a press (server key) or a key-down (SDL's)
    uint32_t keycode = 0;
    uint64_t time = 0;
    int32_t scancode = 0;
    bool sdlRepeat = false;
    std::vector<uint32_t> held;  // kKeymap: the keys held
    bool heard = true, repeat = false;  // an SDL key's verdict
};
Heard Press(uint32_t keycode, uint64_t time) { return {Heard::kServerKey, true, keycode, time, 0, false, {}}; }
Heard Release(uint32_t keycode, uint64_t time) { return {Heard::kServerKey, false, keycode, time, 0, false, {}}; }
Heard Other() { return {Heard::kServerOther, false, 0, 0, 0, false, {}}; }
Heard Keymap(std::vector<uint32_t> held) { return {Heard::kKeymap, false, 0, 0, 0, false, std::move(held)}; }
// SDL's key event and what the engine hears of it.
Heard Down(int32_t scancode, bool sdlRepeat, bool heard, bool repeat) {
    return {Heard::kSDLKey, true, 0, 0, scancode, sdlRepeat, {}, heard, repeat};
}
Heard Up(int32_t scancode, bool heard) { return {Heard::kSDLKey, false, 0, 0, scancode, false, {}, heard, false}; }

TEST(SDLKeyHolds, AKeyHeldThroughAFocusChangeIsStillTheSamePress) {
    struct Case {
        const char* name;
        std::vector<Heard> heard;
    };
    const Case cases[] = {
        // Alt+Enter held while the display switches: the focus leaves (SDL
        // lets both keys go), comes back (SDL presses Alt again), and Enter's
        // next repeat reaches SDL as a press.
        {"Alt+Enter held",
         {Press(kAltCode, 100), Down(kAlt, false, true, false), Press(kReturnCode, 200),
          Down(kReturn, false, true, false), Other(), Up(kReturn, false), Up(kAlt, false), Other(),
          Keymap({kReturnCode, kAltCode}), Down(kAlt, false, true, true), Other(), Press(kReturnCode, 900),
          Down(kReturn, false, true, true), Press(kReturnCode, 940), Down(kReturn, true, true, true),
          Release(kAltCode, 1000), Up(kAlt, true), Release(kReturnCode, 1100), Up(kReturn, true),
          Press(kReturnCode, 1500), Down(kReturn, false, true, false)}},
        {"Enter let go while another window had the focus",
         {Press(kReturnCode, 200), Down(kReturn, false, true, false), Other(), Up(kReturn, false), Other(),
          Keymap({}), Press(kReturnCode, 900), Down(kReturn, false, true, false)}},
        // A focus that comes back at once: SDL keeps its keys, and lets go
        // of those the keyboard let go of meanwhile.
        {"a key let go while the focus was away for a moment",
         {Press(kReturnCode, 200), Down(kReturn, false, true, false), Other(), Keymap({}), Up(kReturn, true)}},
        // A server that reports a repeat as a release and a press at one time.
        {"repeats as release and press",
         {Press(kReturnCode, 200), Down(kReturn, false, true, false), Other(), Up(kReturn, false), Other(),
          Keymap({kReturnCode}), Release(kReturnCode, 700), Press(kReturnCode, 700),
          Down(kReturn, false, true, true), Release(kReturnCode, 800), Up(kReturn, true),
          Press(kReturnCode, 900), Down(kReturn, false, true, false)}},
        {"a press pressed elsewhere and held as the focus comes",
         {Other(), Keymap({kReturnCode}), Press(kReturnCode, 900), Down(kReturn, false, true, true)}},
        {"keys no server event told of",
         {Down(kReturn, false, true, false), Down(kReturn, true, true, true), Up(kReturn, true)}},
        // SDL drops a release of a key it let go already; the next key's
        // own server event stands for it.
        {"a release SDL drops",
         {Press(kReturnCode, 200), Down(kReturn, false, true, false), Other(), Up(kReturn, false), Other(),
          Keymap({kReturnCode}), Release(kReturnCode, 300), Press(kAltCode, 400), Down(kAlt, false, true, false),
          Press(kReturnCode, 500), Down(kReturn, false, true, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDLKeyHolds holds;
        for (size_t i = 0; i < c.heard.size(); ++i) {
            const Heard& h = c.heard[i];
            switch (h.kind) {
                case Heard::kServerKey: holds.ServerKey(h.down, h.keycode, h.time); break;
                case Heard::kServerOther: holds.ServerOther(); break;
                case Heard::kKeymap: {
                    uint8_t keys[32] = {};
                    for (uint32_t k : h.held) keys[k / 8] |= uint8_t(1u << (k % 8));
                    holds.ServerKeymap(keys);
                    break;
                }
                case Heard::kSDLKey: {
                    bool repeat = h.sdlRepeat;
                    EXPECT_EQ(holds.SDLKey(h.down, h.scancode, &repeat), h.heard) << "event " << i;
                    if (h.down) {
                        EXPECT_EQ(repeat, h.repeat) << "event " << i;
                    }
                    break;
                }
            }
        }
    }
}

}  // namespace test_sdl_key_holds
