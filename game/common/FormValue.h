// A value as it goes into a form the game's servers read: every byte but the
// unreserved letters, digits and "-._~" as %XX, so a text from a mod or the
// save file (an "&" or "=" in a hero's name) cannot add fields of its own; a
// plain value passes unchanged.
#pragma once

#include <string>
#include <string_view>

namespace formvalue {

inline void AppendFormValue(std::string& body, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            body += ch;
        } else {
            body += '%';
            body += kHex[c >> 4];
            body += kHex[c & 15];
        }
    }
}

}  // namespace formvalue
